// Where the tool finds the module library, and the options of the commands
// that load it.  The loading itself is the host emulation (tools/host/).
#pragma once

#include "tools/host/host_emulation.h"
#include "tools/options.h"

#include <cstdint>
#include <string>

namespace vrqcli {

// The module file: `option` (from --module) when not empty, else the
// environment variable VRQWUERF_MODULE (either a file name, relative to the
// working folder unless absolute, never searched for: see
// vrqhost::library_open), else the first of the tool's own
// directory, the installed library directory relative to it and its
// ../lib* directories that holds the module's file.  False with a message
// naming the places searched when none does.
bool find_module(const std::string &option, std::string &path, std::string &error);


// The options of the commands that load the module: --bits, --module PATH
// and --missing BITS, as far as the command's CommandLine holds them.
struct HostOptions {
    bool bits = false;
    std::string module;
    std::uint64_t missing_bits = vrqhost::kDefaultMissingBits;
};

// Reads them from `line`; 0, or the usage exit status after a message
// naming a bad --missing pattern.
int host_options(const CommandLine &line, HostOptions &options);

// host_options, find_module and vrqhost::host_open in turn, the host given
// the --missing value: 0, or the exit status after a message.
int open_module(const CommandLine &line, vrqhost::Host &host, HostOptions &options);

} // namespace vrqcli

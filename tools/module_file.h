// Where the tool finds the module library, and the options of the commands
// that load it.  The loading itself is the host emulation (tools/host/).
#pragma once

#include "tools/host/host_emulation.h"

#include <cstdint>
#include <string>

namespace vrqcli {

// The module file: `option` (from --module) when not empty, else the
// environment variable VRQWUERF_MODULE, else the first of the tool's own
// directory, the installed library directory relative to it and its
// ../lib* directories that holds the module's file.  False with a message
// naming the places searched when none does.
bool find_module(const std::string &option, std::string &path, std::string &error);

// find_module, then vrqhost::host_open on the file found.
bool open_module(vrqhost::Host &host, const std::string &option, std::string &error);

// Options of the commands that load the module: --bits, --module PATH,
// --missing BITS (each only where `allowed` has its flag).
enum HostOption : unsigned { kOptBits = 1u, kOptModule = 2u, kOptMissing = 4u };
struct HostOptions {
    bool bits = false;
    std::string module;
    std::uint64_t missing_bits = vrqhost::kDefaultMissingBits;
};

// Reads the options from argv[*next] on up to the first word that does not
// begin with "--", leaving *next there.  Returns 0, or the usage exit status
// after printing a message naming the bad option.
int parse_host_options(int argc, char **argv, int *next, unsigned allowed, HostOptions &options);

} // namespace vrqcli

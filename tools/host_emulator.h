// A host emulator for the command-line tool: loads the module library as
// the host does, lays out the host's records byte for byte at the offsets
// the module reads, calls mcn_main, follows ImageInformation -> module
// list -> ModuleRecord, and builds a function table through the factory
// with a malloc-backed memory service.
#pragma once

#include <vrqwuerf/host.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrqcli {

// The host's missing-value pattern unless --missing says otherwise: the
// default quiet NaN, printed as "nan".
constexpr std::uint64_t kDefaultMissingBits = 0x7FF8000000000000ULL;

// Bytes laid out for the host's HostInterface and HostValues records; the
// module reads only the words at offsets 72, 80 and 368.
constexpr std::size_t kHostInterfaceBytes = 128;
constexpr std::size_t kHostValuesBytes = 384;

// The memory service: hands out malloc'ed blocks filled with `fill` (so a
// slot the factory must leave alone can be checked), records each call, and
// returns null for every request while `refuse` is set.
struct FakeMemory {
    MemoryService service; // first member: allocate receives &service
    bool refuse = false;
    unsigned char fill = 0xA5;
    int calls = 0;
    const MemoryService *last_service = nullptr;
    std::size_t last_size = 0;
    std::uint32_t last_flags = 0;
    std::vector<void *> blocks; // freed by host_close
};

// One emulated host with its loaded module.  mcn_main keeps the address of
// `interface_bytes`, so a Host must stay where it is while the module is
// loaded; host_close (or the destructor) frees the tables and unloads it.
struct Host {
    alignas(8) unsigned char interface_bytes[kHostInterfaceBytes] = {};
    alignas(8) unsigned char values_bytes[kHostValuesBytes] = {};
    FakeMemory memory;
    void *library = nullptr;
    std::string module_path;
    ImageInformation *image = nullptr;
    ModuleRecord *record = nullptr;
    FunctionTable *table = nullptr;

    Host();
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;
};

// The module file: `option` (from --module) when not empty, else the
// environment variable VRQWUERF_MODULE, else the first of the tool's own
// directory, the installed library directory relative to it and its
// ../lib* directories that holds the module's file.  False with a message
// naming the places searched when none does.
bool find_module(const std::string &option, std::string &path, std::string &error);

// Loads the library at `path`, lays out the host's records with
// `missing_bits` as the missing value and calls mcn_main.  Sets
// host.image; false with a message when the library cannot be loaded, has
// no mcn_main or returns null.
bool host_load(Host &host, const std::string &path, std::uint64_t missing_bits, std::string &error);

// What the host needs from the blocks before it trusts them: the tag, the
// magic, a module list whose first record is named "vrqwuerf", and a
// factory.  Sets host.record; false with a message naming the wrong field.
bool host_follow_blocks(Host &host, std::string &error);

// Calls the factory; sets host.table.  False when it returns null or leaves
// an entry slot empty.
bool host_make_table(Host &host, std::string &error);

// find_module, host_load, host_follow_blocks and host_make_table in turn.
bool host_open(Host &host, const std::string &module_option, std::uint64_t missing_bits,
               std::string &error);

// Frees the tables the module was given and unloads it.
void host_close(Host &host);

// "OK", "MISSING", "INVALID", or the code in decimal.
std::string status_name(std::int32_t status);

// Options of the commands that load the module: --bits, --module PATH,
// --missing BITS (each only where `allowed` has its flag).
enum HostOption : unsigned { kOptBits = 1u, kOptModule = 2u, kOptMissing = 4u };
struct HostOptions {
    bool bits = false;
    std::string module;
    std::uint64_t missing_bits = kDefaultMissingBits;
};

// Reads the options from argv[*next] on up to the first word that does not
// begin with "--", leaving *next there.  Returns 0, or the usage exit status
// after printing a message naming the bad option.
int parse_host_options(int argc, char **argv, int *next, unsigned allowed, HostOptions &options);

} // namespace vrqcli

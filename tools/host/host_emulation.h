// The host emulation shared by the command-line tool, the module tests, the
// benchmarks and the fuzz target: the host's records as include/vrqwuerf/
// host.h lays them out, a memory service, loading the module library,
// calling mcn_main, following ImageInformation -> module list ->
// ModuleRecord and building a function table through the factory.
#pragma once

#include <vrqwuerf/host.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrqhost {

// The host's missing-value pattern unless a caller sets another: the
// default quiet NaN.
constexpr std::uint64_t kDefaultMissingBits = 0x7FF8000000000000ULL;

// Bytes a recording service fills past the end of every block it hands
// out, so that a test can see whether the module wrote beyond what it asked
// for.
constexpr std::size_t kGuardBytes = 24;

// The host's memory service.  Every block comes from malloc and is freed by
// host_close.  Plain (the default), a block is zero-filled and nothing else
// happens.  Recording (for tests and `inspect`), every call is counted and
// its arguments kept, the block and kGuardBytes after it are filled with
// `fill`, and every request is refused (null) while `refuse` is set.
struct Memory {
    MemoryService service; // first member: allocate receives &service
    bool recording = false;
    bool refuse = false;
    unsigned char fill = 0xA5;
    int calls = 0;
    const MemoryService *last_service = nullptr;
    std::size_t last_size = 0;
    std::uint32_t last_flags = 0;
    std::vector<void *> blocks;
};

// One emulated host and the module it has loaded.  mcn_main keeps the
// address of `interface`, so a Host stays where it is (it can be neither
// copied nor moved); the destructor calls host_close.
struct Host {
    HostInterface interface{};
    HostValues values{};
    Memory memory;
    void *library = nullptr;
    mcn_main_fn main = nullptr;
    std::string module_path;
    ImageInformation *image = nullptr;
    ModuleRecord *record = nullptr;
    FunctionTable *table = nullptr;

    explicit Host(std::uint64_t missing_bits = kDefaultMissingBits);
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;
};

// Loads the library at `path` and finds mcn_main (host.main).  False with a
// message when the library cannot be loaded or exports no mcn_main.
bool host_load(Host &host, const std::string &path, std::string &error);

// mcn_main(&host.interface, nullptr), kept in host.image; null when no
// module is loaded or mcn_main returns null.
ImageInformation *host_start(Host &host);

// What the host needs from the blocks before it trusts them: the tag, the
// magic, a module list whose first record is named "vrqwuerf", and a
// factory.  Sets host.record; false with a message naming the wrong field.
bool host_follow_blocks(Host &host, std::string &error);

// Calls the factory; sets host.table.  False when it returns null or leaves
// an entry slot empty.
bool host_make_table(Host &host, std::string &error);

// host_load, host_start, host_follow_blocks and host_make_table in turn.
bool host_open(Host &host, const std::string &path, std::string &error);

// Frees every block the memory service has handed out (the tables built
// from them with it).
void host_free_blocks(Host &host);

// host_free_blocks, then unloads the module.
void host_close(Host &host);

// "OK", "MISSING", "INVALID", or the code in decimal (at most 11
// characters, so the string allocates nothing).
std::string status_name(std::int32_t status);

} // namespace vrqhost

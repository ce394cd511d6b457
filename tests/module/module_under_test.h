// The module under test, loaded from its shared library with dlopen as the
// host loads it, and a host for it: HostInterface, HostValues and a memory
// service that hands out one fixed block.
#pragma once

#include <vrqwuerf/host.h>

#include <cstdint>

namespace vrqtest {

// allocate returns `block` (filled with kFill before each call) unless
// `refuse` is set; every call is recorded.
struct FakeMemory {
    MemoryService service; // first member: allocate receives &service
    bool refuse = false;
    int calls = 0;
    const MemoryService *seen_service = nullptr;
    std::size_t seen_size = 0;
    std::uint32_t seen_flags = 0;
    alignas(8) unsigned char block[64];
};

constexpr unsigned char kFill = 0xA5;

struct FakeHost {
    HostInterface interface;
    HostValues values;
    FakeMemory memory;
    explicit FakeHost(std::uint64_t missing_bits);
    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;
};

// mcn_main from the library at VRQ_MODULE_PATH (loaded once, never
// unloaded); null, with a test failure recorded, when that fails.
mcn_main_fn module_main();

// mcn_main(&host.interface, nullptr).
ImageInformation *start_module(FakeHost &host);

// start_module, then the factory named in the first ModuleRecord.
FunctionTable *make_table(FakeHost &host);

} // namespace vrqtest

// A minimal host for measurements: loads the built module library with
// dlopen, hands mcn_main a HostInterface (quiet-NaN missing value, a
// malloc-backed memory service), follows ImageInformation -> module list ->
// ModuleRecord to the factory and returns the FunctionTable it builds, so
// that the entries are called exactly as the host calls them.
#pragma once

#include <vrqwuerf/host.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vrqacc {

struct BenchHost {
    alignas(8) unsigned char interface_bytes[128] = {};
    alignas(8) unsigned char values_bytes[384] = {};
    MemoryService memory{};
    void *library = nullptr;
    FunctionTable *table = nullptr;
};

inline void *bench_allocate(MemoryService *, size_t size, uint32_t) { return std::calloc(1, size); }

// Loads `path` and builds one function table.  The host must stay where it
// is while the module is loaded (mcn_main keeps its address).  Returns false
// with a message in *error on failure.
inline bool open_module(BenchHost &h, const char *path, std::string *error)
{
    const std::uint64_t missing = 0x7FF8000000000000ULL;
    std::memcpy(h.values_bytes + HOST_VALUES_MISSING_OFFSET, &missing, sizeof missing);
    h.memory.allocate = bench_allocate;
    void *values = h.values_bytes;
    void *memory = &h.memory;
    std::memcpy(h.interface_bytes + HOST_INTERFACE_VALUES_OFFSET, &values, sizeof values);
    std::memcpy(h.interface_bytes + HOST_INTERFACE_MEMORY_OFFSET, &memory, sizeof memory);

    h.library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h.library == nullptr) {
        *error = dlerror();
        return false;
    }
    void *sym = dlsym(h.library, MCN_MAIN_SYMBOL);
    if (sym == nullptr) {
        *error = "no mcn_main in " + std::string(path);
        return false;
    }
    mcn_main_fn main_fn = nullptr;
    std::memcpy(&main_fn, &sym, sizeof sym);
    ImageInformation *image =
        main_fn(reinterpret_cast<HostInterface *>(h.interface_bytes), nullptr);
    if (image == nullptr || image->modules == nullptr || image->modules->records[0] == nullptr) {
        *error = "mcn_main gave no module record";
        return false;
    }
    h.table = image->modules->records[0]->factory();
    if (h.table == nullptr) {
        *error = "the factory gave no function table";
        return false;
    }
    return true;
}

} // namespace vrqacc

/*
 * Plays the host for tests: it opens the shared library, looks up its entry point, and passes it
 * an interface wired to a memory service and values owned by the test. make_table goes through
 * start_module, which goes through module_main, and a null from an earlier step ends the chain. A
 * failed load, a missing symbol or missing blocks are also recorded as test failures.
 */
#include "module_under_test.h"

#include <gtest/gtest.h>

#include <cstring>
#if defined(_WIN32)
#include <windows.h>
#undef interface /* <windows.h> defines it as a keyword-like macro */
#else
#include <dlfcn.h>
#endif

namespace vrqtest {

namespace {
void *allocate(MemoryService *service, std::size_t size, std::uint32_t flags)
{
    // This cast holds only while `service` sits at the start of FakeMemory.
    FakeMemory &memory = *reinterpret_cast<FakeMemory *>(service);
    ++memory.calls;
    memory.seen_service = service;
    memory.seen_size = size;
    memory.seen_flags = flags;
    if (memory.refuse || size > sizeof memory.block)
        return nullptr;
    // Each successful call refills and hands out the same block, so a second table overwrites the
    // first.
    std::memset(memory.block, kFill, sizeof memory.block);
    return memory.block;
}
} // namespace

FakeHost::FakeHost(std::uint64_t missing_bits)
{
    std::memset(&interface, 0, sizeof interface);
    std::memset(&values, 0, sizeof values);
    values.missing_value = missing_bits;
    memory.service.allocate = allocate;
    std::memset(memory.block, kFill, sizeof memory.block);
    // The interface points into this same object, so the host must stay in place while the module
    // uses it.
    interface.values = &values;
    interface.memory = &memory.service;
}

#if defined(_WIN32)
mcn_main_fn module_main()
{
    static const HMODULE library = LoadLibraryA(VRQ_MODULE_PATH);
    if (library == nullptr) {
        ADD_FAILURE() << "cannot load " << VRQ_MODULE_PATH << ": error " << GetLastError();
        return nullptr;
    }
    const FARPROC symbol = GetProcAddress(library, MCN_MAIN_SYMBOL);
    if (symbol == nullptr)
        ADD_FAILURE() << VRQ_MODULE_PATH << " exports no " MCN_MAIN_SYMBOL;
    return reinterpret_cast<mcn_main_fn>(reinterpret_cast<void *>(symbol));
}
#else
mcn_main_fn module_main()
{
    // The result of the first call is kept, a failed load included. The library is not closed
    // here, so addresses taken from it stay valid between tests.
    static void *const library = dlopen(VRQ_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        ADD_FAILURE() << "cannot load " << VRQ_MODULE_PATH << ": " << dlerror();
        return nullptr;
    }
    void *symbol = dlsym(library, MCN_MAIN_SYMBOL);
    if (symbol == nullptr)
        ADD_FAILURE() << VRQ_MODULE_PATH << " exports no " MCN_MAIN_SYMBOL;
    return reinterpret_cast<mcn_main_fn>(symbol);
}
#endif

ImageInformation *start_module(FakeHost &host)
{
    const mcn_main_fn main_entry = module_main();
    return main_entry == nullptr ? nullptr : main_entry(&host.interface, nullptr);
}

FunctionTable *make_table(FakeHost &host)
{
    ImageInformation *image = start_module(host);
    if (image == nullptr || image->modules == nullptr || image->modules->records[0] == nullptr) {
        ADD_FAILURE() << "the module's blocks lead to no ModuleRecord";
        return nullptr;
    }
    return image->modules->records[0]->factory();
}

} // namespace vrqtest

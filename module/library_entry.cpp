/* library_entry: the library's load entry.
 *
 * Called by the system loader with the module handle, a reason code
 * (process or thread attach or detach) and a reserved pointer.  The module
 * needs no set-up and no tear-down, so it reports success, 1, for every
 * reason and does nothing else.  On Windows DllMain, which is this
 * function, is the DLL's entry point itself: the DLL is linked without the
 * C runtime's start-up files (module/CMakeLists.txt), so the loader calls
 * nothing else at load.  Elsewhere nothing calls it. */
#include "platform/fp_guard.h"
#include "module/module.h"

extern "C" int library_entry(void *module, unsigned long reason, void *reserved)
{
    (void)module;
    (void)reason;
    (void)reserved;
    return 1;
}

#if defined(_WIN32)
/* BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID), spelled without
 * <windows.h>: BOOL is int, DWORD unsigned long, and the x64 calling
 * convention is the only one.  The linker's --entry names it. */
extern "C" int __stdcall DllMain(void *module, unsigned long reason, void *reserved)
{
    return library_entry(module, reason, reserved);
}
#endif

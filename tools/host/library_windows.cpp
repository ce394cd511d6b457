// Loading the module DLL on Windows: LoadLibrary, GetProcAddress,
// FreeLibrary, and the program's own file through GetModuleFileName.
#include "tools/host/library.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace vrqhost {

void *library_open(const std::string &path, std::string &error)
{
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr)
        error = "Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void *>(library);
}

void *library_symbol(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void library_close(void *library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::string program_file()
{
    char buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

} // namespace vrqhost

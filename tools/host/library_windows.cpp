// Loading the module DLL on Windows: LoadLibraryEx on a full path (never a
// search), GetProcAddress, FreeLibrary, and the program's own file through
// GetModuleFileName.
#include "tools/host/library.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace vrqhost {

void *library_open(const std::string &path, std::string &error)
{
    // LoadLibrary searches for any name that is not a full path (the
    // program's folder, the system folders, PATH) and takes a module of the
    // same name already loaded: the name is made a full path first, against
    // the working folder, and loaded from there alone.  With a full path,
    // LOAD_WITH_ALTERED_SEARCH_PATH looks for the library's own imports
    // beside it first.
    char full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) {
        error = "cannot make a full path of it (Windows error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    HMODULE library = LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr)
        error = "Windows error " + std::to_string(GetLastError()) + " loading " + full;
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

// Loading the module library on POSIX systems: dlopen (given a path, never
// a bare name), dlsym, dlclose, and the program's own file through
// /proc/self/exe.
#include "tools/host/library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace vrqhost {

void *library_open(const std::string &path, std::string &error)
{
    // dlopen searches for a name without a slash and takes one with a
    // slash as a path: "./" makes a bare name the working folder's file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void *library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char *why = dlerror();
        error = why != nullptr ? why : "unknown dlopen error";
    }
    return library;
}

void *library_symbol(void *library, const char *name) { return dlsym(library, name); }

void library_close(void *library) { dlclose(library); }

std::string program_file()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

} // namespace vrqhost

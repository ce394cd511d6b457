// The operating system's part of the host emulation: loading a library,
// finding a symbol in it, unloading it, and the running program's own file.
// library_posix.cpp implements it with dlopen, library_windows.cpp with
// LoadLibrary; the build compiles exactly one of them.
#pragma once

#include <string>

namespace vrqhost {

// The library in the file `path`, or null with the system's reason in
// `error`.  `path` names a file, relative to the working folder unless it
// is absolute: it is never looked for along the system's library search
// (LD_LIBRARY_PATH, the loaded libraries' names, the program's folder,
// PATH), so a bare name is the file of that name in the working folder.
void *library_open(const std::string &path, std::string &error);
// The address of the exported `name`, or null.
void *library_symbol(void *library, const char *name);
void library_close(void *library);
// The running program's file, or an empty text when the system cannot tell.
std::string program_file();

} // namespace vrqhost

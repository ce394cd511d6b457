// Finding the module library for the tool, and the options of the commands
// that load it.
#include "tools/module_file.h"
#include "tools/cli.h"
#include "tools/host/library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vrqcli {

namespace fs = std::filesystem;

// Turns the command line into an opened module. open_module reads the options through
// host_options, asks find_module for a file and passes that file to host_open; the first step that
// fails ends the chain with an exit status. find_module takes an explicit name as given, without
// looking whether the file exists, so a wrong name is left for host_open to report. The search
// around the tool's own folder does test for a regular file.
bool find_module(const std::string &option, std::string &path, std::string &error)
{
    if (!option.empty()) {
        path = option;
        return true;
    }
    // A variable set to an empty text counts as not set.
    if (const char *env = std::getenv("VRQWUERF_MODULE"); env != nullptr && *env != '\0') {
        path = env;
        return true;
    }
    const fs::path self = vrqhost::program_file();
    if (self.empty()) {
        error = "cannot tell where the tool is; name the module with --module PATH or VRQWUERF_MODULE";
        return false;
    }
    const fs::path dir = self.parent_path();
    std::vector<fs::path> places = {dir};
#ifdef VRQWUERF_RELATIVE_LIBDIR
    places.push_back(dir / VRQWUERF_RELATIVE_LIBDIR);
#endif
    std::vector<fs::path> libs;
    std::error_code ec;
    // With the error_code, a folder that cannot be opened gives no entries instead of an
    // exception. The prefix test lets lib and lib64 through, but also libexec.
    for (const auto &entry : fs::directory_iterator(dir.parent_path(), ec))
        if (entry.path().filename().string().rfind("lib", 0) == 0 && entry.is_directory(ec))
            libs.push_back(entry.path());
    // Directory order is unspecified; sorting makes the choice repeatable, with lib tried before
    // lib64.
    std::sort(libs.begin(), libs.end());
    places.insert(places.end(), libs.begin(), libs.end());

    for (const fs::path &place : places) {
        const fs::path candidate = place / VRQWUERF_MODULE_SUBDIR / VRQWUERF_MODULE_FILE;
        if (fs::is_regular_file(candidate, ec)) {
            path = candidate.lexically_normal().string();
            return true;
        }
    }
    const fs::path folder = fs::path(VRQWUERF_MODULE_SUBDIR) / VRQWUERF_MODULE_FILE;
    error = std::string("cannot find the module ") + folder.string() + " beside the tool (" +
            dir.string() + ") or in " + (dir.parent_path() / "lib*").string() +
            "; name it with --module PATH or VRQWUERF_MODULE";
    return false;
}

int host_options(const CommandLine &line, HostOptions &options)
{
    options.bits = has_option(line, "--bits");
    if (const std::string *module = option_value(line, "--module"))
        options.module = *module;
    // parse_bits runs only when the option was given; without it missing_bits keeps its default.
    if (const std::string *missing = option_value(line, "--missing");
        missing != nullptr && !parse_bits(*missing, options.missing_bits))
        return usage_error("--missing wants a 64-bit pattern of 1 to 16 hex digits, not '" +
                           *missing + "'");
    return kExitOk;
}

int open_module(const CommandLine &line, vrqhost::Host &host, HostOptions &options)
{
    if (const int status = host_options(line, options); status != kExitOk)
        return status;
    host.values.missing_value = options.missing_bits;
    std::string path;
    std::string error;
    // The || stops at the first failure, so host_open runs only once a path is known, and error
    // comes from the step that failed.
    if (!find_module(options.module, path, error) || !vrqhost::host_open(host, path, error))
        return failure(error);
    return kExitOk;
}

} // namespace vrqcli

/*
 * Runs a shell command with its three standard streams redirected to files in a fresh temporary
 * directory, then collects the exit status and both outputs. If that directory cannot be created,
 * nothing runs and the default result comes back with status -1.
 */
#include "support/run_tool.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vrqtest {

namespace {
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

ToolRun run_tool(const std::string &program, const std::string &args, const std::string &input)
{
    char dir_template[] = "/tmp/vrqtool.XXXXXX";
    const char *dir = mkdtemp(dir_template);
    ToolRun run;
    if (dir == nullptr)
        return run;
    const std::string base(dir);
    {
        // The inner scope closes the stream, so the input is flushed before the shell opens it.
        std::ofstream in(base + "/in", std::ios::binary);
        in << input;
    }
    const std::string command = "'" + program + "' " + args + " <'" + base + "/in' >'" + base +
                                "/out' 2>'" + base + "/err'";
    const int raw = std::system(command.c_str());
    if (raw != -1 && WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    run.out = slurp(base + "/out");
    run.err = slurp(base + "/err");
    std::remove((base + "/in").c_str());
    std::remove((base + "/out").c_str());
    std::remove((base + "/err").c_str());
    // rmdir removes only an empty directory, so the three files go first.
    rmdir(dir);
    return run;
}

} // namespace vrqtest

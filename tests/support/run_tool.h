// Running the command-line tool from a test: arguments, optional standard
// input, and what it printed and returned.
#pragma once

#include <string>

namespace vrqtest {

struct ToolRun {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs `program args` through the shell with `input` on standard input.
// Arguments are passed as written (the caller quotes what needs quoting).
ToolRun run_tool(const std::string &program, const std::string &args,
                 const std::string &input = "");

} // namespace vrqtest

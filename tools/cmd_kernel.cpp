// `vrqwuerf kernel [--bits] ROUTINE [ARGS...]`: calls a kernel routine by
// its C name, one call per group of arguments (or per line of standard
// input), and prints the int status (if the routine has one) and the double
// results on one line.
#include "tools/cli.h"
#include "tools/kernel_routines.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vrqcli {

int cmd_kernel(int argc, char **argv)
{
    NumberFormat format;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--bits") == 0)
            format.bits = true;
        else
            return usage_error(std::string("unknown option '") + argv[i] + "' for kernel");
    }
    if (i >= argc)
        return usage_error("kernel needs a routine name (see vrqwuerf --help)");
    const KernelRoutine *routine = find_kernel_routine(argv[i]);
    if (routine == nullptr)
        return usage_error(std::string("unknown kernel routine '") + argv[i] + "'");
    const std::vector<std::string> args(argv + i + 1, argv + argc);

    return for_each_group(args, routine->inputs, [&](const std::vector<std::string> &group) {
        double in[4] = {};
        double out[4] = {};
        for (std::size_t k = 0; k < group.size(); ++k)
            if (!parse_number(group[k], format, in[k]))
                return usage_error("not a number: '" + group[k] + "'");
        const int status = routine->call(in, out);
        std::string line;
        if (routine->has_status)
            line = std::to_string(status);
        for (std::size_t k = 0; k < routine->outputs; ++k) {
            if (!line.empty())
                line += ' ';
            line += format_number(out[k], format);
        }
        std::printf("%s\n", line.c_str());
        return kExitOk;
    });
}

} // namespace vrqcli

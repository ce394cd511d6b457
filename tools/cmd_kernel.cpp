// `vrqwuerf kernel [--bits] ROUTINE [ARGS...]`: calls a kernel routine by
// its C name, one call per group of arguments (or per line of standard
// input), and prints the int status (if the routine has one) and the double
// results on one line.
#include "tools/cli.h"
#include "tools/kernel_routines.h"
#include "tools/options.h"

#include <charconv>
#include <string>
#include <vector>

namespace vrqcli {

namespace {

const char kKernelHelp[] =
    "usage: vrqwuerf kernel [--bits] ROUTINE [ARGS...]\n"
    "\n"
    "Calls a kernel routine by its C name: nd_erf nd_erfc nd_cdf nd_quantile\n"
    "nd_quantile_tail nd_log_tails nd_mills nd_mills_cf nd_log1p nd_cdf_diff\n"
    "nd_logsumexp ig_cdf.\n"
    "ARGS are taken in groups of the routine's arity, one call per group; with\n"
    "no ARGS, one call per line of standard input (arguments separated by\n"
    "blanks) until the end.  Each call prints one line: the int result, if the\n"
    "routine has one, then its double results, space-separated.\n"
    "--bits: every double in and out is its 16-hex-digit bit pattern.\n"
    "--: every word after it is an argument.\n";

const OptionSpec kKernelOptions[] = {{"--bits", false}};

} // namespace

int cmd_kernel(int argc, char **argv)
{
    CommandLine line;
    if (const int status = parse_command_line(argc, argv, kKernelOptions, kKernelHelp, line);
        status != kRunCommand)
        return status;
    NumberFormat format;
    format.bits = has_option(line, "--bits");
    if (line.operands.empty())
        return usage_error("kernel needs a routine name (see vrqwuerf kernel --help)");
    const KernelRoutine *routine = find_kernel_routine(line.operands[0].c_str());
    if (routine == nullptr)
        return usage_error("unknown kernel routine '" + line.operands[0] + "'");
    const std::vector<std::string> args(line.operands.begin() + 1, line.operands.end());

    return for_each_group(args, routine->inputs, [&](std::span<const std::string_view> group) {
        double in[kMaxWords] = {};
        double out[4] = {};
        for (std::size_t k = 0; k < group.size(); ++k)
            if (!parse_number(group[k], format, in[k]))
                return usage_error("not a number: '" + std::string(group[k]) + "'");
        const int status = routine->call(in, out);
        char text[8 + 4 * (kNumberChars + 1)];
        char *end = text;
        if (routine->has_status)
            end = std::to_chars(end, end + 8, status).ptr;
        for (std::size_t k = 0; k < routine->outputs; ++k) {
            if (end != text)
                *end++ = ' ';
            end = put_number(end, out[k], format);
        }
        write_line(text, end);
        return kExitOk;
    });
}

} // namespace vrqcli

// `vrqwuerf kernel [--bits] ROUTINE [ARGS...]`: calls a kernel routine by
// its C name, one call per group of arguments (or per line of standard
// input), through its array form (vrqwuerf/batch.h) in blocks where it has
// one, and prints the int status (if the routine has one) and the double
// results of each call on one line.
#include "tools/call_block.h"
#include "tools/cli.h"
#include "tools/kernel_routines.h"
#include "tools/options.h"

#include "batch/routines.h"

#include <charconv>
#include <string>
#include <vector>

namespace vrqcli {

namespace {

// The help's line for a routine: its name, arguments and results.
#define VRQ_HELP_SHAPE_Unary "x -> y"
#define VRQ_HELP_SHAPE_Binary "a b -> y"
#define VRQ_HELP_SHAPE_Ternary "a b c -> y"
#define VRQ_HELP_SHAPE_Counted "x -> status y"
#define VRQ_HELP_SHAPE_Tails "x -> status y1 y2 y3"
#define VRQ_HELP_ARRAY_ROUTINE(key, routine, shape, ...) "  " #routine "  " VRQ_HELP_SHAPE_##shape "\n"
#define VRQ_HELP_SCALAR_ROUTINE(routine, shape) "  " #routine "  " VRQ_HELP_SHAPE_##shape "\n"

const char kKernelHelp[] =
    "usage: vrqwuerf kernel [--bits] ROUTINE [ARGS...]\n"
    "\n"
    "Calls a routine of the kernel, the platform or the correctly rounded\n"
    "family by its C name; the routines, their arguments and results:\n"
    VRQ_BATCH_ROUTINES(VRQ_HELP_ARRAY_ROUTINE) VRQ_TOOL_SCALAR_ROUTINES(VRQ_HELP_SCALAR_ROUTINE)
    "ARGS are taken in groups of the routine's arity, one call per group; with\n"
    "no ARGS, one call per line of standard input (arguments separated by\n"
    "blanks) until the end.  Each call prints one line: the int result, if the\n"
    "routine has one, then its double results, space-separated.  A blank line\n"
    "of standard input is answered by an empty line.\n"
    "--bits: every double in and out is its 16-hex-digit bit pattern.\n"
    "--: every word after it is an argument.\n";

const OptionDefinition kKernelOptions[] = {{"--bits", false}};

// The status of call i of the block: the array form's count of non-zero
// statuses over that call alone (the routines' statuses are 0 or 1).
int call_status(const KernelRoutine &routine, const CallBlock &block, std::size_t i)
{
    const double *in[kMaxWords] = {};
    for (std::size_t k = 0; k < routine.inputs; ++k)
        in[k] = block.in[k] + i;
    double results[4];
    double *out[4] = {&results[0], &results[1], &results[2], &results[3]};
    return static_cast<int>(routine.batch(in, out, 1));
}

int run_kernel(const CommandLine &line)
{
    NumberFormat format;
    format.bits = has_option(line, "--bits");
    if (line.operands.empty())
        return usage_error("kernel needs a routine name (see vrqwuerf kernel --help)");
    const KernelRoutine *routine = find_kernel_routine(line.operands[0].c_str());
    if (routine == nullptr)
        return usage_error("unknown kernel routine '" + line.operands[0] + "'");
    const std::vector<std::string> args(line.operands.begin() + 1, line.operands.end());

    // Arguments are collected into a block of calls; the block is answered
    // by the routine's array form (one call per value where it has none)
    // when it is full, before the tool waits for input, and at the end.
    CallBlock block(routine->inputs, routine->outputs);
    const auto answer = [&] {
        // The array form gives every result's bits and the number of
        // non-zero statuses; when that number is not 0, each call's status
        // is the array form's count over that call alone.
        std::size_t failed = 0;
        if (routine->batch != nullptr)
            failed = routine->batch(block.in.data(), block.out.data(), block.size);
        for (std::size_t i = 0; i < block.size; ++i) {
            double out[4] = {};
            int status = 0;
            if (routine->batch != nullptr) {
                for (std::size_t k = 0; k < routine->outputs; ++k)
                    out[k] = block.out[k][i];
                if (failed != 0)
                    status = call_status(*routine, block, i);
            } else {
                double in[kMaxWords] = {};
                for (std::size_t k = 0; k < routine->inputs; ++k)
                    in[k] = block.in[k][i];
                status = routine->call(in, out);
            }
            char text[12 + 4 * (kNumberChars + 1)];
            char *end = text;
            if (routine->has_status)
                end = std::to_chars(end, end + 12, status).ptr;
            for (std::size_t k = 0; k < routine->outputs; ++k) {
                if (end != text)
                    *end++ = ' ';
                end = put_number(end, out[k], format);
            }
            write_line(text, end);
        }
        block.size = 0;
        return kExitOk;
    };
    return for_each_group(
        args, routine->inputs,
        [&](std::span<const std::string_view> group) {
            for (std::size_t k = 0; k < group.size(); ++k)
                if (!parse_number(group[k], format, block.in[k][block.size])) {
                    answer();
                    return usage_error("not a number: '" + std::string(group[k]) + "'");
                }
            return ++block.size == kCallBlock ? answer() : kExitOk;
        },
        answer);
}

} // namespace

const Command kKernelCommand = {kKernelHelp, kKernelOptions, run_kernel};

} // namespace vrqcli

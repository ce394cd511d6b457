// `vrqwuerf erf|erfc|cdf|quantile [--bits] [--module PATH] [--missing BITS]
// [X...]`: the module's four functions as the host sees them.  Loads the
// module through the host emulation, builds a function table and calls the
// named entry once per argument (or per line of standard input), printing
// the value written through `out` and the status name.
#include "tools/cli.h"
#include "tools/options.h"
#include "tools/module_file.h"

#include <algorithm>
#include <string>

namespace vrqcli {

namespace {

const char kEntryHelp[] =
    "usage: vrqwuerf erf|erfc|cdf|quantile [--bits] [--module PATH] [--missing BITS] [X...]\n"
    "\n"
    "The module's four functions as the host sees them: the tool loads the\n"
    "module, calls mcn_main, follows its descriptor blocks to the factory and\n"
    "calls the function-table entry once per X (or per line of standard\n"
    "input; a blank line is answered by an empty line).  Each line: the value\n"
    "written, then the status: OK; MISSING (X not finite: the value is the\n"
    "host's missing value); INVALID (quantile outside 0 < X < 1: the missing\n"
    "value again).\n"
    "--bits: X and the value are 16-hex-digit bit patterns.\n"
    "--module PATH: the module library file, relative to the working folder\n"
    "  unless absolute, never searched for (default: VRQWUERF_MODULE, the\n"
    "  same, else vrqwuerf/libvrqwuerf.so beside the tool or in ../lib*).\n"
    "--missing BITS: the host's missing-value pattern, 1 to 16 hex digits\n"
    "  (default 7ff8000000000000, which prints as nan).\n"
    "--: every word after it is an X (vrqwuerf cdf -- -1.5).\n";

const OptionDefinition kEntryOptions[] = {{"--bits", false}, {"--module", true}, {"--missing", true}};

int run_entry(const CommandLine &line)
{
    const std::string &name = line.name;
    HostOptions options;
    vrqhost::Host host;
    if (const int status = open_module(line, host, options); status != kExitOk)
        return status;
    const FunctionTable &table = *host.table;
    const mcn_entry_fn entry = name == "erf"    ? table.erf
                               : name == "erfc" ? table.erfc
                               : name == "cdf"  ? table.cdf
                                                : table.quantile;

    NumberFormat format;
    format.bits = options.bits;
    return for_each_group(line.operands, 1, [&](std::span<const std::string_view> group) {
        double x = 0.0;
        if (!parse_number(group[0], format, x))
            return usage_error("not a number: '" + std::string(group[0]) + "'");
        double out = 0.0;
        const std::int32_t status = entry(x, &out);
        char text[kNumberChars + 24];
        char *end = put_number(text, out, format);
        *end++ = ' ';
        const std::string word = vrqhost::status_name(status); // short: no allocation
        end = std::copy(word.begin(), word.end(), end);
        write_line(text, end);
        return kExitOk;
    });
}

} // namespace

const Command kEntryCommand = {kEntryHelp, kEntryOptions, run_entry};

} // namespace vrqcli

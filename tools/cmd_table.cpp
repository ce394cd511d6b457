// `vrqwuerf table`: erf, erfc, Phi and the quantile at a fixed set of points
// reaching into the far tails, as an aligned table.  The values come from
// the module's function-table entries, loaded as the host loads them; a
// cell shows the status name instead when an entry does not answer OK.
#include "tools/cli.h"
#include "tools/module_file.h"
#include "tools/options.h"

#include <cstdio>
#include <string>

namespace vrqcli {

namespace {

// x from the far lower tail (Phi flushes to +0 below about -37.5) to where
// erf(x/sqrt 2) + 1 rounds to 2 (Phi = 1 from about 8.3).
constexpr double kXs[] = {-38.0, -37.5, -35.0, -30.0, -26.5, -20.0, -15.0, -10.0, -8.0,
                          -6.0,  -5.0,  -4.0,  -3.0,  -2.0,  -1.5,  -1.0,  -0.5,  0.0,
                          0.5,   1.0,   1.5,   2.0,   3.0,   4.0,   5.0,   6.0,   8.3};
// p from 1e-300 (refined on the log scale) to 1 - 1e-10.
constexpr double kPs[] = {1e-300, 1e-200, 1e-100, 1e-50, 1e-20,     1e-16,       1e-10,
                          1e-6,   1e-3,   0.01,   0.025, 0.05,      0.1,         0.25,
                          0.5,    0.75,   0.9,    0.95,  0.975,     0.99,        0.999,
                          1 - 1e-6, 1 - 1e-10};

const char kTableHelp[] =
    "usage: vrqwuerf table [--bits] [--module PATH]\n"
    "\n"
    "erf, erfc, Phi and the normal quantile at built-in points from the far\n"
    "lower tail (x = -38, p = 1e-300) to the upper one (x = 8.3, p = 1 - 1e-10),\n"
    "computed by the module's entries.\n"
    "--bits: every number is its 16-hex-digit bit pattern.\n"
    "--module PATH: the module library file, relative to the working folder\n"
    "  unless absolute, never searched for (default: VRQWUERF_MODULE, the\n"
    "  same, else vrqwuerf/libvrqwuerf.so beside the tool or in ../lib*).\n";

const OptionDefinition kTableOptions[] = {{"--bits", false}, {"--module", true}};

int run_table(const CommandLine &line)
{
    if (!line.operands.empty())
        return usage_error("unknown argument '" + line.operands[0] + "' for table");
    HostOptions options;
    vrqhost::Host host;
    if (const int status = open_module(line, host, options); status != kExitOk)
        return status;
    const FunctionTable &table = *host.table;

    NumberFormat format;
    format.bits = options.bits;
    const auto cell = [&](double v) { return format_number(v, format); };
    const auto call = [&](mcn_entry_fn entry, double x) {
        double out = 0.0;
        const std::int32_t status = entry(x, &out);
        return status == STATUS_OK ? cell(out) : vrqhost::status_name(status);
    };

    std::printf("%-24s %-24s %-24s %-24s\n", "x", "erf(x)", "erfc(x)", "Phi(x)");
    for (double x : kXs)
        std::printf("%-24s %-24s %-24s %-24s\n", cell(x).c_str(), call(table.erf, x).c_str(),
                    call(table.erfc, x).c_str(), call(table.cdf, x).c_str());
    std::printf("\n%-24s %-24s\n", "p", "quantile(p)");
    for (double p : kPs)
        std::printf("%-24s %-24s\n", cell(p).c_str(), call(table.quantile, p).c_str());
    return kExitOk;
}

} // namespace

const Command kTableCommand = {kTableHelp, kTableOptions, run_table};

} // namespace vrqcli

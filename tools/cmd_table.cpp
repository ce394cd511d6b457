// `vrqwuerf table`: erf, erfc, Phi and the quantile at a fixed set of points
// reaching into the far tails, as an aligned table.
#include "tools/cli.h"

#include <vrqwuerf/kernel.h>

#include <cstdio>
#include <cstring>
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

} // namespace

int cmd_table(int argc, char **argv)
{
    NumberFormat format;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bits") == 0)
            format.bits = true;
        else
            return usage_error(std::string("unknown argument '") + argv[i] + "' for table");
    }
    const auto cell = [&](double v) { return format_number(v, format); };

    std::printf("%-24s %-24s %-24s %-24s\n", "x", "erf(x)", "erfc(x)", "Phi(x)");
    for (double x : kXs)
        std::printf("%-24s %-24s %-24s %-24s\n", cell(x).c_str(), cell(nd_erf(x)).c_str(),
                    cell(nd_erfc(x)).c_str(), cell(nd_cdf(x)).c_str());
    std::printf("\n%-24s %-24s\n", "p", "quantile(p)");
    for (double p : kPs)
        std::printf("%-24s %-24s\n", cell(p).c_str(), cell(nd_quantile(p)).c_str());
    return kExitOk;
}

} // namespace vrqcli

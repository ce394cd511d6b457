// Every routine against MPFR on every domain of the accuracy report, held to
// the largest error the report measured there (with a small margin), on the
// report's first kCount random points and its grid.  A change that makes a
// routine less accurate anywhere shows up here; a change that makes it more
// accurate passes, and the bound can then be lowered from a new report.
#include "support/accuracy_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace vrqacc {
// Names a domain in failure messages.
void PrintTo(const Domain &d, std::ostream *os) { *os << family_info(d.family).key << " " << d.label; }
} // namespace vrqacc

namespace {

using namespace vrqacc;

constexpr std::size_t kCount = 4000; // random points per domain
constexpr std::size_t kGrid = 1001;  // the report's grid

// Largest error in ulps measured by the report (docs/accuracy.md, 200000
// random points and the grid per domain) for the library's routine; the
// test allows 10% and one ulp more.  No result may be lost anywhere.
struct Bound {
    const char *function; // family key
    const char *domain;   // domain label
    double max_ulps;
};

const Bound kBounds[] = {
    // clang-format off
    {"erf", "[-6, 6]", 3.71},
    {"erfc", "[0, 0.5]", 4},
    {"erfc", "[0.5, 4]", 13},
    {"erfc", "[4, 26.5]", 510},
    {"erfc", "[26.5, 27.2]", 9.5e13},
    {"erfc", "[-6, 0]", 1.41},
    {"cdf", "[-38.4, -37.5]", 2.3e15},
    {"cdf", "[-37.5, -5]", 2078},
    {"cdf", "[-5, 0]", 36},
    {"cdf", "[0, 8.3]", 1.57},
    {"quantile", "p in [1e-300, 1e-16]", 1.98},
    {"quantile", "p in [1e-16, 0.5]", 3782},
    {"quantile", "1 - p in [2^-53, 0.5]", 2255},
    {"quantile", "subnormal p", 1.15},
    {"log_cdf", "[-1e5, -38]", 1.48},
    {"log_cdf", "[-38, -5]", 1.53},
    {"log_cdf", "[-5, 5]", 38},
    {"log_cdf", "[5, 38]", 1317},
    {"mills", "[-37, 5]", 837},
    {"mills", "[5, 38]", 7.59},
    {"mills", "[38, 1e6]", 4.54},
    {"ig_cdf", "b in [1e-3, 350]", 2.2e15},
    {"ig_cdf", "b in [350, 1e6]", 1.6e15},
    {"cdf_diff", "upper-tail pairs, b in [0, 37]", 5.3e6},
    {"cdf_diff", "close pairs, h = 1e-6", 18},
    {"cdf_diff", "close pairs, h = 1e-10", 18},
    {"mix_quantile", "p in [1e-300, 0.5]", 1.4e5},
    {"mix_quantile", "1 - p in [2^-53, 0.5]", 1.7e5},
    {"quantile_log", "[-1e-300, -1e-10]", 0.71},
    {"quantile_log", "[-1e-10, -0.7]", 1.01},
    {"quantile_log", "L + ln 2 in ±[2e-16, 1e-3]", 0.50},
    {"quantile_log", "[-0.7, -36.8]", 0.88},
    {"quantile_log", "[-36.8, -744]", 0.52},
    {"quantile_log", "[-744, -1e5]", 0.50},
    {"quantile_log", "[-1e5, -1e300]", 0.50},
    {"quantile_log", "[-1e300, -1.7e308]", 0.50},
    {"pdf", "[-8, 8]", 1.00},
    {"pdf", "[8, 37.5]", 1.00},
    {"pdf", "[37.5, 38.6] (subnormal φ)", 1.00},
    {"log_pdf", "[-8, 8]", 0.50},
    {"log_pdf", "[8, 1.8e154]", 0.50},
    // clang-format on
};

constexpr double kRelativeMargin = 1.1;
constexpr double kAbsoluteMargin = 1.0;

const Bound *bound_for(const Domain &d)
{
    for (const Bound &b : kBounds)
        if (family_info(d.family).key == std::string(b.function) && d.label == b.domain)
            return &b;
    return nullptr;
}

class Accuracy : public ::testing::TestWithParam<Domain> {};

TEST_P(Accuracy, WithinMeasuredMaximum)
{
    const Domain &d = GetParam();
    const Bound *b = bound_for(d);
    ASSERT_NE(b, nullptr) << "no bound for this domain in kBounds";
    widen_exponent_range();
    const auto contenders = kernel_contenders(d.family);
    const auto stats = measure(d, contenders, kCount, kGrid);
    const ErrorStats &s = stats.at(0);
    EXPECT_EQ(s.lost, 0u) << contenders[0].name;
    const double allowed = b->max_ulps * kRelativeMargin + kAbsoluteMargin;
    EXPECT_LE(s.max_ulps, allowed) << contenders[0].name << " worst at a = " << s.worst.a
                                   << ", b = " << s.worst.b;
}

INSTANTIATE_TEST_SUITE_P(Report, Accuracy, ::testing::ValuesIn(domains()), [](const auto &info) {
    std::string n = std::string(family_info(info.param.family).key) + "_" + std::to_string(info.index);
    return n;
});

} // namespace

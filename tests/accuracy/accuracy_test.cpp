// Every routine against MPFR on every domain of the accuracy report, held to
// the largest error the report found there (measured_accuracy.h; the test
// allows 10% and one ulp more), on the report's first kCount random points,
// its grid and its probes.  A change that makes a routine less accurate
// anywhere shows up here; a change that makes it more accurate passes, and
// the bound can then be lowered from a new report.  A domain stated in
// absolute error is held to its absolute maximum (10% more).
#include "accuracy/measured_accuracy.h"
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

constexpr double kRelativeMargin = 1.1;
constexpr double kAbsoluteMargin = 1.0;

const vrqtest::Measured *bound_for(const Domain &d, vrqtest::Unit unit)
{
    for (const vrqtest::Measured &b : vrqtest::kMeasured)
        if (family_info(d.family).key == std::string(b.function) && d.label == b.domain &&
            b.unit == unit)
            return &b;
    return nullptr;
}

class Accuracy : public ::testing::TestWithParam<Domain> {};

TEST_P(Accuracy, WithinMeasuredMaximum)
{
    const Domain &d = GetParam();
    const vrqtest::Measured *b =
        bound_for(d, d.absolute ? vrqtest::Unit::AbsoluteError : vrqtest::Unit::Ulp);
    ASSERT_NE(b, nullptr) << "no measured maximum for this domain in measured_accuracy.h";
    widen_exponent_range();
    const auto contenders = kernel_contenders(d.family);
    const auto stats = measure(d, contenders, kCount, kGrid);
    const ErrorStats &s = stats.at(0);
    EXPECT_EQ(s.lost, 0u) << contenders[0].name;
    if (d.absolute) {
        EXPECT_LE(s.max_abs, b->max * kRelativeMargin)
            << contenders[0].name << " worst at a = " << s.worst_abs.a;
        return;
    }
    const double allowed = b->max * kRelativeMargin + kAbsoluteMargin;
    EXPECT_LE(s.max_ulps, allowed) << contenders[0].name << " worst at a = " << s.worst.a
                                   << ", b = " << s.worst.b;
}

// The probes hold the points a statement of the largest error must cover:
// the doubles next to a domain's ends and switch points, next to 0.5 for the
// quantile, and the points outside test data found.
struct Probe {
    const char *function, *domain;
    double a;
};

const Probe kProbes[] = {
    {"quantile", "p in [0.4999, 0.5001]", 0.49999999999999994}, // 0.5 - 2^-54
    {"quantile", "p in [0.4999, 0.5001]", 0.5},
    {"quantile", "p in [0.4999, 0.5001]", 0.5000000000000006}, // 0.5 + 5 * 2^-53
    {"quantile", "p in [0.4999, 0.5001]", 0.5 + 1e-12},
    {"quantile", "p in [0.4999, 0.5001]", 0.5001},
    {"quantile", "p in [1e-16, 0.4999]", 0.01},
    {"quantile", "p in [1e-16, 0.4999]", 0x1.47ae147ae147dp-7}, // 0.01 + 2 ulps
    {"quantile", "1 - p in [2^-53, 0.4999]", 1.0 - 0x1p-53},
    {"quantile_log", "[-1e-10, -0.7]", -0.1378383856909146},
    {"quantile_log", "[-1e-10, -0.7]", -0x1.47ae147ae147ap-3}, // -0.16 + 1 ulp
    {"quantile_log", "[-1e-10, -0.7]", -0x1.47ae147ae147cp-3}, // -0.16 - 1 ulp
    {"erf", "[-6, 6]", 0x1.e000000000001p-2},                  // 0.46875 + 1 ulp
    {"erf", "[-6, 6]", -4.0},
    {"erfc", "[26.5, 27.2]", 26.5},
    {"cdf", "[-38.4, -37.5]", -37.5},
    {"pdf", "[37.5, 38.6] (subnormal φ)", 0x1.34cccccccccccp+5}, // 38.6 - 1 ulp
};

TEST(AccuracyProbes, CoverEndsSwitchPointsAndKnownPoints)
{
    for (const Probe &want : kProbes) {
        const Domain *d = nullptr;
        for (const Domain &c : domains())
            if (family_info(c.family).key == std::string(want.function) && c.label == want.domain)
                d = &c;
        ASSERT_NE(d, nullptr) << want.function << " " << want.domain;
        bool found = false;
        for (const Point &p : probe_points(*d))
            found = found || p.a == want.a;
        EXPECT_TRUE(found) << want.function << " " << want.domain << ": no probe at " << want.a;
    }
}

INSTANTIATE_TEST_SUITE_P(Report, Accuracy, ::testing::ValuesIn(domains()), [](const auto &info) {
    std::string n = std::string(family_info(info.param.family).key) + "_" + std::to_string(info.index);
    return n;
});

} // namespace

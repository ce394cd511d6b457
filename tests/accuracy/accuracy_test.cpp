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

INSTANTIATE_TEST_SUITE_P(Report, Accuracy, ::testing::ValuesIn(domains()), [](const auto &info) {
    std::string n = std::string(family_info(info.param.family).key) + "_" + std::to_string(info.index);
    return n;
});

} // namespace

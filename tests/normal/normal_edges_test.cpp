// Edge behaviour of the normal kernel that the reference vectors do not
// spell out as a rule: signs of zeros, non-finite arguments, the quantile's
// special probabilities and hand-over points, and the flush of subnormal Phi.
#include <vrqwuerf/kernel.h>

#include "support/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vrqtest::to_bits;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kMinNormal = std::numeric_limits<double>::min();

// Exact expected results, compared bit for bit (a NaN expectation matches
// any NaN).
struct Exact {
    const char *what;
    double (*f)(double);
    double x;
    double expected;
};

class ExactEdges : public ::testing::TestWithParam<Exact> {};

TEST_P(ExactEdges, BitForBit)
{
    const Exact &c = GetParam();
    const double got = c.f(c.x);
    EXPECT_TRUE(vrqtest::bits_match(to_bits(c.expected), to_bits(got)))
        << c.what << "(" << c.x << ") = " << got << " (" << vrqtest::hex_of(got)
        << "), expected " << c.expected << " (" << vrqtest::hex_of(c.expected) << ")";
}

const Exact kExactCases[] = {
    {"erf", nd_erf, 0.0, 0.0},
    {"erf", nd_erf, -0.0, -0.0},
    {"erf", nd_erf, kInf, 1.0},
    {"erf", nd_erf, -kInf, -1.0},
    {"erf", nd_erf, kNaN, kNaN},
    {"erf", nd_erf, 27.0, 1.0},
    {"erf", nd_erf, -27.0, -1.0},
    {"erfc", nd_erfc, 0.0, 1.0},
    {"erfc", nd_erfc, -0.0, 1.0},
    {"erfc", nd_erfc, kInf, 0.0},
    {"erfc", nd_erfc, -kInf, 2.0},
    {"erfc", nd_erfc, kNaN, kNaN},
    {"erfc", nd_erfc, 1e300, 0.0},
    {"erfc", nd_erfc, -30.0, 2.0},
    // erfc is exactly 0 from the double after 26.615717508645147 on: the
    // exponential would fall below the smallest normal double there.
    {"erfc", nd_erfc, std::nextafter(26.615717508645147, kInf), 0.0},
    {"cdf", nd_cdf, 0.0, 0.5},
    {"cdf", nd_cdf, -0.0, 0.5},
    {"cdf", nd_cdf, kInf, 1.0},
    {"cdf", nd_cdf, -kInf, 0.0},
    {"cdf", nd_cdf, kNaN, kNaN},
    {"cdf", nd_cdf, 8.3, 1.0},
    {"cdf", nd_cdf, -1e308, 0.0},
    {"quantile", nd_quantile, 0.0, -37.64030867301701},
    {"quantile", nd_quantile, -0.0, -37.64030867301701},
    {"quantile", nd_quantile, kNaN, -37.64030867301701},
    {"quantile", nd_quantile, 1.0, 7.941345326170997},
    {"quantile", nd_quantile, 0.5, -0.0},
    {"quantile", nd_quantile, -0.25, kNaN},
    {"quantile", nd_quantile, 1.5, kNaN},
    {"quantile_tail", nd_quantile_tail, -1e-20, kNaN},
    {"quantile_tail", nd_quantile_tail, kNaN, kNaN},
    {"log1p", nd_log1p, -1.0, -kInf},
    {"log1p", nd_log1p, 0.0, 0.0},
    {"log1p", nd_log1p, -0.0, -0.0},
    {"log1p", nd_log1p, -2.0, kNaN},
};

INSTANTIATE_TEST_SUITE_P(Kernel, ExactEdges, ::testing::ValuesIn(kExactCases));

// Where erfc turns subnormal, Phi halves it to +0.0 rather than to a
// subnormal: every negative x with erfc(-x/sqrt 2) below 2^-1022 gives +0.
TEST(NormalEdges, SubnormalPhiFlushesToPositiveZero)
{
    int flushed = 0;
    for (double x = -37.45; x > -37.7; x -= 0.001) {
        const double v = nd_erfc((-x) * 0.7071067811865476);
        const double phi = nd_cdf(x);
        if (v < kMinNormal) {
            EXPECT_EQ(to_bits(phi), 0u) << "x = " << x;
            ++flushed;
        } else {
            EXPECT_GE(phi, kMinNormal / 2) << "x = " << x;
        }
    }
    EXPECT_GT(flushed, 0) << "the sweep never reached the subnormal band";
}

// The quantile hands over to the log-scale refinement just below 1e-16; the
// two sides agree to within an ulp there, and the refinement stays finite
// and ordered down to the smallest subnormal.
TEST(NormalEdges, QuantileAcrossTheRefinementThreshold)
{
    const double at = nd_quantile(1e-16);
    const double below = nd_quantile(std::nextafter(1e-16, 0.0));
    EXPECT_NEAR(at, -8.222, 1e-3);
    EXPECT_LE(std::fabs(at - below), std::nextafter(-at, kInf) + at); // one ulp

    double previous = -kInf;
    for (double p : {kMinSubnormal, 1e-320, 1e-310, kMinNormal, 1e-300, 1e-200, 1e-50, 1e-17}) {
        const double z = nd_quantile(p);
        EXPECT_TRUE(std::isfinite(z)) << "p = " << p;
        EXPECT_GT(z, previous) << "p = " << p;
        previous = z;
    }
    EXPECT_NEAR(nd_quantile(kMinSubnormal), -38.5, 0.1);
    EXPECT_NEAR(nd_quantile(kMinNormal), -37.5, 0.1);
    // p = 0 answers a constant above the smallest positive p's quantile.
    EXPECT_GT(nd_quantile(0.0), nd_quantile(kMinSubnormal));
}

// Which rational fit serves a probability near 0.01 and 0.99 decides the
// last bits; both sides must still be close to the true quantile.
TEST(NormalEdges, QuantileFitBoundary)
{
    const double z01 = 2.3263478740408408; // Phi^-1(0.99)
    EXPECT_NEAR(nd_quantile(0.01), -z01, 1e-14);
    EXPECT_NEAR(nd_quantile(0.99), z01, 1e-13);
    EXPECT_NEAR(nd_quantile(std::nextafter(0.99, 1.0)), z01, 1e-13);
    // Near the median the result moves in steps of about 3.3e-16.
    EXPECT_NEAR(nd_quantile(std::nextafter(0.5, 1.0)), 2.78e-16, 1e-16);
    EXPECT_NEAR(nd_quantile(std::nextafter(1.0, 0.0)), 8.21, 0.01);
}

TEST(NormalEdges, LogTailsAtZeroAndAroundTheMillsSwitch)
{
    double lower = 1, upper = 1, density = 1;
    ASSERT_EQ(nd_log_tails(0.0, &lower, &upper, &density), 0);
    EXPECT_EQ(lower, -0.6931471805599453);
    EXPECT_EQ(upper, -0.6931471805599453);
    EXPECT_EQ(density, -0.9189385332046728);

    // The Mills-ratio path at |x| >= 5 and the erfc path inside agree.
    for (double x : {5.0, -5.0}) {
        double lo_in, up_in, de_in, lo_out, up_out, de_out;
        const double inside = std::nextafter(x, 0.0);
        ASSERT_EQ(nd_log_tails(x, &lo_out, &up_out, &de_out), 0);
        ASSERT_EQ(nd_log_tails(inside, &lo_in, &up_in, &de_in), 0);
        const double small_out = x > 0 ? up_out : lo_out;
        const double small_in = x > 0 ? up_in : lo_in;
        EXPECT_NEAR(small_out, small_in, 1e-13 * std::fabs(small_in)) << "x = " << x;
    }

    // Far out nothing underflows: ln Phi(-1e5) is about -5e9.
    ASSERT_EQ(nd_log_tails(-1e5, &lower, &upper, &density), 0);
    EXPECT_NEAR(lower, -5000000012.4318638, 1e-6); // -x^2/2 - ln(-x) - ln sqrt(2 pi)
    EXPECT_EQ(upper, -0.0);
}

TEST(NormalEdges, MillsRatio)
{
    double m = 0;
    EXPECT_EQ(nd_mills(5.0, &m), 0);
    EXPECT_NEAR(m, 0.19280810471531579, 1e-15); // R(5) = Phi(-5)/phi(5)
    EXPECT_EQ(nd_mills_cf(1e8, &m), 0);
    EXPECT_EQ(m, 1e-8);
    // Below -10 the factor Phi(-x) (which rounds to 1) is left out; far
    // below, 1/phi(x) overflows, still with success.
    EXPECT_EQ(nd_mills(-40.0, &m), 0);
    EXPECT_EQ(m, std::numeric_limits<double>::infinity());
    EXPECT_EQ(nd_mills(kNaN, &m), 0);
    EXPECT_TRUE(std::isnan(m));
}

} // namespace

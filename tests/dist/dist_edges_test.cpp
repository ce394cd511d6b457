// Edge behaviour of nd_cdf_diff, nd_logsumexp and ig_cdf: which branch a
// border case takes, the NaN and infinity rules, the exact results the
// routines promise, and the two places where the plain chain of operations
// would go wrong (an overflowing series, a positive folded exponent).
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include "normal/cody_erf.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

using vrqtest::hex_of;
using vrqtest::to_bits;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kLn2 = 0.6931471805599453;

// Expected result of a table case: a bit pattern, or any NaN.
struct Expect {
    bool nan;
    double value;
};
constexpr Expect is(double v) { return {false, v}; }
constexpr Expect any_nan{true, 0.0};

void check(const Expect &e, double got, const std::string &what)
{
    if (e.nan)
        EXPECT_TRUE(std::isnan(got)) << what << " gave " << got;
    else
        EXPECT_EQ(hex_of(got), hex_of(e.value)) << what << " gave " << got;
}

// ---------------------------------------------------------------- nd_cdf_diff

struct DiffCase {
    double a, b, h;
    Expect result;
};

const DiffCase kDiffCases[] = {
    // Infinite limits through the direct difference.
    {kInf, -kInf, 0.0, is(1.0)},
    {-kInf, kInf, 0.0, is(-1.0)},
    // a - b NaN selects the series, which reads b and h only: an infinite or
    // NaN b, or a NaN h, gives NaN.
    {kInf, kInf, 0.0, any_nan},
    {-kInf, -kInf, 0.0, any_nan},
    {kNaN, kInf, 0.0, any_nan},
    {1.0, kNaN, 1e-5, any_nan},
    {1.0, 1.0, kNaN, any_nan},
    // An infinite h is not mended: the series' own answer stands.
    {1e300, 1e300, kInf, any_nan},
    {1.0, 1.0, kInf, is(-kInf)},
    // x, x, 0 gives +0 for every finite x; from |x| = 2^256 on the series
    // overflows internally and the NaN it would give is replaced by 0.
    {0.0, 0.0, 0.0, is(0.0)},
    {-3.0, -3.0, 0.0, is(0.0)},
    {40.0, 40.0, 0.0, is(0.0)},
    {1e154, 1e154, 0.0, is(0.0)},
    {0x1.fffffffffffffp255, 0x1.fffffffffffffp255, 0.0, is(0.0)},
    {0x1p256, 0x1p256, 0.0, is(0.0)},
    {-0x1p256, -0x1p256, 0.0, is(0.0)},
    {kMax, kMax, 0.0, is(0.0)},
    {-kMax, -kMax, 0.0, is(0.0)},
    // ... and so does any other finite b and h whose series would be NaN:
    // Phi(b) and Phi(b + h) are both 0 or both 1 there.
    {0x1p256, 0x1p256, 1e-5, is(0.0)},
    {-1e300, -1e300, -1e-5, is(0.0)},
    {1e10, 1e10, 1e300, is(0.0)},
    // |a - b| exactly 0.0001 takes the direct difference (h is not read);
    // one double closer, the series with h = 0 gives 0.
    {0.0001, 0.0, 0.0, is(nd_cdf(0.0001) - 0.5)},
    {std::nextafter(0.0001, 0.0), 0.0, 0.0, is(0.0)},
};

TEST(DistEdges, CdfDiffTable)
{
    for (const auto &c : kDiffCases)
        check(c.result, nd_cdf_diff(c.a, c.b, c.h),
              "nd_cdf_diff(" + hex_of(c.a) + ", " + hex_of(c.b) + ", " + hex_of(c.h) + ")");
}

// Both strictly positive: the upper tails.  A zero argument takes the
// lower-tail difference; the two forms differ in the last bit for these a.
TEST(DistEdges, CdfDiffPositivityTestIsStrict)
{
    for (double a : {5.0, 6.0, 7.0, 8.0}) {
        const double lower = nd_cdf(a) - nd_cdf(0.0);
        const double upper = nd_cdf(-kTiny) - nd_cdf(-a);
        ASSERT_NE(to_bits(lower), to_bits(upper)) << "a = " << a << " does not tell the forms apart";
        EXPECT_EQ(hex_of(nd_cdf_diff(a, 0.0, a)), hex_of(lower)) << "a = " << a;
        EXPECT_EQ(hex_of(nd_cdf_diff(0.0, a, -a)), hex_of(-lower)) << "a = " << a;
        EXPECT_EQ(hex_of(nd_cdf_diff(a, kTiny, a)), hex_of(upper)) << "a = " << a;
    }
}

// The upper-tail difference keeps what the lower-tail one loses: Phi(9) -
// Phi(8) in doubles is three units of 2^-52, the true value 6.2198e-16.
// Swapping the arguments flips the sign exactly in both direct forms.
TEST(DistEdges, CdfDiffUpperTailAndSign)
{
    EXPECT_EQ(nd_cdf(9.0) - nd_cdf(8.0), 0x3p-52);
    EXPECT_NEAR(nd_cdf_diff(9.0, 8.0, 1.0), 6.21983198586e-16, 1e-26);
    const double pairs[][2] = {{9.0, 8.0}, {0.5, 3.0}, {-1.0, 2.0}, {-4.0, -3.0}, {20.0, 20.001}};
    for (const auto &p : pairs)
        EXPECT_EQ(hex_of(nd_cdf_diff(p[1], p[0], p[0] - p[1])),
                  hex_of(-nd_cdf_diff(p[0], p[1], p[1] - p[0])))
            << p[0] << ", " << p[1];
    EXPECT_LT(nd_cdf_diff(8.0, 9.0, -1.0), 0.0);
}

// The series takes the caller's h as given and never reads a: the same b and
// h give the same bits whatever a is (NaN included), here phi(1) h (1 - h/2).
TEST(DistEdges, CdfDiffSeriesReadsHUnchanged)
{
    const double h = 0.00005;
    const double r = nd_cdf_diff(1.0, 1.0, h);
    EXPECT_NEAR(r / (0.24197072451914337 * h * (1.0 - 0.5 * h)), 1.0, 1e-13); // phi(1) = 0.24197...
    for (double a : {1.00005, 1.00009, 0.99991, kNaN})
        EXPECT_EQ(hex_of(nd_cdf_diff(a, 1.0, h)), hex_of(r)) << "a = " << a;
    EXPECT_LT(nd_cdf_diff(1.0, 1.0, -h), 0.0);
}

// --------------------------------------------------------------- nd_logsumexp

struct LseCase {
    double a, b;
    Expect result;
};

const LseCase kLseCases[] = {
    {0.0, 0.0, is(kLn2)},
    {-0.0, 0.0, is(kLn2)},
    {1000.0, 0.0, is(1000.0)},
    {0.0, 1000.0, is(1000.0)},
    {kInf, kInf, is(kInf)},
    {-kInf, -kInf, is(-kInf)},
    {-kInf, 3.0, is(3.0)},
    {3.0, -kInf, is(3.0)},
    {kInf, 3.0, is(kInf)},
    {-kInf, kInf, is(kInf)},
    {3.0, kNaN, is(3.0 + kLn2)},
    {-kInf, kNaN, is(-kInf)},
    {kNaN, 3.0, any_nan},
    {kNaN, kNaN, any_nan},
};

TEST(DistEdges, LogSumExpTable)
{
    for (const auto &c : kLseCases)
        check(c.result, nd_logsumexp(c.a, c.b),
              "nd_logsumexp(" + hex_of(c.a) + ", " + hex_of(c.b) + ")");
}

TEST(DistEdges, LogSumExpIsSymmetricForDistinctArguments)
{
    const double values[] = {-745.0, -40.0, -1.0, -1e-300, 0.0, 0.5, 1.0, 2.0, 36.0, 709.0, 1e300};
    for (double a : values)
        for (double b : values)
            EXPECT_EQ(hex_of(nd_logsumexp(a, b)), hex_of(nd_logsumexp(b, a))) << a << ", " << b;
}

// --------------------------------------------------------------------- ig_cdf

struct IgCase {
    double a, b;
    Expect result;
};

const IgCase kIgCases[] = {
    // a = +-0 or NaN: +0 whatever b is.
    {0.0, 1.0, is(0.0)},
    {-0.0, 1.0, is(0.0)},
    {kNaN, 1.0, is(0.0)},
    {0.0, kNaN, is(0.0)},
    {-0.0, -1.0, is(0.0)},
    {kNaN, kInf, is(0.0)},
    // b = 0: d = 0, so 0.5 + 0.5.
    {kTiny, 0.0, is(1.0)},
    {0.5, 0.0, is(1.0)},
    {1.0, 0.0, is(1.0)},
    {1e300, -0.0, is(1.0)},
    {kMax, 0.0, is(1.0)},
    // a = +inf with b > 0 gives 1; a tiny a gives 0.
    {kInf, 1e-3, is(1.0)},
    {kInf, 1e300, is(1.0)},
    {1e-300, 1.0, is(0.0)},
    // Below the exponent floor the second term is exactly 0 (2b - d^2 is
    // -1.125 b at a = 4 and a = 0.25): the result is Phi alone.
    {4.0, 1000.0, is(1.0)},
    {0.25, 1000.0, is(0.0)},
    // Negative arguments make a square root NaN.
    {-1.0, 1.0, any_nan},
    {1.0, -1.0, any_nan},
    {-kInf, 1.0, any_nan},
    {1.0, -kInf, any_nan},
    // Infinity times zero inside, although the limits are finite (1/2 and 1).
    {1.0, kInf, any_nan},
    {kInf, 0.0, any_nan},
};

TEST(DistEdges, IgCdfTable)
{
    for (const auto &c : kIgCases)
        check(c.result, ig_cdf(c.a, c.b), "ig_cdf(" + hex_of(c.a) + ", " + hex_of(c.b) + ")");
}

// The exponent floor at a = 0.25, where F is the second term alone
// (Phi flushes its subnormal part to 0): 2b - d^2 = -1.125 b crosses
// -708.3964185 between b = 629.6857 and 629.6858, and the tiny term vanishes.
TEST(DistEdges, IgCdfExponentFloor)
{
    const double above = ig_cdf(0.25, 629.6857);
    EXPECT_GT(above, 0.0);
    EXPECT_LT(above, 0x1p-1022);
    EXPECT_EQ(to_bits(ig_cdf(0.25, 629.6858)), 0u);
}

// d = sqrt(b) (sqrt(a) + 1/sqrt(a)) / sqrt 2 exactly 4 takes the erfc form
// exp(2b) erfc(4) / 2; the next b above takes the asymptotic form with the
// folded exponent.  The border b is found for several a.
TEST(DistEdges, IgCdfBranchAtDFour)
{
    const auto d_of = [](double a, double b) {
        const double r = cr_sqrt(a);
        return ((r + 1.0 / r) * cr_sqrt(b)) * 0.7071067811865476;
    };
    const auto first_term = [](double a, double b) {
        const double r = cr_sqrt(a);
        return nd_cdf(cr_sqrt(b) * (r - 1.0 / r));
    };
    int borders = 0;
    for (double a : {1.0, 0.3, 2.0, 7.0}) {
        // Bisect on b for the last double with d <= 4 (d grows with b).
        double lo = 0.0, hi = 16.0;
        for (;;) {
            const double mid = lo + (hi - lo) / 2;
            if (mid == lo || mid == hi)
                break;
            if (d_of(a, mid) <= 4.0)
                lo = mid;
            else
                hi = mid;
        }
        const double d_lo = d_of(a, lo), d_hi = d_of(a, hi);
        ASSERT_LE(d_lo, 4.0);
        ASSERT_GT(d_hi, 4.0);
        if (d_lo == 4.0) {
            ++borders;
            EXPECT_EQ(hex_of(ig_cdf(a, lo)),
                      hex_of(first_term(a, lo) + cr_half(cr_exp(lo + lo) * nd_erfc(4.0))))
                << "a = " << a;
        }
        const double u = d_hi * d_hi;
        const double x = -((u - hi) - hi);
        const double e = (vrq::cody::kInvSqrtPi - vrq::cody::asymptotic_ratio(1.0 / u)) *
                         (cr_exp(x) / d_hi) * 0.5;
        EXPECT_EQ(hex_of(ig_cdf(a, hi)), hex_of(first_term(a, hi) + e)) << "a = " << a;
    }
    EXPECT_GT(borders, 0) << "no a had a b with d exactly 4";
}

// The folded exponent 2b - d^2 is never positive, but rounding in d^2 makes
// it so near a = 1 by up to an ulp of 2b; it is taken as 0 there, so F stays
// within [0, 1] all the way up the double range.  At a = 1,
// F = 1/2 + exp(2b) erfc(sqrt(2b))/2 ~ 1/2 + 1/(2 sqrt(2 pi b)); the plain
// chain gave 53989.28 at b = 8.511380382023758e16.
TEST(DistEdges, IgCdfNeverAboveOneNearAOne)
{
    const double b0 = 8.511380382023758e16;
    EXPECT_NEAR(ig_cdf(1.0, b0) - 0.5, 1.0 / (2.0 * std::sqrt(2.0 * std::numbers::pi * b0)), 1e-15);
    for (double b = 100.0; b < 1e308; b *= 1.37) {
        for (int k = -3; k <= 3; ++k) {
            const double a = 1.0 + k * 0x1p-52;
            const double f = ig_cdf(a, b);
            ASSERT_TRUE(f >= 0.0 && f <= 1.0) << "ig_cdf(" << hex_of(a) << ", " << b << ") = " << f;
            if (k == 0) {
                ASSERT_LE(f - 0.5, 1.0 / std::sqrt(2.0 * std::numbers::pi * b)) << "b = " << b;
            }
        }
    }
}

} // namespace

// Edge behaviour of ig_cdf: which branch a border case takes, the NaN and
// infinity rules, the exact results the routine promises, and the place
// where the plain chain of operations would go wrong (a positive folded
// exponent).
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include "normal/cody_erf.h"
#include "support/expect_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

using vrqtest::any_nan;
using vrqtest::check;
using vrqtest::Expect;
using vrqtest::hex_of;
using vrqtest::is;
using vrqtest::kInf;
using vrqtest::kMax;
using vrqtest::kNaN;
using vrqtest::kTiny;
using vrqtest::to_bits;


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

TEST(IgCdfEdges, Table)
{
    for (const auto &c : kIgCases)
        check(c.result, ig_cdf(c.a, c.b), "ig_cdf(" + hex_of(c.a) + ", " + hex_of(c.b) + ")");
}

// The exponent floor at a = 0.25, where F is the second term alone
// (Phi flushes its subnormal part to 0): 2b - d^2 = -1.125 b crosses
// -708.3964185 between b = 629.6857 and 629.6858, and the tiny term vanishes.
TEST(IgCdfEdges, ExponentFloor)
{
    const double above = ig_cdf(0.25, 629.6857);
    EXPECT_GT(above, 0.0);
    EXPECT_LT(above, 0x1p-1022);
    EXPECT_EQ(to_bits(ig_cdf(0.25, 629.6858)), 0u);
}

// d = sqrt(b) (sqrt(a) + 1/sqrt(a)) / sqrt 2 exactly 4 takes the erfc form
// exp(2b) erfc(4) / 2; the next b above takes the asymptotic form with the
// folded exponent.  The border b is found for several a.
TEST(IgCdfEdges, BranchAtDFour)
{
    const auto d_of = [](double a, double b) {
        const double r = vrq_sqrt(a);
        return ((r + 1.0 / r) * vrq_sqrt(b)) * 0.7071067811865476;
    };
    const auto first_term = [](double a, double b) {
        const double r = vrq_sqrt(a);
        return nd_cdf(vrq_sqrt(b) * (r - 1.0 / r));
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
                      hex_of(first_term(a, lo) + vrq_half(vrq_exp(lo + lo) * nd_erfc(4.0))))
                << "a = " << a;
        }
        const double u = d_hi * d_hi;
        const double x = -((u - hi) - hi);
        const double e = (vrq::cody::kInvSqrtPi - vrq::cody::asymptotic_ratio(1.0 / u)) *
                         (vrq_exp(x) / d_hi) * 0.5;
        EXPECT_EQ(hex_of(ig_cdf(a, hi)), hex_of(first_term(a, hi) + e)) << "a = " << a;
    }
    EXPECT_GT(borders, 0) << "no a had a b with d exactly 4";
}

// The folded exponent 2b - d^2 is never positive, but rounding in d^2 makes
// it so near a = 1 by up to an ulp of 2b; it is taken as 0 there, so F stays
// within [0, 1] all the way up the double range.  At a = 1,
// F = 1/2 + exp(2b) erfc(sqrt(2b))/2 ~ 1/2 + 1/(2 sqrt(2 pi b)); the plain
// chain gave 53989.28 at b = 8.511380382023758e16.
TEST(IgCdfEdges, NeverAboveOneNearAOne)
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

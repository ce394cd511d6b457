// Edge behaviour of nd_cdf_diff and nd_logsumexp: which branch a border
// case takes, the NaN and infinity rules, the exact results the routines
// promise, and the place where the plain chain of operations would go wrong
// (an overflowing series).
#include <vrqwuerf/kernel.h>

#include "support/expect_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

constexpr double kLn2 = 0.6931471805599453;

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

TEST(CdfDiffLogSumExpEdges, CdfDiffTable)
{
    for (const auto &c : kDiffCases)
        check(c.result, nd_cdf_diff(c.a, c.b, c.h),
              "nd_cdf_diff(" + hex_of(c.a) + ", " + hex_of(c.b) + ", " + hex_of(c.h) + ")");
}

// Both strictly positive: the upper tails.  A zero argument takes the
// lower-tail difference; the two forms differ in the last bit for these a.
TEST(CdfDiffLogSumExpEdges, CdfDiffPositivityTestIsStrict)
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
TEST(CdfDiffLogSumExpEdges, CdfDiffUpperTailAndSign)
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
TEST(CdfDiffLogSumExpEdges, CdfDiffSeriesReadsHUnchanged)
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

TEST(CdfDiffLogSumExpEdges, LogSumExpTable)
{
    for (const auto &c : kLseCases)
        check(c.result, nd_logsumexp(c.a, c.b),
              "nd_logsumexp(" + hex_of(c.a) + ", " + hex_of(c.b) + ")");
}

TEST(CdfDiffLogSumExpEdges, LogSumExpIsSymmetricForDistinctArguments)
{
    const double values[] = {-745.0, -40.0, -1.0, -1e-300, 0.0, 0.5, 1.0, 2.0, 36.0, 709.0, 1e300};
    for (double a : values)
        for (double b : values)
            EXPECT_EQ(hex_of(nd_logsumexp(a, b)), hex_of(nd_logsumexp(b, a))) << a << ", " << b;
}

} // namespace

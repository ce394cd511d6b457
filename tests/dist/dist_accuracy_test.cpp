// Accuracy of nd_cdf_diff, nd_logsumexp and ig_cdf against MPFR on grids.
// Each test measures the largest relative error on its grid, prints it, and
// holds it to a bound a little above what was measured, so that a change
// that costs accuracy shows.
//
// True values: the MPFR references of the accuracy report (256 bits, MPFR's
// exponent range widened to its limits, so e^{2b} and Phi(-d sqrt 2) neither
// over- nor underflow), on the doubles the routines were given.
#include <vrqwuerf/kernel.h>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "support/mpfr_oracle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

class MpfrRange : public ::testing::Environment {
public:
    void SetUp() override { vrqacc::widen_exponent_range(); }
};
const auto *const kRange = ::testing::AddGlobalTestEnvironment(new MpfrRange);

using vrqacc::Mp;

// Phi(sqrt(b)(sqrt(a) - 1/sqrt(a))) + e^{2b} Phi(-sqrt(b)(sqrt(a) + 1/sqrt(a)))
double true_ig_cdf(double a, double b)
{
    Mp v;
    vrqacc::ref_ig_cdf(v, a, b);
    return mpfr_get_d(v, MPFR_RNDN);
}

// Phi(a) - Phi(b) for the exact doubles a and b.
double true_cdf_diff(double a, double b)
{
    Mp v;
    vrqacc::ref_cdf_diff(v, a, b);
    return mpfr_get_d(v, MPFR_RNDN);
}

double true_logsumexp(double a, double b)
{
    Mp x(a), y(b);
    mpfr_exp(x, x, MPFR_RNDN);
    mpfr_exp(y, y, MPFR_RNDN);
    mpfr_add(x, x, y, MPFR_RNDN);
    mpfr_log(x, x, MPFR_RNDN);
    return mpfr_get_d(x, MPFR_RNDN);
}

double log_spaced(double lo, double hi, int i, int n)
{
    return lo * std::pow(hi / lo, static_cast<double>(i) / (n - 1));
}

// The largest relative error seen, and where; the error is taken relative
// to `scale`, |truth| unless given.
struct Worst {
    const char *what;
    double error = 0.0;
    double x = 0.0, y = 0.0;
    void see(double got, double truth, double at_x, double at_y, double scale = 0.0)
    {
        const double e = std::fabs(got - truth) / (scale > 0.0 ? scale : std::fabs(truth));
        if (!(e <= error)) {
            error = e;
            x = at_x;
            y = at_y;
        }
    }
    void report(double bound) const
    {
        std::printf("%-44s max relative error %.3g (at %.17g, %.17g), bound %.3g\n", what, error, x,
                    y, bound);
        EXPECT_LE(error, bound) << what << " at " << x << ", " << y;
    }
};

// ig_cdf over a in [1e-3, 1e3] and b in [1e-3, 1e4], log-spaced.  The error
// grows where F is small: the second term's exponent 2b - d^2 is formed from
// d^2, whose rounding is an absolute error of about d^2 ulp in the exponent
// and so a relative one in exp.  Below the smallest normal double the result
// must be (near) 0.
TEST(DistAccuracy, IgCdfGrid)
{
    Worst upper{"ig_cdf, F >= 1e-3"}, middle{"ig_cdf, 1e-20 <= F < 1e-3"},
        lower{"ig_cdf, 2^-1022 <= F < 1e-20"};
    int underflow = 0;
    const int na = 121, nb = 141;
    for (int i = 0; i < na; ++i) {
        for (int j = 0; j < nb; ++j) {
            const double a = log_spaced(1e-3, 1e3, i, na), b = log_spaced(1e-3, 1e4, j, nb);
            const double truth = true_ig_cdf(a, b), got = ig_cdf(a, b);
            if (truth < 0x1p-1022) {
                ++underflow;
                EXPECT_LT(got, 0x1p-1022) << "ig_cdf(" << a << ", " << b << ")";
                continue;
            }
            (truth >= 1e-3 ? upper : truth >= 1e-20 ? middle : lower).see(got, truth, a, b);
        }
    }
    std::printf("ig_cdf grid: %d points below 2^-1022\n", underflow);
    upper.report(3.5e-14);
    middle.report(2.2e-13);
    lower.report(2e-12);
}

// The values documented for ig_cdf, on both tails of the asymptotic form and
// across the erfc-form / asymptotic-form border.
TEST(DistAccuracy, IgCdfDocumentedPoints)
{
    Worst w{"ig_cdf, documented points"};
    const double points[][2] = {{1.0, 1.0},     {2.0, 20.0},     {0.5, 30.0}, {0.3, 50.0},
                                {4.0, 1000.0},  {1.0, 7.999999}, {1.0, 8.000001},
                                {0.01, 0.1},    {100.0, 0.001},  {3.0, 2.9}};
    for (const auto &p : points)
        w.see(ig_cdf(p[0], p[1]), true_ig_cdf(p[0], p[1]), p[0], p[1]);
    EXPECT_NEAR(ig_cdf(1.0, 1.0), 0.668, 1e-3);
    EXPECT_NEAR(1.0 - ig_cdf(2.0, 20.0), 5.0e-4, 0.05e-4);
    EXPECT_NEAR(ig_cdf(0.5, 30.0), 7.26e-5, 0.01e-5);
    EXPECT_NEAR(ig_cdf(0.3, 50.0), 1.24e-19, 0.01e-19);
    // Beyond the grid: the folded exponent is about 0 here, and nd_erfc(d)
    // alone would be 0.
    EXPECT_NEAR(ig_cdf(1.0, 1e6) - 0.5, 2.0e-4, 0.01e-4);
    w.report(2.5e-14);
}

// nd_cdf_diff for close arguments (the series, h = a - b exactly, down to
// 1e-20) with b in [-37, 37]: the density factor exp(-b^2/2) carries the
// rounding of b^2 as an absolute error of about b^2/2 ulp in its exponent.
TEST(DistAccuracy, CdfDiffCloseArguments)
{
    Worst inner{"nd_cdf_diff, close, |b| <= 5"}, outer{"nd_cdf_diff, close, 5 < |b| <= 37"};
    for (int i = 0; i <= 296; ++i) {
        const double b = -37.0 + 0.25 * i + 0.0123;
        if (std::fabs(b) > 37.0)
            continue;
        for (int k = 4; k <= 20; ++k) {
            for (int sign : {-1, 1}) {
                const double a = b + sign * 0.999 * std::pow(10.0, -k);
                if (a == b)
                    continue;
                const double truth = true_cdf_diff(a, b);
                (std::fabs(b) <= 5.0 ? inner : outer).see(nd_cdf_diff(a, b, a - b), truth, a, b);
            }
        }
    }
    inner.report(1.6e-15);
    outer.report(8e-14);
}

// nd_cdf_diff through the upper tails: 0 < b <= 36, a = b +- delta with
// delta from 1e-4 to 10.  Close together the two tails cancel, by a factor
// of about 1/(b delta), and their own errors (about b^2 ulp, from exp(-b^2/2))
// grow with it.
TEST(DistAccuracy, CdfDiffUpperTails)
{
    Worst apart{"nd_cdf_diff, upper tails, delta >= 0.1"},
        near{"nd_cdf_diff, upper tails, 1e-4 <= delta < 0.1"};
    for (int i = 0; i <= 72; ++i) {
        const double b = 0.5 * i + 0.0371;
        for (int k = 0; k <= 25; ++k) {
            const double delta = log_spaced(1e-4, 10.0, k, 26);
            for (int sign : {-1, 1}) {
                const double a = b + sign * delta;
                if (!(a > 0.0) || std::fabs(a - b) < 1e-4)
                    continue;
                (delta >= 0.1 ? apart : near).see(nd_cdf_diff(a, b, a - b), true_cdf_diff(a, b), a, b);
            }
        }
    }
    apart.report(3e-13);
    near.report(8e-11);
}

// nd_logsumexp over differences that cross the log1p switch and exp's
// underflow, at magnitudes from 1e-3 to 700.  The error is taken relative to
// |max(a, b)| + ln 2, the size of the two terms of the final sum (the sum
// itself may cancel to near 0).
TEST(DistAccuracy, LogSumExp)
{
    Worst w{"nd_logsumexp, relative to |max| + ln 2"};
    for (int i = 0; i < 60; ++i) {
        for (int k = 0; k < 80; ++k) {
            const double a = (i % 2 ? -1.0 : 1.0) * log_spaced(1e-3, 700.0, i, 60);
            const double b = a - log_spaced(1e-6, 800.0, k, 80);
            w.see(nd_logsumexp(a, b), true_logsumexp(a, b), a, b, std::fabs(a) + 0.6931471805599453);
        }
    }
    w.report(4.5e-16);
}

} // namespace

// Accuracy of ig_cdf against MPFR on a grid and at documented points.  Each
// test measures the largest relative error, prints it, and holds it to a
// bound a little above what was measured, so that a change that costs
// accuracy shows.
//
// True values: the MPFR references of the accuracy report (256 bits, MPFR's
// exponent range widened to its limits, so e^{2b} and Phi(-d sqrt 2) neither
// over- nor underflow), on the doubles the routine was given.
#include <vrqwuerf/kernel.h>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "support/largest_error.h"
#include "support/mpfr_oracle.h"
#include "support/mpfr_range_environment.h"

#include <cmath>
#include <cstdio>

namespace {

using vrqacc::Mp;
using vrqtest::log_spaced;
using vrqtest::Worst;

// Phi(sqrt(b)(sqrt(a) - 1/sqrt(a))) + e^{2b} Phi(-sqrt(b)(sqrt(a) + 1/sqrt(a)))
double true_ig_cdf(double a, double b)
{
    Mp v;
    vrqacc::ref_ig_cdf(v, a, b);
    return mpfr_get_d(v, MPFR_RNDN);
}

// ig_cdf over a in [1e-3, 1e3] and b in [1e-3, 1e4], log-spaced.  The error
// grows where F is small: the second term's exponent 2b - d^2 is formed from
// d^2, whose rounding is an absolute error of about d^2 ulp in the exponent
// and so a relative one in exp.  Below the smallest normal double the result
// must be (near) 0.
TEST(IgCdfAccuracy, IgCdfGrid)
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
TEST(IgCdfAccuracy, IgCdfDocumentedPoints)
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

} // namespace

// Accuracy of nd_cdf_diff and nd_logsumexp against MPFR on grids.  Each
// test measures the largest relative error on its grid, prints it, and holds
// it to a bound a little above what was measured, so that a change that
// costs accuracy shows.
//
// True values: the MPFR references of the accuracy report (256 bits, MPFR's
// exponent range widened to its limits), on the doubles the routines were
// given.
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

// nd_cdf_diff for close arguments (the series, h = a - b exactly, down to
// 1e-20) with b in [-37, 37]: the density factor exp(-b^2/2) carries the
// rounding of b^2 as an absolute error of about b^2/2 ulp in its exponent.
TEST(CdfDiffLogSumExpAccuracy, CdfDiffCloseArguments)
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
TEST(CdfDiffLogSumExpAccuracy, CdfDiffUpperTails)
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
TEST(CdfDiffLogSumExpAccuracy, LogSumExp)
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

/* nd_quantile: the standard normal quantile z with Phi(z) = p.
 *
 * With a = min(p, 1 - p) and c = sqrt(-2 ln a) - sqrt(2 ln 2), the quantile
 * of the smaller tail is a rational function of c: a central fit
 * r = c N(c)/D(c) (degree 7/7) for a > 0.01 and a tail fit
 * r = c P(1/c)/Q(1/c) (degree 8/7) for a <= 0.01; the sign is that of
 * p - 0.5, applied by negation (so p = 0.5 gives -0).  Below p = 1e-16 the
 * lower tail is refined by nd_quantile_tail; the upper tail never gets there
 * since 1 - p >= 2^-53.
 *
 * Accuracy: measured by the accuracy report (docs/accuracy.md) against
 * MPFR, per domain the largest error found over 201,001 points and the
 * probes, in ulps with its input:
 *   quantile p in [1e-300, 1e-16]: max 1.98 ulp at p = 1.0000000000000068e-16
 *   quantile p in [1e-16, 0.4999]: max 3499 ulp at p = 0.4999
 *   quantile 1 - p in [2^-53, 0.4999]: max 4076 ulp at p = 0.5001928802528072
 *   quantile subnormal p: max 1.15 ulp at p = 4.65123806097e-313
 * Within 1e-4 of the median c = sqrt(-2 ln a) - 1.1774100225154747
 * cancels: the result moves in steps of about 3.3e-16 there, the design's
 * own figure, which is an absolute error; relative to a result close to 0
 * it is large, up to 1 (p = 0.49999999999999994 gives -0 for -1.39e-16):
 *   quantile p in [0.4999, 0.5001]: max absolute error 2.7e-16 at p = 0.4999673792713558
 *   quantile p in [0.4999, 0.5001]: max relative error 1 at p = 0.49999999999999994
 *
 * The fits, their provenance and references are in normal/quantile_fit.h
 * (shared with nd_quantile_log's starting value); the array interface runs
 * the same chain on vector lanes (batch/lanes_quantile.h). */
#include "platform/fp_guard.h"
#include "normal/constants.h"
#include "normal/quantile_fit.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {

constexpr double kAtZero = vrq::kQuantileAtZero; /* result for p = 0 and NaN */
constexpr double kAtOne = vrq::kQuantileAtOne;   /* result for p = 1 */
constexpr double kRefineBelow = vrq::kQuantileRefineBelow;

} // namespace

extern "C" double nd_quantile(double p)
{
    if (p == 0.0 || p != p)
        return kAtZero;
    if (p == 1.0)
        return kAtOne;
    if (p < kRefineBelow)
        return nd_quantile_tail(p);

    const double a = (p > 0.5) ? 1.0 - p : p;
    const double c = vrq_sqrt(-2.0 * vrq_log(a)) - vrq::qfit::kC0;
    const double r = (a > vrq::qfit::kFitBoundary) ? vrq::qfit::central(c) : vrq::qfit::tail(c);
    return (p > 0.5) ? r : -r;
}

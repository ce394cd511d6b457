/* nd_mills: the Mills ratio R(x) = (1 - Phi(x))/phi(x).
 *
 * For x >= 5 the continued fraction nd_mills_cf.  Below,
 * R(x) = exp(x^2/2 + ln sqrt(2 pi)) * Phi(-x); for x < -10, Phi(-x) rounds
 * to 1 and is left out, and below about -37.65 the result overflows to +inf
 * (still a success).  Below 5 the error is dominated by exp of a rounded
 * argument (|x^2/2| ulp) for large |x|.
 *
 * Accuracy: measured by the accuracy report (docs/accuracy.md) against
 * MPFR, per domain the largest error found over 201,001 points and the
 * probes, in ulps with its input:
 *   mills [-37, 5]: max 837 ulp at x = -34.30014827130431
 *   mills [5, 38]: max 7.59 ulp at x = 8.4849701485971
 *   mills [38, 1e6]: max 4.54 ulp at x = 83.34511400548963
 *
 * References: Laplace's continued fraction (nd_mills_cf.cpp). */
#include "platform/fp_guard.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
using vrq::kLogSqrt2Pi;
using vrq::kMillsCut;
using vrq::kMillsSwitch;
}

extern "C" int nd_mills(double x, double *out)
{
    if (x >= kMillsSwitch)
        return nd_mills_cf(x, out);
    double r = vrq_exp((0.5 * x) * x + kLogSqrt2Pi);
    if (x >= kMillsCut)
        r = r * nd_cdf(-x);
    *out = r;
    return 0;
}

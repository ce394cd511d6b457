/* nd_cdf: the standard normal distribution function
 * Phi(x) = (1 + erf(x/sqrt 2))/2, with the argument multiplied by the double
 * nearest 1/sqrt 2.  x > 0: erf(x * 0.7071067811865476) + 1; otherwise
 * erfc(-x * 0.7071067811865476), which keeps the relative accuracy of the
 * lower tail.  The halving flushes a subnormal value to +0.0 (Phi(x) = +0
 * below about -37.5).  The rounded product x/sqrt 2 carries a relative error
 * of up to 2^-53 into an argument squared inside exp, so the lower tail's
 * error grows like x^2 ulps.
 *
 * Accuracy: measured by the accuracy report (docs/accuracy.md) against
 * MPFR, per domain the largest error found over 201,001 points and the
 * probes, in ulps with its input:
 *   cdf [-38.4, -37.5]: max 2.3e15 ulp at x = -37.537855120709786
 *   cdf [-37.5, -5]: max 2078 ulp at x = -37.01818373012798
 *   cdf [-5, 0]: max 36 ulp at x = -4.902006925426587
 *   cdf [0, 8.3]: max 1.57 ulp at x = 0.6769936082102114
 *
 * References: nd_erf and nd_erfc (Cody 1969, see nd_erf.cpp). */
#include "platform/fp_guard.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
using vrq::kInvSqrt2;
}

extern "C" double nd_cdf(double x)
{
    double v;
    if (x > 0.0)
        v = nd_erf(x * kInvSqrt2) + 1.0;
    else
        v = nd_erfc((-x) * kInvSqrt2);
    return vrq_half(v);
}

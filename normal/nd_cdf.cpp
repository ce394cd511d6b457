/* nd_cdf: the standard normal distribution function
 * Phi(x) = (1 + erf(x/sqrt 2))/2, with the argument multiplied by the double
 * nearest 1/sqrt 2.  x > 0: erf(x * 0.7071067811865476) + 1; otherwise
 * erfc(-x * 0.7071067811865476), which keeps the relative accuracy of the
 * lower tail.  The halving flushes a subnormal value to +0.0 (Phi(x) = +0
 * below about -37.5).  Within a few ulps of Phi. */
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
    return cr_half(v);
}

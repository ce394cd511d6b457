/* nd_cdf_diff: Phi(a) - Phi(b), the standard normal probability of the
 * interval between b and a (negative when a < b).
 *
 * Method.  For |a - b| >= 0.0001 a difference of two distribution-function
 * values: of the upper tails, Phi(-b) - Phi(-a), when a and b are both
 * strictly positive (the lower-tail values would both round to nearly 1 and
 * cancel), otherwise Phi(a) - Phi(b).  Closer together (and when a - b is
 * NaN) the Taylor series of Phi about b in powers of the caller's step h,
 * through h^5:
 *   phi(b) h [1 - (b/2) h + ((b^2-1)/6) h^2 + ((3b-b^3)/24) h^3
 *             + ((b^4-6b^2+3)/120) h^4],
 * Horner in h with every coefficient taken at b; a is not read there.
 *
 * Accuracy.  The series' error grows with b: the rounding of b^2 is an
 * absolute error of about b^2/2 ulp in the density's exponent.  The upper
 * tails cancel by about 1/(b |a - b|) as a approaches b.  Measured by the
 * accuracy report (docs/accuracy.md) against MPFR, the largest error found
 * over 201,001 points and the probes, in ulps:
 *   cdf_diff upper-tail pairs, b in [0, 37]: max 5.3e6 ulp at a = 37.55007906099167, b = 36.98171335576523
 *   cdf_diff close pairs, h = 1e-6: max 18 ulp at a = -7.4244051314396, b = -7.4244061314396
 *   cdf_diff close pairs, h = 1e-10: max 18 ulp at a = -7.764262310478541, b = -7.764262310578541
 * and as relative errors by tests/normal (cdf_diff_logsumexp_accuracy_test): the series
 * 1.08e-15 for |b| <= 5 (at a = 4.0123000000000095, b = 4.0122999999999998)
 * and 5.65e-14 for |b| up to 37 (at a = -35.487600099999995,
 * b = -35.487699999999997); the upper tails 1.89e-13 for |a - b| >= 0.1
 * (at a = 33.785911356849041, b = 34.037100000000002) and 4.93e-11 down to
 * |a - b| = 1e-4 (at a = 35.537200000000006, b = 35.537100000000002).
 *
 * For |b| >= 2^256 (finite) the series overflows internally (b^4 is
 * infinite) and would give NaN; Phi(a) and Phi(b) are equal there, so a NaN
 * series value with finite b and h gives +0. */
#include "platform/fp_guard.h"
#include "normal/cdf_diff_series.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
using vrq::cdf_diff::kCloseBound;
using vrq::cdf_diff::kEighth;
using vrq::cdf_diff::kFortieth;
using vrq::cdf_diff::kMinusHalf;
using vrq::cdf_diff::kOneTwentieth;
using vrq::cdf_diff::kSixth;
using vrq::cdf_diff::kTwentieth;
using vrq::cdf_diff::kTwentyFourth;
using vrq::kInvSqrt2Pi;
} // namespace

extern "C" double nd_cdf_diff(double a, double b, double h)
{
    const double delta = __builtin_fabs(a - b);
    if (delta >= kCloseBound) {
        if (a > 0.0 && b > 0.0)
            return nd_cdf(-b) - nd_cdf(-a);
        return nd_cdf(a) - nd_cdf(b);
    }
    const double s = b * b;
    const double t4 = (kFortieth - kTwentieth * s) + (s * s) * kOneTwentieth;
    const double t3 = (kEighth * b - (b * kTwentyFourth) * s) + t4 * h;
    const double t2 = (kSixth * s - kSixth) + t3 * h;
    const double t1 = kMinusHalf * b + t2 * h;
    const double p = (t1 * h + 1.0) * h;
    const double result = (vrq_exp(s * kMinusHalf) * kInvSqrt2Pi) * p;
    if (__builtin_isnan(result) && __builtin_isfinite(b) && __builtin_isfinite(h))
        return 0.0;
    return result;
}

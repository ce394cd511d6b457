/* nd_log1p: ln(1 + x).
 *
 * For |x| > 0.03125, ln(x + 1) directly (the rounding of x + 1 costs at most
 * an ulp of 1 relative to the small result, which is harmless there).  For
 * |x| <= 0.03125 (and NaN): with z = x/(1 + x/2), ln(1 + x) = 2 artanh(z/2)
 * = z + z^3/12 + z^5/80 + ..., the tail after z being replaced by
 * z^3 (a + b w)/(1 + c w), w = z^2, a [1/1] rational fit.
 *
 * Accuracy: no domain of the accuracy report measures it on its own; it
 * enters the measured figures of ln Phi (the larger tail) and of the
 * mixture.
 *
 * Provenance of the fit.  a = kNum0 (within 1e-15 of 1/12, the series'
 * coefficient of z^3), b = kNum1 and c = kDen1 are given as part of the
 * module's fixed arithmetic; nothing is known of how they were fitted.  The
 * reference vectors (tests/data/vectors/nd_log1p.txt) fix every result bit.
 *
 * References: ln(1 + x) = 2 artanh(x/(2 + x)), the artanh series. */
#include "platform/fp_guard.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
constexpr double kDirectBound = 0.03125;
constexpr double kNum1 = -0.0023812878804825234;
constexpr double kNum0 = 0.08333333333333427; /* about 1/12 */
constexpr double kDen1 = -0.178575454351365;
}

extern "C" double nd_log1p(double x)
{
    if (__builtin_fabs(x) > kDirectBound)
        return cr_log(x + 1.0);
    const double z = x / (0.5 * x + 1.0);
    const double w = z * z;
    return z + (w * z) * ((w * kNum1 + kNum0) / (w * kDen1 + 1.0));
}

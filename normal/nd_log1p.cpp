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
 * The fit and its provenance are in normal/log1p_fit.h (shared with the
 * array interface's lanes).
 *
 * References: ln(1 + x) = 2 artanh(x/(2 + x)), the artanh series. */
#include "platform/fp_guard.h"
#include "normal/log1p_fit.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
using namespace vrq::log1p_fit;
}

extern "C" double nd_log1p(double x)
{
    if (__builtin_fabs(x) > kDirectBound)
        return vrq_log(x + 1.0);
    const double z = x / (0.5 * x + 1.0);
    const double w = z * z;
    return z + (w * z) * ((w * kNum1 + kNum0) / (w * kDen1 + 1.0));
}

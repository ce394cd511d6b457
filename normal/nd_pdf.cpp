/* nd_pdf: phi(x) = exp(-x^2/2) / sqrt(2 pi), the standard normal density.
 *
 * Method: the exponent E = -x^2/2 - ln sqrt(2 pi) is formed as a
 * double-double (x^2/2 exactly by Dekker's product of x and x/2, the
 * constant as a double-double), so neither the rounding of x^2 nor that of
 * the constant reaches the result.  With E = Eh + El, phi = e^Eh (1 + El):
 * y = vrq_exp(Eh), then the double-double y + y El rounded once.  Where phi
 * is near or below 2^-1022 (Eh < -600) the exponent is first raised by
 * 600 ln 2 and the double-double y + y El scaled by 2^-600 with one
 * rounding: the scaled high part rounds to the subnormal quantum, and its
 * rounding error together with the low part decides a correction of one
 * quantum, so a subnormal result is rounded once from the double-double
 * value.  For |x| < 2^-20, phi = (1 - x^2/2) / sqrt(2 pi) in double-double
 * (the next term is below 2^-83 relative), so phi(0) is correctly rounded.
 * |x| >= 38.6 gives +0 (phi < 2^-1075 there).
 *
 * Accuracy: the error is that of vrq_exp (half an ulp) plus the final
 * rounding (half an ulp), so below 1 ulp, the subnormal range included;
 * the one exception is phi within 2^-44 relative below a power of 2, where
 * e^Eh may lie in the binade above and its half ulp is a whole ulp of the
 * result (1.5 ulps at the very most; no sweep has met such an x).
 * Measured against MPFR by the accuracy report (docs/accuracy.md), per
 * domain the largest error found over 201,001 points and the probes:
 *   pdf [-8, 8]: max 1.00 ulp at x = -2.243384922849332
 *   pdf [8, 37.5]: max 1.00 ulp at x = 8.670372842244795
 *   pdf [37.5, 38.6] (subnormal φ): max 1.00 ulp at x = 37.55214976380711
 * (each below 1 ulp before the report's rounding to two decimals; 400,000
 * further points per range stay below 0.9993).
 *
 * Edges: +-inf give +0, NaN gives NaN, +-0 give 1/sqrt(2 pi) rounded.
 *
 * References: T. J. Dekker, Numer. Math. 18 (1971) 224-242 (exact product
 * and sum). */
#include "platform/fp_guard.h"
#include "normal/double_double.h"
#include "normal/pdf_bounds.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <bit>
#include <cstdint>

namespace {
using vrq::pdf::kZeroFrom;
using vrq::pdf::kScaledBelow;
using vrq::pdf::kScaleSteps;
using vrq::pdf::kUnscale;
using vrq::pdf::kRescale;
using vrq::pdf::kHalfQuantum;
using vrq::pdf::kQuantum;
using vrq::pdf::kMinNormal;
using vrq::pdf::kSeriesBelow;

/* RN((s.hi + s.lo) 2^-600) for s.hi > 0, with one rounding also when the
 * result is subnormal. */
double scale_down(vrq::dd::DD s)
{
    const double r = s.hi * kUnscale;
    if (r >= kMinNormal)
        return r; /* exact scaling; s.hi is already the rounded sum */
    const double err = s.hi - r * kRescale; /* exact: the bits the scaling dropped */
    const vrq::dd::DD d = vrq::dd::two_sum(err, s.lo);
    if (d.hi > kHalfQuantum || (d.hi == kHalfQuantum && d.lo > 0.0))
        return r + kQuantum;
    if (d.hi < -kHalfQuantum || (d.hi == -kHalfQuantum && d.lo < 0.0))
        return r - kQuantum;
    if ((d.hi == kHalfQuantum || d.hi == -kHalfQuantum) && d.lo == 0.0 && err != d.hi) {
        /* an exact tie that the scaling did not see: ties to even */
        const double other = (d.hi > 0.0) ? r + kQuantum : r - kQuantum;
        return ((std::bit_cast<std::uint64_t>(r) & 1u) == 0) ? r : other;
    }
    return r;
}
} // namespace

extern "C" double nd_pdf(double x)
{
    using namespace vrq::dd;
    const double ax = __builtin_fabs(x);
    if (!(ax < kZeroFrom))
        return (ax >= kZeroFrom) ? 0.0 : x + x;
    const DD h = half_square(ax);
    if (ax < kSeriesBelow) {
        /* e^-h = 1 - h to within h^2/2 < 2^-83 */
        const DD v = mul(add(neg(h), 1.0), vrq::dd::kInvSqrt2Pi);
        return v.hi + v.lo;
    }
    DD e = add(neg(h), neg(kLnSqrt2Pi));
    const bool scaled = e.hi < kScaledBelow;
    if (scaled)
        e = add(e, mul(kLn2, kScaleSteps));
    const double y = vrq_exp(e.hi);
    const DD v = two_sum(y, y * e.lo);
    return scaled ? scale_down(v) : v.hi + v.lo;
}

/* nd_log_pdf: ln phi(x) = -x^2/2 - ln sqrt(2 pi), the log of the standard
 * normal density.
 *
 * Method: x^2/2 exactly as a double-double (Dekker's product of x and x/2),
 * ln sqrt(2 pi) as a double-double constant, the sum formed in double-double
 * and rounded once.  Beyond |x| = 2^513 the result is -inf (the true value
 * is below -DBL_MAX there; x^2/2 itself rounds to +inf from about
 * 1.8961e154 on, which the sum keeps).
 *
 * Accuracy: at most 0.5 ulp plus the double-double error (about 2^-100
 * relative), i.e. correctly rounded except within 2^-48 ulp of a midpoint.
 * Measured against MPFR by the accuracy report (docs/accuracy.md), per
 * domain the largest error found over 201,001 points and the probes:
 *   log_pdf [-8, 8]: max 0.50 ulp at x = 0.8668177359032683
 *   log_pdf [8, 1.8e154]: max 0.50 ulp at x = 657098980.3230884
 *
 * Edges: +-inf give -inf, NaN gives NaN; +-0 give -ln sqrt(2 pi).
 *
 * References: T. J. Dekker, Numer. Math. 18 (1971) 224-242 (exact product). */
#include "platform/fp_guard.h"
#include "normal/double_double.h"
#include "normal/pdf_bounds.h"
#include <vrqwuerf/kernel.h>

namespace {
using vrq::pdf::kMinusInfFrom;
}

extern "C" double nd_log_pdf(double x)
{
    using namespace vrq::dd;
    const double ax = __builtin_fabs(x);
    if (!(ax <= kMinusInfFrom))
        return (ax > kMinusInfFrom) ? -__builtin_inf() : x + x;
    const DD h = half_square(ax);
    if (h.hi > __DBL_MAX__)
        return -__builtin_inf();
    const DD s = add(neg(h), neg(kLnSqrt2Pi));
    return s.hi + s.lo;
}

/* nd_mills_cf: Laplace's continued fraction for the Mills ratio, x >= 5.
 *
 * R(x) = 1/(x + 1/(x + 2/(x + 3/(x + ...)))) = t/(1 + v/(1 + 2v/(1 + ...)))
 * with t = 1/x, v = t^2, evaluated by the forward three-term recurrence
 * A_k = A_{k-1} + k v A_{k-2}, B_k likewise (no rescaling is needed: the
 * B_k grow slowly for x >= 5).  Stops when two successive convergents agree
 * to 5.551115123125785e-16 (2^-54 rounded) relative: 24 passes at x = 5,
 * 14 at 8, one above about 1e8.  At most 101 passes; the 101st sets the
 * failure flag.
 *
 * Accuracy: measured by the accuracy report (docs/accuracy.md) against
 * MPFR, per domain the largest error found over 201,001 points and the
 * probes, in ulps with its input:
 * (as nd_mills, which calls this routine from 5 on)
 *   mills [5, 38]: max 7.59 ulp at x = 8.4849701485971
 *   mills [38, 1e6]: max 4.54 ulp at x = 83.34511400548963
 *
 * References: P. S. Laplace, Traite de mecanique celeste, t. IV (1805), the
 * continued fraction for the normal tail; the forward three-term
 * recurrence for its convergents. */
#include "platform/fp_guard.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>

namespace {
constexpr double kRelTol = vrq::kMillsCfRelTol;
constexpr int kCounterLimit = vrq::kMillsCfCounterLimit;
}

extern "C" int nd_mills_cf(double x, double *out)
{
    const double t = 1.0 / x;
    const double v = t * t;
    double g = v;
    double a2 = 0.0, a1 = t;
    double b2 = 1.0, b1 = 1.0;
    double previous = t;
    double m;
    int i = 0;
    for (;;) {
        const double a = a1 + g * a2;
        const double b = b1 + g * b2;
        m = a / b;
        a2 = a1;
        a1 = a;
        b2 = b1;
        b1 = b;
        g = g + v;
        if (!(__builtin_fabs(m - previous) > kRelTol * m))
            break; /* converged (or NaN) */
        previous = m;
        if (i < kCounterLimit) {
            ++i;
            continue;
        }
        ++i;
        break;
    }
    *out = m;
    return (i >= kCounterLimit) ? 1 : 0;
}

/* nd_quantile_tail: the lower-tail normal quantile for 0 < p < 1e-16.
 *
 * Newton's method on g(z) = ln Phi(z) - ln p, with g'(z) = phi(z)/Phi(z),
 * both evaluated on the log scale by nd_log_tails so that nothing underflows
 * even for subnormal p.  Start: z = -sqrt(-2 ln p), below the root.  Stop
 * when the residual before the step is below 1e-12 |ln p| (4 passes at most
 * on (0, 1e-16)); the 30th pass, or a failure of nd_log_tails, gives the
 * fallback -sqrt(-2 ln 2.225073858507202e-306), about -37.5.
 *
 * Accuracy: measured by the accuracy report (docs/accuracy.md) against
 * MPFR, per domain the largest error found over 201,001 points and the
 * probes, in ulps with its input:
 *   quantile p in [1e-300, 1e-16]: max 1.98 ulp at p = 1.0000000000000068e-16
 *   quantile subnormal p: max 1.15 ulp at p = 4.65123806097e-313
 *
 * References: Newton's method; the log tails of nd_log_tails. */
#include "platform/fp_guard.h"
#include "normal/constants.h"
#include "normal/log_tails_core.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
constexpr double kFallbackP = vrq::kTailFallbackP;
constexpr double kTolFactor = vrq::kTailTolFactor;
constexpr double kSentinel = vrq::kTailSentinel; /* first "previous" ln Phi */
constexpr int kPassLimit = vrq::kTailPassLimit;
}

extern "C" double nd_quantile_tail(double p)
{
    const double fallback = -vrq_sqrt(-2.0 * vrq_log(kFallbackP));
    const double L = vrq_log(p);
    const double tol = kTolFactor * __builtin_fabs(L);
    double z = -vrq_sqrt(-2.0 * L);

    if (!(__builtin_fabs(kSentinel - L) >= tol))
        return z; /* ln p is NaN: p < 0 or NaN */

    for (int k = 1; k <= kPassLimit; ++k) {
        /* ln Phi(z) as nd_log_tails gives it; the larger tail is formed
         * only where it is the lower one (z > 0, which no p < 1e-16 reaches) */
        double lower, density;
        if (vrq::log_tails_smaller(z, &lower, &density) != 0)
            return fallback;
        if (z > 0.0)
            lower = nd_log1p(-vrq_exp(lower));
        z = z - vrq_exp(lower - density) * (lower - L);
        if (!(__builtin_fabs(lower - L) >= tol))
            return (k < kPassLimit) ? z : fallback;
    }
    return fallback;
}

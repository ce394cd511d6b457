/* log_tails_smaller: the smaller normal tail's log, ln Phi(-|x|), and
 * ln phi(x), the shared first half of nd_log_tails (internal).
 *
 * ln phi(x) = -x^2/2 - ln sqrt(2 pi); for |x| >= 5, ln Phi(-|x|) =
 * ln R(|x|) + ln phi(x) with the Mills ratio R (no underflow however far
 * out), inside ln(erfc(|x|/sqrt 2)/2).  nd_log_tails adds the larger tail,
 * log1p(-exp(s)); a caller that needs only ln Phi(x) for x <= 0 (the
 * quantile's tail refinement) stops here, with the same bits.  Returns 1,
 * with *log_density written and *smaller not, where the Mills ratio fails.
 * Accuracy: see nd_log_tails. */
#ifndef VRQWUERF_NORMAL_LOG_TAILS_CORE_H
#define VRQWUERF_NORMAL_LOG_TAILS_CORE_H

#include "platform/fp_guard.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace vrq {

inline int log_tails_smaller(double x, double *smaller, double *log_density)
{
    const double ld = (-0.5 * x) * x - kLogSqrt2Pi;
    *log_density = ld;

    const double ax = __builtin_fabs(x);
    if (ax >= kMillsSwitch) {
        double m;
        if (nd_mills(ax, &m) != 0)
            return 1;
        *smaller = vrq_log(m) + ld;
    } else {
        *smaller = vrq_log(nd_erfc(ax * kInvSqrt2) * 0.5);
    }
    return 0;
}

} // namespace vrq

#endif

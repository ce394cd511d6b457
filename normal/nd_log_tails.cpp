/* nd_log_tails: ln Phi(x), ln(1 - Phi(x)) and ln phi(x) at one point.
 *
 * ln phi(x) = -x^2/2 - ln sqrt(2 pi).  The smaller tail s = ln Phi(-|x|) is
 * computed directly: for |x| >= 5 as ln R(|x|) + ln phi(x) with the Mills
 * ratio R (no underflow however far out), inside as ln(erfc(|x|/sqrt 2)/2).
 * The larger tail is log1p(-exp(s)).  Both carry the rounding of x^2 (in
 * ln phi, or inside erfc), whose error grows like x^2 ulps.
 *
 * Accuracy: measured by the accuracy report (docs/accuracy.md) against
 * MPFR, per domain the largest error found over 201,001 points and the
 * probes, in ulps with its input:
 * ln Phi(x):
 *   log_cdf [-1e5, -38]: max 1.48 ulp at x = -248.4078142932171
 *   log_cdf [-38, -5]: max 1.53 ulp at x = -7.5198988334802905
 *   log_cdf [-5, 5]: max 38 ulp at x = 4.333171841251094
 *   log_cdf [5, 38]: max 1317 ulp at x = 36.1277247320688
 *
 * References: the Mills ratio (nd_mills), Cody's erfc (nd_erf.cpp). */
#include "platform/fp_guard.h"
#include "normal/log_tails_core.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

extern "C" int nd_log_tails(double x, double *log_lower, double *log_upper, double *log_density)
{
    double s;
    if (vrq::log_tails_smaller(x, &s, log_density) != 0)
        return 1;

    const double other = nd_log1p(-vrq_exp(s));
    if (x > 0.0) {
        *log_upper = s;
        *log_lower = other;
    } else {
        *log_lower = s;
        *log_upper = other;
    }
    return 0;
}

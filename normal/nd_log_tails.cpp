/* nd_log_tails: ln Phi(x), ln(1 - Phi(x)) and ln phi(x) at one point.
 *
 * ln phi(x) = -x^2/2 - ln sqrt(2 pi).  The smaller tail s = ln Phi(-|x|) is
 * computed directly: for |x| >= 5 as ln R(|x|) + ln phi(x) with the Mills
 * ratio R (no underflow however far out), inside as ln(erfc(|x|/sqrt 2)/2).
 * The larger tail is log1p(-exp(s)).  Relative error a few ulps in each. */
#include "platform/fp_guard.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
using vrq::kInvSqrt2;
using vrq::kLogSqrt2Pi;
using vrq::kMillsSwitch;
}

extern "C" int nd_log_tails(double x, double *log_lower, double *log_upper, double *log_density)
{
    const double ld = (-0.5 * x) * x - kLogSqrt2Pi;
    *log_density = ld;

    const double ax = __builtin_fabs(x);
    double s;
    if (ax >= kMillsSwitch) {
        double m;
        if (nd_mills(ax, &m) != 0)
            return 1;
        s = cr_log(m) + ld;
    } else {
        s = cr_log(nd_erfc(ax * kInvSqrt2) * 0.5);
    }

    const double other = nd_log1p(-cr_exp(s));
    if (x > 0.0) {
        *log_upper = s;
        *log_lower = other;
    } else {
        *log_lower = s;
        *log_upper = other;
    }
    return 0;
}

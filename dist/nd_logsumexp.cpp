/* nd_logsumexp: log(e^a + e^b) without forming e^a or e^b.
 *
 * Method: the larger argument plus log1p of the exponential of the (never
 * positive) difference, m + log1p(exp(-|a - b|)); exp lies in [0, 1), and
 * once it underflows to 0 the larger argument comes back unchanged.  Equal
 * arguments (equal infinities included) and a NaN in either place give
 * a + ln 2.  Accuracy: the error is at most 3.2e-16 (|max(a, b)| + ln 2)
 * measured against MPFR, about an ulp of the two terms of the final sum
 * (which may cancel to near 0). */
#include "platform/fp_guard.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
using vrq::kLn2;
}

extern "C" double nd_logsumexp(double a, double b)
{
    if (a > b)
        return a + nd_log1p(cr_exp(b - a));
    if (a < b)
        return b + nd_log1p(cr_exp(a - b));
    return a + kLn2;
}

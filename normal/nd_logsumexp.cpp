/* nd_logsumexp: log(e^a + e^b) without forming e^a or e^b.
 *
 * Method: the larger argument plus log1p of the exponential of the (never
 * positive) difference, m + log1p(exp(-|a - b|)); exp lies in [0, 1), and
 * once it underflows to 0 the larger argument comes back unchanged.  Equal
 * arguments (equal infinities included) and a NaN in either place give
 * a + ln 2.  Accuracy: measured against MPFR by tests/normal
 * (cdf_diff_logsumexp_accuracy_test), the error is at most 3.19e-16
 * (|max(a, b)| + ln 2), at a = -0.0019824779925237744,
 * b = -0.0024891608353692666: about an ulp of the two terms of the final
 * sum (which may cancel to near 0). */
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
        return a + nd_log1p(vrq_exp(b - a));
    if (a < b)
        return b + nd_log1p(vrq_exp(a - b));
    return a + kLn2;
}

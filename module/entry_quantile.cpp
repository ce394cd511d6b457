/* entry_quantile: the standard normal quantile as a function-table entry.
 *
 * A non-finite x is missing (STATUS_MISSING).  The domain is the open
 * interval 0 < x < 1: 0, -0, 1 and everything beyond are answered with the
 * host's missing value and STATUS_INVALID.  Inside, *out = nd_quantile(x),
 * finite down to the smallest subnormal x, stored as it comes, with
 * STATUS_OK.  The domain test and the quantile run in the IEEE default mode
 * whatever the caller's (module/entry_rules.h): with denormals-are-zero the
 * comparison x > 0 would refuse every subnormal x.  kernel.h quotes
 * nd_quantile's measured maxima, the largest error found over 201,001
 * points and the probes; near the median the error is absolute, in a result
 * near 0:
 *   quantile p in [0.4999, 0.5001]: max absolute error 2.7e-16 at p = 0.4999673792713558 */
#include "platform/fp_guard.h"
#include "module/entry_rules.h"

#include <vrqwuerf/kernel.h>

#include <type_traits>

static_assert(std::is_same_v<decltype(&entry_quantile), mcn_entry_fn>);

namespace {
VRQ_FP_BODY std::int32_t quantile_body(double x, double *out)
{
    if (vrqmod::is_non_finite(x))
        return vrqmod::answer_missing(out, STATUS_MISSING);
    if (!(x > 0.0) || x >= 1.0)
        return vrqmod::answer_missing(out, STATUS_INVALID);
    *out = nd_quantile(x);
    return STATUS_OK;
}
} // namespace

extern "C" std::int32_t entry_quantile(double x, double *out)
{
    return vrqmod::in_default_mode<quantile_body>(x, out);
}

/* entry_erf: the error function as a function-table entry.
 *
 * A non-finite x (every NaN, both infinities) is missing: *out gets the
 * host's missing value and the status is STATUS_MISSING, so entry_erf(+inf)
 * is missing, not 1.  Otherwise *out = nd_erf(x) (Cody's approximation, a
 * few ulps) and the status is STATUS_OK; STATUS_INVALID if that result were
 * not finite, which no finite x gives. */
#include "platform/fp_guard.h"
#include "module/entry_rules.h"

#include <vrqwuerf/kernel.h>

#include <type_traits>

static_assert(std::is_same_v<decltype(&entry_erf), mcn_entry_fn>);

extern "C" std::int32_t entry_erf(double x, double *out)
{
    if (vrqmod::is_non_finite(x))
        return vrqmod::answer_missing(out, STATUS_MISSING);
    const double r = nd_erf(x);
    *out = r;
    return vrqmod::is_non_finite(r) ? STATUS_INVALID : STATUS_OK;
}

/* entry_erfc: the complementary error function as a function-table entry.
 *
 * A non-finite x is missing: *out gets the host's missing value and the
 * status is STATUS_MISSING.  Otherwise *out = nd_erfc(x) (Cody's
 * approximation, a few ulps relative, subnormal and then 0 beyond
 * x = 26.6157) and the status is STATUS_OK; STATUS_INVALID if that result
 * were not finite, which no finite x gives. */
#include "platform/fp_guard.h"
#include "module/entry_rules.h"

#include <vrqwuerf/kernel.h>

#include <type_traits>

static_assert(std::is_same_v<decltype(&entry_erfc), mcn_entry_fn>);

extern "C" std::int32_t entry_erfc(double x, double *out)
{
    if (vrqmod::is_non_finite(x))
        return vrqmod::answer_missing(out, STATUS_MISSING);
    const double r = nd_erfc(x);
    *out = r;
    return vrqmod::is_non_finite(r) ? STATUS_INVALID : STATUS_OK;
}

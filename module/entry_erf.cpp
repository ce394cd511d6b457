/* entry_erf, entry_erfc: the error function and the complementary error
 * function as function-table entries.
 *
 * The two are identical but for the kernel called.  A non-finite x (every
 * NaN, both infinities) is missing: *out gets the host's missing value and
 * the status is STATUS_MISSING, so entry_erf(+inf) is missing, not 1.
 * Otherwise *out = nd_erf(x) or nd_erfc(x) (Cody's approximations; their
 * measured accuracy is quoted in kernel.h; erfc subnormal and then 0 beyond
 * x = 26.6157) and the status is
 * STATUS_OK, or STATUS_INVALID with the result left in *out if it were not
 * finite, which no finite x gives.  Both compute in the IEEE default mode
 * whatever the caller's (module/entry_rules.h). */
#include "platform/fp_guard.h"
#include "module/entry_rules.h"

#include <vrqwuerf/kernel.h>

#include <type_traits>

static_assert(std::is_same_v<decltype(&entry_erf), mcn_entry_fn>);
static_assert(std::is_same_v<decltype(&entry_erfc), mcn_entry_fn>);

namespace {
inline std::int32_t answer(double (*kernel)(double), double x, double *out)
{
    if (vrqmod::is_non_finite(x))
        return vrqmod::answer_missing(out, STATUS_MISSING);
    const double r = kernel(x);
    *out = r;
    return vrqmod::is_non_finite(r) ? STATUS_INVALID : STATUS_OK;
}

VRQ_FP_BODY std::int32_t erf_body(double x, double *out) { return answer(nd_erf, x, out); }

VRQ_FP_BODY std::int32_t erfc_body(double x, double *out) { return answer(nd_erfc, x, out); }
} // namespace

extern "C" std::int32_t entry_erf(double x, double *out)
{
    return vrqmod::in_default_mode<erf_body>(x, out);
}

extern "C" std::int32_t entry_erfc(double x, double *out)
{
    return vrqmod::in_default_mode<erfc_body>(x, out);
}

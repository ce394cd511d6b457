/* entry_cdf: the standard normal distribution function as a function-table
 * entry, by its own formula over the error function pair.
 *
 * A non-finite x is missing (STATUS_MISSING).  Otherwise t = x / sqrt 2 is
 * a division by the double nearest sqrt 2 (not nd_cdf's multiplication by
 * 1/sqrt 2; the two differ in the last bit for most x); v = nd_erf(t) + 1
 * for t >= 0 (-0 included) and v = nd_erfc(-t) below, which keeps the lower
 * tail's relative accuracy; *out = vrq_half(v), which flushes a subnormal v
 * to +0.0.  Always STATUS_OK: v lies in [0, 2].  Phi(+-0) = 0.5 exactly.
 * Computed in the IEEE default mode whatever the caller's
 * (module/entry_rules.h), the division included.  The accuracy report
 * measures this entry beside nd_cdf (docs/accuracy.md, the count of results
 * that differ); nd_cdf's measured maxima are in kernel.h. */
#include "platform/fp_guard.h"
#include "module/entry_rules.h"

#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <type_traits>

static_assert(std::is_same_v<decltype(&entry_cdf), mcn_entry_fn>);

namespace {
constexpr double kSqrt2 = 1.4142135623730951; /* double nearest sqrt 2, 0x3FF6A09E667F3BCD */

VRQ_FP_BODY std::int32_t cdf_body(double x, double *out)
{
    if (vrqmod::is_non_finite(x))
        return vrqmod::answer_missing(out, STATUS_MISSING);
    const double t = x / kSqrt2;
    double v;
    if (t >= 0.0)
        v = nd_erf(t) + 1.0;
    else
        v = nd_erfc(-t);
    *out = vrq_half(v);
    return STATUS_OK;
}
} // namespace

extern "C" std::int32_t entry_cdf(double x, double *out)
{
    return vrqmod::in_default_mode<cdf_body>(x, out);
}

/* mix_validate: acceptance test of a normal mixture's components.
 *
 * Each component in turn: its weight must lie in (0, 1] (a NaN fails), the
 * running weight sum must not exceed 1 + 5 * 2^-52, its scale must not be
 * negative or NaN; after the last, the sum must reach 1 - 5 * 2^-52.  The
 * bounds leave room for about five roundings, not for n additions (kernel.h
 * gives the measured consequences).  Locations are not examined.  A passing record is ordered by
 * location when a quantile is requested and marked validated; a failing one
 * is left as it was.  Exact comparisons only. */
#include "platform/fp_guard.h"
#include <vrqwuerf/kernel.h>

#include <stdint.h>

namespace {

/* The codes are 10 n, n + i and 2 n + i; formed in 64 bits and saturated so
 * that a huge count can neither overflow nor wrap round to 0. */
int code(int64_t c)
{
    if (c > INT32_MAX)
        return INT32_MAX;
    if (c < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(c);
}
}

extern "C" int mix_validate(NormalMixture *m)
{
    const int64_t n = m->count;
    if (n < 0)
        return code(10 * n);
    if (n == 0)
        return MIX_ERR_EMPTY;

    double sum = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double w = m->weight[i];
        if (!(w > 0.0) || w > 1.0)
            return code(n + i);
        sum = sum + w;
        if (sum > MIX_WEIGHT_SUM_MAX)
            return code(10 * n);
        if (!(m->scale[i] >= 0.0))
            return code(2 * n + i);
    }
    if (!(sum >= MIX_WEIGHT_SUM_MIN))
        return code(10 * n);

    if ((m->request & MIX_QUANTILE) != 0)
        mix_sort(m);
    m->status |= MIX_VALIDATED;
    return 0;
}

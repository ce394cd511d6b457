/* mix_evaluate: the single entry of the normal-mixture routines.
 *
 * Validates the record unless it is marked validated (a failing code is
 * returned as it stands), then solves the quantile when it is requested and
 * evaluates log F, log(1 - F) and log f at x otherwise. */
#include "platform/fp_guard.h"
#include <vrqwuerf/kernel.h>

extern "C" int mix_evaluate(NormalMixture *m)
{
    if ((m->status & MIX_VALIDATED) == 0) {
        if (const int r = mix_validate(m); r != 0)
            return r;
    }
    if ((m->request & MIX_QUANTILE) != 0)
        return mix_quantile(m);
    return mix_log_cdf(m);
}

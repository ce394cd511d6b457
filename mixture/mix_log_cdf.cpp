/* mix_log_cdf: log F(x), log(1 - F(x)) and log f(x) of a normal mixture.
 *
 * Per component, z = (x - mu)/s with the scale s floored at
 * MIX_SCALE_FLOOR; nd_log_tails gives log Phi(z), log(1 - Phi(z)) and
 * log phi(z) (the smaller tail directly, through the Mills ratio for
 * |z| >= 5), so no term underflows however far out x lies.  Adding log w
 * (and subtracting log s for the density) gives the component's three log
 * terms, which are gathered by log-sum-exp into accumulators that start at
 * MIX_LOG_ZERO; log F and log(1 - F) are clamped at +0.0, which weights
 * summing to slightly more than 1 could otherwise exceed.  Each term carries
 * the error of nd_log_tails (kernel.h quotes its measured maxima), and the
 * sums that of nd_logsumexp; the report measures the mixture through its
 * quantile (mix_quantile.cpp).
 *
 * A NaN z (NaN x or location, inf - inf, a NaN scale in a record marked
 * validated) is a failed evaluation like a failed Mills continued fraction:
 * the results take MIX_FAIL_NAN and the remaining components are skipped,
 * rather than the NaN terms passing for log 2 each in the log-sum-exp. */
#include "platform/fp_guard.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <stdint.h>
#include <string.h>

namespace {
void fail(NormalMixture *m)
{
    const uint64_t bits = MIX_FAIL_NAN;
    memcpy(&m->log_cdf, &bits, sizeof bits);
    memcpy(&m->log_sf, &bits, sizeof bits);
    memcpy(&m->log_pdf, &bits, sizeof bits);
}

/* A log-probability that rounding has pushed to 0 or above is +0.0. */
double clamp_to_zero(double a) { return a >= 0.0 ? 0.0 : a; }
}

extern "C" int mix_log_cdf(NormalMixture *m)
{
    m->log_cdf = MIX_LOG_ZERO;
    m->log_sf = MIX_LOG_ZERO;
    m->log_pdf = MIX_LOG_ZERO;
    const int32_t n = m->count;
    for (int32_t i = 0; i < n; ++i) {
        /* max(sigma, floor) as std::max: a NaN scale stays NaN. */
        const double sigma = m->scale[i];
        const double s = sigma < MIX_SCALE_FLOOR ? MIX_SCALE_FLOOR : sigma;
        const double z = (m->x - m->location[i]) / s;
        double lower;
        double upper;
        double density;
        if (z != z || nd_log_tails(z, &lower, &upper, &density) != 0) {
            fail(m);
            return 1;
        }
        const double lw = vrq_log(m->weight[i]);
        const double t_cdf = lower + lw;
        const double t_sf = upper + lw;
        const double t_pdf = (density + lw) - vrq_log(s);
        m->log_cdf = clamp_to_zero(nd_logsumexp(m->log_cdf, t_cdf));
        m->log_sf = clamp_to_zero(nd_logsumexp(m->log_sf, t_sf));
        m->log_pdf = nd_logsumexp(m->log_pdf, t_pdf);
    }
    return 0;
}

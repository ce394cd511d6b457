/* mix_quantile: the x at which a normal mixture's distribution function
 * reaches p, on the log scale.
 *
 * A scan of log F at the (ascending) locations finds the first location
 * above p (mix_scan: the plain scan's result from about 2 + log2 n
 * evaluations, by bisection with a margin for the evaluation's rounding,
 * so a solve costs O(n log n) rather than O(n^2)).  None: the answer lies right of every location, and Newton steps
 * on log(1 - F) = log(1 - p) start from the last component's own quantile.
 * The first one: the answer lies left of every location, Newton steps on
 * log F = log p start from the first component's own quantile.  A later
 * one: the answer is bracketed by two neighbouring locations; two probes five
 * scales in from the bracket's ends narrow it, and each trial point solves a
 * cubic Hermite model of log F on the bracket (mix_next_iterate), replacing
 * the end on its own side of the target.  Stops when a trial point's log
 * probability is within 1e-5 of the target or it moved less than 1e-5;
 * at most 40 trial points.  Every evaluation is mix_log_cdf, so the answer's
 * log F (log(1 - F)) carries only the evaluation's error even where F
 * itself would underflow.
 *
 * Refused before any work (the record unchanged by this routine): count < 1,
 * which only a record marked validated by hand can bring, and p outside
 * (0, 1) or NaN.  Through mix_evaluate, validation has run first and may
 * have ordered the components and set MIX_VALIDATED.
 *
 * Accuracy: measured by the accuracy report (docs/accuracy.md) against MPFR
 * on a fixed three-component mixture, the largest error found over 201,001
 * points and the probes, the answer x in ulps with its input; the solver
 * stops at a tolerance of 1e-5, so these are its tolerance, not rounding:
 *   mix_quantile p in [1e-300, 0.5]: max 1.4e5 ulp at p = 0.07182740256761912
 *   mix_quantile 1 - p in [2^-53, 0.5]: max 1.7e5 ulp at p = 0.5194925882950872
 *
 * Provenance of the constants.  The probe distance of 5 scales, the
 * tolerance 1e-5, the 40 trial points, and in mix_next_iterate the step
 * tolerance 1e-7, its magnitude floor 0.001 and the 30 inner steps are given
 * as part of the solver's fixed design; nothing is known of how they were
 * chosen.  They are checked by the reference vectors
 * (tests/data/vectors/mixture.txt, every result bit) and by
 * tests/mixture/mixture_property_test (400 random mixtures: every converged
 * answer reproduces p to the tolerance in an MPFR evaluation, within the
 * evaluation budget). */
#include "platform/fp_guard.h"
#include "mixture/mix_internal.h"
#include <vrqwuerf/platform.h>

namespace {
constexpr double kProbeScales = 5.0;    /* interior probes, in component scales */
constexpr double kTolerance = 1e-5;     /* on log probability and on position */
constexpr int kTrialLimit = 40;
constexpr double kLargest = 1.7976931348623157e308; /* first "previous" position */

/* Evaluates the mixture at point k and stores its quantities on the scale
 * of the record's state; a failed evaluation's code is returned. */
int record_point(NormalMixture *m, MixWork &w, int k)
{
    m->x = w.x[k];
    const int r = mix_log_cdf(m);
    if (r != 0)
        return r;
    w.log_cdf[k] = m->log_cdf;
    w.log_sf[k] = m->log_sf;
    w.d[k] = m->log_pdf;
    if (m->state == MIX_RIGHT_TAIL) {
        w.g[k] = m->log_sf;
    } else {
        w.g[k] = m->log_cdf;
        if (m->state == MIX_INTERIOR)
            w.d[k] = vrq_exp(m->log_pdf - m->log_cdf);
    }
    return 0;
}

/* Interior start: log f into f/F at both bracket ends, then the two probes.
 * A probe that would not fall inside the bracket is skipped altogether. */
int start_interior(NormalMixture *m, MixWork &w, int k)
{
    w.d[MIX_UPPER] = vrq_exp(w.d[MIX_UPPER] - w.log_cdf[MIX_UPPER]);
    w.d[MIX_LOWER] = vrq_exp(w.d[MIX_LOWER] - w.log_cdf[MIX_LOWER]);

    w.x[MIX_TRIAL] = w.x[MIX_LOWER] + kProbeScales * m->scale[k - 1];
    if (!(w.x[MIX_TRIAL] >= w.x[MIX_UPPER])) {
        if (const int r = record_point(m, w, MIX_TRIAL); r != 0)
            return r;
        mix_copy_point(w, w.g[MIX_TRIAL] > m->target ? MIX_UPPER : MIX_LOWER, MIX_TRIAL);
    }
    w.x[MIX_RIGHT] = w.x[MIX_UPPER] - kProbeScales * m->scale[k];
    if (w.x[MIX_RIGHT] > w.x[MIX_LOWER]) {
        if (const int r = record_point(m, w, MIX_RIGHT); r != 0)
            return r;
        mix_copy_point(w, w.g[MIX_RIGHT] > m->target ? MIX_UPPER : MIX_LOWER, MIX_RIGHT);
    }
    mix_copy_point(w, MIX_LEFT, MIX_LOWER);
    mix_copy_point(w, MIX_RIGHT, MIX_UPPER);
    return 0;
}
}

extern "C" int mix_quantile(NormalMixture *m)
{
    const int32_t n = m->count;
    if (n < 1)
        return MIX_ERR_NO_COMPONENTS;
    const double p = m->p;
    if (!(p > 0.0 && p < 1.0))
        return MIX_ERR_PROBABILITY;

    MixWork w = {};
    const double lp = vrq_log(p);
    const double lq = nd_log1p(-p);

    /* Scan: k is the first component whose location has F above p. */
    m->state = MIX_LEFT_TAIL;
    int32_t k = n;
    if (const int r = mix_scan(m, &w, lp, &k); r != 0)
        return r;

    if (k == 0) {
        m->target = lp;
        m->state = MIX_LEFT_TAIL;
        mix_copy_point(w, MIX_RIGHT, MIX_UPPER);
        w.x[MIX_LEFT] = m->scale[0] * nd_quantile(p) + m->location[0];
        if (const int r = record_point(m, w, MIX_LEFT); r != 0)
            return r;
    } else if (k == n) {
        m->target = lq;
        m->state = MIX_RIGHT_TAIL;
        w.g[MIX_UPPER] = w.log_sf[MIX_UPPER];
        mix_copy_point(w, MIX_LEFT, MIX_UPPER);
        w.x[MIX_RIGHT] = m->scale[n - 1] * nd_quantile(p) + m->location[n - 1];
        if (const int r = record_point(m, w, MIX_RIGHT); r != 0)
            return r;
    } else {
        m->target = lp;
        m->state = MIX_INTERIOR;
        if (const int r = start_interior(m, w, k); r != 0)
            return r;
    }

    double x_prev = kLargest;
    for (int j = 0; j < kTrialLimit; ++j) {
        if (mix_next_iterate(m, w.x, w.g, w.d) != 0)
            return 1;
        if (const int r = record_point(m, w, MIX_TRIAL); r != 0)
            return r;
        const double miss = __builtin_fabs(w.g[MIX_TRIAL] - m->target);
        const double move = __builtin_fabs(w.x[MIX_TRIAL] - x_prev);
        if (!(miss >= kTolerance || move >= kTolerance))
            return 0;
        x_prev = w.x[MIX_TRIAL];
        if (m->state == MIX_LEFT_TAIL) {
            mix_copy_point(w, MIX_LEFT, MIX_TRIAL);
        } else if (m->state == MIX_RIGHT_TAIL) {
            mix_copy_point(w, MIX_RIGHT, MIX_TRIAL);
        } else {
            const bool lower_below = m->target - w.g[MIX_LOWER] >= 0.0;
            const bool trial_below = m->target - w.g[MIX_TRIAL] >= 0.0;
            mix_copy_point(w, lower_below == trial_below ? MIX_LOWER : MIX_UPPER, MIX_TRIAL);
            mix_copy_point(w, MIX_LEFT, MIX_LOWER);
            mix_copy_point(w, MIX_RIGHT, MIX_UPPER);
        }
    }
    return 1;
}

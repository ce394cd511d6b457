/* mix_scan: the quantile solver's scan, the first location k (in ascending
 * order) whose computed log F exceeds log p, or whose evaluation fails.
 *
 * Result and side effects are those of the plain scan, which evaluates
 * i = 0, 1, ... in turn into UPPER, stops at the first log F(mu_i) > log p
 * or failed evaluation, and otherwise copies UPPER into LOWER and goes on:
 * the same k, the same LOWER and UPPER (LOWER untouched when k = 0; both
 * at mu_{n-1} when no location qualifies), the record's x and results from
 * the scan's last evaluation, the same code when an evaluation fails.  The
 * plain scan costs k + 1 evaluations of n components each; this one costs
 * about 2 + log2 n, plus one for every location whose log F lies within the
 * margin W below log p (see below), as long as the safe domain holds.
 *
 * Method.  Index 0 is evaluated first, as in the scan.  Then, over the
 * locations 1 .. f - 1 before the first +inf location f, a bisection keeps
 * lo, an evaluated index below which (lo included) no index qualifies, and
 * hi: an index at mu_mid moves lo up when its log F is at most
 * log p - W ("clearly below"), and moves hi down otherwise.  From lo + 1 on
 * the plain scan runs, so every index it settles is settled by its own
 * evaluation; a run of locations bitwise equal to one just evaluated (and
 * not qualifying) is stepped over, since equal arguments give equal bits.
 * The scan reaches f only if nothing before it qualifies, and the
 * evaluation at a +inf location fails (z = inf - inf), as in the plain scan.
 *
 * Why lo is sound.  Let l(x) = min(log F(x), 0) with F the mixture's exact
 * distribution function for the stored weights and floored scales, with
 * the floor e^(-2^53) of the accumulator added; l does not decrease as x
 * grows, so l(mu_i) <= l(mu_m) for i < m.  A computed g = mix_log_cdf's
 * log F obeys |g - l| <= a + b|l| (next paragraph).  If g_m <= log p - W
 * with W = 4 (a + b (|log p| + a)) and b <= 1/4, then l_m (1 + b) - a <=
 * log p - W, and every i < m has g_i <= l_i (1 - b) + a <= l_m (1 - b) + a
 * <= (log p - W + a)(1 - b)/(1 + b) + a <= log p - W + 2a + 2b (|log p| +
 * W + a) <= log p: no index below a clearly-below index qualifies.
 *
 * The error bound, term by term (u = 2^-53, n components; an evaluation
 * is one log-sum-exp over the terms t_0 = -2^53 (the starting value) and
 * t_i = log Phi(z_i) + log w_i, i = 1..n, against T_i, the same with
 * exact arithmetic and the exact z):
 * - z = (x - mu)/s: two roundings, relative 2u.  Through d log Phi/dz =
 *   phi/Phi < |z| + 1 (z <= 0) and |log Phi(z)| >= z^2/2 + log 2, this moves
 *   log Phi by at most 5u |log Phi|; for z > 0 by at most 4u z phi(z) < u.
 *   No difference overflows: the safe domain requires mu_{f-1} - mu_0 to be
 *   finite and every scale finite, so z is NaN nowhere and infinite only
 *   where |Z| exceeds the largest double, where the term lies below -2^53 or
 *   is 0 either way.
 * - nd_log_tails' lower tail at the rounded z: the measured maxima
 *   (kernel.h) are 1.5 ulp below -5, 38 ulp on [-5, 5] and 1317 ulp of the
 *   (tiny) larger tail above 5; taken as 128u |log Phi| + 2048u, about
 *   three times the measured relative and absolute figures.
 * - log w (correctly rounded): u |log w|; the sum of the two: u |t|.
 *   Altogether |t_i - T_i| <= alpha_t + beta_t |T_i| with
 *   alpha_t = 2^-41, beta_t = 2^-45 (136u rounded up).
 * - One log-sum-exp step a <- M + log1p(exp(m - M)), M = max, m = min,
 *   misses the exact log(e^a + e^t) by at most 4u (1 + |M|) (u/e from the
 *   difference, u/2 from exp, 1.5u from nd_log1p, u |result| from the final
 *   sum; nd_logsumexp's measured maximum is 2.9u (|M| + ln 2)).  Written as
 *   a factor (1 + k_j) on the partial sum e^a, |log(1 + k_j)| <= 4u (1 + |M_j|),
 *   and the final sum is sum_i e^{t_i} prod_{j >= i}(1 + k_j).  Since the
 *   accumulator never decreases and is at least every term already added,
 *   |M_j| <= |t_i| for j >= i, so the steps act as a further error of at
 *   most 4nu (1 + |t_i|) on each term: alpha = alpha_t + 4nu,
 *   beta = beta_t + 4nu.
 * - Terms perturbed by at most alpha + beta |T_i| give a log-sum-exp within
 *   alpha + beta (|A| + ln(n + 1)) of A = log sum e^{T_i} (Hoelder's and
 *   the power-mean inequality: log sum e^{(1 -+ beta) T_i} lies within
 *   beta ln(n + 1) of (1 -+ beta) A).  The clamp at +0.0 is monotone and
 *   1-Lipschitz and commutes with exact log-sum-exp, so it adds nothing.
 * With ln(n + 1) <= 22 (n < 2^31) and a factor 2 for second-order terms
 * and the rounding of W itself: b = 2 beta, a = 2 (alpha + 22 beta).  At
 * p = 0.999, W is about 3.4e-10 for n = 4096 and 8.6e-8 for n = 2^20; b
 * stays below 2^-18 (far below the 1/4 the argument needs) for every n.
 *
 * The safe domain (checked in one pass, O(n) comparisons and no
 * evaluation): every weight in (0, 1], every scale finite and not NaN, the
 * locations before f ascending and not NaN, mu_{f-1} - mu_0 finite, and
 * after f only +inf.  Outside it (a record marked validated by hand, or
 * locations near the largest double) the plain scan runs from index 1.
 * nd_mills never fails for the arguments it receives here (its continued
 * fraction converges within 24 of its 101 passes from 5 upwards, none of
 * 7e7 arguments from 5 to 1e300 failing, and gives 0 at +inf); the bounds
 * assume the kernel's default floating-point mode.  Were any evaluation in
 * the bisection to fail, it would only count as not clearly below, and the
 * plain scan from lo + 1 meets the failure at its own index.
 *
 * References: the error of log-sum-exp as a weighted mean of term errors
 * (N. J. Higham, Accuracy and Stability of Numerical Algorithms, 2nd ed.,
 * SIAM 2002, ch. 3, for the rounding model); Hoelder's inequality. */
#include "platform/fp_guard.h"
#include "mixture/mix_internal.h"

#include <float.h>
#include <stdint.h>

namespace {
/* ln(n + 1) for every int32_t n, rounded up. */
constexpr double kLogCountMax = 22.0;
/* The per-term bound of the terms' own evaluation: absolute and relative. */
constexpr double kTermAbsolute = 0x1p-41;
constexpr double kTermRelative = 0x1p-45;
/* Four roundings' worth (u = 2^-53) per log-sum-exp step. */
constexpr double kStepBound = 4.0 * 0x1p-53;

/* Evaluates the mixture at UPPER.x on the scan's scale (state 1: g is
 * log F, d is log f); a failed evaluation's code is returned. */
int record_upper(NormalMixture *m, MixWork &w)
{
    m->x = w.x[MIX_UPPER];
    const int r = mix_log_cdf(m);
    if (r != 0)
        return r;
    w.log_cdf[MIX_UPPER] = m->log_cdf;
    w.log_sf[MIX_UPPER] = m->log_sf;
    w.d[MIX_UPPER] = m->log_pdf;
    w.g[MIX_UPPER] = m->log_cdf;
    return 0;
}

bool same_bits(double a, double b) { return __builtin_memcmp(&a, &b, sizeof a) == 0; }

/* The safe domain of the bisection (see above); *end receives f, the index
 * of the first +inf location (n when there is none). */
bool bisection_safe(const NormalMixture *m, int32_t *end)
{
    const int32_t n = m->count;
    const double *mu = m->location;
    int32_t f = n;
    for (int32_t i = 0; i < n; ++i) {
        const double w = m->weight[i];
        if (!(w > 0.0) || w > 1.0 || !(m->scale[i] <= DBL_MAX))
            return false;
        if (f == n) {
            if (mu[i] > DBL_MAX)
                f = i;
            else if (!(mu[i] >= -DBL_MAX) || (i > 0 && !(mu[i - 1] <= mu[i])))
                return false;
        } else if (!(mu[i] > DBL_MAX)) {
            return false;
        }
    }
    if (f > 0 && !(mu[f - 1] - mu[0] <= DBL_MAX))
        return false;
    *end = f;
    return true;
}

/* W of the argument above for n components and the target lp. */
double margin(int32_t n, double lp)
{
    const double nu = static_cast<double>(n) * kStepBound;
    const double beta = kTermRelative + nu;
    const double alpha = kTermAbsolute + nu;
    const double b = 2.0 * beta;
    const double a = 2.0 * (alpha + kLogCountMax * beta);
    return 4.0 * (a + b * (__builtin_fabs(lp) + a));
}
}

int mix_scan(NormalMixture *m, MixWork *work, double lp, int32_t *k)
{
    MixWork &w = *work;
    const int32_t n = m->count;
    const double *mu = m->location;

    w.x[MIX_UPPER] = mu[0];
    if (const int r = record_upper(m, w); r != 0)
        return r;
    if (w.g[MIX_UPPER] > lp) {
        *k = 0;
        return 0;
    }
    mix_copy_point(w, MIX_LOWER, MIX_UPPER);

    /* Bisection: LOWER holds lo's point, UPPER is the scratch point. */
    int32_t lo = 0;
    int32_t hi = n;
    if (n > 2 && bisection_safe(m, &hi)) {
        const double clearly_below = lp - margin(n, lp);
        while (hi - lo > 1) {
            const int32_t mid = lo + (hi - lo) / 2;
            w.x[MIX_UPPER] = mu[mid];
            if (record_upper(m, w) == 0 && w.g[MIX_UPPER] <= clearly_below) {
                lo = mid;
                mix_copy_point(w, MIX_LOWER, MIX_UPPER);
            } else {
                hi = mid;
            }
        }
        /* The state the plain scan has after index lo: UPPER = LOWER, and
         * the record's x and results from lo's evaluation. */
        mix_copy_point(w, MIX_UPPER, MIX_LOWER);
        m->x = w.x[MIX_LOWER];
        m->log_cdf = w.log_cdf[MIX_LOWER];
        m->log_sf = w.log_sf[MIX_LOWER];
        m->log_pdf = w.d[MIX_LOWER];
    }

    /* The plain scan from lo + 1. */
    for (int32_t i = lo + 1; i < n; ++i) {
        if (same_bits(mu[i], w.x[MIX_LOWER]))
            continue; /* the same evaluation, again not above */
        w.x[MIX_UPPER] = mu[i];
        if (const int r = record_upper(m, w); r != 0)
            return r;
        if (w.g[MIX_UPPER] > lp) {
            *k = i;
            return 0;
        }
        mix_copy_point(w, MIX_LOWER, MIX_UPPER);
    }
    *k = n;
    return 0;
}

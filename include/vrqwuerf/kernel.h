/*
 * vrqwuerf kernel: normal-distribution routines accurate in the far tails,
 * and further distribution routines built on them.
 *
 * Every routine is a fixed chain of IEEE 754 double operations, each rounded
 * to nearest on its own and in a fixed order, over the correctly rounded
 * exp and log of <vrqwuerf/platform.h>.  The results are therefore the same
 * bits on every platform, compiler and optimisation level.  No routine keeps
 * state, allocates, or touches errno; all may run on any number of threads.
 *
 * Routines that cannot fail return their value.  Routines that can fail
 * return an int, 0 for success and non-zero for failure, and deliver values
 * through caller-supplied out-parameters; an output written before a failure
 * stays written.
 *
 * Compiles as C11 and as C++.
 */
#ifndef VRQWUERF_KERNEL_H
#define VRQWUERF_KERNEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Error function pair and normal distribution function
 *
 * W. J. Cody's rational Chebyshev approximations (Math. Comp. 23, 1969) with
 * his coefficient sets: |x| <= 0.46875 a rational function of x^2 for erf;
 * 0.46875 < |x| <= 4 a rational function of |x| times exp(-x^2) for erfc;
 * |x| > 4 an asymptotic rational correction in 1/x^2 times exp(-x^2)/|x|.
 * erfc is exactly 0 once -x^2 < -708.3964185 (so exp never underflows) and
 * for |x| > 1003.7843389117924.  Relative error a few units in the last place.
 * ------------------------------------------------------------------------- */

/* erf(x).  Defined on every double: +-1 at +-inf, NaN for NaN, a zero keeps
 * its sign.  The result lies in [-1, 1]. */
double nd_erf(double x);

/* erfc(x) = 1 - erf(x).  0 at +inf, 2 at -inf, NaN for NaN; the result lies
 * in [0, 2].  Subnormal in a short band just below |x| = 26.6157, exactly 0
 * from there on. */
double nd_erfc(double x);

/* Phi(x), the standard normal distribution function, formed as
 * (1 + erf(x * 0.7071067811865476)) / 2 for x > 0 and
 * erfc(-x * 0.7071067811865476) / 2 otherwise (the argument is multiplied by
 * the double nearest 1/sqrt 2).  The halving flushes a subnormal value to
 * +0.0, so Phi(x) is +0.0 below about -37.5 rather than subnormal.  1 at
 * +inf, +0 at -inf, NaN for NaN; Phi(+-0) = 0.5 exactly. */
double nd_cdf(double x);

/* ---------------------------------------------------------------------------
 * Normal quantile and tail helpers
 * ------------------------------------------------------------------------- */

/* The standard normal quantile: z with Phi(z) = p, for 0 <= p <= 1.
 * For p >= 1e-16, a rational fit in c = sqrt(-2 ln a) - 1.1774100225154747,
 * a = min(p, 1 - p): a central fit for a > 0.01, a tail fit otherwise
 * (relative error about 1e-15).  Below 1e-16 (only the lower tail goes there)
 * it refines on the log scale with nd_quantile_tail, so subnormal p give
 * finite results (about -38.5 at the smallest subnormal).
 * Edges: p = 0 (either sign) and NaN give -37.64030867301701; p = 1 gives
 * 7.941345326170997; p = 0.5 gives -0; p < 0 or p > 1 give NaN.  Never
 * reports failure. */
double nd_quantile(double p);

/* The lower-tail quantile for 0 < p < 1e-16 by Newton's method on
 * ln Phi(z) = ln p, started at -sqrt(-2 ln p) and stopped once the residual
 * is below 1e-12 |ln p| (at most 30 passes; 4 suffice on the whole range).
 * Returns the fallback -sqrt(-2 ln 2.225073858507202e-306), about -37.5, if
 * nd_log_tails fails or the 30th pass is made.  p <= 0 and NaN give NaN
 * (p = 0 gives NaN here; nd_quantile answers p = 0 itself). */
double nd_quantile_tail(double p);

/* ln Phi(x), ln(1 - Phi(x)) and ln phi(x) at one point, accurate in both
 * tails: the smaller tail directly (Mills ratio for |x| >= 5, erfc inside),
 * the larger one as log1p(-exp(smaller)).  *log_density is written first,
 * always.  Returns 0 and writes *log_lower and *log_upper; returns 1 when
 * the Mills continued fraction hits its pass limit, leaving *log_lower and
 * *log_upper unwritten.  (No double makes it fail.)  NaN gives NaN outputs.
 * All pointers must be valid. */
int nd_log_tails(double x, double *log_lower, double *log_upper, double *log_density);

/* The Mills ratio R(x) = (1 - Phi(x)) / phi(x).  For x >= 5, the continued
 * fraction nd_mills_cf; below, exp(x^2/2 + ln sqrt(2 pi)) * Phi(-x), with
 * the factor Phi(-x) left out below -10 (it rounds to 1); +inf below about
 * -37.65.  Returns 0, or 1 when the continued fraction reached its pass
 * limit (*out then holds the last convergent).  NaN gives NaN and 0. */
int nd_mills(double x, double *out);

/* Laplace's continued fraction for the Mills ratio, for x >= 5 only:
 * R(x) = 1/(x + 1/(x + 2/(x + 3/(x + ...)))) by the forward three-term
 * recurrence, stopped when two convergents agree to a relative
 * 5.551115123125785e-16, at most 101 passes (24 at x = 5, fewer above).
 * Returns 0, or 1 when the 101st pass was made (*out then holds the last
 * convergent). */
int nd_mills_cf(double x, double *out);

/* ln(1 + x).  For |x| > 0.03125 directly as ln(x + 1); for smaller |x| and
 * NaN as 2 artanh(x / (2 + x)) with a rational correction, accurate to a few
 * units in the last place.  x = -1 gives -inf, x < -1 NaN. */
double nd_log1p(double x);

/* ---------------------------------------------------------------------------
 * Interval probability, log-sum-exp and the inverse Gaussian distribution
 * function
 * ------------------------------------------------------------------------- */
/* (declarations of nd_cdf_diff, nd_logsumexp, ig_cdf go here) */

/* ---------------------------------------------------------------------------
 * Normal mixture
 * ------------------------------------------------------------------------- */
/* (NormalMixture, its flags and constants, mix_* go here) */

#ifdef __cplusplus
}
#endif

#endif

/*
 * vrqwuerf rounded family: normal-distribution functions correctly rounded
 * to nearest, for callers outside the host.
 *
 * Every routine here returns RN(f(x)), the double nearest the exact value
 * f(x) (ties to even), for every binary64 argument x, subnormal results
 * included: one number fixed by mathematics, so every build, target and
 * code path (with or without fused multiply-add) gives the same bits.
 *
 * Rules of the family:
 *  - Precondition, as for the kernel (vrqwuerf/kernel.h): the caller's
 *    floating-point environment is the IEEE default (round to nearest,
 *    no flush-to-zero or denormals-are-zero).
 *  - No errno.  No invalid, divide-by-zero or overflow flag is raised for an
 *    argument whose result is finite (underflow and inexact may be raised).
 *  - NaN in gives a quiet NaN; infinities give the limits.
 *  - No state: the one process-wide choice (whether the CPU's fused
 *    multiply-add is used, made at the first call) cannot change a result.
 *    VRQWUERF_ROUNDED_FMA=0 in the environment makes that choice "without".
 *
 * The family is a static library of its own (vrqwuerf_rounded) on every
 * build; it is not part of the Windows DLL or the host module.  Its array
 * forms are in <vrqwuerf/batch.h>.
 *
 * Compiles as C11 and as C++.
 */
#ifndef VRQWUERF_ROUNDED_H
#define VRQWUERF_ROUNDED_H

#ifdef __cplusplus
extern "C" {
#endif

/* phi(x) = e^(-x^2/2) / sqrt(2 pi), the standard normal density, correctly
 * rounded.  phi(+-0) = RN(1/sqrt(2 pi)); results below 2^-1022 (|x| above
 * about 37.616) are the correctly rounded subnormals; +0 for |x| >=
 * 0x1.34a429ac2a6bcp+5 (about 38.580) and for +-inf; NaN gives NaN. */
double vrq_norm_pdf(double x);

/* ln phi(x) = -x^2/2 - ln(2 pi)/2, correctly rounded.
 * vrq_norm_log_pdf(+-0) = RN(-ln(2 pi)/2); -inf for +-inf and for |x| >=
 * 0x1.6a09e667f3bcdp+512 (about 1.8962e154, where the exact value is beyond
 * -DBL_MAX by half an ulp or more); NaN gives NaN. */
double vrq_norm_log_pdf(double x);

/* erf(x), correctly rounded (subnormal results for subnormal x included).
 * erf(+-0) = +-0; +-1 for |x| >= 0x1.7afb48dc96627p+2 (about 5.9216, where
 * erfc(x) <= 2^-54) and for +-inf; NaN gives NaN. */
double vrq_erf(double x);

/* erfc(x) = 1 - erf(x), correctly rounded (subnormal results included).
 * erfc(+-0) = 1; +0 for x >= 0x1.b39dc41e48bfdp+4 (about 27.2258, where
 * erfc(x) < 2^-1075) and for +inf; 2 for x <= -0x1.7744f8f74e94bp+2 (about
 * -5.8636, where 2 - erfc(x) < 2^-53) and for -inf; NaN gives NaN. */
double vrq_erfc(double x);

/* Phi(x), the standard normal distribution function, correctly rounded
 * (subnormal results included).  Phi(+-0) = 1/2; +0 for x <=
 * -0x1.33e21dc3f3bd8p+5 (about -38.4849, where Phi(x) < 2^-1075) and for
 * -inf; 1 for x >= 0x1.095b059d67c4dp+3 (about 8.2924, where 1 - Phi(x) <
 * 2^-54) and for +inf; NaN gives NaN. */
double vrq_norm_cdf(double x);

/* 1 - Phi(x) = Phi(-x), correctly rounded: vrq_norm_sf(x) is
 * vrq_norm_cdf(-x) bit for bit. */
double vrq_norm_sf(double x);

/* The normal distribution with location mu and scale sigma, with R's
 * arguments and edge rules (R's dnorm, pnorm, qnorm), each result
 * correctly rounded for the exact standardised argument z = (x - mu)/sigma
 * (not for z rounded to a double: that loses up to about z^2 ulps in the
 * tails).  The edges, as R answers them (nmath/dnorm.c):
 *  - any argument NaN: NaN;
 *  - sigma < 0: NaN (R also warns);
 *  - sigma = +inf: 0 (give_log: -inf), whatever x and mu;
 *  - x and mu the same infinity: NaN (x - mu undefined); otherwise x or mu
 *    infinite: 0 (-inf);
 *  - sigma = 0: the point mass at mu: +inf for x = mu (either form), else
 *    0 (-inf).
 * Otherwise x - mu and the quotient are exact (x - mu that overflows a
 * double included: where R's x - mu is +-inf and its dnorm 0, this is the
 * density at the exact z). */

/* phi(z)/sigma, or for give_log != 0 its logarithm -(z^2/2 + ln sqrt(2 pi)
 * + ln sigma), each correctly rounded once (subnormal results included;
 * +inf where the density exceeds DBL_MAX, for sigma below about
 * 2.2e-309). */
double vrq_dnorm(double x, double mu, double sigma, int give_log);

/* Phi(z) (lower_tail != 0) or 1 - Phi(z) = Phi(-z) (lower_tail = 0),
 * correctly rounded once (subnormal results included).  Edges as R's
 * pnorm: any argument NaN: NaN; x and mu the same infinity: NaN; sigma < 0:
 * NaN; sigma = 0: the point mass at mu, 0 below it and 1 at or above it
 * (x < mu gives the lower tail's 0, else its 1; the upper tail the
 * reverse); sigma = +inf: 1/2 for finite x and mu, else as sigma = 0; x or
 * mu infinite: as sigma = 0.  log_p != 0: ln Phi(z) or ln(1 - Phi(z)),
 * correctly rounded once (the edges' 0 and 1 become -inf and 0, and 1/2
 * becomes RN(-ln 2)). */
double vrq_pnorm(double x, double mu, double sigma, int lower_tail, int log_p);

/* mu + sigma z for z = Phi^-1(p) (lower_tail != 0) or Phi^-1(1 - p)
 * (lower_tail = 0), correctly rounded once for the exact z and the exact
 * sum, whatever the cancellation in mu + sigma z (subnormal results and
 * overflow to +-inf included).  Edges as R's qnorm, in its order: any
 * argument NaN: NaN; p < 0 or p > 1: NaN; p = 0: -inf (lower tail) or +inf
 * (upper), p = 1 the reverse, whatever sigma; sigma < 0: NaN; sigma = 0:
 * mu; p = 1/2: mu + sigma 0 (NaN for sigma = +inf); mu or sigma infinite:
 * mu + sigma (+-1), with z's sign (NaN for opposite infinities).
 * log_p != 0: p is L = ln p, and z solves ln Phi(z) = L (lower tail) or
 * ln(1 - Phi(z)) = L, with the same rounding (L down to -DBL_MAX: |z| up
 * to about 1.9e154, so mu + sigma z may overflow to -inf or +inf).  Edges
 * as R's qnorm with log.p = TRUE, in its order: any argument NaN: NaN;
 * L > 0: NaN; L = 0: +inf (lower tail) or -inf (upper); L = -inf: -inf
 * (lower) or +inf (upper), whatever sigma; sigma < 0: NaN; sigma = 0: mu;
 * mu or sigma infinite: mu + sigma (+-1) with z's sign (z > 0 in the lower
 * tail exactly when L > -ln 2, i.e. L >= RN(-ln 2); no L gives z = 0). */
double vrq_qnorm(double p, double mu, double sigma, int lower_tail, int log_p);
/* ln Phi(x), correctly rounded (subnormal results included).
 * vrq_norm_log_cdf(+-0) = RN(-ln 2) = -0x1.62e42fefa39efp-1.  For large x
 * the value is -(1 - Phi(x)) (1 + ...): tiny and negative, the correctly
 * rounded negative subnormals down to -2^-1074, and -0 for x >=
 * 0x1.33e21dc3f3bd8p+5 (about 38.4849, where 1 - Phi(x) < 2^-1075) and for
 * +inf (the limit from below).  -inf for x = -inf and for x <=
 * -0x1.6a09e667f3bcdp+512 (about -1.8962e154, where the exact value, about
 * -x^2/2 - ln(-x) - ln sqrt(2 pi), is beyond -DBL_MAX by half an ulp or
 * more); NaN gives NaN. */
double vrq_norm_log_cdf(double x);

/* ln(1 - Phi(x)) = ln Phi(-x), correctly rounded: vrq_norm_log_sf(x) is
 * vrq_norm_log_cdf(-x) bit for bit. */
double vrq_norm_log_sf(double x);
/* The standard normal quantile z = Phi^-1(p), Phi(z) = p, correctly
 * rounded.  Every p in (0, 1), subnormal p included (p = 2^-1074 gives
 * about -38.47; p = 1 - 2^-53 about 8.2924); p = 1/2 gives +0, p = 0 gives
 * -inf, p = 1 gives +inf; p < 0, p > 1 and NaN give NaN. */
double vrq_norm_quantile(double p);

/* The inverse survival function z with 1 - Phi(z) = q, correctly rounded:
 * -vrq_norm_quantile(q) bit for bit, except q = 1/2, which gives +0;
 * q = 0 gives +inf, q = 1 gives -inf; q < 0, q > 1 and NaN give NaN. */
double vrq_norm_isf(double q);

/* erfinv(y), the inverse of erf on (-1, 1), correctly rounded (subnormal
 * results for subnormal y included).  erfinv(+-0) = +-0, erfinv(+-1) =
 * +-inf; |y| > 1 and NaN give NaN. */
double vrq_erfinv(double y);

/* erfcinv(y), the inverse of erfc on (0, 2), correctly rounded.
 * erfcinv(1) = +0, erfcinv(0) = +inf, erfcinv(2) = -inf; y < 0, y > 2 and
 * NaN give NaN. */
double vrq_erfcinv(double y);

/* The standard normal quantile from the log of the probability: z with
 * ln Phi(z) = L, correctly rounded, for every L < 0 (z from about
 * -1.8961e154 at L = -DBL_MAX to about 38.4674 at L = -2^-1074; the median
 * z = 0 is never the result, since |L + ln 2| >= 2^-56).  L = +-0 gives
 * +inf, L = -inf gives -inf, L > 0 and NaN give NaN. */
double vrq_norm_quantile_log(double L);

/* z with ln(1 - Phi(z)) = L, correctly rounded: vrq_norm_isf_log(L) is
 * -vrq_norm_quantile_log(L) bit for bit.  L = +-0 gives -inf, L = -inf
 * gives +inf, L > 0 and NaN give NaN. */
double vrq_norm_isf_log(double L);

/* Diagnostics of the one process-wide choice (for benchmarks and reports;
 * no result depends on it).  vrq_rounded_cpu_has_fma: 1 if the CPU can run
 * the fused multiply-add instances (FMA3 with the OS saving the AVX state
 * on x86-64; always on aarch64), whatever the environment says.
 * vrq_rounded_uses_fma: 1 if this process's calls run them. */
int vrq_rounded_cpu_has_fma(void);
int vrq_rounded_uses_fma(void);

#ifdef __cplusplus
}
#endif

#endif

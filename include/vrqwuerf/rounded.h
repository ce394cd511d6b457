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

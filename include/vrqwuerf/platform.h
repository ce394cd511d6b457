/*
 * vrqwuerf platform layer: the elementary functions the kernel is built on.
 *
 * Every function here gives the same bits on every platform and compiler:
 * vrq_exp and vrq_log are correctly rounded (round to nearest, ties to even)
 * for every double, vrq_sqrt is the IEEE square root, and vrq_half is an
 * exact halving with subnormal results flushed to +0.0.  None of them keeps
 * state or touches errno or the floating-point environment's modes.
 *
 * Compiles as C11 and as C++.
 */
#ifndef VRQWUERF_PLATFORM_H
#define VRQWUERF_PLATFORM_H

#ifdef __cplusplus
extern "C" {
#endif

/* e^x, correctly rounded.  Overflows to +inf for x > ~709.78; results below
 * 2^-1022 are the correctly rounded subnormals, +0 below half the smallest
 * subnormal; vrq_exp(-inf) = +0, vrq_exp(+inf) = +inf, NaN gives NaN. */
double vrq_exp(double x);

/* ln x, correctly rounded.  vrq_log(+-0) = -inf, vrq_log(x < 0) = NaN,
 * vrq_log(+inf) = +inf, NaN gives NaN; subnormal x are handled exactly. */
double vrq_log(double x);

/* The IEEE 754 square root (correctly rounded; sqrt(-0) = -0, x < 0 gives NaN). */
double vrq_sqrt(double x);

/* x * 2^-1 as the kernel defines the halving: +0.0 when x is subnormal
 * (non-zero with magnitude below 2^-1022), otherwise the exact or correctly
 * rounded half of x (ties to even, so 2^-1022 halves to 2^-1023, and the
 * halves of normal numbers near 2^-1022 may round).  Zeros keep their sign;
 * infinities and NaN pass through. */
double vrq_half(double x);

#ifdef __cplusplus
}
#endif

#endif

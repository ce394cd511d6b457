/* The constants the kernel's routines share (internal): each defined once,
 * with its meaning and where its value comes from.  Every value is the
 * double nearest the mathematical constant, or a chosen threshold, and was
 * checked against MPFR at 300 bits; written as the shortest decimal that
 * reads back to that double.  Constants used by one routine alone stay in
 * its file.
 *
 * References: W. J. Cody, Math. Comp. 23 (1969) 631-637 (the erfc branch
 * point). */
#ifndef VRQWUERF_NORMAL_CONSTANTS_H
#define VRQWUERF_NORMAL_CONSTANTS_H

namespace vrq {

/* 1/sqrt(2), the double nearest (0x3FE6A09E667F3BCD): Phi(x) is formed from
 * erf and erfc at x * kInvSqrt2 (nd_cdf, nd_log_tails, ig_cdf). */
inline constexpr double kInvSqrt2 = 0.7071067811865476;

/* ln sqrt(2 pi) = 0.91893853320467274..., the double nearest: the constant
 * of ln phi(x) = -x^2/2 - ln sqrt(2 pi) (nd_log_tails, nd_mills). */
inline constexpr double kLogSqrt2Pi = 0.9189385332046728;

/* 1/sqrt(2 pi) = 0.39894228040143267..., the double nearest: the factor of
 * the density phi (nd_cdf_diff). */
inline constexpr double kInvSqrt2Pi = 0.3989422804014327;

/* ln 2 = 0.69314718055994530..., the double nearest (nd_logsumexp). */
inline constexpr double kLn2 = 0.6931471805599453;

/* The exponent floor: exp(s) is a normal double for s >= kExpNormalFloor.
 * ln 2^-1022 = -708.39641853226410...; the floor is that value cut to ten
 * digits, just above it, so a term whose exponential would be subnormal is
 * taken as 0 instead (erfc's tail in erfc_core.h, the second term of
 * ig_cdf). */
inline constexpr double kExpNormalFloor = -708.3964185;

/* Where Cody's erfc changes from his C/D rational in y to the asymptotic
 * P/Q form in 1/y^2 (W. J. Cody, Math. Comp. 23 (1969) 631-637): y > 4
 * (erfc_core.h, and ig_cdf's folded exponential). */
inline constexpr double kErfcTailBound = 4.0;

/* Where the Mills ratio changes method: at x >= 5 the continued fraction
 * nd_mills_cf, below it exp(x^2/2 + ln sqrt(2 pi)) Phi(-x).  nd_log_tails
 * takes its smaller tail from the Mills ratio from the same point, so the
 * two routines must agree on it. */
inline constexpr double kMillsSwitch = 5.0;

/* Below it the Mills ratio's exp(x^2/2 + ln sqrt(2 pi)) Phi(-x) leaves the
 * factor Phi(-x) out (it rounds to 1 there): nd_mills and its lanes. */
inline constexpr double kMillsCut = -10.0;

/* Laplace's continued fraction for the Mills ratio (nd_mills_cf, and its
 * lanes in the array interface): it stops when two successive convergents
 * agree to kMillsCfRelTol relative (2^-54 rounded to 16 digits, a chosen
 * threshold), and fails once its counter reaches kMillsCfCounterLimit. */
inline constexpr double kMillsCfRelTol = 5.551115123125785e-16;
inline constexpr int kMillsCfCounterLimit = 100;

/* nd_quantile's results at the edges (and its lanes' in the array
 * interface): kQuantileAtZero for p = 0 and NaN, kQuantileAtOne for p = 1.
 * Chosen values. */
inline constexpr double kQuantileAtZero = -37.64030867301701;
inline constexpr double kQuantileAtOne = 7.941345326170997;

/* The quantile's refinement of the lower tail (nd_quantile hands p below
 * kQuantileRefineBelow to nd_quantile_tail; the array interface's lanes run
 * the same refinement).  Newton's method stops when the residual before the
 * step is below kTailTolFactor |ln p|; kTailSentinel is the "previous" ln Phi
 * of the first pass (about 2^512, so the first test only rejects a NaN ln p);
 * the pass kTailPassLimit, or a failure of the log tails, gives the fallback
 * -sqrt(-2 ln kTailFallbackP).  All chosen values. */
inline constexpr double kQuantileRefineBelow = 1e-16;
inline constexpr double kTailTolFactor = 1e-12;
inline constexpr double kTailSentinel = 1.3407807929943e154;
inline constexpr int kTailPassLimit = 30;
inline constexpr double kTailFallbackP = 2.225073858507202e-306;

} // namespace vrq

#endif

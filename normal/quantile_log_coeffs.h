/* The constants of nd_quantile_log (internal): its region boundaries, the
 * Taylor coefficients of G(z) = ln(2 Phi(z)) about 0, the reverted series'
 * coefficients, expm1's series tail and the erfcx constants.  One definition
 * for the scalar routine (normal/nd_quantile_log.cpp, which documents the
 * method and accuracy) and its vector lanes (batch/lanes_quantile_log.h).
 * Only constants live here, so that the per-target vector code compiles no
 * copy of a scalar helper. */
#ifndef VRQWUERF_NORMAL_QUANTILE_LOG_COEFFS_H
#define VRQWUERF_NORMAL_QUANTILE_LOG_COEFFS_H

#include "normal/double_double.h"

#include <cstddef>

namespace vrq::qlog {

using vrq::dd::DD;

inline constexpr double kCentreLow = -1.84;  /* ln Phi(-1) = -1.8410216450092636 */
inline constexpr double kCentreHigh = -0.16; /* ln Phi(1.0455), just above ln Phi(1) = -0.17275 */
inline constexpr double kSeriesStartBelow = 1e-3; /* |L + ln 2| at or below: start from the inverted series */
inline constexpr double kLnFitBoundary = -4.605170185988091; /* ln 0.01 (nearest double): the fits' boundary */
inline constexpr double kFitDownTo = -160.0;     /* ln a at or above: start from the fit, below: asymptotic */
inline constexpr double kFarTailBelow = -0x1p64; /* L below: closed form */
inline constexpr double kFarScaleDown = 0x1p-127; /* -2L * 2^-128 = -L * 2^-127 */
inline constexpr double kFarScaleUp = 0x1p64;
inline constexpr double kFarInvScale = 0x1p-128;
inline constexpr double kFarLogScale = 64.0; /* ln s = ln(s 2^-64) + 64 ln 2 */
inline constexpr double kExpm1LinearAbove = -0x1p-60; /* L above: -expm1(L) = -L */
inline constexpr double kLogFixFrom = 0x1p-960;   /* q at or above: refine ln q with vrq_exp */
inline constexpr double kErfcxDoubleFrom = 1.5; /* y above: Cody's C/D rational in double */
inline constexpr double kErfcxRationalTo = 4.0; /* Cody's C/D set up to here */
inline constexpr double kTwoOverSqrtPi = 1.1283791670955126;  /* 2/sqrt(pi), nearest double (mpmath) */
inline constexpr double kSqrtPiOver2 = 1.2533141373155003;    /* sqrt(pi/2), nearest double (mpmath) */

/* Taylor coefficients of G(z) = ln(2 Phi(z)) about 0 (mpmath, 60 digits):
 * c1 and c2 as double-doubles, c3..c32 as the nearest doubles. */
/* sqrt(2/pi) = 2/sqrt(2 pi), doubled exactly from the double-double 1/sqrt(2 pi) */
inline constexpr DD kG1 = {2.0 * vrq::dd::kInvSqrt2Pi.hi, 2.0 * vrq::dd::kInvSqrt2Pi.lo};
inline constexpr DD kG2 = {-0.3183098861837907, 1.9678676675182486e-17};  /* -1/pi */
inline constexpr std::size_t kGCount = 30;
inline constexpr double kG[kGCount] = {
    0.03633560235749836,     0.004782111752259119,    -3.6980737188481844e-05,
    -0.00021202574144674573, -5.216000183976342e-05,  -1.6168147195571146e-06,
    2.8513348301409302e-06,  9.305639078907048e-07,   7.709119895930338e-08,
    -4.290745121009335e-08,  -1.853149795296552e-08,  -2.493765764219442e-09,
    6.142174352193341e-10,   3.7724994306416604e-10,  7.036631193652667e-11,
    -6.961719322156046e-12,  -7.599691827749263e-12,  -1.8429302830526136e-12,
    1.3118426907681168e-14,  1.485188172620787e-13,   4.5875558234790515e-14,
    2.784236425016685e-15,   -2.7548598892115375e-15, -1.0962837166705448e-15,
    -1.287928865360207e-16,  4.672070744512283e-17,   2.523238222671865e-17,
    4.297186042986017e-18,   -6.609716880312618e-19,  -5.586799916368846e-19};
/* The inverse series z = w (1 + w (b2 + w b3)) + O(w^4), w = d/c1, of
 * d = G(z): b2 = -c2/c1, b3 = 2 b2^2 - c3/c1 (series reversion). */
inline constexpr double kB2 = -kG2.hi / kG1.hi;
inline constexpr double kB3 = 2.0 * kB2 * kB2 - kG[0] / kG1.hi;

/* 1/k! for k = 3..14: the tail of expm1's series. */
inline constexpr int kExpm1Count = 12;
inline constexpr double kInvFact[kExpm1Count] = {
    1.0 / 6.0,        1.0 / 24.0,        1.0 / 120.0,        1.0 / 720.0,
    1.0 / 5040.0,     1.0 / 40320.0,     1.0 / 362880.0,     1.0 / 3628800.0,
    1.0 / 39916800.0, 1.0 / 479001600.0, 1.0 / 6227020800.0, 1.0 / 87178291200.0};

/* The asymptotic start's series constants: ln(1 - x) through x^4, and the
 * far tail's ln sqrt(2 pi) + 64 ln 2 (ln s from ln(s 2^-64)). */
inline constexpr double kThird = 1.0 / 3.0;
inline constexpr double kFarLogShift = vrq::dd::kLnSqrt2Pi.hi + kFarLogScale * vrq::dd::kLn2.hi;

/* The centre slope's series coefficients k c_k for k = 3..10. */
inline constexpr double kSlope3 = 3.0 * kG[0];
inline constexpr double kSlope4 = 4.0 * kG[1];
inline constexpr double kSlope5 = 5.0 * kG[2];
inline constexpr double kSlope6 = 6.0 * kG[3];
inline constexpr double kSlope7 = 7.0 * kG[4];
inline constexpr double kSlope8 = 8.0 * kG[5];
inline constexpr double kSlope9 = 9.0 * kG[6];
inline constexpr double kSlope10 = 10.0 * kG[7];
inline constexpr double kSlope2 = 2.0 * kG2.hi;

} // namespace vrq::qlog

#endif

/* The thresholds and scalings of nd_pdf and nd_log_pdf (internal), shared by
 * those routines and their lanes in the array interface.  Chosen values
 * and exact powers of 2; their reasons are given in nd_pdf.cpp and
 * nd_log_pdf.cpp. */
#ifndef VRQWUERF_NORMAL_PDF_BOUNDS_H
#define VRQWUERF_NORMAL_PDF_BOUNDS_H

namespace vrq::pdf {

/* nd_pdf */
inline constexpr double kZeroFrom = 38.6;        /* |x| at or above: phi < 2^-1075, result +0 */
inline constexpr double kScaledBelow = -600.0;   /* Eh below: evaluate at e^(E + 600 ln 2) */
inline constexpr double kScaleSteps = 600.0;     /* the raise, in units of ln 2 */
inline constexpr double kUnscale = 0x1p-600;     /* 2^-600 */
inline constexpr double kRescale = 0x1p600;      /* 2^600 */
inline constexpr double kHalfQuantum = 0x1p-475; /* half of 2^-1074, scaled by 2^600 */
inline constexpr double kQuantum = 0x1p-1074;    /* the smallest subnormal */
inline constexpr double kMinNormal = 0x1p-1022;
inline constexpr double kSeriesBelow = 0x1p-20; /* |x| below: phi = (1 - x^2/2)/sqrt(2 pi) */

/* nd_log_pdf */
inline constexpr double kMinusInfFrom = 0x1p513; /* |x| above: -x^2/2 < -DBL_MAX */

} // namespace vrq::pdf

#endif

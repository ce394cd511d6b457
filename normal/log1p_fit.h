/* The constants of nd_log1p (internal): where it changes method, and the
 * [1/1] rational fit of its series branch, ln(1 + x) = z + z^3 (a + b w) /
 * (1 + c w) with z = x/(1 + x/2), w = z^2.  nd_log1p and the array
 * interface's lanes (batch/lanes_log_tails.h) read them from here.
 *
 * Provenance of the fit.  a = kNum0 (within 1e-15 of 1/12, the series'
 * coefficient of z^3), b = kNum1 and c = kDen1 are given as part of the
 * module's fixed arithmetic; nothing is known of how they were fitted.  The
 * reference vectors (tests/data/vectors/nd_log1p.txt) fix every result bit.
 *
 * References: ln(1 + x) = 2 artanh(x/(2 + x)), the artanh series. */
#ifndef VRQWUERF_NORMAL_LOG1P_FIT_H
#define VRQWUERF_NORMAL_LOG1P_FIT_H

namespace vrq::log1p_fit {

inline constexpr double kDirectBound = 0.03125; /* |x| above: ln(x + 1) directly */
inline constexpr double kNum1 = -0.0023812878804825234;
inline constexpr double kNum0 = 0.08333333333333427; /* about 1/12 */
inline constexpr double kDen1 = -0.178575454351365;

} // namespace vrq::log1p_fit

#endif

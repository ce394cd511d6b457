/* nd_cdf_diff's switch point and series coefficients (internal), shared by
 * nd_cdf_diff and its lanes in the array interface.
 *
 * For |a - b| below kCloseBound, Phi(a) - Phi(b) is the Taylor series of
 * Phi about b in the step h, through h^5:
 *   phi(b) h [1 - (b/2) h + ((b^2-1)/6) h^2 + ((3b-b^3)/24) h^3
 *             + ((b^4-6b^2+3)/120) h^4],
 * each coefficient the double nearest the exact fraction. */
#ifndef VRQWUERF_NORMAL_CDF_DIFF_SERIES_H
#define VRQWUERF_NORMAL_CDF_DIFF_SERIES_H

namespace vrq::cdf_diff {

inline constexpr double kCloseBound = 0.0001;                 /* series below it */
inline constexpr double kMinusHalf = -0.5;                    /* exponent of phi; h^1 coefficient / b */
inline constexpr double kSixth = 0.16666666666666666;         /* 1/6:   h^2 coefficient */
inline constexpr double kEighth = 0.125;                      /* 1/8:   h^3, term in b */
inline constexpr double kTwentyFourth = 0.041666666666666664; /* 1/24:  h^3, term in b^3 */
inline constexpr double kFortieth = 0.025;                    /* 1/40:  h^4, constant term */
inline constexpr double kTwentieth = 0.05;                    /* 1/20:  h^4, term in b^2 */
inline constexpr double kOneTwentieth = 0.008333333333333333; /* 1/120: h^4, term in b^4 */

} // namespace vrq::cdf_diff

#endif

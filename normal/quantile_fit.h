/* The rational fits of nd_quantile (internal): the quantile of a tail
 * probability a <= 0.5 as a function of c = sqrt(-2 ln a) - sqrt(2 ln 2).
 * nd_quantile evaluates them on c from a = min(p, 1 - p); nd_quantile_log
 * evaluates them on c from ln a directly, as a starting value.
 *
 * Provenance of the fits.  The two sets of coefficients below (kN, kD, kP,
 * kQ), the variable c and the boundary 0.01 are given as part of the
 * module's fixed arithmetic; nothing is known of how or by whom they were
 * fitted, nor of the accuracy the fit was made for.  They are checked from
 * outside: the reference vectors (tests/data/vectors/nd_quantile.txt) fix
 * every result bit, and the accuracy report and tests/accuracy measure the
 * result against MPFR.  Measured against MPFR on c from the exact ln a
 * (a log-spaced scan of ln a): relative error at most 6.4e-15 (at ln a =
 * -0.7, where the result is near 0 and c cancels), below 6e-16 for ln a in
 * [-40, -0.8]; below 1e-16 the tail fit is extrapolated and its error grows
 * to 1.4e-10 at ln a = -150 and 2e-5 at ln a = -1e7.
 *
 * References: none known for the fits; kC0 is the double nearest
 * sqrt(2 ln 2) (checked with MPFR). */
#ifndef VRQWUERF_NORMAL_QUANTILE_FIT_H
#define VRQWUERF_NORMAL_QUANTILE_FIT_H

#include "platform/fp_guard.h"

namespace vrq::qfit {

inline constexpr double kFitBoundary = 0.01; /* a above: central fit; at or below: tail fit */
inline constexpr double kC0 = 1.1774100225154747; /* double nearest sqrt(2 ln 2): c = 0 at a = 0.5 */

/* Central fit: coefficients of c^0 .. c^7. */
inline constexpr double kN[8] = {
    1.4756646266356057,   3.827787912267809,     3.926527220876258,
    2.0524292014826053,   0.5906175347671243,    0.09433047102597236,
    0.007748014532123519, 0.00023850990628812184};
inline constexpr double kD[8] = {
    1.0,                  2.757985744718407,     3.0193046324086072,
    1.6853868285749263,   0.5155497927835685,    0.08675117268832777,
    0.007472090148248392, 0.00023846672191006805};

/* Tail fit: coefficients of d^0 .. d^8 (P) and d^0 .. d^6 (Q, monic of degree 7). */
inline constexpr double kP[9] = {
    1.3896718225467155e-05, 0.0009933095513250212, 0.021322238814693088,
    0.1971184884114817,     0.9208235553699621,    2.302486886454419,
    2.9349133839409465,     1.4756630668977935,    2.2366406817573622e-07};
inline constexpr double kQ[7] = {
    1.389640654034189e-05, 0.000977052221781334, 0.020255719894916695,
    0.1775558927085442,    0.7785719242838022,   1.8195065884540687,
    2.152916059924272};

/* -Phi^-1(a) for 0.01 < a <= 0.5: c N(c)/D(c). */
inline double central(double c)
{
    double n = kN[7];
    double d = kD[7];
    for (int k = 6; k >= 0; --k) {
        n = n * c + kN[k];
        d = d * c + kD[k];
    }
    return c * (n / d);
}

/* -Phi^-1(a) for a <= 0.01: c P(1/c)/Q(1/c). */
inline double tail(double c)
{
    const double t = 1.0 / c;
    double n = kP[8];
    for (int k = 7; k >= 0; --k)
        n = n * t + kP[k];
    double d = t + kQ[6];
    for (int k = 5; k >= 0; --k)
        d = d * t + kQ[k];
    return (c * n) / d;
}

/* The same two rational functions by Estrin's scheme (pairs, then c^2 or
 * d^2, then c^4 or d^4, d^8) instead of Horner's: other roundings, within
 * a few ulps of central(c) and tail(c), and a chain of dependent
 * operations half as long.  nd_quantile_log's starting value. */
inline double central_estrin(double c)
{
    const double c2 = c * c;
    const double c4 = c2 * c2;
    const double n = ((kN[0] + kN[1] * c) + (kN[2] + kN[3] * c) * c2) +
                     ((kN[4] + kN[5] * c) + (kN[6] + kN[7] * c) * c2) * c4;
    const double d = ((kD[0] + kD[1] * c) + (kD[2] + kD[3] * c) * c2) +
                     ((kD[4] + kD[5] * c) + (kD[6] + kD[7] * c) * c2) * c4;
    return c * (n / d);
}

inline double tail_estrin(double c)
{
    const double t = 1.0 / c;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double n = (((kP[0] + kP[1] * t) + (kP[2] + kP[3] * t) * t2) +
                      ((kP[4] + kP[5] * t) + (kP[6] + kP[7] * t) * t2) * t4) +
                     kP[8] * (t4 * t4);
    const double d = ((kQ[0] + kQ[1] * t) + (kQ[2] + kQ[3] * t) * t2) +
                     ((kQ[4] + kQ[5] * t) + (kQ[6] + t) * t2) * t4;
    return (c * n) / d;
}

} // namespace vrq::qfit

#endif

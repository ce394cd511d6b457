/* nd_quantile: the standard normal quantile z with Phi(z) = p.
 *
 * With a = min(p, 1 - p) and c = sqrt(-2 ln a) - sqrt(2 ln 2), the quantile
 * of the smaller tail is a rational function of c: a central fit
 * r = c N(c)/D(c) (degree 7/7) for a > 0.01 and a tail fit
 * r = c P(1/c)/Q(1/c) (degree 8/7) for a <= 0.01; the sign is that of
 * p - 0.5, applied by negation (so p = 0.5 gives -0).  Below p = 1e-16 the
 * lower tail is refined by nd_quantile_tail; the upper tail never gets there
 * since 1 - p >= 2^-53.
 *
 * Accuracy: measured by the accuracy report (docs/accuracy.md) against
 * MPFR, the largest error per domain in ulps with its input:
 *   quantile p in [1e-300, 1e-16]: max 1.98 ulp at p = 1.0000000000000068e-16
 *   quantile p in [1e-16, 0.5]: max 3782 ulp at p = 0.4999192745463132
 *   quantile 1 - p in [2^-53, 0.5]: max 2255 ulp at p = 0.5002922086250828
 *   quantile subnormal p: max 1.15 ulp at p = 4.65123806097e-313
 *   quantile p in [0.4999, 0.5001]: max 3.13e8 ulp at p = 0.49999999947302887
 * Near the median c = sqrt(-2 ln a) - 1.1774100225154747 cancels: the
 * result moves in steps of about 3.3e-16 there, the design's own figure,
 * which is an absolute error; relative to a result close to 0 it is large.
 *
 * Provenance of the fits.  The two sets of coefficients below (kN, kD, kP,
 * kQ), the variable c and the boundary 0.01 are given as part of the
 * module's fixed arithmetic; nothing is known of how or by whom they were
 * fitted, nor of the accuracy the fit was made for.  They are checked from
 * outside: the reference vectors (tests/data/vectors/nd_quantile.txt) fix
 * every result bit, and the accuracy report and tests/accuracy measure the
 * result against MPFR on the domains above.
 *
 * References: none known for the fits; c0 is the double nearest
 * sqrt(2 ln 2) (checked with MPFR). */
#include "platform/fp_guard.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {

constexpr double kAtZero = -37.64030867301701;  /* result for p = 0 and NaN */
constexpr double kAtOne = 7.941345326170997;    /* result for p = 1 */
constexpr double kRefineBelow = 1e-16;
constexpr double kFitBoundary = 0.01;
constexpr double kC0 = 1.1774100225154747; /* double nearest sqrt(2 ln 2): c = 0 at a = 0.5 */

/* Central fit: coefficients of c^0 .. c^7. */
constexpr double kN[8] = {
    1.4756646266356057,   3.827787912267809,     3.926527220876258,
    2.0524292014826053,   0.5906175347671243,    0.09433047102597236,
    0.007748014532123519, 0.00023850990628812184};
constexpr double kD[8] = {
    1.0,                  2.757985744718407,     3.0193046324086072,
    1.6853868285749263,   0.5155497927835685,    0.08675117268832777,
    0.007472090148248392, 0.00023846672191006805};

/* Tail fit: coefficients of d^0 .. d^8 (P) and d^0 .. d^6 (Q, monic of degree 7). */
constexpr double kP[9] = {
    1.3896718225467155e-05, 0.0009933095513250212, 0.021322238814693088,
    0.1971184884114817,     0.9208235553699621,    2.302486886454419,
    2.9349133839409465,     1.4756630668977935,    2.2366406817573622e-07};
constexpr double kQ[7] = {
    1.389640654034189e-05, 0.000977052221781334, 0.020255719894916695,
    0.1775558927085442,    0.7785719242838022,   1.8195065884540687,
    2.152916059924272};

} // namespace

extern "C" double nd_quantile(double p)
{
    if (p == 0.0 || p != p)
        return kAtZero;
    if (p == 1.0)
        return kAtOne;
    if (p < kRefineBelow)
        return nd_quantile_tail(p);

    const double a = (p > 0.5) ? 1.0 - p : p;
    const double c = cr_sqrt(-2.0 * cr_log(a)) - kC0;

    double r;
    if (a > kFitBoundary) {
        double n = kN[7];
        double d = kD[7];
        for (int k = 6; k >= 0; --k) {
            n = n * c + kN[k];
            d = d * c + kD[k];
        }
        r = c * (n / d);
    } else {
        const double t = 1.0 / c;
        double n = kP[8];
        for (int k = 7; k >= 0; --k)
            n = n * t + kP[k];
        double d = t + kQ[6];
        for (int k = 5; k >= 0; --k)
            d = d * t + kQ[k];
        r = (c * n) / d;
    }
    return (p > 0.5) ? r : -r;
}

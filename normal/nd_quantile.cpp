/* nd_quantile: the standard normal quantile z with Phi(z) = p.
 *
 * With a = min(p, 1 - p) and c = sqrt(-2 ln a) - sqrt(2 ln 2), the quantile
 * of the smaller tail is a rational function of c: a central fit
 * r = c N(c)/D(c) (degree 7/7) for a > 0.01 and a tail fit
 * r = c P(1/c)/Q(1/c) (degree 8/7) for a <= 0.01; the sign is that of
 * p - 0.5, applied by negation (so p = 0.5 gives -0).  The fits are good to
 * about 1e-15 relative.  Below p = 1e-16 the lower tail is refined by
 * nd_quantile_tail; the upper tail never gets there since 1 - p >= 2^-53. */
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

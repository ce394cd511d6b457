/* The evaluation shared by nd_erf and nd_erfc (internal).
 *
 * erf_small(x): erf(x) for |x| <= 0.46875 (and NaN), Cody's A/B rational
 *   function of z = x^2, with z = 0 for |x| <= 4.2e-16 so that x^2 never
 *   underflows.
 * erfc_large(y): erfc(y) for y = |x| > 0.46875 by Cody's C/D set up to 4 and
 *   his asymptotic P/Q set above; 0 above 1003.7843389117924, and 0 once
 *   -y^2 < -708.3964185 (the exponential would be subnormal).  exp(-y^2) is
 *   taken in one piece, so each call makes at most one exp.
 *
 * References: W. J. Cody, Math. Comp. 23 (1969) 631-637, and his routine
 * CALERF (SPECFUN), the branches and coefficient sets (cody_erf.h). */
#ifndef VRQWUERF_NORMAL_ERFC_CORE_H
#define VRQWUERF_NORMAL_ERFC_CORE_H

#include "normal/cody_erf.h"
#include "normal/constants.h"
#include "platform/fp_guard.h"
#include <vrqwuerf/platform.h>

namespace vrq {

inline constexpr double kErfSmallBound = 0.46875;   /* A/B branch at or below */
inline constexpr double kErfSquareCut = 4.2e-16;    /* x^2 taken as 0 at or below */
inline constexpr double kErfcZeroCut = 1003.7843389117924; /* erfc = 0 above */
inline constexpr double kErfIsOneFrom = 6.0;        /* erf = +-1 exactly at and above */

inline double erf_small(double x, double y)
{
    using namespace cody;
    const double z = (y > kErfSquareCut) ? y * y : 0.0;
    double n = A[4] * z;
    double d = z;
    for (int i = 0; i < 3; ++i) {
        n = (n + A[i]) * z;
        d = (d + B[i]) * z;
    }
    return (x * (n + A[3])) / (d + B[3]);
}

inline double erfc_large(double y)
{
    using namespace cody;
    if (y > kErfcZeroCut)
        return 0.0;
    if (y > kErfcTailBound) {
        const double w = 1.0 / (y * y);
        const double ratio = asymptotic_ratio(w);
        const double s = -(y * y);
        if (s >= kExpNormalFloor)
            return (kInvSqrtPi - ratio) * (vrq_exp(s) / y);
        return 0.0;
    }
    const double s = -(y * y);
    double n = C[8] * y;
    double d = y;
    for (int i = 0; i < 7; ++i) {
        n = (n + C[i]) * y;
        d = (d + D[i]) * y;
    }
    return (vrq_exp(s) * (n + C[7])) / (d + D[7]);
}

} // namespace vrq

#endif

/* nd_erf, nd_erfc: the error function pair on Cody's rational Chebyshev
 * approximations (see erfc_core.h for the branches).
 *
 * erf(x) = E (the A/B rational function) for |x| <= 0.46875, otherwise
 * +-(1 - erfc(|x|)); erfc(x) = 1 - E for |x| <= 0.46875, otherwise erfc(|x|)
 * or 2 - erfc(|x|) for negative x.  Cody's bound on the approximations is
 * about 6e-19 relative; the rounding of the evaluation dominates.
 * Infinities give +-1, NaN falls into the A/B branch.
 *
 * From |x| = 6 on, erf is +-1 without evaluating erfc: erfc(6) = 2.15e-17
 * lies below 2^-54 = 5.55e-17, half an ulp of 1 from below, so 1 - erfc(|x|)
 * rounds to exactly 1 there (it does from about 5.9216 on; checked on 65
 * million doubles in [6, 1e308], the first 10 million above 6 among them).
 * The result is the same bit for bit; the exponential is saved.
 *
 * Accuracy: measured by the accuracy report (docs/accuracy.md) against
 * MPFR, per domain the largest error found over 201,001 points and the
 * probes, in ulps with its input:
 *   erf [-6, 6]: max 3.71 ulp at x = 0.476083103838838
 *   erfc [0, 0.5]: max 4 ulp at x = 0.498453373019336
 *   erfc [0.5, 4]: max 13 ulp at x = 3.3721413067904242
 *   erfc [4, 26.5]: max 510 ulp at x = 24.536528913716346
 *   erfc [26.5, 27.2]: max 9.5e13 ulp at x = 26.61571750864515
 *   erfc [-6, 0]: max 1.41 ulp at x = -0.5072698250237213
 * Above 4 erfc's error grows like x^2 ulps: exp is taken of the rounded
 * -x*x.  From 26.6157 on erfc is 0 where the true value is still subnormal.
 *
 * References:
 *   W. J. Cody, "Rational Chebyshev approximations for the error function",
 *   Math. Comp. 23 (1969) 631-637; his routine CALERF (SPECFUN), whose
 *   coefficient sets cody_erf.h holds. */
#include "platform/fp_guard.h"
#include "normal/erfc_core.h"
#include <vrqwuerf/kernel.h>

extern "C" double nd_erf(double x)
{
    const double y = __builtin_fabs(x);
    if (y >= vrq::kErfIsOneFrom)
        return (x >= 0.0) ? 1.0 : -1.0;
    if (y > vrq::kErfSmallBound) {
        const double v = 1.0 - vrq::erfc_large(y);
        return (x >= 0.0) ? v : -v;
    }
    return vrq::erf_small(x, y);
}

extern "C" double nd_erfc(double x)
{
    const double y = __builtin_fabs(x);
    if (y > vrq::kErfSmallBound) {
        const double r = vrq::erfc_large(y);
        return (x >= 0.0) ? r : 2.0 - r;
    }
    return 1.0 - vrq::erf_small(x, y);
}

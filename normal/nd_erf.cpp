/* nd_erf, nd_erfc: the error function pair on Cody's rational Chebyshev
 * approximations (see erfc_core.h for the branches).
 *
 * erf(x) = E (the A/B rational function) for |x| <= 0.46875, otherwise
 * +-(1 - erfc(|x|)); erfc(x) = 1 - E for |x| <= 0.46875, otherwise erfc(|x|)
 * or 2 - erfc(|x|) for negative x.  Cody's bound on the approximations is
 * about 6e-19 relative; with rounding the results are within a few ulps.
 * Infinities fall into the erfc = 0 branch, NaN into the A/B branch. */
#include "normal/erfc_core.h"
#include <vrqwuerf/kernel.h>

extern "C" double nd_erf(double x)
{
    const double y = __builtin_fabs(x);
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

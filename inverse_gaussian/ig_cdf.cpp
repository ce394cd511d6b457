/* ig_cdf: the inverse Gaussian (Wald) distribution function in standardised
 * arguments a = x/mu, b = lambda/mu:
 *   F = Phi(sqrt(b) (sqrt(a) - 1/sqrt(a))) + e^{2b} erfc(d)/2,
 *   d = sqrt(b) (sqrt(a) + 1/sqrt(a)) / sqrt(2).
 *
 * Method.  The second term multiplies a factor that grows without bound by
 * one that shrinks without bound.  For d <= 4 it is exp(2b) erfc(d) halved;
 * d >= sqrt(2b), so there b <= 8 and exp(2b) <= e^16.  For d > 4 erfc takes
 * Cody's asymptotic form exp(-d^2)/d (1/sqrt(pi) - P(1/d^2)/Q(1/d^2)), with
 * the P and Q sets shared with nd_erfc, and e^{2b} folded into the
 * exponential: exp(2b - d^2)/d, 2b - d^2 = -b (sqrt(a) - 1/sqrt(a))^2 / 2
 * formed as -((d^2 - b) - b).  No upper cut-off on d, so the second term
 * survives where erfc(d) alone is 0; below the exponent floor -708.3964185
 * (exp would be subnormal) the term is 0.
 *
 * The folded exponent is never positive, but the rounding of d^2 can make
 * it so by up to an ulp of 2b near a = 1; a positive value is taken as 0,
 * the largest value the true exponent can have (otherwise exp of it lifts
 * the result above 1, up to +inf near the top of the double range).
 *
 * Accuracy.  The rounding of d^2 is an absolute error of about d^2 ulp in
 * the folded exponent, so the second term's relative error grows with b,
 * and it dominates F in the lower tail; where F is subnormal, Phi's halving
 * flushes it to 0.  Measured by the accuracy report (docs/accuracy.md)
 * against MPFR, the largest error found over 201,001 points and the probes,
 * in ulps (the maxima are such flushed results):
 *   ig_cdf b in [1e-3, 350]: max 2.2e15 ulp at a = 0.00019406565695884208, b = 0.2735635032091778
 *   ig_cdf b in [350, 1e6]: max 1.6e15 ulp at a = 0.27456983127999, b = 735.5636975147286
 * and as relative errors by tests/inverse_gaussian (ig_cdf_accuracy_test,
 * a in [1e-3, 1e3], b in [1e-3, 1e4]): 2.48e-14 where F >= 1e-3 (at a = 0.89125093813374523,
 * b = 562.34132519034881), 1.55e-13 down to F = 1e-20 (at
 * a = 0.89125093813374523, b = 5623.413251903492) and 1.4e-12 below, down to
 * F = 2^-1022 (at a = 0.70794578438413769, b = 5623.413251903492).
 *
 * References: J. J. Shuster, "On the inverse Gaussian distribution
 * function", J. Amer. Statist. Assoc. 63 (1968) 1514-1516, for F in terms
 * of Phi; Cody's erfc (nd_erf.cpp). */
#include "platform/fp_guard.h"
#include "normal/cody_erf.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
using vrq::kErfcTailBound;
using vrq::kExpNormalFloor;
using vrq::kInvSqrt2;
constexpr double kHalf = 0.5;
}

extern "C" double ig_cdf(double a, double b)
{
    if (a == 0.0 || __builtin_isnan(a))
        return 0.0;
    const double r = vrq_sqrt(a);
    const double s = 1.0 / r;
    const double t = vrq_sqrt(b);
    const double d = ((r + s) * t) * kInvSqrt2;
    double e;
    if (d > kErfcTailBound) {
        const double u = d * d;
        const double z = 1.0 / u;
        double x = -((u - b) - b);
        if (x > 0.0)
            x = 0.0;
        const double ratio = vrq::cody::asymptotic_ratio(z);
        if (x >= kExpNormalFloor)
            e = (vrq::cody::kInvSqrtPi - ratio) * (vrq_exp(x) / d);
        else
            e = 0.0;
        e = e * kHalf;
    } else {
        e = vrq_half(vrq_exp(b + b) * nd_erfc(d));
    }
    return nd_cdf(t * (r - s)) + e;
}

/* nd_quantile_log: the standard normal quantile from the log of the
 * probability, z with ln Phi(z) = L, for every L <= 0.
 *
 * Method: a starting value and a fixed number of Newton steps whose
 * residual is formed in double-double, in four regions of L.
 *   - Centre, -1.84 <= L <= -0.16 (-1 < z < 1.046): solve G(z) = d with
 *     G(z) = ln(2 Phi(z)) and d = L + ln 2 formed as a double-double, so
 *     that z near 0 keeps its relative accuracy.  G is its Taylor series
 *     about 0 through z^32 (coefficients from mpmath at 60 digits), the
 *     first two terms in double-double.  Start at nd_quantile(e^L), or at
 *     d / sqrt(2/pi) when |d| <= 1e-3; three steps.
 *   - Upper, L > -0.16 (z > 1.046): q = 1 - Phi(z) = -expm1(L) as a
 *     double-double from its Taylor series (p itself is never formed), ln q
 *     as cr_log(q) refined by (q - e^l)/e^l, and Newton on
 *     ln(1 - Phi(z)) = ln q from -nd_quantile(q); two steps.
 *   - Lower, L < -1.84 (z < -1): Newton on ln(1 - Phi(t)) = L for t = -z,
 *     from -nd_quantile(e^L) while e^L is a normal double (L >= -700), two
 *     steps; below, from the asymptotic solution of
 *     t^2/2 + ln t + ln sqrt(2 pi) + 1/t^2 = -L, three steps.
 *   - Far tail, L < -2^64: t = s - (ln s + ln sqrt(2 pi))/s with
 *     s = sqrt(-2L) as a double-double, formed at a scale of 2^-64 so that
 *     -2L never overflows (t is about 1.9e154 at L = -DBL_MAX); the
 *     neglected terms are below 2^-120 relative.
 * The upper-tail log is ln(1 - Phi(t)) = -t^2/2 - ln 2 + ln erfcx(t/sqrt 2)
 * with t^2/2 exact in double-double and erfcx(y) = e^(y^2) erfc(y) from
 * Cody's rational functions without their exponential (in double-double
 * up to y = 4); its derivative is
 * -1/R(t) with the Mills ratio R(t) = sqrt(pi/2) erfcx(t/sqrt 2).
 *
 * Accuracy: the residual carries about an ulp of ln Phi (of d in the
 * centre); the condition number |L| Phi/(|z| phi) is at most 1.25 outside
 * the centre.  Measured against MPFR (docs/accuracy.md, 200,000 points per
 * range, log-uniform in |L|), largest error in ulps and where:
 *   [-1e-300, -1e-10]   0.71  (L = -3.60512899e-293)
 *   [-1e-10, -0.7]      1.01  (L = -0.0323616825, z = 1.85)
 *   L + ln 2 in +-[2e-16, 1e-3]  0.50  (L = -0.693147181)
 *   [-0.7, -36.8]       0.88  (L = -3.65186814)
 *   [-36.8, -744]       0.52  (L = -40.7679886)
 *   [-744, -1e5], [-1e5, -1e300], [-1e300, -1.7e308]  0.50
 * The upper range (z > 1.046) is the least accurate: ln q and the tail's
 * log each carry up to half an ulp of themselves.
 *
 * Edges: L = -inf gives -inf; L = +-0 gives +inf; NaN and L > 0 give NaN.
 *
 * References: W. J. Cody, Math. Comp. 23 (1969) 631-637 (erfc);
 * T. J. Dekker, Numer. Math. 18 (1971) 224-242 (double-double). */
#include "platform/fp_guard.h"
#include "normal/cody_erf.h"
#include "normal/double_double.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace {
using vrq::dd::DD;

constexpr double kCentreLow = -1.84;  /* ln Phi(-1) = -1.8410216450092636 */
constexpr double kCentreHigh = -0.16; /* ln Phi(1.0455), just above ln Phi(1) = -0.17275 */
constexpr double kSeriesStartBelow = 1e-3; /* |L + ln 2| at or below: start at d / c1 */
constexpr double kNormalPFrom = -700.0;   /* L at or above: e^L is a normal double */
constexpr double kFarTailBelow = -0x1p64; /* L below: closed form */
constexpr double kFarScaleDown = 0x1p-127; /* -2L * 2^-128 = -L * 2^-127 */
constexpr double kFarScaleUp = 0x1p64;
constexpr double kFarInvScale = 0x1p-128;
constexpr double kFarLogScale = 64.0; /* ln s = ln(s 2^-64) + 64 ln 2 */
constexpr double kLogFixFrom = 0x1p-960;   /* q at or above: refine ln q with cr_exp */
constexpr double kErfcxRationalTo = 4.0; /* Cody's C/D set up to here */
constexpr double kTwoOverSqrtPi = 1.1283791670955126;  /* 2/sqrt(pi), nearest double (mpmath) */
constexpr double kSqrtPiOver2 = 1.2533141373155003;    /* sqrt(pi/2), nearest double (mpmath) */
constexpr int kCentreSteps = 3;
constexpr int kTailSteps = 2;
constexpr int kAsymptoticSteps = 3;

/* Taylor coefficients of ln(2 Phi(z)) about 0 (mpmath, 60 digits): c1 and
 * c2 as double-doubles, c3..c32 as the nearest doubles. */
/* sqrt(2/pi) = 2/sqrt(2 pi), doubled exactly from the double-double 1/sqrt(2 pi) */
constexpr DD kG1 = {2.0 * vrq::dd::kInvSqrt2Pi.hi, 2.0 * vrq::dd::kInvSqrt2Pi.lo};
constexpr DD kG2 = {-0.3183098861837907, 1.9678676675182486e-17};  /* -1/pi */
constexpr int kGFirst = 3;
constexpr int kGCount = 30;
constexpr double kG[kGCount] = {
    0.03633560235749836,     0.004782111752259119,    -3.6980737188481844e-05,
    -0.00021202574144674573, -5.216000183976342e-05,  -1.6168147195571146e-06,
    2.8513348301409302e-06,  9.305639078907048e-07,   7.709119895930338e-08,
    -4.290745121009335e-08,  -1.853149795296552e-08,  -2.493765764219442e-09,
    6.142174352193341e-10,   3.7724994306416604e-10,  7.036631193652667e-11,
    -6.961719322156046e-12,  -7.599691827749263e-12,  -1.8429302830526136e-12,
    1.3118426907681168e-14,  1.485188172620787e-13,   4.5875558234790515e-14,
    2.784236425016685e-15,   -2.7548598892115375e-15, -1.0962837166705448e-15,
    -1.287928865360207e-16,  4.672070744512283e-17,   2.523238222671865e-17,
    4.297186042986017e-18,   -6.609716880312618e-19,  -5.586799916368846e-19};

/* 1/k! for k = 3..14: the tail of expm1's series. */
constexpr int kExpm1Count = 12;
constexpr double kInvFact[kExpm1Count] = {
    1.0 / 6.0,        1.0 / 24.0,        1.0 / 120.0,        1.0 / 720.0,
    1.0 / 5040.0,     1.0 / 40320.0,     1.0 / 362880.0,     1.0 / 3628800.0,
    1.0 / 39916800.0, 1.0 / 479001600.0, 1.0 / 6227020800.0, 1.0 / 87178291200.0};

/* G(z) = ln(2 Phi(z)) for |z| <= 1.05, double-double. */
DD centre_log(double z)
{
    double p = kG[kGCount - 1];
    for (int k = kGCount - 2; k >= 0; --k)
        p = p * z + kG[k];
    const DD s2 = vrq::dd::add(kG2, vrq::dd::two_prod(p, z));
    const DD s1 = vrq::dd::add(kG1, vrq::dd::mul(s2, z));
    return vrq::dd::mul(s1, z);
}

/* G'(z) = phi(z)/Phi(z) from the same series, double. */
double centre_slope(double z)
{
    double p = static_cast<double>(kGFirst + kGCount - 1) * kG[kGCount - 1];
    for (int k = kGCount - 2; k >= 0; --k)
        p = p * z + static_cast<double>(kGFirst + k) * kG[k];
    p = p * z + 2.0 * kG2.hi;
    return p * z + kG1.hi;
}

/* erfcx(y) = e^(y^2) erfc(y) for y > 0.46875 as a double-double: Cody's
 * C/D rational up to 4 evaluated in double-double (his approximation error
 * is about 6e-19), his asymptotic form (1/sqrt(pi) - P/Q(1/y^2)) / y in
 * double above (there ln(1 - Phi) exceeds 16 in magnitude, so a few ulps
 * of erfcx are a fraction of an ulp of the log). */
DD erfcx(double y)
{
    using namespace vrq::cody;
    using namespace vrq::dd;
    if (y > kErfcxRationalTo)
        return {(kInvSqrtPi - asymptotic_ratio(1.0 / (y * y))) / y, 0.0};
    DD n = two_prod(C[8], y);
    DD d = {y, 0.0};
    for (int i = 0; i < 7; ++i) {
        n = mul(add(n, C[i]), y);
        d = mul(add(d, D[i]), y);
    }
    n = add(n, C[7]);
    d = add(d, D[7]);
    const double qh = n.hi / d.hi;
    const DD r = add(n, neg(mul(d, qh)));
    return fast_two_sum(qh, r.hi / d.hi);
}

/* ln(1 - Phi(t)) as a double-double and the Mills ratio R(t), t >= 0.9. */
struct UpperTail {
    DD log_q;
    double mills;
};

UpperTail upper_tail(double t)
{
    const DD y = vrq::dd::mul(vrq::dd::kInvSqrt2, t);
    const DD e = erfcx(y.hi);
    /* ln erfcx at y.hi + y.lo: first-order correction with
     * (ln erfcx)'(y) = 2y - 2/(sqrt(pi) erfcx(y)). */
    const double le = cr_log(e.hi) + (e.lo / e.hi + y.lo * (2.0 * y.hi - kTwoOverSqrtPi / e.hi));
    const DD s = vrq::dd::add(vrq::dd::neg(vrq::dd::half_square(t)), vrq::dd::neg(vrq::dd::kLn2));
    return {vrq::dd::add(s, le), e.hi * kSqrtPiOver2};
}

/* Newton steps on ln(1 - Phi(t)) = target from t. */
double solve_upper_tail(double t, DD target, int steps)
{
    for (int k = 0; k < steps; ++k) {
        const UpperTail u = upper_tail(t);
        const DD r = vrq::dd::add(u.log_q, vrq::dd::neg(target));
        t = t + r.hi * u.mills;
    }
    return t;
}

/* -expm1(L) for -0.16 < L < 0, double-double. */
DD minus_expm1(double L)
{
    double r = kInvFact[kExpm1Count - 1];
    for (int k = kExpm1Count - 2; k >= 0; --k)
        r = r * L + kInvFact[k];
    r = r * (L * L * L);
    const DD s = vrq::dd::add(vrq::dd::add(vrq::dd::half_square(L), L), r);
    return vrq::dd::neg(s);
}

double upper(double L)
{
    const DD q = minus_expm1(L);
    /* ln q.hi = l + (q.hi - e^l)/e^l to within the error of cr_exp(l)
     * (2^-53), below the half ulp of l itself once |l| > 1; skipped where
     * e^l would be near the subnormal range. */
    const double l = cr_log(q.hi);
    double fix = q.lo / q.hi;
    if (q.hi >= kLogFixFrom) {
        const double w = cr_exp(l);
        fix = fix + (q.hi - w) / w;
    }
    const DD lq = vrq::dd::two_sum(l, fix);
    return solve_upper_tail(-nd_quantile(q.hi), lq, kTailSteps);
}

double centre(double L)
{
    const DD d = vrq::dd::add(vrq::dd::kLn2, L);
    double z = (__builtin_fabs(d.hi) > kSeriesStartBelow) ? nd_quantile(cr_exp(L)) : d.hi / kG1.hi;
    for (int k = 0; k < kCentreSteps; ++k) {
        const DD r = vrq::dd::add(centre_log(z), vrq::dd::neg(d));
        z = z - r.hi / centre_slope(z);
    }
    return z;
}

/* t > 0 with t^2/2 + ln t + ln sqrt(2 pi) + 1/t^2 = -L, two fixed-point
 * passes on t^2 = u - ln t^2 - 2/t^2, u = 2(-L - ln sqrt(2 pi)). */
double asymptotic_start(double L)
{
    const double u = 2.0 * (-L - vrq::dd::kLnSqrt2Pi.hi);
    const double v0 = u - cr_log(u);
    const double v1 = (u - cr_log(v0)) - 2.0 / v0;
    return cr_sqrt(v1);
}

double far_tail(double L)
{
    const double a = -L * kFarScaleDown; /* s'^2 with s' = s 2^-64 */
    const double sh = cr_sqrt(a);
    const DD sq = vrq::dd::two_prod(sh, sh);
    const double sl = ((a - sq.hi) - sq.lo) / (2.0 * sh);
    const double w = (vrq::dd::kLnSqrt2Pi.hi + kFarLogScale * vrq::dd::kLn2.hi) + cr_log(sh);
    const double t = sh + (sl - (w * kFarInvScale) / sh);
    return -(t * kFarScaleUp);
}
} // namespace

extern "C" double nd_quantile_log(double L)
{
    if (!(L < 0.0)) {
        if (L == 0.0)
            return __builtin_inf();
        return (L != L) ? L + L : __builtin_nan("");
    }
    if (L == -__builtin_inf())
        return L;
    if (L > kCentreHigh)
        return upper(L);
    if (L >= kCentreLow)
        return centre(L);
    const DD target = {L, 0.0};
    if (L >= kNormalPFrom)
        return -solve_upper_tail(-nd_quantile(cr_exp(L)), target, kTailSteps);
    if (L >= kFarTailBelow)
        return -solve_upper_tail(asymptotic_start(L), target, kAsymptoticSteps);
    return far_tail(L);
}

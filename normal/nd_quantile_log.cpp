/* nd_quantile_log: the standard normal quantile from the log of the
 * probability, z with ln Phi(z) = L, for every L <= 0.
 *
 * Method: a starting value within 1.4e-9 relative, then ONE Newton step
 * whose residual is formed to about 2^-56 of the target, in four regions.
 *   - Centre, -1.84 <= L <= -0.16 (-1 < z < 1.046): solve G(z) = d with
 *     G(z) = ln(2 Phi(z)) and d = L + ln 2 formed as a double-double, so
 *     that z near 0 keeps its relative accuracy.  G is its Taylor series
 *     about 0 through z^32 (coefficients from mpmath at 60 digits): c1 z
 *     and c2 z^2 as exact products, the rest in double by Estrin's scheme.
 *     Start: for |d| <= 1e-3 the reverted series w (1 + b2 w + b3 w^2),
 *     w = d/c1; otherwise nd_quantile's fit on
 *     c = sqrt(-2 ln a) - sqrt(2 ln 2) with ln a = L below the median (no
 *     exp or log) and ln a = ln(1 - e^L) above it.
 *   - Upper, L > -0.16 (z > 1.046): q = 1 - Phi(z) = -expm1(L) as a
 *     double-double from its Taylor series (p itself is never formed), ln q
 *     as vrq_log(q) refined by (q - e^l)/e^l, and one Newton step on
 *     ln(1 - Phi(z)) = ln q from the tail start at ln q.
 *   - Lower, -2^64 <= L < -1.84 (z < -1): one Newton step on
 *     ln(1 - Phi(t)) = L for t = -z from the tail start at L.
 *   - Far tail, L < -2^64: t = s - (ln s + ln sqrt(2 pi))/s with
 *     s = sqrt(-2L) as a double-double, formed at a scale of 2^-64 so that
 *     -2L never overflows (t is about 1.9e154 at L = -DBL_MAX); the
 *     neglected terms are below 2^-120 relative.
 * The tail start for l = ln a is nd_quantile's rational fit on
 * c = sqrt(-2l) - sqrt(2 ln 2) (by Estrin's scheme) for l >= -160, and
 * below the three-pass solution of the asymptotic equation
 * t^2/2 + ln t + ln sqrt(2 pi) + 1/t^2 - 5/(2t^4) = -l.
 * The upper-tail log is ln(1 - Phi(t)) = -t^2/2 - ln 2 + ln erfcx(t/sqrt 2)
 * with t^2/2 exact and erfcx(y) = e^(y^2) erfc(y) from Cody's rational
 * functions without their exponential (compensated, as if in
 * double-double, up to y = 1.5); its derivative is -1/R(t) with the Mills
 * ratio R(t) = sqrt(pi/2) erfcx(t/sqrt 2).
 *
 * Error argument.  Newton's step from t0 = t(1 + e) on f(t) = 0 leaves
 * (f''/2f') (t0 - t)^2, plus the error of the residual divided by f',
 * plus the error of the slope times the correction, plus the final
 * rounding (half an ulp).
 *   - Tails: f = ln(1 - Phi(t)) - l, f' = -1/R(t), and
 *     f''/2f' = (1 - t R)/(2R) lies between 0 and 1/(2t) (by the bounds
 *     t/(1 + t^2) < R(t) < 1/t), so the step leaves at most e^2 t/2
 *     absolute, e^2/2 relative.  The starts, measured against MPFR on a
 *     scan of l in steps of 0.05% from -0.8 to -1.8e19: the fit within
 *     6e-16 relative for l in [-40, -0.8] and 2.1e-10 at l = -160; the
 *     asymptotic start within 1.4e-9 at l = -160, falling as l falls.  So
 *     |e| <= 1.4e-9 and the step leaves below 1e-18 relative (0.01 ulp).
 *     The slope R is erfcx's own, within 8 ulps: 1e-14 of a correction of
 *     at most 1.4e-9 relative.  The residual carries half an ulp of vrq_log
 *     (ln erfcx), the rounding of the low parts (about 2^-104 of l), and
 *     erfcx's error: 2.1e-17 relative up to y = 1.5 (Cody's approximation
 *     itself; measured), 5.9 * 2^-53 from 1.5 to 4 (measured, at y = 2.83),
 *     a few ulps above 4.  An error d in the residual moves t by d R(t),
 *     relative d R(t)/t, which is below 0.66 d at t = 1, 0.19 d at
 *     t = 2.12 (y = 1.5) and 0.11 d at t = 2.83, falling as t grows; with
 *     d = 6.6e-16 at t = 2.12 that is 1.3e-16, about 0.6 ulp at worst.
 *     The sum -t^2/2 - l + ln erfcx - ln 2 is exact in its high parts
 *     (two_sum) up to their last addition, whose rounding is 2^-53 of the
 *     residual itself, so 2^-53 of the correction.
 *   - Upper: the target ln q carries the error of -expm1's series (2^-104
 *     relative; -expm1(L) = -L below |L| = 2^-60, off by |L|/2 < 2^-61,
 *     against |ln q| > 41) and of vrq_exp in the refinement (2^-53 of the
 *     correction, itself below an ulp of l), so at most about half an ulp
 *     of ln q.
 *   - Centre: f = G(z) - d with G' = phi/Phi in [0.26, 1.53] and
 *     G''/2G' = -(z + G')/2 in [-0.66, -0.26] for -1 <= z <= 1.05.  The
 *     starts, measured against MPFR over the centre: the fit within 3.8e-16
 *     absolute near the median, 2.1e-13 relative at |z| = 1.25e-3 (the
 *     smallest it serves) and less further out; the reverted series within
 *     0.22 w^3 relative (the next term of the reversion), 4.3e-10 at
 *     |w| = 1.25e-3.  The step leaves below 1e-21 relative either way.  The
 *     residual's error is that of z^3 p (a few ulps of a term at most
 *     0.09 |d|, about 2^-55 |d|) plus about 2^-104 |d| from the exact
 *     parts; relative to z about the same.  The slope is the series of G'
 *     cut after z^9, off by at most 7.7e-7 relative, which moves the result
 *     by 7.7e-7 of a correction below 2.1e-13 z.
 *
 * Accuracy: the residual carries about an ulp of ln Phi (of d in the
 * centre); the condition number |L| Phi/(|z| phi) is at most 1.25 outside
 * the centre.  Measured against MPFR by the accuracy report
 * (docs/accuracy.md; log-uniform in |L|), per range the largest error found
 * over 201,001 points and the probes:
 *   quantile_log [-1e-300, -1e-10]: max 0.71 ulp at L = -3.6051289906824403e-293
 *   quantile_log [-1e-10, -0.7]: max 1.09 ulp at L = -0.1378383856909146
 *   quantile_log L + ln 2 in ±[2e-16, 1e-3]: max 0.50 ulp at L = -0.693147180559945
 *   quantile_log [-0.7, -36.8]: max 0.94 ulp at L = -3.5000667665601464
 *   quantile_log [-36.8, -744]: max 0.52 ulp at L = -40.767988574007106
 *   quantile_log [-744, -1e5]: max 0.50 ulp at L = -1034.1311652801282
 *   quantile_log [-1e5, -1e300]: max 0.50 ulp at L = -5.784328625075607e+83
 *   quantile_log [-1e300, -1.7e308]: max 0.50 ulp at L = -4.668567571004629e+307
 * The upper range (z > 1.046) is the least accurate: ln q and the tail's
 * log each carry up to half an ulp of themselves.
 *
 * Edges: L = -inf gives -inf; L = +-0 gives +inf; NaN and L > 0 give NaN.
 *
 * References: W. J. Cody, Math. Comp. 23 (1969) 631-637 (erfc);
 * T. J. Dekker, Numer. Math. 18 (1971) 224-242 (double-double);
 * the CORE-MATH project's style of error argument (P. Zimmermann et al.). */
#include "platform/fp_guard.h"
#include "normal/cody_erf.h"
#include "normal/double_double.h"
#include "normal/quantile_fit.h"
#include "normal/quantile_log_coeffs.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <cstddef>

namespace {
using vrq::dd::DD;
using namespace vrq::qlog;

/* The residual G(z) - d for |z| <= 1.05 with z within 1e-9 of the
 * solution (relative), so that c1 z and d are within a factor 2 of each
 * other (c1 z / G(z) lies in [0.69, 1.57] there).  G(z) = c1 z + c2 z^2
 * + z^3 p(z) with p the series from c3 in double by Estrin's scheme (pairs,
 * then z^2, z^4, z^8, z^16, in this fixed order).  c1 z, z^2 and c2 z^2 are
 * exact products (Dekker); the high parts c1.hi z - d.hi (exact by
 * Sterbenz's lemma) and c2.hi (z^2).hi sum exactly (two_sum); the low
 * parts, each below 2^-52 |d|, are added in double.  The error is that of
 * z^3 p (a few ulps of a term at most 0.09 |d|) plus about 2^-104 |d|. */
double centre_residual(double z, DD d)
{
    const DD z2 = vrq::dd::two_prod(z, z);
    const double z4 = z2.hi * z2.hi;
    const double z8 = z4 * z4;
    const double z16 = z8 * z8;
    constexpr std::size_t kPairs = kGCount / 2;
    double e1[kPairs];
    for (std::size_t k = 0; k < kPairs; ++k)
        e1[k] = kG[2 * k] + kG[(2 * k) + 1] * z;
    double e2[8];
    for (std::size_t k = 0; k < 7; ++k)
        e2[k] = e1[2 * k] + e1[(2 * k) + 1] * z2.hi;
    e2[7] = e1[14];
    double e4[4];
    for (std::size_t k = 0; k < 4; ++k)
        e4[k] = e2[2 * k] + e2[(2 * k) + 1] * z4;
    const double e8a = e4[0] + e4[1] * z8;
    const double e8b = e4[2] + e4[3] * z8;
    const double p = e8a + e8b * z16;
    const DD a = vrq::dd::two_prod(kG1.hi, z);
    const DD b = vrq::dd::two_prod(kG2.hi, z2.hi);
    const DD s = vrq::dd::two_sum(a.hi - d.hi, b.hi);
    const double lo = ((((a.lo + kG1.lo * z) + (b.lo + kG2.hi * z2.lo)) + kG2.lo * z2.hi) - d.lo) + s.lo;
    return s.hi + ((z2.hi * z) * p + lo);
}

/* G'(z) = phi(z)/Phi(z) from the series cut after z^9 (c1..c10), double:
 * c1 + z (2 c2 + z q(z)), q by Estrin's scheme.  The truncation is below
 * 7.7e-7 of G' for -1 <= z <= 1.05, enough for a slope (see the error
 * argument). */
double centre_slope(double z)
{
    const double z2 = z * z;
    const double q01 = kSlope3 + kSlope4 * z;
    const double q23 = kSlope5 + kSlope6 * z;
    const double q45 = kSlope7 + kSlope8 * z;
    const double q67 = kSlope9 + kSlope10 * z;
    const double z4 = z2 * z2;
    const double q = (q01 + q23 * z2) + (q45 + q67 * z2) * z4;
    return kG1.hi + z * (kSlope2 + z * q);
}

/* erfcx(y) = e^(y^2) erfc(y) for y > 0.46875 as a double-double from
 * Cody's coefficients: his C/D rational in double-double up to y = 1.5
 * (measured within 2.1e-17 relative of MPFR, at y = 1.5), in double from
 * 1.5 to 4, his asymptotic form (1/sqrt(pi) - P/Q(1/y^2)) / y in double
 * above.  The double forms are evaluated by Estrin's scheme (pairs, then
 * y^2, y^4, y^8), a shorter chain than Cody's Horner order; from 1.5 to 4
 * they are measured within 7.9 * 2^-53 relative (at y = 3.38), and above 4
 * ln(1 - Phi) exceeds 16 in magnitude, so a few ulps of erfcx are a
 * fraction of an ulp of the log. */
DD erfcx(double y)
{
    using namespace vrq::cody;
    using namespace vrq::dd;
    if (y > kErfcxRationalTo) {
        /* P6 w^6 + P1 w^5 + ... + P5 w over w^5 + Q1 w^4 + ... + Q5 */
        const double w = 1.0 / (y * y);
        const double w2 = w * w;
        const double w4 = w2 * w2;
        const double n = ((P[4] + P[3] * w) + (P[2] + P[1] * w) * w2) * w +
                         ((P[0] + P[5] * w) * w4) * w;
        const double d = ((Q[4] + Q[3] * w) + (Q[2] + Q[1] * w) * w2) + (Q[0] + w) * w4;
        return {(kInvSqrtPi - n / d) / y, 0.0};
    }
    if (y > kErfcxDoubleFrom) {
        /* C9 y^8 + C1 y^7 + ... + C8 over y^8 + D1 y^7 + ... + D8 */
        const double y2 = y * y;
        const double y4 = y2 * y2;
        const double n = (((C[7] + C[6] * y) + (C[5] + C[4] * y) * y2) +
                          ((C[3] + C[2] * y) + (C[1] + C[0] * y) * y2) * y4) +
                         C[8] * (y4 * y4);
        const double d = (((D[7] + D[6] * y) + (D[5] + D[4] * y) * y2) +
                          ((D[3] + D[2] * y) + (D[1] + D[0] * y) * y2) * y4) +
                         y4 * y4;
        return {n / d, 0.0};
    }
    /* Compensated Horner (Graillat, Langlois and Louvet): the running
     * value in double, the rounding error of every product and sum
     * (two_prod, two_sum) carried along in a second Horner sum; with
     * positive coefficients and y > 0 the result is within about 2^-104
     * relative plus an ulp of the error sum, as if evaluated in
     * double-double.  n = C9 y^8 + C1 y^7 + ... + C8 (Cody's numbering),
     * d = y^8 + D1 y^7 + ... + D8 (element i holds the (i+1)-th). */
    double nh = C[8];
    double nl = 0.0;
    double dh = 1.0;
    double dl = 0.0;
    for (int i = 0; i < 8; ++i) {
        const DD np = two_prod(nh, y);
        const DD ns = two_sum(np.hi, C[i]);
        nl = nl * y + (np.lo + ns.lo);
        nh = ns.hi;
        const DD dp = two_prod(dh, y);
        const DD ds = two_sum(dp.hi, D[i]);
        dl = dl * y + (dp.lo + ds.lo);
        dh = ds.hi;
    }
    const DD n = fast_two_sum(nh, nl);
    const DD d = fast_two_sum(dh, dl);
    const double qh = n.hi / d.hi;
    const DD r = add(n, neg(mul(d, qh)));
    return fast_two_sum(qh, r.hi / d.hi);
}

/* One Newton step on ln(1 - Phi(t)) = target from t >= 0.9, with
 * ln(1 - Phi(t)) = -t^2/2 - ln 2 + ln erfcx(t/sqrt 2) in double-double
 * (t^2/2 exact) and the derivative -1/R(t), R(t) = sqrt(pi/2) erfcx the
 * Mills ratio. */
double upper_tail_step(double t, DD target)
{
    const DD y = vrq::dd::mul(vrq::dd::kInvSqrt2, t);
    const DD e = erfcx(y.hi);
    /* ln erfcx at y.hi + y.lo: first-order correction with
     * (ln erfcx)'(y) = 2y - 2/(sqrt(pi) erfcx(y)). */
    const double inv_e = 1.0 / e.hi;
    const double le = vrq_log(e.hi) + (e.lo * inv_e + y.lo * (2.0 * y.hi - kTwoOverSqrtPi * inv_e));
    /* r = (-t^2/2 - l) + (le - ln 2): a = -h.hi - l.hi and b = le - ln2.hi
     * exactly (two_sum); a.hi + b.hi is the residual's high part and rounds
     * by at most 2^-53 of the residual; the low parts are added last. */
    const DD h = vrq::dd::half_square(t);
    const DD a = vrq::dd::two_sum(-h.hi, -target.hi);
    const DD b = vrq::dd::two_sum(le, -vrq::dd::kLn2.hi);
    const double lo = ((a.lo + b.lo) - (h.lo + target.lo)) - vrq::dd::kLn2.lo;
    const double r = (a.hi + b.hi) + lo;
    return t + r * (e.hi * kSqrtPiOver2);
}

/* t > 0 with t^2/2 + ln t + ln sqrt(2 pi) - ln(1 - 1/t^2 + 3/t^4) = -l,
 * the asymptotic equation of ln(1 - Phi(t)) = l truncated after t^-4:
 * with v = t^2 and u = 2(-l - ln sqrt(2 pi)) it reads
 * v = u - ln v - 2/v + 5/v^2; three fixed-point passes from v = u.  For
 * l < -160 (u > 318) ln v0 = ln u + ln(1 - x), x = ln u / u < 0.0182, takes
 * ln(1 - x) from its series through x^4 (off by below 4e-10, which moves t
 * by below 1e-12 relative), and the third pass ln v1 = ln v0 + (v1 - v0)/v0
 * to first order. */
double asymptotic_start(double l)
{
    const double u = 2.0 * (-l - vrq::dd::kLnSqrt2Pi.hi);
    const double lu = vrq_log(u);
    const double iu = 1.0 / u;
    const double x = lu * iu;
    const double v0 = u - lu;
    const double lv0 = lu - x * ((1.0 + 0.5 * x) + (x * x) * (kThird + 0.25 * x));
    /* 1/v0 = (1/u)/(1 - x) to within x^3 = 6e-6 relative */
    const double iv0 = iu * (1.0 + x * (1.0 + x));
    const double v1 = (u - lv0) - 2.0 * iv0;
    const double dv = (v1 - v0) * iv0;
    /* 2/v1 = 2/v0 (1 - dv) and 5/v1^2 = 5/v0^2 to first order in dv (below 3e-4) */
    const double v2 = ((u - (lv0 + dv)) - (2.0 * iv0) * (1.0 - dv)) + 5.0 * (iv0 * iv0);
    return vrq_sqrt(v2);
}

/* t = -Phi^-1(a) to within 1.8e-9 relative, from l = ln a for
 * -2^64 <= l <= -0.69: nd_quantile's fits on c = sqrt(-2l) - sqrt(2 ln 2)
 * (c from the exact l, so no exp or log), the asymptotic start below
 * l = -160. */
double tail_start(double l)
{
    if (l < kFitDownTo)
        return asymptotic_start(l);
    const double c = vrq_sqrt(-2.0 * l) - vrq::qfit::kC0;
    return (l > kLnFitBoundary) ? vrq::qfit::central_estrin(c) : vrq::qfit::tail_estrin(c);
}

/* -expm1(L) for -0.16 < L < 0, double-double; -L alone for |L| < 2^-60,
 * where the neglected L^2/2 changes ln q by less than 2^-61 (|ln q| > 41)
 * and its square would be subnormal (slow on some processors). */
DD minus_expm1(double L)
{
    if (L > kExpm1LinearAbove)
        return {-L, 0.0};
    /* sum of L^k/(k+3)! for k = 0..11 by Estrin's scheme, fixed order */
    const double L2 = L * L;
    const double L4 = L2 * L2;
    const double L8 = L4 * L4;
    const double f01 = kInvFact[0] + kInvFact[1] * L;
    const double f23 = kInvFact[2] + kInvFact[3] * L;
    const double f45 = kInvFact[4] + kInvFact[5] * L;
    const double f67 = kInvFact[6] + kInvFact[7] * L;
    const double f89 = kInvFact[8] + kInvFact[9] * L;
    const double fab = kInvFact[10] + kInvFact[11] * L;
    const double f03 = f01 + f23 * L2;
    const double f47 = f45 + f67 * L2;
    const double f8b = f89 + fab * L2;
    double r = (f03 + f47 * L4) + f8b * L8;
    r = r * (L2 * L);
    const DD s = vrq::dd::add(vrq::dd::add(vrq::dd::half_square(L), L), r);
    return vrq::dd::neg(s);
}

double upper(double L)
{
    const DD q = minus_expm1(L);
    /* ln q.hi = l + (q.hi - e^l)/e^l to within the error of vrq_exp(l)
     * (2^-53), below the half ulp of l itself once |l| > 1; skipped where
     * e^l would be near the subnormal range. */
    const double l = vrq_log(q.hi);
    double fix = q.lo / q.hi;
    if (q.hi >= kLogFixFrom) {
        const double w = vrq_exp(l);
        fix = fix + (q.hi - w) / w;
    }
    const DD lq = vrq::dd::two_sum(l, fix);
    /* the start needs l only, so it need not wait for the refinement */
    return upper_tail_step(tail_start(l), lq);
}

double centre(double L)
{
    const DD d = vrq::dd::add(vrq::dd::kLn2, L);
    double z;
    if (__builtin_fabs(d.hi) <= kSeriesStartBelow) {
        const double w = d.hi / kG1.hi;
        z = w + w * (w * (kB2 + w * kB3));
    } else if (d.hi < 0.0) {
        z = -tail_start(L);
    } else {
        z = tail_start(vrq_log(1.0 - vrq_exp(L))); /* 1 - p exact: p in (0.5, 0.86) */
    }
    return z - centre_residual(z, d) / centre_slope(z);
}

double far_tail(double L)
{
    const double a = -L * kFarScaleDown; /* s'^2 with s' = s 2^-64 */
    const double sh = vrq_sqrt(a);
    const DD sq = vrq::dd::two_prod(sh, sh);
    const double sl = ((a - sq.hi) - sq.lo) / (2.0 * sh);
    const double w = kFarLogShift + vrq_log(sh);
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
    if (L >= kFarTailBelow)
        return -upper_tail_step(tail_start(L), {L, 0.0});
    return far_tail(L);
}

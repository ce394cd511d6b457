/* The inverse core (internal): w with erf(w) = Y or erfc(w) = T, refined
 * from a starting value to a double-double with a proven error bound, and
 * the correctly rounded value of s k w (s = +-1, k = 1 or sqrt 2) decided
 * by a rounding test or, where it fails, by the sign of the forward function
 * at the midpoint of the two candidates.  vrq_norm_quantile, vrq_norm_isf
 * (rounded/norm_quantile.cpp), vrq_erfinv and vrq_erfcinv (rounded/erfinv.cpp)
 * are built on it; norm_quantile_dd gives z = Phi^-1(p) as a double-double
 * with its bound, before any rounding, for callers that round an expression
 * of z themselves.
 *
 * The two equations and their regions:
 *  - erf(w) = Y with 0 < Y <= 15/16 (w <= 1.31715, exact Y as yh + yl);
 *  - erfc(w) = T with 2^-1074 <= T < 1/16 (w > 1.31715, T a double).
 * Phi^-1(p) = sqrt 2 erfinv(2p - 1): Y = |2p - 1| for 1/32 <= p <= 31/32
 * (exact: 2p - 1 by Sterbenz's lemma for p >= 1/2, 1 - 2p as a two-sum
 * below), T = 2p below 1/32 and T = 2(1 - p) above 31/32 (1 - p exact).
 *
 * The step.  At a double w0 the forward function's fast path gives f(w0)
 * within eps_f relative (erf: kErfFast1Eps or kErfFastEps; erfc: the row's
 * bound), the residual r = Y - erf(w0) (or erfc(w0) - T) is formed with one
 * rounding (its high parts subtract exactly, Sterbenz), and with the
 * inverse slope s = 1/|f'(w0)| (erf' = -erfc' = (2/sqrt pi) e^(-w^2)) the
 * Newton correction D = r s and the second-order one: both equations have
 * f''/f' = -2w, so w = w0 + D + w0 D^2 leaves ((4 w0^2 + 1)/3) D^3 +
 * O(D^4) (the inverse series of integral_0^d e^(-2 w0 t - t^2) dt = D),
 * below (2 w0^2 + 1) |D|^3.  The step counts only when |D| <= 2^-38 w0
 * (else w0 <- w0 + D + w0 D^2 and the step is repeated); then |w - w*| is
 * at most
 *   eps_f f(w0) s (1 + 2^-30)       the forward value's error through s
 *   + (eps_s + 2^-51) |D|           the slope's error eps_s and the
 *                                   roundings of D, D^2, w0 D^2
 *   + (2 w0^2 + 1) |D|^3            the cubic term: 2^-93.6 w0 at w0 = 27.3
 * and the test's roundings (2^-103).  The slope: erf mode from the erf
 * row's Taylor coefficients (erf_step: eps_s < 2^-31); erfc mode s =
 * 2^e (sqrt pi / 2) exp(w0^2) = (sqrt pi / 2) exp(RN(w0^2) + RN(e ln 2))
 * (f = 2^e (hi + lo); the two rounded terms below 1100 with errors 2^-43.4
 * each, the sum's 2^-52 of a value below 3; the C library's exp within a
 * few ulps, assumed below 2^-45): eps_s < 2^-41.  In the code err = eps_f
 * (1 + 2^-20) hi s + |D| kErfSlopeErr (or kErfcSlopeErr) + 2^-90 w0 (the
 * products' roundings inside the factor; the cubic term and the test's
 * roundings inside 2^-90), and for k = sqrt 2 err_z = 1.4143 err +
 * 2^-100 |z| (sqrt 2 as a double-double, the product's low parts).
 *
 * The starting value: for Y <= 15/16 polynomials (kStartPoly, Y P(Y^2) up
 * to 3/4, and kStartMid; relative errors 2^-46.1 to 2^-48.5); for the
 * erfc equation nd_quantile's rational fits
 * (normal/quantile_fit.h) on c = sqrt(-2 ln a) - sqrt(2 ln 2) with
 * a = (1 - Y)/2 or T/2 (ln a from ln T, so that subnormal T keeps its
 * range), the C library's log and sqrt.  The bound above does
 * not rest on the starting value's accuracy: the step is repeated until
 * |D| <= 2^-38 w0 (at most 8 steps; counted by the test build where not).
 *
 * The rounding test: both ends of [v - err_z, v + err_z] round alike.
 * Where it fails at the double-double level, the two ends' roundings u < v
 * are neighbours (err_z < 2^-69 |v|), m = u + (v - u)/2 exactly as two
 * doubles, and the forward function's accurate path at m (m/sqrt 2 as the
 * sixteen exact products with 1/sqrt 2's four parts, 2^-212 relative)
 * decides: erf_fixed (within 2^-306.9 absolute) or erfc_fixed (within
 * 2^12 units of its 256-bit result, 2^-184.5 relative) against Y or T
 * placed exactly.  Both functions are monotone, so the sign of f(m) - Y
 * gives the side of m the root lies on.  An exact tie would need f(m) = Y
 * exactly for a dyadic m != 0 and a dyadic Y: for the quantile Phi(m) = p
 * (p != 1/2, which is returned as +0); erf of a nonzero algebraic point is
 * transcendental (it is a nonzero value of an E-function, Siegel-Shidlovskii)
 * but a rational multiple of sqrt pi is not excluded by that, so the code
 * does not rely on it: where |f(m) - Y| is below the accurate bound the
 * nearer candidate by the accurate value is returned and counted by the
 * test build (the tests require the count to stay 0).
 *
 * References: A. Ziv, ACM TOMS 17 (1991) 410-423; A. B. Shidlovskii,
 * Transcendental Numbers (de Gruyter 1989) ch. 3 (E-functions). */
#ifndef VRQWUERF_ROUNDED_QUANTILE_CORE_H
#define VRQWUERF_ROUNDED_QUANTILE_CORE_H

#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "platform/explog_fixed.h"
#include "normal/quantile_fit.h"
#include "rounded/erf_core.h"
#include "rounded/erfc_core.h"

#include <cmath>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
extern "C" {
extern unsigned long long vrq_test_inverse_fast1_fails;    /* first level's test failed */
extern unsigned long long vrq_test_inverse_fast_fails;     /* double-double level's test failed */
extern unsigned long long vrq_test_inverse_undecided;      /* the accurate value could not decide */
extern unsigned long long vrq_test_inverse_not_converged;  /* 8 steps without |D| <= 2^-38 w0 */
}
#define VRQ_INVERSE_COUNT(name) (++vrq_test_inverse_##name)
#else
#define VRQ_INVERSE_COUNT(name) ((void)0)
#endif

namespace vrq::rounded::quantile_core {

using vrq::dd::DD;
using std::uint64_t;

/* sqrt(pi)/2 and sqrt 2 as double-doubles (mpmath, 400 bits; the next
 * parts below 2^-110 and 2^-107 relative). */
inline constexpr double kSqrtPiHalf[2] = {0x1.c5bf891b4ef6bp-1, -0x1.618f13eb7ca89p-55};
inline constexpr double kSqrt2[2] = {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54};
inline constexpr double kLn2 = 0x1.62e42fefa39efp-1;
/* floor(sqrt(pi)/2 2^192), most significant limb first (mpmath). */
inline constexpr uint64_t kSqrtPiHalf192[3] = {0xe2dfc48da77b553cULL, 0xe1d82906aedc9c1fULL, 0xf1c90aa37b1d9296ULL};

/* Y above: the erfc equation (T = 1 - Y below 1/16). */
inline constexpr double kErfModeMax = 0.9375;
inline constexpr double kStepSlack = 0x1p-90;
inline constexpr double kEpsFactor = 1.0 + 0x1p-20;
inline constexpr double kConverged = 0x1p-38;
inline constexpr int kMaxSteps = 8;

/* The equation: erf(w) = yh + yl (erf) or erfc(w) = yh (!erf). */
struct Target {
    bool erf;
    double yh, yl;
};

/* One step's result: w = wh + wl, |w - w*| <= err when ok; final: the
 * forward value came from the double-double level (no second level left). */
struct Step {
    double wh, wl, err;
    bool ok, final;
};

/* The starting polynomial: erfinv(y) ~ y P(y^2) on |y| <= 3/4, P of degree
 * 17 interpolating erfinv(sqrt u)/sqrt u at the Chebyshev nodes of
 * [0, 9/16] (tools/gen/gen_erfinv_start.py; relative error 2^-46.1). */
inline constexpr double kStartPolyMax = 0.75;
inline constexpr double kStartPoly[18] = {
    0x1.c5bf891b4ef31p-1,  0x1.db29fb302f944p-3, 0x1.053c2bda2b753p-3,  0x1.628498d573753p-4,
    0x1.0a0eaf55de663p-4,  0x1.a89bce02e689bp-5, 0x1.51dfce6d6096fp-5,  0x1.b9e95d48a1db2p-5,
    -0x1.b3d430b6a20cep-4, 0x1.a98f0a04168c1p-1, -0x1.bac6b51ad8e95p+1, 0x1.6b2e29ab16f12p+3,
    -0x1.b799cac1ba24cp+4, 0x1.897a23a5e4d96p+5, -0x1.f7a9245e57d78p+5, 0x1.b6bb0d960801fp+5,
    -0x1.d2e41e161d857p+4, 0x1.d0dd8733a543ap+2};

/* On [3/4, 7/8] and [7/8, 15/16]: erfinv(y) ~ Q(y - centre), Q of degree 16
 * interpolating at the Chebyshev nodes (the same generator; relative errors
 * 2^-48.1 and 2^-48.5). */
inline constexpr double kStartMidCentre[2] = {0.8125, 0.90625};
inline constexpr double kStartMid[2][17] = {
    {
     0x1.dd2bc1142b60dp-1, 0x1.0e610103e5c8cp+1, 0x1.0a23c4ebf4409p+2, 0x1.c1d3071f8b47fp+3,
     0x1.af09989fff551p+5, 0x1.beb72643ded89p+7, 0x1.e572069758fd7p+9, 0x1.107c6f0ea8689p+12,
     0x1.39330300627a9p+14, 0x1.6e58a34f75542p+16, 0x1.b2c1b112aac74p+18, 0x1.0748d206b9487p+21,
     0x1.3f14c2faf8351p+23, 0x1.5cda5397e8239p+25, 0x1.abd2fc9909220p+27, 0x1.c2bc971c9c76ap+30,
     0x1.18f8f9c0929e0p+33},
    {
     0x1.2f60a38ffe1fbp+0, 0x1.ce084ae956c31p+1, 0x1.ee1a997c81c38p+3, 0x1.9ef9e8b6b5e84p+6,
     0x1.8fe5b6c6ad4a6p+9, 0x1.9f9b13d6665bdp+12, 0x1.c4ab1d9085f2ap+15, 0x1.fd1804a01a81fp+18,
     0x1.25044eab660bbp+22, 0x1.572bfa268bebep+25, 0x1.97b32818997c5p+28, 0x1.ee4aaee5ba98ep+31,
     0x1.2bc6dcc297516p+35, 0x1.47e37baf5444ap+38, 0x1.9266296504be4p+41, 0x1.a88a669d7dc89p+45,
     0x1.08c9abb23cf1dp+49}};

/* Q(t) by Estrin's scheme, 17 coefficients. */
inline double estrin17(const double *k, double t)
{
    const double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4, t16 = t8 * t8;
    double e1[8];
    for (int j = 0; j < 8; ++j)
        e1[j] = k[2 * j] + k[2 * j + 1] * t;
    const double e2[4] = {e1[0] + e1[1] * t2, e1[2] + e1[3] * t2, e1[4] + e1[5] * t2, e1[6] + e1[7] * t2};
    return ((e2[0] + e2[1] * t4) + (e2[2] + e2[3] * t4) * t8) + k[16] * t16;
}

/* The starting value for erf(w) = y, 0 < y <= 15/16: the polynomials
 * (Estrin's scheme: a short chain, no logarithm). */
inline double start_erf(double y)
{
    if (y <= kStartPolyMax) {
        const double *k = kStartPoly;
        const double u = y * y, u2 = u * u, u4 = u2 * u2, u8 = u4 * u4, u16 = u8 * u8;
        double e1[9];
        for (int j = 0; j < 9; ++j)
            e1[j] = k[2 * j] + k[2 * j + 1] * u;
        const double e2[5] = {e1[0] + e1[1] * u2, e1[2] + e1[3] * u2, e1[4] + e1[5] * u2, e1[6] + e1[7] * u2, e1[8]};
        const double e4a = e2[0] + e2[1] * u4, e4b = e2[2] + e2[3] * u4;
        return y * ((e4a + e4b * u8) + e2[4] * u16);
    }
    const int j = y <= 0.875 ? 0 : 1;
    return estrin17(kStartMid[j], y - kStartMidCentre[j]);
}

/* The starting value for erfc(w) = t, 2^-1074 <= t < 1/16 (a = t/2). */
inline double start_erfc(double t)
{
    const double ln_a = std::log(t) - kLn2;
    const double c = std::sqrt(-2.0 * ln_a) - vrq::qfit::kC0;
    const double z = ln_a <= -4.605170185988091 /* ln 0.01 */ ? vrq::qfit::tail_estrin(c) : vrq::qfit::central_estrin(c);
    return z * vrq::rounded::erfc_table::kInvSqrt2[0];
}

/* w0 + D + w0 D^2 with the bound of the header comment; s the inverse
 * slope (within slope_err relative, its roundings included), f the forward
 * value's high part, eps_f its relative bound. */
[[gnu::always_inline]] inline Step finish_step(double w0, double r, double s, double f, double eps_f, double slope_err,
                                               bool final)
{
    const double d = r * s;
    const double dd = d + w0 * (d * d);
    const DD w = vrq::dd::fast_two_sum(w0, dd);
    const double ad = __builtin_fabs(d);
    const double err = (eps_f * kEpsFactor) * (f * s) + ad * slope_err + w0 * kStepSlack;
    return {w.hi, w.lo, err, ad <= kConverged * w0, final};
}

/* erf(w) = Y at w0 (0 < w0 < 1.4375): the first level (erf_fast1, w0 >=
 * 1/8) or the double-double one.  The slope erf'(w0) without an
 * exponential: on the tables the derivative of the row's Taylor polynomial
 * cut after t^5, sum_{n<=6} n a_n t^(n-1) (the rest below 2^-31.9 of a_1 on
 * the rows below 1.4375, tools/gen's coefficients, |t| <= 1/32); below 1/8,
 * (2/sqrt pi)(1 - u + u^2/2 - u^3/6 + u^4/24), u = w0^2 <= 2^-6 (the rest
 * below u^5/120 < 2^-36.9).  With the roundings: within 2^-31 relative. */
inline constexpr double kErfSlopeErr = 0x1p-30;  /* 2^-31 and the step's 2^-51 */
inline constexpr double kErfcSlopeErr = 0x1p-40; /* 2^-41 and the step's 2^-51 */
inline constexpr double kTwoOverSqrtPi = 0x1.20dd750429b6dp+0;

template <class A, bool kFirst>
[[gnu::always_inline]] inline Step erf_step(double w0, double yh, double yl)
{
    namespace et = vrq::rounded::erf_table;
    const bool first = kFirst && w0 >= 0.125;
    const DD e = first ? vrq::rounded::erf_core::erf_fast1<A>(w0) : vrq::rounded::erf_core::erf_fast<A>(w0);
    const double eps = first ? et::kErfFast1Eps : et::kErfFastEps;
    const double r = (yh - e.hi) + (yl - e.lo);
    double fp;
    if (w0 >= 0.125) {
        const int i = static_cast<int>(w0 * 16.0);
        const double *a = et::kErfT[i - 2];
        const double t = w0 - (static_cast<double>(i) + 0.5) * 0.0625; /* exact */
        double q = A::mul_add(6.0 * a[10], t, 5.0 * a[9]);
        q = A::mul_add(q, t, 4.0 * a[8]);
        q = A::mul_add(q, t, 3.0 * a[6]);
        q = A::mul_add(q, t, 2.0 * a[4]);
        fp = A::mul_add(q, t, a[2]);
    } else {
        const double u = w0 * w0;
        const double q = A::mul_add(A::mul_add(A::mul_add(u, -1.0 / 24.0, 1.0 / 6.0), u, -0.5), u, 1.0);
        fp = kTwoOverSqrtPi * A::mul_add(-u, q, 1.0);
    }
    return finish_step(w0, r, 1.0 / fp, e.hi, eps, kErfSlopeErr, !first);
}

/* erfc(w) = t at w0 (1 < w0 < 27.3): the row's first level or the
 * double-double one.  f = 2^e (hi + lo); the residual (f - t) 2^-e =
 * (hi - t 2^-e) + lo, t 2^-e formed in two exact scalings. */
template <class A, bool kFirst>
[[gnu::always_inline]] inline Step erfc_step(double w0, double t)
{
    const vrq::rounded::erfc_core::Approx f = vrq::rounded::erfc_core::erfc_fast<A, kFirst>(w0, 0.0);
    const double tp = (t * 0x1p600) * vrq::rounded::pow2(-f.e - 600);
    const double r = (f.hi - tp) + f.lo;
    const double s = kSqrtPiHalf[0] * std::exp(w0 * w0 + static_cast<double>(f.e) * kLn2);
    return finish_step(w0, r, s, f.hi, f.eps, kErfcSlopeErr, !kFirst);
}

template <class A, bool kFirst>
[[gnu::always_inline]] inline Step step(const Target &t, double w0)
{
    return t.erf ? erf_step<A, kFirst>(w0, t.yh, t.yl) : erfc_step<A, kFirst>(w0, t.yh);
}

/* The first level's step repeated from w0 until it counts (|D| <= 2^-38 w0);
 * *w0 is left at the argument of the last step. */
template <class A>
[[gnu::always_inline]] inline Step converge(const Target &t, double *w0)
{
    Step s = step<A, true>(t, *w0);
    for (int k = 1; !s.ok; ++k) {
        if (k == kMaxSteps) {
            VRQ_INVERSE_COUNT(not_converged);
            break;
        }
        *w0 = t.erf ? std::fmin(std::fmax(s.wh, 0x1p-110), 1.4) : std::fmin(std::fmax(s.wh, 1.0), 27.25);
        s = step<A, true>(t, *w0);
    }
    return s;
}

/* v = k w (k = sqrt 2 when scaled, else 1) as vh + vl with its bound. */
template <class A>
[[gnu::always_inline]] inline Step scale(const Step &s, bool scaled)
{
    if (!scaled)
        return s;
    const DD p = A::two_prod(s.wh, kSqrt2[0]);
    const double lo = p.lo + (s.wh * kSqrt2[1] + s.wl * kSqrt2[0]);
    return {p.hi, lo, 1.4143 * s.err + p.hi * 0x1p-100, s.ok, s.final};
}

/* Ziv's test on vh + vl within err: *u, *v the two ends' roundings. */
[[gnu::always_inline]] inline bool round_test(const Step &s, double *u, double *v)
{
    *u = s.wh + (s.wl - s.err);
    *v = s.wh + (s.wl + s.err);
    return *u == *v;
}

/* The sign of f(m) - target at m = k (mh + ml) (k as above, m > 0), +1 or
 * -1; where the accurate bound cannot decide, the accurate value's sign
 * (counted).  The products with 1/sqrt 2's parts are exact (Dekker's, the
 * same pairs as with fused multiply-add; no error term underflows). */
inline int accurate_side(const Target &t, double mh, double ml, bool scaled)
{
    namespace ec = vrq::rounded::erfc_core;
    double parts[16];
    int n = 2;
    parts[0] = mh;
    parts[1] = ml;
    if (scaled) {
        n = 16;
        for (int k = 0; k < 4; ++k) {
            const DD a = vrq::dd::two_prod(mh, vrq::rounded::erfc_table::kInvSqrt2[k]);
            const DD b = vrq::dd::two_prod(ml, vrq::rounded::erfc_table::kInvSqrt2[k]);
            parts[2 * k] = a.hi;
            parts[2 * k + 1] = a.lo;
            parts[8 + 2 * k] = b.hi;
            parts[9 + 2 * k] = b.lo;
        }
    }
    if (t.erf) {
        /* X - Y within kErfFixedErrUnits, plus the argument's 2^-212
         * relative through erf' <= 1.13: 2^-211 absolute (w <= 1.32). */
        uint64_t X[6], Y[6] = {0, 0, 0, 0, 0, 0}, D[6];
        vrq::rounded::erf_core::erf_fixed(parts, n, X);
        ec::fx_add_double(Y, t.yh);
        ec::fx_add_double(Y, t.yl); /* exact: Y's bits lie above 2^-320 */
        vrq_fixed::sub_n<6>(D, X, Y);
        const bool neg = ec::fx_neg_p(D);
        if (neg)
            ec::fx_neg(D);
        const uint64_t thr[6] = {0, 0, 0, 0, scaled ? (1ULL << 45) : 0, vrq::rounded::erf_core::kErfFixedErrUnits};
        if (vrq_fixed::cmp_n<6>(D, thr) <= 0)
            VRQ_INVERSE_COUNT(undecided);
        return neg ? -1 : 1;
    }
    /* erfc: Q 2^e within 2^12 units of Q (2^-201 relative more from the
     * argument: below 1 unit); T = tm 2^tq placed at 2^e exactly. */
    uint64_t Q[4], T[4] = {0, 0, 0, 0}, D[4];
    const int e = ec::erfc_fixed(parts, n, Q);
    {
        const uint64_t bits = to_bits(t.yh);
        const int biased = static_cast<int>(bits >> 52);
        const uint64_t tm = (bits & 0x000fffffffffffffULL) | (biased != 0 ? 0x0010000000000000ULL : 0);
        const int sh = (biased != 0 ? biased : 1) - 1075 - e; /* T 2^-e = tm 2^sh, 120 < sh < 200 */
        const int limb = sh / 64, b = sh % 64;
        T[3 - limb] = tm << b;
        if (b != 0 && limb < 3)
            T[2 - limb] = tm >> (64 - b);
    }
    const bool neg = vrq_fixed::sub_n<4>(D, Q, T) != 0;
    if (neg) {
        const uint64_t zero[4] = {0, 0, 0, 0};
        vrq_fixed::sub_n<4>(D, zero, D);
    }
    const uint64_t thr[4] = {0, 0, 0, 8192};
    if (vrq_fixed::cmp_n<4>(D, thr) <= 0)
        VRQ_INVERSE_COUNT(undecided);
    return neg ? -1 : 1;
}

/* u < v neighbours: the one on the root's side of their midpoint.  f(m) >
 * target puts the root below m for erf (increasing), above it for erfc. */
[[gnu::noinline]] inline double solve_accurate(const Target &t, double u, double v, bool scaled)
{
    const int side = accurate_side(t, u, (v - u) * 0.5, scaled);
    return (side > 0) == t.erf ? u : v;
}

/* RN(k w*) for the root w* > 0 of the target from the start w0, k = sqrt 2
 * when scaled: the first level, the double-double level, then the
 * accurate side of the midpoint. */
template <class A>
[[gnu::always_inline]] inline double solve(const Target &t, double w0, bool scaled)
{
    Step s = converge<A>(t, &w0);
    double u, v;
    if (round_test(scale<A>(s, scaled), &u, &v)) [[likely]]
        return u;
    VRQ_INVERSE_COUNT(fast1_fails);
    if (!s.final) {
        s = step<A, false>(t, w0);
        if (!s.ok)
            VRQ_INVERSE_COUNT(not_converged);
        if (round_test(scale<A>(s, scaled), &u, &v)) [[likely]]
            return u;
    }
    VRQ_INVERSE_COUNT(fast_fails);
    return solve_accurate(t, u, v, scaled);
}

/* The accurate decision alone around a candidate c > 0 (for the tests):
 * the neighbour above when the root lies above the midpoint to it, the one
 * below when it lies below the midpoint to that, else c. */
inline double decide_around(const Target &t, double c, bool scaled)
{
    const double up = from_bits(to_bits(c) + 1), down = from_bits(to_bits(c) - 1);
    const int su = accurate_side(t, c, (up - c) * 0.5, scaled);
    if (t.erf ? su < 0 : su > 0)
        return up;
    const int sd = accurate_side(t, down, (c - down) * 0.5, scaled);
    if (t.erf ? sd > 0 : sd < 0)
        return down;
    return c;
}

/* Phi^-1(p) for 0 < p < 1, p != 1/2: the equation, its start and the sign
 * (the region boundaries of the header comment). */
struct Quantile {
    Target t;
    double w0;
    bool negative;
};

inline Quantile quantile_target(double p)
{
    constexpr double kTail = 0.03125;
    if (p > 0.5) {
        const double q = 1.0 - p; /* exact */
        if (q >= kTail) {
            const double y = 2.0 * p - 1.0; /* exact */
            return {{true, y, 0.0}, start_erf(y), false};
        }
        return {{false, 2.0 * q, 0.0}, start_erfc(2.0 * q), false};
    }
    if (p >= kTail) {
        const DD y = vrq::dd::two_sum(1.0, -2.0 * p); /* exact */
        return {{true, y.hi, y.lo}, start_erf(y.hi), true};
    }
    return {{false, 2.0 * p, 0.0}, start_erfc(2.0 * p), true};
}

/* z = Phi^-1(p) ~ *zh + *zl with |*zh + *zl - z| <= *eps |*zh|, for
 * 0 < p < 1, p != 1/2, before any rounding: the first level's bound
 * (kFirst; about 2^-57) or the double-double level's (about 2^-69 to
 * 2^-71).  False where the refinement did not settle (never seen; the
 * bound does not hold then). */
template <class A, bool kFirst>
[[gnu::always_inline]] inline bool norm_quantile_dd(double p, double *zh, double *zl, double *eps)
{
    Quantile q = quantile_target(p);
    Step s = converge<A>(q.t, &q.w0);
    if (!kFirst && !s.final)
        s = step<A, false>(q.t, q.w0);
    const Step z = scale<A>(s, true);
    *zh = q.negative ? -z.wh : z.wh;
    *zl = q.negative ? -z.wl : z.wl;
    *eps = (z.err / z.wh) * kEpsFactor; /* rounded up by the factor */
    return s.ok;
}

/* RN(Phi^-1(p)) for 0 < p < 1, p != 1/2. */
template <class A>
[[gnu::always_inline]] inline double norm_quantile_rn(double p)
{
    const Quantile q = quantile_target(p);
    const double z = solve<A>(q.t, q.w0, true);
    return q.negative ? -z : z;
}

} // namespace vrq::rounded::quantile_core

#endif

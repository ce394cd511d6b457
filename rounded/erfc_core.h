/* The erfc core (internal): erfc(z) for z >= 0 given as an unevaluated sum
 * of doubles, its fast levels and its accurate path, for the routines of the
 * rounded family that evaluate erfc, Phi or their logarithms at arguments
 * beyond one double (rounded/erfc.cpp derives every bound quoted here).
 *
 *  - Fast path (templates over the arithmetic policy, always inlined into
 *    each instance of the caller): erfc_fast<A, kFirst>(z0, z1) gives
 *    erfc(z0 + z1) = 2^e (hi + lo) within the row's relative bound eps (the
 *    first, cheaper level when kFirst, else the double-double one), for
 *    0 <= z0 < 28 and |z1| <= 2^-52 z0 (or z1 = 0).  Its pieces: one_plus_sq
 *    (1 + z^2 = s + vl within 2^-93.7) and g_fast (G(z) = e^(1 + z^2)
 *    erfc(z) = gh + gl, relative error below the row's eps, which bounds G's
 *    own error with room: it includes the exponential's and the product's).
 *    round_scaled and round_complement are the rounding tests of erfc and of
 *    2 - erfc.  erfc_central_eval<A, kLow>(z0, z1, complement): the central
 *    level, 1 - erf(z) (z0 < 2) or 1 + erf(z) (z0 < kErfOneFrom) from
 *    vrq_erf's tables without an exponential, hi + lo with its row's bound
 *    (rounded/erfc_central_bound.h); erfc_central: its rounding test.
 *  - Accurate path (integer arithmetic, the same for every instance), z as
 *    parts[0] + ... + parts[n-1] >= 0, z < 27.3, parts[0] + parts[1] a
 *    double approximation of it:
 *     erfc_scaled_fixed: F(z) = e^(z^2) erfc(z) in signed fixed point (six
 *       limbs, 64 integer and 320 fraction bits) within 2^-252 relative, and
 *       z itself in the same format (each part truncated: n units);
 *     erfc_fixed: erfc(z) = Q 2^e (Q a 256-bit integer, 2^186 <= Q < 2^194)
 *       within 2^-184.5 relative, below 2^12 units of Q;
 *     erfc_accurate: RN(2^d erfc(z)) or RN(2^d (2 - erfc(z))), d = 0 or -1,
 *       with *inconclusive set when its own rounding test fails (the rounded
 *       value is returned anyway).
 * The non-inline functions live in an inline namespace named after the
 * build (the library or the test build with its counters), so that a
 * program linking both gets two distinct sets. */
#ifndef VRQWUERF_ROUNDED_ERFC_CORE_H
#define VRQWUERF_ROUNDED_ERFC_CORE_H

#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "platform/explog_fixed.h"
#include "rounded/erfc_table.h"
#include "rounded/erfc_central_bound.h"
#include "rounded/erf_table.h"
#include "rounded/exp_neg.h"

#include <cstddef>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
#define VRQ_ERFC_CORE_BUILD hooks
#else
#define VRQ_ERFC_CORE_BUILD lib
#endif

namespace vrq::rounded::erfc_core {

using vrq::dd::DD;
using std::uint64_t;
using u128 = unsigned __int128;
namespace tb = vrq::rounded::erfc_table;

inline constexpr uint64_t kAbsMask = 0x7fffffffffffffffULL;

/* ---- fast path ---- */

/* The row of kErfcT holding z0 (0 <= z0 < 28) and its centre x0 (0 for
 * the first row: z0 - x0 is exact by Sterbenz's lemma only for z0 >= x0/2). */
[[gnu::always_inline]] inline const double *g_row(double z0, double *x0)
{
    if (z0 < 2.0) {
        const int i = static_cast<int>(z0 * 16.0);
        *x0 = i == 0 ? 0.0 : (static_cast<double>(i) + 0.5) * 0.0625; /* z0 - x0 exact */
        return tb::kErfcT[i];
    }
    const int k = static_cast<int>(to_bits(z0) >> 52) - 1023; /* 1 .. 4 */
    const double base = pow2(k), w = pow2(k - 4);
    const int j = static_cast<int>((z0 - base) * pow2(4 - k)); /* exact */
    *x0 = base + (static_cast<double>(j) + 0.5) * w;
    return tb::kErfcT[16 + 16 * k + j];
}

/* G(x0 + th + tl) ~ hi + lo on the row a, the double-double evaluation
 * (relative error below the row's share of a[21]; at most 2^-69.05: the
 * generator's bound for exactly these operations). */
template <class A>
[[gnu::always_inline]] inline DD g_eval2(const double *a, DD tt)
{
    using vrq::dd::two_sum;
    const double th = tt.hi;
    double q = a[19];
    for (int n = 18; n >= 8; --n) /* a_14 .. a_4 */
        q = A::mul_add(q, th, a[n]);
    double yh = q, yl = 0.0;
    for (std::ptrdiff_t n = 3; n >= 0; --n) {
        const DD p = A::two_prod(yh, th);
        const double l = A::mul_add(yl, th, p.lo) + a[2 * n + 1];
        const DD s = two_sum(p.hi, a[2 * n]);
        yh = s.hi;
        yl = s.lo + l;
    }
    const double d = A::mul_add(th, A::mul_add(th, A::mul_add(th, 4.0 * a[8], 3.0 * a[6]), 2.0 * a[4]), a[2]); /* ~ P'(th) */
    return {yh, yl + tt.lo * d};
}

/* The first, cheaper evaluation (the row's share of a[20]; at most
 * 2^-56.53): the polynomial cut at degree 11 (a short dependency chain),
 * a_2..a_11 (hi parts) by Horner in double, a_1h th exact,
 * a_0h + a_1h th by fast_two_sum (|a_0h| >= |a_1h th|, checked by the
 * generator), the low parts and tl a_1h gathered in double. */
template <class A>
[[gnu::always_inline]] inline DD g_eval1(const double *a, DD tt)
{
    const double th = tt.hi;
    double q = a[15];
    for (int n = 14; n >= 8; --n) /* a_10 .. a_4 */
        q = A::mul_add(q, th, a[n]);
    q = A::mul_add(q, th, a[6]); /* a_3 */
    q = A::mul_add(q, th, a[4]); /* a_2 */
    const DD p = A::two_prod(a[2], th);
    const DD s = vrq::dd::fast_two_sum(a[0], p.hi);
    const double r1 = A::mul_add(th, q, a[3]);
    const double r2 = A::mul_add(th, r1, (a[1] + p.lo) + tt.lo * a[2]);
    return {s.hi, s.lo + r2};
}

/* erfc(z0 + z1) ~ 2^e (hi + lo), hi in [1, 2), |lo| <= 2^-53 hi, with
 * relative error below eps (the row's bound, the rounding test's margin
 * included). */
struct Approx {
    double hi, lo;
    int e;
    double eps;
};

template <class A, bool kFirst>
[[gnu::always_inline]] inline Approx erfc_fast(double z0, double z1)
{
    using vrq::dd::fast_two_sum;
    using vrq::dd::two_sum;
    const DD zz = A::two_prod(z0, z0);
    const DD s1 = two_sum(1.0, zz.hi);
    const DD v = fast_two_sum(s1.hi, (s1.lo + zz.lo) + (2.0 * z0) * z1);
    const vrq::rounded::ExpNeg x = vrq::rounded::exp_neg_fast(v.hi, v.lo);
    double x0;
    const double *a = g_row(z0, &x0);
    const DD tt = two_sum(z0 - x0, z1); /* z0 - x0 exact */
    const DD g = kFirst ? g_eval1<A>(a, tt) : g_eval2<A>(a, tt);
    const DD p = A::two_prod(x.hi, g.hi);
    const double cross = x.lo * g.hi + (x.hi + x.lo) * g.lo;
    const DD r = fast_two_sum(p.hi, p.lo + cross);
    const int j = static_cast<int>(to_bits(r.hi) >> 52) - 1023;
    const double sc = pow2(-j);
    return {r.hi * sc, r.lo * sc, static_cast<int>(x.k >> 9) + j, a[kFirst ? 20 : 21]};
}

/* RN(2^e (hi + lo)) for hi in [1, 2), |lo| <= 2^-52, relative error of hi +
 * lo below eps (with 2^-100 for the test's own roundings), 2^e (hi + lo) >
 * 2^-1076; false when the test cannot decide.  Normal results: RN(lo -+
 * hi eps) moves by at most 2^-102 hi.  Subnormal results as in exp_neg_round:
 * with s = 2^(e + 1022), W = s (hi + lo) < 1, the result is 2^-1022 (RN(1 +
 * W) - 1); a = RN(1 + wh), b = (1 - a) + wh exact, c = RN(b + wl); W's error
 * 2 eps s, the roundings of c and of c -+ E below 2^-106 + 2^-103 s each:
 * E = 4 eps s + 2^-103 covers them. */
[[gnu::always_inline]] inline bool round_scaled(double hi, double lo, int e, double eps, double *out)
{
    if (e > -1022 || (e == -1022 && hi + lo >= 1.0)) [[likely]] {
        const double err = hi * eps;
        const double u = hi + (lo - err), v = hi + (lo + err);
        if (u != v)
            return false;
        *out = u * pow2(e);
        return true;
    }
    const double s = pow2(e + 1022);
    const double wh = hi * s, wl = lo * s; /* exact */
    const double a = 1.0 + wh;
    const double b = (1.0 - a) + wh;
    const double c = b + wl;
    const double E = 4.0 * eps * s + 0x1p-103;
    const double u = a + (c - E), v = a + (c + E);
    if (u != v)
        return false;
    *out = (u - 1.0) * 0x1p-1022; /* exact */
    return true;
}

/* RN(2^d (2 - E)) for E = 2^e (hi + lo) = erfc(|z|) in [2^-53, 1] within eps
 * relative, d = 0 or -1.  (dh, dl) = fast_two_sum(2, -Eh), l = RN(dl - El):
 * error eps E + 2^-104 <= (eps + 2^-104) dh, dh >= 1. */
[[gnu::always_inline]] inline bool round_complement(const Approx &f, int d, double eps, double *out)
{
    const double sc = pow2(f.e);
    const DD t = vrq::dd::fast_two_sum(2.0, -(f.hi * sc));
    const double l = t.lo - f.lo * sc;
    const double err = t.hi * eps;
    const double u = t.hi + (l - err), v = t.hi + (l + err);
    if (u != v)
        return false;
    *out = u * pow2(d);
    return true;
}

/* The central level: RN(2^d erfc(z)) (complement false) or RN(2^d (2 -
 * erfc(z))) (true) for z = z0 + z1, 0 <= z0 < kErfOneFrom, |z1| <= 2^-52
 * z0 (z1 = 0 unless kLow), d = 0 or -1, from vrq_erf's tables without an
 * exponential.  z0 < 1/8: erf(z) = z S(z^2) on kErfSmall, s_1..s_8 by
 * Horner in double on u = RN(z0^2), s_0 z0 exact, z1 through s_0 + 3 s_1 u.
 * Otherwise erf(z) on the row i/16 <= z0 < (i+1)/16 by erf_fast1's
 * Taylor polynomial at x0 = (i + 1/2)/16, t = z0 - x0 exact, z1 through the
 * derivative a_1 + 2 a_2 t + 3 a_3 t^2 + 4 a_4 t^3; erf ~ a_0h + p.hi + r2
 * with p = a_1h t exact.  erfc: (1 - a_0h) by fast_two_sum, minus p.hi by
 * fast_two_sum (exact; |1 - a_0h| >= |p.hi| on every row the bound table
 * allows), the rest gathered in lo; 2 - erfc: a_0h + p.hi, then 1 + that,
 * both exact.  The row's bound (tools/gen/gen_erfc_central_bound.py,
 * rounded/erfc_central_bound.h: every rounding of these operations, the
 * Taylor remainder, the coefficients' rounding, z1's terms, the
 * cancellation 1 - erf measured against the least erfc on the row, the
 * test's own roundings and Phi's argument error) is 2^-59.81 (z0 < 1/8),
 * then 2^-62.2 to 2^-56.9 for erfc on z0 < 2, and below 2^-60.0 for 2 -
 * erfc (erfc_central_eval gives hi + lo and the bound; erfc_central the
 * rounded result, or false, and the caller's next level, when its test
 * cannot decide). */
struct Central {
    double hi, lo, eps;
};

template <class A, bool kLow>
[[gnu::always_inline]] inline Central erfc_central_eval(double z0, double z1, bool complement)
{
    namespace et = vrq::rounded::erf_table;
    namespace cb = vrq::rounded::erfc_central_bound;
    using vrq::dd::fast_two_sum;
    if (z0 < 0.125) {
        const double *s = et::kErfSmall;
        const double u = z0 * z0;
        double q = s[11];
        for (int n = 10; n >= 6; --n) /* s_7 .. s_3 */
            q = A::mul_add(q, u, s[n]);
        q = A::mul_add(q, u, s[4]); /* s_2 */
        q = A::mul_add(q, u, s[2]); /* s_1 */
        const DD p = A::two_prod(z0, s[0]);
        double l = A::mul_add(z0, s[1], (z0 * u) * q);
        if constexpr (kLow)
            l = A::mul_add(z1, A::mul_add(u, 3.0 * s[2], s[0]), l);
        const double m = p.lo + l;
        const DD c = fast_two_sum(1.0, complement ? p.hi : -p.hi);
        return {c.hi, complement ? c.lo + m : c.lo - m, cb::kSmallEps[complement ? 1 : 0]};
    }
    const int i = static_cast<int>(z0 * 16.0);
    const double *a = et::kErfT[i - 2];
    const double t = z0 - (static_cast<double>(i) + 0.5) * 0.0625; /* exact */
    double q = a[17];
    for (int n = 16; n >= 8; --n) /* a_12 .. a_4 */
        q = A::mul_add(q, t, a[n]);
    q = A::mul_add(q, t, a[6]); /* a_3 */
    q = A::mul_add(q, t, a[4]); /* a_2 */
    const DD p = A::two_prod(a[2], t);
    const double r1 = A::mul_add(t, q, a[3]);
    double l = a[1] + p.lo;
    if constexpr (kLow) {
        const double dv = A::mul_add(t, A::mul_add(t, A::mul_add(t, 4.0 * a[8], 3.0 * a[6]), 2.0 * a[4]), a[2]);
        l = A::mul_add(z1, dv, l);
    }
    const double r2 = A::mul_add(t, r1, l);
    double hi, lo;
    if (!complement) {
        const DD c = fast_two_sum(1.0, -a[0]);
        const DD s = fast_two_sum(c.hi, -p.hi);
        hi = s.hi;
        lo = (s.lo + c.lo) - r2;
    } else {
        const DD e = fast_two_sum(a[0], p.hi);
        const DD f = fast_two_sum(1.0, e.hi);
        hi = f.hi;
        lo = f.lo + (e.lo + r2);
    }
    return {hi, lo, cb::kEps[i - 2][complement ? 1 : 0]};
}

/* The central level's rounding test: hi + lo within eps relative (the
 * test's own roundings inside eps), the result at least 2^-6, so 2^d times
 * it is exact. */
template <class A, bool kLow>
[[gnu::always_inline]] inline bool erfc_central(double z0, double z1, bool complement, int d, double *out)
{
    const Central f = erfc_central_eval<A, kLow>(z0, z1, complement);
    const double err = f.hi * f.eps;
    const double u = f.hi + (f.lo - err), v = f.hi + (f.lo + err);
    if (u != v)
        return false;
    *out = u * pow2(d);
    return true;
}

/* 1 + z^2 = s + vl for z = z0 + z1 (erfc_fast's first steps): error below
 * 2^-93.7 absolute, |vl| <= 2^-44. */
template <class A>
[[gnu::always_inline]] inline DD one_plus_sq(double z0, double z1)
{
    const DD zz = A::two_prod(z0, z0);
    const DD s1 = vrq::dd::two_sum(1.0, zz.hi);
    return vrq::dd::fast_two_sum(s1.hi, (s1.lo + zz.lo) + (2.0 * z0) * z1);
}

/* G(z0 + z1) = gh + gl (erfc_fast's evaluation of G, the same operations)
 * and in *eps the row's bound (of erfc_fast as a whole, so of G's own
 * relative error with room). */
template <class A, bool kFirst>
[[gnu::always_inline]] inline DD g_fast(double z0, double z1, double *eps)
{
    double x0;
    const double *a = g_row(z0, &x0);
    const DD tt = vrq::dd::two_sum(z0 - x0, z1); /* z0 - x0 exact */
    *eps = a[kFirst ? 20 : 21];
    return kFirst ? g_eval1<A>(a, tt) : g_eval2<A>(a, tt);
}

/* ---- accurate path: signed fixed point, six limbs (most significant
 * first; the first the integer part, 320 fraction bits), two's complement
 * modulo 2^384. ---- */
constexpr int kL = 6;
using Fx = uint64_t[kL];

inline bool fx_neg_p(const uint64_t *a) { return (a[0] >> 63) != 0; }

inline void fx_neg(uint64_t *a)
{
    uint64_t carry = 1;
    for (int k = kL - 1; k >= 0; --k) {
        const u128 t = static_cast<u128>(~a[k]) + carry;
        a[k] = static_cast<uint64_t>(t);
        carry = static_cast<uint64_t>(t >> 64);
    }
}

/* a += d (signed), d finite with |d| < 2^63: its bits below 2^-320 are
 * dropped (truncated toward zero in magnitude). */
inline void fx_add_double(uint64_t *a, double d)
{
    const uint64_t bits = to_bits(d) & kAbsMask;
    if (bits == 0)
        return;
    const int biased = static_cast<int>(bits >> 52);
    const uint64_t m = (bits & 0x000fffffffffffffULL) | (biased != 0 ? 0x0010000000000000ULL : 0);
    const int sh = (biased != 0 ? biased : 1) - 1075 + 320; /* |d| 2^320 = m 2^sh */
    Fx t = {0, 0, 0, 0, 0, 0};
    if (sh <= -64)
        return;
    if (sh < 0) {
        t[kL - 1] = m >> (-sh);
    } else {
        const int limb = sh / 64, b = sh % 64; /* from the least significant */
        t[kL - 1 - limb] = m << b;
        if (b != 0 && limb + 1 < kL)
            t[kL - 2 - limb] = m >> (64 - b);
    }
    if (d < 0)
        vrq_fixed::sub_n<kL>(a, a, t);
    else
        vrq_fixed::add_n<kL>(a, a, t);
}

/* r = floor(|a| |b| 2^-320) with the sign of a b (magnitudes below 2^63). */
inline void fx_mul(uint64_t *r, const uint64_t *a, const uint64_t *b)
{
    Fx x, y;
    for (int k = 0; k < kL; ++k) {
        x[k] = a[k];
        y[k] = b[k];
    }
    const bool neg = fx_neg_p(x) != fx_neg_p(y);
    if (fx_neg_p(x))
        fx_neg(x);
    if (fx_neg_p(y))
        fx_neg(y);
    uint64_t p[2 * kL] = {};
    for (int i = kL - 1; i >= 0; --i) {
        u128 carry = 0;
        for (int j = kL - 1; j >= 0; --j) {
            const u128 t = static_cast<u128>(x[i]) * y[j] + p[i + j + 1] + carry;
            p[i + j + 1] = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
        p[i] = static_cast<uint64_t>(carry);
    }
    for (int k = 0; k < kL; ++k)
        r[k] = p[k + 1];
    if (neg)
        fx_neg(r);
}

/* a = (a m) >> sh for a small m, then divided by dv (>= 1): each step
 * truncates (one unit of 2^-320 each), on the magnitude. */
inline void fx_scale(uint64_t *a, uint64_t m, int sh, uint64_t dv)
{
    const bool neg = fx_neg_p(a);
    if (neg)
        fx_neg(a);
    u128 carry = 0;
    for (int k = kL - 1; k >= 0; --k) {
        const u128 t = static_cast<u128>(a[k]) * m + carry;
        a[k] = static_cast<uint64_t>(t);
        carry = t >> 64;
    }
    if (sh > 0) {
        for (int k = kL - 1; k > 0; --k)
            a[k] = (a[k] >> sh) | (a[k - 1] << (64 - sh));
        a[0] >>= sh;
    }
    if (dv > 1) {
        u128 rem = 0;
        for (int k = 0; k < kL; ++k) {
            const u128 cur = (rem << 64) | a[k];
            a[k] = static_cast<uint64_t>(cur / dv);
            rem = cur % dv;
        }
    }
    if (neg)
        fx_neg(a);
}

inline namespace VRQ_ERFC_CORE_BUILD {

/* F(z) = e^(z^2) erfc(z) in fixed point within 2^-252 relative, and Z = z
 * (the parts truncated, one unit of 2^-320 each). */
void erfc_scaled_fixed(const double *parts, int n, uint64_t F[kL], uint64_t Z[kL]);

/* erfc(z) = Q 2^e within 2^-184.5 relative (below 2^12 units of Q); returns e. */
int erfc_fixed(const double *parts, int n, uint64_t Q[4]);

/* RN(2^d erfc(z)) (complement false) or RN(2^d (2 - erfc(z))) (true). */
double erfc_accurate(const double *parts, int n, bool complement, int d, bool *inconclusive);

} // namespace VRQ_ERFC_CORE_BUILD

} // namespace vrq::rounded::erfc_core

#endif

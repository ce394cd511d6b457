/* vrq_norm_pdf: phi(x) = e^(-x^2/2) / sqrt(2 pi), correctly rounded to
 * nearest (ties to even) for every double, subnormal results included.
 *
 * Method.  phi(x) = e^-V with V = x^2/2 + C, C = ln sqrt(2 pi).
 *  - x^2/2 = H + L exactly: H = RN(|x| (|x|/2)), L its exact remainder (a
 *    fused multiply-add or Dekker's product, rounded/arith.h).
 *  - V = s + vl: s + s' = H + Ch exactly (two-sum), vl = RN(RN(s' + L) +
 *    Cl); relative error below 2^-103.8 (norm_log_pdf.cpp derives the same
 *    sum), so absolute below 2^-94.3 for V < 745.2.
 *  - e^-V as cr_exp's fast path does e^x (platform/cr_exp.cpp, with its
 *    tables: 2^(j/512) to 26 bits, e^r - 1 - r of degree 5), the low part vl
 *    entering the reduced argument r: e^-V ~ 2^e (hi + lo) with relative
 *    error below 2^-71.82; if both ends of hi + lo -+ 2^-70.41 round alike,
 *    that is the result (results below 2^-1022 rounded at the subnormal
 *    quantum directly, as cr_exp does).
 *  - Otherwise (on random arguments about 4 times in 10^6 calls; measured by
 *    tests/rounded) the accurate path: V in 192-bit fixed point (H, L and C
 *    truncated at 2^-192), K = floor(V/ln 2) + 1, r' = K ln 2 - V in
 *    [0, ln 2], e^r' by cr_exp's fixed-point series, phi = 2^-K e^r' with
 *    relative error below 2^-187.6, rounded once (subnormals included).  Its
 *    own rounding test (the ends of the error interval round alike) has
 *    never failed; if it did, the rounded value is returned and a test
 *    build counts the case.
 * The exact x^2/2 matters: near |x| = 38, rounding x^2 alone would move phi
 * by up to 2^-44 relative.
 *
 * Edges: +-0 give RN(1/sqrt(2 pi)) = 0x1.9884533d43651p-2; |x| >= 38.580...
 * (kPdfZeroFrom) and +-inf give +0; NaN gives NaN (quiet).  No invalid,
 * divide-by-zero or overflow flag.
 *
 * Accuracy: correctly rounded; 0 misrounded among 1.3 10^6 arguments
 * checked with MPFR (tests/rounded: sweeps, probes, reference files).  The
 * largest error of the fast path's approximation found is 2^-72.79 (bound
 * 2^-71.82); its rounding test failed 9 times in 2 10^6 random arguments.
 *
 * References: T. J. Dekker, Numer. Math. 18 (1971) 224-242; A. Ziv, ACM TOMS
 * 17 (1991) 410-423 (fast path, rounding test, accurate path). */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "platform/exp_tables.h"
#include "platform/explog_fixed.h"
#include "platform/explog_fixed_consts.h"
#include "rounded/norm_consts.h"
#include <vrqwuerf/rounded.h>

#include <bit>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* Test-only build (tests/rounded compiles this file a second time with this
 * macro): no public entry point; both instances, both paths and counters of
 * the fast path's and the accurate path's failed rounding tests. */
extern "C" {
unsigned long long vrq_test_pdf_fast_fails = 0;
unsigned long long vrq_test_pdf_accurate_fails = 0;
}
#define VRQ_PDF_COUNT_FAST() (++vrq_test_pdf_fast_fails)
#define VRQ_PDF_COUNT_ACCURATE() (++vrq_test_pdf_accurate_fails)
#else
#define VRQ_PDF_COUNT_FAST() ((void)0)
#define VRQ_PDF_COUNT_ACCURATE() ((void)0)
#endif

namespace {

using namespace vrq_exp_tables;
using vrq::dd::DD;
using std::int64_t;
using std::uint64_t;

constexpr double kShift = 0x1.8p52;   /* v + kShift rounds v to an integer */
constexpr double kSplit27 = 0x1.8p25; /* (r + kSplit27) - kSplit27: r rounded to a multiple of 2^-27 */

/* Absolute error bound for hi + lo in [0.9993, 2), rounding test included:
 * 2^-70.54 < kFastErr = 2^-70.41 (derivation at pdf_fast). */
constexpr double kFastErr = 0x1.8p-71;

/* The accurate path's error bound in units of 2^-192 of the fixed-point
 * 1 + f in [1, 2]: 2^-187.6 relative is below 21.2 units. */
constexpr std::uint64_t kAccErrUnits = 32;

inline double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
inline uint64_t to_bits(double d) { return std::bit_cast<uint64_t>(d); }

/* 2^e as a double, -1022 <= e <= 1023. */
inline double pow2(int64_t e) { return from_bits(static_cast<uint64_t>(e + 1023) << 52); }

/* The fast path for 0 <= ax < kPdfZeroFrom: x^2/2 = h.hi + h.lo exactly and
 * e^-V ~ 2^e (hi + lo), e = k >> 9.
 *
 * The argument.  Ch > 0 and RN is monotone, so s >= H; |s'| <= 2^-53 s,
 * |L| <= 2^-53 H <= 2^-53 s: RN(s' + L) within 2^-105 s; |s' + L + Cl| <=
 * 2^-51.7 s (s >= 0.918): vl within 2^-104.7 s; the constant's remainder
 * 2^-109.1: V = s + vl + ev, |ev| < 2^-103.8 s < 2^-94.3 (s < 745.2).  For
 * |x| < 2^-510 the product may lose bits below 2^-1070: no weight here.
 * |vl| < 2^-41.9.
 *
 * The exponential, as exp_fast in platform/cr_exp.cpp with y = -V = -s - vl
 * (errors relative to tau in units of 2^-76):
 *  - k = round(-s kInvLn2N): |y 512/ln 2 - k| <= 1/2 + 2^-33.9 + 2^-32.4
 *    (the last from vl and ev), |k| <= 551000 < 2^19.08; with |delta| <
 *    2^-26.09, |r| <= 2^-10.52874 (the vl term moves it by 2^-41), inside
 *    the fit's interval 2^-10.5287.
 *  - r0 = -s - k kLn2NHi is exact: k kLn2NHi is an exact multiple of 2^-42,
 *    s a multiple of 2^-53 (s >= 1/2), |r0| < 2^-10.
 *  - d = RN(RN(RN(k kLn2NLo) + delta) + vl): |k kLn2NLo| < 2^-24.40, the
 *    partial sums stay below 2^-24.009 < 2^-24, three roundings of 2^-78:
 *    0.75; delta's own error 2^-80.01 and k times the rest of ln(2)/512
 *    2^-79.22: 0.17; ev: 2^-18.3 units.  So r = r0 - d + er, |er| < 0.92
 *    units = 2^-76.12.
 *  - q ~ Q(r) = e^r - 1 - r: the fit 2^-75.02 (1.97); rh = RN(r0 - d) off r
 *    by 2^-64 + 2^-76.12 times |Q'| < 2^-10.52 (2.83); the evaluation
 *    2^-73.45 (5.86), as in cr_exp.
 *  - s1 = RN(RN(r2 - d) + q), |s1| < 2^-21.7: 2^-77 + 2^-75 (2.5).
 *  - lo = RN(tau s1), |lo| < 2^-20.7: 2^-74 (4).
 *  Total 0.92 + 1.97 + 2.83 + 5.86 + 2.5 + 4 = 18.08 units relative to tau,
 *  18.1 relative to y = 2^-e e^-V >= 0.99932 tau (2^-71.82); the rounding of
 *  lo -+ err in the test adds 2^-74 (4 units): 22.1 units, 2^-71.54
 *  relative, 2^-70.54 absolute as y < 2. */
template <class A>
[[gnu::always_inline]] inline void pdf_fast(double ax, DD &h, double &hi, double &lo, int64_t &k)
{
    h = A::two_prod(ax, 0.5 * ax);
    const DD s = vrq::dd::two_sum(h.hi, vrq::dd::kLnSqrt2Pi.hi);
    const double vl = (s.lo + h.lo) + vrq::dd::kLnSqrt2Pi.lo;
    const double kd0 = kShift - s.hi * kInvLn2N;
    k = static_cast<int64_t>(to_bits(kd0) - to_bits(kShift));
    const double kd = kd0 - kShift; /* k, exactly */
    const ExpEntry &T = kExpT[k & 511];
    const double r0 = -s.hi - kd * kLn2NHi; /* exact */
    const double d = ((kd * kLn2NLo + T.delta) + vl);
    const double rh = r0 - d;
    const double r1 = (r0 + kSplit27) - kSplit27; /* multiple of 2^-27 */
    const double r2 = r0 - r1;                    /* exact */
    const double rr = rh * rh;
    const double q = rr * ((kExpC2 + rh * kExpC3) + rr * (kExpC4 + rh * kExpC5));
    hi = T.tau + T.tau * r1; /* exact */
    lo = T.tau * ((r2 - d) + q);
}

/* Accurate path: phi for x^2/2 = H + L (exactly, or within 2^-1070 for
 * |x| < 2^-510), 0 <= H + L < 744.3.
 *  - V = H + L + C in fixed point with 192 fraction bits (one integer limb):
 *    H and |L| truncated at 2^-192 (exact unless below 2^-139), C truncated:
 *    |V_fixed - V| < 3 2^-192.
 *  - K = floor(V/ln 2) + 1 and R = K ln 2 - V in [0, ln 2): K ln 2 with ln 2
 *    to 256 bits truncated to 192 fraction bits (mul_ln2, < 2^-192), at most
 *    two adjustments by ln 2 truncated to 192 bits (< 2^-192 each): the
 *    error on r' = R is below 6 2^-192 = 2^-189.42.
 *  - f = e^r' - 1 = r' + r'^2 g(r') as in cr_exp's accurate path (Horner to
 *    the term n = 42, r' < 0.7): within 2^-189 of the value at R, tail below
 *    2^-197; R's error moves 1 + f by less than 2 2^-189.42 = 2^-188.42.  In
 *    all 1 + f in [1, 2] is within 2^-187.6 of e^r': relative error below
 *    2^-187.6 (21.2 units of 2^-192).
 *  - phi = 2^-K (1 + f), rounded once by round_to_double (subnormals too);
 *    the rounding test: M -+ kAccErrUnits round alike. */
[[gnu::noinline]] double pdf_accurate(double H, double L)
{
    using namespace vrq_fixed;
    u64 V[4], T[4];
    vrq::rounded::place(H, -192, V);
    vrq::rounded::place(L, -192, T);
    if (L >= 0)
        add_n<4>(V, V, T);
    else
        sub_n<4>(V, V, T);
    const u64 C192[4] = {0, vrq::rounded::kC256[0], vrq::rounded::kC256[1], vrq::rounded::kC256[2]};
    add_n<4>(V, V, C192);

    const u64 ln2[4] = {0, kLn2_256[0], kLn2_256[1], kLn2_256[2]};
    u64 kk = static_cast<u64>((H + vrq::dd::kLnSqrt2Pi.hi) * 0x1.71547652b82fep+0) + 1;
    u64 KL[4], R[4];
    mul_ln2(kk, KL);
    while (sub_n<4>(R, KL, V)) { /* K ln 2 < V: K too small */
        ++kk;
        mul_ln2(kk, KL);
    }
    while (cmp_n<4>(R, ln2) >= 0) {
        --kk;
        sub_n<4>(R, R, ln2);
    }
    const u64 *r = R + 1; /* 0 <= R < ln 2: R[0] = 0 */

    constexpr int kTerms = 42;
    u64 g[3] = {kInvFact[kTerms][0], kInvFact[kTerms][1], kInvFact[kTerms][2]};
    for (int n = kTerms - 1; n >= 2; --n) {
        mul3(g, g, r);
        add3(g, g, kInvFact[n]);
    }
    u64 f[3];
    mul3(f, g, r);
    mul3(f, f, r);
    const u64 carry = add3(f, f, r);
    const u64 M[4] = {1 + carry, f[0], f[1], f[2]};
    const int e = -static_cast<int>(kk) - 192;

    const u64 err[4] = {0, 0, 0, kAccErrUnits};
    u64 Mlo[4], Mhi[4];
    sub_n<4>(Mlo, M, err);
    add_n<4>(Mhi, M, err);
    const double result = round_to_double(M, e);
    if (round_to_double(Mlo, e) != round_to_double(Mhi, e))
        VRQ_PDF_COUNT_ACCURATE();
    return result;
}

template <class A>
[[gnu::always_inline]] inline double pdf_eval(double x)
{
    const double ax = from_bits(to_bits(x) & 0x7fffffffffffffffULL);
    if (!(ax < vrq::rounded::kPdfZeroFrom)) [[unlikely]]
        return ax >= vrq::rounded::kPdfZeroFrom ? 0.0 : x + x; /* +0, or NaN quieted */
    DD h;
    double hi, lo;
    int64_t k;
    pdf_fast<A>(ax, h, hi, lo, k);
    const int64_t e = k >> 9; /* -1076 <= e <= -2 */
    if (e > -1022 || (e == -1022 && hi + lo >= 1.0)) [[likely]] {
        const double u = hi + (lo - kFastErr), v = hi + (lo + kFastErr);
        if (u == v) [[likely]]
            return u * pow2(e);
    } else {
        /* Subnormal result, as in cr_exp: with s = 2^(e+1022), W = s (hi +
         * lo) < 1 and the result is 2^-1022 (RN(1 + W) - 1), whose quantum
         * in [1, 2) is the subnormal one; 1 + W = a + c with a = RN(1 + wh),
         * b = (1 - a) + wh exact (|b| <= 2^-53), c = RN(b + wl).  Error: the
         * fast path's 2^-70.82 absolute on hi + lo (without the test's
         * rounding), times s; the roundings of c and of c -+ E, |c| <= 2^-53
         * + 2^-20.7 s: 2^-106 + 2^-73.7 s (+ 2^-53 E) each.  E = s kFastErr
         * + 2^-104 covers s (2^-70.82 + 2^-72.7) + 2^-105 with room for the
         * 2^-53 E terms, and keeps the test sharp where W is tiny (phi near
         * 2^-1075, the boundary between +0 and 2^-1074). */
        const double s = pow2(e + 1022);
        const double wh = hi * s, wl = lo * s; /* exact */
        const double a = 1.0 + wh;
        const double b = (1.0 - a) + wh;
        const double c = b + wl;
        const double E = kFastErr * s + 0x1p-104;
        const double u = a + (c - E), v = a + (c + E);
        if (u == v)
            return (u - 1.0) * 0x1p-1022; /* exact */
    }
    VRQ_PDF_COUNT_FAST();
    return pdf_accurate(h.hi, h.lo);
}

#if VRQ_ROUNDED_HAS_FMA_INSTANCE
VRQ_ROUNDED_FMA_TARGET double pdf_fma(double x) { return pdf_eval<vrq::rounded::FmaArith>(x); }
#endif
double pdf_plain(double x) { return pdf_eval<vrq::rounded::PlainArith>(x); }

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_norm_pdf(int path, double x)
{
#if VRQ_ROUNDED_HAS_FMA_INSTANCE
    if (path == 1)
        return pdf_fma(x);
#endif
    (void)path;
    return pdf_plain(x);
}
/* The accurate path alone, for 0 <= |x| < kPdfZeroFrom. */
extern "C" double vrq_test_norm_pdf_accurate(double x)
{
    const double ax = __builtin_fabs(x);
    const DD h = vrq::rounded::PlainArith::two_prod(ax, 0.5 * ax);
    return pdf_accurate(h.hi, h.lo);
}
/* The fast path's approximation phi(x) ~ 2^e (hi + lo), without FMA. */
extern "C" void vrq_test_norm_pdf_fast(double x, double *hi, double *lo, int *e)
{
    DD h;
    int64_t k;
    pdf_fast<vrq::rounded::PlainArith>(__builtin_fabs(x), h, *hi, *lo, k);
    *e = static_cast<int>(k >> 9);
}
#else
extern "C" double vrq_norm_pdf(double x)
{
#if VRQ_ROUNDED_HAS_FMA_INSTANCE
    if (vrq::rounded::use_fma())
        return pdf_fma(x);
#endif
    return pdf_plain(x);
}
#endif

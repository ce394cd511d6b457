/* vrq_norm_log_pdf: ln phi(x) = -x^2/2 - C, C = ln sqrt(2 pi) =
 * 0.91893853320467274178..., correctly rounded to nearest (ties to even)
 * for every double.
 *
 * Method.  The result is -RN(V), V = x^2/2 + C > 0.
 *  - x^2/2 = H + L exactly (a fused multiply-add or Dekker's product,
 *    rounded/arith.h; for |x| > 2^511 after scaling by 2^-512).
 *  - Fast path, |x| <= 2^511: V = s + vl with s + s' = H + Ch exactly and
 *    vl = RN(RN(s' + L) + Cl), relative error below 2^-103.8; if both ends
 *    of s + vl -+ 2^-103 s round alike, that is RN(V).  On random arguments
 *    the test fails with a probability near 2^-103/2^-54 = 2^-49 (none in
 *    the tests' 2 10^6); it fails on the structured arguments below, where
 *    an exact rule or the accurate path decides.
 *  - Accurate path (exact, no rounding test needed): for 2^-60 <= |x| <=
 *    2^511, x^2/2 is a multiple of 2^q on a grid 2^q = 2^(top-254) with V <
 *    2^top, and V = 2^q (M + theta) with M = H/2^q + L/2^q + floor(C/2^q) an
 *    exact 256-bit integer and 0 < theta < 1 (C is irrational).  Every
 *    binary64 rounding boundary near V lies on the grid, so none lies
 *    strictly between 2^q M and 2^q (M + 1), and RN(V) = RN(2^q (M + 1/2)),
 *    rounded once.  For |x| < 2^-60, x^2/2 < 2^-121 while C is 2^-55.73 from
 *    the nearest midpoint of its binade: RN(V) = Ch.
 *  - |x| > 2^511: x = m 2^k with m odd and k >= 459, so x^2/2 is a multiple
 *    of 2^917, and so is every rounding boundary near it (ulp/2 >= 2^968).
 *    Adding 0 < C < 1 therefore never crosses a boundary: RN(V) = RN(x^2/2)
 *    except where x^2/2 is exactly a midpoint, and there V lies above it:
 *    the magnitude rounds up.  The same rule holds for every x = m 2^k with
 *    k >= 1 (the grid is then at least 2 > C); for smaller k the sum decides
 *    (the fast path, or the accurate path where the midpoint is within its
 *    error).
 *  - |x| >= kLogPdfInfFrom = 0x1.6a09e667f3bcdp+512: x^2/2 >= 2^1024 -
 *    2^970, so V rounds to 2^1024: -inf.  Below it, x^2/2 is at most 2^1024
 *    - 2^970 - 2^917 and V stays below the boundary: finite.
 *
 * Edges: +-0 give -Ch = -0x1.d67f1c864beb5p-1; +-inf give -inf; NaN gives
 * NaN (quiet).  No invalid, divide-by-zero or overflow flag.
 *
 * Accuracy: correctly rounded; 0 misrounded among 1.3 10^6 arguments
 * checked with MPFR (tests/rounded).  The largest error of the fast path's
 * approximation found is 2^-106.05 (bound 2^-103.8).
 *
 * References: T. J. Dekker, Numer. Math. 18 (1971) 224-242; A. Ziv, ACM TOMS
 * 17 (1991) 410-423. */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "platform/explog_fixed.h"
#include "rounded/fast_consts.h"
#include "rounded/norm_consts.h"
#include <vrqwuerf/rounded.h>

#include <bit>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* Test-only build: no public entry point; both instances, both paths and a
 * counter of the fast path's failed rounding tests. */
extern "C" {
unsigned long long vrq_test_log_pdf_fast_fails = 0;
}
#define VRQ_LOG_PDF_COUNT_FAST() (++vrq_test_log_pdf_fast_fails)
#else
#define VRQ_LOG_PDF_COUNT_FAST() ((void)0)
#endif

namespace {

using vrq::dd::DD;
using std::uint64_t;

/* The fast path's error bound relative to s, rounding test included
 * (derivation at log_pdf_fast), and the largest |x| it takes: kLogPdfFastErrRel
 * and kLogPdfHugeAbove in rounded/fast_consts.h, which the array lanes share. */
using vrq::rounded::kLogPdfFastErrRel;
using vrq::rounded::kLogPdfHugeAbove;
/* |x| below: the result is -Ch. */
constexpr double kTinyBelow = 0x1p-60;

using vrq::rounded::from_bits;
using vrq::rounded::to_bits;

/* V = s + vl, for |x| <= 2^511 (h exact above 2^-510; below, the product
 * may lose bits under 2^-1070, no weight against V >= 0.918).
 *  - s + s' = H + Ch exactly; Ch > 0 and RN is monotone, so s >= H, and
 *    |s'| <= 2^-53 s, |L| <= 2^-53 H <= 2^-53 s.
 *  - t = RN(s' + L), |s' + L| <= 2^-52 s: error 2^-105 s.
 *  - vl = RN(t + Cl), |t + Cl| <= 2^-52 s + 2^-54.5 <= 2^-51.7 s (s >= 0.918):
 *    error 2^-104.7 s.
 *  - the constant: |C - Ch - Cl| < 2^-109.1 <= 2^-109 s.
 *  Total (0.5 + 0.616 + 0.031) 2^-104 s < 2^-103.8 s.  The test rounds
 *  vl -+ err, err = 2^-103 s exactly, |vl -+ err| < 2^-51.6 s: 2^-104.6 s
 *  each; 2^-103.8 + 2^-104.6 < 0.91 2^-103, so s + RN(vl - err) <= V <=
 *  s + RN(vl + err) and equal roundings of the ends give RN(V). */
struct LogPdfFast {
    DD h;
    double s, vl;
};

template <class A>
[[gnu::always_inline]] inline LogPdfFast log_pdf_fast(double ax)
{
    LogPdfFast f;
    f.h = A::two_prod(ax, 0.5 * ax);
    const DD s = vrq::dd::two_sum(f.h.hi, vrq::dd::kLnSqrt2Pi.hi);
    f.s = s.hi;
    f.vl = (s.lo + f.h.lo) + vrq::dd::kLnSqrt2Pi.lo;
    return f;
}

/* The accurate path, exact (see the header comment), for 2^-60 <= |x| <=
 * 2^511 with x^2/2 = H + L exactly, or any smaller |x|.  Returns RN(V). */
[[gnu::noinline]] double log_pdf_accurate(double ax, double H, double L)
{
    using namespace vrq_fixed;
    if (ax < kTinyBelow)
        return vrq::dd::kLnSqrt2Pi.hi;
    /* H in [2^t, 2^(t+1)); V < 2^top with top = max(t, 0) + 2; grid 2^q */
    const int t = static_cast<int>(to_bits(H) >> 52) - 1023;
    const int top = (t > 0 ? t : 0) + 2;
    const int q = top - 254;
    u64 M[4], T[4];
    vrq::rounded::place(H, q, M); /* exact: ulp(H) = 2^(t-52) >= 2^q */
    vrq::rounded::place(L, q, T); /* exact: x^2/2 is a multiple of 2^(2k-1) >= 2^q */
    if (L >= 0)
        add_n<4>(M, M, T);
    else
        sub_n<4>(M, M, T);
    if (q < 0) { /* floor(C 2^-q) = floor(C 2^256) >> (256 + q); C < 2^q otherwise */
        shr_n<4>(T, vrq::rounded::kC256, 256 + q);
        add_n<4>(M, M, T);
    }
    /* N = 2M + 1 at 2^(q-1): the midpoint of the grid cell holding V.
     * V >= 2^(top-2) (t >= 0) or V > 2^-1 (t < 0, top = 2) gives M >= 2^251,
     * and V < 2^top gives M < 2^254: N's top bit is bit 60..63 of N[0]. */
    add_n<4>(M, M, M);
    M[3] |= 1;
    /* RN(N 2^(q-1)), ties to even (N is odd, so no tie arises): the top 64
     * bits, a 53-bit significand, the round bit and the sticky bits.  The
     * result is normal: 0.918 < V < 2^1024 - 2^970. */
    const int lz = std::countl_zero(M[0]); /* 0..3 */
    const u64 top64 = lz != 0 ? (M[0] << lz) | (M[1] >> (64 - lz)) : M[0];
    const u64 below = (lz != 0 ? M[1] << lz : M[1]) | M[2] | M[3];
    u64 mant = top64 >> 11; /* N = top64 2^(192 - lz) + lower bits */
    const u64 round = (top64 >> 10) & 1;
    const bool sticky = (top64 & 0x3ff) != 0 || below != 0;
    if (round != 0 && (sticky || (mant & 1) != 0))
        ++mant; /* may reach 2^53: still exact as a double */
    const int e = q - 1 + 192 - lz + 11; /* V ~ mant 2^e, -53 <= e <= 970 */
    return static_cast<double>(mant) * from_bits(static_cast<uint64_t>(e + 1023) << 52);
}

/* |x| > 2^511, infinities and NaN: the rule for huge arguments.  With a =
 * |x| 2^-512 (exact), a^2/2 = p + p' exactly (Dekker's product in both
 * instances: this function is not inlined, and a < 1.5 keeps it exact) and
 * x^2/2 = 2^1024 (p + p'); p < 1 below kLogPdfInfFrom. */
[[gnu::noinline]] double log_pdf_huge(double x)
{
    const double ax = from_bits(to_bits(x) & 0x7fffffffffffffffULL);
    if (!(ax < vrq::rounded::kLogPdfInfFrom))
        return ax >= vrq::rounded::kLogPdfInfFrom ? -__builtin_inf() : x + x;
    const double a = ax * 0x1p-512;
    const DD p = vrq::dd::two_prod(a, 0.5 * a);
    /* half an ulp of p (1/8 <= p < 1) */
    const double half_ulp = from_bits((to_bits(p.hi) & 0x7ff0000000000000ULL) - (53ULL << 52));
    const double m = p.lo == half_ulp ? p.hi + 2.0 * half_ulp : p.hi; /* < 1: no overflow */
    return -((m * 0x1p512) * 0x1p512);
}

template <class A>
[[gnu::always_inline]] inline double log_pdf_eval(double x)
{
    const double ax = from_bits(to_bits(x) & 0x7fffffffffffffffULL);
    if (!(ax <= kLogPdfHugeAbove)) [[unlikely]]
        return log_pdf_huge(x);
    const LogPdfFast f = log_pdf_fast<A>(ax);
    const double err = f.s * kLogPdfFastErrRel;
    const double u = f.s + (f.vl - err), v = f.s + (f.vl + err);
    if (u == v) [[likely]]
        return -u;
    VRQ_LOG_PDF_COUNT_FAST();
    return -log_pdf_accurate(ax, f.h.hi, f.h.lo);
}

VRQ_ROUNDED_INSTANCES(log_pdf)

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_norm_log_pdf(int path, double x) { return log_pdf_pick(path == 1, x); }
/* The accurate path alone, for |x| <= 2^511. */
extern "C" double vrq_test_norm_log_pdf_accurate(double x)
{
    const double ax = __builtin_fabs(x);
    const DD h = vrq::rounded::PlainArith::two_prod(ax, 0.5 * ax);
    return -log_pdf_accurate(ax, h.hi, h.lo);
}
/* The fast path's approximation: -x^2/2 - C ~ -(s + vl), |x| <= 2^511. */
extern "C" void vrq_test_norm_log_pdf_fast(double x, double *s, double *vl)
{
    const LogPdfFast f = log_pdf_fast<vrq::rounded::PlainArith>(__builtin_fabs(x));
    *s = -f.s;
    *vl = -f.vl;
}
#else
extern "C" double vrq_norm_log_pdf(double x) { return log_pdf_pick(vrq::rounded::use_fma(), x); }
#endif

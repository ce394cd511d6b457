/* vrq_norm_pdf: phi(x) = e^(-x^2/2) / sqrt(2 pi), correctly rounded to
 * nearest (ties to even) for every double, subnormal results included.
 *
 * Method.  phi(x) = e^-V with V = x^2/2 + C, C = ln sqrt(2 pi).
 *  - x^2/2 = H + L exactly: H = RN(|x| (|x|/2)), L its exact remainder (a
 *    fused multiply-add or Dekker's product, rounded/arith.h).
 *  - V = s + vl: s + s' = H + Ch exactly (two-sum), vl = RN(RN(s' + L) +
 *    Cl); relative error below 2^-103.8 (norm_log_pdf.cpp derives the same
 *    sum), so absolute below 2^-94.3 for V < 745.2.
 *  - e^-V as vrq_exp's fast path does e^x (rounded/exp_neg.h, with
 *    vrq_exp's tables: 2^(j/512) to 26 bits, e^r - 1 - r of degree 5), the
 *    low part vl entering the reduced argument r: e^-V ~ 2^e (hi + lo) with
 *    relative error below 2^-71.82; if both ends of hi + lo -+ 2^-70.41
 *    round alike, that is the result (results below 2^-1022 rounded at the
 *    subnormal quantum directly, as vrq_exp does).
 *  - Otherwise (on random arguments about 4 times in 10^6 calls; measured by
 *    tests/rounded) the accurate path: V in 192-bit fixed point (H, L and C
 *    truncated at 2^-192), K = floor(V/ln 2) + 1, r' = K ln 2 - V in
 *    [0, ln 2], e^r' by vrq_exp's fixed-point series, phi = 2^-K e^r' with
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
#include "platform/explog_fixed.h"
#include "rounded/exp_neg.h"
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

using vrq::dd::DD;
using vrq::rounded::ExpNeg;
using std::uint64_t;

using vrq::rounded::from_bits;
using vrq::rounded::to_bits;

/* The fast path for 0 <= ax < kPdfZeroFrom: x^2/2 = h.hi + h.lo exactly,
 * V = s + vl, and e^-V by exp_neg_fast (rounded/exp_neg.h).
 *
 * The argument.  Ch > 0 and RN is monotone, so s >= H; |s'| <= 2^-53 s,
 * |L| <= 2^-53 H <= 2^-53 s: RN(s' + L) within 2^-105 s; |s' + L + Cl| <=
 * 2^-51.7 s (s >= 0.918): vl within 2^-104.7 s; the constant's remainder
 * 2^-109.1: V = s + vl + ev, |ev| < 2^-103.8 s < 2^-94.3 (s < 745.2), as
 * exp_neg_fast requires.  For |x| < 2^-510 the product may lose bits below
 * 2^-1070: no weight here.  |vl| < 2^-41.9. */
template <class A>
[[gnu::always_inline]] inline ExpNeg pdf_fast(double ax, DD &h)
{
    h = A::two_prod(ax, 0.5 * ax);
    const DD s = vrq::dd::two_sum(h.hi, vrq::dd::kLnSqrt2Pi.hi);
    const double vl = (s.lo + h.lo) + vrq::dd::kLnSqrt2Pi.lo;
    return vrq::rounded::exp_neg_fast(s.hi, vl);
}

/* Accurate path: phi for x^2/2 = H + L (exactly, or within 2^-1070 for
 * |x| < 2^-510), 0 <= H + L < 744.3.  V = H + L + C in fixed point with 192
 * fraction bits (one integer limb): H and |L| truncated at 2^-192 (exact
 * unless below 2^-139), C truncated: |V_fixed - V| < 3 2^-192, as
 * exp_neg_accurate requires. */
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
    bool inconclusive = false;
    const double result = vrq::rounded::exp_neg_accurate(V, H + vrq::dd::kLnSqrt2Pi.hi, &inconclusive);
    if (inconclusive)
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
    const ExpNeg f = pdf_fast<A>(ax, h);
    double result;
    if (vrq::rounded::exp_neg_round(f, &result)) [[likely]]
        return result;
    VRQ_PDF_COUNT_FAST();
    return pdf_accurate(h.hi, h.lo);
}

VRQ_ROUNDED_INSTANCES(pdf)

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_norm_pdf(int path, double x) { return pdf_pick(path == 1, x); }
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
    const ExpNeg f = pdf_fast<vrq::rounded::PlainArith>(__builtin_fabs(x), h);
    *hi = f.hi;
    *lo = f.lo;
    *e = static_cast<int>(f.k >> 9);
}
#else
extern "C" double vrq_norm_pdf(double x) { return pdf_pick(vrq::rounded::use_fma(), x); }
#endif

/* rounded_log_pdf_lanes and rounded_pdf_lanes: ln phi(x) = -x^2/2 - ln sqrt(2 pi)
 * and phi(x) = e^(-x^2/2)/sqrt(2 pi) correctly rounded on the lanes,
 * vrq_norm_log_pdf's and vrq_norm_pdf's fast paths with their
 * rounding tests (internal; compiled once per target through
 * batch_simd.h).
 *
 * Method.  Each lane runs the scalar fast path's operations:
 *  - x^2/2 = H + L exactly (lane_two_prod, batch/lanes_rounded.h), V =
 *    x^2/2 + C = s + vl with s + s' = H + Ch (two-sum) and vl =
 *    RN(RN(s' + L) + Cl): relative error below 2^-103.8
 *    (rounded/norm_log_pdf.cpp, log_pdf_fast).
 *  - ln phi: -RN(V) by the test s + (vl -+ 2^-103 s) (bound and test
 *    derived at log_pdf_fast), for |x| <= 2^511.
 *  - phi: e^-V by rounded/exp_neg.h's exp_neg_fast, step for step
 *    (exp_neg_lanes, batch/lanes_rounded_exp_neg.h), relative error below
 *    2^-71.82, and exp_neg_round's test for normal results (e = k >> 9 >=
 *    -1021); |x| >= kPdfZeroFrom and +-inf give +0 as the scalar routine
 *    does.
 * ok is false where the scalar routine would do more than its fast path:
 * a failed rounding test (the midpoints of ln phi, about 4.6 in 10^6 of phi's
 * arguments), NaN, |x| > 2^511 (ln phi), a result below 2^-1021 (phi: |x|
 * above about 37.5); the array loop recomputes those lanes with the scalar
 * routine.
 *
 * Accuracy: correctly rounded, so the scalar routine's bits (tests/batch:
 * bit identity on every target, the harvested hard cases among the
 * arguments). */
#ifndef VRQWUERF_BATCH_LANES_ROUNDED_PDF_H
#define VRQWUERF_BATCH_LANES_ROUNDED_PDF_H

#include "batch/lanes.h"
#include "batch/lanes_dd.h"
#include "batch/lanes_pack.h"
#include "batch/lanes_rounded.h"
#include "batch/lanes_rounded_exp_neg.h"
#include "normal/double_double.h"
#include "rounded/fast_consts.h"
#include "rounded/norm_consts.h"

namespace vrq::batch::HWY_NAMESPACE {

/* V = s + vl for x^2/2 + C, and ax = |x|.  (On plain vectors: over packs
 * the double-double records leave GCC's registers and the lanes run 2.5x
 * slower; the loop's independent vectors overlap as well.) */
struct RoundedPdfArg {
    V ax;
    V s;
    V vl;
};

HWY_INLINE RoundedPdfArg rounded_pdf_arg(Df d, V x)
{
    RoundedPdfArg a;
    a.ax = hn::Abs(x);
    const VDD h = lane_two_prod(d, a.ax, hn::Mul(hn::Set(d, 0.5), a.ax));
    const VDD s = dd_two_sum(h.hi, hn::Set(d, vrq::dd::kLnSqrt2Pi.hi));
    a.s = s.hi;
    a.vl = hn::Add(hn::Add(s.lo, h.lo), hn::Set(d, vrq::dd::kLnSqrt2Pi.lo));
    return a;
}

HWY_INLINE V rounded_log_pdf_lanes(Df d, V x, M &ok)
{
    const RoundedPdfArg a = rounded_pdf_arg(d, x);
    const V err = hn::Mul(a.s, hn::Set(d, vrq::rounded::kLogPdfFastErrRel));
    V u;
    const M same = lane_round_test(a.s, a.vl, err, u);
    ok = hn::And(hn::Le(a.ax, hn::Set(d, vrq::rounded::kLogPdfHugeAbove)), same);
    return hn::Neg(u);
}

HWY_INLINE V rounded_pdf_lanes(Df d, V x, M &ok)
{
    const DI di;
    const RoundedPdfArg a = rounded_pdf_arg(d, x);
    const ExpNegLanes f = exp_neg_lanes(d, a.s, a.vl);
    const VI k = f.k;
    const V hi = f.hi;
    const V lo = f.lo;
    /* exp_neg_round, normal results: e = k >> 9 >= -1021, 2^e from the
     * biased exponent (k + 1023 512) >> 9, positive there */
    V u;
    const M same = lane_round_test(hi, lo, hn::Set(d, vrq::rounded::kExpNegErr), u);
    const M normal = hn::RebindMask(d, hn::Gt(k, hn::Set(di, int64_t{-1021} * 512 - 1)));
    const hn::RebindToUnsigned<Df> du;
    const auto biased = hn::BitCast(du, hn::Add(k, hn::Set(di, int64_t{1023} << 9)));
    const V scale = hn::BitCast(d, hn::ShiftLeft<52>(hn::ShiftRight<9>(biased)));
    const V zero_from = hn::Set(d, vrq::rounded::kPdfZeroFrom);
    const M zero = hn::Ge(a.ax, zero_from); /* +-inf included */
    ok = hn::Or(hn::And(hn::And(hn::Lt(a.ax, zero_from), normal), same), zero);
    return hn::IfThenZeroElse(zero, hn::Mul(u, scale));
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

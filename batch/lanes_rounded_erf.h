/* rounded_erf_lanes: erf(x) correctly rounded on the lanes, vrq_erf's fast
 * paths with their rounding tests (internal; compiled once per target
 * through batch_simd.h).
 *
 * Method (rounded/erf.cpp derives every bound).  erf is odd: each lane
 * works on ax = |x| and takes the sign of x.
 *  - 1/8 <= ax < kErfOneFrom: erf_fast1, the first fast path on the
 *    tables: row i - 2 of kErfT for i = floor(16 ax), t = ax - (i + 1/2)/16
 *    (exact), a_13 .. a_2 by Horner in double, a_1 t as an exact product,
 *    a_0 + a_1h t by fast two-sum; relative error below 2^-59.94, tested
 *    with kErfFast1Eps.  Each lane's row is read as 16-byte pairs (as
 *    batch/lanes_exp.h reads vrq_exp's table) and transposed to one vector
 *    per coefficient.
 *  - 2^-900 <= ax < 1/8: erf_fast's series ax S(ax^2), s_8 .. s_3 by Horner
 *    on uh, s_2, s_1, s_0 by double-double steps; relative error below
 *    2^-73.90, tested with kErfFastEps.  Computed only when some lane takes
 *    it.
 *  - ax >= kErfOneFrom (+-inf included) gives +-1, +-0 gives itself, as the
 *    scalar routine.
 * The products are exact (lane_two_prod) and each A::mul_add of the scalar
 * path is lane_mul_add, rounded once or twice, both within the bounds,
 * which count two roundings (batch/lanes_rounded.h).  ok is false where
 * the scalar routine does more: a failed rounding test (erf_fast1's, about
 * 1 in 100 arguments on the tables, then erf_fast's double-double level
 * and the accurate path run in the scalar routine), NaN and 0 < ax <
 * 2^-900.
 *
 * Accuracy: correctly rounded, so the scalar routine's bits (tests/batch:
 * bit identity on every target, the harvested hard cases among the
 * arguments). */
#ifndef VRQWUERF_BATCH_LANES_ROUNDED_ERF_H
#define VRQWUERF_BATCH_LANES_ROUNDED_ERF_H

#include "batch/lanes.h"
#include "batch/lanes_dd.h"
#include "batch/lanes_rounded.h"
#include "rounded/erf_table.h"
#include "rounded/fast_consts.h"

#include <hwy/highway.h>

#include <stddef.h>
#include <stdint.h>

namespace vrq::batch::HWY_NAMESPACE {

/* The rows row[j] of a table of rows of kStride doubles, lane j's row in
 * lane j, read a pair of columns at a time: pair(c, lo, hi) gives
 * table[row[j] kStride + c] and table[row[j] kStride + c + 1] in lane j.
 * Each lane's pair is one 16-byte load; the even lanes' pairs fill the
 * 128-bit blocks of E, the odd lanes' those of O, and the low and high
 * halves of each block interleave into the two columns (as
 * batch/lanes_exp.h reads vrq_exp's table). */
template <size_t kStride, class D = Df>
struct TableRows {
    static constexpr size_t kN = hn::MaxLanes(D());
    const double *p[kN];

    HWY_INLINE void init(const double *table, hn::Vec<hn::RebindToSigned<D>> row)
    {
        const hn::RebindToSigned<D> di;
        alignas(64) int64_t idx[kMaxLanes];
        hn::Store(row, di, idx);
        for (size_t j = 0; j < kN; ++j)
            p[j] = table + static_cast<size_t>(idx[j]) * kStride;
    }

    HWY_INLINE void pair(D d, size_t c, hn::Vec<D> &lo, hn::Vec<D> &hi) const
    {
        const hn::Full128<double> d2;
        hn::Vec<D> even;
        hn::Vec<D> odd;
        if constexpr (kN == 2) {
            even = hn::LoadU(d2, p[0] + c);
            odd = hn::LoadU(d2, p[1] + c);
        } else if constexpr (kN == 4) {
            even = hn::Combine(d, hn::LoadU(d2, p[2] + c), hn::LoadU(d2, p[0] + c));
            odd = hn::Combine(d, hn::LoadU(d2, p[3] + c), hn::LoadU(d2, p[1] + c));
        } else {
            static_assert(kN == 8, "2, 4 or 8 lanes");
            const hn::Half<D> d4;
            even = hn::Combine(d, hn::Combine(d4, hn::LoadU(d2, p[6] + c), hn::LoadU(d2, p[4] + c)),
                               hn::Combine(d4, hn::LoadU(d2, p[2] + c), hn::LoadU(d2, p[0] + c)));
            odd = hn::Combine(d, hn::Combine(d4, hn::LoadU(d2, p[7] + c), hn::LoadU(d2, p[5] + c)),
                              hn::Combine(d4, hn::LoadU(d2, p[3] + c), hn::LoadU(d2, p[1] + c)));
        }
        lo = hn::InterleaveLower(d, even, odd);
        hi = hn::InterleaveUpper(d, even, odd);
    }
};

/* The routines below take K vectors and run their chains step by step
 * together (each step a loop over the K members), so that K independent
 * Horner chains are in flight: one chain's latency, not the loop's
 * throughput, bounded a single vector.  Each member sees its own chain's
 * operations in order. */

/* erf_fast1 on the lanes with 1/8 <= ax < kErfOneFrom (the others read row
 * 0 and are not used): hi + lo. */
template <size_t K>
HWY_INLINE void rounded_erf_fast1(Df d, const PV<K> &ax, const PM<K> &on_table, PV<K> &hi, PV<K> &lo)
{
    namespace tb = vrq::rounded::erf_table;
    const DI di;
    const V shift = hn::Set(d, 0x1p52); /* fi + 2^52: the integer fi in the low bits */
    V t[K];
    V a0[K];
    V a1[K];
    V c0[K];
    V c1[K];
    V q[K];
    TableRows<18> rows[K];
    for (size_t k = 0; k < K; ++k) {
        const V fi = hn::Floor(hn::Mul(ax.v[k], hn::Set(d, 16.0)));
        const VI i = hn::Sub(hn::BitCast(di, hn::Add(fi, shift)), hn::BitCast(di, shift));
        const VI row = hn::IfThenElseZero(hn::RebindMask(di, on_table.v[k]), hn::Sub(i, hn::Set(di, 2)));
        rows[k].init(&tb::kErfT[0][0], row);
        t[k] = hn::Sub(ax.v[k], hn::Mul(hn::Add(fi, hn::Set(d, 0.5)), hn::Set(d, 0.0625))); /* exact */
        rows[k].pair(d, 16, c0[k], c1[k]);
        q[k] = lane_mul_add(c1[k], t[k], c0[k]); /* a_13 t + a_12 */
    }
    for (size_t n = 14; n >= 8; n -= 2) { /* a_11 .. a_4, two by two */
        for (size_t k = 0; k < K; ++k) {
            rows[k].pair(d, n, c0[k], c1[k]);
            q[k] = lane_mul_add(q[k], t[k], c1[k]);
        }
        for (size_t k = 0; k < K; ++k)
            q[k] = lane_mul_add(q[k], t[k], c0[k]);
    }
    for (size_t k = 0; k < K; ++k) {
        rows[k].pair(d, 6, c0[k], c1[k]);
        q[k] = lane_mul_add(q[k], t[k], c0[k]); /* a_3 */
    }
    for (size_t k = 0; k < K; ++k) {
        rows[k].pair(d, 4, c0[k], c1[k]);
        q[k] = lane_mul_add(q[k], t[k], c0[k]); /* a_2 */
    }
    for (size_t k = 0; k < K; ++k) {
        rows[k].pair(d, 2, c0[k], c1[k]); /* a_1 hi, lo */
        rows[k].pair(d, 0, a0[k], a1[k]); /* a_0 hi, lo */
        const VDD p = lane_two_prod(d, c0[k], t[k]);
        const VDD s = dd_fast_two_sum(a0[k], p.hi);
        const V r1 = lane_mul_add(t[k], q[k], c1[k]);
        const V r2 = lane_mul_add(t[k], r1, hn::Add(a1[k], p.lo));
        hi.v[k] = s.hi;
        lo.v[k] = hn::Add(s.lo, r2);
    }
}

/* erf_fast's series for 2^-900 <= ax < 1/8: hi + lo. */
template <size_t K>
HWY_INLINE void rounded_erf_small(Df d, const PV<K> &ax, PV<K> &hi, PV<K> &lo)
{
    const double *s = vrq::rounded::erf_table::kErfSmall;
    V uh[K];
    V ul[K];
    V yh[K];
    V yl[K];
    for (size_t k = 0; k < K; ++k) {
        const VDD u = lane_two_prod(d, ax.v[k], ax.v[k]);
        uh[k] = u.hi;
        ul[k] = u.lo;
        yh[k] = hn::Set(d, s[11]);
    }
    for (int n = 10; n >= 6; --n) /* s_7 .. s_3 */
        for (size_t k = 0; k < K; ++k)
            yh[k] = lane_mul_add(yh[k], uh[k], hn::Set(d, s[n]));
    for (size_t k = 0; k < K; ++k)
        yl[k] = hn::Zero(d);
    for (int n = 2; n >= 0; --n) {
        for (size_t k = 0; k < K; ++k) {
            const VDD p = lane_two_prod(d, yh[k], uh[k]);
            const V w = hn::Add(hn::Mul(yl[k], uh[k]), hn::Mul(yh[k], ul[k]));
            const V l = hn::Add(hn::Add(p.lo, w), hn::Set(d, s[2 * n + 1]));
            const VDD t = dd_two_sum(p.hi, hn::Set(d, s[2 * n]));
            yh[k] = t.hi;
            yl[k] = hn::Add(t.lo, l);
        }
    }
    for (size_t k = 0; k < K; ++k) {
        const VDD r = lane_two_prod(d, ax.v[k], yh[k]);
        hi.v[k] = r.hi;
        lo.v[k] = hn::Add(r.lo, hn::Mul(ax.v[k], yl[k]));
    }
}

template <size_t K>
HWY_INLINE PV<K> rounded_erf_pack(Df d, const PV<K> &x, PM<K> &ok)
{
    namespace tb = vrq::rounded::erf_table;
    const V one_from = hn::Set(d, tb::kErfOneFrom);
    const V small_below = hn::Set(d, vrq::rounded::kErfSmallBelow);
    PV<K> ax;
    PM<K> on_table;
    PM<K> small;
    PV<K> r;
    for (size_t k = 0; k < K; ++k) {
        ax.v[k] = hn::Abs(x.v[k]);
        on_table.v[k] = hn::And(hn::Ge(ax.v[k], small_below), hn::Lt(ax.v[k], one_from));
        small.v[k] = hn::And(hn::Ge(ax.v[k], hn::Set(d, vrq::rounded::kErfAccurateBelow)),
                             hn::Lt(ax.v[k], small_below));
        /* the edges: +-1 from kErfOneFrom (+-inf included), +-0 itself */
        const M one = hn::Ge(ax.v[k], one_from);
        r.v[k] = hn::IfThenElse(one, hn::Set(d, 1.0), hn::Zero(d));
        ok.v[k] = hn::Or(one, hn::Eq(ax.v[k], hn::Zero(d)));
    }
    PV<K> hi;
    PV<K> lo;
    if (any_lane(d, on_table)) {
        rounded_erf_fast1<K>(d, ax, on_table, hi, lo);
        for (size_t k = 0; k < K; ++k) {
            V u;
            const M same = lane_round_test(hi.v[k], lo.v[k], hn::Mul(hi.v[k], hn::Set(d, tb::kErfFast1Eps)), u);
            r.v[k] = hn::IfThenElse(on_table.v[k], u, r.v[k]);
            ok.v[k] = hn::Or(ok.v[k], hn::And(on_table.v[k], same));
        }
    }
    for (size_t k = 0; k < K; ++k) {
        if (HWY_LIKELY(no_lane(d, small.v[k])))
            continue;
        {
            PV<1> hs;
            PV<1> ls;
            rounded_erf_small<1>(d, PV<1>{{ax.v[k]}}, hs, ls);
            hi.v[k] = hs.v[0];
            lo.v[k] = ls.v[0];
            V u;
            const M same = lane_round_test(hi.v[k], lo.v[k], hn::Mul(hi.v[k], hn::Set(d, tb::kErfFastEps)), u);
            r.v[k] = hn::IfThenElse(small.v[k], u, r.v[k]);
            ok.v[k] = hn::Or(ok.v[k], hn::And(small.v[k], same));
        }
    }
    for (size_t k = 0; k < K; ++k)
        r.v[k] = hn::CopySignToAbs(r.v[k], x.v[k]); /* r >= 0 */
    return r;
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

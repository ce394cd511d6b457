/* rounded_erf_array: erf(x) correctly rounded over an array, vrq_erf's fast
 * paths with their rounding tests on the lanes (internal; compiled once per
 * target through batch_simd.h).
 *
 * Method (rounded/erf.cpp derives every bound).  erf is odd: each lane
 * works on ax = |x| and takes the sign of x.
 *  - 1/8 <= ax < kErfOneFrom: erf_fast1, the first fast path on the
 *    tables: row i - 2 of kErfT for i = floor(16 ax), t = ax - (i + 1/2)/16
 *    (exact), a_13 .. a_2 by Horner in double, a_1 t as an exact product,
 *    a_0 + a_1h t by fast two-sum; relative error below 2^-59.94, tested
 *    with kErfFast1Eps.  Each lane's row is read as 16-byte pairs (as
 *    batch/lanes_exp.h reads vrq_exp's table) and transposed to one vector
 *    per coefficient; on AVX-512, where every lane's row is among the
 *    first 32, by two-register permutations of a copy by column.
 *  - Where erf_fast1's test fails: erf_fast's double-double level on the
 *    same rows (a_12 .. a_4 in double, a_3 .. a_0 by double-double steps),
 *    relative error below 2^-72.84, tested with kErfFastEps.
 *  - 2^-900 <= ax < 1/8: erf_fast's series ax S(ax^2), s_8 .. s_3 by Horner
 *    on uh, s_2, s_1, s_0 by double-double steps; relative error below
 *    2^-73.90, tested with kErfFastEps.
 *  - ax >= kErfOneFrom (+-inf included) gives +-1, +-0 gives itself, as the
 *    scalar routine.
 * The products are exact (lane_two_prod) and each A::mul_add of the scalar
 * path is lane_mul_add, rounded once or twice, both within the bounds,
 * which count two roundings (batch/lanes_rounded.h).  The series and the
 * second level run on lanes set aside within each block (rounded_erf_block
 * below) and computed together.  Left to vrq_erf: NaN, 0 < ax < 2^-900
 * and the lanes whose last test fails (3 in 10^6 on |x| < 2, where the
 * second level takes 1.5 in 100 and the series 1 in 16). *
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
#include <vrqwuerf/rounded.h>

#include <hwy/highway.h>

#include <stddef.h>
#include <cstddef>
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
    const double *p[kMaxLanes];

    HWY_INLINE void init(const double *table, hn::Vec<hn::RebindToSigned<D>> row)
    {
        const hn::RebindToSigned<D> di;
        alignas(64) int64_t idx[kMaxLanes];
        hn::Store(row, di, idx);
        constexpr size_t kN = hn::MaxLanes(D());
        for (size_t j = 0; j < kN; ++j)
            p[j] = table + static_cast<size_t>(idx[j]) * kStride;
    }

    HWY_INLINE void pair(D d, size_t c, hn::Vec<D> &lo, hn::Vec<D> &hi) const
    {
        constexpr size_t kN = hn::MaxLanes(D());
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

#if HWY_TARGET == HWY_AVX3
/* AVX-512: the first 32 rows of a table by column (kErfT's: 1/8 <= ax <
 * 2.125; the erfc core's kErfcT: 0 <= z < 2), and a reader of them with
 * the interface of TableRows: each column of the lanes' rows is two
 * two-register permutations (vpermt2pd) of that column and a blend,
 * against one 16-byte load per lane and pair. */
constexpr int64_t kColumnRows = 32;

template <size_t kCols>
struct TableColumns {
    alignas(64) double c[kCols][kColumnRows];
};

template <size_t kCols, size_t kRows>
constexpr TableColumns<kCols> table_columns(const double (&table)[kRows][kCols])
{
    static_assert(kRows >= kColumnRows, "32 rows");
    TableColumns<kCols> t{};
    for (size_t r = 0; r < kColumnRows; ++r)
        for (size_t c = 0; c < kCols; ++c)
            t.c[c][r] = table[r][c];
    return t;
}
inline constexpr TableColumns<18> kErfColumns = table_columns(vrq::rounded::erf_table::kErfT);

template <size_t kCols, const TableColumns<kCols> &kTable>
struct ColumnRows {
    __m512i row;
    __mmask8 upper; /* row >= 16 */

    HWY_INLINE void init(const double * /*table*/, VI r)
    {
        row = r.raw;
        upper = _mm512_cmpge_epi64_mask(row, _mm512_set1_epi64(16));
    }
    HWY_INLINE V col(size_t c) const
    {
        const double *p = kTable.c[c];
        const __m512d a = _mm512_permutex2var_pd(_mm512_load_pd(p), row, _mm512_load_pd(p + 8));
        const __m512d b = _mm512_permutex2var_pd(_mm512_load_pd(p + 16), row, _mm512_load_pd(p + 24));
        V v;
        v.raw = _mm512_mask_blend_pd(upper, a, b);
        return v;
    }
    HWY_INLINE void pair(Df /*d*/, size_t c, V &lo, V &hi) const
    {
        lo = col(c);
        hi = col(c + 1);
    }
};
using ErfColumnRows = ColumnRows<18, kErfColumns>;
#endif

/* erf_fast1's polynomial on the lanes' rows (read by Rows) at t: hi + lo. */
template <size_t K, class Rows>
HWY_INLINE void rounded_erf_fast1_rows(Df d, const V (&t)[K], const VI (&row)[K], PV<K> &hi, PV<K> &lo)
{
    namespace tb = vrq::rounded::erf_table;
    V a0[K];
    V a1[K];
    V c0[K];
    V c1[K];
    V q[K];
    Rows rows[K];
    for (size_t k = 0; k < K; ++k) {
        rows[k].init(&tb::kErfT[0][0], row[k]);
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

/* erf_fast's double-double evaluation on the lanes' rows at t (the second
 * level where erf_fast1's test fails): a_12 .. a_4 by Horner in double,
 * a_3 .. a_0 by double-double steps; hi + lo, relative error below
 * 2^-72.84. */
template <size_t K, class Rows>
HWY_INLINE void rounded_erf_fast_rows(Df d, const V (&t)[K], const VI (&row)[K], PV<K> &hi, PV<K> &lo)
{
    namespace tb = vrq::rounded::erf_table;
    V c0[K];
    V c1[K];
    V yh[K];
    V yl[K];
    Rows rows[K];
    for (size_t k = 0; k < K; ++k) {
        rows[k].init(&tb::kErfT[0][0], row[k]);
        rows[k].pair(d, 16, c0[k], c1[k]);
        yh[k] = lane_mul_add(c1[k], t[k], c0[k]); /* a_13 t + a_12 */
    }
    for (size_t n = 14; n >= 8; n -= 2) { /* a_11 .. a_4 */
        for (size_t k = 0; k < K; ++k) {
            rows[k].pair(d, n, c0[k], c1[k]);
            yh[k] = lane_mul_add(yh[k], t[k], c1[k]);
        }
        for (size_t k = 0; k < K; ++k)
            yh[k] = lane_mul_add(yh[k], t[k], c0[k]);
    }
    for (size_t k = 0; k < K; ++k)
        yl[k] = hn::Zero(d);
    for (size_t n = 6;; n -= 2) { /* a_3 .. a_0 as hi, lo */
        for (size_t k = 0; k < K; ++k) {
            rows[k].pair(d, n, c0[k], c1[k]);
            const VDD p = lane_two_prod(d, yh[k], t[k]);
            const V l = hn::Add(lane_mul_add(yl[k], t[k], p.lo), c1[k]);
            const VDD sum = dd_two_sum(p.hi, c0[k]);
            yh[k] = sum.hi;
            yl[k] = hn::Add(sum.lo, l);
        }
        if (n == 0)
            break;
    }
    for (size_t k = 0; k < K; ++k) {
        hi.v[k] = yh[k];
        lo.v[k] = yl[k];
    }
}

/* The first (kLevel 1, erf_fast1) or second (kLevel 2, erf_fast) fast path
 * on the lanes with 1/8 <= ax < kErfOneFrom (the others read row 0 and
 * are not used): hi + lo. */
template <int kLevel, size_t K>
HWY_INLINE void rounded_erf_on_table(Df d, const PV<K> &ax, const PM<K> &on_table, PV<K> &hi, PV<K> &lo)
{
    const DI di;
    const V shift = hn::Set(d, 0x1p52); /* fi + 2^52: the integer fi in the low bits */
    V t[K];
    VI row[K];
    for (size_t k = 0; k < K; ++k) {
        const V fi = hn::Floor(hn::Mul(ax.v[k], hn::Set(d, 16.0)));
        const VI i = hn::Sub(hn::BitCast(di, hn::Add(fi, shift)), hn::BitCast(di, shift));
        row[k] = hn::IfThenElseZero(hn::RebindMask(di, on_table.v[k]), hn::Sub(i, hn::Set(di, 2)));
        t[k] = hn::Sub(ax.v[k], hn::Mul(hn::Add(fi, hn::Set(d, 0.5)), hn::Set(d, 0.0625))); /* exact */
    }
#if HWY_TARGET == HWY_AVX3
    M first_rows = mask_all(d);
    for (size_t k = 0; k < K; ++k)
        first_rows = hn::And(first_rows, hn::RebindMask(d, hn::Lt(row[k], hn::Set(di, kColumnRows))));
    if (HWY_LIKELY(every_lane(d, first_rows))) {
        if constexpr (kLevel == 1)
            rounded_erf_fast1_rows<K, ErfColumnRows>(d, t, row, hi, lo);
        else
            rounded_erf_fast_rows<K, ErfColumnRows>(d, t, row, hi, lo);
        return;
    }
#endif
    if constexpr (kLevel == 1)
        rounded_erf_fast1_rows<K, TableRows<18>>(d, t, row, hi, lo);
    else
        rounded_erf_fast_rows<K, TableRows<18>>(d, t, row, hi, lo);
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
    for (std::ptrdiff_t n = 2; n >= 0; --n) {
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

/* The lanes on the tables and the edges: r with ok where decided; later
 * is set where the lane takes the series (2^-900 <= ax < 1/8), which
 * rounded_erf_small_pack computes, or where erf_fast1's test fails on the
 * tables (rounded_erf_second_pack). */
template <size_t K>
HWY_INLINE PV<K> rounded_erf_main(Df d, const PV<K> &x, PM<K> &ok, PM<K> &later)
{
    PM<K> small;
    namespace tb = vrq::rounded::erf_table;
    const V one_from = hn::Set(d, tb::kErfOneFrom);
    const V small_below = hn::Set(d, vrq::rounded::kErfSmallBelow);
    PV<K> ax;
    PM<K> on_table;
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
    if (any_lane(d, on_table)) {
        PV<K> hi;
        PV<K> lo;
        rounded_erf_on_table<1, K>(d, ax, on_table, hi, lo);
        for (size_t k = 0; k < K; ++k) {
            V u;
            const M same = lane_round_test(hi.v[k], lo.v[k], hn::Mul(hi.v[k], hn::Set(d, tb::kErfFast1Eps)), u);
            r.v[k] = hn::IfThenElse(on_table.v[k], u, r.v[k]);
            ok.v[k] = hn::Or(ok.v[k], hn::And(on_table.v[k], same));
            small.v[k] = hn::Or(small.v[k], hn::AndNot(same, on_table.v[k]));
        }
    }
    for (size_t k = 0; k < K; ++k)
        r.v[k] = hn::CopySignToAbs(r.v[k], x.v[k]); /* r >= 0 */
    later = small;
    return r;
}

/* erf_fast's double-double level on lanes whose 1/8 <= |x| < kErfOneFrom
 * (where erf_fast1's test failed). */
template <size_t K>
HWY_INLINE PV<K> rounded_erf_second_pack(Df d, const PV<K> &x, PM<K> &ok)
{
    PV<K> ax;
    for (size_t k = 0; k < K; ++k)
        ax.v[k] = hn::Abs(x.v[k]);
    PV<K> hi;
    PV<K> lo;
    rounded_erf_on_table<2, K>(d, ax, mask_all<K>(d), hi, lo);
    PV<K> r;
    for (size_t k = 0; k < K; ++k) {
        V u;
        ok.v[k] = lane_round_test(hi.v[k], lo.v[k],
                                  hn::Mul(hi.v[k], hn::Set(d, vrq::rounded::erf_table::kErfFastEps)), u);
        r.v[k] = hn::CopySignToAbs(u, x.v[k]);
    }
    return r;
}

/* The series' lanes, every one with 2^-900 <= |x| < 1/8. */
template <size_t K>
HWY_INLINE PV<K> rounded_erf_small_pack(Df d, const PV<K> &x, PM<K> &ok)
{
    PV<K> ax;
    for (size_t k = 0; k < K; ++k)
        ax.v[k] = hn::Abs(x.v[k]);
    PV<K> hi;
    PV<K> lo;
    rounded_erf_small<K>(d, ax, hi, lo);
    PV<K> r;
    for (size_t k = 0; k < K; ++k) {
        V u;
        ok.v[k] = lane_round_test(hi.v[k], lo.v[k],
                                  hn::Mul(hi.v[k], hn::Set(d, vrq::rounded::erf_table::kErfFastEps)), u);
        r.v[k] = hn::CopySignToAbs(u, x.v[k]);
    }
    return r;
}

/* ---------------------------------------------------------------------------
 * The array loop.  Two kinds of lane wait: within each block of kErfBlock
 * elements, the lanes on the tables and the edges are computed in packs of
 * K vectors; the series' arguments (about 1 in 16 on |x| < 2) and those
 * whose erf_fast1 test failed (about 1.5 in 100 there) are set aside with
 * their places, and then each kind is computed in whole packs.  (Computed
 * where they fall, one vector at a time, the series' long chain held up
 * every vector that held one lane of it: erf on |x| < 2 ran 20% slower on
 * AVX2.)  Lanes that none decides go to vrq_erf.  Every element of a
 * vector is read before its outputs are written, so the output may be the
 * input array.  Stack: one buffer of set-aside arguments (the series' from
 * its start, the second level's from its end) and their places, 2.8 KiB
 * on AVX-512.
 * ------------------------------------------------------------------------- */
constexpr size_t kErfBlock = 256;

/* Vectors per pack of the loop, as measured with bench/batch on |x| < 2:
 * on AVX-512 two (against 1, 3 and 4: 1.2x, 1.14x and 1.9x slower), else
 * kPack (AVX2: 1 and 3 were 1.14x and 1.03x slower). */
#if HWY_TARGET == HWY_AVX3
constexpr size_t kErfPack = 2;
#else
constexpr size_t kErfPack = kPack;
#endif

/* F on the arguments at a[0 .. count) whose places are pos[0 .. count), in
 * whole packs (a has room for one more pack, padded with a[0]); lanes not
 * decided go to vrq_erf. */
template <size_t K, PV<K> (*F)(Df, const PV<K> &, PM<K> &)>
HWY_INLINE void rounded_erf_set_aside(Df d, double *a, const uint16_t *pos, size_t count, double *out)
{
    const size_t lanes = hn::Lanes(d);
    const size_t step = K * lanes;
    for (size_t j = count; j % step != 0; ++j)
        a[j] = a[0];
    for (size_t i = 0; i < count; i += step) {
        PV<K> v;
        for (size_t k = 0; k < K; ++k)
            v.v[k] = hn::LoadU(d, a + i + k * lanes);
        PM<K> ok;
        const PV<K> r = F(d, v, ok);
        alignas(64) double rb[K * kMaxLanes];
        uint64_t ok_bits = 0;
        for (size_t k = 0; k < K; ++k) {
            hn::Store(r.v[k], d, rb + k * lanes);
            uint8_t b;
            hn::StoreMaskBits(d, ok.v[k], &b);
            ok_bits |= static_cast<uint64_t>(b) << (k * lanes);
        }
        for (size_t j = 0; j < step && i + j < count; ++j)
            /* rb holds K >= 1 stored vectors (the pack's size is positive) */
            // cppcheck-suppress uninitvar
            out[pos[i + j]] = ((ok_bits >> j) & 1u) ? rb[j] : vrq_erf(a[i + j]);
    }
}

template <size_t K>
HWY_NOINLINE void rounded_erf_block(const double *x, double *out, size_t m)
{
    const Df d;
    const size_t lanes = hn::Lanes(d);
    const size_t step = K * lanes;
    /* the set-aside arguments: the series' at [0, ns), the second level's
     * at [kSecond - nt, kSecond); a pack of room after each */
    constexpr size_t kRoom = K * kMaxLanes;
    constexpr size_t kSecond = kErfBlock + kRoom;
    alignas(64) double sx[kSecond + kRoom];
    uint16_t spos[kSecond];
    alignas(64) double xb[K * kMaxLanes];
    size_t ns = 0;
    size_t nt = 0;
    for (size_t i = 0; i < m; i += step) {
        const size_t count = (m - i < step) ? m - i : step;
        PV<K> v;
        if (count == step) {
            for (size_t k = 0; k < K; ++k)
                v.v[k] = hn::LoadU(d, x + i + k * lanes);
        } else {
            for (size_t j = 0; j < step; ++j)
                xb[j] = (j < count) ? x[i + j] : 1.0;
            for (size_t k = 0; k < K; ++k)
                v.v[k] = hn::Load(d, xb + k * lanes);
        }
        PM<K> ok;
        PM<K> later;
        const PV<K> r = rounded_erf_main<K>(d, v, ok, later);
        if (HWY_LIKELY(count == step && every_lane(d, ok))) {
            for (size_t k = 0; k < K; ++k)
                hn::StoreU(r.v[k], d, out + i + k * lanes);
            continue;
        }
        alignas(64) double rb[K * kMaxLanes];
        uint64_t ok_bits = 0;
        uint64_t later_bits = 0;
        for (size_t k = 0; k < K; ++k) {
            hn::Store(v.v[k], d, xb + k * lanes);
            hn::Store(r.v[k], d, rb + k * lanes);
            uint8_t b[2];
            hn::StoreMaskBits(d, ok.v[k], &b[0]);
            hn::StoreMaskBits(d, later.v[k], &b[1]);
            ok_bits |= static_cast<uint64_t>(b[0]) << (k * lanes);
            later_bits |= static_cast<uint64_t>(b[1]) << (k * lanes);
        }
        /* every result, then the lanes not decided: set aside or to vrq_erf */
        for (size_t j = 0; j < count; ++j)
            /* rb holds K >= 1 stored vectors (the pack's size is positive) */
            // cppcheck-suppress uninitvar
            out[i + j] = rb[j];
        uint64_t left = ~ok_bits & (count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1);
        while (left != 0) {
            const size_t j = static_cast<size_t>(__builtin_ctzll(left));
            left &= left - 1;
            if (((later_bits >> j) & 1u) == 0) {
                out[i + j] = vrq_erf(xb[j]);
            } else if (__builtin_fabs(xb[j]) < vrq::rounded::kErfSmallBelow) {
                sx[ns] = xb[j];
                spos[ns++] = static_cast<uint16_t>(i + j);
            } else {
                ++nt;
                sx[kSecond - nt] = xb[j];
                spos[kSecond - nt] = static_cast<uint16_t>(i + j);
            }
        }
    }
    rounded_erf_set_aside<K, rounded_erf_small_pack<K>>(d, sx, spos, ns, out);
    rounded_erf_set_aside<K, rounded_erf_second_pack<K>>(d, sx + kSecond - nt, spos + kSecond - nt, nt, out);
}

template <size_t K>
void rounded_erf_array(const double *x, double *out, size_t n)
{
    for (size_t i = 0; i < n; i += kErfBlock)
        rounded_erf_block<K>(x + i, out + i, (n - i < kErfBlock) ? n - i : kErfBlock);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

/* rounded_erfc_array: erfc(x), Phi(x) and 1 - Phi(x) correctly rounded over
 * an array, the erfc core's two fast levels with their rounding tests on
 * the lanes (internal; compiled once per target through batch_simd.h).
 *
 * Method (rounded/erfc.cpp, erfc_fast, derives every bound; the tables are
 * rounded/erfc_table.h's, each row carrying its own error bounds).  The
 * core's argument z = z0 + z1 >= 0: |x| for erfc; for Phi (of x, or of -x
 * for 1 - Phi) z0 + z1 = two_prod(|x|, k0) + RN(|x| k1), k0 + k1 ~ 1/sqrt 2.
 *  - 1 + z^2 = s + vl (two-sum, fast two-sum), e^-(1 + z^2) by
 *    exp_neg_lanes (batch/lanes_rounded_exp_neg.h);
 *  - G(z) = e^(1 + z^2) erfc(z) by the Taylor polynomial of its row
 *    (g_row's rows: width 1/16 on [0, 2), 1/16 of each binade to 16, 1 on
 *    [16, 28); on AVX-512, where every lane's row is among the first 32,
 *    read by column as vrq_erf's lanes read theirs), t = z0 - x0 exact,
 *    (th, tl) = two_sum(t, z1): g_eval1 (the
 *    polynomial cut at degree 11) first; where its test fails, the lane is
 *    set aside and g_eval2 (the full polynomial, a_0..a_3 in double-double)
 *    computes it with the others set aside in its block;
 *  - the product of the two double-doubles renormalised to 2^e (hi + lo),
 *    hi in [1, 2), and the row's bound (with the test's margin): round_scaled
 *    for normal results, round_complement for 2 - erfc (x < 0 for erfc,
 *    x > 0 for Phi), the factor 1/2 of Phi in the exponent.
 * The products are exact (lane_two_prod), each A::mul_add of the scalar
 * path is lane_mul_add (rounded once or twice, as the bounds allow).  The
 * edges as the scalar routines: erfc = +0 from kErfcZeroFrom, 2 from
 * -kErfcTwoFrom; Phi = +0 from -kCdfZeroFrom, 1 from kCdfOneFrom.  Left to
 * the scalar routine: NaN, results below 2^-1021 (erfc above 26.5, Phi
 * below -37.5), and the lanes whose second test fails.
 *
 * Accuracy: correctly rounded, so the scalar routine's bits (tests/batch:
 * bit identity on every target). */
#ifndef VRQWUERF_BATCH_LANES_ROUNDED_ERFC_H
#define VRQWUERF_BATCH_LANES_ROUNDED_ERFC_H

#include "batch/lanes.h"
#include "batch/lanes_dd.h"
#include "batch/lanes_rounded.h"
#include "batch/lanes_rounded_erf.h"
#include "batch/lanes_rounded_exp_neg.h"
#include "rounded/erfc_table.h"
#include <vrqwuerf/rounded.h>

#include <hwy/highway.h>

#include <stddef.h>
#include <cstddef>
#include <stdint.h>

namespace vrq::batch::HWY_NAMESPACE {

/* The routine's argument for the core: z0 + z1, which lanes complement
 * (2 - erfc), the edges decided without the core (edge_ok, edge), and
 * inside (the core's lanes). */
struct ErfcArg {
    V z0;
    V z1;
    M comp;
    M inside;
    M edge_ok;
    V edge;
};

/* erfc(x): z = |x|, d = 0. */
struct ErfcLanes {
    static constexpr double kScale = 1.0; /* 2^d */
    static constexpr int kD = 0;
    static HWY_INLINE ErfcArg arg(Df d, V x)
    {
        namespace tb = vrq::rounded::erfc_table;
        ErfcArg a;
        const V zero_from = hn::Set(d, tb::kErfcZeroFrom);
        const V two_below = hn::Set(d, -tb::kErfcTwoFrom);
        a.inside = hn::And(hn::Lt(x, zero_from), hn::Gt(x, two_below));
        const M zero = hn::Ge(x, zero_from);
        a.edge_ok = hn::Or(zero, hn::Le(x, two_below));
        a.edge = hn::IfThenElse(zero, hn::Zero(d), hn::Set(d, 2.0));
        a.z0 = hn::IfThenElse(a.inside, hn::Abs(x), hn::Set(d, 1.0));
        a.z1 = hn::Zero(d);
        a.comp = hn::Lt(x, hn::Zero(d));
        return a;
    }
    static double scalar(double x) { return vrq_erfc(x); }
};

/* Phi(x) (kSf false) or 1 - Phi(x) = Phi(-x): d = -1. */
template <bool kSf>
struct CdfLanes {
    static constexpr double kScale = 0.5;
    static constexpr int kD = -1;
    static HWY_INLINE ErfcArg arg(Df d, V x0)
    {
        namespace tb = vrq::rounded::erfc_table;
        const V x = kSf ? hn::Neg(x0) : x0;
        ErfcArg a;
        const V zero_below = hn::Set(d, -tb::kCdfZeroFrom);
        const V one_from = hn::Set(d, tb::kCdfOneFrom);
        a.inside = hn::And(hn::Gt(x, zero_below), hn::Lt(x, one_from));
        const M zero = hn::Le(x, zero_below);
        a.edge_ok = hn::Or(zero, hn::Ge(x, one_from));
        a.edge = hn::IfThenElse(zero, hn::Zero(d), hn::Set(d, 1.0));
        const V ax = hn::IfThenElse(a.inside, hn::Abs(x), hn::Set(d, 1.0));
        const VDD p = lane_two_prod(d, ax, hn::Set(d, tb::kInvSqrt2[0]));
        a.z0 = p.hi;
        a.z1 = hn::Add(p.lo, hn::Mul(ax, hn::Set(d, tb::kInvSqrt2[1])));
        a.comp = hn::Gt(x, hn::Zero(d));
        return a;
    }
    static double scalar(double x) { return kSf ? vrq_norm_sf(x) : vrq_norm_cdf(x); }
};

/* g_row on the lanes (0 <= z0 < 28): the row and its centre x0. */
HWY_INLINE void erfc_row(Df d, V z0, VI &row, V &x0)
{
    const DI di;
    const V shift = hn::Set(d, 0x1p52); /* f + 2^52: the integer f in the low bits */
    const auto to_int = [&](V f) { return hn::Sub(hn::BitCast(di, hn::Add(f, shift)), hn::BitCast(di, shift)); };
    /* z0 < 2: row i = floor(16 z0), x0 = (i + 1/2)/16, or 0 for row 0 */
    const V fi = hn::Floor(hn::Mul(z0, hn::Set(d, 16.0)));
    const V x0a = hn::IfThenZeroElse(hn::Eq(fi, hn::Zero(d)),
                                     hn::Mul(hn::Add(fi, hn::Set(d, 0.5)), hn::Set(d, 0.0625)));
    /* z0 >= 2: k = the binade (1 .. 4), j = floor((z0 - 2^k) 2^(4-k)),
     * row 16 + 16 k + j, x0 = 2^k + (j + 1/2) 2^(k-4) */
    const VI k = hn::Sub(hn::BitCast(di, hn::ShiftRight<52>(hn::BitCast(hn::RebindToUnsigned<Df>(), z0))),
                         hn::Set(di, 1023));
    const M big = hn::Ge(z0, hn::Set(d, 2.0));
    const VI kk = hn::IfThenElse(hn::RebindMask(di, big), k, hn::Set(di, 1));
    const V base = pow2_lanes(d, kk);
    const V w = pow2_lanes(d, hn::Sub(kk, hn::Set(di, 4)));
    const V inv = pow2_lanes(d, hn::Sub(hn::Set(di, 4), kk));
    const V fj = hn::Floor(hn::Mul(hn::Sub(z0, base), inv)); /* exact */
    const V x0b = hn::Add(base, hn::Mul(hn::Add(fj, hn::Set(d, 0.5)), w));
    const VI rowb = hn::Add(hn::Add(hn::Set(di, 16), hn::ShiftLeft<4>(kk)), to_int(fj));
    row = hn::IfThenElse(hn::RebindMask(di, big), rowb, to_int(fi));
    x0 = hn::IfThenElse(big, x0b, x0a);
}

#if HWY_TARGET == HWY_AVX3
inline constexpr TableColumns<22> kErfcColumns = table_columns(vrq::rounded::erfc_table::kErfcT);
#endif

/* g_eval1 (kLevel 1) or g_eval2 (kLevel 2) on the lanes' rows (read by
 * Rows): G ~ hi + lo, and the row's bound eps. */
template <int kLevel, class Rows>
HWY_INLINE VDD erfc_g_rows(Df d, VI row, V th, V tl, V &eps)
{
    namespace tb = vrq::rounded::erfc_table;
    Rows rows;
    rows.init(&tb::kErfcT[0][0], row);
    V a[22];
    for (size_t c = 0; c < 22; c += 2) {
        if (kLevel == 1 && (c == 16 || c == 18))
            continue; /* a_12 .. a_15: the second level's */
        rows.pair(d, c, a[c], a[c + 1]);
    }
    eps = kLevel == 1 ? a[20] : a[21];
    if constexpr (kLevel == 1) {
        V q = a[15];
        for (size_t n = 14; n >= 8; --n) /* a_10 .. a_4 */
            q = lane_mul_add(q, th, a[n]);
        q = lane_mul_add(q, th, a[6]); /* a_3 */
        q = lane_mul_add(q, th, a[4]); /* a_2 */
        const VDD p = lane_two_prod(d, a[2], th);
        const VDD s = dd_fast_two_sum(a[0], p.hi);
        const V r1 = lane_mul_add(th, q, a[3]);
        const V r2 = lane_mul_add(th, r1, hn::Add(hn::Add(a[1], p.lo), hn::Mul(tl, a[2])));
        return {s.hi, hn::Add(s.lo, r2)};
    } else {
        V q = a[19];
        for (size_t n = 18; n >= 8; --n) /* a_14 .. a_4 */
            q = lane_mul_add(q, th, a[n]);
        V yh = q;
        V yl = hn::Zero(d);
        for (std::ptrdiff_t n = 3; n >= 0; --n) {
            const VDD p = lane_two_prod(d, yh, th);
            const V l = hn::Add(lane_mul_add(yl, th, p.lo), a[2 * n + 1]);
            const VDD s = dd_two_sum(p.hi, a[2 * n]);
            yh = s.hi;
            yl = hn::Add(s.lo, l);
        }
        const V dp = lane_mul_add(
            th,
            lane_mul_add(th, lane_mul_add(th, hn::Mul(hn::Set(d, 4.0), a[8]), hn::Mul(hn::Set(d, 3.0), a[6])),
                         hn::Mul(hn::Set(d, 2.0), a[4])),
            a[2]); /* ~ P'(th) */
        return {yh, hn::Add(yl, hn::Mul(tl, dp))};
    }
}

/* One level of the core on the lanes of K vectors of R's arguments: the
 * rounded result where the test decides (ok), and whether the lane can
 * take the next level (later: inside, normal, the test failed).  Written
 * in phases, each a loop over the K vectors, so that the vectors' long
 * chains (the exponential, the polynomial) lie near one another in the
 * instruction stream and overlap; each vector's operations are its own. */
template <class R, int kLevel, size_t K>
HWY_INLINE void erfc_level(Df d, const PV<K> &x, PV<K> &res, PM<K> &ok, PM<K> &later)
{
    const DI di;
    ErfcArg a[K];
    VDD v[K];
    for (size_t k = 0; k < K; ++k) {
        a[k] = R::arg(d, x.v[k]);
        const VDD zz = lane_two_prod(d, a[k].z0, a[k].z0);
        const VDD s1 = dd_two_sum(hn::Set(d, 1.0), zz.hi);
        v[k] = dd_fast_two_sum(
            s1.hi, hn::Add(hn::Add(s1.lo, zz.lo), hn::Mul(hn::Mul(hn::Set(d, 2.0), a[k].z0), a[k].z1)));
    }
    ExpNegLanes ex[K];
    for (size_t k = 0; k < K; ++k)
        ex[k] = exp_neg_lanes(d, v[k].hi, v[k].lo);
    VI row[K];
    VDD tt[K];
    for (size_t k = 0; k < K; ++k) {
        V x0;
        erfc_row(d, a[k].z0, row[k], x0);
        tt[k] = dd_two_sum(hn::Sub(a[k].z0, x0), a[k].z1); /* z0 - x0 exact */
    }
    V eps[K];
    VDD g[K];
#if HWY_TARGET == HWY_AVX3
    /* AVX-512: by column where every lane's row is among the first 32 */
    M first_rows = mask_all(d);
    for (size_t k = 0; k < K; ++k)
        first_rows = hn::And(first_rows, hn::RebindMask(d, hn::Lt(row[k], hn::Set(di, kColumnRows))));
    if (every_lane(d, first_rows)) {
        for (size_t k = 0; k < K; ++k)
            g[k] = erfc_g_rows<kLevel, ColumnRows<22, kErfcColumns>>(d, row[k], tt[k].hi, tt[k].lo, eps[k]);
    } else
#endif
    {
        for (size_t k = 0; k < K; ++k)
            g[k] = erfc_g_rows<kLevel, TableRows<22>>(d, row[k], tt[k].hi, tt[k].lo, eps[k]);
    }
    for (size_t k = 0; k < K; ++k) {
        const VDD p = lane_two_prod(d, ex[k].hi, g[k].hi);
        const V cross = hn::Add(hn::Mul(ex[k].lo, g[k].hi), hn::Mul(hn::Add(ex[k].hi, ex[k].lo), g[k].lo));
        const VDD r = dd_fast_two_sum(p.hi, hn::Add(p.lo, cross));
        const VI j = hn::Sub(hn::BitCast(di, hn::ShiftRight<52>(hn::BitCast(hn::RebindToUnsigned<Df>(), r.hi))),
                             hn::Set(di, 1023));
        const V sc = pow2_lanes(d, hn::Neg(j));
        const V hi = hn::Mul(r.hi, sc);
        const V lo = hn::Mul(r.lo, sc);
        const VI e = hn::Add(hn::ShiftRight<9>(ex[k].k), j);
        /* round_scaled, normal results: e + d >= -1021 */
        const VI ed = hn::Add(e, hn::Set(di, R::kD));
        V u;
        const M same = lane_round_test(hi, lo, hn::Mul(hi, eps[k]), u);
        const M normal = hn::RebindMask(d, hn::Gt(ed, hn::Set(di, -1022)));
        const V direct = hn::Mul(u, pow2_lanes(d, ed));
        /* round_complement: 2 - 2^e (hi + lo), then 2^d */
        const V sce = pow2_lanes(d, e);
        const VDD t = dd_fast_two_sum(hn::Set(d, 2.0), hn::Neg(hn::Mul(hi, sce)));
        const V l = hn::Sub(t.lo, hn::Mul(lo, sce));
        V uc;
        const M same_c = lane_round_test(t.hi, l, hn::Mul(t.hi, eps[k]), uc);
        const V comp = hn::Mul(uc, hn::Set(d, R::kScale));
        const M decided = hn::Or(hn::And(a[k].comp, same_c), hn::AndNot(a[k].comp, hn::And(normal, same)));
        ok.v[k] = hn::Or(hn::And(a[k].inside, decided), a[k].edge_ok);
        later.v[k] = hn::AndNot(decided, hn::And(a[k].inside, hn::Or(a[k].comp, normal)));
        res.v[k] = hn::IfThenElse(a[k].edge_ok, a[k].edge, hn::IfThenElse(a[k].comp, comp, direct));
    }
}

/* The array loop: the first level in packs of K vectors; the lanes it sets
 * aside (later) go to the second level in whole packs at the end of each
 * block of kErfcBlock elements; the rest, and the second level's failures,
 * are listed (ErfcLeft) and go to R::scalar after the block's vector code
 * has returned: the scalar routine's accurate path takes about 5 KiB of
 * stack itself, and runs above the loop's small frame only.  Every element
 * of a pack is read before its outputs are written, so the output may be
 * the input array. */
constexpr size_t kErfcBlock = 64;

/* Vectors per pack, as measured with bench/batch (erfc on |x| < 2): four
 * on AVX2 (against one and two: 1.35x and 1.12x faster), two on AVX-512
 * (against one and four: 1.05x and 1.12x faster), else one. */
#if HWY_TARGET == HWY_AVX3
constexpr size_t kErfcPack = 2;
#elif HWY_TARGET == HWY_AVX2
constexpr size_t kErfcPack = 4;
#else
constexpr size_t kErfcPack = 1;
#endif

struct ErfcLeft {
    double x[kErfcBlock];
    uint16_t pos[kErfcBlock];
    size_t n;
};

template <class R>
HWY_NOINLINE void rounded_erfc_block(const double *x, double *out, size_t m, ErfcLeft &left)
{
    constexpr size_t K = kErfcPack;
    const Df d;
    const size_t lanes = hn::Lanes(d);
    const size_t step = K * lanes;
    alignas(64) double sx[kErfcBlock + K * kMaxLanes];
    uint16_t spos[kErfcBlock];
    alignas(64) double xb[K * kMaxLanes];
    alignas(64) double rb[K * kMaxLanes];
    size_t ns = 0;
    left.n = 0;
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
        PV<K> r;
        erfc_level<R, 1, K>(d, v, r, ok, later);
        if (HWY_LIKELY(count == step && every_lane(d, ok))) {
            for (size_t k = 0; k < K; ++k)
                hn::StoreU(r.v[k], d, out + i + k * lanes);
            continue;
        }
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
        for (size_t j = 0; j < count; ++j) {
            if ((ok_bits >> j) & 1u) {
                out[i + j] = rb[j];
            } else if ((later_bits >> j) & 1u) {
                sx[ns] = xb[j];
                spos[ns++] = static_cast<uint16_t>(i + j);
            } else {
                left.x[left.n] = xb[j];
                left.pos[left.n++] = static_cast<uint16_t>(i + j);
            }
        }
    }
    for (size_t j = ns; j % step != 0; ++j)
        sx[j] = sx[0];
    for (size_t i = 0; i < ns; i += step) {
        PV<K> v;
        for (size_t k = 0; k < K; ++k)
            v.v[k] = hn::Load(d, sx + i + k * lanes);
        PM<K> ok;
        PM<K> later;
        PV<K> r;
        erfc_level<R, 2, K>(d, v, r, ok, later);
        uint64_t ok_bits = 0;
        for (size_t k = 0; k < K; ++k) {
            hn::Store(r.v[k], d, rb + k * lanes);
            uint8_t b;
            hn::StoreMaskBits(d, ok.v[k], &b);
            ok_bits |= static_cast<uint64_t>(b) << (k * lanes);
        }
        for (size_t j = 0; j < step && i + j < ns; ++j) {
            if ((ok_bits >> j) & 1u) {
                out[spos[i + j]] = rb[j];
            } else {
                left.x[left.n] = sx[i + j];
                left.pos[left.n++] = spos[i + j];
            }
        }
    }
}

template <class R>
void rounded_erfc_array(const double *x, double *out, size_t n)
{
    ErfcLeft left;
    for (size_t i = 0; i < n; i += kErfcBlock) {
        rounded_erfc_block<R>(x + i, out + i, (n - i < kErfcBlock) ? n - i : kErfcBlock, left);
        for (size_t j = 0; j < left.n; ++j)
            out[i + left.pos[j]] = R::scalar(left.x[j]);
    }
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

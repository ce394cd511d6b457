/* The vector routines of the array interface, written once over Highway and
 * compiled once per target (internal).
 *
 * Each of batch_sse4.cpp, batch_avx2.cpp, batch_avx512.cpp and
 * batch_neon.cpp is compiled for its instruction set alone (Highway's static
 * target, HWY_COMPILE_ONLY_STATIC), includes this file and names its table
 * with VRQ_BATCH_TARGET.  Everything defined here lives in Highway's
 * per-target namespace, so the targets' copies never mix at link time; of
 * the kernel's internal headers only constants are used here (their inline
 * functions are never called, so no copy of them is compiled for a target).
 *
 * Arithmetic.  Every lane runs the scalar routine's chain: the same
 * operations on the same operands in the same order, one rounded Mul, Add,
 * Sub or Div each (no MulAdd, no reassociation), so a lane gives the scalar
 * bits.  Branches become masks: each branch's chain runs on all lanes and
 * IfThenElse picks the lane's own branch.  A lane whose vector path cannot
 * decide (the exponential's rounding test fails, or the argument needs the
 * exponential's special or subnormal cases) is recomputed by the scalar
 * routine; the lane reports it through the mask `ok`.
 *
 * Tails.  Highway 1.0.3 has no LoadN: the last n mod N elements are copied
 * into a lane-sized buffer (padded with 1.0), computed there, and the first
 * n mod N results copied out.  No element outside 0 .. n-1 is touched. */
#ifndef VRQWUERF_BATCH_SIMD_H
#define VRQWUERF_BATCH_SIMD_H

#include "batch/batch_ops.h"
#include "batch/lanes.h"
#include "batch/lanes_cdf_diff.h"
#include "batch/lanes_erf.h"
#include "batch/lanes_exp.h"
#include "batch/lanes_ig_cdf.h"
#include "batch/lanes_log.h"
#include "batch/lanes_log_tails.h"
#include "batch/lanes_logsumexp.h"
#include "batch/lanes_mills.h"
#include "batch/lanes_pack.h"
#include "batch/lanes_pdf.h"
#include "batch/lanes_quantile.h"
#include "batch/lanes_quantile_log.h"
#include "batch/lanes_rounded_erf.h"
#include "batch/lanes_rounded_erfc.h"
#include "batch/lanes_rounded_pdf.h"
#include "platform/fp_guard.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>
#include <vrqwuerf/rounded.h>

#include <hwy/highway.h>

#include <stddef.h>
#include <stdint.h>

namespace vrq::batch::HWY_NAMESPACE {

/* ---------------------------------------------------------------------------
 * The array loop: whole vectors, then the tail through a buffer; lanes not
 * ok are recomputed with the scalar routine S.
 * ------------------------------------------------------------------------- */
/* Not inlined: its spill buffer takes stack only while it runs. */
template <double (*S)(double)>
HWY_NOINLINE void finish(Df d, V x, V r, M ok, double *out, size_t count)
{
    Spilled<> sp;
    spill(d, {x}, {r}, ok, sp);
    for (size_t i = 0; i < count && i < hn::Lanes(d); ++i)
        out[i] = (sp.ok[i] != 0) ? sp.r[0][i] : S(sp.x[0][i]);
}

template <V (*F)(Df, V, M &), double (*S)(double)>
void unary(const double *x, double *out, size_t n)
{
    const Df d;
    const size_t lanes = hn::Lanes(d);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        const V v = hn::LoadU(d, x + i);
        M ok;
        const V r = F(d, v, ok);
        if (HWY_LIKELY(every_lane(d, ok)))
            hn::StoreU(r, d, out + i);
        else
            finish<S>(d, v, r, ok, out + i, lanes);
    }
    if (i < n) {
        alignas(64) double buf[kMaxLanes];
        for (size_t j = 0; j < kMaxLanes; ++j)
            buf[j] = (i + j < n) ? x[i + j] : 1.0;
        const V v = hn::Load(d, buf);
        M ok;
        const V r = F(d, v, ok);
        finish<S>(d, v, r, ok, out + i, n - i);
    }
}

/* A routine without a lane form: every element to the scalar routine S, in
 * order (the correctly rounded family, batch/routines.h). */
template <double (*S)(double)>
void each_scalar(const double *x, double *out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = S(x[i]);
}

/* The same loop over packs of K vectors (batch/lanes_pack.h): K vectors'
 * chains interleaved per step; the last n mod (K N) elements through a
 * buffer of K vectors. */
template <size_t K, PV<K> (*F)(Df, const PV<K> &, PM<K> &), double (*S)(double)>
void unary_pack(const double *x, double *out, size_t n)
{
    const Df d;
    const size_t lanes = hn::Lanes(d);
    size_t i = 0;
    for (; i + K * lanes <= n; i += K * lanes) {
        PV<K> v;
        for (size_t k = 0; k < K; ++k)
            v.v[k] = hn::LoadU(d, x + i + k * lanes);
        PM<K> ok;
        const PV<K> r = F(d, v, ok);
        if (HWY_LIKELY(every_lane(d, ok))) {
            for (size_t k = 0; k < K; ++k)
                hn::StoreU(r.v[k], d, out + i + k * lanes);
        } else {
            for (size_t k = 0; k < K; ++k)
                finish<S>(d, v.v[k], r.v[k], ok.v[k], out + i + k * lanes, lanes);
        }
    }
    if (i < n) {
        alignas(64) double buf[K * kMaxLanes];
        for (size_t j = 0; j < K * lanes; ++j)
            buf[j] = (i + j < n) ? x[i + j] : 1.0;
        PV<K> v;
        for (size_t k = 0; k < K; ++k)
            v.v[k] = hn::Load(d, buf + k * lanes);
        PM<K> ok;
        const PV<K> r = F(d, v, ok);
        for (size_t k = 0; k < K && i + k * lanes < n; ++k) {
            const size_t left = n - i - k * lanes;
            finish<S>(d, v.v[k], r.v[k], ok.v[k], out + i + k * lanes, left < lanes ? left : lanes);
        }
    }
}

/* ---------------------------------------------------------------------------
 * The loop of erf, erfc and Phi (R: ErfRoutine, ErfcRoutine or CdfRoutine of
 * batch/lanes_erf.h).  A pack whose lanes take both Cody branches runs both,
 * choosing coefficients lane by lane, and its small lanes wait for the
 * exponential; a pack of one branch runs that branch alone.  So (on every
 * target but AVX-512) within each block of kGroupBlock elements the
 * elements are partitioned by branch into two buffers, each computed in
 * whole packs (its last pack padded with its own first element), and the
 * results are permuted back to the elements' places.  A buffer (or a block)
 * all of whose elements are mid (0.46875 < y <= 4, the common case), or all
 * above 4, runs in two stages, the exponential of every element first, then
 * the rest.  Only
 * which elements share a vector, and when a lane's exponential is computed,
 * change: each lane runs its own branch's operations, so the results are
 * the scalar routine's.  Every element of a block is read before any of its
 * outputs is written, each output once, so the output may be the input
 * array.
 *
 * Stack.  An array call runs on a 16 KiB thread stack (<vrqwuerf/batch.h>),
 * so the buffers are small: kGroupBlock = 192 elements (three buffers of
 * 1.8 KiB on AVX2), in grouped_block's own frame, which is never under
 * unary_pack's.  Against blocks of 512 in four 5 KiB buffers, erf, erfc
 * and Phi on |x| < 2 on AVX2 are 6% to 8% slower (bench/batch, avx2,
 * pinned, median of 7 interleaved runs on a loaded 2-core machine; blocks
 * of 128 were 11% to 14% slower), mostly the padding of each block's last
 * packs.
 * ------------------------------------------------------------------------- */
constexpr size_t kGroupBlock = 192;
/* room after a buffer's elements: a padded pack and one more vector */
constexpr size_t kGroupSlack = (kStagePack + 1) * hn::MaxLanes(Df());
/* The loop's three buffers lie kScratchStride doubles apart: a buffer,
 * rounded up to a 64-byte line. */
constexpr size_t kScratchStride = (kGroupBlock + kGroupSlack + 7) / 8 * 8;
/* True when two buffers `bytes` apart never hold the same element at
 * addresses equal in bits 0..11 (within a 64-byte line of it), so that a
 * load from one is not held up behind a store to the other. */
constexpr bool apart_modulo_4k(size_t bytes)
{
    const size_t r = bytes % 4096;
    return r >= 64 && r <= 4096 - 64;
}
static_assert(apart_modulo_4k(kScratchStride * sizeof(double)) && apart_modulo_4k(2 * kScratchStride * sizeof(double)),
              "the buffers are apart modulo 4 KiB");

/* F on buf[0 .. count) in place, in whole packs; buf has room for one more
 * pack and one more vector, both filled with buf[0] (so a vector read from
 * any place up to count is set).  Lanes not ok are recomputed by S.  The
 * step is unary_pack's, kept separate: a shared inline step makes Phi's
 * array call on AVX2 about 14% slower. */
template <size_t K, PV<K> (*F)(Df, const PV<K> &, PM<K> &), double (*S)(double)>
HWY_NOINLINE void packs_in_place(Df d, double *buf, size_t count)
{
    const size_t lanes = hn::Lanes(d);
    const size_t step = K * lanes;
    for (size_t j = count; j < count + lanes || j % step != 0; ++j)
        buf[j] = buf[0];
    for (size_t i = 0; i < count; i += step) {
        PV<K> v;
        for (size_t k = 0; k < K; ++k)
            v.v[k] = hn::LoadU(d, buf + i + k * lanes);
        PM<K> ok;
        const PV<K> r = F(d, v, ok);
        if (HWY_LIKELY(every_lane(d, ok))) {
            for (size_t k = 0; k < K; ++k)
                hn::StoreU(r.v[k], d, buf + i + k * lanes);
        } else {
            for (size_t k = 0; k < K; ++k)
                finish<S>(d, v.v[k], r.v[k], ok.v[k], buf + i + k * lanes, lanes);
        }
    }
}

#if HWY_TARGET == HWY_AVX3
/* AVX-512: one pack after another.  Measured with bench/batch, grouping made
 * erf and Phi on |x| < 2 slower there (8 lanes, 32 registers: a mixed pack
 * costs little more than a pure one, and the partition does not pay for
 * itself). */
template <class R>
void erf_family(const double *x, double *out, size_t n)
{
    unary_pack<kPack, R::template pack<kPack>, R::scalar>(x, out, n);
}
#else
/* v with the lanes whose bit is set in `bits` first, in order (the rest
 * after them).  Highway 1.0.3's Compress rebuilds its permutation table on
 * the stack at every call; these use a static table (AVX2) or one swap (two
 * lanes). */
#if HWY_TARGET == HWY_AVX2
/* For each 4-bit mask: first[b] gathers the set lanes in order, then the
 * others; back[b] sends lane k to the k-th set lane (the inverse on the set
 * lanes).  As 32-bit index pairs for vpermps. */
struct LanesTables {
    alignas(32) int32_t first[16][8];
    alignas(32) int32_t back[16][8];
};
constexpr LanesTables lanes_tables()
{
    LanesTables t{};
    for (unsigned b = 0; b < 16; ++b) {
        size_t k = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t l = 0; l < 4; ++l) {
                if ((((b >> l) & 1u) != 0) == (pass == 0)) {
                    t.first[b][2 * k] = static_cast<int32_t>(2 * l);
                    t.first[b][2 * k + 1] = static_cast<int32_t>(2 * l + 1);
                    ++k;
                }
            }
        }
        size_t rank = 0;
        for (size_t l = 0; l < 4; ++l) {
            const size_t src = ((b >> l) & 1u) != 0 ? rank++ : 0;
            t.back[b][2 * l] = static_cast<int32_t>(2 * src);
            t.back[b][2 * l + 1] = static_cast<int32_t>(2 * src + 1);
        }
    }
    return t;
}
inline constexpr LanesTables kLanesTables = lanes_tables();

inline V permute_lanes(V v, const int32_t *idx)
{
    V r;
    r.raw = _mm256_castps_pd(
        _mm256_permutevar8x32_ps(_mm256_castpd_ps(v.raw), _mm256_load_si256(reinterpret_cast<const __m256i *>(idx))));
    return r;
}
#endif

inline V lanes_first(Df d, V v, unsigned bits)
{
#if HWY_TARGET == HWY_AVX2
    (void)d;
    return permute_lanes(v, kLanesTables.first[bits]);
#else
    static_assert(hn::MaxLanes(Df()) == 2, "two lanes");
    return (bits == 2u) ? hn::Reverse(d, v) : v;
#endif
}

/* The inverse: the lanes whose bit is set take a1's lanes in order, the
 * others a0's. */
inline V lanes_back(Df d, V a1, V a0, unsigned bits)
{
#if HWY_TARGET == HWY_AVX2
    const uint8_t b8 = static_cast<uint8_t>(bits);
    return hn::IfThenElse(hn::LoadMaskBits(d, &b8), permute_lanes(a1, kLanesTables.back[bits]),
                          permute_lanes(a0, kLanesTables.back[~bits & 15u]));
#else
    switch (bits) {
    case 0u:
        return a0;
    case 1u:
        return hn::InterleaveLower(d, a1, a0);
    case 2u:
        return hn::InterleaveLower(d, a0, a1);
    default:
        return a1;
    }
#endif
}

/* The kinds of buffer of the large branch. */
enum class Large {
    kMid,        /* every element 0.46875 < y <= 4 */
    kTail,       /* every element 4 < y <= 26.5 and used */
    kTailMasked, /* every element above 4 */
    kMixed,
};

/* The second of large_two_stages' stages on one pack of K vectors at buf,
 * their exponentials at e and ok masks at oks. */
template <class R, Large kKind, size_t K>
HWY_INLINE void large_stage_two(Df d, double *buf, const double *e, const uint8_t *oks, bool every_ok)
{
    const size_t lanes = hn::Lanes(d);
    PV<K> y;
    PV<K> ex;
    for (size_t k = 0; k < K; ++k) {
        y.v[k] = R::y(d, hn::Load(d, buf + k * lanes));
        ex.v[k] = hn::Load(d, e + k * lanes);
    }
    const PV<K> core = (kKind == Large::kMid) ? erfc_mid<K>(d, y, ex) : erfc_tail<K>(d, y, ex);
    PV<K> x;
    for (size_t k = 0; k < K; ++k)
        x.v[k] = hn::Load(d, buf + k * lanes);
    const PV<K> r = R::large(d, x, y, core);
    if (HWY_LIKELY(every_ok)) {
        for (size_t k = 0; k < K; ++k)
            hn::Store(r.v[k], d, buf + k * lanes);
    } else {
        for (size_t k = 0; k < K; ++k)
            finish<R::scalar>(d, x.v[k], r.v[k], hn::LoadMaskBits(d, oks + k), buf + k * lanes, lanes);
    }
}

/* R on buf[0 .. count) in place, the large branch's elements of one kind
 * but kMixed, in two stages: first exp(-y^2) of every element that takes it
 * into e (its ok mask into oks, a byte per vector), in packs of kPack
 * vectors, then the rest in packs of kStagePack (the last few in packs of
 * kPack).  Each stage alone keeps few values alive, so the CPU overlaps
 * many elements; in one pack the exponential's table reads and the
 * Horner chains' and divisions' latency left it waiting.  buf has room for
 * one more pack and one more vector (padded with buf[0], as in
 * packs_in_place). */
template <class R, Large kKind>
HWY_NOINLINE void large_two_stages(Df d, double *buf, size_t count, double *e, uint8_t *oks)
{
    const size_t lanes = hn::Lanes(d);
    for (size_t j = count; j < count + lanes || j % (kStagePack * lanes) != 0; ++j)
        buf[j] = buf[0];
    /* Stage one.  A masked tail lane that does not take the exponential
     * (unused, or beyond erfc's zero or the exponential's guard) gets e = 0,
     * which makes its erfc_tail +0, as the scalar routine's. */
    M all_ok = mask_all(d);
    for (size_t i = 0; i < count; i += kPack * lanes) {
        PV<kPack> x;
        PV<kPack> y;
        for (size_t k = 0; k < kPack; ++k) {
            x.v[k] = hn::Load(d, buf + i + k * lanes);
            y.v[k] = R::y(d, x.v[k]);
        }
        const PV<kPack> s = pk::Neg(pk::Mul(y, y));
        PM<kPack> ok;
        PV<kPack> ex;
        if constexpr (kKind == Large::kTailMasked) {
            const PM<kPack> used = pk::And(R::used(d, x, y), erfc_tail_exp(d, y, s));
            ex = pk::IfThenElseZero(used, exp_pack<kPack, false>(d, pk::IfThenElseZero(used, s), ok));
            ok = pk::Or(ok, pk::Not(used));
        } else { /* -y^2 in [-702.25, 0]: the exponential's fast range */
            ex = exp_pack<kPack, true>(d, s, ok);
        }
        for (size_t k = 0; k < kPack; ++k) {
            hn::Store(ex.v[k], d, e + i + k * lanes);
            hn::StoreMaskBits(d, ok.v[k], oks + (i + k * lanes) / lanes);
            all_ok = hn::And(all_ok, ok.v[k]);
        }
    }
    const bool every_ok = every_lane(d, all_ok);
    /* Stage two: packs of kStagePack, the last elements in packs of kPack
     * (stage one's, so that no pack reads an e that stage one did not
     * write, and at most kPack vectors of a block's buffer are padding). */
    size_t i = 0;
    for (; i + kStagePack * lanes <= count; i += kStagePack * lanes)
        large_stage_two<R, kKind, kStagePack>(d, buf + i, e + i, oks + i / lanes, every_ok);
    for (; i < count; i += kPack * lanes)
        large_stage_two<R, kKind, kPack>(d, buf + i, e + i, oks + i / lanes, every_ok);
}

/* R on buf[0 .. count), all of the large branch, of the given kind. */
template <class R>
inline void large_buffer(Df d, double *buf, size_t count, Large kind, double *e, uint8_t *oks)
{
    switch (kind) {
    case Large::kMid:
        large_two_stages<R, Large::kMid>(d, buf, count, e, oks);
        break;
    case Large::kTail:
        large_two_stages<R, Large::kTail>(d, buf, count, e, oks);
        break;
    case Large::kTailMasked:
        large_two_stages<R, Large::kTailMasked>(d, buf, count, e, oks);
        break;
    default:
        packs_in_place<kPack, R::template pack<kPack>, R::scalar>(d, buf, count);
        break;
    }
}

/* The kind of x[0 .. count) (whole vectors), all of the large branch, with
 * every lane mid or every lane above 4 as the block's classification
 * found. */
template <class R>
inline Large large_kind(Df d, const double *x, size_t count, bool mid, bool tail)
{
    if (mid)
        return Large::kMid;
    if (!tail)
        return Large::kMixed;
    const size_t lanes = hn::Lanes(d);
    M plain = mask_all(d);
    for (size_t j = 0; j < count; j += lanes) {
        const PV<1> xv{{hn::LoadU(d, x + j)}};
        const PV<1> y{{R::y(d, xv.v[0])}};
        plain = hn::And(plain, hn::And(R::used(d, xv, y).v[0], hn::Le(y.v[0], hn::Set(d, kErfcTailNarrow))));
    }
    return every_lane(d, plain) ? Large::kTail : Large::kTailMasked;
}

/* One block's grouped work on x[0 .. nv vectors), on buffers of its own:
 * kind (not kMixed), every element large, through part[1]; kMixed, the
 * partition by branch, both buffers and the permutation back.  A function
 * of its own (not inlined), so that its buffers take stack only while it
 * runs and never lie under unary_pack's frame. */
template <class R>
HWY_NOINLINE void grouped_block(Df d, const double *x, double *out, size_t nv, const uint8_t *bits, Large kind,
                                bool mid)
{
    constexpr size_t K = kPack;
    const size_t lanes = hn::Lanes(d);
    /* part[1]: the large branch's elements, part[0]: the others, each
     * with room for a padded pack; e, oks: the two stages' exponentials
     * and each vector's ok mask (one byte) */
    alignas(64) double scratch[3 * kScratchStride];
    double *const part[2] = {scratch, scratch + kScratchStride};
    double *const e = scratch + 2 * kScratchStride;
    uint8_t oks[kScratchStride / 2]; /* a byte per vector of two or more lanes */
    if (kind != Large::kMixed) { /* all large, of one kind: through part[1] */
        for (size_t j = 0; j < nv * lanes; ++j)
            part[1][j] = x[j];
        large_buffer<R>(d, part[1], nv * lanes, kind, e, oks);
        for (size_t j = 0; j < nv * lanes; ++j)
            out[j] = part[1][j];
        return;
    }
    size_t cnt[2] = {0, 0};
    for (size_t v = 0; v < nv; ++v) {
        const V xv = hn::LoadU(d, x + v * lanes);
        const unsigned b1 = bits[v];
        hn::StoreU(lanes_first(d, xv, b1), d, part[1] + cnt[1]);
        hn::StoreU(lanes_first(d, xv, ~b1 & ((1u << lanes) - 1u)), d, part[0] + cnt[0]);
        const size_t c = static_cast<size_t>(__builtin_popcount(b1));
        cnt[1] += c;
        cnt[0] += lanes - c;
    }
    packs_in_place<K, R::template pack<K>, R::scalar>(d, part[0], cnt[0]);
    large_buffer<R>(d, part[1], cnt[1], mid ? Large::kMid : Large::kMixed, e, oks);
    size_t p0 = 0;
    size_t p1 = 0;
    for (size_t v = 0; v < nv; ++v) {
        const unsigned b1 = bits[v];
        hn::StoreU(lanes_back(d, hn::LoadU(d, part[1] + p1), hn::LoadU(d, part[0] + p0), b1), d, out + v * lanes);
        const size_t c = static_cast<size_t>(__builtin_popcount(b1));
        p1 += c;
        p0 += lanes - c;
    }
}

template <class R>
void erf_family(const double *x, double *out, size_t n)
{
    constexpr size_t K = kPack;
    const Df d;
    const size_t lanes = hn::Lanes(d);
    for (size_t i0 = 0; i0 < n; i0 += kGroupBlock) {
        const size_t m = (n - i0 < kGroupBlock) ? n - i0 : kGroupBlock;
        const size_t nv = m / lanes;   /* whole vectors; the rest after them */
        uint8_t bits[kGroupBlock / 2]; /* each vector's large lanes, one byte */
        size_t large = 0;
        M beyond = mask_none(d); /* lanes above 4 (or NaN) */
        M within = mask_none(d); /* lanes up to 4 (or NaN) */
        for (size_t v = 0; v < nv; ++v) {
            const V y = R::y(d, hn::LoadU(d, x + i0 + v * lanes));
            const M large_lanes = hn::Gt(y, hn::Set(d, kErfSmallBound));
            hn::StoreMaskBits(d, large_lanes, &bits[v]);
            beyond = hn::Or(beyond, hn::Not(hn::Le(y, hn::Set(d, kErfcTailBound))));
            within = hn::Or(within, hn::Not(hn::Gt(y, hn::Set(d, kErfcTailBound))));
            large += static_cast<size_t>(__builtin_popcount(bits[v]));
        }
        const bool mid = no_lane(d, beyond);   /* every large lane is mid */
        const bool tail = no_lane(d, within); /* every lane is above 4 */
        const Large kind = (large != 0 && large == nv * lanes) ? large_kind<R>(d, x + i0, large, mid, tail)
                                                                : Large::kMixed;
        if (kind == Large::kMixed && (large == 0 || large == nv * lanes)) { /* one branch: no grouping */
            unary_pack<K, R::template pack<K>, R::scalar>(x + i0, out + i0, m);
            continue;
        }
        grouped_block<R>(d, x + i0, out + i0, nv, bits, kind, mid);
        if (m > nv * lanes) /* the block's last elements, fewer than a vector */
            unary_pack<K, R::template pack<K>, R::scalar>(x + i0 + nv * lanes, out + i0 + nv * lanes,
                                                           m - nv * lanes);
    }
}
#endif

/* ---------------------------------------------------------------------------
 * The loops of the routines with a status: nd_mills (one output) and
 * nd_log_tails (three).  A vector lane that is ok has status 0; the others
 * are recomputed by the scalar routine S, which writes that element's
 * outputs as the scalar call does and gives its status (through tails_one,
 * batch_ops.h, for nd_log_tails, whose unwritten outputs it sets).  Both return the
 * number of non-zero statuses.  The last n mod N elements go through a
 * lane-sized buffer (padded with 1.0), as in unary.
 * ------------------------------------------------------------------------- */
inline V load_block(Df d, const double *x, size_t count, double *buf)
{
    if (count == hn::Lanes(d))
        return hn::LoadU(d, x);
    for (size_t j = 0; j < kMaxLanes; ++j)
        buf[j] = (j < count) ? x[j] : 1.0;
    return hn::Load(d, buf);
}

template <V (*F)(Df, V, M &), int (*S)(double, double *)>
size_t counted(const double *x, double *out, size_t n)
{
    const Df d;
    const size_t lanes = hn::Lanes(d);
    size_t nonzero = 0;
    for (size_t i = 0; i < n; i += lanes) {
        const size_t count = (n - i < lanes) ? n - i : lanes;
        alignas(64) double buf[kMaxLanes];
        const V v = load_block(d, x + i, count, buf);
        M ok;
        const V r = F(d, v, ok);
        if (HWY_LIKELY(count == lanes && every_lane(d, ok))) {
            hn::StoreU(r, d, out + i);
            continue;
        }
        Spilled<> sp;
        spill(d, {v}, {r}, ok, sp);
        for (size_t j = 0; j < count; ++j) {
            if (sp.ok[j] != 0)
                out[i + j] = sp.r[0][j];
            else
                nonzero += (S(sp.x[0][j], &out[i + j]) != 0) ? 1 : 0;
        }
    }
    return nonzero;
}

template <void (*F)(Df, V, V &, V &, V &, M &), int (*S)(double, double *, double *, double *)>
size_t log_tails_loop(const double *x, double *lower, double *upper, double *density, size_t n)
{
    const Df d;
    const size_t lanes = hn::Lanes(d);
    size_t nonzero = 0;
    for (size_t i = 0; i < n; i += lanes) {
        const size_t count = (n - i < lanes) ? n - i : lanes;
        alignas(64) double buf[kMaxLanes];
        const V v = load_block(d, x + i, count, buf);
        V lo, up, de;
        M ok;
        F(d, v, lo, up, de, ok);
        if (HWY_LIKELY(count == lanes && every_lane(d, ok))) {
            hn::StoreU(lo, d, lower + i);
            hn::StoreU(up, d, upper + i);
            hn::StoreU(de, d, density + i);
            continue;
        }
        Spilled<1, 3> sp; /* sp.r: the lower tail, the upper tail, the density */
        spill(d, {v}, {lo, up, de}, ok, sp);
        for (size_t j = 0; j < count; ++j) {
            if (sp.ok[j] != 0) {
                lower[i + j] = sp.r[0][j];
                upper[i + j] = sp.r[1][j];
                density[i + j] = sp.r[2][j];
            } else {
                nonzero += tails_one<S>(sp.x[0][j], &lower[i + j], &upper[i + j], &density[i + j]);
            }
        }
    }
    return nonzero;
}

/* ---------------------------------------------------------------------------
 * The loops of the routines of several arguments (nd_cdf_diff, nd_logsumexp,
 * ig_cdf): NI input arrays, one output.  F computes the lanes from one
 * vector per input and returns the mask of those it decided; the others
 * are recomputed by the scalar routine S.  F leaves to S the lanes where
 * two different NaNs can meet in one operation: the result carries one of
 * them, chosen by operand order, which the compiler may swap in the scalar
 * routine, so only S knows which.  Every input vector is loaded before
 * the output is stored, and a lane left to S reads its arguments from the
 * loaded copy, so the output may be the same array as any input.  The last
 * n mod N elements go through lane-sized buffers (padded with 1.0).
 * ------------------------------------------------------------------------- */
template <size_t NI>
struct Args {
    double a[NI];
};

inline double call_args(double (*S)(double, double), const Args<2> &x) { return S(x.a[0], x.a[1]); }
inline double call_args(double (*S)(double, double, double), const Args<3> &x)
{
    return S(x.a[0], x.a[1], x.a[2]);
}

template <size_t NI, M (*F)(Df, const V *, V *), auto S>
void many(const double *const *in, double *out, size_t n)
{
    const Df d;
    const size_t lanes = hn::Lanes(d);
    for (size_t i = 0; i < n; i += lanes) {
        const size_t count = (n - i < lanes) ? n - i : lanes;
        alignas(64) double buf[NI][kMaxLanes];
        V x[NI];
        for (size_t k = 0; k < NI; ++k)
            x[k] = load_block(d, in[k] + i, count, buf[k]);
        V r[1];
        const M ok = F(d, x, r);
        if (HWY_LIKELY(count == lanes && every_lane(d, ok))) {
            hn::StoreU(r[0], d, out + i);
            continue;
        }
        Spilled<NI, 1> sp;
        spill(d, x, r, ok, sp);
        for (size_t j = 0; j < count; ++j) {
            if (sp.ok[j] != 0) {
                out[i + j] = sp.r[0][j];
            } else {
                Args<NI> a;
                for (size_t k = 0; k < NI; ++k)
                    a.a[k] = sp.x[k][j];
                out[i + j] = call_args(S, a);
            }
        }
    }
}

template <M (*F)(Df, const V *, V *), double (*S)(double, double)>
void binary(const double *a, const double *b, double *out, size_t n)
{
    const double *const in[2] = {a, b};
    many<2, F, S>(in, out, n);
}

template <M (*F)(Df, const V *, V *), double (*S)(double, double, double)>
void ternary(const double *a, const double *b, const double *c, double *out, size_t n)
{
    const double *const in[3] = {a, b, c};
    many<3, F, S>(in, out, n);
}

} // namespace vrq::batch::HWY_NAMESPACE

/* The table of one target: each line of batch/routines.h's lane routine. */
#define VRQ_BATCH_LANE_ENTRY(key, routine, shape, ufunc, doc, ...) __VA_ARGS__,
#define VRQ_BATCH_TARGET(getter, label)                                                   \
    namespace vrq::batch {                                                                \
    namespace {                                                                           \
    namespace hv = vrq::batch::HWY_NAMESPACE;                                             \
    constexpr Ops kTable = {label, VRQ_BATCH_ROUTINES(VRQ_BATCH_LANE_ENTRY)};             \
    }                                                                                     \
    const Ops &getter() { return kTable; }                                                \
    }

#endif

/* The vector types every lane routine of the array interface uses
 * (internal): Highway's tags and vectors of doubles and of 64-bit integers,
 * in Highway's per-target namespace, so each target's copy stays its own;
 * packs of K vectors (batch/lanes_pack.h operates on them); the tests "every
 * lane" and "no lane" and their masks; and the record through which a
 * vector's lanes go back to memory.  Compiled once per target through
 * batch_simd.h. */
#ifndef VRQWUERF_BATCH_LANES_H
#define VRQWUERF_BATCH_LANES_H

#include "platform/fp_guard.h"

#include <hwy/highway.h>

#include <stddef.h>
#include <stdint.h>

namespace vrq::batch::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using Df = hn::ScalableTag<double>;
using DI = hn::RebindToSigned<Df>;
using V = hn::Vec<Df>;
using VI = hn::Vec<DI>;
using M = hn::Mask<Df>;

constexpr size_t kMaxLanes = 8; /* AVX-512: 8 doubles; every target has at most that */

/* K vectors carried through one chain together (batch/lanes_pack.h). */
template <class T, size_t K>
struct Pack {
    T v[K];
};

template <size_t K>
using PV = Pack<V, K>;
template <size_t K>
using PM = Pack<M, K>;

/* Every lane set; no lane set. */
HWY_INLINE M mask_all(Df d) { return hn::FirstN(d, hn::Lanes(d)); }
HWY_INLINE M mask_none(Df d) { return hn::MaskFromVec(hn::Zero(d)); }
template <size_t K>
HWY_INLINE PM<K> mask_all(Df d)
{
    PM<K> r;
    for (size_t k = 0; k < K; ++k)
        r.v[k] = mask_all(d);
    return r;
}
template <size_t K>
HWY_INLINE PM<K> mask_none(Df d)
{
    PM<K> r;
    for (size_t k = 0; k < K; ++k)
        r.v[k] = mask_none(d);
    return r;
}

/* Whether m holds in every lane, in no lane, in some lane (of every member
 * of a pack). */
HWY_INLINE bool every_lane(Df d, M m) { return hn::AllTrue(d, m); }
HWY_INLINE bool no_lane(Df d, M m) { return hn::AllFalse(d, m); }
HWY_INLINE bool any_lane(Df d, M m) { return !hn::AllFalse(d, m); }
template <size_t K>
HWY_INLINE bool every_lane(Df d, const PM<K> &m)
{
    M all = m.v[0];
    for (size_t k = 1; k < K; ++k)
        all = hn::And(all, m.v[k]);
    return hn::AllTrue(d, all);
}
template <size_t K>
HWY_INLINE bool no_lane(Df d, const PM<K> &m)
{
    M any = m.v[0];
    for (size_t k = 1; k < K; ++k)
        any = hn::Or(any, m.v[k]);
    return hn::AllFalse(d, any);
}
template <size_t K>
HWY_INLINE bool any_lane(Df d, const PM<K> &m)
{
    return !no_lane(d, m);
}

/* A vector's NX arguments, NR results and ok mask in memory, for the loops
 * that hand the lanes that are not ok to the scalar routine: lane j of
 * argument a is x[a][j]. */
template <size_t NX = 1, size_t NR = 1>
struct Spilled {
    alignas(64) double x[NX][kMaxLanes];
    alignas(64) double r[NR][kMaxLanes];
    alignas(64) int64_t ok[kMaxLanes]; /* non-zero where the lane is ok */
};

template <size_t NX, size_t NR>
HWY_INLINE void spill(Df d, const V (&x)[NX], const V (&r)[NR], M ok, Spilled<NX, NR> &s)
{
    const DI di;
    for (size_t a = 0; a < NX; ++a)
        hn::Store(x[a], d, s.x[a]);
    for (size_t a = 0; a < NR; ++a)
        hn::Store(r[a], d, s.r[a]);
    hn::Store(hn::BitCast(di, hn::VecFromMask(d, ok)), di, s.ok);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

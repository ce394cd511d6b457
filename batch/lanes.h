/* The vector types every lane routine of the array interface uses
 * (internal): Highway's tags and vectors of doubles and of 64-bit integers,
 * in Highway's per-target namespace, so each target's copy stays its own.
 * Compiled once per target through batch_simd.h. */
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

/* A vector's arguments, results and ok mask in memory, for the loops that
 * hand the lanes that are not ok to the scalar routine. */
struct Spilled {
    alignas(64) double x[kMaxLanes];
    alignas(64) double r[kMaxLanes];
    alignas(64) int64_t ok[kMaxLanes]; /* non-zero where the lane is ok */
};

inline void spill(Df d, V x, V r, M ok, Spilled &s)
{
    const DI di;
    hn::Store(x, d, s.x);
    hn::Store(r, d, s.r);
    hn::Store(hn::BitCast(di, hn::VecFromMask(d, ok)), di, s.ok);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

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

} // namespace vrq::batch::HWY_NAMESPACE

#endif

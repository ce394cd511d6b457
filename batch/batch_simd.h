/* The vector routines of the array interface, written once over Highway and
 * compiled once per target (internal).
 *
 * Each of batch_sse4.cpp, batch_avx2.cpp, batch_avx512.cpp and
 * batch_neon.cpp is compiled for its instruction set alone (Highway's static
 * target, HWY_COMPILE_ONLY_STATIC), includes this file and names its table
 * with VRQ_BATCH_TARGET.  Everything here lives in Highway's per-target
 * namespace, so the targets' copies never mix at link time. */
#ifndef VRQWUERF_BATCH_SIMD_H
#define VRQWUERF_BATCH_SIMD_H

#include "batch/batch_ops.h"
#include "platform/fp_guard.h"

#include <hwy/highway.h>

namespace vrq::batch::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

} // namespace vrq::batch::HWY_NAMESPACE

/* The table of one target: the vector routines where there are some, the
 * scalar loops for the rest. */
#define VRQ_BATCH_TARGET(getter, label)                                                   \
    namespace vrq::batch {                                                                \
    namespace {                                                                           \
    constexpr Ops kTable = {                                                              \
        label,          scalar::erf,       scalar::erfc,      scalar::cdf,               \
        scalar::quantile, scalar::quantile_log, scalar::pdf,  scalar::log_pdf,           \
        scalar::log1p,  scalar::log_tails, scalar::mills,                                \
        scalar::cdf_diff, scalar::logsumexp, scalar::ig_cdf,  scalar::exp,               \
        scalar::log,                                                                      \
    };                                                                                    \
    }                                                                                     \
    const Ops &getter() { return kTable; }                                                \
    }

#endif

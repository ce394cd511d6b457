/* vrq_exp_lanes and vrq_log_lanes: e^x and ln x correctly rounded in every
 * lane, for lane routines that need the exact value in each lane rather
 * than an ok mask (internal; compiled once per target through
 * batch_simd.h).
 *
 * Method.  The vector fast path (exp_lanes, log_lanes: the scalar routine's
 * fast path and rounding test per lane); the lanes it leaves (rounding test
 * failed, or an argument outside the fast path) are recomputed by the
 * scalar routine on that lane alone, through patch_lanes.
 *
 * Accuracy: correctly rounded, as vrq_exp and vrq_log. */
#ifndef VRQWUERF_BATCH_LANES_PATCH_H
#define VRQWUERF_BATCH_LANES_PATCH_H

#include "batch/lanes.h"
#include "batch/lanes_exp.h"
#include "batch/lanes_log.h"
#include <vrqwuerf/platform.h>

namespace vrq::batch::HWY_NAMESPACE {

/* r with the lanes that are not ok replaced by S(x) of that lane.  The
 * replacement is a function of its own, not inlined, so that its spill
 * buffer takes stack only while it runs (a lane routine inlines many
 * patch_lanes, whose buffers would otherwise all lie in its frame). */
template <double (*S)(double)>
HWY_NOINLINE V patch_lanes_scalar(Df d, V x, V r, M ok)
{
    Spilled<> sp;
    spill(d, {x}, {r}, ok, sp);
    for (size_t i = 0; i < hn::Lanes(d); ++i) {
        if (sp.ok[i] == 0)
            sp.r[0][i] = S(sp.x[0][i]);
    }
    return hn::Load(d, sp.r[0]);
}

template <double (*S)(double)>
inline V patch_lanes(Df d, V x, V r, M ok)
{
    if (HWY_LIKELY(every_lane(d, ok)))
        return r;
    return patch_lanes_scalar<S>(d, x, r, ok);
}

/* e^x correctly rounded in every lane. */
inline V vrq_exp_lanes(Df d, V x)
{
    M ok;
    const V r = exp_lanes(d, x, ok);
    return patch_lanes<vrq_exp>(d, x, r, ok);
}

/* ln x correctly rounded in every lane. */
inline V vrq_log_lanes(Df d, V x)
{
    M ok;
    const V r = log_lanes(d, x, ok);
    return patch_lanes<vrq_log>(d, x, r, ok);
}

/* S(x) in every lane: F's lanes, patched by S where F leaves them. */
template <V (*F)(Df, V, M &), double (*S)(double)>
inline V exact_lanes(Df d, V x)
{
    M ok;
    const V r = F(d, x, ok);
    return patch_lanes<S>(d, x, r, ok);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

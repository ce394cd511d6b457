/* logsumexp_lanes: ln(e^a + e^b) on the lanes, nd_logsumexp's chain in
 * every lane (internal; compiled once per target through batch_simd.h).
 *
 * Method.  The larger argument m and the difference -|a - b| chosen by
 * masks, then m + log1p(exp(-|a - b|)) with the exponential and log1p from
 * their lanes; equal arguments and NaN give a + ln 2.  A lane whose
 * exponential or log1p leaves its fast path (the exponential underflows
 * below about -708, or a rounding test fails) is recomputed by that step's
 * scalar routine (batch/lanes_patch.h), so every lane is decided here.
 *
 * Accuracy: that of nd_logsumexp, bit for bit (tests/batch: bit identity on
 * every target).
 * References: normal/nd_logsumexp.cpp. */
#ifndef VRQWUERF_BATCH_LANES_LOGSUMEXP_H
#define VRQWUERF_BATCH_LANES_LOGSUMEXP_H

#include "batch/lanes.h"
#include "batch/lanes_log_tails.h"
#include "batch/lanes_patch.h"
#include "normal/constants.h"

namespace vrq::batch::HWY_NAMESPACE {

/* in = {a, b}; out[0] = ln(e^a + e^b). */
inline M logsumexp_lanes(Df d, const V *in, V *out)
{
    const V a = in[0];
    const V b = in[1];
    const M gt = hn::Gt(a, b);
    const M apart = hn::Or(gt, hn::Lt(a, b));
    const V m = hn::IfThenElse(gt, a, b);
    const V diff = hn::IfThenElseZero(apart, hn::IfThenElse(gt, hn::Sub(b, a), hn::Sub(a, b)));
    const V sum = hn::Add(m, log1p_lanes(d, vrq_exp_lanes(d, diff)));
    out[0] = hn::IfThenElse(apart, sum, hn::Add(a, hn::Set(d, vrq::kLn2)));
    return mask_all(d);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

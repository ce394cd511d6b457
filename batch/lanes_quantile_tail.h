/* quantile_tail_lanes: the normal quantile's lower-tail refinement for
 * 0 < p < 1e-16 on the lanes, with nd_quantile_tail's bits in every lane
 * (internal; compiled once per target through batch_simd.h).
 *
 * Method.  nd_quantile_tail's chain, step for step: L = ln p, the tolerance
 * 1e-12 |L|, the start z = -sqrt(-2 L), then Newton passes
 *     z <- z - exp(ln Phi(z) - ln phi(z)) (ln Phi(z) - L)
 * where each lane stops at its own pass (its residual before the step below
 * the tolerance) and is frozen from then on.  ln Phi(z) and ln phi(z) come
 * from nd_log_tails' chain for z <= -5: ln phi(z) = (-z/2) z - ln sqrt(2 pi)
 * and ln Phi(z) = ln R(|z|) + ln phi(z), R the Mills ratio from Laplace's
 * continued fraction (mills_cf_lanes, batch/lanes_mills.h: each lane
 * stopping at its own term).  nd_log_tails' third output, the larger tail
 * ln(1 - Phi(z)), plays no part in the refinement and is not formed.
 *
 * What is left to the scalar routine (ok false): lanes outside (0, 1e-16);
 * a lane whose z reaches |z| < 5 or NaN (nd_log_tails would take its erfc
 * branch); a lane whose continued fraction reaches its counter limit or
 * whose refinement reaches the pass limit (nd_quantile_tail's fallback).
 * On (0, 1e-16) none of these occurs: every p takes 4 passes, |z| >= 8.22,
 * and the continued fraction 6 to 14 terms (measured on 10^6 log-uniform p
 * and 10^6 bit patterns below 1e-16).  The exponential's and logarithm's
 * lanes that leave their fast paths are recomputed by vrq_exp and vrq_log on
 * that lane alone (batch/lanes_patch.h), so they never cost the element its
 * lanes.
 *
 * Accuracy: that of nd_quantile_tail, whose bits every ok lane reproduces
 * (tests/batch: bit identity on every target).
 *
 * References: Newton's method; P. S. Laplace, Traite de mecanique celeste,
 * t. IV (1805), the continued fraction for the normal tail. */
#ifndef VRQWUERF_BATCH_LANES_QUANTILE_TAIL_H
#define VRQWUERF_BATCH_LANES_QUANTILE_TAIL_H

#include "batch/lanes.h"
#include "batch/lanes_mills.h"
#include "batch/lanes_patch.h"
#include "normal/constants.h"

namespace vrq::batch::HWY_NAMESPACE {

/* ---------------------------------------------------------------------------
 * nd_quantile_tail(p) in the lanes where ok is set on return; ok is false in
 * the lanes outside (0, 1e-16) and in those listed at the top.
 * ------------------------------------------------------------------------- */
inline V quantile_tail_lanes(Df d, V p, M &ok)
{
    const V zero = hn::Zero(d);
    const V refine_below = hn::Set(d, vrq::kQuantileRefineBelow);
    const M in_tail = hn::And(hn::Gt(p, zero), hn::Lt(p, refine_below));
    /* the other lanes run on a harmless stand-in */
    const V ps = hn::IfThenElse(in_tail, p, hn::Set(d, 1e-20));

    const V L = vrq_log_lanes(d, ps);
    const V tol = hn::Mul(hn::Set(d, vrq::kTailTolFactor), hn::Abs(L));
    V z = hn::Neg(hn::Sqrt(hn::Mul(hn::Set(d, -2.0), L)));
    /* ln p NaN: never in (0, 1e-16), kept for the scalar chain's sake */
    const M not_nan = hn::Ge(hn::Abs(hn::Sub(hn::Set(d, vrq::kTailSentinel), L)), tol);
    ok = hn::And(in_tail, not_nan);
    M running = ok;

    const V half = hn::Set(d, -0.5);
    const V log_sqrt_2pi = hn::Set(d, vrq::kLogSqrt2Pi);
    const V mills_switch = hn::Set(d, vrq::kMillsSwitch);
    const V one = hn::Set(d, 1.0);
    /* Passes 1 .. kTailPassLimit - 1; the last pass always ends in the
     * fallback, so the lanes still running after these are left to the
     * scalar routine. */
    for (int k = 1; k < vrq::kTailPassLimit && any_lane(d, running); ++k) {
        /* nd_log_tails(z) for z <= -5: its Mills ratio branch */
        const V ld = hn::Sub(hn::Mul(hn::Mul(half, z), z), log_sqrt_2pi);
        const V ax = hn::Abs(z);
        const M cf_branch = hn::Ge(ax, mills_switch);
        ok = hn::AndNot(hn::AndNot(cf_branch, running), ok);
        running = hn::And(running, cf_branch);
        M failed;
        const V m = mills_cf_lanes(d, ax, running, failed);
        ok = hn::AndNot(failed, ok);
        running = hn::AndNot(failed, running);
        const V lower = hn::Add(vrq_log_lanes(d, hn::IfThenElse(running, m, one)), ld);
        /* the Newton step */
        const V e = vrq_exp_lanes(d, hn::IfThenElseZero(running, hn::Sub(lower, ld)));
        const V residual = hn::Sub(lower, L);
        z = hn::IfThenElse(running, hn::Sub(z, hn::Mul(e, residual)), z);
        running = hn::And(running, hn::Ge(hn::Abs(residual), tol));
    }
    ok = hn::AndNot(running, ok);
    return z;
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

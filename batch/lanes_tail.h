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
 * continued fraction (nd_mills_cf's recurrence and stopping test, each lane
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
 * lanes that leave their fast paths are recomputed by cr_exp and cr_log on
 * that lane alone, so they never cost the element its lanes.
 *
 * Accuracy: that of nd_quantile_tail, whose bits every ok lane reproduces
 * (tests/batch: bit identity on every target).
 *
 * References: Newton's method; P. S. Laplace, Traite de mecanique celeste,
 * t. IV (1805), the continued fraction for the normal tail. */
#ifndef VRQWUERF_BATCH_LANES_TAIL_H
#define VRQWUERF_BATCH_LANES_TAIL_H

#include "batch/lanes.h"
#include "batch/lanes_exp.h"
#include "batch/lanes_log.h"
#include "normal/constants.h"
#include <vrqwuerf/platform.h>

namespace vrq::batch::HWY_NAMESPACE {

/* r with the lanes that are not ok replaced by S(x) of that lane. */
template <double (*S)(double)>
inline V patch_lanes(Df d, V x, V r, M ok)
{
    if (HWY_LIKELY(hn::AllTrue(d, ok)))
        return r;
    alignas(64) double xs[kMaxLanes];
    alignas(64) double rs[kMaxLanes];
    alignas(64) double oks[kMaxLanes];
    hn::Store(x, d, xs);
    hn::Store(r, d, rs);
    hn::Store(hn::VecFromMask(d, ok), d, oks);
    for (size_t i = 0; i < hn::Lanes(d); ++i) {
        uint64_t bits;
        __builtin_memcpy(&bits, &oks[i], sizeof bits);
        if (bits == 0)
            rs[i] = S(xs[i]);
    }
    return hn::Load(d, rs);
}

/* e^x correctly rounded in every lane. */
inline V cr_exp_lanes(Df d, V x)
{
    M ok;
    const V r = exp_lanes(d, x, ok);
    return patch_lanes<cr_exp>(d, x, r, ok);
}

/* ln x correctly rounded in every lane. */
inline V cr_log_lanes(Df d, V x)
{
    M ok;
    const V r = log_lanes(d, x, ok);
    return patch_lanes<cr_log>(d, x, r, ok);
}

/* ---------------------------------------------------------------------------
 * The Mills ratio R(x) by nd_mills_cf's recurrence in the lanes of `active`
 * (x >= 5 there).  Every lane leaves the loop at the term where the scalar
 * loop stops; `failed` marks the active lanes that reach the counter limit
 * (nd_mills_cf returns 1 for those).  Other lanes: don't care.
 * ------------------------------------------------------------------------- */
inline V mills_cf_lanes(Df d, V x, M active, M &failed)
{
    const V t = hn::Div(hn::Set(d, 1.0), x);
    const V v = hn::Mul(t, t);
    const V tol = hn::Set(d, vrq::kMillsCfRelTol);
    V g = v;
    V a2 = hn::Zero(d), a1 = t;
    V b2 = hn::Set(d, 1.0), b1 = b2;
    V previous = t;
    V out = t;
    M running = active;
    /* The scalar counter i equals the term's index j at the test: a lane
     * that converges at j < kMillsCfCounterLimit succeeds, every lane that
     * gets to j = kMillsCfCounterLimit fails, whatever its test says. */
    for (int j = 0; j < vrq::kMillsCfCounterLimit; ++j) {
        const V a = hn::Add(a1, hn::Mul(g, a2));
        const V b = hn::Add(b1, hn::Mul(g, b2));
        const V m = hn::Div(a, b);
        a2 = a1;
        a1 = a;
        b2 = b1;
        b1 = b;
        g = hn::Add(g, v);
        out = hn::IfThenElse(running, m, out);
        /* converged (or NaN): !(|m - previous| > tol m) */
        const M going = hn::Gt(hn::Abs(hn::Sub(m, previous)), hn::Mul(tol, m));
        running = hn::And(running, going);
        if (hn::AllFalse(d, running)) {
            failed = running;
            return out;
        }
        previous = m;
    }
    failed = running;
    return out;
}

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

    const V L = cr_log_lanes(d, ps);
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
    for (int k = 1; k < vrq::kTailPassLimit && !hn::AllFalse(d, running); ++k) {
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
        const V lower = hn::Add(cr_log_lanes(d, hn::IfThenElse(running, m, one)), ld);
        /* the Newton step */
        const V e = cr_exp_lanes(d, hn::IfThenElseZero(running, hn::Sub(lower, ld)));
        const V residual = hn::Sub(lower, L);
        z = hn::IfThenElse(running, hn::Sub(z, hn::Mul(e, residual)), z);
        running = hn::And(running, hn::Ge(hn::Abs(residual), tol));
    }
    ok = hn::AndNot(running, ok);
    return z;
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

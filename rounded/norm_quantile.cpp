/* vrq_norm_quantile, vrq_norm_isf: z with Phi(z) = p and with
 * 1 - Phi(z) = q, correctly rounded to nearest (ties to even) for every
 * double.
 *
 * Method (rounded/quantile_core.h derives every bound): Phi^-1(p) =
 * sqrt 2 erfinv(2p - 1).  For 1/32 <= p <= 31/32 the root w of erf(w) =
 * |2p - 1| (exact: 2p - 1 by Sterbenz's lemma above 1/2, 1 - 2p as a
 * two-sum below), otherwise of erfc(w) = 2 min(p, 1 - p) (1 - p exact
 * above 1/2; 2p stays exact down to p = 2^-1074).  From a polynomial
 * start in |2p - 1| (erf) or nd_quantile's rational fit (erfc), one step of Newton's
 * method with the second-order term, w = w0 + D + w0 D^2, residual from the
 * forward function's first fast level (vrq_erf's or the erfc core's) at the
 * double w0: z = sqrt 2 w within about 2^-57 relative; its rounding test,
 * then the same step from the double-double level (2^-69 to 2^-71); where
 * that fails too, the sign of erf or erfc at the midpoint of the two
 * candidates, from the accurate paths (erf_fixed, erfc_fixed).  Near the
 * median the relative accuracy holds: z ~ sqrt(2 pi)(p - 1/2) keeps every
 * bit (the smallest |z|, at p = 1/2 - 2^-54, is 1.4e-16).
 *
 * vrq_norm_isf(q) is -vrq_norm_quantile(q) (Phi^-1(1 - q) = -Phi^-1(q)
 * exactly, and RN is symmetric), but q = 1/2 gives +0.
 *
 * Edges: p = 0 gives -inf, p = 1 gives +inf, p = 1/2 gives +0, p outside
 * [0, 1] and NaN give NaN (quiet).  No invalid, divide-by-zero or overflow
 * flag for a finite result.  The results range from about -38.47 (p =
 * 2^-1074) to 8.2924 (p = 1 - 2^-53).
 *
 * Accuracy: correctly rounded; 0 misrounded among the arguments of
 * tests/rounded checked with MPFR (docs/rounded.md).
 *
 * References: A. Ziv, ACM TOMS 17 (1991) 410-423; the starting fits are
 * nd_quantile's (normal/quantile_fit.h). */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "rounded/quantile_core.h"
#include <vrqwuerf/rounded.h>

#include <cstdint>
#include <limits>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
extern "C" {
unsigned long long vrq_test_inverse_fast1_fails = 0;
unsigned long long vrq_test_inverse_fast_fails = 0;
unsigned long long vrq_test_inverse_undecided = 0;
unsigned long long vrq_test_inverse_not_converged = 0;
}
#endif

namespace {

namespace qc = vrq::rounded::quantile_core;

template <class A>
[[gnu::always_inline]] inline double quantile_eval(double p)
{
    if (!(p > 0.0 && p < 1.0) || p == 0.5) [[unlikely]] {
        if (p == 0.0)
            return -std::numeric_limits<double>::infinity();
        if (p == 1.0)
            return std::numeric_limits<double>::infinity();
        if (p == 0.5)
            return 0.0;
        return p != p ? p + p : std::numeric_limits<double>::quiet_NaN();
    }
    return qc::norm_quantile_rn<A>(p);
}

/* 1 - Phi(z) = q: -Phi^-1(q), with +0 at q = 1/2. */
template <class A>
[[gnu::always_inline]] inline double isf_eval(double q)
{
    return q == 0.5 ? 0.0 : -quantile_eval<A>(q);
}

VRQ_ROUNDED_INSTANCES(quantile)
VRQ_ROUNDED_INSTANCES(isf)

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_norm_quantile(int path, double p) { return quantile_pick(path == 1, p); }
extern "C" double vrq_test_norm_isf(int path, double q) { return isf_pick(path == 1, q); }
/* z = Phi^-1(p) as the double-double before the rounding, without FMA, at
 * the first level (level 1) or the double-double one (2); returns the
 * convergence flag. */
extern "C" int vrq_test_norm_quantile_dd(int level, double p, double *zh, double *zl, double *eps)
{
    using PA = vrq::rounded::PlainArith;
    return level == 1 ? qc::norm_quantile_dd<PA, true>(p, zh, zl, eps) : qc::norm_quantile_dd<PA, false>(p, zh, zl, eps);
}
/* The accurate decision alone: RN(Phi^-1(p)) from the neighbours of the
 * candidate k ulps (in magnitude) from the double-double level's rounded
 * value (0 < p < 1, p != 1/2, |k| small). */
extern "C" double vrq_test_norm_quantile_accurate(double p, int k)
{
    double zh, zl, eps;
    qc::norm_quantile_dd<vrq::rounded::PlainArith, false>(p, &zh, &zl, &eps);
    const qc::Quantile q = qc::quantile_target(p);
    const double c = vrq::rounded::from_bits(static_cast<std::uint64_t>(
        static_cast<long long>(vrq::rounded::to_bits(__builtin_fabs(zh + zl))) + k));
    const double z = qc::decide_around(q.t, c, true);
    return q.negative ? -z : z;
}
#else
extern "C" double vrq_norm_quantile(double p) { return quantile_pick(vrq::rounded::use_fma(), p); }
extern "C" double vrq_norm_isf(double q) { return isf_pick(vrq::rounded::use_fma(), q); }
#endif

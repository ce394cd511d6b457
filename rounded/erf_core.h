/* The erf core (internal): vrq_erf's two fast levels at a double argument
 * and its accurate path, the alternating series in fixed point, at an
 * argument given as an unevaluated sum of doubles.  vrq_erf (rounded/erf.cpp)
 * and the inverse functions (rounded/quantile_core.h) use them; the bounds
 * are derived in rounded/erf.cpp and tools/gen/gen_erf_table.py.
 *
 * The two libraries built from the same sources (the public one and the
 * test build with VRQ_ROUNDED_TEST_HOOKS) are linked together into the
 * tests: the out-of-line accurate path lives in an inline namespace named
 * after the build, so the two definitions never meet. */
#ifndef VRQWUERF_ROUNDED_ERF_CORE_H
#define VRQWUERF_ROUNDED_ERF_CORE_H

#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "rounded/erf_table.h"
#include "rounded/fast_consts.h"

#include <cstddef>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
#define VRQ_ROUNDED_BUILD_NS hooks_build
#else
#define VRQ_ROUNDED_BUILD_NS public_build
#endif

namespace vrq::rounded::erf_core {

using vrq::dd::DD;
namespace tb = vrq::rounded::erf_table;

/* ---- fast path: erf(ax) ~ hi + lo, relative error below 2^-72.84 (the
 * derivation is in the header comment and tools/gen/gen_erf_table.py; the
 * operations below are the ones it models). */
template <class A>
[[gnu::always_inline]] inline DD erf_fast(double ax)
{
    using vrq::dd::two_sum;
    if (ax < kErfSmallBelow) {
        const double *s = tb::kErfSmall;
        const DD u = A::two_prod(ax, ax);
        double q = s[11];
        for (int n = 10; n >= 6; --n) /* s_7 .. s_3 */
            q = A::mul_add(q, u.hi, s[n]);
        double yh = q, yl = 0.0;
        for (std::ptrdiff_t n = 2; n >= 0; --n) {
            const DD p = A::two_prod(yh, u.hi);
            const double w = yl * u.hi + yh * u.lo;
            const double l = (p.lo + w) + s[2 * n + 1];
            const DD t = two_sum(p.hi, s[2 * n]);
            yh = t.hi;
            yl = t.lo + l;
        }
        const DD r = A::two_prod(ax, yh);
        return {r.hi, r.lo + ax * yl};
    }
    const int i = static_cast<int>(ax * 16.0);
    const double *a = tb::kErfT[i - 2];
    const double t = ax - (static_cast<double>(i) + 0.5) * 0.0625; /* exact */
    double q = a[17];
    for (int n = 16; n >= 8; --n) /* a_12 .. a_4 */
        q = A::mul_add(q, t, a[n]);
    double yh = q, yl = 0.0;
    for (std::ptrdiff_t n = 3; n >= 0; --n) {
        const DD p = A::two_prod(yh, t);
        const double l = A::mul_add(yl, t, p.lo) + a[2 * n + 1];
        const DD s = two_sum(p.hi, a[2 * n]);
        yh = s.hi;
        yl = s.lo + l;
    }
    return {yh, yl};
}

/* The first fast path on the tables (1/8 <= ax < kErfOneFrom): the same
 * Taylor polynomials with a_2..a_13 in double (their hi parts) by Horner,
 * a_1 t as an exact product, a_0 + a_1h t by fast_two_sum (|a_0| >= 0.14 >
 * |a_1 t|), the low parts gathered in double.  Relative error below
 * 2^-59.94 (tools/gen/gen_erf_table.py, level1_bound); its rounding test
 * uses kErfFast1Eps = 2^-59.678, and where it cannot decide, erf_fast's
 * double-double evaluation follows. */
template <class A>
[[gnu::always_inline]] inline DD erf_fast1(double ax)
{
    const int i = static_cast<int>(ax * 16.0);
    const double *a = tb::kErfT[i - 2];
    const double t = ax - (static_cast<double>(i) + 0.5) * 0.0625; /* exact */
    double q = a[17];
    for (int n = 16; n >= 8; --n) /* a_12 .. a_4 */
        q = A::mul_add(q, t, a[n]);
    q = A::mul_add(q, t, a[6]); /* a_3 */
    q = A::mul_add(q, t, a[4]); /* a_2 */
    const DD p = A::two_prod(a[2], t);
    const DD s = vrq::dd::fast_two_sum(a[0], p.hi);
    const double r1 = A::mul_add(t, q, a[3]);
    const double r2 = A::mul_add(t, r1, a[1] + p.lo);
    return {s.hi, s.lo + r2};
}

/* The accurate path at z = parts[0] + ... + parts[n-1] (n <= 16, each part
 * finite with |part| < 2, the sum in [2^-300, sqrt 2)): X = erf(z) 2^320 as
 * six limbs (most significant first, the first the integer part) with
 * |X 2^-320 - erf(z)| <= kErfFixedErrUnits 2^-320 (derivation at the
 * definition, rounded/erf.cpp). */
inline constexpr std::uint64_t kErfFixedErrUnits = 16384;
inline namespace VRQ_ROUNDED_BUILD_NS {
void erf_fixed(const double *parts, int n, std::uint64_t X[6]);
}

} // namespace vrq::rounded::erf_core

#endif

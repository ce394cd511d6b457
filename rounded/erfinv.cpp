/* vrq_erfinv, vrq_erfcinv: the inverses of erf on (-1, 1) and of erfc on
 * (0, 2), correctly rounded to nearest (ties to even) for every double,
 * subnormal results included.
 *
 * Method (rounded/quantile_core.h derives the bounds): the root w >= 0 of
 * erf(w) = Y for 0 < Y <= 15/16 or of erfc(w) = T for 0 < T < 1/16, from
 * a polynomial start (erf) or nd_quantile's fit (erfc), one Newton step with its
 * second-order term per level from the forward function's fast levels at
 * a double, the rounding test, and where it fails the sign of the forward
 * function at the midpoint of the candidates from its accurate path.
 *  - erfinv(y) = sign(y) w with Y = |y| up to 15/16, else T = 1 - |y|
 *    (exact, Sterbenz).
 *  - erfcinv(y): y < 1/16: T = y; 1/16 <= y < 1: Y = 1 - y (a two-sum,
 *    exact); 1 < y <= 31/16: -w with Y = y - 1 (exact); above: -w with
 *    T = 2 - y (exact).
 *  - |y| < 2^-100 (erfinv): w = c y (1 + (pi/12) y^2 + ...), c = sqrt(pi)/2,
 *    the relative correction positive and below 2^-200.  y = K 2^q (K an
 *    integer below 2^53), C = floor(c 2^192): M = C K <= c y 2^(192 - q)
 *    and the true w 2^(192 - q) lies in [M, M + K + 1 + M 2^-200] inside
 *    [M, M + 2^54); RN(M 2^(q - 192)) by round_to_double (subnormal results
 *    included) when both ends round alike (else the lower end, counted by
 *    the test build as undecided).
 *
 * Edges: erfinv(+-0) = +-0, erfinv(+-1) = +-inf; erfcinv(1) = +0,
 * erfcinv(0) = +inf, erfcinv(2) = -inf; arguments outside the closed
 * domains and NaN give NaN (quiet).  No invalid, divide-by-zero or
 * overflow flag for a finite result.
 *
 * Accuracy: correctly rounded; 0 misrounded among the arguments of
 * tests/rounded checked with MPFR (docs/rounded.md).
 *
 * References: A. Ziv, ACM TOMS 17 (1991) 410-423; Abramowitz and Stegun
 * 7.1.5. */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "platform/explog_fixed.h"
#include "rounded/quantile_core.h"
#include <vrqwuerf/rounded.h>

#include <cstdint>
#include <limits>

namespace {

namespace qc = vrq::rounded::quantile_core;
using vrq::dd::DD;
using vrq::rounded::from_bits;
using vrq::rounded::to_bits;
using std::uint64_t;
using u128 = unsigned __int128;

constexpr uint64_t kSignMask = 0x8000000000000000ULL;
constexpr double kTinyBelow = 0x1p-100;
constexpr double kErfcBelow = 0.0625;

/* RN(erfinv(ay)) for 0 < ay < 2^-100 (header comment). */
[[gnu::noinline]] double erfinv_tiny(double ay)
{
    const uint64_t bits = to_bits(ay);
    const int biased = static_cast<int>(bits >> 52);
    const uint64_t k = (bits & 0x000fffffffffffffULL) | (biased != 0 ? 0x0010000000000000ULL : 0);
    const int q = (biased != 0 ? biased : 1) - 1075;
    uint64_t M[4];
    u128 carry = 0;
    for (int j = 2; j >= 0; --j) {
        const u128 t = static_cast<u128>(qc::kSqrtPiHalf192[j]) * k + carry;
        M[j + 1] = static_cast<uint64_t>(t);
        carry = t >> 64;
    }
    M[0] = static_cast<uint64_t>(carry);
    uint64_t H[4];
    const uint64_t err[4] = {0, 0, 0, 1ULL << 54};
    vrq_fixed::add_n<4>(H, M, err);
    const double r = vrq_fixed::round_to_double(M, q - 192);
    if (vrq_fixed::round_to_double(H, q - 192) != r)
        VRQ_INVERSE_COUNT(undecided);
    return r;
}

template <class A>
[[gnu::always_inline]] inline double erfinv_eval(double y)
{
    const uint64_t by = to_bits(y);
    const double ay = from_bits(by & ~kSignMask);
    if (!(ay < 1.0)) [[unlikely]] {
        if (ay == 1.0)
            return from_bits(to_bits(std::numeric_limits<double>::infinity()) | (by & kSignMask));
        return y != y ? y + y : std::numeric_limits<double>::quiet_NaN();
    }
    if (ay < kTinyBelow) [[unlikely]]
        return ay == 0.0 ? y : from_bits(to_bits(erfinv_tiny(ay)) | (by & kSignMask));
    double w;
    if (ay <= qc::kErfModeMax) {
        w = qc::solve<A>({true, ay, 0.0}, qc::start_erf(ay), false);
    } else {
        const double t = 1.0 - ay; /* exact */
        w = qc::solve<A>({false, t, 0.0}, qc::start_erfc(t), false);
    }
    return from_bits(to_bits(w) | (by & kSignMask));
}

template <class A>
[[gnu::always_inline]] inline double erfcinv_eval(double y)
{
    if (!(y > 0.0 && y < 2.0) || y == 1.0) [[unlikely]] {
        if (y == 0.0)
            return std::numeric_limits<double>::infinity();
        if (y == 2.0)
            return -std::numeric_limits<double>::infinity();
        if (y == 1.0)
            return 0.0;
        return y != y ? y + y : std::numeric_limits<double>::quiet_NaN();
    }
    if (y < 1.0) {
        if (y < kErfcBelow)
            return qc::solve<A>({false, y, 0.0}, qc::start_erfc(y), false);
        const DD v = vrq::dd::two_sum(1.0, -y); /* exact */
        return qc::solve<A>({true, v.hi, v.lo}, qc::start_erf(v.hi), false);
    }
    const double v = y - 1.0; /* exact */
    if (v <= qc::kErfModeMax)
        return -qc::solve<A>({true, v, 0.0}, qc::start_erf(v), false);
    const double t = 2.0 - y; /* exact */
    return -qc::solve<A>({false, t, 0.0}, qc::start_erfc(t), false);
}

VRQ_ROUNDED_INSTANCES(erfinv)
VRQ_ROUNDED_INSTANCES(erfcinv)

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_erfinv(int path, double y) { return erfinv_pick(path == 1, y); }
extern "C" double vrq_test_erfcinv(int path, double y) { return erfcinv_pick(path == 1, y); }
/* The accurate decision alone around a candidate c > 0: erfinv (kind 0,
 * target Y = y in (2^-100, 15/16]) or erfcinv (kind 1, target T = y in
 * [2^-1074, 1/16)). */
extern "C" double vrq_test_inverse_accurate(int kind, double y, double c)
{
    return qc::decide_around({kind == 0, y, 0.0}, c, false);
}
#else
extern "C" double vrq_erfinv(double y) { return erfinv_pick(vrq::rounded::use_fma(), y); }
extern "C" double vrq_erfcinv(double y) { return erfcinv_pick(vrq::rounded::use_fma(), y); }
#endif

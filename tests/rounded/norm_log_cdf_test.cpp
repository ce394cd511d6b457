// vrq_norm_log_cdf and vrq_norm_log_sf: edges, the probes the method's
// structure calls for (every switch point +-64 ulps, the far tail's midpoint
// family at every exponent, the -inf threshold, the band where the result
// becomes a negative subnormal and -0, every binade down to 2^-1074, integers
// and binary fractions, the largest doubles), the floating-point flags, the
// accurate path on its own, the fast path's error bound and its failure
// rate.  Expected values come from MPFR (norm_oracle.h).
#include "draws.h"
#include "rounded_check.h"

#include "rounded/erfc_table.h"
#include "support/random.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using vrqtest::Checker;
using vrqtest::around;
using vrqtest::describe;
using vrqtest::from_bits;
using vrqtest::Rng;
using vrqtest::to_bits;
using vrqtest::ulps_from;
using u64 = std::uint64_t;
namespace tb = vrq::rounded::erfc_table;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
const double kSqrt2 = std::sqrt(2.0);
/* the method's switch points (rounded/norm_log_cdf.cpp) */
constexpr double kFarFrom = 38.0;
constexpr double kRuleFrom = 0x1p58;
constexpr double kInfFrom = 0x1p512 * 0x1.6a09e667f3bcdp+0;

// The least x > 0 with vrq_norm_sf(x) < 2^k (vrq_norm_sf is correctly
// rounded and monotone), by bisection on the bit patterns.
double sf_below(int k)
{
    const double t = std::ldexp(1.0, k);
    u64 lo = to_bits(0.0), hi = to_bits(40.0);
    while (hi - lo > 1) {
        const u64 mid = lo + (hi - lo) / 2;
        if (vrq_norm_sf(from_bits(mid)) < t)
            hi = mid;
        else
            lo = mid;
    }
    return from_bits(hi);
}

// The switch points: the core's rows in z (x = -+z sqrt 2), the far tail
// and its rule, the upper branch's series (1 - Phi = 2^-9), its cut of the
// corrections (2^-1000), the accurate path's series (2^-30), the subnormal
// results (2^-1022), -0 and -inf.
std::vector<double> switch_points()
{
    std::vector<double> s = {0.0, kFarFrom, -kFarFrom, -kRuleFrom, tb::kCdfZeroFrom, -kInfFrom};
    for (int i = 1; i < 32; ++i)
        s.push_back(i / 16.0 * kSqrt2);
    for (int k = 1; k <= 4; ++k)
        for (int j = 0; j < 16 && std::ldexp(1.0, k) + j * std::ldexp(1.0, k - 4) < 27; ++j)
            s.push_back((std::ldexp(1.0, k) + j * std::ldexp(1.0, k - 4)) * kSqrt2);
    for (int k : {-9, -30, -1000, -1022, -1074})
        s.push_back(sf_below(k));
    return s;
}

std::vector<double> probes()
{
    std::vector<double> v;
    for (int k = -40; k <= 40; ++k) /* integers */
        v.push_back(k);
    for (int j = 1; j <= 6; ++j) /* binary fractions k/2^j in (-8, 8) */
        for (int k = 1; k < 8 << j; k += 1 + (k >> 3)) {
            v.push_back(std::ldexp(static_cast<double>(k), -j));
            v.push_back(-std::ldexp(static_cast<double>(k), -j));
        }
    for (int j = -1074; j <= 5; ++j) /* every binade of small |x|, both signs */
        for (double m : {1.0, 1.3333333333333333}) {
            v.push_back(std::ldexp(m, j));
            v.push_back(-std::ldexp(m, j));
        }
    for (int j = 5; j <= 1023; ++j) /* every binade of the far tail */
        for (double m : {1.0, 1.7182818284590452})
            v.push_back(-std::ldexp(m, j));
    for (double x : switch_points()) {
        around(v, x);
        if (x != 0)
            around(v, -x, 8);
    }
    around(v, kMax, 8);
    around(v, -kMax, 8);
    return v;
}

// x = m 2^e (m odd, m^2 of exactly 54 bits) with x^2/2 a midpoint between
// doubles, x <= -38: V = x^2/2 + D lies above it by D > 3.6, so the
// magnitude rounds up; every exponent from where |x| >= 38 to the -inf
// threshold, and x^2/2 exactly a double beside them.
std::vector<double> midpoint_probes()
{
    std::vector<double> v;
    for (int e = -21; e <= 485; ++e) {
        for (u64 m : {u64{94906267}, u64{134217727}, u64{123456789}, u64{111111111}}) {
            const double x = -std::ldexp(static_cast<double>(m), e);
            if (x <= -kFarFrom && x > -kInfFrom)
                v.push_back(x);
        }
        const double y = -std::ldexp(94906265.0, e);
        if (y <= -kFarFrom)
            v.push_back(y);
    }
    return v;
}

TEST(RoundedLogCdfEdges, SpecialArgumentsGiveTheLimits)
{
    const double kMinusLn2 = -0x1.62e42fefa39efp-1; /* RN(-ln 2) */
    struct Case {
        double x, want;
    };
    const Case cases[] = {
        {0.0, kMinusLn2},
        {-0.0, kMinusLn2},
        {kInf, -0.0},
        {-kInf, -kInf},
        {kMax, -0.0},
        {-kMax, -kInf},
        {tb::kCdfZeroFrom, -0.0},
        {-kInfFrom, -kInf},
        {0x1p1000, -0.0},
    };
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    for (const Case &c : cases) {
        EXPECT_EQ(to_bits(vrq_norm_log_cdf(c.x)), to_bits(c.want)) << describe(c.x);
        EXPECT_EQ(to_bits(vrq_test_norm_log_cdf(0, c.x)), to_bits(c.want)) << describe(c.x);
        if (fma) {
            EXPECT_EQ(to_bits(vrq_test_norm_log_cdf(1, c.x)), to_bits(c.want)) << describe(c.x);
        }
        EXPECT_EQ(to_bits(vrq_norm_log_sf(-c.x)), to_bits(c.want)) << describe(c.x);
        EXPECT_EQ(to_bits(vrqtest::norm_log_cdf_rn(c.x)), to_bits(c.want)) << "oracle at " << describe(c.x);
    }
    /* below the -inf threshold the result is finite; below -0 the least subnormal */
    EXPECT_TRUE(std::isfinite(vrq_norm_log_cdf(ulps_from(-kInfFrom, -1))));
    EXPECT_EQ(to_bits(vrq_norm_log_cdf(ulps_from(tb::kCdfZeroFrom, -1))), to_bits(-0x1p-1074));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {nan, -nan}) {
        EXPECT_TRUE(std::isnan(vrq_norm_log_cdf(x)));
        EXPECT_TRUE(std::isnan(vrq_norm_log_sf(x)));
    }
}

// vrq_norm_log_sf(x) is vrq_norm_log_cdf(-x) bit for bit.
TEST(RoundedLogCdfEdges, LogSfIsLogCdfAtMinusX)
{
    Rng r(2590);
    for (int i = 0; i < 20000; ++i) {
        const double x = i % 2 ? r.uniform(-40.0, 40.0) : vrqtest::signed_log_uniform(r, -1074, 1023);
        EXPECT_EQ(to_bits(vrq_norm_log_sf(x)), to_bits(vrq_norm_log_cdf(-x))) << describe(x);
    }
}

TEST(RoundedLogCdfProbes, CorrectlyRoundedOnEveryProbe)
{
    const unsigned long long acc0 = vrq_test_log_cdf_accurate_fails;
    Checker c(vrqtest::kLogCdf, "probes");
    for (double x : probes())
        c(x);
    c.finish();
    Checker s(vrqtest::kLogSf, "switch points");
    for (double x : switch_points())
        for (long k = -8; k <= 8; ++k)
            s(-ulps_from(x, k));
    s.finish();
    EXPECT_EQ(vrq_test_log_cdf_accurate_fails - acc0, 0u);
}

TEST(RoundedLogCdfProbes, FarTailMidpointsRoundAwayFromZero)
{
    const unsigned long long acc0 = vrq_test_log_cdf_accurate_fails;
    Checker c(vrqtest::kLogCdf, "midpoint family");
    for (double x : midpoint_probes())
        c(x);
    c.finish();
    EXPECT_EQ(vrq_test_log_cdf_accurate_fails - acc0, 0u);
}

// Where 1 - Phi(x) passes 2^-1022 and 2^-1075: ln Phi(x) becomes a negative
// subnormal and then -0 (x on [37.4, 38.6]); and the -inf threshold.
TEST(RoundedLogCdfProbes, SubnormalZeroAndInfinityBands)
{
    Rng r(2591);
    Checker c(vrqtest::kLogCdf, "x on [37.4, 38.6] and near the -inf threshold");
    for (int i = 0; i < 2000; ++i)
        c(r.uniform(37.4, 38.6));
    for (long k = -256; k <= 256; ++k)
        c(ulps_from(-kInfFrom, k * 1000));
    c.finish();
}

TEST(RoundedLogCdfFlags, NoInvalidDivideOrOverflow)
{
    const int kBad = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    std::vector<double> xs = probes();
    const std::vector<double> more = midpoint_probes();
    xs.insert(xs.end(), more.begin(), more.end());
    for (double x : xs) {
        for (int path = 0; path <= (fma ? 1 : 0); ++path) {
            std::feclearexcept(FE_ALL_EXCEPT);
            volatile double y = vrq_test_norm_log_cdf(path, x);
            const bool finite = std::isfinite(y);
            if (finite) {
                EXPECT_EQ(std::fetestexcept(kBad), 0) << describe(x) << " path " << path;
            }
        }
    }
}

// The accurate path alone over each of its regions.
TEST(RoundedLogCdfPaths, AccuratePathCorrectlyRoundedAlone)
{
    Rng r(2592);
    long bad = 0, inconclusive = 0, n = 0;
    for (int i = 0; i < 8000; ++i) {
        double x;
        switch (i % 4) {
        case 0: x = r.uniform(-kFarFrom, tb::kCdfZeroFrom); break;
        case 1: x = vrqtest::signed_log_uniform(r, -1074, 5); break;
        case 2: x = -vrqtest::log_uniform(r, 5, 57); break;
        default: x = r.uniform(-4.0, 8.0); break;
        }
        if (!(x < tb::kCdfZeroFrom && std::fabs(x) < kRuleFrom))
            continue;
        ++n;
        int inc = 0;
        const double want = vrqtest::norm_log_cdf_rn(x), got = vrq_test_norm_log_cdf_accurate(x, &inc);
        inconclusive += inc;
        if (!vrqtest::same(want, got) && ++bad <= 10)
            ADD_FAILURE() << describe(x) << ": " << describe(got) << ", correctly rounded " << describe(want);
    }
    std::cout << "[ info     ] accurate path alone: " << n << " arguments, " << bad << " misrounded, "
              << inconclusive << " inconclusive\n";
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(inconclusive, 0);
}

// The fast path's approximations stay inside the bounds its rounding tests
// use; the largest error found and the least margin are printed.
TEST(RoundedLogCdfPaths, FastPathErrorWithinItsBound)
{
    Rng r(2593);
    const std::vector<double> sw = switch_points();
    mpfr_t ref, got;
    mpfr_inits2(400, ref, got, static_cast<mpfr_ptr>(nullptr));
    for (int level = 1; level <= 2; ++level) {
        double margin = kInf, worst_at = 0;
        for (int i = 0; i < 3000; ++i) {
            double x;
            if (i % 4 == 0)
                x = r.uniform(-45.0, 38.0);
            else if (i % 4 == 1)
                x = vrqtest::signed_log_uniform(r, -60, 5);
            else if (i % 4 == 2)
                x = -vrqtest::log_uniform(r, 5, 16);
            else
                x = sw[static_cast<std::size_t>(r.integer(0, static_cast<long>(sw.size()) - 1))] *
                    (1.0 + r.uniform(-0x1p-20, 0x1p-20));
            if (!(x < tb::kCdfZeroFrom && x > -1e5) || std::fabs(x) >= kRuleFrom)
                continue;
            double hi, lo, err;
            int e, rel;
            vrq_test_norm_log_cdf_fast(level, x, &hi, &lo, &e, &err, &rel);
            vrqtest::norm_log_cdf_ref(x, ref);
            mpfr_set_d(got, hi, MPFR_RNDN);
            mpfr_add_d(got, got, lo, MPFR_RNDN);
            mpfr_mul_2si(got, got, e, MPFR_RNDN);
            mpfr_sub(got, got, ref, MPFR_RNDN);
            if (rel)
                mpfr_div(got, got, ref, MPFR_RNDN);
            mpfr_abs(got, got, MPFR_RNDN);
            if (mpfr_zero_p(got))
                continue;
            mpfr_log2(got, got, MPFR_RNDN);
            const double m = std::log2(err) - mpfr_get_d(got, MPFR_RNDN);
            EXPECT_GT(m, 0.0) << "level " << level << " at " << describe(x);
            if (m < margin) {
                margin = m;
                worst_at = x;
            }
        }
        std::cout << "[ info     ] ln Phi fast path, level " << level << ": least margin to its bound " << margin
                  << " bits, at x = " << describe(worst_at) << "\n";
    }
    mpfr_clears(ref, got, static_cast<mpfr_ptr>(nullptr));
}

// How often the fast path's rounding tests fail on random arguments.
TEST(RoundedLogCdfPaths, FastPathFailureRate)
{
    const int path = vrq_rounded_cpu_has_fma() != 0 ? 1 : 0;
    Rng r(2594);
    constexpr long kN = 1000000;
    const unsigned long long f0 = vrq_test_log_cdf_fast_fails, g0 = vrq_test_log_cdf_fast1_fails,
                             a0 = vrq_test_log_cdf_accurate_fails;
    for (long i = 0; i < kN; ++i) {
        double x;
        switch (i % 4) {
        case 0: x = r.uniform(-2.0, 2.0); break;
        case 1: x = r.uniform(-37.5, -2.0); break;
        case 2: x = r.uniform(-38.0, 38.5); break;
        default: x = -vrqtest::log_uniform(r, 5, 1023); break;
        }
        (void)vrq_test_norm_log_cdf(path, x);
    }
    const unsigned long long f = vrq_test_log_cdf_fast_fails - f0, g = vrq_test_log_cdf_fast1_fails - g0;
    std::cout << "[ info     ] ln Phi's rounding tests failed: the first level's " << g
              << " times, the last fast level's " << f << " times in " << kN << " random calls\n";
    EXPECT_LT(g, static_cast<unsigned long long>(kN / 10));
    EXPECT_LT(f, 200u);
    EXPECT_EQ(vrq_test_log_cdf_accurate_fails - a0, 0u);
}

// ---- rounded/log_cdf_core.h: ln Phi at an argument given as parts ----

// A draw for the core's tests: a region by i, then x0, and x1 uniform in
// (-ulp(x0)/2, ulp(x0)/2).
void core_draw(Rng &r, int i, double *x0, double *x1)
{
    switch (i % 5) {
    case 0: *x0 = r.uniform(-40.0, 38.4); break;
    case 1: *x0 = r.uniform(-2.0, 2.0); break;
    case 2: *x0 = vrqtest::signed_log_uniform(r, -60, 5); break;
    case 3: *x0 = -vrqtest::log_uniform(r, 5, 99); break;
    default: *x0 = r.uniform(30.0, 38.4); break;
    }
    const double ulp = std::nextafter(std::fabs(*x0), kInf) - std::fabs(*x0);
    *x1 = r.uniform(-0.5, 0.5) * ulp;
}

// The accurate path from parts: a double x as one part or as (x, 0) gives
// vrq_norm_log_cdf(x), and its own test passes (|x| <= 2^100).
TEST(RoundedLogCdfCore, PartsOfOneDoubleGiveTheRoutinesValue)
{
    Rng r(2595);
    long bad = 0, inconclusive = 0;
    for (int i = 0; i < 6000; ++i) {
        double x0, x1;
        core_draw(r, i, &x0, &x1);
        const double want = vrq_norm_log_cdf(x0);
        const double one[1] = {x0}, two[2] = {x0, 0.0};
        int inc1 = 0, inc2 = 0;
        const double a = vrq_test_norm_log_cdf_parts(one, 1, &inc1), b = vrq_test_norm_log_cdf_parts(two, 2, &inc2);
        inconclusive += inc1 + inc2;
        if ((!vrqtest::same(want, a) || !vrqtest::same(want, b)) && ++bad <= 10)
            ADD_FAILURE() << describe(x0) << ": " << describe(a) << ", " << describe(b) << ", routine "
                          << describe(want);
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(inconclusive, 0);
}

// x = x0 + x1 beyond one double: the accurate path's rounded value is
// RN(ln Phi(x0 + x1)) from MPFR, and the fast value lies within its bound.
TEST(RoundedLogCdfCore, TwoPartsCorrectlyRoundedAndWithinTheBound)
{
    Rng r(2596);
    long bad = 0, inconclusive = 0, n = 0;
    double margin = kInf;
    mpfr_t ref, got;
    mpfr_inits2(400, ref, got, static_cast<mpfr_ptr>(nullptr));
    for (int i = 0; i < 3000; ++i) {
        double x0, x1;
        core_draw(r, i, &x0, &x1);
        const double parts[3] = {x0, x1, i % 3 == 0 ? x1 * 0x1p-60 : 0.0};
        const int np = i % 3 == 0 ? 3 : 2;
        int inc = 0;
        const double got_rn = vrq_test_norm_log_cdf_parts(parts, np, &inc);
        inconclusive += inc;
        if (np == 2) {
            ++n;
            const double want = vrqtest::norm_log_cdf_rn2(x0, x1);
            if (!vrqtest::same(want, got_rn) && ++bad <= 10)
                ADD_FAILURE() << describe(x0) << " + " << describe(x1) << ": " << describe(got_rn)
                              << ", correctly rounded " << describe(want);
        }
        if (x0 <= -1e5)
            continue;
        for (int level = 1; level <= 2; ++level) {
            double hi, lo, err;
            int e, rel;
            vrq_test_norm_log_cdf_fast_parts(level, x0, x1, &hi, &lo, &e, &err, &rel);
            vrqtest::norm_log_cdf_ref2(x0, x1, ref);
            mpfr_set_d(got, hi, MPFR_RNDN);
            mpfr_add_d(got, got, lo, MPFR_RNDN);
            mpfr_mul_2si(got, got, e, MPFR_RNDN);
            mpfr_sub(got, got, ref, MPFR_RNDN);
            if (rel)
                mpfr_div(got, got, ref, MPFR_RNDN);
            mpfr_abs(got, got, MPFR_RNDN);
            if (mpfr_zero_p(got))
                continue;
            mpfr_log2(got, got, MPFR_RNDN);
            const double m = std::log2(err) - mpfr_get_d(got, MPFR_RNDN);
            EXPECT_GT(m, 0.0) << "level " << level << " at " << describe(x0) << " + " << describe(x1);
            margin = std::min(margin, m);
        }
    }
    mpfr_clears(ref, got, static_cast<mpfr_ptr>(nullptr));
    std::cout << "[ info     ] ln Phi from two parts: " << n << " arguments checked with MPFR, " << bad
              << " misrounded, " << inconclusive << " inconclusive (of 3000, three parts included); the fast "
              << "value's least margin to its bound " << margin << " bits\n";
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(inconclusive, 0);
}

} // namespace

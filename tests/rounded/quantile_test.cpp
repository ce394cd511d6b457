// vrq_norm_quantile, vrq_norm_isf, vrq_erfinv, vrq_erfcinv: edges, the
// probes the method's structure calls for (the doubles next to 1/2, every
// switch point of the method and of the forward tables +-64 ulps, every
// binade down to 2^-1074, p next to 1, y next to +-1 and 0), the
// floating-point flags, the accurate decision on its own, the double-double
// entry's bound and the counters of the test build.  Expected values come
// from MPFR (norm_oracle.h: proved by bracketing) or from the edges' table.
#include "draws.h"
#include "rounded_check.h"

#include "rounded/erf_table.h"
#include "rounded/erfc_table.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <iostream>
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

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RoundedQuantileEdges, SpecialArgumentsGiveTheLimits)
{
    struct Case {
        double (*f)(double);
        double (*path)(int, double);
        double x, want;
    };
    const Case cases[] = {
        {vrq_norm_quantile, vrq_test_norm_quantile, 0.0, -kInf},
        {vrq_norm_quantile, vrq_test_norm_quantile, -0.0, -kInf},
        {vrq_norm_quantile, vrq_test_norm_quantile, 1.0, kInf},
        {vrq_norm_quantile, vrq_test_norm_quantile, 0.5, 0.0},
        {vrq_norm_isf, vrq_test_norm_isf, 0.0, kInf},
        {vrq_norm_isf, vrq_test_norm_isf, 1.0, -kInf},
        {vrq_norm_isf, vrq_test_norm_isf, 0.5, 0.0},
        {vrq_erfinv, vrq_test_erfinv, 0.0, 0.0},
        {vrq_erfinv, vrq_test_erfinv, -0.0, -0.0},
        {vrq_erfinv, vrq_test_erfinv, 1.0, kInf},
        {vrq_erfinv, vrq_test_erfinv, -1.0, -kInf},
        {vrq_erfcinv, vrq_test_erfcinv, 0.0, kInf},
        {vrq_erfcinv, vrq_test_erfcinv, 2.0, -kInf},
        {vrq_erfcinv, vrq_test_erfcinv, 1.0, 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(to_bits(c.f(c.x)), to_bits(c.want)) << describe(c.x);
        EXPECT_EQ(to_bits(c.path(0, c.x)), to_bits(c.want)) << describe(c.x);
    }
    const double nan_args[][4] = {
        {kNaN, -0x1p-1074, 1.0 + 0x1p-52, kInf}, /* quantile, isf: outside [0, 1] */
        {kNaN, -1.0 - 0x1p-52, 1.0 + 0x1p-52, -kInf}, /* erfinv: outside [-1, 1] */
        {kNaN, -0x1p-1074, 2.0 + 0x1p-51, kInf},  /* erfcinv: outside [0, 2] */
    };
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(std::isnan(vrq_norm_quantile(nan_args[0][k])));
        EXPECT_TRUE(std::isnan(vrq_norm_isf(nan_args[0][k])));
        EXPECT_TRUE(std::isnan(vrq_erfinv(nan_args[1][k])));
        EXPECT_TRUE(std::isnan(vrq_erfcinv(nan_args[2][k])));
    }
}

std::vector<double> quantile_probes()
{
    std::vector<double> v;
    for (long k = 1; k <= 10000; ++k) { /* the 10^4 doubles on each side of 1/2 */
        v.push_back(ulps_from(0.5, -k));
        v.push_back(ulps_from(0.5, k));
    }
    for (int j = -1074; j <= -1; ++j) { /* every binade: its ends and two significands between */
        v.push_back(std::ldexp(1.0, j));
        v.push_back(std::ldexp(1.0, j) * 1.3333333333333333);
        v.push_back(std::ldexp(1.0, j) * 1.7182818284590452);
        v.push_back(ulps_from(std::ldexp(1.0, j + 1), -1));
    }
    for (int j = 1; j <= 53; ++j) /* p next to 1 */
        v.push_back(1.0 - std::ldexp(1.0, -j));
    for (long k = 1; k <= 2000; ++k)
        v.push_back(1.0 - static_cast<double>(k) * 0x1p-53);
    for (long k = 1; k <= 1000; ++k) /* the smallest subnormals */
        v.push_back(static_cast<double>(k) * 0x1p-1074);
    /* the method's switch points: erf/erfc equations at 1/32 and 31/32,
     * 1 - 2p exact from 1/4, the series start at |2p - 1| = 0.01, the fit's
     * boundary a = 0.01, the tiny-p region */
    for (double x : {0.03125, 0.96875, 0.25, 0.75, 0.495, 0.505, 0.01, 0.99, 1e-16, 0x1p-1022})
        around(v, x);
    /* the forward tables' switch points, mapped to p: erf at w = 1/8 and
     * each row i/16 of its table (w <= 1.3172), erfc's rows beyond */
    std::vector<double> w;
    for (int i = 2; i <= 21; ++i)
        w.push_back(i / 16.0);
    for (int i = 22; i < 32; ++i)
        w.push_back(i / 16.0);
    for (int k = 1; k <= 3; ++k)
        for (int j = 0; j < 16; ++j)
            w.push_back(std::ldexp(1.0 + j / 16.0, k));
    for (int j = 16; j <= 27; ++j)
        w.push_back(j);
    for (double x : w) {
        const double z = x * 1.4142135623730951;
        around(v, vrqtest::norm_cdf_rn(-z), 16);
        if (z < 8.0)
            around(v, vrqtest::norm_cdf_rn(z), 16);
    }
    return v;
}

TEST(RoundedQuantileProbes, CorrectlyRoundedOnEveryProbe)
{
    const std::vector<double> v = quantile_probes();
    Checker c(vrqtest::kQuantile, "probes");
    Checker s(vrqtest::kIsf, "probes");
    for (double x : v) {
        c(x);
        s(x);
    }
    c.finish();
    s.finish();
    EXPECT_EQ(vrq_test_inverse_undecided, 0u);
    EXPECT_EQ(vrq_test_inverse_not_converged, 0u);
}

std::vector<double> erfinv_probes()
{
    std::vector<double> v;
    for (int j = -1074; j <= -1; ++j) {
        v.push_back(std::ldexp(1.0, j));
        v.push_back(std::ldexp(1.0, j) * 1.3333333333333333);
        v.push_back(ulps_from(std::ldexp(1.0, j + 1), -1));
    }
    for (long k = 1; k <= 2000; ++k) /* y next to 1 */
        v.push_back(1.0 - static_cast<double>(k) * 0x1p-53);
    for (double x : {0x1p-100, 0.01, 0.125, 0.9375, 0.5, 0x1p-1022})
        around(v, x);
    for (int i = 2; i <= 21; ++i) /* erf's rows, mapped to y */
        around(v, vrqtest::erf_rn(i / 16.0), 16);
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(-v[i]);
    return v;
}

std::vector<double> erfcinv_probes()
{
    std::vector<double> v;
    for (int j = -1074; j <= 0; ++j) {
        v.push_back(std::ldexp(1.0, j));
        v.push_back(std::ldexp(1.0, j) * 1.3333333333333333);
        v.push_back(ulps_from(std::ldexp(1.0, j + 1), -1));
        v.push_back(2.0 - std::ldexp(1.0, j)); /* rounds to 2 below 2^-52: the edge */
    }
    for (long k = 1; k <= 1000; ++k) {
        v.push_back(2.0 - static_cast<double>(k) * 0x1p-52);
        v.push_back(1.0 + static_cast<double>(k) * 0x1p-52);
        v.push_back(1.0 - static_cast<double>(k) * 0x1p-53);
    }
    for (double x : {0.0625, 1.9375, 0.5, 1.5, 0x1p-1022, 0.99, 1.01})
        around(v, x);
    for (int i = 22; i < 32; ++i) /* erfc's rows beyond w = 1.3172, mapped to y */
        around(v, vrqtest::erfc_rn(i / 16.0), 16);
    for (int j = 2; j <= 27; ++j)
        around(v, vrqtest::erfc_rn(j), 16);
    return v;
}

TEST(RoundedErfinvProbes, CorrectlyRoundedOnEveryProbe)
{
    Checker c(vrqtest::kErfinv, "probes");
    for (double x : erfinv_probes())
        c(x);
    c.finish();
    Checker d(vrqtest::kErfcinv, "probes");
    for (double x : erfcinv_probes())
        d(x);
    d.finish();
    EXPECT_EQ(vrq_test_inverse_undecided, 0u);
    EXPECT_EQ(vrq_test_inverse_not_converged, 0u);
}

TEST(RoundedQuantileFlags, NoInvalidDivideOrOverflow)
{
    constexpr int kBad = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    const double ps[] = {0x1p-1074, 1e-300, 1e-20, 0.01, 0.3, 0.5 - 0x1p-54, 0.5 + 0x1p-53, 0.9, 1.0 - 0x1p-53};
    for (int path = 0; path < (vrq_rounded_cpu_has_fma() != 0 ? 2 : 1); ++path)
        for (double p : ps) {
            std::feclearexcept(FE_ALL_EXCEPT);
            (void)vrq_test_norm_quantile(path, p);
            (void)vrq_test_norm_isf(path, p);
            (void)vrq_test_erfinv(path, 2.0 * p - 1.0);
            (void)vrq_test_erfcinv(path, 2.0 * p);
            EXPECT_EQ(std::fetestexcept(kBad), 0) << describe(p) << " path " << path;
        }
}

// The midpoint decision on its own, from the double-double level's rounded
// value and each of its neighbours: it must land on the correctly rounded
// value whatever side the candidate is on.
TEST(RoundedQuantilePaths, AccurateDecisionCorrectlyRoundedAlone)
{
    Rng r(2601);
    long bad = 0, n = 0;
    for (int i = 0; i < 6000; ++i) {
        double p;
        if (i % 3 == 0)
            p = r.uniform(0.0, 1.0);
        else if (i % 3 == 1)
            p = vrqtest::log_uniform(r, -1074, -2);
        else
            p = 0.5 + r.uniform(-1e-3, 1e-3);
        if (!(p > 0.0 && p < 1.0) || p == 0.5)
            continue;
        const double want = vrqtest::norm_quantile_rn(p);
        for (int k = -1; k <= 1; ++k) {
            ++n;
            if (!vrqtest::same(vrq_test_norm_quantile_accurate(p, k), want) && ++bad <= 10)
                ADD_FAILURE() << "p = " << describe(p) << " from " << k;
        }
    }
    /* erfinv and erfcinv, from each neighbour of the correctly rounded value */
    for (int i = 0; i < 3000; ++i) {
        const bool erf = i % 2 == 0;
        const double y = erf ? r.uniform(0x1p-100, 0.9375) : vrqtest::log_uniform(r, -1074, -5);
        const double want = erf ? vrqtest::erfinv_rn(y) : vrqtest::erfcinv_rn(y);
        for (long k = -1; k <= 1; ++k) {
            ++n;
            if (!vrqtest::same(vrq_test_inverse_accurate(erf ? 0 : 1, y, ulps_from(want, k)), want) && ++bad <= 10)
                ADD_FAILURE() << (erf ? "erfinv" : "erfcinv") << " y = " << describe(y) << " from " << k;
        }
    }
    std::cout << "[ info     ] accurate decision alone: " << n << " cases, " << bad << " misrounded\n";
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(vrq_test_inverse_undecided, 0u);
}

// The double-double entry (rounded/quantile_core.h): its error against the
// root at 300 bits stays inside the bound it returns, at both levels.
TEST(RoundedQuantilePaths, DoubleDoubleWithinItsBound)
{
    Rng r(2602);
    double worst[2] = {-1e9, -1e9}, margin[2] = {1e9, 1e9}, at[2] = {0, 0};
    for (int i = 0; i < 1600; ++i) {
        double p;
        if (i % 4 == 0)
            p = r.uniform(0.0, 1.0);
        else if (i % 4 == 1)
            p = vrqtest::log_uniform(r, -1074, -2);
        else if (i % 4 == 2)
            p = 1.0 - vrqtest::log_uniform(r, -53, -2);
        else
            p = 0.5 + r.uniform(-1e-6, 1e-6);
        if (!(p > 0.0 && p < 1.0) || p == 0.5)
            continue;
        for (int level = 1; level <= 2; ++level) {
            double zh, zl, eps;
            EXPECT_EQ(vrq_test_norm_quantile_dd(level, p, &zh, &zl, &eps), 1) << describe(p);
            const double e = vrqtest::norm_quantile_rel_err_log2(p, zh, zl);
            const double b = std::log2(eps);
            EXPECT_LT(e, b) << "p = " << describe(p) << " level " << level;
            if (e > worst[level - 1]) {
                worst[level - 1] = e;
                at[level - 1] = p;
            }
            margin[level - 1] = std::fmin(margin[level - 1], b - e);
        }
    }
    std::cout << "[ info     ] Phi^-1 as a double-double: largest relative error 2^" << worst[0] << " (first level, at p = "
              << describe(at[0]) << "), 2^" << worst[1] << " (double-double level, at p = " << describe(at[1])
              << "); least margin to the returned bound " << margin[0] << " and " << margin[1] << " bits\n";
}

// How often the rounding tests fail on random arguments: a wrong bound or
// a broken test shows up as a flood.
TEST(RoundedQuantilePaths, FastPathFailureRate)
{
    const int path = vrq_rounded_cpu_has_fma() != 0 ? 1 : 0;
    Rng r(2603);
    constexpr long kN = 400000;
    const unsigned long long f0 = vrq_test_inverse_fast_fails, g0 = vrq_test_inverse_fast1_fails;
    for (long i = 0; i < kN; ++i) {
        const double p = i % 2 ? r.uniform(0.0, 1.0) : vrqtest::log_uniform(r, -1074, -2);
        (void)vrq_test_norm_quantile(path, p);
    }
    const unsigned long long f = vrq_test_inverse_fast_fails - f0, g = vrq_test_inverse_fast1_fails - g0;
    std::cout << "[ info     ] vrq_norm_quantile's rounding tests failed: the first level's " << g
              << " times, the double-double level's " << f << " times in " << kN << " random arguments\n";
    EXPECT_LT(g, static_cast<unsigned long long>(kN / 20));
    EXPECT_LT(f, 40u);
    EXPECT_EQ(vrq_test_inverse_undecided, 0u);
    EXPECT_EQ(vrq_test_inverse_not_converged, 0u);
}

} // namespace

// vrq_erf: edges, the probes the method's structure calls for (every switch
// point of the tables +-64 ulps, every binade down to 2^-1074, the result's
// subnormal boundary, the threshold where erf becomes 1, the largest
// doubles), the floating-point flags, each path on its own, the fast path's
// error bound and the tables' constants.  Expected values come from MPFR
// (norm_oracle.h) or from exact arithmetic.
#include "draws.h"
#include "rounded_check.h"

#include "rounded/erf_table.h"
#include "support/random.h"

#include <gtest/gtest.h>
#include <mpfr.h>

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
using vrqtest::kErf;
using vrqtest::Rng;
using vrqtest::to_bits;
using vrqtest::ulps_from;
using u64 = std::uint64_t;
namespace tb = vrq::rounded::erf_table;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(RoundedErfEdges, SpecialArgumentsGiveTheLimits)
{
    struct Case {
        double x;
        u64 bits;
    };
    const Case cases[] = {
        {0.0, 0x0000000000000000ULL},  {-0.0, 0x8000000000000000ULL}, {kInf, 0x3ff0000000000000ULL},
        {-kInf, 0xbff0000000000000ULL}, {tb::kErfOneFrom, 0x3ff0000000000000ULL},
        {-std::numeric_limits<double>::max(), 0xbff0000000000000ULL},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(to_bits(vrq_erf(c.x)), c.bits) << describe(c.x);
        EXPECT_EQ(to_bits(vrq_test_erf(0, c.x)), c.bits) << describe(c.x);
    }
    EXPECT_TRUE(std::isnan(vrq_erf(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(vrq_erf(-std::numeric_limits<double>::quiet_NaN())));
}

std::vector<double> erf_probes()
{
    std::vector<double> v;
    for (int k = 0; k <= 7; ++k) /* integers */
        v.push_back(k);
    for (int j = 1; j <= 12; ++j) /* binary fractions k/2^j */
        for (int k = 1; k < 6 << j; k += 1 + (k >> 4))
            v.push_back(std::ldexp(static_cast<double>(k), -j));
    for (int j = -1074; j <= 3; ++j) { /* every binade: its ends and two significands between */
        v.push_back(std::ldexp(1.0, j));
        v.push_back(std::ldexp(1.0, j) * 1.3333333333333333);
        v.push_back(std::ldexp(1.0, j) * 1.7182818284590452);
        v.push_back(ulps_from(std::ldexp(1.0, j + 1), -1));
    }
    around(v, 0x1p-900);       /* the fast path begins */
    around(v, 0.125);          /* the series gives way to the tables */
    for (int i = 3; i <= 95; ++i) /* every interval of the tables */
        around(v, i / 16.0);
    around(v, tb::kErfOneFrom); /* erf becomes 1 */
    around(v, 0x0.e2dfc48da77b6p-1022); /* erf(x) crosses 2^-1022: about 2^-1022 sqrt(pi)/2 */
    around(v, std::numeric_limits<double>::max());
    around(v, std::numeric_limits<double>::denorm_min() * 64);
    return v;
}

TEST(RoundedErfProbes, CorrectlyRoundedOnEveryProbe)
{
    Checker c(kErf, "probes");
    for (double x : erf_probes()) {
        c(x);
        c(-x);
    }
    c.finish();
    EXPECT_EQ(vrq_test_erf_accurate_fails, 0u);
}

TEST(RoundedErfFlags, NoInvalidDivideOrOverflow)
{
    const int kBad = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    std::vector<double> xs = erf_probes();
    xs.push_back(kInf);
    for (double x : xs) {
        if (std::isnan(x)) /* a signalling NaN raises invalid by right */
            continue;
        for (int path = 0; path <= (fma ? 1 : 0); ++path) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const volatile double y = vrq_test_erf(path, -x);
            (void)y;
            EXPECT_EQ(std::fetestexcept(kBad), 0) << describe(x) << " path " << path;
        }
    }
}

// The accurate path alone over the whole range (tiny, central, near 1).
TEST(RoundedErfPaths, AccuratePathCorrectlyRoundedAlone)
{
    Rng r(2531);
    long bad = 0;
    const unsigned long long fails0 = vrq_test_erf_accurate_fails;
    for (int i = 0; i < 20000; ++i) {
        double x;
        if (i % 3 == 0)
            x = r.uniform(0.0, tb::kErfOneFrom);
        else if (i % 3 == 1)
            x = vrqtest::signed_log_uniform(r, -1074, 2);
        else
            x = r.uniform(4.5, tb::kErfOneFrom);
        if (x == 0.0 || std::fabs(x) >= tb::kErfOneFrom)
            continue;
        const double want = vrqtest::erf_rn(x), got = vrq_test_erf_accurate(x);
        if (!vrqtest::same(want, got) && ++bad <= 10)
            ADD_FAILURE() << describe(x) << ": " << describe(got) << ", correctly rounded " << describe(want);
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(vrq_test_erf_accurate_fails - fails0, 0u);
}

// The fast path's approximation stays inside the bound its rounding test
// assumes (2^-72.84, and 2^-59.94 for the first one on the tables;
// tools/gen/gen_erf_table.py); the largest error found is
// printed.  The arguments crowd every interval's ends, where |t| is largest.
TEST(RoundedErfPaths, FastPathErrorWithinItsBound)
{
    Rng r(2532);
    double worst = -kInf, at = 0, worst1 = -kInf, at1 = 0;
    for (int i = 0; i < 60000; ++i) {
        double x;
        if (i % 3 == 0)
            x = r.uniform(0x1p-900, tb::kErfOneFrom);
        else if (i % 3 == 1)
            x = vrqtest::log_uniform(r, -900, 2);
        else
            x = static_cast<double>(r.integer(2, 95)) / 16.0 + r.uniform(-0x1p-10, 0x1p-10);
        if (x < 0x1p-900 || x >= tb::kErfOneFrom)
            continue;
        double hi, lo;
        vrq_test_erf_fast(x, &hi, &lo);
        const double e = vrqtest::erf_rel_err_log2(x, hi, lo);
        if (e > worst) {
            worst = e;
            at = x;
        }
        if (x >= 0.125) {
            vrq_test_erf_fast1(x, &hi, &lo);
            const double e1 = vrqtest::erf_rel_err_log2(x, hi, lo);
            if (e1 > worst1) {
                worst1 = e1;
                at1 = x;
            }
        }
    }
    std::cout << "[ info     ] largest relative error of erf's fast path: 2^" << worst << " at x = " << describe(at)
              << ", of the first fast path on the tables: 2^" << worst1 << " at x = " << describe(at1) << "\n";
    EXPECT_LT(worst, -72.84);
    EXPECT_LT(worst1, -59.94);
}

// How often the fast path's rounding test fails on random arguments (the
// test build's counters): a wrong bound or a broken test shows up as a flood.
TEST(RoundedErfPaths, FastPathFailureRate)
{
    const int path = vrq_rounded_cpu_has_fma() != 0 ? 1 : 0;
    Rng r(2533);
    constexpr long kN = 2000000;
    const unsigned long long f0 = vrq_test_erf_fast_fails, g0 = vrq_test_erf_fast1_fails;
    for (long i = 0; i < kN; ++i) {
        const double x = i % 2 ? r.uniform(-6.0, 6.0) : vrqtest::signed_log_uniform(r, -60, 2);
        (void)vrq_test_erf(path, x);
    }
    const unsigned long long f = vrq_test_erf_fast_fails - f0, g = vrq_test_erf_fast1_fails - g0;
    std::cout << "[ info     ] erf's rounding tests failed: the first fast path's " << g
              << " times, the double-double fast path's " << f << " times in " << kN << " random arguments\n";
    EXPECT_LT(g, static_cast<unsigned long long>(kN / 50));
    EXPECT_LT(f, 100u);
    EXPECT_EQ(vrq_test_erf_accurate_fails, 0u);
}

// kErfOneFrom is the smallest double with erfc(x) <= 2^-54.
TEST(RoundedErfConstants, OneFromIsTheThreshold)
{
    mpfr_t a, y, h;
    mpfr_inits2(200, a, y, h, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ui_2exp(h, 1, -54, MPFR_RNDN);
    mpfr_set_d(a, tb::kErfOneFrom, MPFR_RNDN);
    mpfr_erfc(y, a, MPFR_RNDN);
    EXPECT_LT(mpfr_cmp(y, h), 0);
    mpfr_set_d(a, std::nextafter(tb::kErfOneFrom, 0.0), MPFR_RNDN);
    mpfr_erfc(y, a, MPFR_RNDN);
    EXPECT_GT(mpfr_cmp(y, h), 0);
    mpfr_clears(a, y, h, static_cast<mpfr_ptr>(nullptr));
}

// The accurate path's 2/sqrt(pi), truncated at 2^-320.
TEST(RoundedErfConstants, TwoOverSqrtPiLimbs)
{
    mpfr_t c, q, rem;
    mpfr_inits2(800, c, q, rem, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(c, MPFR_RNDN);
    mpfr_sqrt(c, c, MPFR_RNDN);
    mpfr_ui_div(c, 2, c, MPFR_RNDN);
    mpfr_mul_2ui(c, c, 320, MPFR_RNDN);
    mpfr_floor(c, c);
    for (int i = 5; i >= 0; --i) {
        mpfr_div_2ui(q, c, 64, MPFR_RNDN);
        mpfr_floor(q, q);
        mpfr_mul_2ui(rem, q, 64, MPFR_RNDN);
        mpfr_sub(rem, c, rem, MPFR_RNDN);
        EXPECT_EQ(static_cast<u64>(mpfr_get_uj(rem, MPFR_RNDN)), tb::kTwoOverSqrtPi320[i]) << "limb " << i;
        mpfr_set(c, q, MPFR_RNDN);
    }
    mpfr_clears(c, q, rem, static_cast<mpfr_ptr>(nullptr));
}

} // namespace

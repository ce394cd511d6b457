// vrq_erfc, vrq_norm_cdf, vrq_norm_sf: edges, the probes the method's
// structure calls for (every switch point of the tables +-64 ulps, the
// thresholds of 2, 1 and 0, the results' subnormal boundaries, every binade
// down to 2^-1074, integers and binary fractions, the largest doubles), the
// floating-point flags, each path on its own, the fast path's error bound
// and the constants.  Expected values come from MPFR (norm_oracle.h) or
// from exact arithmetic.
#include "draws.h"
#include "rounded_check.h"

#include "rounded/erfc_table.h"
#include "support/random.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <algorithm>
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

TEST(RoundedErfcEdges, SpecialArgumentsGiveTheLimits)
{
    struct Case {
        double (*f)(double);
        double (*path)(int, double);
        double x;
        double want;
    };
    const Case cases[] = {
        {vrq_erfc, vrq_test_erfc, 0.0, 1.0},
        {vrq_erfc, vrq_test_erfc, -0.0, 1.0},
        {vrq_erfc, vrq_test_erfc, kInf, 0.0},
        {vrq_erfc, vrq_test_erfc, -kInf, 2.0},
        {vrq_erfc, vrq_test_erfc, kMax, 0.0},
        {vrq_erfc, vrq_test_erfc, -kMax, 2.0},
        {vrq_erfc, vrq_test_erfc, tb::kErfcZeroFrom, 0.0},
        {vrq_erfc, vrq_test_erfc, -tb::kErfcTwoFrom, 2.0},
        {vrq_norm_cdf, vrq_test_norm_cdf, 0.0, 0.5},
        {vrq_norm_cdf, vrq_test_norm_cdf, -0.0, 0.5},
        {vrq_norm_cdf, vrq_test_norm_cdf, -kInf, 0.0},
        {vrq_norm_cdf, vrq_test_norm_cdf, kInf, 1.0},
        {vrq_norm_cdf, vrq_test_norm_cdf, -kMax, 0.0},
        {vrq_norm_cdf, vrq_test_norm_cdf, kMax, 1.0},
        {vrq_norm_cdf, vrq_test_norm_cdf, -tb::kCdfZeroFrom, 0.0},
        {vrq_norm_cdf, vrq_test_norm_cdf, tb::kCdfOneFrom, 1.0},
        {vrq_norm_sf, vrq_test_norm_sf, 0.0, 0.5},
        {vrq_norm_sf, vrq_test_norm_sf, kInf, 0.0},
        {vrq_norm_sf, vrq_test_norm_sf, -kInf, 1.0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(to_bits(c.f(c.x)), to_bits(c.want)) << describe(c.x);
        EXPECT_EQ(to_bits(c.path(0, c.x)), to_bits(c.want)) << describe(c.x);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {nan, -nan}) {
        EXPECT_TRUE(std::isnan(vrq_erfc(x)));
        EXPECT_TRUE(std::isnan(vrq_norm_cdf(x)));
        EXPECT_TRUE(std::isnan(vrq_norm_sf(x)));
    }
}

// The switch points of the fast path's rows in z, the accurate path's node
// midpoints, and the thresholds, as arguments of erfc (z itself) or of Phi
// (x = -z sqrt 2 and its neighbours).
std::vector<double> z_switches()
{
    std::vector<double> z;
    for (int i = 1; i < 32; ++i)
        z.push_back(i / 16.0);
    for (int k = 1; k <= 4; ++k)
        for (int j = 0; j < 16 && std::ldexp(1.0, k) + j * std::ldexp(1.0, k - 4) < 28; ++j)
            z.push_back(std::ldexp(1.0, k) + j * std::ldexp(1.0, k - 4));
    for (int i = 0; i < 219; i += 7)
        z.push_back((i + 0.5) / 8.0);
    for (int i = 32; i < 96; ++i) /* the rows of erf's table the central level reads beyond 2 */
        z.push_back(i / 16.0);
    return z;
}

std::vector<double> common_probes()
{
    std::vector<double> v;
    for (int k = 0; k <= 40; ++k) /* integers */
        v.push_back(k);
    for (int j = 1; j <= 10; ++j) /* binary fractions k/2^j */
        for (int k = 1; k < 9 << j; k += 1 + (k >> 3))
            v.push_back(std::ldexp(static_cast<double>(k), -j));
    for (int j = -1074; j <= 5; ++j) { /* every binade: its ends and two significands between */
        v.push_back(std::ldexp(1.0, j));
        v.push_back(std::ldexp(1.0, j) * 1.3333333333333333);
        v.push_back(std::ldexp(1.0, j) * 1.7182818284590452);
        v.push_back(ulps_from(std::ldexp(1.0, j + 1), -1));
    }
    around(v, kMax, 8);
    return v;
}

std::vector<double> erfc_probes()
{
    std::vector<double> v = common_probes();
    for (double z : z_switches())
        around(v, z);
    around(v, tb::kErfcZeroFrom);
    around(v, tb::kErfcTwoFrom);
    around(v, 0x1.ab98f20511c62p+4); /* where erfc crosses 2^-1022 */
    around(v, 0x1.ab98f20511c62p+4 + 0.25, 16);
    around(v, 0x1.7afb48dc96627p+2, 16); /* where erfc(x) = 2^-54 */
    return v;
}

std::vector<double> cdf_probes()
{
    std::vector<double> v = common_probes();
    for (double z : z_switches())
        around(v, z * kSqrt2);
    around(v, tb::kCdfZeroFrom);
    around(v, tb::kCdfOneFrom);
    around(v, 0x1.2c27b05bf1a0bp+5); /* where Phi(-x) crosses 2^-1022 */
    around(v, 0x1.3p+5, 16);
    return v;
}

TEST(RoundedErfcProbes, CorrectlyRoundedOnEveryProbe)
{
    const unsigned long long acc0 = vrq_test_erfc_accurate_fails;
    Checker c(vrqtest::kErfc, "probes");
    for (double x : erfc_probes()) {
        c(x);
        c(-x);
    }
    c.finish();
    Checker p(vrqtest::kCdf, "probes");
    Checker s(vrqtest::kSf, "probes");
    for (double x : cdf_probes()) {
        p(x);
        p(-x);
        s(x);
    }
    p.finish();
    s.finish();
    EXPECT_EQ(vrq_test_erfc_accurate_fails - acc0, 0u);
}

// The tails where the results pass through the subnormal range and underflow:
// erfc on [26.4, 27.3], Phi on [-38.6, -37.4].
TEST(RoundedErfcProbes, SubnormalResultsCorrectlyRounded)
{
    Rng r(2551);
    Checker c(vrqtest::kErfc, "erfc on [26.4, 27.3]");
    Checker p(vrqtest::kCdf, "Phi on [-38.6, -37.4]");
    for (int i = 0; i < 4000; ++i) {
        c(r.uniform(26.4, 27.3));
        p(r.uniform(-38.6, -37.4));
    }
    c.finish();
    p.finish();
}

// Tiny x: erfc(x) = 1 - 2x/sqrt(pi) + ..., Phi(x) = 1/2 + x/sqrt(2 pi) - ...:
// near the thresholds where the first term passes half an ulp of 1 or 1/2,
// every argument of a band of 2^12 ulps.
TEST(RoundedErfcProbes, TinyArgumentsNearTheRoundingBoundaries)
{
    Checker c(vrqtest::kErfc, "tiny x");
    Checker p(vrqtest::kCdf, "tiny x");
    /* 2x/sqrt(pi) = 2^-54 and 2^-53; x/sqrt(2 pi) = 2^-55 and 2^-54 */
    const double ze[2] = {0x1.c5bf891b4ef6ap-55, 0x1.c5bf891b4ef6ap-54};
    const double xp[2] = {0x1.40d931ff62705p-54, 0x1.40d931ff62705p-53};
    for (int k = 0; k < 2; ++k)
        for (long d = -2048; d <= 2048; ++d) {
            c(ulps_from(ze[k], d));
            c(-ulps_from(ze[k], d));
            p(ulps_from(xp[k], d));
            p(-ulps_from(xp[k], d));
        }
    c.finish();
    p.finish();
}

TEST(RoundedErfcFlags, NoInvalidDivideOrOverflow)
{
    const int kBad = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    std::vector<double> xs = erfc_probes();
    const std::vector<double> more = cdf_probes();
    xs.insert(xs.end(), more.begin(), more.end());
    xs.push_back(kInf);
    for (double x : xs) {
        if (std::isnan(x)) /* a signalling NaN raises invalid by right */
            continue;
        for (double sx : {x, -x})
            for (int path = 0; path <= (fma ? 1 : 0); ++path) {
                std::feclearexcept(FE_ALL_EXCEPT);
                volatile double y = vrq_test_erfc(path, sx);
                y = vrq_test_norm_cdf(path, sx);
                (void)y;
                EXPECT_EQ(std::fetestexcept(kBad), 0) << describe(sx) << " path " << path;
            }
    }
}

// The accurate path alone over the whole range, both signs.
TEST(RoundedErfcPaths, AccuratePathCorrectlyRoundedAlone)
{
    Rng r(2552);
    long bad = 0;
    const unsigned long long fails0 = vrq_test_erfc_accurate_fails;
    for (int i = 0; i < 12000; ++i) {
        double x;
        if (i % 3 == 0)
            x = r.uniform(-tb::kErfcTwoFrom, tb::kErfcZeroFrom);
        else if (i % 3 == 1)
            x = vrqtest::signed_log_uniform(r, -1074, 4);
        else
            x = r.uniform(20.0, tb::kErfcZeroFrom);
        if (!(x > -tb::kErfcTwoFrom && x < tb::kErfcZeroFrom))
            continue;
        const double want = vrqtest::erfc_rn(x), got = vrq_test_erfc_accurate(x);
        if (!vrqtest::same(want, got) && ++bad <= 10)
            ADD_FAILURE() << "erfc " << describe(x) << ": " << describe(got) << ", correctly rounded " << describe(want);
        double xc;
        if (i % 2 == 0)
            xc = r.uniform(-tb::kCdfZeroFrom, tb::kCdfOneFrom);
        else
            xc = vrqtest::signed_log_uniform(r, -1074, 5);
        if (!(xc > -tb::kCdfZeroFrom && xc < tb::kCdfOneFrom))
            continue;
        const double wc = vrqtest::norm_cdf_rn(xc), gc = vrq_test_norm_cdf_accurate(xc);
        if (!vrqtest::same(wc, gc) && ++bad <= 10)
            ADD_FAILURE() << "Phi " << describe(xc) << ": " << describe(gc) << ", correctly rounded " << describe(wc);
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(vrq_test_erfc_accurate_fails - fails0, 0u);
}

// Both fast levels' approximations stay inside the bound the rounding test
// uses, the row's own (tools/gen/gen_erfc_table.py; at most kErfcFast1Eps =
// 2^-56.53 and kErfcFastEps = 2^-68.71); the largest error found and the
// least margin to the row's bound are printed.  The arguments crowd the
// rows' ends.
TEST(RoundedErfcPaths, FastPathErrorWithinItsBound)
{
    Rng r(2553);
    const std::vector<double> sw = z_switches();
    for (int level = 1; level <= 2; ++level) {
        double worst = -kInf, at = 0, margin = kInf;
        for (int i = 0; i < 5000; ++i) {
            const int cdf = i % 2;
            double z;
            if (i % 3 == 0)
                z = r.uniform(0.0, 27.2);
            else if (i % 3 == 1)
                z = vrqtest::log_uniform(r, -60, 4);
            else
                z = sw[static_cast<std::size_t>(r.integer(0, static_cast<long>(sw.size()) - 1))] +
                    r.uniform(-0x1p-12, 0x1p-12);
            if (!(z >= 0 && z < 27.2))
                continue;
            const double x = cdf ? z * kSqrt2 : z;
            double hi, lo, eps;
            int e;
            vrq_test_erfc_fast(level, cdf, x, &hi, &lo, &e, &eps);
            const double err = vrqtest::erfc_rel_err_log2(cdf, x, hi, lo, e);
            EXPECT_LT(err, std::log2(eps)) << "level " << level << ", " << (cdf ? "Phi" : "erfc") << " at " << describe(x);
            EXPECT_LE(eps, level == 1 ? tb::kErfcFast1Eps : tb::kErfcFastEps);
            margin = std::min(margin, std::log2(eps) - err);
            if (err > worst) {
                worst = err;
                at = x;
            }
        }
        std::cout << "[ info     ] largest relative error of erfc's fast level " << level << ": 2^" << worst
                  << " at x = " << describe(at) << "; least margin to the row's bound: " << margin << " bits\n";
    }
}

// The central level (1 - erf or 1 + erf from vrq_erf's tables): erfc on z <
// 2 and 2 - erfc on z < kErfOneFrom, at erfc's and Phi's arguments, against
// MPFR, below its row's bound.
TEST(RoundedErfcPaths, CentralLevelErrorWithinItsBound)
{
    Rng r(2555);
    const std::vector<double> sw = z_switches();
    constexpr double kErfOneFrom = 0x1.7afb48dc96627p+2;
    for (int complement = 0; complement <= 1; ++complement) {
        const double top = complement ? kErfOneFrom : 2.0;
        double worst = -kInf, at = 0, margin = kInf;
        for (int i = 0; i < 6000; ++i) {
            const int cdf = i % 2;
            double z;
            if (i % 3 == 0)
                z = r.uniform(0.0, top);
            else if (i % 3 == 1)
                z = vrqtest::log_uniform(r, -60, 2);
            else
                z = sw[static_cast<std::size_t>(r.integer(0, static_cast<long>(sw.size()) - 1))] +
                    r.uniform(-0x1p-12, 0x1p-12);
            if (!(z >= 0 && z < top))
                continue;
            const double x = cdf ? z * kSqrt2 : z;
            const double ax = cdf ? std::fabs(x) / kSqrt2 : x; /* below top up to rounding */
            if (!(ax < top * (1 - 0x1p-50)))
                continue;
            double hi, lo, eps;
            vrq_test_erfc_central(cdf, complement, x, &hi, &lo, &eps);
            double err;
            if (!complement) {
                err = vrqtest::erfc_rel_err_log2(cdf, x, hi, lo, 0);
            } else { /* (hi + lo) against 2 - erfc */
                mpfr_t a, y, w;
                mpfr_inits2(600, a, y, w, static_cast<mpfr_ptr>(nullptr));
                mpfr_set_d(a, std::fabs(x), MPFR_RNDN);
                if (cdf) {
                    mpfr_set_ui(w, 2, MPFR_RNDN);
                    mpfr_sqrt(w, w, MPFR_RNDN);
                    mpfr_div(a, a, w, MPFR_RNDN);
                }
                mpfr_erfc(y, a, MPFR_RNDN);
                mpfr_ui_sub(y, 2, y, MPFR_RNDN);
                mpfr_set_d(w, hi, MPFR_RNDN);
                mpfr_add_d(w, w, lo, MPFR_RNDN);
                mpfr_sub(w, w, y, MPFR_RNDN);
                mpfr_div(w, w, y, MPFR_RNDN);
                mpfr_abs(w, w, MPFR_RNDN);
                err = mpfr_zero_p(w) ? -kInf : std::log2(mpfr_get_d(w, MPFR_RNDU));
                mpfr_clears(a, y, w, static_cast<mpfr_ptr>(nullptr));
            }
            EXPECT_LT(err, std::log2(eps)) << (complement ? "2 - erfc" : "erfc") << ", "
                                           << (cdf ? "Phi" : "erfc") << " at " << describe(x);
            margin = std::min(margin, std::log2(eps) - err);
            if (err > worst) {
                worst = err;
                at = x;
            }
        }
        std::cout << "[ info     ] largest relative error of the central level (" << (complement ? "2 - erfc" : "erfc")
                  << "): 2^" << worst << " at x = " << describe(at) << "; least margin to the row's bound: " << margin
                  << " bits\n";
    }
}

// How often the fast levels' rounding tests fail on random arguments: a
// wrong bound or a broken test shows up as a flood.
TEST(RoundedErfcPaths, FastPathFailureRate)
{
    const int path = vrq_rounded_cpu_has_fma() != 0 ? 1 : 0;
    Rng r(2554);
    constexpr long kN = 1000000;
    const unsigned long long f0 = vrq_test_erfc_fast_fails, g0 = vrq_test_erfc_fast1_fails,
                             c0 = vrq_test_erfc_central_fails;
    for (long i = 0; i < kN; ++i) {
        const double x = i % 2 ? r.uniform(-6.0, 27.0) : vrqtest::signed_log_uniform(r, -60, 4);
        (void)vrq_test_erfc(path, x);
        (void)vrq_test_norm_cdf(path, -1.4 * x);
    }
    const unsigned long long f = vrq_test_erfc_fast_fails - f0, g = vrq_test_erfc_fast1_fails - g0,
                             c = vrq_test_erfc_central_fails - c0;
    std::cout << "[ info     ] erfc core's rounding tests failed: the central level's " << c << " times, the first level's " << g
              << " times, the double-double level's " << f << " times in " << 2 * kN
              << " random calls (erfc and Phi)\n";
    /* the first level's bound is 2^-56.5 on [0, 1/16), where half of these
     * log-uniform draws fall; elsewhere 2^-60 or less */
    EXPECT_LT(g, static_cast<unsigned long long>(kN / 5));
    EXPECT_LT(f, 100u);
    /* the central level's bounds are 2^-62.2 to 2^-56.9 (erfc), below 2^-60 (2 - erfc) */
    EXPECT_LT(c, static_cast<unsigned long long>(kN / 10));
    EXPECT_EQ(vrq_test_erfc_accurate_fails, 0u);
}

// The thresholds are what their names say (MPFR at 300 bits).
TEST(RoundedErfcConstants, ThresholdsAreExact)
{
    mpfr_t a, y, b, s;
    mpfr_inits2(300, a, y, b, s, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ui(s, 2, MPFR_RNDN);
    mpfr_sqrt(s, s, MPFR_RNDN);
    struct Case {
        double at;
        bool cdf;
        long bound_exp; /* erfc(z) < 2^bound_exp from `at` on, above it before */
    };
    const Case cases[] = {
        {tb::kErfcZeroFrom, false, -1075},
        {tb::kErfcTwoFrom, false, -53},
        {tb::kCdfZeroFrom, true, -1074}, /* Phi(-x) = erfc(x/sqrt 2)/2 < 2^-1075 */
        {tb::kCdfOneFrom, true, -53},    /* 1 - Phi(x) = erfc(x/sqrt 2)/2 < 2^-54 */
    };
    for (const Case &c : cases) {
        mpfr_set_ui_2exp(b, 1, c.bound_exp, MPFR_RNDN);
        for (int k = 0; k < 2; ++k) {
            mpfr_set_d(a, k == 0 ? c.at : std::nextafter(c.at, 0.0), MPFR_RNDN);
            if (c.cdf)
                mpfr_div(a, a, s, MPFR_RNDN);
            mpfr_erfc(y, a, MPFR_RNDN);
            if (k == 0)
                EXPECT_LT(mpfr_cmp(y, b), 0) << describe(c.at);
            else
                EXPECT_GT(mpfr_cmp(y, b), 0) << describe(c.at);
        }
    }
    /* 1/sqrt 2 as four doubles within 2^-212 */
    mpfr_ui_div(a, 1, s, MPFR_RNDN);
    for (double k : tb::kInvSqrt2)
        mpfr_sub_d(a, a, k, MPFR_RNDN);
    mpfr_abs(a, a, MPFR_RNDN);
    mpfr_mul_2ui(a, a, 212, MPFR_RNDN);
    EXPECT_LT(mpfr_cmp_ui(a, 1), 0);
    mpfr_clears(a, y, b, s, static_cast<mpfr_ptr>(nullptr));
}

// The accurate path's nodes F(i/8) = e^(i^2/64) erfc(i/8), truncated at 2^-320.
TEST(RoundedErfcConstants, NodeValuesTruncatedAt320Bits)
{
    mpfr_t z, f, g, lim;
    mpfr_inits2(1600, z, f, g, lim, static_cast<mpfr_ptr>(nullptr));
    for (int i : {0, 1, 7, 8, 40, 101, 160, 219}) {
        mpfr_set_si(z, i, MPFR_RNDN);
        mpfr_div_ui(z, z, 8, MPFR_RNDN);
        mpfr_erfc(f, z, MPFR_RNDN);
        mpfr_sqr(g, z, MPFR_RNDN);
        mpfr_exp(g, g, MPFR_RNDN);
        mpfr_mul(f, f, g, MPFR_RNDN);
        mpfr_set_ui(lim, 0, MPFR_RNDN);
        for (int k = 0; k < 6; ++k) {
            mpfr_mul_2ui(lim, lim, 64, MPFR_RNDN);
            mpfr_add_ui(lim, lim, 0, MPFR_RNDN);
            mpfr_set_ui(g, static_cast<unsigned long>(tb::kErfcNodeF[i][k] >> 32), MPFR_RNDN);
            mpfr_mul_2ui(g, g, 32, MPFR_RNDN);
            mpfr_add_ui(g, g, static_cast<unsigned long>(tb::kErfcNodeF[i][k] & 0xffffffffULL), MPFR_RNDN);
            mpfr_add(lim, lim, g, MPFR_RNDN);
        }
        mpfr_div_2ui(lim, lim, 320, MPFR_RNDN); /* the stored value */
        mpfr_sub(g, f, lim, MPFR_RNDN);         /* in [0, 2^-320) */
        EXPECT_GE(mpfr_sgn(g), 0) << "node " << i;
        mpfr_mul_2ui(g, g, 320, MPFR_RNDN);
        EXPECT_LT(mpfr_cmp_ui(g, 1), 0) << "node " << i;
    }
    mpfr_clears(z, f, g, lim, static_cast<mpfr_ptr>(nullptr));
}

} // namespace

// vrq_pnorm, both tails with and without log_p: R's edge rules as a table, agreement with
// vrq_norm_cdf and vrq_norm_sf at (0, 1), correct rounding against MPFR at
// the exact z = (x - mu)/sigma for both tails (central region, tails,
// extreme scales, subnormal results, the thresholds), the accurate path on
// its own, and the difference the exact z makes.
#include "loc_scale_check.h"

#include "draws.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using vrqtest::describe;
using vrqtest::triple_draws;
using vrqtest::PnormChecker;
using vrqtest::Rng;
using vrqtest::same;
using vrqtest::Triple;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// lower = 1 asks for P(X <= x), lower = 0 for the upper tail; want is compared through same, which
// has to accept NaN against NaN for the NaN rows to pass.
struct EdgeCase {
    double x, mu, sigma;
    int lower;
    double want;
};

// From R's documented rules (nmath/pnorm.c): NaN in, NaN out; x = mu = +-inf:
// NaN; sigma < 0: NaN; sigma = 0: x < mu gives R_DT_0 (lower 0, upper 1),
// else R_DT_1; z not finite (x or mu infinite, or sigma = +inf with x or mu
// infinite): the same rule; sigma = +inf with finite x, mu: z = 0, 1/2.
const EdgeCase kEdges[] = {
    {kNaN, 0, 1, 1, kNaN},       {0, kNaN, 1, 0, kNaN},      {0, 0, kNaN, 1, kNaN},    {kInf, kInf, 1, 1, kNaN},
    {-kInf, -kInf, 0, 0, kNaN},  {kInf, kInf, -1, 1, kNaN},  {1, 0, -1, 1, kNaN},      {1, 0, -kInf, 0, kNaN},
    {1, 2, 0, 1, 0.0},           {1, 2, 0, 0, 1.0},          {2, 2, 0, 1, 1.0},        {2, 2, 0, 0, 0.0},
    {3, 2, 0, 1, 1.0},           {3, 2, 0, 0, 0.0},          {kInf, 0, 1, 1, 1.0},     {kInf, 0, 1, 0, 0.0},
    {-kInf, 0, 1, 1, 0.0},       {-kInf, 0, 1, 0, 1.0},      {0, kInf, 1, 1, 0.0},     {0, -kInf, 1, 1, 1.0},
    {0, kInf, 1, 0, 1.0},        {kInf, -kInf, 1, 1, 1.0},   {-kInf, kInf, 3, 0, 1.0}, {5, -7, kInf, 1, 0.5},
    {5, -7, kInf, 0, 0.5},       {kInf, 0, kInf, 1, 1.0},    {-kInf, 0, kInf, 1, 0.0}, {0, kInf, kInf, 0, 1.0},
    {-kInf, 0, 0, 1, 0.0},       {4, 4, 1, 1, 0.5},          {4, 4, 1, 0, 0.5},        {1e300, -1e300, 1e-10, 1, 1.0},
    {1e300, -1e300, 1e-10, 0, 0.0},
};

TEST(RoundedPnorm, REdgeRules)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    for (const EdgeCase &c : kEdges) {
        // Path -1 is the public entry; 0 and 1 select an instance through the test hook. Path 1
        // runs only where the CPU has FMA, so without it the loop ends at 0.
        for (int path = -1; path <= (fma ? 1 : 0); ++path) {
            const double got = path < 0 ? vrq_pnorm(c.x, c.mu, c.sigma, c.lower, 0)
                                        : vrq_test_pnorm(path, c.x, c.mu, c.sigma, c.lower);
            EXPECT_TRUE(same(c.want, got)) << "x = " << c.x << ", mu = " << c.mu << ", sigma = " << c.sigma
                                           << ", lower " << c.lower << ", path " << path << ": " << describe(got)
                                           << ", want " << describe(c.want);
        }
    }
}

// At mu = 0, sigma = 1 the forms are vrq_norm_cdf and vrq_norm_sf (both
// checked against MPFR on their own), bit for bit.
TEST(RoundedPnorm, StandardFormIsPhi)
{
    Rng r(2801);
    for (int i = 0; i < 40000; ++i) {
        // Even draws spread the exponent down to the subnormals with both signs. Odd draws run a
        // little past both ends of the useful range: Phi rounds to 0 below about -38.49 and to 1
        // above about 8.29.
        const double x = i % 2 == 0 ? vrqtest::signed_log_uniform(r, -1074, 6) : r.uniform(-39.0, 9.0);
        ASSERT_TRUE(same(vrq_norm_cdf(x), vrq_pnorm(x, 0.0, 1.0, 1, 0))) << describe(x);
        ASSERT_TRUE(same(vrq_norm_sf(x), vrq_pnorm(x, 0.0, 1.0, 0, 0))) << describe(x);
    }
}

// Runs one named set for one tail. The checker sees every triple first, and finish closes the set,
// so each set needs its own checker.
void check(int lower, const char *set, const std::vector<Triple> &ts)
{
    PnormChecker c(lower, set);
    for (const Triple &t : ts)
        c(t);
    c.finish();
}

TEST(RoundedPnorm, RandomTriplesAgainstMpfr)
{
    // A single generator feeds all the sets in turn, so adding, removing or resizing one set
    // changes the draws of those after it.
    Rng r(2802);
    for (int lower = 0; lower <= 1; ++lower) {
        check(lower, "central: |z| < 4, sigma in 2^[-20, 20]", triple_draws(r, 5000, -4, 4, -20, 20, -10, 10));
        check(lower, "tails: z in [-38.6, -4]", triple_draws(r, 5000, -38.6, -4, -30, 30, -10, 30));
        check(lower, "tails: z in [4, 9]", triple_draws(r, 3000, 4, 9, -30, 30, -10, 30));
        check(lower, "extreme sigma: 2^[-1074, 1023]", triple_draws(r, 5000, -40, 10, -1074, 1022, -5, 5));
        // In the lower tail this range straddles two boundaries: Phi(z) becomes subnormal near z =
        // -37.52 and rounds to 0 below about -38.49.
        check(lower, "subnormal results: z in [-38.6, -37.4]", triple_draws(r, 3000, -38.6, -37.4, -10, 10, -3, 3));
        // 1 - Phi(z) falls to 2^-54, half the spacing of doubles just below 1, near z = 8.292. The
        // lower tail therefore switches from 1 - 2^-53 to 1 inside this range.
        check(lower, "thresholds: z in [8.28, 8.31]", triple_draws(r, 2000, 8.28, 8.31, -10, 10, -3, 3));
        // Phi(z) is about 1/2 + 0.399 z here. At z = 2^-50 that is only some 3 ulps above 1/2, so
        // the results crowd around the median.
        check(lower, "tiny z", triple_draws(r, 2000, -0x1p-50, 0x1p-50, -100, 100, -3, 3));
    }
    std::vector<Triple> bits;
    // Rejected patterns are not counted, hence a loop on the size. Infinities, NaNs and sigma = 0
    // belong to the edge table, and fabs keeps a negative sigma from giving NaN. The braces fix
    // the order of the three draws as x, mu, sigma, so the seed gives the same triples everywhere.
    while (bits.size() < 4000) {
        const Triple t{vrqtest::from_bits(r.bits()), vrqtest::from_bits(r.bits()), std::fabs(vrqtest::from_bits(r.bits()))};
        if (std::isfinite(t.x) && std::isfinite(t.mu) && std::isfinite(t.sigma) && t.sigma > 0)
            bits.push_back(t);
    }
    check(1, "random bit patterns", bits);
    check(0, "random bit patterns", bits);
}

TEST(RoundedPnorm, AccuratePathAlone)
{
    Rng r(2803);
    // The failure counter is global and other tests may have moved it, so only its change during
    // this test is judged.
    const auto before = vrq_test_pnorm_accurate_fails;
    long bad = 0, n = 0;
    for (int lower = 0; lower <= 1; ++lower) {
        // For the lower tail z stays inside the points where the result would round to 0 (near
        // -38.49) or to 1 (near 8.29), so the accurate path has a real value to round.
        std::vector<Triple> ts = triple_draws(r, 3000, -38.4, 8.2, -60, 60, -10, 10);
        for (const Triple &t : ts) {
            ++n;
            const double want = vrqtest::pnorm_rn(t.x, t.mu, t.sigma, lower);
            const double got = vrq_test_pnorm_accurate(t.x, t.mu, t.sigma, lower);
            // The order of the operands matters: bad grows only on a mismatch, and it goes on
            // counting after the tenth, when the messages stop.
            if (!same(want, got) && ++bad <= 10)
                ADD_FAILURE() << "lower " << lower << ": x = " << describe(t.x) << ", mu = " << describe(t.mu)
                              << ", sigma = " << describe(t.sigma) << " gives " << describe(got) << ", want "
                              << describe(want);
        }
    }
    std::cout << "[ info     ] accurate path alone: " << n << " arguments, " << bad << " misrounded\n";
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(vrq_test_pnorm_accurate_fails, before);
}

// In the lower tail the correctly rounded Phi at RN(z) differs from the one
// at the exact z in most cases; vrq_pnorm gives the latter.  One case
// written out.
TEST(RoundedPnorm, ExactZMatters)
{
    Rng r(2804);
    // A relative error d in z changes Phi(z) by a relative z^2 d or so. At z = -35, z^2 is 1225,
    // so rounding z (d up to 2^-53) can move the result by hundreds of ulps.
    const std::vector<Triple> ts = triple_draws(r, 2000, -38, -30, -10, 10, -5, 5);
    long differ = 0;
    for (const Triple &t : ts) {
        const double exact = vrqtest::pnorm_rn(t.x, t.mu, t.sigma, 1);
        // This assertion comes before the comparison with RN(z), so differ counts only cases where
        // vrq_pnorm has already matched the exact-z reference.
        ASSERT_TRUE(same(exact, vrq_pnorm(t.x, t.mu, t.sigma, 1, 0)));
        if (!same(exact, vrqtest::pnorm_rounded_z_rn(t.x, t.mu, t.sigma, 1)))
            ++differ;
    }
    std::cout << "[ info     ] z in [-38, -30]: " << differ << " of " << ts.size()
              << " correctly rounded Phi at RN(z) differ from those at the exact z\n";
    EXPECT_GT(differ, static_cast<long>(ts.size()) / 2);
    // z = -10.6 / 0.3 = -35.33..., which no double holds exactly.
    const double x = -10.5, mu = 0.1, sigma = 0.3; /* z near -35.33 */
    const double exact = vrqtest::pnorm_rn(x, mu, sigma, 1);
    EXPECT_FALSE(same(exact, vrqtest::pnorm_rounded_z_rn(x, mu, sigma, 1)));
    EXPECT_TRUE(same(exact, vrq_pnorm(x, mu, sigma, 1, 0))) << describe(vrq_pnorm(x, mu, sigma, 1, 0));
    // The mirrored case: -x and -mu turn z into +35.33, and the upper tail there equals the lower
    // tail at -35.33. This covers the other value of lower.
    EXPECT_TRUE(same(vrqtest::pnorm_rn(-x, -mu, sigma, 0), vrq_pnorm(-x, -mu, sigma, 0, 0)));
}

// The logarithmic forms: R's edges with log_p (R_D__0 = -inf, R_D__1 = 0,
// 1/2 -> RN(-ln 2)), agreement with vrq_norm_log_cdf and vrq_norm_log_sf at
// (0, 1) and at sigma = 2^k (z then a double), MPFR at the exact z.
TEST(RoundedPnormLog, REdgeRules)
{
    const double ln_half = -0x1.62e42fefa39efp-1;
    // In the rows with x = +inf the lower tail is exactly 1 and its log 0.0. In the 1e300 row z =
    // 2e300 / 1e-10 = 2e310 is finite though beyond DBL_MAX, so ln Phi is a tiny negative number
    // and rounds to -0.0.
    const EdgeCase edges[] = {
        {kNaN, 0, 1, 1, kNaN},      {kInf, kInf, 1, 1, kNaN},  {1, 0, -1, 0, kNaN},       {1, 2, 0, 1, -kInf},
        {1, 2, 0, 0, 0.0},          {2, 2, 0, 1, 0.0},         {2, 2, 0, 0, -kInf},       {kInf, 0, 1, 1, 0.0},
        {kInf, 0, 1, 0, -kInf},     {-kInf, 0, 1, 1, -kInf},   {0, kInf, 1, 0, 0.0},      {5, -7, kInf, 1, ln_half},
        {5, -7, kInf, 0, ln_half},  {4, 4, 1, 1, ln_half},     {-kInf, 0, kInf, 1, -kInf}, {1e300, -1e300, 1e-10, 1, -0.0},
        {1e300, -1e300, 1e-10, 0, -kInf},
    };
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    for (const EdgeCase &c : edges)
        for (int path = -1; path <= (fma ? 1 : 0); ++path) {
            const double got = path < 0 ? vrq_pnorm(c.x, c.mu, c.sigma, c.lower, 1)
                                        : vrq_test_pnorm_log(path, c.x, c.mu, c.sigma, c.lower);
            EXPECT_TRUE(same(c.want, got)) << "x = " << c.x << ", mu = " << c.mu << ", sigma = " << c.sigma
                                           << ", lower " << c.lower << ", path " << path << ": " << describe(got);
        }
}

TEST(RoundedPnormLog, StandardFormIsLogPhi)
{
    Rng r(2811);
    for (int i = 0; i < 20000; ++i) {
        const double x = i % 2 == 0 ? vrqtest::signed_log_uniform(r, -1074, 9) : r.uniform(-60.0, 40.0);
        const int k = static_cast<int>(r.integer(-30, 30));
        // Scaling x and sigma by the same 2^k leaves z = x. For x near 2^-1074 and negative k,
        // ldexp can round xs to 0, which does no harm: ln Phi rounds to the same double at both
        // points.
        const double s = std::ldexp(1.0, k), xs = std::ldexp(x, k);
        ASSERT_TRUE(same(vrq_norm_log_cdf(x), vrq_pnorm(x, 0.0, 1.0, 1, 1))) << describe(x);
        ASSERT_TRUE(same(vrq_norm_log_sf(x), vrq_pnorm(x, 0.0, 1.0, 0, 1))) << describe(x);
        ASSERT_TRUE(same(vrq_norm_log_cdf(x), vrq_pnorm(xs, 0.0, s, 1, 1))) << describe(x) << " k " << k;
    }
}

void check_log(int lower, const char *set, const std::vector<Triple> &ts)
{
    PnormChecker c(lower, set, 1);
    for (const Triple &t : ts)
        c(t);
    c.finish();
}

TEST(RoundedPnormLog, RandomTriplesAgainstMpfr)
{
    Rng r(2812);
    // Of the two counters only the accurate path's must stay unchanged; failures of the fast
    // path's tests are merely printed.
    const auto acc0 = vrq_test_pnorm_log_accurate_fails, fast0 = vrq_test_pnorm_log_fast_fails;
    for (int lower = 0; lower <= 1; ++lower) {
        check_log(lower, "central: |z| < 4", triple_draws(r, 1500, -4, 4, -20, 20, -10, 10));
        // Phi(-60) is far below the smallest double, but its log is about -1805, so the log form
        // has to stay accurate where the plain form gives 0.
        check_log(lower, "lower tail: z in [-60, -4]", triple_draws(r, 1500, -60, -4, -30, 30, -10, 30));
        check_log(lower, "upper side: z in [4, 38.6] (tiny negative logs, subnormal)", triple_draws(r, 1000, 4, 38.6, -30, 30, -10, 10));
        check_log(lower, "extreme sigma: 2^[-1074, 1023]", triple_draws(r, 1000, -40, 40, -1074, 1022, -5, 5));
        // At z = -2^14 the log is about -2^27, nearly all of it from -z^2/2.
        check_log(lower, "far tail: z in [-2^14, -38]", triple_draws(r, 500, -0x1p14, -38, -10, 10, -3, 3));
    }
    std::cout << "[ info     ] log forms: fast path's tests failed " << (vrq_test_pnorm_log_fast_fails - fast0)
              << " times\n";
    EXPECT_EQ(vrq_test_pnorm_log_accurate_fails, acc0);
}

TEST(RoundedPnormLog, AccuratePathAlone)
{
    Rng r(2813);
    const auto before = vrq_test_pnorm_log_accurate_fails;
    long bad = 0, n = 0;
    for (int lower = 0; lower <= 1; ++lower) {
        std::vector<Triple> ts = triple_draws(r, 1000, -60, 38, -40, 40, -10, 10);
        for (const Triple &t : ts) {
            // zz is the argument t for which the requested tail equals Phi(t), so its sign flips
            // for the upper tail: z = -60 becomes 60. From 38.4 on the log is about -2^-1070 or
            // smaller, at the very end of the subnormals, and the draw is skipped. A rounded z is
            // enough for this choice.
            const double zz = (t.x - t.mu) / t.sigma * (lower ? 1.0 : -1.0);
            if (!(zz < 38.4))
                continue;
            ++n;
            const double want = vrqtest::pnorm_log_rn(t.x, t.mu, t.sigma, lower);
            const double got = vrq_test_pnorm_log_accurate(t.x, t.mu, t.sigma, lower);
            if (!same(want, got) && ++bad <= 10)
                ADD_FAILURE() << "lower " << lower << ": x = " << describe(t.x) << ", mu = " << describe(t.mu)
                              << ", sigma = " << describe(t.sigma) << " gives " << describe(got) << ", want "
                              << describe(want);
        }
    }
    std::cout << "[ info     ] the logarithm's accurate path alone: " << n << " arguments, " << bad << " misrounded\n";
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(vrq_test_pnorm_log_accurate_fails, before);
}

// No invalid, divide-by-zero or overflow flag where the result is finite,
// for vrq_pnorm (both forms) and vrq_qnorm, x - mu and mu + sigma z near
// and beyond DBL_MAX included.
TEST(RoundedLocScaleFlags, NoSpuriousFlags)
{
    Rng r(2820);
    std::vector<Triple> ts = triple_draws(r, 2000, -60, 40, -1074, 1022, -5, 5);
    // x - mu is 3e308, beyond DBL_MAX, while z is only 3. Forming the difference directly would
    // raise overflow for an ordinary result. The next row does the same with z = -3.4e8.
    ts.push_back({1.5e308, -1.5e308, 1e308});
    ts.push_back({-1.7e308, 1.7e308, 1e300});
    ts.push_back({1.7e308, 1.6e308, 1e306});
    for (const Triple &t : ts)
        for (int mode = 0; mode < 4; ++mode) {
            std::feclearexcept(FE_ALL_EXCEPT);
            // Bit 0 of mode is lower and bit 1 is log_p, so mode 2 is the upper tail's logarithm.
            const double y = vrq_pnorm(t.x, t.mu, t.sigma, mode & 1, mode >> 1);
            // The flags are read straight after the call, before describe or any other arithmetic
            // can add to them. Underflow and inexact are not looked at.
            const int f = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
            if (std::isfinite(y)) {
                ASSERT_EQ(f, 0) << describe(t.x) << " " << describe(t.mu) << " " << describe(t.sigma) << " mode " << mode;
            }
        }
    // In the first row z is about -0.524, so the lower tail gives about -1.52e308, still finite.
    // In the second sigma |z| is about 3.7e308 and both tails overflow, which leaves only the
    // value to check.
    const double qs[][3] = {{0.3, -1e308, 1e308}, {1e-300, 1.7e308, 1e307}, {0.9, 0.0, 1.7e308}, {0.2, 1e-300, 1e-310}};
    for (const auto &q : qs)
        for (int lower = 0; lower <= 1; ++lower) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const double y = vrq_qnorm(q[0], q[1], q[2], lower, 0);
            const int f = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
            if (std::isfinite(y)) {
                EXPECT_EQ(f, 0) << q[0] << " " << q[1] << " " << q[2] << " lower " << lower;
            }
            // The value is compared even when it is infinite. The reference runs after the flags
            // were read, so its own arithmetic cannot disturb them.
            EXPECT_TRUE(same(vrqtest::qnorm_rn(q[0], q[1], q[2], lower), y)) << q[0] << " " << q[1] << " " << q[2];
        }
}

} // namespace

// vrq_dnorm: R's edge rules as a table, agreement with the standard density
// at (0, 1), correct rounding against MPFR at the exact z = (x - mu)/sigma
// (random triples over the central region, the tails, extreme scales,
// subnormal and overflowing results, cancellation in the logarithm, the
// midpoint family of ln phi), the accurate paths on their own, and the
// difference the exact z makes.
#include "loc_scale_check.h"

#include "draws.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using vrqtest::DnormChecker;
using vrqtest::describe;
using vrqtest::make_triple;
using vrqtest::triple_draws;
using vrqtest::Rng;
using vrqtest::same;
using vrqtest::Triple;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct EdgeCase {
    double x, mu, sigma;
    int give_log;
    double want;
};

// From R's documented rules (nmath/dnorm.c): NaN in, NaN out; sigma < 0:
// NaN; sigma = +inf: 0 (log: -inf); x = mu = +-inf: NaN; x or mu infinite
// otherwise: 0 (-inf); sigma = 0: +inf at x = mu (both forms), 0 (-inf)
// elsewhere.  Values at finite z from the definition: phi(0) = 1/sqrt(2 pi).
const EdgeCase kEdges[] = {
    {kNaN, 0, 1, 0, kNaN},        {0, kNaN, 1, 0, kNaN},        {0, 0, kNaN, 0, kNaN},
    {kNaN, 0, 1, 1, kNaN},        {kNaN, kInf, -1, 1, kNaN},    {1, 0, -1, 0, kNaN},
    {1, 0, -1, 1, kNaN},          {1, 0, -kInf, 0, kNaN},       {kInf, 0, -1, 0, kNaN},
    {0, 0, kInf, 0, 0.0},         {0, 0, kInf, 1, -kInf},       {kInf, 0, kInf, 0, 0.0},
    {kInf, kInf, kInf, 1, -kInf}, {kInf, kInf, 1, 0, kNaN},     {-kInf, -kInf, 1, 1, kNaN},
    {kInf, kInf, 0, 0, kNaN},     {kInf, 0, 1, 0, 0.0},         {-kInf, 0, 1, 1, -kInf},
    {0, kInf, 1, 0, 0.0},         {0, -kInf, 1, 1, -kInf},      {kInf, -kInf, 1, 0, 0.0},
    {-kInf, kInf, 2, 1, -kInf},   {kInf, 0, 0, 0, 0.0},         {3, 3, 0, 0, kInf},
    {3, 3, 0, 1, kInf},           {3, 4, 0, 0, 0.0},            {3, 4, 0, 1, -kInf},
    {-0.0, 0.0, 0, 0, kInf},      {0, 0, 1, 0, 0x1.9884533d43651p-2}, {5, 5, 1, 1, -0x1.d67f1c864beb5p-1},
    {1e300, -1e300, 1, 0, 0.0},   {1e300, -1e300, 1, 1, -kInf},
};

TEST(RoundedDnorm, REdgeRules)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    for (const EdgeCase &c : kEdges) {
        for (int path = -1; path <= (fma ? 1 : 0); ++path) {
            const double got = path < 0 ? vrq_dnorm(c.x, c.mu, c.sigma, c.give_log)
                                        : vrq_test_dnorm(path, c.x, c.mu, c.sigma, c.give_log);
            EXPECT_TRUE(same(c.want, got)) << "x = " << c.x << ", mu = " << c.mu << ", sigma = " << c.sigma
                                           << ", log " << c.give_log << ", path " << path << ": " << describe(got)
                                           << ", want " << describe(c.want);
        }
    }
}

// At mu = 0, sigma = 1 the forms are vrq_norm_pdf and vrq_norm_log_pdf
// (both checked against MPFR on their own), bit for bit; at sigma = 2^k
// and x = 2^k t the density is RN(phi(t)) 2^-k in the normal range.
TEST(RoundedDnorm, StandardFormIsTheDensity)
{
    Rng r(2701);
    long n = 0;
    for (int i = 0; i < 40000; ++i) {
        const double x = i % 4 == 0 ? vrqtest::signed_log_uniform(r, -1074, 9)
                         : i % 4 == 1 ? vrqtest::midpoint_family(r, -40, 484) * r.sign()
                                      : r.uniform(-40.0, 40.0);
        ASSERT_TRUE(same(vrq_norm_pdf(x), vrq_dnorm(x, 0.0, 1.0, 0))) << describe(x);
        ASSERT_TRUE(same(vrq_norm_log_pdf(x), vrq_dnorm(x, 0.0, 1.0, 1))) << describe(x);
        ASSERT_TRUE(same(vrq_norm_log_pdf(x), vrq_test_dnorm(0, x, 0.0, 1.0, 1))) << describe(x);
        const double t = r.uniform(-30.0, 30.0); /* phi(t) 2^-k stays normal */
        const int k = static_cast<int>(r.integer(-60, 60));
        ASSERT_TRUE(same(std::ldexp(vrq_norm_pdf(t), -k), vrq_dnorm(std::ldexp(t, k), 0.0, std::ldexp(1.0, k), 0)))
            << describe(t) << " k = " << k;
        ++n;
    }
    std::cout << "[ info     ] " << n << " arguments of each kind\n";
}

void check(int give_log, const char *set, const std::vector<Triple> &ts)
{
    DnormChecker c(give_log, set);
    for (const Triple &t : ts)
        c(t);
    c.finish();
}

TEST(RoundedDnorm, RandomTriplesAgainstMpfr)
{
    Rng r(2702);
    for (int lg = 0; lg <= 1; ++lg) {
        check(lg, "central: |z| < 8, sigma in 2^[-20, 20]", triple_draws(r, 6000, -8, 8, -20, 20, -10, 10));
        check(lg, "tails: |z| in [5, 38.6]", triple_draws(r, 6000, 5, 38.6, -30, 30, -10, 30));
        check(lg, "tails: z in [-38.6, -5], mu far from x", triple_draws(r, 4000, -38.6, -5, -30, 30, 20, 50));
        check(lg, "extreme sigma: 2^[-1074, 1023]", triple_draws(r, 6000, -40, 40, -1074, 1022, -5, 5));
        check(lg, "small sigma, z in [37, 56]: beyond the standard density's range", triple_draws(r, 3000, 37, 56, -1074, -900, -3, 3));
        check(lg, "huge sigma, subnormal results", triple_draws(r, 3000, 36, 38.6, 0, 40, -3, 3));
        check(lg, "tiny sigma, overflowing results", triple_draws(r, 2000, -1, 1, -1074, -1015, -3, 3));
        check(lg, "tiny z", triple_draws(r, 2000, -0x1p-40, 0x1p-40, -100, 100, -3, 3));
    }
    std::vector<Triple> big;
    while (big.size() < 6000) {
        const double sigma = vrqtest::log_uniform(r, -200, 200);
        const double z = vrqtest::signed_log_uniform(r, -60, 515);
        Triple t;
        if (make_triple(z, 0.0, sigma, t))
            big.push_back(t);
    }
    check(1, "log: |z| in 2^[-60, 515]", big);
    std::vector<Triple> bits;
    while (bits.size() < 4000) {
        const Triple t{vrqtest::from_bits(r.bits()), vrqtest::from_bits(r.bits()), std::fabs(vrqtest::from_bits(r.bits()))};
        if (std::isfinite(t.x) && std::isfinite(t.mu) && std::isfinite(t.sigma) && t.sigma > 0)
            bits.push_back(t);
    }
    check(0, "random bit patterns", bits);
    check(1, "random bit patterns", bits);
}

// ln(phi(z)/sigma) near 0: sigma close to phi(z), so z^2/2 + C cancels
// against -ln sigma.
TEST(RoundedDnorm, LogCancellation)
{
    Rng r(2703);
    std::vector<Triple> ts;
    while (ts.size() < 6000) {
        const double z = r.uniform(-37.0, 37.0);
        const double mu = vrqtest::signed_log_uniform(r, -10, 10);
        const double sigma0 = vrq_norm_pdf(z);
        const double sigma = sigma0 * (1.0 + r.uniform(-0x1p-20, 0x1p-20));
        Triple t;
        if (sigma > 0 && make_triple(z, mu, sigma, t))
            ts.push_back(t);
    }
    check(1, "sigma near phi(z)", ts);
}

// z^2/2 an exact midpoint of its binade (sigma a power of 2, z = m 2^k with
// m of 27 bits): C + ln sigma decides the direction.
TEST(RoundedDnorm, LogMidpointFamily)
{
    Rng r(2704);
    std::vector<Triple> ts;
    while (ts.size() < 6000) {
        const int j = static_cast<int>(r.integer(-30, 30));
        const double sigma = std::ldexp(1.0, j);
        const double z = vrqtest::midpoint_family(r, -40, 484) * r.sign();
        const double mu = r.integer(0, 1) == 0 ? 0.0 : std::ldexp(1.0, static_cast<int>(r.integer(-20, 20)));
        Triple t;
        if (make_triple(z, mu, sigma, t) && (t.x - t.mu) / t.sigma == z)
            ts.push_back(t);
    }
    check(1, "midpoint family, sigma = 2^j", ts);
}

TEST(RoundedDnorm, AccuratePathsAlone)
{
    Rng r(2705);
    const auto before = vrq_test_dnorm_accurate_fails, before_log = vrq_test_dnorm_log_accurate_fails;
    for (int lg = 0; lg <= 1; ++lg) {
        long bad = 0, n = 0;
        std::vector<Triple> ts = triple_draws(r, 3000, -40, 40, -60, 60, -10, 10);
        const std::vector<Triple> tiny = triple_draws(r, 1000, 37, 54.5, -1074, -1000, -3, 3);
        ts.insert(ts.end(), tiny.begin(), tiny.end());
        if (lg == 1) {
            for (int i = 0; i < 1000; ++i) {
                const double sigma = vrqtest::log_uniform(r, -40, 40);
                Triple t;
                if (make_triple(vrqtest::signed_log_uniform(r, -60, 512), 0.0, sigma, t))
                    ts.push_back(t);
            }
        }
        for (const Triple &t : ts) {
            ++n;
            const double want = vrqtest::dnorm_rn(t.x, t.mu, t.sigma, lg);
            const double got = vrq_test_dnorm_accurate(t.x, t.mu, t.sigma, lg);
            if (!same(want, got) && ++bad <= 10)
                ADD_FAILURE() << "log " << lg << ": x = " << describe(t.x) << ", mu = " << describe(t.mu)
                              << ", sigma = " << describe(t.sigma) << " gives " << describe(got) << ", want "
                              << describe(want);
        }
        std::cout << "[ info     ] accurate path alone (log " << lg << "): " << n << " arguments, " << bad
                  << " misrounded\n";
        EXPECT_EQ(bad, 0);
    }
    EXPECT_EQ(vrq_test_dnorm_accurate_fails, before);
    EXPECT_EQ(vrq_test_dnorm_log_accurate_fails, before_log);
}

// Rounding z first loses about z^2 ulps in the tails: over tail triples the
// correctly rounded value at RN(z) differs from the one at the exact z in
// most cases, and vrq_dnorm gives the latter.  One case written out.
TEST(RoundedDnorm, ExactZMatters)
{
    Rng r(2706);
    const std::vector<Triple> ts = triple_draws(r, 2000, -38, -30, -10, 10, -5, 5);
    long differ = 0;
    for (const Triple &t : ts) {
        const double exact = vrqtest::dnorm_rn(t.x, t.mu, t.sigma, 0);
        ASSERT_TRUE(same(exact, vrq_dnorm(t.x, t.mu, t.sigma, 0)));
        if (!same(exact, vrqtest::dnorm_rounded_z_rn(t.x, t.mu, t.sigma, 0)))
            ++differ;
    }
    std::cout << "[ info     ] z in [-38, -30]: " << differ << " of " << ts.size()
              << " correctly rounded densities at RN(z) differ from those at the exact z\n";
    EXPECT_GT(differ, static_cast<long>(ts.size()) / 2);
    /* x = -10.5, mu = 0.1, sigma = 0.3 (all three rounded): z is near
     * -35.33, RN(z) about 2^-54 relative off, which moves phi by about
     * z^2 2^-54 = 2^-43.7 relative. */
    const double x = -10.5, mu = 0.1, sigma = 0.3;
    const double exact = vrqtest::dnorm_rn(x, mu, sigma, 0);
    EXPECT_FALSE(same(exact, vrqtest::dnorm_rounded_z_rn(x, mu, sigma, 0)));
    EXPECT_TRUE(same(exact, vrq_dnorm(x, mu, sigma, 0))) << describe(vrq_dnorm(x, mu, sigma, 0));
    EXPECT_TRUE(same(vrqtest::dnorm_rn(x, mu, sigma, 1), vrq_dnorm(x, mu, sigma, 1)));
}

// x - mu beyond DBL_MAX: the exact difference, not R's +inf.
TEST(RoundedDnorm, OverflowingDifference)
{
    const double cases[][3] = {{1.5e308, -1.5e308, 1e308}, {-1.7e308, 1.7e308, 6e307}, {1.7e308, -1.7e308, 1e300}};
    for (const auto &c : cases)
        for (int lg = 0; lg <= 1; ++lg)
            EXPECT_TRUE(same(vrqtest::dnorm_rn(c[0], c[1], c[2], lg), vrq_dnorm(c[0], c[1], c[2], lg)))
                << c[0] << " " << c[1] << " " << c[2] << " log " << lg;
}

// No invalid, divide-by-zero or overflow flag where the result is finite.
TEST(RoundedDnorm, NoSpuriousFlags)
{
    Rng r(2707);
    const std::vector<Triple> ts = triple_draws(r, 3000, -60, 60, -1074, 1022, -5, 5);
    for (const Triple &t : ts) {
        for (int lg = 0; lg <= 1; ++lg) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const double y = vrq_dnorm(t.x, t.mu, t.sigma, lg);
            const int f = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
            if (std::isfinite(y)) {
                ASSERT_EQ(f, 0) << describe(t.x) << " " << describe(t.mu) << " " << describe(t.sigma) << " log " << lg;
            }
        }
    }
}

} // namespace

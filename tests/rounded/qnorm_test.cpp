// vrq_qnorm (log_p = 0): R's edge rules as a table, and correct rounding of
// mu + sigma Phi^-1(p) against MPFR for both tails (central p, tail p down
// to 2^-1074, extreme scales, results near overflow and among the
// subnormals, and mu + sigma z cancelling to 2^-60 |mu| and beyond), through
// the entry and both instances; the sign tests never undecided.  The same
// for log_p = 1 (L = ln p): R's edge table for log.p = TRUE, L from -2^-1074
// to -DBL_MAX (results to -1.9e154 sigma and overflowing), cancellation.
#include "loc_scale_check.h"

#include "draws.h"
#include "quantile_log_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using vrqtest::describe;
using vrqtest::Rng;
using vrqtest::same;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct EdgeCase {
    double p, mu, sigma;
    int lower;
    double want;
};

// From R's documented rules (nmath/qnorm.c, R_Q_P01_boundaries): NaN in, NaN
// out; p outside [0, 1]: NaN; p = 0: -inf (lower tail) or +inf (upper);
// p = 1: the reverse (these before the check of sigma); sigma < 0: NaN;
// sigma = 0: mu; otherwise mu + sigma z: p = 1/2 gives mu + sigma 0 (NaN
// for sigma = +inf), infinite mu or sigma their infinity (NaN for opposite
// infinities).
const EdgeCase kEdges[] = {
    {kNaN, 0, 1, 1, kNaN},      {0.3, kNaN, 1, 1, kNaN},   {0.3, 0, kNaN, 0, kNaN},   {-0.1, 0, 1, 1, kNaN},
    {1.5, 0, 1, 0, kNaN},       {-kInf, 0, 1, 1, kNaN},    {0, 0, 1, 1, -kInf},       {0, 0, 1, 0, kInf},
    {1, 0, 1, 1, kInf},         {1, 0, 1, 0, -kInf},       {0, 5, -1, 1, -kInf},      {1, 5, -1, 0, -kInf},
    {0.3, 5, -1, 1, kNaN},      {0.3, 5, 0, 1, 5.0},       {0.3, -kInf, 0, 0, -kInf}, {0.5, 7, 3, 1, 7.0},
    {0.5, 7, 3, 0, 7.0},        {0.5, 7, kInf, 1, kNaN},   {0.3, 0, kInf, 1, -kInf},  {0.3, 0, kInf, 0, kInf},
    {0.7, 0, kInf, 1, kInf},    {0.3, kInf, 1, 1, kInf},   {0.3, -kInf, 1, 0, -kInf}, {0.3, kInf, kInf, 1, kNaN},
    {0.3, kInf, kInf, 0, kInf}, {0.0, kInf, 1, 1, -kInf},
};

TEST(RoundedQnorm, REdgeRules)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    for (const EdgeCase &c : kEdges) {
        for (int path = -1; path <= (fma ? 1 : 0); ++path) {
            const double got = path < 0 ? vrq_qnorm(c.p, c.mu, c.sigma, c.lower, 0)
                                        : vrq_test_qnorm(path, c.p, c.mu, c.sigma, c.lower);
            EXPECT_TRUE(same(c.want, got)) << "p = " << c.p << ", mu = " << c.mu << ", sigma = " << c.sigma
                                           << ", lower " << c.lower << ", path " << path << ": " << describe(got)
                                           << ", want " << describe(c.want);
        }
    }
}

struct Q {
    double p, mu, sigma;
};

void check(int lower, const char *set, const std::vector<Q> &qs)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    const auto und0 = vrq_test_qnorm_undecided, tests0 = vrq_test_qnorm_tests;
    long bad = 0;
    for (const Q &q : qs) {
        const double want = vrqtest::qnorm_rn(q.p, q.mu, q.sigma, lower);
        const double got[3] = {vrq_qnorm(q.p, q.mu, q.sigma, lower, 0), vrq_test_qnorm(0, q.p, q.mu, q.sigma, lower),
                               fma ? vrq_test_qnorm(1, q.p, q.mu, q.sigma, lower) : want};
        for (int i = 0; i < 3; ++i)
            if (!same(want, got[i])) {
                if (++bad <= 10)
                    ADD_FAILURE() << set << ", lower " << lower << ", path " << i << ": p = " << describe(q.p)
                                  << ", mu = " << describe(q.mu) << ", sigma = " << describe(q.sigma) << " gives "
                                  << describe(got[i]) << ", correctly rounded " << describe(want);
                break;
            }
    }
    const auto tests = vrq_test_qnorm_tests - tests0;
    std::cout << "[ info     ] vrq_qnorm (" << (lower ? "lower" : "upper") << " tail), " << set << ": " << qs.size()
              << " arguments, " << bad << " misrounded; sign tests per call (test build, "
              << (fma ? "both instances" : "one instance") << "): "
              << static_cast<double>(tests) / static_cast<double>(qs.size() * (fma ? 2 : 1)) << "\n";
    EXPECT_EQ(bad, 0) << set;
    EXPECT_EQ(vrq_test_qnorm_undecided, und0) << set;
}

std::vector<Q> draws(Rng &r, long n, int plo, int phi_, int slo, int shi, int mlo, int mhi)
{
    std::vector<Q> out;
    for (long i = 0; i < n; ++i) {
        const double p = i % 3 == 0 ? r.uniform(0.0, 1.0) : vrqtest::log_uniform(r, plo, phi_);
        const double sigma = vrqtest::log_uniform(r, slo, shi);
        const double mu = i % 5 == 0 ? 0.0 : sigma * vrqtest::signed_log_uniform(r, mlo, mhi);
        if (p > 0 && p < 1 && p != 0.5)
            out.push_back({p, mu, sigma});
    }
    return out;
}

TEST(RoundedQnorm, RandomAgainstMpfr)
{
    Rng r(3001);
    for (int lower = 0; lower <= 1; ++lower) {
        check(lower, "p in 2^[-8, -1], sigma in 2^[-20, 20]", draws(r, 600, -8, -2, -20, 20, -10, 10));
        check(lower, "tail p in 2^[-1074, -8]", draws(r, 300, -1074, -8, -20, 20, -10, 10));
        check(lower, "extreme sigma 2^[-1074, 1018]", draws(r, 300, -60, -2, -1074, 1018, -5, 5));
        check(lower, "mu far from the spread: mu in 2^[20, 60] sigma", draws(r, 300, -60, -2, -10, 10, 20, 60));
    }
}

// mu + sigma z cancelling: mu = -sigma RN(z) (1 + e) for small e, so the
// result is about sigma z (RN(z)/z - 1 - e): down to 2^-60 |mu| and (e = 0)
// to the rounding error of RN(z), about 2^-53 |mu| and below.
TEST(RoundedQnorm, Cancellation)
{
    Rng r(3002);
    for (int lower = 0; lower <= 1; ++lower) {
        std::vector<Q> qs;
        for (int i = 0; i < 400; ++i) {
            const double p = i % 2 == 0 ? r.uniform(0.001, 0.999) : vrqtest::log_uniform(r, -200, -2);
            const double sigma = vrqtest::log_uniform(r, -30, 30);
            const double z = vrqtest::qnorm_rn(p, 0.0, 1.0, lower);
            const double e = i % 3 == 0 ? 0.0 : std::ldexp(r.uniform(-1.0, 1.0), -static_cast<int>(r.integer(20, 60)));
            const double mu = -(sigma * z) * (1.0 + e);
            if (p != 0.5 && std::isfinite(mu))
                qs.push_back({p, mu, sigma});
        }
        check(lower, "cancellation to 2^-60 |mu| and beyond", qs);
    }
}

// Results near the overflow threshold and among the subnormals.
TEST(RoundedQnorm, RangeEnds)
{
    Rng r(3003);
    for (int lower = 0; lower <= 1; ++lower) {
        std::vector<Q> qs;
        for (int i = 0; i < 200; ++i) {
            const double p = r.uniform(0.001, 0.999);
            if (i % 2 == 0)
                qs.push_back({p, 0.0, std::ldexp(1.0 + r.u01(), static_cast<int>(r.integer(1018, 1023)))});
            else
                qs.push_back({p, 0.0, std::ldexp(1.0 + r.u01(), static_cast<int>(r.integer(-1074, -1020)))});
        }
        check(lower, "results near DBL_MAX and subnormal", qs);
    }
}

// ---- log_p = 1 ----

// From R's rules with log.p = TRUE (nmath/qnorm.c, R_Q_P01_boundaries(p,
// -Inf, Inf)): NaN in, NaN out; L > 0: NaN; L = 0: +inf (lower tail) or
// -inf; L = -inf: -inf (lower) or +inf (these before sigma); sigma < 0:
// NaN; sigma = 0: mu; infinite mu or sigma: their infinity with the sign of
// z (z > 0 in the lower tail for L > -ln 2).
const EdgeCase kLogEdges[] = {
    {kNaN, 0, 1, 1, kNaN},         {-0.3, kNaN, 1, 1, kNaN},       {-0.3, 0, kNaN, 0, kNaN},
    {0.1, 0, 1, 1, kNaN},          {kInf, 0, 1, 0, kNaN},          {0.0, 0, 1, 1, kInf},
    {-0.0, 0, 1, 1, kInf},         {0.0, 0, 1, 0, -kInf},          {-kInf, 0, 1, 1, -kInf},
    {-kInf, 0, 1, 0, kInf},        {0.0, 5, -1, 1, kInf},          {-kInf, 5, -1, 0, kInf},
    {-0.3, 5, -1, 1, kNaN},        {-0.3, 5, 0, 1, 5.0},           {-1e300, -kInf, 0, 0, -kInf},
    {-0.3, 0, kInf, 1, kInf},      {-0.3, 0, kInf, 0, -kInf},      {-2.0, 0, kInf, 1, -kInf},
    {-2.0, 0, kInf, 0, kInf},      {-0x1.62e42fefa39efp-1, 0, kInf, 1, kInf},
    {-0x1.62e42fefa39fp-1, 0, kInf, 1, -kInf}, {-0.3, kInf, 1, 1, kInf}, {-0.3, -kInf, 1, 0, -kInf},
    {-2.0, kInf, kInf, 1, kNaN},   {-0.3, kInf, kInf, 1, kInf}
};

TEST(RoundedQnormLog, REdgeRules)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    for (const EdgeCase &c : kLogEdges) {
        for (int path = -1; path <= (fma ? 1 : 0); ++path) {
            const double got = path < 0 ? vrq_qnorm(c.p, c.mu, c.sigma, c.lower, 1)
                                        : vrq_test_qnorm_log(path, c.p, c.mu, c.sigma, c.lower);
            EXPECT_TRUE(same(c.want, got)) << "L = " << c.p << ", mu = " << c.mu << ", sigma = " << c.sigma
                                           << ", lower " << c.lower << ", path " << path << ": " << describe(got)
                                           << ", want " << describe(c.want);
        }
    }
}

void check_log(int lower, const char *set, const std::vector<Q> &qs)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    const auto und0 = vrq_test_qnorm_undecided, tests0 = vrq_test_qnorm_tests, acc0 = vrq_test_qnorm_log_accurate;
    long bad = 0;
    for (const Q &q : qs) {
        const double want = vrqtest::qnorm_log_rn(q.p, q.mu, q.sigma, lower);
        const double got[3] = {vrq_qnorm(q.p, q.mu, q.sigma, lower, 1), vrq_test_qnorm_log(0, q.p, q.mu, q.sigma, lower),
                               fma ? vrq_test_qnorm_log(1, q.p, q.mu, q.sigma, lower) : want};
        for (int i = 0; i < 3; ++i)
            if (!same(want, got[i])) {
                if (++bad <= 10)
                    ADD_FAILURE() << set << ", lower " << lower << ", path " << i << ": L = " << describe(q.p)
                                  << ", mu = " << describe(q.mu) << ", sigma = " << describe(q.sigma) << " gives "
                                  << describe(got[i]) << ", correctly rounded " << describe(want);
                break;
            }
    }
    const auto tests = vrq_test_qnorm_tests - tests0;
    std::cout << "[ info     ] vrq_qnorm log_p (" << (lower ? "lower" : "upper") << " tail), " << set << ": "
              << qs.size() << " arguments, " << bad << " misrounded; sign tests " << tests << ", by the accurate path "
              << (vrq_test_qnorm_log_accurate - acc0) << " (test build, " << (fma ? "both instances" : "one instance")
              << ")\n";
    EXPECT_EQ(bad, 0) << set;
    EXPECT_EQ(vrq_test_qnorm_undecided, und0) << set;
}

// L = -exp(u), u uniform in [a, b] (so |L| log-uniform), with sigma and mu
// as draws does.
std::vector<Q> log_draws(Rng &r, long n, double a, double b, int slo, int shi, int mlo, int mhi)
{
    std::vector<Q> out;
    for (long i = 0; i < n; ++i) {
        const double L = -std::exp(r.uniform(a, b));
        const double sigma = vrqtest::log_uniform(r, slo, shi);
        const double mu = i % 5 == 0 ? 0.0 : sigma * vrqtest::signed_log_uniform(r, mlo, mhi);
        if (L < 0 && std::isfinite(L))
            out.push_back({L, mu, sigma});
    }
    return out;
}

TEST(RoundedQnormLog, RandomAgainstMpfr)
{
    Rng r(3101);
    for (int lower = 0; lower <= 1; ++lower) {
        check_log(lower, "L in [-40, -1e-3]", log_draws(r, 300, std::log(1e-3), std::log(40.0), -20, 20, -10, 10));
        check_log(lower, "L in [-0.7, -2^-1074]", log_draws(r, 200, -744.0, std::log(0.7), -20, 20, -10, 10));
        check_log(lower, "tail L in [-1e300, -700]", log_draws(r, 200, std::log(700.0), std::log(1e300), -20, 20, -10, 10));
        check_log(lower, "extreme sigma 2^[-1074, 1018]", log_draws(r, 200, std::log(0.01), std::log(100.0), -1074, 1018, -5, 5));
        check_log(lower, "mu far from the spread", log_draws(r, 200, std::log(0.01), std::log(1e10), -10, 10, 20, 60));
    }
}

// The far tail: L to -DBL_MAX (z about -1.9e154), and mu + sigma z near and
// beyond -DBL_MAX (sigma near 2^1023 / |z|).
TEST(RoundedQnormLog, FarTailAndOverflow)
{
    Rng r(3102);
    constexpr double kMax = std::numeric_limits<double>::max();
    for (int lower = 0; lower <= 1; ++lower) {
        std::vector<Q> qs = {{-kMax, 0.0, 1.0}, {-kMax, 1.0, 1.0}, {-0x1p1023, 0.0, 1.0}, {-1e300, 0.0, 1.0}};
        for (int i = 0; i < 200; ++i) {
            const double L = i % 4 == 0 ? -kMax * r.uniform(0.5, 1.0) : -std::exp(r.uniform(std::log(1e300), std::log(kMax)));
            const double z = std::sqrt(2.0) * std::sqrt(-L);
            double sigma = vrqtest::log_uniform(r, -20, 20);
            if (i % 2 == 0) /* mu + sigma z within a few ulps of +-DBL_MAX or beyond */
                sigma = kMax / z * (1.0 + std::ldexp(r.uniform(-1.0, 1.0), -static_cast<int>(r.integer(40, 56))));
            qs.push_back({L, i % 3 == 0 ? 1.5 : 0.0, sigma});
        }
        check_log(lower, "far tail L in [-DBL_MAX, -1e300], overflow", qs);
    }
}

// mu + sigma z cancelling: mu = -sigma RN(z) (1 + e), as for log_p = 0.
TEST(RoundedQnormLog, Cancellation)
{
    Rng r(3103);
    for (int lower = 0; lower <= 1; ++lower) {
        std::vector<Q> qs;
        for (int i = 0; i < 300; ++i) {
            const double L = i % 3 == 0 ? -std::exp(r.uniform(std::log(1e-5), std::log(0.69)))
                                        : -std::exp(r.uniform(std::log(1.0), std::log(i % 2 ? 1e6 : 1e300)));
            const double sigma = vrqtest::log_uniform(r, -30, 30);
            const double z = vrqtest::qnorm_log_rn(L, 0.0, 1.0, lower);
            const double e = i % 4 == 0 ? 0.0 : std::ldexp(r.uniform(-1.0, 1.0), -static_cast<int>(r.integer(20, 60)));
            const double mu = -(sigma * z) * (1.0 + e);
            if (std::isfinite(mu))
                qs.push_back({L, mu, sigma});
        }
        check_log(lower, "cancellation to 2^-60 |mu| and beyond", qs);
    }
}

// At mu = 0, sigma = 1 the result is vrq_norm_quantile_log (lower) and
// vrq_norm_isf_log (upper) bit for bit.
TEST(RoundedQnormLog, StandardIsQuantileLog)
{
    Rng r(3104);
    long diff = 0;
    for (int i = 0; i < 4000; ++i) {
        const double L = -std::exp(r.uniform(-744.0, 709.0));
        diff += !same(vrq_qnorm(L, 0.0, 1.0, 1, 1), vrq_norm_quantile_log(L));
        diff += !same(vrq_qnorm(L, 0.0, 1.0, 0, 1), vrq_norm_isf_log(L));
    }
    EXPECT_EQ(diff, 0);
}

// The sign of ln Phi(x) - L alone (log_cdf_sign_parts: each instance, and
// the accurate path's value alone) against MPFR (quantile_log_oracle.h's
// norm_log_cdf_minus), L within 3 ulps of RN(ln Phi(x)) on each side: x
// central, in the tails, the far tail to -2^58 and beyond to -2^513 (where
// only the accurate path applies), and x = x0 + x1 with x1 = ulp(x0)/2.
TEST(RoundedQnormLog, SignAgainstMpfr)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    Rng r(3105);
    long bad = 0, und = 0, n = 0;
    for (int i = 0; i < 1200; ++i) {
        const int kind = i % 6;
        double x0;
        if (kind == 0)
            x0 = r.uniform(-5.0, 5.0);
        else if (kind == 1)
            x0 = r.uniform(-38.0, 38.4);
        else if (kind == 2)
            x0 = -std::exp(r.uniform(std::log(38.0), std::log(1e17)));
        else if (kind == 3)
            x0 = -std::ldexp(1.0 + r.u01(), static_cast<int>(r.integer(58, 510)));
        else if (kind == 4)
            x0 = -std::ldexp(1.0 + r.u01(), 511) * (i % 12 == 4 ? 1.0 : 1.4);
        else
            x0 = r.uniform(0.5, 38.0);
        const double x1 = i % 2 == 0 ? 0.0 : (x0 - std::nextafter(x0, 0.0)) * 0.5; /* half an ulp outward */
        const double c = vrqtest::norm_log_cdf_approx(x0);
        if (!(c < 0.0) || !std::isfinite(c))
            continue;
        for (int k = -3; k <= 3; ++k) {
            double L = c;
            for (int j = 0; j < (k < 0 ? -k : k); ++j)
                L = std::nextafter(L, k < 0 ? -INFINITY : 0.0);
            if (!(L < 0.0) || !std::isfinite(L))
                continue;
            const int want = vrqtest::norm_log_cdf_minus(x0, x1, L);
            if (want == 0)
                continue;
            ++n;
            for (int path = 0; path <= 2; ++path) {
                if (path == 1 && !fma)
                    continue;
                int u = 0;
                const int got = vrq_test_log_cdf_sign(path, x0, x1, L, &u);
                und += u;
                if (got != want && ++bad <= 10)
                    ADD_FAILURE() << "x = " << describe(x0) << " + " << describe(x1) << ", L = " << describe(L)
                                  << ", path " << path << ": sign " << got << ", want " << want;
            }
        }
    }
    std::cout << "[ info     ] sign of ln Phi(x) - L: " << n << " cases, " << bad << " wrong, " << und
              << " undecided\n";
    EXPECT_GT(n, 5000);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(und, 0);
}

} // namespace

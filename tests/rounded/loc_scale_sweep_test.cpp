// The sweeps of vrq_dnorm and vrq_pnorm against MPFR at the exact z =
// (x - mu)/sigma (CTest label "sweep"): with fixed seeds, random triples
// over the central region, the tails, every scale of sigma (subnormal and
// overflowing results included), huge z for the density's logarithm and
// cancellation in it, both tails of the distribution function; the
// quantile, with p and with ln p.  Each
// triple goes through the public entry point and both instances
// (loc_scale_check.h); every result must be the correctly rounded value and
// the accurate paths' rounding tests must never fail.  The fast paths'
// failures are counted and printed.  VRQ_SWEEP_SCALE=<f> multiplies every
// count.
#include "draws.h"
#include "loc_scale_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <vector>

namespace {

using vrqtest::DnormChecker;
using vrqtest::PnormChecker;
using vrqtest::Rng;
using vrqtest::Triple;

struct Part {
    const char *name;
    long n;
    std::function<bool(Rng &, Triple &)> gen;
};

// sigma 2^[slo, shi] log-uniform, z uniform in [zlo, zhi], mu = sigma times
// a signed log-uniform 2^[mlo, mhi] (zero one time in eight).
std::function<bool(Rng &, Triple &)> around(double zlo, double zhi, int slo, int shi, int mlo, int mhi)
{
    return [=](Rng &r, Triple &t) {
        const double sigma = vrqtest::log_uniform(r, slo, shi);
        const double z = r.uniform(zlo, zhi);
        const long pick = r.integer(0, 7);
        const double m = vrqtest::signed_log_uniform(r, mlo, mhi);
        return vrqtest::make_triple(z, pick == 0 ? 0.0 : sigma * m, sigma, t);
    };
}

void sweep(int give_log, const std::vector<Part> &parts, std::uint64_t seed)
{
    const unsigned long long acc0 = vrq_test_dnorm_accurate_fails, lacc0 = vrq_test_dnorm_log_accurate_fails;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        Rng r(seed + p);
        DnormChecker c(give_log, parts[p].name);
        const unsigned long long f0 = give_log ? vrq_test_dnorm_log_fast_fails : vrq_test_dnorm_fast_fails;
        const long n = vrqtest::sweep_count(parts[p].n);
        for (long i = 0; i < n;) {
            Triple t;
            if (parts[p].gen(r, t)) {
                c(t);
                ++i;
            }
        }
        c.finish();
        const unsigned long long f1 = give_log ? vrq_test_dnorm_log_fast_fails : vrq_test_dnorm_fast_fails;
        std::cout << "[ info     ]   fast path's rounding test failed " << (f1 - f0) << " times in "
                  << (c.fma ? 2 * n : n) << " calls\n";
    }
    EXPECT_EQ(vrq_test_dnorm_accurate_fails, acc0) << "the density's accurate rounding test failed";
    EXPECT_EQ(vrq_test_dnorm_log_accurate_fails, lacc0) << "the logarithm's accurate rounding test failed";
}

const std::vector<Part> kCommon = {
    {"central: |z| < 4, sigma in 2^[-30, 30]", 60000, around(-4, 4, -30, 30, -10, 10)},
    {"tails: |z| in [4, 38.6], mu up to 2^20 sigma", 60000, around(4, 38.6, -30, 30, -10, 20)},
    {"lower tail: z in [-38.6, -20]", 30000, around(-38.6, -20, -10, 10, -5, 5)},
    {"every scale: sigma in 2^[-1074, 1022]", 40000, around(-40, 40, -1074, 1022, -5, 5)},
    {"small sigma, z in [37, 55] (no standard density there)", 15000, around(37, 55, -1074, -900, -3, 3)},
    {"subnormal results: huge sigma", 15000, around(36, 38.6, 0, 40, -3, 3)},
    {"overflowing results: tiny sigma", 10000, around(-2, 2, -1074, -1015, -3, 3)},
};

TEST(RoundedDnormSweep, Density) { sweep(0, kCommon, 27100); }

TEST(RoundedDnormSweep, Logarithm)
{
    std::vector<Part> parts = kCommon;
    parts.push_back({"huge z: |z| in 2^[0, 514]", 30000, [](Rng &r, Triple &t) {
                         const double sigma = vrqtest::log_uniform(r, -300, 300);
                         const double z = vrqtest::signed_log_uniform(r, 0, 514);
                         return vrqtest::make_triple(z, 0.0, sigma, t);
                     }});
    parts.push_back({"cancellation: sigma within 2^-20 of phi(z)", 30000, [](Rng &r, Triple &t) {
                         const double z = r.uniform(-37.0, 37.0);
                         const double mu = vrqtest::signed_log_uniform(r, -10, 10);
                         const double u = r.uniform(-0x1p-20, 0x1p-20);
                         const double sigma = vrq_norm_pdf(z) * (1.0 + u);
                         return sigma > 0 && vrqtest::make_triple(z, mu, sigma, t);
                     }});
    sweep(1, parts, 27200);
}

TEST(RoundedPnormSweep, BothTails)
{
    const std::vector<Part> parts = {
        {"central: |z| < 4, sigma in 2^[-30, 30]", 40000, around(-4, 4, -30, 30, -10, 10)},
        {"lower tail: z in [-38.5, -4], mu up to 2^20 sigma", 40000, around(-38.5, -4, -30, 30, -10, 20)},
        {"upper side: z in [4, 8.3]", 20000, around(4, 8.3, -30, 30, -10, 20)},
        {"every scale: sigma in 2^[-1074, 1022]", 20000, around(-39, 9, -1074, 1022, -5, 5)},
        {"subnormal results: z in [-38.5, -37.4]", 10000, around(-38.5, -37.4, -10, 10, -3, 3)},
    };
    const unsigned long long acc0 = vrq_test_pnorm_accurate_fails;
    for (int lower = 0; lower <= 1; ++lower) {
        for (std::size_t p = 0; p < parts.size(); ++p) {
            Rng r(27300 + 10 * static_cast<std::uint64_t>(lower) + p);
            PnormChecker c(lower, parts[p].name, 0);
            const unsigned long long f10 = vrq_test_pnorm_fast1_fails, f0 = vrq_test_pnorm_fast_fails;
            const long n = vrqtest::sweep_count(parts[p].n);
            for (long i = 0; i < n;) {
                Triple t;
                if (parts[p].gen(r, t)) {
                    c(t);
                    ++i;
                }
            }
            c.finish();
            std::cout << "[ info     ]   rounding tests failed: first level " << (vrq_test_pnorm_fast1_fails - f10)
                      << ", double-double level " << (vrq_test_pnorm_fast_fails - f0) << " times in "
                      << (c.fma ? 2 * n : n) << " calls\n";
        }
    }
    EXPECT_EQ(vrq_test_pnorm_accurate_fails, acc0) << "the accurate path's rounding test failed";
}

// vrq_pnorm's logarithm (both tails): central, the lower tail, the upper
// side's tiny negative values, every scale, the far tail (the MPFR
// reference of ln Phi is slower: smaller counts).
TEST(RoundedPnormSweep, Logarithm)
{
    const std::vector<Part> parts = {
        {"central: |z| < 4", 5000, around(-4, 4, -30, 30, -10, 10)},
        {"lower tail: z in [-60, -4]", 5000, around(-60, -4, -30, 30, -10, 20)},
        {"upper side: z in [4, 38.5]", 3000, around(4, 38.5, -30, 30, -10, 20)},
        {"every scale: sigma in 2^[-1074, 1022]", 3000, around(-40, 40, -1074, 1022, -5, 5)},
        {"far tail: z in [-2^14, -60]", 1000, around(-0x1p14, -60, -10, 10, -3, 3)},
    };
    const unsigned long long acc0 = vrq_test_pnorm_log_accurate_fails;
    for (int lower = 0; lower <= 1; ++lower) {
        for (std::size_t p = 0; p < parts.size(); ++p) {
            Rng r(27500 + 10 * static_cast<std::uint64_t>(lower) + p);
            PnormChecker c(lower, parts[p].name, 1);
            const unsigned long long f0 = vrq_test_pnorm_log_fast_fails;
            const long n = vrqtest::sweep_count(parts[p].n);
            for (long i = 0; i < n;) {
                Triple t;
                if (parts[p].gen(r, t)) {
                    c(t);
                    ++i;
                }
            }
            c.finish();
            std::cout << "[ info     ]   fast levels' tests failed " << (vrq_test_pnorm_log_fast_fails - f0)
                      << " times in " << (c.fma ? 2 * n : n) << " calls\n";
        }
    }
    EXPECT_EQ(vrq_test_pnorm_log_accurate_fails, acc0) << "the accurate path's rounding test failed";
}

// vrq_qnorm: p uniform and log-uniform down to 2^-1074, sigma over 2^[-40,
// 40], mu up to 2^40 sigma, and mu + sigma z cancelling; both tails.  Each
// value against the MPFR quantile (slower than the other oracles: the
// counts are smaller).
TEST(RoundedQnormSweep, BothTails)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    const unsigned long long und0 = vrq_test_qnorm_undecided;
    for (int lower = 0; lower <= 1; ++lower) {
        Rng r(27400 + static_cast<std::uint64_t>(lower));
        const long n = vrqtest::sweep_count(3000);
        long bad = 0;
        for (long i = 0; i < n; ++i) {
            const long kind = i % 4;
            const double p = kind == 1 ? vrqtest::log_uniform(r, -1074, -2) : r.uniform(0x1p-20, 1.0 - 0x1p-20);
            const double sigma = vrqtest::log_uniform(r, -40, 40);
            double mu = sigma * vrqtest::signed_log_uniform(r, -10, 40);
            if (kind == 3) { /* cancellation: mu = -sigma RN(z) (1 + e), |e| <= 2^-20 */
                const double z = vrqtest::qnorm_rn(p, 0.0, 1.0, lower);
                mu = -(sigma * z) * (1.0 + std::ldexp(r.uniform(-1.0, 1.0), -20));
            }
            if (p == 0.5 || !(p > 0.0 && p < 1.0))
                continue;
            const double want = vrqtest::qnorm_rn(p, mu, sigma, lower);
            const double got[3] = {vrq_qnorm(p, mu, sigma, lower, 0), vrq_test_qnorm(0, p, mu, sigma, lower),
                                   fma ? vrq_test_qnorm(1, p, mu, sigma, lower) : want};
            for (double g : got)
                if (!vrqtest::same(want, g)) {
                    if (++bad <= 10)
                        ADD_FAILURE() << "lower " << lower << ": p = " << vrqtest::describe(p)
                                      << ", mu = " << vrqtest::describe(mu) << ", sigma = " << vrqtest::describe(sigma)
                                      << " gives " << vrqtest::describe(g) << ", correctly rounded "
                                      << vrqtest::describe(want);
                    break;
                }
        }
        std::cout << "[ info     ] vrq_qnorm (" << (lower ? "lower" : "upper") << " tail): " << n
                  << " arguments (a quarter cancelling to 2^-20 |mu|), " << bad << " misrounded\n";
        EXPECT_EQ(bad, 0);
    }
    EXPECT_EQ(vrq_test_qnorm_undecided, und0) << "a sign test was undecided";
}

// vrq_qnorm with log_p = 1: L = -e^u with u uniform over [-744, 709.78]
// (|L| from 2^-1074 to DBL_MAX, log-uniform), over [-7, 3.7] (the central
// region and the tails to L = -40) and L uniform in [-1, 0); sigma over
// 2^[-40, 40], mu up to 2^40 sigma, and a quarter with mu + sigma z
// cancelling to 2^-20 |mu|; both tails, against the MPFR quantile from log
// p at the exact z.
TEST(RoundedQnormSweep, LogBothTails)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    const unsigned long long und0 = vrq_test_qnorm_undecided, tests0 = vrq_test_qnorm_tests,
                             acc0 = vrq_test_qnorm_log_accurate;
    long total = 0;
    for (int lower = 0; lower <= 1; ++lower) {
        Rng r(27500 + static_cast<std::uint64_t>(lower));
        const long n = vrqtest::sweep_count(3000);
        long bad = 0;
        for (long i = 0; i < n; ++i) {
            const long kind = i % 4;
            const double L = kind == 1 ? -std::exp(r.uniform(-744.0, 709.78))
                                       : (kind == 2 ? -r.uniform(0x1p-30, 1.0) : -std::exp(r.uniform(-7.0, 3.7)));
            const double sigma = vrqtest::log_uniform(r, -40, 40);
            double mu = sigma * vrqtest::signed_log_uniform(r, -10, 40);
            if (kind == 3) { /* cancellation: mu = -sigma RN(z) (1 + e), |e| <= 2^-20 */
                const double z = vrqtest::qnorm_log_rn(L, 0.0, 1.0, lower);
                mu = -(sigma * z) * (1.0 + std::ldexp(r.uniform(-1.0, 1.0), -20));
            }
            if (!(L < 0.0) || !std::isfinite(L) || !std::isfinite(mu))
                continue;
            ++total;
            const double want = vrqtest::qnorm_log_rn(L, mu, sigma, lower);
            const double got[3] = {vrq_qnorm(L, mu, sigma, lower, 1), vrq_test_qnorm_log(0, L, mu, sigma, lower),
                                   fma ? vrq_test_qnorm_log(1, L, mu, sigma, lower) : want};
            for (double g : got)
                if (!vrqtest::same(want, g)) {
                    if (++bad <= 10)
                        ADD_FAILURE() << "lower " << lower << ": L = " << vrqtest::describe(L)
                                      << ", mu = " << vrqtest::describe(mu) << ", sigma = " << vrqtest::describe(sigma)
                                      << " gives " << vrqtest::describe(g) << ", correctly rounded "
                                      << vrqtest::describe(want);
                    break;
                }
        }
        std::cout << "[ info     ] vrq_qnorm log_p (" << (lower ? "lower" : "upper") << " tail): " << n
                  << " arguments (a quarter cancelling to 2^-20 |mu|), " << bad << " misrounded\n";
        EXPECT_EQ(bad, 0);
    }
    std::cout << "[ info     ] vrq_qnorm log_p, test build (" << (fma ? "both instances" : "one instance")
              << "): sign tests per call " << static_cast<double>(vrq_test_qnorm_tests - tests0) / static_cast<double>(total * (fma ? 2 : 1))
              << ", decided by the accurate path " << (vrq_test_qnorm_log_accurate - acc0) << " of "
              << (vrq_test_qnorm_tests - tests0) << "\n";
    EXPECT_EQ(vrq_test_qnorm_undecided, und0) << "a sign test was undecided";
}

} // namespace

// Property check of the mixture quantile solver on random mixtures: the
// solve ends within its evaluation budget, and a converged answer x
// reproduces p through an MPFR evaluation of F(x) to the solver's
// tolerance (log F within 1e-5 of log p, or log(1 - F) of log(1 - p) in the
// right tail).  Every call of mix_log_cdf is counted through the linker's
// --wrap, so the budget is checked from outside the solver.
#include <vrqwuerf/kernel.h>

#include "mixture/mixture_record.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

extern "C" int __real_mix_log_cdf(NormalMixture *m);
namespace {
int g_evaluations = 0;
}
extern "C" int __wrap_mix_log_cdf(NormalMixture *m)
{
    ++g_evaluations;
    return __real_mix_log_cdf(m);
}

namespace {

using mixtest::Component;
using mixtest::Record;

constexpr int kMixtures = 400;
constexpr int kProbabilitiesEach = 5;
constexpr double kTolerance = 1e-5;
constexpr double kSlack = 1e-9; // the solver compares its own rounded evaluations
constexpr int kPrecision = 256;

// A fixed pseudo-random stream: the standard fixes mt19937_64's output.
struct Stream {
    std::mt19937_64 engine;
    std::uint64_t next() { return engine(); }
    double uniform(double lo, double hi)
    {
        return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1p-53;
    }
    double log_uniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

std::vector<Component> random_mixture(Stream &s)
{
    const int n = 1 + s.below(8);
    std::vector<Component> c(static_cast<std::size_t>(n));
    double sum = 0.0;
    for (auto &k : c) {
        k.weight = s.uniform(0.02, 1.0);
        sum += k.weight;
        k.location = s.uniform(-20.0, 20.0);
        k.scale = s.below(16) == 0 ? 0.0 : s.log_uniform(1e-3, 10.0);
    }
    for (auto &k : c)
        k.weight /= sum;
    if (n > 1 && s.below(4) == 0)
        c[1].location = c[0].location; // equal locations
    return c;
}

// log F(x) (upper = false) or log(1 - F(x)) (upper = true) in MPFR, with
// the scale floor the kernel applies.
double mpfr_log_tail(const std::vector<Component> &comps, double x, bool upper)
{
    mpfr_t sum, z, t, w;
    mpfr_inits2(kPrecision, sum, z, t, w, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_zero(sum, 1);
    for (const Component &c : comps) {
        const double s = c.scale < MIX_SCALE_FLOOR ? MIX_SCALE_FLOOR : c.scale;
        mpfr_set_d(z, x, MPFR_RNDN);
        mpfr_sub_d(z, z, c.location, MPFR_RNDN);
        mpfr_div_d(z, z, s, MPFR_RNDN);
        if (!upper)
            mpfr_neg(z, z, MPFR_RNDN);
        mpfr_sqrt_ui(t, 2, MPFR_RNDN);
        mpfr_div(z, z, t, MPFR_RNDN);
        mpfr_erfc(t, z, MPFR_RNDN); // 2 Phi(-z') with z' the signed point
        mpfr_div_2ui(t, t, 1, MPFR_RNDN);
        mpfr_set_d(w, c.weight, MPFR_RNDN);
        mpfr_mul(t, t, w, MPFR_RNDN);
        mpfr_add(sum, sum, t, MPFR_RNDN);
    }
    mpfr_log(sum, sum, MPFR_RNDN);
    const double r = mpfr_get_d(sum, MPFR_RNDN);
    mpfr_clears(sum, z, t, w, static_cast<mpfr_ptr>(nullptr));
    return r;
}

double mpfr_log_of(double p, bool complement)
{
    mpfr_t v;
    mpfr_init2(v, kPrecision);
    mpfr_set_d(v, p, MPFR_RNDN);
    if (complement) {
        mpfr_neg(v, v, MPFR_RNDN);
        mpfr_log1p(v, v, MPFR_RNDN);
    } else {
        mpfr_log(v, v, MPFR_RNDN);
    }
    const double r = mpfr_get_d(v, MPFR_RNDN);
    mpfr_clear(v);
    return r;
}

TEST(MixtureQuantileProperty, RandomMixturesReproduceP)
{
    Stream s{std::mt19937_64(20261214)};
    int solves = 0, converged = 0, by_state[4] = {};
    double worst = 0.0;
    for (int i = 0; i < kMixtures; ++i) {
        const std::vector<Component> comps = random_mixture(s);
        for (int j = 0; j < kProbabilitiesEach; ++j) {
            // Log-uniform towards the ends 1e-12 and 1 - 1e-6, and uniform
            // in between.
            const double p = j == 0   ? s.log_uniform(1e-12, 0.5)
                             : j == 1 ? 1.0 - s.log_uniform(1e-6, 0.5)
                                      : s.uniform(1e-3, 1.0 - 1e-3);
            Record r(comps, MIX_QUANTILE);
            r.m.p = p;
            g_evaluations = 0;
            const int ret = mix_evaluate(&r.m);
            ++solves;
            // Budget: the scan, two probes, 40 trial points.
            ASSERT_LE(g_evaluations, r.m.count + 2 + 40) << "mixture " << i << " p " << p;
            ASSERT_TRUE(ret == 0 || ret == 1) << ret;
            ASSERT_GE(r.m.state, MIX_LEFT_TAIL);
            ASSERT_LE(r.m.state, MIX_RIGHT_TAIL);
            ++by_state[r.m.state];
            if (ret != 0)
                continue; // 40 trial points, or the inner Newton iteration failed
            ++converged;
            const bool upper = r.m.state == MIX_RIGHT_TAIL;
            const double miss = std::fabs(mpfr_log_tail(r.components(), r.m.x, upper) -
                                          mpfr_log_of(p, upper));
            worst = std::fmax(worst, miss);
            EXPECT_LE(miss, kTolerance + kSlack)
                << "mixture " << i << " (" << comps.size() << " components) p " << p << " x "
                << r.m.x << " state " << r.m.state;
        }
    }
    std::printf("%d of %d solves converged (left tail %d, interior %d, right tail %d); "
                "largest log-probability miss %.3g\n",
                converged, solves, by_state[1], by_state[2], by_state[3], worst);
    RecordProperty("converged", converged);
    RecordProperty("solves", solves);
    EXPECT_GE(converged, solves * 95 / 100);
}

} // namespace

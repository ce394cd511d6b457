// Property check of the mixture quantile solver on random mixtures: the
// solve ends within its evaluation budget, and a converged answer x
// reproduces p through an MPFR evaluation of F(x) to the solver's
// tolerance (log F within 1e-5 of log p, or log(1 - F) of log(1 - p) in the
// right tail).  Every call of mix_log_cdf is counted through the linker's
// --wrap, so the budget is checked from outside the solver.
#include <vrqwuerf/kernel.h>

#include "mixture/mixture_record.h"
#include "support/mpfr_oracle.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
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

using vrqtest::Rng;

double log_uniform(Rng &s, double lo, double hi) { return std::exp(s.uniform(std::log(lo), std::log(hi))); }
int below(Rng &s, int n) { return static_cast<int>(s.integer(0, n - 1)); }

std::vector<Component> random_mixture(Rng &s)
{
    const int n = 1 + below(s, 8);
    std::vector<Component> c(static_cast<std::size_t>(n));
    double sum = 0.0;
    for (auto &k : c) {
        k.weight = s.uniform(0.02, 1.0);
        sum += k.weight;
        k.location = s.uniform(-20.0, 20.0);
        k.scale = below(s, 16) == 0 ? 0.0 : log_uniform(s, 1e-3, 10.0);
    }
    for (auto &k : c)
        k.weight /= sum;
    if (n > 1 && below(s, 4) == 0)
        c[1].location = c[0].location; // equal locations
    return c;
}

// log F(x) (upper = false) or log(1 - F(x)) (upper = true) from the MPFR
// oracle, with the scale floor the kernel applies.
double mpfr_log_tail(const std::vector<Component> &comps, double x, bool upper)
{
    vrqacc::Mp sum, z, t;
    mpfr_set_zero(sum, 1);
    for (const Component &c : comps) {
        const double s = c.scale < MIX_SCALE_FLOOR ? MIX_SCALE_FLOOR : c.scale;
        mpfr_set_d(z, x, MPFR_RNDN);
        mpfr_sub_d(z, z, c.location, MPFR_RNDN);
        mpfr_div_d(z, z, s, MPFR_RNDN);
        if (upper)
            vrqacc::ref_sf(t, z);
        else
            vrqacc::ref_cdf(t, z);
        mpfr_mul_d(t, t, c.weight, MPFR_RNDN);
        mpfr_add(sum, sum, t, MPFR_RNDN);
    }
    mpfr_log(sum, sum, MPFR_RNDN);
    return mpfr_get_d(sum, MPFR_RNDN);
}

double mpfr_log_of(double p, bool complement)
{
    vrqacc::Mp v(p);
    if (complement) {
        mpfr_neg(v, v, MPFR_RNDN);
        mpfr_log1p(v, v, MPFR_RNDN);
    } else {
        mpfr_log(v, v, MPFR_RNDN);
    }
    return mpfr_get_d(v, MPFR_RNDN);
}

TEST(MixtureQuantileProperty, RandomMixturesReproduceP)
{
    vrqacc::widen_exponent_range();
    Rng s(20261214);
    int solves = 0, converged = 0, by_state[4] = {};
    double worst = 0.0;
    for (int i = 0; i < kMixtures; ++i) {
        const std::vector<Component> comps = random_mixture(s);
        for (int j = 0; j < kProbabilitiesEach; ++j) {
            // Log-uniform towards the ends 1e-12 and 1 - 1e-6, and uniform
            // in between.
            const double p = j == 0   ? log_uniform(s, 1e-12, 0.5)
                             : j == 1 ? 1.0 - log_uniform(s, 1e-6, 0.5)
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

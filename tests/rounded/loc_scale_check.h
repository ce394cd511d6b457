// Checking the location/scale forms (vrq_dnorm, ...) against the MPFR
// oracle at the exact rational z = (x - mu)/sigma: every argument through
// the public entry point and both instances of the test build (with fused
// multiply-add where the CPU has it, and without), each result the
// correctly rounded value, bit for bit.
#pragma once

#include <vrqwuerf/rounded.h>

#include "draws.h"
#include "norm_oracle.h"
#include "support/compare.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

extern "C" {
double vrq_test_dnorm(int path, double x, double mu, double sigma, int give_log);
double vrq_test_dnorm_accurate(double x, double mu, double sigma, int give_log);
extern unsigned long long vrq_test_dnorm_fast_fails;
extern unsigned long long vrq_test_dnorm_accurate_fails;
extern unsigned long long vrq_test_dnorm_log_fast_fails;
extern unsigned long long vrq_test_dnorm_log_accurate_fails;
double vrq_test_pnorm(int path, double x, double mu, double sigma, int lower_tail);
double vrq_test_pnorm_accurate(double x, double mu, double sigma, int lower_tail);
extern unsigned long long vrq_test_pnorm_fast1_fails;
extern unsigned long long vrq_test_pnorm_fast_fails;
extern unsigned long long vrq_test_pnorm_accurate_fails;
double vrq_test_pnorm_log(int path, double x, double mu, double sigma, int lower_tail);
double vrq_test_pnorm_log_accurate(double x, double mu, double sigma, int lower_tail);
extern unsigned long long vrq_test_pnorm_log_fast_fails;
extern unsigned long long vrq_test_pnorm_log_accurate_fails;
double vrq_test_qnorm(int path, double p, double mu, double sigma, int lower_tail);
extern unsigned long long vrq_test_qnorm_undecided;
extern unsigned long long vrq_test_qnorm_tests;
double vrq_test_qnorm_log(int path, double L, double mu, double sigma, int lower_tail);
extern unsigned long long vrq_test_qnorm_log_accurate;
int vrq_test_log_cdf_sign(int path, double x0, double x1, double L, int *undecided);
int vrq_rounded_cpu_has_fma(void);
}

namespace vrqtest {

struct Triple {
    double x, mu, sigma;
};

// x = mu + z sigma rounded (so z is near the target, not equal to it), for
// finite draws; false when x is not finite.
inline bool make_triple(double z, double mu, double sigma, Triple &t)
{
    t = {mu + z * sigma, mu, sigma};
    return std::isfinite(t.x) && std::isfinite(t.mu) && t.sigma > 0 && std::isfinite(t.sigma);
}

// n triples with z uniform in [zlo, zhi], sigma log-uniform over the binades
// 2^[slo, shi] and mu = 0 one time in eight, else sigma times a signed
// log-uniform draw over 2^[mlo, mhi] (triples whose x is not finite are
// drawn again).
inline std::vector<Triple> triple_draws(Rng &r, long n, double zlo, double zhi, int slo, int shi, int mlo, int mhi)
{
    std::vector<Triple> out;
    while (static_cast<long>(out.size()) < n) {
        const double sigma = log_uniform(r, slo, shi);
        const double z = r.uniform(zlo, zhi);
        const double mu = r.integer(0, 7) == 0 ? 0.0 : sigma * signed_log_uniform(r, mlo, mhi);
        Triple t;
        if (make_triple(z, mu, sigma, t))
            out.push_back(t);
    }
    return out;
}

// Counts arguments and misrounded results of vrq_dnorm (one form).
struct DnormChecker {
    int give_log;
    const char *set;
    bool fma = vrq_rounded_cpu_has_fma() != 0;
    long args = 0, bad = 0;

    DnormChecker(int log_form, const char *set_name) : give_log(log_form), set(set_name) {}

    void operator()(const Triple &t)
    {
        ++args;
        const double want = dnorm_rn(t.x, t.mu, t.sigma, give_log);
        const double got[3] = {vrq_dnorm(t.x, t.mu, t.sigma, give_log), vrq_test_dnorm(0, t.x, t.mu, t.sigma, give_log),
                               fma ? vrq_test_dnorm(1, t.x, t.mu, t.sigma, give_log) : want};
        static const char *const kPath[3] = {"entry", "without FMA", "with FMA"};
        for (int i = 0; i < 3; ++i) {
            if (!same(want, got[i])) {
                if (++bad <= 10)
                    ADD_FAILURE() << "vrq_dnorm(log " << give_log << ", " << kPath[i] << ", " << set
                                  << "): x = " << describe(t.x) << ", mu = " << describe(t.mu)
                                  << ", sigma = " << describe(t.sigma) << " gives " << describe(got[i])
                                  << ", correctly rounded " << describe(want);
                break;
            }
        }
    }

    void finish() const
    {
        std::cout << "[ info     ] vrq_dnorm" << (give_log ? " (log)" : "") << ", " << set << ": " << args
                  << " arguments (" << (fma ? "entry and both instances" : "entry and the instance without FMA")
                  << "), " << bad << " misrounded\n";
        EXPECT_EQ(bad, 0) << set;
    }
};

// Counts arguments and misrounded results of vrq_pnorm (one tail, log_p = 0).
struct PnormChecker {
    int lower;
    const char *set;
    int log_p = 0;
    bool fma = vrq_rounded_cpu_has_fma() != 0;
    long args = 0, bad = 0;

    PnormChecker(int lower_tail, const char *set_name, int log_form = 0)
        : lower(lower_tail), set(set_name), log_p(log_form)
    {
    }

    void operator()(const Triple &t)
    {
        ++args;
        const auto path = log_p ? vrq_test_pnorm_log : vrq_test_pnorm;
        const double want = log_p ? pnorm_log_rn(t.x, t.mu, t.sigma, lower) : pnorm_rn(t.x, t.mu, t.sigma, lower);
        const double got[3] = {vrq_pnorm(t.x, t.mu, t.sigma, lower, log_p), path(0, t.x, t.mu, t.sigma, lower),
                               fma ? path(1, t.x, t.mu, t.sigma, lower) : want};
        static const char *const kPath[3] = {"entry", "without FMA", "with FMA"};
        for (int i = 0; i < 3; ++i) {
            if (!same(want, got[i])) {
                if (++bad <= 10)
                    ADD_FAILURE() << "vrq_pnorm(lower " << lower << ", log " << log_p << ", " << kPath[i] << ", " << set
                                  << "): x = " << describe(t.x) << ", mu = " << describe(t.mu)
                                  << ", sigma = " << describe(t.sigma) << " gives " << describe(got[i])
                                  << ", correctly rounded " << describe(want);
                break;
            }
        }
    }

    void finish() const
    {
        std::cout << "[ info     ] vrq_pnorm (" << (lower ? "lower" : "upper") << " tail" << (log_p ? ", log" : "")
                  << "), " << set << ": " << args
                  << " arguments (" << (fma ? "entry and both instances" : "entry and the instance without FMA")
                  << "), " << bad << " misrounded\n";
        EXPECT_EQ(bad, 0) << set;
    }
};

} // namespace vrqtest

// The sweep of vrq_norm_quantile_log and vrq_norm_isf_log against MPFR
// (CTest label "sweep"), 10^6 arguments with fixed seeds: log-uniform over
// every binade of L from -2^-1074 to -DBL_MAX, uniform above the median and
// below it, log-uniform near L = 0, near the median (L + ln 2 from 2^-56 to
// 2^-10 on both sides) and the doubles next to -ln 2.  Each argument goes
// through the public entries of both routines and both instances of the test
// build (rounded_check.h's Checker for the quantile; vrq_norm_isf_log is
// checked against the negated value); every result must be the correctly
// rounded value, and no midpoint decision may be inconclusive.  The failed
// rounding tests of both fast levels are counted and printed.  VRQ_SWEEP_SCALE=<f>
// multiplies every count.
#include "draws.h"
#include "quantile_log_oracle.h"
#include "rounded_check.h"

#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

extern "C" {
double vrq_test_norm_quantile_log(int path, double L);
double vrq_test_norm_isf_log(int path, double L);
extern unsigned long long vrq_test_qlog_fast1_fails;
extern unsigned long long vrq_test_qlog_fast_fails;
extern unsigned long long vrq_test_qlog_inconclusive;
}

namespace {

using vrqtest::Rng;
using Part = vrqtest::SweepPart;

constexpr double kLn2 = 0x1.62e42fefa39efp-1;

const vrqtest::Routine kQlog{"vrq_norm_quantile_log", vrq_norm_quantile_log, vrq_test_norm_quantile_log,
                             vrqtest::norm_quantile_log_rn};

TEST(RoundedQuantileLogSweep, QuantileLogAndIsfLog)
{
    const std::vector<Part> parts = {
        {"log-uniform -L in [2^-1074, DBL_MAX]", 250000, [](Rng &r) { return -vrqtest::log_uniform(r, -1074, 1023); }},
        {"uniform L in [-0.7, 0)", 150000, [](Rng &r) { return -r.uniform(0x1p-60, 0.7); }},
        {"uniform L in [-40, -0.7]", 150000, [](Rng &r) { return -r.uniform(0.7, 40.0); }},
        {"log-uniform -L in [2^5, 2^12)", 100000, [](Rng &r) { return -vrqtest::log_uniform(r, 5, 11); }},
        {"log-uniform -L in [2^-60, 1)", 150000, [](Rng &r) { return -vrqtest::log_uniform(r, -60, -1); }},
        {"L + ln 2 log-uniform in +-[2^-56, 2^-10]",
         100000, [](Rng &r) {
             const double s = r.sign();
             const double d = vrqtest::log_uniform(r, -56, -11);
             return -kLn2 + s * d;
         }},
        {"the doubles within 5 10^4 ulps of -ln 2", 100000, [](Rng &r) {
             const long k = r.integer(-50000, 50000);
             return vrqtest::from_bits(vrqtest::to_bits(-kLn2) + static_cast<std::uint64_t>(k));
         }},
    };
    long total = 0, isf_bad = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        Rng r(9100 + p);
        vrqtest::Checker c(kQlog, parts[p].name);
        const unsigned long long before = vrq_test_qlog_fast_fails, before1 = vrq_test_qlog_fast1_fails;
        const long n = vrqtest::sweep_count(parts[p].n);
        for (long i = 0; i < n; ++i) {
            const double L = parts[p].gen(r);
            if (!(L < 0))
                continue;
            const long bad0 = c.bad;
            c(L);
            if (c.bad == bad0) { /* the quantile is right: its negation is the isf */
                const double z = vrq_norm_quantile_log(L);
                const double got[3] = {vrq_norm_isf_log(L), vrq_test_norm_isf_log(0, L),
                                       c.fma ? vrq_test_norm_isf_log(1, L) : -z};
                for (double g : got)
                    if (!vrqtest::same(g, -z) && ++isf_bad <= 10)
                        ADD_FAILURE() << "vrq_norm_isf_log(" << vrqtest::describe(L) << ") = " << vrqtest::describe(g);
            }
        }
        c.finish();
        std::cout << "[ info     ]   rounding tests failed: first level " << (vrq_test_qlog_fast1_fails - before1)
                  << ", double-double level (then the midpoint decision) " << (vrq_test_qlog_fast_fails - before)
                  << " times in " << (c.fma ? 2 * c.args : c.args) << " calls\n";
        total += c.args;
    }
    std::cout << "[ info     ] vrq_norm_quantile_log and vrq_norm_isf_log: " << total << " arguments in all\n";
    EXPECT_EQ(isf_bad, 0);
    EXPECT_EQ(vrq_test_qlog_inconclusive, 0u) << "a midpoint decision was inconclusive";
}

} // namespace

// The sweeps of vrq_norm_quantile, vrq_norm_isf, vrq_erfinv and vrq_erfcinv
// against MPFR (CTest label "sweep"), fixed seeds: the centre [0.25, 0.75]
// densely, the whole of (0, 1), log-uniform p down to 2^-1074 (subnormal p
// included) and 1 - p down to 2^-53; erfinv on (-1, 1), log-uniform |y| and
// 1 - |y|; erfcinv on (0, 2), log-uniform near 0 and 2.  Each argument goes
// through the public entry point and both instances (rounded_check.h); every
// result must be the correctly rounded value, and the accurate decision must
// always decide.  VRQ_SWEEP_SCALE=<f> multiplies every count.
#include "draws.h"
#include "rounded_check.h"

#include "support/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>

namespace {

using vrqtest::Checker;
using vrqtest::Rng;
using u64 = std::uint64_t;
using Part = vrqtest::SweepPart;
using vrqtest::sweep_count;

void sweep(const vrqtest::Routine &routine, const Part *parts, int n_parts, u64 seed)
{
    long total = 0;
    for (int p = 0; p < n_parts; ++p) {
        Rng r(seed + static_cast<u64>(p));
        Checker c(routine, parts[p].name);
        const unsigned long long f1 = vrq_test_inverse_fast1_fails, f2 = vrq_test_inverse_fast_fails;
        const long n = sweep_count(parts[p].n);
        for (long i = 0; i < n; ++i)
            c(parts[p].gen(r));
        c.finish();
        std::cout << "[ info     ]   rounding tests failed: first level " << (vrq_test_inverse_fast1_fails - f1)
                  << ", double-double level " << (vrq_test_inverse_fast_fails - f2) << " times in "
                  << (c.fma ? 2 * n : n) << " calls\n";
        total += n;
    }
    std::cout << "[ info     ] " << routine.name << ": " << total << " arguments in all\n";
    EXPECT_EQ(vrq_test_inverse_undecided, 0u);
    EXPECT_EQ(vrq_test_inverse_not_converged, 0u);
}

TEST(RoundedQuantileSweep, Quantile)
{
    const Part parts[] = {
        {"uniform p in [0.25, 0.75]", 300000, [](Rng &r) { return r.uniform(0.25, 0.75); }},
        {"uniform p in (0, 1)", 60000, [](Rng &r) { return r.uniform(0.0, 1.0); }},
        {"log-uniform p in [2^-1074, 1/4)", 40000, [](Rng &r) { return vrqtest::log_uniform(r, -1074, -3); }},
        {"log-uniform p in [2^-60, 1/4)", 30000, [](Rng &r) { return vrqtest::log_uniform(r, -60, -3); }},
        {"1 - p log-uniform in [2^-53, 1/4)", 30000, [](Rng &r) { return 1.0 - vrqtest::log_uniform(r, -53, -3); }},
        {"p - 1/2 log-uniform in +-[2^-54, 2^-3)", 40000, [](Rng &r) { return 0.5 + vrqtest::signed_log_uniform(r, -54, -4); }},
        {"subnormal p", 10000, [](Rng &r) { return vrqtest::from_bits(r.bits() & 0x000fffffffffffffULL); }},
    };
    sweep(vrqtest::kQuantile, parts, 7, 2610);
}

TEST(RoundedQuantileSweep, Isf)
{
    const Part parts[] = {
        {"uniform q in (0, 1)", 40000, [](Rng &r) { return r.uniform(0.0, 1.0); }},
        {"log-uniform q in [2^-1074, 1/4)", 10000, [](Rng &r) { return vrqtest::log_uniform(r, -1074, -3); }},
    };
    sweep(vrqtest::kIsf, parts, 2, 2620);
}

TEST(RoundedQuantileSweep, Erfinv)
{
    const Part parts[] = {
        {"uniform y in (-1, 1)", 150000, [](Rng &r) { return r.uniform(-1.0, 1.0); }},
        {"uniform |y| < 0.9", 100000, [](Rng &r) { return r.uniform(-0.9, 0.9); }},
        {"log-uniform |y| in [2^-1074, 1)", 40000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -1074, -1); }},
        {"1 - |y| log-uniform in [2^-53, 1/16)", 30000,
         [](Rng &r) {
             const double s = r.sign();
             return s * (1.0 - vrqtest::log_uniform(r, -53, -5));
         }},
    };
    sweep(vrqtest::kErfinv, parts, 4, 2630);
}

TEST(RoundedQuantileSweep, Erfcinv)
{
    const Part parts[] = {
        {"uniform y in (0, 2)", 80000, [](Rng &r) { return r.uniform(0.0, 2.0); }},
        {"log-uniform y in [2^-1074, 1)", 30000, [](Rng &r) { return vrqtest::log_uniform(r, -1074, -1); }},
        {"2 - y log-uniform in [2^-52, 1)", 20000, [](Rng &r) { return 2.0 - vrqtest::log_uniform(r, -52, -1); }},
        {"y - 1 log-uniform in +-[2^-53, 1)", 20000, [](Rng &r) { return 1.0 + vrqtest::signed_log_uniform(r, -53, -1); }},
    };
    sweep(vrqtest::kErfcinv, parts, 4, 2640);
}

} // namespace

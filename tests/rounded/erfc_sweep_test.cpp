// The sweep of vrq_erfc, vrq_norm_cdf and vrq_norm_sf against MPFR (CTest
// label "sweep"): with fixed seeds, uniform over the central region,
// log-uniform over every binade from 2^-1074 into the tails, uniform over
// the tails, dense where the results become subnormal and underflow, and
// random bit patterns.  Each argument goes through the public entry point
// and both instances (rounded_check.h); every result must be the correctly
// rounded value, and the accurate path's rounding test must never fail.
// The fast path's failures are counted and printed.  VRQ_SWEEP_SCALE=<f>
// multiplies every count.
#include "draws.h"
#include "rounded_check.h"

#include "support/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <vector>

namespace {

using vrqtest::Checker;
using vrqtest::from_bits;
using vrqtest::Rng;
using u64 = std::uint64_t;

using Part = vrqtest::SweepPart;
using vrqtest::sweep_count;

void sweep(const vrqtest::Routine &routine, const std::vector<Part> &parts, u64 seed)
{
    long total = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        Rng r(seed + p);
        Checker c(routine, parts[p].name);
        const unsigned long long before = vrq_test_erfc_fast_fails, before1 = vrq_test_erfc_fast1_fails,
                                 before0 = vrq_test_erfc_central_fails;
        const long n = sweep_count(parts[p].n);
        for (long i = 0; i < n; ++i)
            c(parts[p].gen(r));
        c.finish();
        std::cout << "[ info     ]   rounding tests failed: central level " << (vrq_test_erfc_central_fails - before0)
                  << ", first level " << (vrq_test_erfc_fast1_fails - before1)
                  << ", double-double level " << (vrq_test_erfc_fast_fails - before) << " times in "
                  << (c.fma ? 2 * n : n) << " calls\n";
        total += n;
    }
    std::cout << "[ info     ] " << routine.name << ": " << total << " arguments in all\n";
    EXPECT_EQ(vrq_test_erfc_accurate_fails, 0u) << "the accurate path's rounding test failed";
}

TEST(RoundedErfcSweep, Erfc)
{
    sweep(vrqtest::kErfc,
          {
              {"uniform x in [-6, 6]", 300000, [](Rng &r) { return r.uniform(-6.0, 6.0); }},
              {"uniform x in [-2, 2]", 150000, [](Rng &r) { return r.uniform(-2.0, 2.0); }},
              {"log-uniform |x| in [2^-1074, 32)", 250000,
               [](Rng &r) { return vrqtest::signed_log_uniform(r, -1074, 4); }},
              {"log-uniform |x| in [2^-60, 32)", 150000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -60, 4); }},
              {"uniform x in [2, 27.3] (tail)", 150000, [](Rng &r) { return r.uniform(2.0, 27.3); }},
              {"uniform x in [26.4, 27.3] (subnormal, underflow)", 40000, [](Rng &r) { return r.uniform(26.4, 27.3); }},
              {"random bit patterns", 20000, [](Rng &r) { return from_bits(r.bits()); }},
          },
          2560);
}

TEST(RoundedErfcSweep, NormCdf)
{
    sweep(vrqtest::kCdf,
          {
              {"uniform x in [-8.3, 8.3]", 300000, [](Rng &r) { return r.uniform(-8.3, 8.3); }},
              {"uniform x in [-2, 2]", 150000, [](Rng &r) { return r.uniform(-2.0, 2.0); }},
              {"log-uniform |x| in [2^-1074, 64)", 250000,
               [](Rng &r) { return vrqtest::signed_log_uniform(r, -1074, 5); }},
              {"log-uniform |x| in [2^-60, 64)", 150000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -60, 5); }},
              {"uniform x in [-38.6, -2] (tail)", 150000, [](Rng &r) { return r.uniform(-38.6, -2.0); }},
              {"uniform x in [-38.6, -37.4] (subnormal, underflow)", 40000,
               [](Rng &r) { return r.uniform(-38.6, -37.4); }},
              {"random bit patterns", 20000, [](Rng &r) { return from_bits(r.bits()); }},
          },
          2570);
}

// vrq_norm_sf is vrq_norm_cdf at -x: a smaller sweep of its own entry.
TEST(RoundedErfcSweep, NormSf)
{
    sweep(vrqtest::kSf,
          {
              {"uniform x in [-8.3, 38.6]", 100000, [](Rng &r) { return r.uniform(-8.3, 38.6); }},
              {"log-uniform |x| in [2^-60, 64)", 50000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -60, 5); }},
          },
          2580);
}

} // namespace

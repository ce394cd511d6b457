// The sweep of vrq_erf against MPFR (CTest label "sweep"): 1.2 10^6
// arguments with fixed seeds, log-uniform over every binade from 2^-1074,
// uniform over the tables' range, dense near the threshold where erf
// becomes 1, subnormal arguments and random bit patterns.  Each argument
// goes through the public entry point and both instances
// (rounded_check.h); every result must be the correctly rounded value, and
// the accurate path's rounding test must never fail.  VRQ_SWEEP_SCALE=<f>
// multiplies every count.
#include "draws.h"
#include "rounded_check.h"

#include "rounded/erf_table.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace {

using vrqtest::Checker;
using vrqtest::from_bits;
using vrqtest::Rng;
using u64 = std::uint64_t;

using Part = vrqtest::SweepPart;
using vrqtest::sweep_count;

TEST(RoundedErfSweep, Erf)
{
    const Part parts[] = {
        {"log-uniform |x| in [2^-1074, 8)", 400000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -1074, 2); }},
        {"log-uniform |x| in [2^-40, 8)", 200000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -40, 2); }},
        {"uniform x in [-6, 6]", 300000, [](Rng &r) { return r.uniform(-6.0, 6.0); }},
        {"uniform x in [-2, 2]", 200000, [](Rng &r) { return r.uniform(-2.0, 2.0); }},
        {"erf becoming 1: threshold +- 2^20 ulps", 50000,
         [](Rng &r) {
             return from_bits(vrqtest::to_bits(vrq::rounded::erf_table::kErfOneFrom) +
                              static_cast<u64>(r.integer(-1048576, 1048576)));
         }},
        {"subnormal x", 25000, [](Rng &r) { return from_bits(r.bits() & 0x800fffffffffffffULL); }},
        {"random bit patterns", 25000, [](Rng &r) { return from_bits(r.bits()); }},
    };
    long total = 0;
    for (int p = 0; p < 7; ++p) {
        Rng r(2540 + static_cast<u64>(p));
        Checker c(vrqtest::kErf, parts[p].name);
        const unsigned long long before = vrq_test_erf_fast_fails;
        const long n = sweep_count(parts[p].n);
        for (long i = 0; i < n; ++i)
            c(parts[p].gen(r));
        c.finish();
        std::cout << "[ info     ]   fast path's rounding test failed " << (vrq_test_erf_fast_fails - before)
                  << " times in " << (c.fma ? 2 * n : n) << " calls\n";
        total += n;
    }
    std::cout << "[ info     ] vrq_erf: " << total << " arguments in all\n";
    EXPECT_EQ(vrq_test_erf_accurate_fails, 0u) << "the accurate path's rounding test failed";
}

} // namespace

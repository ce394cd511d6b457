// Sweeps of vrq_norm_pdf and vrq_norm_log_pdf against MPFR (CTest label
// "sweep"): at least 10^6 arguments per routine with fixed seeds, uniform
// and log-uniform magnitudes, random bit patterns, dense sampling of the
// subnormal band and zero threshold of phi and of the midpoint family of
// ln phi.  Each argument goes through the public entry point and both
// instances (rounded_check.h); every result must be the correctly rounded
// value.  The rates of failed rounding tests (the fast path's, and the
// accurate path's, which must be 0) are printed.  VRQ_SWEEP_SCALE=<factor>
// in the environment multiplies every count.
#include "draws.h"
#include "rounded_check.h"

#include "rounded/norm_consts.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace {

using vrqtest::Checker;
using vrqtest::from_bits;
using vrqtest::log_uniform;
using vrqtest::Rng;
using u64 = std::uint64_t;

using Part = vrqtest::SweepPart;
using vrqtest::sweep_count;

void sweep(const vrqtest::Routine &routine, const Part *parts, int nparts, u64 seed,
           unsigned long long &fast_fails, unsigned long long *accurate_fails)
{
    long total = 0;
    for (int p = 0; p < nparts; ++p) {
        Rng r(seed + static_cast<u64>(p));
        Checker c(routine, parts[p].name);
        const unsigned long long before = fast_fails;
        const long n = sweep_count(parts[p].n);
        for (long i = 0; i < n; ++i)
            c(parts[p].gen(r));
        c.finish();
        // fast_fails counts the test build's calls: one or two per argument
        const long calls = c.fma ? 2 * n : n;
        std::cout << "[ info     ]   fast path's rounding test failed " << (fast_fails - before) << " times in "
                  << calls << " calls\n";
        total += n;
    }
    std::cout << "[ info     ] " << routine.name << ": " << total << " arguments in all\n";
    if (accurate_fails != nullptr) {
        EXPECT_EQ(*accurate_fails, 0u) << "the accurate path's rounding test failed";
    }
}

TEST(RoundedNormSweep, Pdf)
{
    const Part parts[] = {
        {"uniform |x| in [0, 38.6)", 300000, [](Rng &r) { return vrqtest::signed_uniform(r, 0.0, 38.6); }},
        {"uniform x in [-3, 3]", 200000, [](Rng &r) { return r.uniform(-3.0, 3.0); }},
        {"log-uniform |x| in [2^-80, 2^6)", 200000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -80, 5); }},
        {"subnormal band [37.6, 38.59]", 200000, [](Rng &r) { return r.uniform(37.6, 38.59); }},
        {"zero threshold +- 2^20 ulps", 50000,
         [](Rng &r) {
             return from_bits(vrqtest::to_bits(vrq::rounded::kPdfZeroFrom) + static_cast<u64>(r.integer(-1048576, 1048576)));
         }},
        {"random bit patterns", 50000, [](Rng &r) { return from_bits(r.bits()); }},
    };
    sweep(vrqtest::kPdf, parts, 6, 2510, vrq_test_pdf_fast_fails, &vrq_test_pdf_accurate_fails);
}

TEST(RoundedNormSweep, LogPdf)
{
    const Part parts[] = {
        {"uniform x in [-40, 40]", 250000, [](Rng &r) { return r.uniform(-40.0, 40.0); }},
        {"log-uniform |x| in [2^-80, 2^512)", 300000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -80, 511); }},
        {"random bit patterns", 150000, [](Rng &r) { return from_bits(r.bits()); }},
        {"midpoint family m 2^j, m odd, m^2 of 54 bits", 200000,
         [](Rng &r) {
             return vrqtest::midpoint_family(r, -60, 484);
         }},
        {"near the midpoint family: m 2^j +- a few ulps", 100000,
         [](Rng &r) {
             const double x = vrqtest::midpoint_family(r, -60, 484);
             return from_bits(vrqtest::to_bits(x) + static_cast<u64>(r.integer(-3, 3)));
         }},
        {"x of few bits: k 2^j, k < 2^20", 50000,
         [](Rng &r) { return vrqtest::scaled_integer(r, 1, 1 << 20, -40, 490); }},
    };
    sweep(vrqtest::kLogPdf, parts, 6, 2520, vrq_test_log_pdf_fast_fails, nullptr);
}

} // namespace

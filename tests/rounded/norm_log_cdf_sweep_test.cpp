// The sweep of vrq_norm_log_cdf and vrq_norm_log_sf against MPFR (CTest
// label "sweep"): with fixed seeds, uniform over the central region and the
// lower tail, log-uniform over every binade from 2^-1074 and over the far
// tail to the -inf threshold, uniform over the upper tail where the result
// is tiny, dense where it becomes a negative subnormal and -0, the far
// tail's midpoint family, and random bit patterns.  Each argument goes
// through the public entry point and both instances (rounded_check.h);
// every result must be the correctly rounded value, and the accurate path's
// rounding test must never fail.  The fast path's failures are counted and
// printed.  VRQ_SWEEP_SCALE=<f> multiplies every count.
#include "draws.h"
#include "rounded_check.h"

#include "support/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vrqtest::from_bits;
using vrqtest::Rng;
using u64 = std::uint64_t;

using Part = vrqtest::SweepPart;

void sweep(const vrqtest::Routine &routine, const std::vector<Part> &parts, u64 seed)
{
    vrqtest::sweep_two_levels(routine, parts, seed, vrq_test_log_cdf_fast1_fails, vrq_test_log_cdf_fast_fails, "last fast level",
                              vrq_test_log_cdf_accurate_fails);
}

// The oracle's erfc costs about 2 ms per argument in the tails (MPFR's erfc
// at 320 bits for z near 27) against 50 to 80 us elsewhere: the tails get
// fewer arguments, and the parts are split into tests of under a minute.
TEST(RoundedLogCdfSweep, LogCdfCentral)
{
    sweep(vrqtest::kLogCdf,
          {
              {"uniform x in [-2, 2]", 335000, [](Rng &r) { return r.uniform(-2.0, 2.0); }},
              {"uniform x in [2, 8.3]", 50000, [](Rng &r) { return r.uniform(2.0, 8.3); }},
              {"random bit patterns", 20000, [](Rng &r) { return from_bits(r.bits()); }},
          },
          2600);
}

TEST(RoundedLogCdfSweep, LogCdfSmallAndFar)
{
    sweep(vrqtest::kLogCdf,
          {
              {"log-uniform |x| in [2^-1074, 64)", 100000,
               [](Rng &r) { return vrqtest::signed_log_uniform(r, -1074, 5); }},
              {"log-uniform |x| in [2^-60, 64)", 200000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -60, 5); }},
              {"log-uniform -x in [32, 2^512) (far tail)", 200000,
               [](Rng &r) { return -vrqtest::log_uniform(r, 5, 511); }},
              {"log-uniform -x in [32, 2^64)", 50000, [](Rng &r) { return -vrqtest::log_uniform(r, 5, 63); }},
              {"midpoint family, -x = m 2^e, e in [-21, 484]", 20000,
               [](Rng &r) { return -vrqtest::midpoint_family(r, -21, 484); }},
          },
          2610);
}

TEST(RoundedLogCdfSweep, LogCdfTails)
{
    sweep(vrqtest::kLogCdf,
          {
              {"uniform x in [-40, 8.3]", 12000, [](Rng &r) { return r.uniform(-40.0, 8.3); }},
              {"uniform x in [-37.5, -2] (tail)", 10000, [](Rng &r) { return r.uniform(-37.5, -2.0); }},
              {"uniform x in [8.3, 38.6] (tiny results)", 5000, [](Rng &r) { return r.uniform(8.3, 38.6); }},
              {"uniform x in [37.4, 38.6] (subnormal, -0)", 3000, [](Rng &r) { return r.uniform(37.4, 38.6); }},
          },
          2620);
}

// vrq_norm_log_sf is vrq_norm_log_cdf at -x: a smaller sweep of its own entry.
TEST(RoundedLogCdfSweep, LogSf)
{
    sweep(vrqtest::kLogSf,
          {
              {"uniform x in [-8.3, 8.3]", 50000, [](Rng &r) { return r.uniform(-8.3, 8.3); }},
              {"log-uniform |x| in [2^-60, 64)", 50000, [](Rng &r) { return vrqtest::signed_log_uniform(r, -60, 5); }},
          },
          2630);
}

} // namespace

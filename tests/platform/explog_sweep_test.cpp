// Long sweeps of vrq_exp and vrq_log against MPFR (CTest label "sweep"):
// random bit patterns, log-uniform magnitudes and dense sampling around the
// overflow, underflow and subnormal borders, about 10^6 arguments per
// function with fixed seeds.  VRQ_SWEEP_SCALE=<factor> in the environment
// multiplies every count (e.g. VRQ_SWEEP_SCALE=100 for a deep run by hand).
// Every result must equal MPFR's correctly rounded value bit for bit.
#include <vrqwuerf/platform.h>

#include "explog_digest.h"
#include "support/compare.h"
#include "support/mpfr_oracle.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace {

using u64 = std::uint64_t;

double scale()
{
    const char *s = std::getenv("VRQ_SWEEP_SCALE");
    if (s == nullptr || *s == '\0')
        return 1.0;
    const double v = std::strtod(s, nullptr);
    return v > 0 ? v : 1.0;
}

long count(long base) { return static_cast<long>(static_cast<double>(base) * scale()); }

using vrqtest::from_bits;
using vrqtest::Rng;
using vrqtest::to_bits;

double ulps_from(double x, long k) { return from_bits(static_cast<u64>(static_cast<long long>(to_bits(x)) + k)); }

void sweep(const char *name, double (*f)(double), double (*ref)(double), long n, u64 seed,
           const std::function<double(Rng &)> &gen)
{
    Rng rng(seed);
    long mismatches = 0;
    for (long i = 0; i < n; ++i) {
        const double x = gen(rng);
        const double want = ref(x);
        const double got = f(x);
        if (!vrqtest::same(want, got)) {
            if (++mismatches <= 10)
                ADD_FAILURE() << name << ": x = " << vrqtest::describe(x) << " gives " << vrqtest::describe(got)
                              << ", correctly rounded " << vrqtest::describe(want);
        }
    }
    std::cout << "[ info     ] " << name << ": " << n << " arguments, " << mismatches << " mismatches\n";
    EXPECT_EQ(mismatches, 0);
}

constexpr double kExpMaxFinite = 0x1.62e42fefa39efp+9;
constexpr double kExpMinNonZero = -0x1.74910d52d3051p+9;
constexpr double kExpMinNormal = -0x1.6232bdd7abcd2p+9;

// ---------------------------------------------------------------- exp ----

TEST(CrExpSweep, RandomBitPatterns)
{
    sweep("exp random bits", vrq_exp, vrqacc::exp_rn, count(300000), 101,
          [](Rng &r) { return from_bits(r.bits()); });
}

TEST(CrExpSweep, UniformWholeRange)
{
    sweep("exp uniform [-746, 710]", vrq_exp, vrqacc::exp_rn, count(200000), 102,
          [](Rng &r) { return r.uniform(-746.0, 710.0); });
}

TEST(CrExpSweep, LogUniformMagnitudes)
{
    // |x| = m 2^k, k uniform in [-60, 9], both signs
    sweep("exp log-uniform |x| in [2^-60, 2^10)", vrq_exp, vrqacc::exp_rn, count(200000), 103,
          [](Rng &r) {
              const double sign = r.sign(), m = 1.0 + r.u01();
              return sign * std::ldexp(m, static_cast<int>(r.integer(-60, 9)));
          });
}

TEST(CrExpSweep, OverflowBorder)
{
    sweep("exp overflow border", vrq_exp, vrqacc::exp_rn, count(100000), 104, [](Rng &r) {
        if (r.bits() & 1)
            return ulps_from(kExpMaxFinite, r.integer(-(1L << 20), 1L << 10));
        return r.uniform(705.0, 710.0);
    });
}

TEST(CrExpSweep, SubnormalResults)
{
    sweep("exp subnormal results [-745.2, -708.3]", vrq_exp, vrqacc::exp_rn, count(100000), 105,
          [](Rng &r) { return r.uniform(-745.2, -708.3); });
}

TEST(CrExpSweep, UnderflowBorders)
{
    sweep("exp underflow borders", vrq_exp, vrqacc::exp_rn, count(50000), 106, [](Rng &r) {
        const u64 which = r.bits() % 3;
        if (which == 0)
            return ulps_from(kExpMinNonZero, r.integer(-(1L << 12), 1L << 22));
        if (which == 1)
            return ulps_from(kExpMinNormal, r.integer(-(1L << 22), 1L << 22));
        return r.uniform(-745.2, -744.0);
    });
}

TEST(CrExpSweep, ReductionBoundaries)
{
    // x next to k ln(2)/512, where the table index changes, and tiny |x|
    sweep("exp near k ln2/512 and tiny x", vrq_exp, vrqacc::exp_rn, count(50000), 107, [](Rng &r) {
        if (r.bits() % 4 == 0)
        {
            const double sign = r.sign(), m = 1.0 + r.u01();
            return sign * std::ldexp(m, static_cast<int>(r.integer(-60, -40)));
        }
        const double k = static_cast<double>(r.integer(-550000, 520000));
        const double x = k * 0x1.62e42fefa39efp-10; // k ln(2)/512, rounded
        return ulps_from(x, r.integer(-1000, 1000));
    });
}

// ---------------------------------------------------------------- log ----

TEST(CrLogSweep, RandomBitPatterns)
{
    sweep("log random bits", vrq_log, vrqacc::log_rn, count(300000), 201,
          [](Rng &r) { return from_bits(r.bits()); });
}

TEST(CrLogSweep, LogUniformWholeRange)
{
    // x = m 2^k, k uniform over every binade of normal numbers
    sweep("log log-uniform normal range", vrq_log, vrqacc::log_rn, count(250000), 202,
          [](Rng &r) {
              const double m = 1.0 + r.u01();
              return std::ldexp(m, static_cast<int>(r.integer(-1022, 1023)));
          });
}

TEST(CrLogSweep, SubnormalArguments)
{
    sweep("log subnormal arguments", vrq_log, vrqacc::log_rn, count(100000), 203, [](Rng &r) {
        const u64 m = r.bits() & 0x000fffffffffffffULL;
        const int shift = static_cast<int>(r.integer(0, 51)); // spread the magnitudes
        const u64 b = m >> shift;
        return from_bits(b == 0 ? 1 : b);
    });
}

TEST(CrLogSweep, NearOne)
{
    sweep("log near 1", vrq_log, vrqacc::log_rn, count(150000), 204, [](Rng &r) {
        const int k = static_cast<int>(r.integer(1, 53));
        return 1.0 + r.uniform(-1.0, 1.0) * std::ldexp(1.0, -k);
    });
}

TEST(CrLogSweep, UniformSmallRange)
{
    sweep("log uniform (0, 10]", vrq_log, vrqacc::log_rn, count(100000), 205,
          [](Rng &r) { return 10.0 - 10.0 * r.u01(); });
}

TEST(CrLogSweep, RangeExtremes)
{
    sweep("log near DBL_MAX and DBL_MIN", vrq_log, vrqacc::log_rn, count(50000), 206, [](Rng &r) {
        if (r.bits() & 1)
            return from_bits(0x7fefffffffffffffULL - (r.bits() % (1ULL << 24)));
        return from_bits(0x0010000000000000ULL + (r.bits() % (1ULL << 24)) - (1ULL << 23));
    });
}

TEST(CrLogSweep, ReductionBoundaries)
{
    // y next to the table's interval ends (multiples of 2^-10 below 1, of
    // 2^-9 above 1) and next to the reduction border 0x1.6ap-1 / 0x1.6ap+0,
    // in random binades
    sweep("log near table boundaries", vrq_log, vrqacc::log_rn, count(50000), 207, [](Rng &r) {
        double y;
        const u64 w = r.bits() % 3;
        if (w == 0)
            y = 0x1.6ap-1 + static_cast<double>(r.integer(0, 300)) * 0x1p-10;
        else if (w == 1)
            y = 1.0 + static_cast<double>(r.integer(0, 212)) * 0x1p-9;
        else
            y = (r.bits() & 1) ? 0x1.6ap+0 : 0x1.6a09e667f3bccp+0;
        const double m = ulps_from(y, r.integer(-300, 300));
        return std::ldexp(m, static_cast<int>(r.integer(-1000, 1000)));
    });
}

// ------------------------------------------------------------- digest ----

// The digests of explog_digest.h's 2^20 arguments per function: those of the
// correctly rounded values (MPFR), which every build must reproduce; compare
// them with tests/platform/explog_digest_main.cpp on builds without MPFR.
constexpr std::uint64_t kExpDigest = 0x57be69d394b1ae41ULL;
constexpr std::uint64_t kLogDigest = 0x46ed5a67fb8db294ULL;

TEST(CrExpLogDigest, MatchesMpfrAndReference)
{
    const vrqdigest::Digest ref = vrqdigest::compute(vrqacc::exp_rn, vrqacc::log_rn, 1L << 20);
    const vrqdigest::Digest got = vrqdigest::compute(vrq_exp, vrq_log, 1L << 20);
    std::printf("[ info     ] digests: vrq_exp %016llx, vrq_log %016llx\n",
                static_cast<unsigned long long>(got.exp_results), static_cast<unsigned long long>(got.log_results));
    EXPECT_EQ(ref.exp_results, kExpDigest);
    EXPECT_EQ(ref.log_results, kLogDigest);
    EXPECT_EQ(got.exp_results, kExpDigest);
    EXPECT_EQ(got.log_results, kLogDigest);
}

} // namespace

// Special and boundary arguments of vrq_exp, vrq_log and vrq_half: the IEEE
// special values, the overflow and underflow thresholds of exp, subnormal
// arguments and results, arguments next to 1 and the extremes of the
// binary64 range.  Expected values are written out where they are exact and
// otherwise taken from MPFR; comparisons are bit for bit (a NaN matches any
// NaN, but the sign of a zero must match).
#include <vrqwuerf/platform.h>

#include "support/compare.h"
#include "support/mpfr_oracle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kSNaN = std::numeric_limits<double>::signaling_NaN();
constexpr double kMinSub = 0x1p-1074;
constexpr double kMinNormal = 0x1p-1022;
constexpr double kMax = 0x1.fffffffffffffp+1023;

double bits(std::uint64_t b) { return std::bit_cast<double>(b); }
double next_up(double x) { return std::nextafter(x, kInf); }
double next_down(double x) { return std::nextafter(x, -kInf); }

// exp: largest x with a finite result, most negative x with a non-zero result.
constexpr double kExpMaxFinite = 0x1.62e42fefa39efp+9;   // 709.782712893384
constexpr double kExpMinNonZero = -0x1.74910d52d3051p+9; // -745.1332191019411
// Where e^x crosses 2^-1022 (results below are subnormal).
constexpr double kExpMinNormal = -0x1.6232bdd7abcd2p+9;  // -708.3964185322641

#define EXPECT_BITS(expected, got, what)                                                            \
    EXPECT_TRUE(vrqtest::same((expected), (got)))                                                    \
        << what << ": got " << vrqtest::describe(got) << ", expected " << vrqtest::describe(expected)

TEST(CrExpSpecial, ExactValues)
{
    EXPECT_BITS(1.0, vrq_exp(0.0), "exp(+0)");
    EXPECT_BITS(1.0, vrq_exp(-0.0), "exp(-0)");
    EXPECT_BITS(kInf, vrq_exp(kInf), "exp(+inf)");
    EXPECT_BITS(0.0, vrq_exp(-kInf), "exp(-inf)");
    EXPECT_FALSE(std::signbit(vrq_exp(-kInf)));
    EXPECT_TRUE(std::isnan(vrq_exp(kNaN)));
    EXPECT_TRUE(std::isnan(vrq_exp(-kNaN)));
    EXPECT_TRUE(std::isnan(vrq_exp(kSNaN)));
    // a quiet NaN comes back (the signalling one is quieted)
    EXPECT_NE(std::bit_cast<std::uint64_t>(vrq_exp(kSNaN)) & 0x0008000000000000ULL, 0u);
    // tiny arguments
    EXPECT_BITS(1.0, vrq_exp(kMinSub), "exp(2^-1074)");
    EXPECT_BITS(1.0, vrq_exp(-kMinSub), "exp(-2^-1074)");
    EXPECT_BITS(1.0, vrq_exp(kMinNormal), "exp(2^-1022)");
    EXPECT_BITS(1.0, vrq_exp(0x1p-54), "exp(2^-54)");
    EXPECT_BITS(1.0, vrq_exp(-0x1p-54), "exp(-2^-54)");
    // e^(2^-53) = 1 + 2^-53 + 2^-107 + ... lies just above the midpoint
    EXPECT_BITS(0x1.0000000000001p+0, vrq_exp(0x1p-53), "exp(2^-53)");
    // e^(-2^-53) = 1 - 2^-53 + 2^-107 - ... is next to 1 - 2^-53
    EXPECT_BITS(0x1.fffffffffffffp-1, vrq_exp(-0x1p-53), "exp(-2^-53)");
    // overflow
    EXPECT_TRUE(std::isfinite(vrq_exp(kExpMaxFinite)));
    EXPECT_BITS(kInf, vrq_exp(next_up(kExpMaxFinite)), "exp(next above max finite)");
    EXPECT_BITS(kInf, vrq_exp(710.0), "exp(710)");
    EXPECT_BITS(kInf, vrq_exp(kMax), "exp(DBL_MAX)");
    // underflow to zero
    EXPECT_BITS(kMinSub, vrq_exp(kExpMinNonZero), "exp(most negative x with non-zero result)");
    EXPECT_BITS(0.0, vrq_exp(next_down(kExpMinNonZero)), "exp(below it)");
    EXPECT_BITS(0.0, vrq_exp(-746.0), "exp(-746)");
    EXPECT_BITS(0.0, vrq_exp(-1000.0), "exp(-1000)");
    EXPECT_BITS(0.0, vrq_exp(-kMax), "exp(-DBL_MAX)");
    EXPECT_FALSE(std::signbit(vrq_exp(-kMax)));
}

TEST(CrExpSpecial, BordersAgainstMpfr)
{
    const double xs[] = {
        1.0, -1.0, 0.5, 2.0, 10.0, -10.0, 0x1p-30, -0x1p-30, 0x1p-52, -0x1p-52,
        511.99999999999994, 512.0, -512.0, -511.99999999999994,
        kExpMaxFinite, next_down(kExpMaxFinite), next_down(next_down(kExpMaxFinite)),
        709.0, 709.78, 0x1.62e42fefa39eep+9, 0x1.62e42fefa3000p+9,
        kExpMinNormal, next_up(kExpMinNormal), next_down(kExpMinNormal),
        -708.0, -708.4, -708.5, -720.0, -730.0, -740.0, -744.0, -745.0, -745.1,
        kExpMinNonZero, next_up(kExpMinNonZero), next_up(next_up(kExpMinNonZero)),
        -0x1.74385446d71c3p+9, -0x1.74385446d71c4p+9, // e^x near 2^-1074 * 1.5
        -0x1.7432f4a84fa74p+9, -0x1.72b7f7ba28c72p+9,
        -0x1.628b76e3a7b61p+9, -0x1.628b76e3a7b60p+9, // near the smallest normal
        // 1024 ln 2 and -1022 ln 2 rounded
        0x1.62e42fefa39efp+9, -0x1.6232bdd7abcd2p+9, -0x1.6232bdd7abcd3p+9,
    };
    for (double x : xs) {
        const double want = vrqacc::exp_rn(x);
        EXPECT_BITS(want, vrq_exp(x), "exp(" << vrqtest::describe(x) << ")");
    }
    // where the main path hands over to the special one (|k| = 522000,
    // |x| ~ 706.7) and where the table index wraps
    for (long k : {-522001L, -522000L, -521999L, 521999L, 522000L, 522001L, -512L, -511L, 511L, 512L, 1L, -1L}) {
        const double base = static_cast<double>(k) * 0x1.62e42fefa39efp-10;
        for (double x : {base, next_up(base), next_down(base), base + 0x1p-11, base - 0x1p-11})
            EXPECT_BITS(vrqacc::exp_rn(x), vrq_exp(x), "exp(" << vrqtest::describe(x) << ")");
    }
    // every subnormal quantum from 2^-1074 up to 2^-1060 is reachable
    for (int k = 0; k < 200; ++k) {
        const double x = kExpMinNonZero + k * 0x1p-44;
        EXPECT_BITS(vrqacc::exp_rn(x), vrq_exp(x), "exp(" << vrqtest::describe(x) << ")");
    }
}

TEST(CrExpSpecial, SubnormalResultsRoundOnce)
{
    // Results between 2^-1074 and 2^-1022 are rounded at the subnormal
    // quantum: check a dense run of arguments just below the normal border,
    // where a result first rounded to 53 bits and then to the subnormal grid
    // would differ.
    int checked = 0;
    for (double x = kExpMinNormal; x > kExpMinNormal - 0x1p-38; x = next_down(x), ++checked) {
        EXPECT_BITS(vrqacc::exp_rn(x), vrq_exp(x), "exp(" << vrqtest::describe(x) << ")");
        if (checked > 3000)
            break;
    }
}

TEST(CrLogSpecial, ExactValues)
{
    EXPECT_BITS(-kInf, vrq_log(0.0), "log(+0)");
    EXPECT_BITS(-kInf, vrq_log(-0.0), "log(-0)");
    EXPECT_BITS(kInf, vrq_log(kInf), "log(+inf)");
    EXPECT_TRUE(std::isnan(vrq_log(-kInf)));
    EXPECT_TRUE(std::isnan(vrq_log(-1.0)));
    EXPECT_TRUE(std::isnan(vrq_log(-kMinSub)));
    EXPECT_TRUE(std::isnan(vrq_log(-kMax)));
    EXPECT_TRUE(std::isnan(vrq_log(kNaN)));
    EXPECT_TRUE(std::isnan(vrq_log(-kNaN)));
    EXPECT_TRUE(std::isnan(vrq_log(kSNaN)));
    EXPECT_NE(std::bit_cast<std::uint64_t>(vrq_log(kSNaN)) & 0x0008000000000000ULL, 0u);
    // log(1) is +0, not -0
    EXPECT_EQ(std::bit_cast<std::uint64_t>(vrq_log(1.0)), 0u);
}

TEST(CrLogSpecial, BordersAgainstMpfr)
{
    const double xs[] = {
        2.0, 0.5, 4.0, 0.25, 10.0, 0.1, 3.0, 0x1.5bf0a8b145769p+1, 0x1.5bf0a8b14576ap+1,
        next_up(1.0), next_down(1.0), next_up(next_up(1.0)), next_down(next_down(1.0)),
        1.0 + 0x1p-30, 1.0 - 0x1p-30, 1.0 + 0x1p-9, 1.0 - 0x1p-9, 1.0 + 0x1p-10, 1.0 - 0x1p-10,
        1.0 + 0x1.8p-9, 1.0 - 0x1.8p-10, 0x1.6a09e667f3bccp+0, 0x1.6a09e667f3bcdp+0,
        0x1.6ap-1, next_down(0x1.6ap-1), 0x1.6ap+0, next_down(0x1.6ap+0),
        kMinSub, 2 * kMinSub, 3 * kMinSub, 0x0.fffffffffffffp-1022, 0x0.8p-1022, 0x0.0000000000123p-1022,
        kMinNormal, next_up(kMinNormal), kMax, next_down(kMax), 0x1p+1023, 0x1p-1023,
        0x1p-1000, 0x1p+1000, 0x1.fffffffffffffp-1, 0x1.0000000000001p+1,
    };
    for (double x : xs) {
        const double want = vrqacc::log_rn(x);
        EXPECT_BITS(want, vrq_log(x), "log(" << vrqtest::describe(x) << ")");
    }
    // every power of two
    for (int k = -1074; k <= 1023; ++k) {
        const double x = std::ldexp(1.0, k);
        EXPECT_BITS(vrqacc::log_rn(x), vrq_log(x), "log(2^" << k << ")");
    }
}

TEST(CrHalf, Cases)
{
    // subnormal arguments flush to +0.0 whatever their sign
    EXPECT_EQ(std::bit_cast<std::uint64_t>(vrq_half(kMinSub)), 0u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(vrq_half(-kMinSub)), 0u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(vrq_half(0x0.fffffffffffffp-1022)), 0u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(vrq_half(-0x0.fffffffffffffp-1022)), 0u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(vrq_half(0x0.8p-1022)), 0u);
    // 2^-1022 halves exactly to 2^-1023
    EXPECT_BITS(0x1p-1023, vrq_half(kMinNormal), "half(2^-1022)");
    EXPECT_BITS(-0x1p-1023, vrq_half(-kMinNormal), "half(-2^-1022)");
    // (1 + 2^-52) 2^-1022 halves to 2^-1023 + 2^-1075, halfway between two
    // subnormals: ties to even gives 2^-1023
    EXPECT_BITS(0x1p-1023, vrq_half(0x1.0000000000001p-1022), "half((1+2^-52) 2^-1022)");
    EXPECT_BITS(-0x1p-1023, vrq_half(-0x1.0000000000001p-1022), "half(-(1+2^-52) 2^-1022)");
    // (1 + 3 2^-52) 2^-1022: the tie goes up to the even neighbour
    EXPECT_BITS(bits(0x0008000000000002ULL), vrq_half(0x1.0000000000003p-1022), "half((1+3 2^-52) 2^-1022)");
    // (1 + 2^-51) 2^-1022 halves exactly
    EXPECT_BITS(bits(0x0008000000000001ULL), vrq_half(0x1.0000000000002p-1022), "half((1+2^-51) 2^-1022)");
    // zeros keep their sign
    EXPECT_EQ(std::bit_cast<std::uint64_t>(vrq_half(0.0)), 0u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(vrq_half(-0.0)), 0x8000000000000000ULL);
    // normal values
    EXPECT_BITS(0.5, vrq_half(1.0), "half(1)");
    EXPECT_BITS(-0x1p+1022, vrq_half(-0x1p+1023), "half(-2^1023)");
    EXPECT_BITS(0x1.fffffffffffffp+1022, vrq_half(kMax), "half(DBL_MAX)");
    EXPECT_BITS(0x1p-1022, vrq_half(0x1p-1021), "half(2^-1021)");
    // infinities and NaN pass through
    EXPECT_BITS(kInf, vrq_half(kInf), "half(+inf)");
    EXPECT_BITS(-kInf, vrq_half(-kInf), "half(-inf)");
    EXPECT_TRUE(std::isnan(vrq_half(kNaN)));
    EXPECT_TRUE(std::isnan(vrq_half(-kNaN)));
}

} // namespace

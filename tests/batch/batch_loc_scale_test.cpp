// The array forms of the location/scale routines (vrq_dnorm_batch,
// vrq_pnorm_batch, vrq_qnorm_batch): each element is the scalar routine's result, bit for
// bit, for every flag, with edge and subnormal arguments among random ones;
// a caller in flush-to-zero mode gets the default mode's bits and its own
// mode word back.
#include "platform/fp_mode.h"
#include "support/compare.h"
#include "support/random.h"
#include <vrqwuerf/batch.h>
#include <vrqwuerf/rounded.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Compares array results with one-at-a-time scalar calls made on the same inputs, so the scalar
// routines serve as the reference and no stored expected values are needed. The first test builds
// the inputs afresh for each location/scale pair, then covers the quantile with plain and with
// logarithmic probabilities. The second test instead compares the array calls with themselves,
// before and after the processor's flush bits are set, through a small per-architecture pair of
// mode accessors.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The random points are placed in units of sigma, so each pair sees z from -40 to 12, mostly the
// lower tail. Degenerate pairs collapse them: sigma = 0 makes each one equal mu, and an infinite
// sigma sends them to infinity.
std::vector<double> arguments(std::uint64_t seed, double mu, double sigma)
{
    vrqtest::Rng r(seed);
    std::vector<double> x = {0.0, -0.0, kInf, -kInf, std::nan(""), mu, 0x1p-1074, -1e308, 1e308};
    for (int i = 0; i < 3000; ++i) {
        const double z = r.uniform(-40.0, 12.0);
        x.push_back(mu + z * sigma);
    }
    return x;
}

struct Params {
    double mu, sigma;
};
// Besides ordinary pairs, these hold a zero, an infinite, a negative and a subnormal sigma and an
// infinite mu, where array and scalar calls must still agree.
const Params kParams[] = {{0.0, 1.0}, {3.5, 0.3}, {-1e10, 7e8}, {1e-300, 1e-305}, {2.0, 0.0}, {0.0, kInf},
                          {kInf, 1.0}, {1.0, -1.0}, {0.0, 0x1p-1060}};

TEST(BatchLocScale, ElementsAreTheScalarRoutines)
{
    std::uint64_t seed = 2901;
    for (const Params &p : kParams) {
        const std::vector<double> x = arguments(seed++, p.mu, p.sigma);
        std::vector<double> out(x.size());
        // The one flag selects the log density for dnorm, but the lower tail for pnorm, whose own
        // log argument stays 0.
        for (int flag = 0; flag <= 1; ++flag) {
            vrq_dnorm_batch(x.data(), p.mu, p.sigma, flag, out.data(), x.size());
            for (std::size_t i = 0; i < x.size(); ++i)
                ASSERT_TRUE(vrqtest::same(vrq_dnorm(x[i], p.mu, p.sigma, flag), out[i]))
                    << "dnorm " << i << " log " << flag;
            vrq_pnorm_batch(x.data(), p.mu, p.sigma, flag, 0, out.data(), x.size());
            for (std::size_t i = 0; i < x.size(); ++i)
                ASSERT_TRUE(vrqtest::same(vrq_pnorm(x[i], p.mu, p.sigma, flag, 0), out[i]))
                    << "pnorm " << i << " lower " << flag;
        }
    }
    vrqtest::Rng r(2950);
    std::vector<double> p = {0.0, 1.0, 0.5, -0.1, 1.5, std::nan(""), 0x1p-1074, 1.0 - 0x1p-53};
    // Odd i gives (1 + u) * 2^-k, spreading p evenly over binary exponents; k above 1022 makes it
    // subnormal.
    for (int i = 0; i < 1000; ++i)
        p.push_back(i % 2 == 0 ? r.u01() : std::ldexp(1.0 + r.u01(), -static_cast<int>(r.integer(1, 1070))));
    std::vector<double> out(p.size());
    for (const Params &q : kParams) {
        for (int lower = 0; lower <= 1; ++lower) {
            vrq_qnorm_batch(p.data(), q.mu, q.sigma, lower, 0, out.data(), p.size());
            for (std::size_t i = 0; i < p.size(); ++i)
                ASSERT_TRUE(vrqtest::same(vrq_qnorm(p[i], q.mu, q.sigma, lower, 0), out[i]))
                    << "qnorm " << i << " lower " << lower;
        }
    }
    /* log_p = 1: p as L = ln p, its edges (0, -0, -inf, > 0, NaN) and L
     * down to -DBL_MAX */
    std::vector<double> L = {0.0, -0.0, -HUGE_VAL, 0.5, std::nan(""), -0x1.62e42fefa39efp-1, -1.7976931348623157e308};
    // The exponent stops at 709 because exp overflows just above 709.78; e^709 is about 8.2e307,
    // still finite.
    for (int i = 0; i < 600; ++i)
        L.push_back(-std::exp(r.uniform(-744.0, 709.0)));
    out.resize(L.size());
    for (const Params &q : kParams) {
        for (int lower = 0; lower <= 1; ++lower) {
            vrq_qnorm_batch(L.data(), q.mu, q.sigma, lower, 1, out.data(), L.size());
            for (std::size_t i = 0; i < L.size(); ++i)
                ASSERT_TRUE(vrqtest::same(vrq_qnorm(L[i], q.mu, q.sigma, lower, 1), out[i]))
                    << "qnorm log_p " << i << " lower " << lower;
        }
    }
    std::vector<double> none(1, 1.0);
    vrq_dnorm_batch(nullptr, 0.0, 1.0, 0, none.data(), 0); /* n = 0 touches nothing */
    EXPECT_EQ(none[0], 1.0);
}

#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
constexpr std::uint32_t kFlushBits = 0x8040u; // FTZ and DAZ
std::uint64_t mode_word() { return vrq_fp_read_mxcsr(); }
// MXCSR is 32 bits wide; the 64-bit type lets the test below serve both architectures.
void set_mode_word(std::uint64_t w) { vrq_fp_write_mxcsr(static_cast<std::uint32_t>(w)); }
#else
constexpr std::uint64_t kFlushBits = 1u << 24; // FZ
std::uint64_t mode_word() { return vrq_fp_read_fpcr(); }
void set_mode_word(std::uint64_t w) { vrq_fp_write_fpcr(w); }
#endif

TEST(BatchLocScale, FlushToZeroCallerGetsDefaultBitsAndItsModeBack)
{
    // subnormal results (huge sigma, far tail) and subnormal arguments
    const std::vector<double> x = {-37.8e3, -38.0e3, 37.9e3, 0x1p-1070, -0x1p-1060, 1e-310, 0.0};
    // With sigma = 1e3, x = -37.8e3 is z = -37.8, whose density and lower tail are both below the
    // smallest normal double.
    const double mu = 0.0, sigma = 1e3;
    // Kinds 0 and 1 are the density and its log; 2 and 3 are the upper and lower tail.
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<double> want(x.size()), got(x.size());
        auto call = [&](double *out) {
            if (kind < 2)
                vrq_dnorm_batch(x.data(), mu, sigma, kind, out, x.size());
            else
                vrq_pnorm_batch(x.data(), mu, sigma, kind - 2, 0, out, x.size());
        };
        // The reference must be computed before the flush bits are set.
        call(want.data());
        const std::uint64_t saved = mode_word();
        set_mode_word(saved | kFlushBits);
        const std::uint64_t caller = mode_word();
        call(got.data());
        const std::uint64_t after = mode_word();
        // Restored ahead of the checks, so that they compare subnormals in the original mode.
        set_mode_word(saved);
        EXPECT_EQ(after, caller);
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_TRUE(vrqtest::same(want[i], got[i])) << "kind " << kind << ", argument " << x[i];
    }
}
#endif

} // namespace

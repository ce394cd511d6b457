// The floating-point mode rule at the array calls: a call made with
// flush-to-zero and denormals-are-zero set (as programs built with fast math
// run) gives the default mode's bits, and the caller's mode word, exception
// flags included, is what it was before the call.
#include "platform/fp_mode.h"
#include "support/vectors.h"
#include <vrqwuerf/batch.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kFlushBits = 0x8040u; // FTZ and DAZ
std::uint64_t mode_word() { return vrq_fp_read_mxcsr(); }
void set_mode_word(std::uint64_t w) { vrq_fp_write_mxcsr(static_cast<std::uint32_t>(w)); }
#elif defined(__aarch64__)
constexpr std::uint64_t kFlushBits = 1u << 24; // FZ
std::uint64_t mode_word() { return vrq_fp_read_fpcr(); }
void set_mode_word(std::uint64_t w) { vrq_fp_write_fpcr(w); }
#endif

#if defined(__x86_64__) || defined(__aarch64__)
TEST(BatchMode, FlushToZeroCallerGetsDefaultBitsAndItsModeBack)
{
    // Arguments whose results or intermediate values are subnormal, and
    // subnormal arguments.
    const std::vector<double> x = {-740.0, -745.1, -708.5, 26.6, 26.55, -37.6, -37.55, 0x1p-1070,
                                   -0x1p-1060, 0x1.8p-1030, 1e-310, -38.4, 0.3, -5.0};
    using Call = void (*)(const double *, double *, std::size_t);
    const Call calls[] = {vrq_exp_batch, vrq_log_batch, nd_erfc_batch, nd_cdf_batch, nd_erf_batch,
                          nd_log1p_batch, nd_quantile_batch};
    for (Call call : calls) {
        std::vector<double> want(x.size()), got(x.size());
        call(x.data(), want.data(), x.size());

        const std::uint64_t saved = mode_word();
        set_mode_word(saved | kFlushBits);
        const std::uint64_t caller = mode_word();
        call(x.data(), got.data(), x.size());
        const std::uint64_t after = mode_word();
        set_mode_word(saved);

        EXPECT_EQ(after, caller);
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_TRUE(vrqtest::bits_match(vrqtest::to_bits(want[i]), vrqtest::to_bits(got[i])))
                << "argument " << x[i] << ": " << vrqtest::hex_of(want[i]) << " vs "
                << vrqtest::hex_of(got[i]);
    }
}
#endif

} // namespace

// The inverse Gaussian distribution function against the reference bit
// patterns: every line must match (an expected NaN matches any NaN).
#include <vrqwuerf/kernel.h>

#include "support/vectors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(IgCdfVectors, EveryLineMatchesBitForBit)
{
    const auto run = [](const std::vector<double> &in) {
        return std::vector<std::uint64_t>{vrqtest::to_bits(ig_cdf(in[0], in[1]))};
    };
    EXPECT_EQ(vrqtest::check_vector_lines("ig_cdf.txt", 2, {false}, run), 0);
}

} // namespace

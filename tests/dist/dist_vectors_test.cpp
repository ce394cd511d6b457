// Interval probability, log-sum-exp and the inverse Gaussian distribution
// function against the reference bit patterns: every line of every file must
// match (an expected NaN matches any NaN).
#include <vrqwuerf/kernel.h>

#include "support/vectors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Routine {
    const char *file;
    std::size_t inputs;
    double (*run)(const double *in);
};

const Routine kRoutines[] = {
    {"nd_cdf_diff.txt", 3, [](const double *in) { return nd_cdf_diff(in[0], in[1], in[2]); }},
    {"nd_logsumexp.txt", 2, [](const double *in) { return nd_logsumexp(in[0], in[1]); }},
    {"ig_cdf.txt", 2, [](const double *in) { return ig_cdf(in[0], in[1]); }},
};

void PrintTo(const Routine &r, std::ostream *os) { *os << r.file; }

class DistVectors : public ::testing::TestWithParam<Routine> {};

TEST_P(DistVectors, EveryLineMatchesBitForBit)
{
    const Routine &r = GetParam();
    const auto run = [&r](const std::vector<double> &in) {
        return std::vector<std::uint64_t>{vrqtest::to_bits(r.run(in.data()))};
    };
    EXPECT_EQ(vrqtest::check_vector_lines(r.file, r.inputs, {false}, run), 0);
}

INSTANTIATE_TEST_SUITE_P(Kernel, DistVectors, ::testing::ValuesIn(kRoutines),
                         [](const auto &info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

} // namespace

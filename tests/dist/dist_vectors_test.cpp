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

using vrqtest::bits_match;
using vrqtest::parse_bits;
using vrqtest::parse_double_bits;
using vrqtest::to_bits;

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
    const auto file = vrqtest::load_vectors(r.file);
    ASSERT_FALSE(file.lines.empty()) << "no data in " << r.file;
    int mismatches = 0;
    for (const auto &line : file.lines) {
        ASSERT_EQ(line.fields.size(), r.inputs + 1) << r.file << ":" << line.line_number;
        double in[3] = {};
        for (std::size_t i = 0; i < r.inputs; ++i)
            in[i] = parse_double_bits(line.fields[i]);
        const std::uint64_t got = to_bits(r.run(in));
        const std::string &expected = line.fields[r.inputs];
        if (!bits_match(parse_bits(expected), got) && ++mismatches <= 10) {
            std::string args;
            for (std::size_t i = 0; i < r.inputs; ++i)
                args += " " + line.fields[i];
            ADD_FAILURE() << r.file << ":" << line.line_number << " inputs" << args
                          << ": expected " << expected << ", got " << vrqtest::hex_bits(got);
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << file.lines.size() << " lines in " << r.file;
}

INSTANTIATE_TEST_SUITE_P(Kernel, DistVectors, ::testing::ValuesIn(kRoutines),
                         [](const auto &info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

} // namespace

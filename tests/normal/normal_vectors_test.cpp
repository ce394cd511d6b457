// The normal-distribution kernel against the reference bit patterns: every
// line of every file must match (an expected NaN matches any NaN).
#include <vrqwuerf/kernel.h>

#include "support/vectors.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vrqtest::to_bits;

// One routine under test: how many input fields a line has, and a function
// from the inputs to the outputs as bit patterns (ints as plain numbers).
struct Routine {
    const char *file;
    std::size_t inputs;
    vrqtest::VectorRun run;
    std::vector<bool> int_outputs; // which output columns are decimal ints
};

std::vector<std::uint64_t> one(double v) { return {to_bits(v)}; }

const std::vector<Routine> &routines()
{
    static const std::vector<Routine> list = {
        {"nd_erf.txt", 1, [](auto &in) { return one(nd_erf(in[0])); }, {false}},
        {"nd_erfc.txt", 1, [](auto &in) { return one(nd_erfc(in[0])); }, {false}},
        {"nd_cdf.txt", 1, [](auto &in) { return one(nd_cdf(in[0])); }, {false}},
        {"nd_quantile.txt", 1, [](auto &in) { return one(nd_quantile(in[0])); }, {false}},
        {"nd_quantile_tail.txt", 1, [](auto &in) { return one(nd_quantile_tail(in[0])); }, {false}},
        {"nd_log1p.txt", 1, [](auto &in) { return one(nd_log1p(in[0])); }, {false}},
        {"nd_log_tails.txt", 1,
         [](auto &in) {
             double lo = 0.0, up = 0.0, de = 0.0;
             const int s = nd_log_tails(in[0], &lo, &up, &de);
             return std::vector<std::uint64_t>{static_cast<std::uint64_t>(s), to_bits(lo),
                                               to_bits(up), to_bits(de)};
         },
         {true, false, false, false}},
        {"nd_mills.txt", 1,
         [](auto &in) {
             double out = 0.0;
             const int s = nd_mills(in[0], &out);
             return std::vector<std::uint64_t>{static_cast<std::uint64_t>(s), to_bits(out)};
         },
         {true, false}},
        {"nd_mills_cf.txt", 1,
         [](auto &in) {
             double out = 0.0;
             const int s = nd_mills_cf(in[0], &out);
             return std::vector<std::uint64_t>{static_cast<std::uint64_t>(s), to_bits(out)};
         },
         {true, false}},
        {"nd_cdf_diff.txt", 3, [](auto &in) { return one(nd_cdf_diff(in[0], in[1], in[2])); }, {false}},
        {"nd_logsumexp.txt", 2, [](auto &in) { return one(nd_logsumexp(in[0], in[1])); }, {false}},
    };
    return list;
}

void PrintTo(const Routine &r, std::ostream *os) { *os << r.file; }

class NormalVectors : public ::testing::TestWithParam<Routine> {};

TEST_P(NormalVectors, EveryLineMatchesBitForBit)
{
    const Routine &r = GetParam();
    EXPECT_EQ(vrqtest::check_vector_lines(r.file, r.inputs, r.int_outputs, r.run), 0);
}

INSTANTIATE_TEST_SUITE_P(Kernel, NormalVectors, ::testing::ValuesIn(routines()),
                         [](const auto &info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

} // namespace

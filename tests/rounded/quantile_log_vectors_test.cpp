// vrq_norm_quantile_log and vrq_norm_isf_log against the reference file
// tests/data/rounded/norm_quantile_log.txt (L and the correctly rounded z as
// bit patterns, written from MPFR by quantile_log_vectors_gen); the isf is
// checked against the negated value.  Needs no MPFR, so cross builds run it
// too; ctest runs it once with the process's choice of instance and once
// with VRQWUERF_ROUNDED_FMA=0.
#include <vrqwuerf/rounded.h>

#include "support/vectors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(RoundedQuantileLogVectors, MatchReference)
{
    std::ifstream in(vrqtest::data_path("rounded/norm_quantile_log.txt"));
    ASSERT_TRUE(in.good()) << "norm_quantile_log.txt missing";
    std::string text;
    int lines = 0, bad = 0, number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream fields(text);
        std::string xs, ys;
        fields >> xs >> ys;
        const double L = vrqtest::parse_double_bits(xs);
        const std::uint64_t want = vrqtest::parse_bits(ys);
        const std::uint64_t got = vrqtest::to_bits(vrq_norm_quantile_log(L));
        const std::uint64_t got_isf = vrqtest::to_bits(-vrq_norm_isf_log(L));
        ++lines;
        if ((!vrqtest::bits_match(want, got) || !vrqtest::bits_match(want, got_isf)) && ++bad <= 10)
            ADD_FAILURE() << "norm_quantile_log.txt:" << number << ": L = " << vrqtest::describe(L) << " gives "
                          << vrqtest::describe(vrqtest::from_bits(got)) << " (isf negated "
                          << vrqtest::describe(vrqtest::from_bits(got_isf)) << "), expected "
                          << vrqtest::describe(vrqtest::from_bits(want));
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(lines, 1500);
}

} // namespace

// vrq_norm_pdf, vrq_norm_log_pdf, vrq_erf, vrq_erfc, vrq_norm_cdf and
// vrq_norm_sf (and vrq_norm_log_cdf, vrq_norm_log_sf against norm_log_cdf.txt)
// against the reference files tests/data/rounded/norm_pdf.txt,
// norm_log_pdf.txt, erf.txt, erfc.txt and norm_cdf.txt (x and the correctly
// rounded result as bit patterns, written from MPFR by norm_vectors_gen and
// checked against the oracle again by rounded_norm_test on the host).  Needs
// no MPFR, so cross builds run it too (aarch64 under qemu-user); ctest runs
// it once with the process's choice of instance and once with
// VRQWUERF_ROUNDED_FMA=0.
#include <vrqwuerf/rounded.h>

#include "support/vectors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks every line of data/rounded/<file>; returns the number of lines.
int check_file(const char *file, double (*f)(double))
{
    std::ifstream in(vrqtest::data_path(std::string("rounded/") + file));
    EXPECT_TRUE(in.good()) << file << " missing";
    std::string text;
    int lines = 0, bad = 0, number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream fields(text);
        std::string xs, ys;
        fields >> xs >> ys;
        const double x = vrqtest::parse_double_bits(xs);
        const std::uint64_t want = vrqtest::parse_bits(ys), got = vrqtest::to_bits(f(x));
        ++lines;
        if (!vrqtest::bits_match(want, got) && ++bad <= 10)
            ADD_FAILURE() << file << ":" << number << ": x = " << vrqtest::describe(x) << " gives "
                          << vrqtest::describe(vrqtest::from_bits(got)) << ", expected "
                          << vrqtest::describe(vrqtest::from_bits(want));
    }
    EXPECT_EQ(bad, 0) << file;
    return lines;
}

TEST(RoundedNormVectors, PdfMatchesReference) { EXPECT_GT(check_file("norm_pdf.txt", vrq_norm_pdf), 2000); }

TEST(RoundedNormVectors, LogPdfMatchesReference)
{
    EXPECT_GT(check_file("norm_log_pdf.txt", vrq_norm_log_pdf), 2000);
}

TEST(RoundedNormVectors, ErfMatchesReference) { EXPECT_GT(check_file("erf.txt", vrq_erf), 2000); }

TEST(RoundedNormVectors, ErfcMatchesReference) { EXPECT_GT(check_file("erfc.txt", vrq_erfc), 2000); }

TEST(RoundedNormVectors, NormCdfMatchesReference)
{
    EXPECT_GT(check_file("norm_cdf.txt", vrq_norm_cdf), 2000);
}

// vrq_norm_sf(x) is Phi(-x): the same file, the arguments negated.
TEST(RoundedNormVectors, NormSfMatchesReference)
{
    EXPECT_GT(check_file("norm_cdf.txt", [](double x) { return vrq_norm_sf(-x); }), 2000);
}

TEST(RoundedNormVectors, NormLogCdfMatchesReference)
{
    EXPECT_GT(check_file("norm_log_cdf.txt", vrq_norm_log_cdf), 2000);
}

// vrq_norm_log_sf(x) is ln Phi(-x): the same file, the arguments negated.
TEST(RoundedNormVectors, NormLogSfMatchesReference)
{
    EXPECT_GT(check_file("norm_log_cdf.txt", [](double x) { return vrq_norm_log_sf(-x); }), 2000);
}

} // namespace

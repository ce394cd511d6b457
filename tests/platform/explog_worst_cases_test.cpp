// vrq_exp and vrq_log on every input of the hard-to-round lists
// (tests/data/worst-cases/exp.wc and log.wc), against MPFR: bit-for-bit
// equality with the correctly rounded value (any NaN matches any NaN).
#include <vrqwuerf/platform.h>

#include "support/mpfr_oracle.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

// The initialisers are positional, and f and ref share a type, as do name and file, so a swapped
// pair still compiles.
struct Fn {
    const char *name;
    const char *file;
    double (*f)(double);
    double (*ref)(double);
    double (*ref_via)(double, int, bool *);
};

void check_file(const Fn &fn)
{
    const auto cases = vrqtest::read_worst_cases(vrqtest::data_path(std::string("worst-cases/") + fn.file));
    // Without a floor on the size, an empty list would skip the loop and pass with zero
    // mismatches. A fatal assertion returns from this function only, which therefore has to return
    // void.
    ASSERT_GT(cases.size(), 1000u) << "missing or short data file " << fn.file;
    int mismatches = 0, ref_disagreements = 0, ties = 0;
    for (const auto &c : cases) {
        const double want = fn.ref(c.x);
        // Cross-check of the reference: 256-bit evaluation, then one rounding
        // to binary64 with check_range + subnormalize.
        bool tie = false;
        // The flag is declared inside the loop, so a tie on one input cannot be counted again for
        // the next.
        const double want256 = fn.ref_via(c.x, 256, &tie);
        if (tie)
            ++ties;
        if (!vrqtest::same(want, want256)) {
            ++ref_disagreements;
            ADD_FAILURE() << fn.file << ":" << c.line << " MPFR references disagree for " << c.text;
        }
        const double got = fn.f(c.x);
        if (!vrqtest::same(want, got)) {
            // The increment comes before the comparison, so counting goes on after the messages
            // stop: 25 mismatches print 20 messages and a total of 25.
            if (++mismatches <= 20)
                ADD_FAILURE() << fn.name << "(" << c.text << " = " << vrqtest::describe(c.x)
                              << ") = " << vrqtest::describe(got) << ", correctly rounded "
                              << vrqtest::describe(want) << "  [" << fn.file << ":" << c.line << "]";
        }
    }
    std::cout << "[ info     ] " << fn.name << ": " << cases.size() << " inputs of " << fn.file << ", "
              << mismatches << " mismatches\n";
    ::testing::Test::RecordProperty("inputs", static_cast<int>(cases.size()));
    ::testing::Test::RecordProperty("mismatches", mismatches);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(ref_disagreements, 0);
    // A tie adds no failure inside the loop, so this check alone makes one fail the test.
    EXPECT_EQ(ties, 0);
}

TEST(CrExpWorstCases, EveryInputCorrectlyRounded)
{
    check_file({"vrq_exp", "exp.wc", vrq_exp, vrqacc::exp_rn, vrqacc::exp_rn_via});
}

TEST(CrLogWorstCases, EveryInputCorrectlyRounded)
{
    check_file({"vrq_log", "log.wc", vrq_log, vrqacc::log_rn, vrqacc::log_rn_via});
}

} // namespace

// The tool's ig-cdf command and the kernel command's rows for nd_cdf_diff,
// nd_logsumexp and ig_cdf: bad parameters exit with status 2 and a message
// naming them; good calls print what the kernel computes for a = x/mu,
// b = lambda/mu, one shortest round-trip decimal per line.
#include <vrqwuerf/kernel.h>

#include "support/run_tool.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <charconv>
#include <ostream>
#include <string>

namespace {

// Runs the command-line tool with given arguments and input, then compares its exit status, output
// and error text with strings built in the tests. The expected numbers come from calling the
// kernel directly and formatting the result here, so a match shows that the tool handed over the
// same doubles and printed them the same way. Faulty calls sit in a table behind one parameterised
// test, and the good calls are written out below it.
vrqtest::ToolRun tool(const std::string &args, const std::string &input = "")
{
    return vrqtest::run_tool(VRQ_TOOL, args, input);
}

// Without a format or precision, to_chars gives the shortest text that reads back as the same
// double. That is at most 24 characters, so the buffer cannot run out. It writes no terminator,
// which is why the string is built from the pointer range.
std::string shortest(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr) + "\n";
}

struct BadCall {
    const char *args;
    const char *named; // text the one-line message must contain
};

// A value out of range is answered with the rule it breaks, unreadable text is quoted back, and a
// missing or unknown option is given by name.
const BadCall kBadCalls[] = {
    {"ig-cdf --mean 0 --shape 1 1", "mean must be > 0"},
    {"ig-cdf --mean -2 --shape 1 1", "mean must be > 0"},
    {"ig-cdf --mean nan --shape 1 1", "mean must be > 0"},
    {"ig-cdf --mean 1 --shape -0.5 1", "shape must be >= 0"},
    {"ig-cdf --mean two --shape 1 1", "'two'"},
    {"ig-cdf --mean 1 --shape 1 1.5x", "'1.5x'"},
    {"ig-cdf --shape 1 1", "--mean"},
    {"ig-cdf --mean 1", "--shape"},
    {"ig-cdf --mean 1 --shape 1 --loud 1", "--loud"},
};

void PrintTo(const BadCall &c, std::ostream *os) { *os << c.args; }

class IgCdfToolBadCall : public ::testing::TestWithParam<BadCall> {};

TEST_P(IgCdfToolBadCall, ExitsTwoWithOneLineNamingTheFault)
{
    const auto &c = GetParam();
    const auto r = tool(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << "stderr: " << r.err;
    // The first newline must be the last character. Empty error text would pass this line, since
    // size() - 1 wraps round to npos, but the search above has already failed it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line expected: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(Tool, IgCdfToolBadCall, ::testing::ValuesIn(kBadCalls));

TEST(IgCdfTool, FormsStandardisedArguments)
{
    const double mu = 2.5, lambda = 3.0;
    // The first x is -1, below the support, and the answer expected is a plain 0. The others are
    // divided by the mean: x = 0.7 gives a = 0.28 with b = 3/2.5 = 1.2.
    std::string expected = "0\n";
    std::string expected_lines = "0\n"; // the blank line of input answered by an empty line
    for (double x : {0.7, 2.5, 40.0}) {
        expected += shortest(ig_cdf(x / mu, lambda / mu));
        expected_lines += shortest(ig_cdf(x / mu, lambda / mu)) + (x == 0.7 ? "\n" : "");
    }
    const auto args = tool("ig-cdf --mean 2.5 --shape 3 -1 0.7 2.5 40");
    EXPECT_EQ(args.status, 0) << args.err;
    EXPECT_EQ(args.out, expected);
    const auto lines = tool("ig-cdf --mean 2.5 --shape 3", "-1\n0.7\n\n2.5\n40\n");
    EXPECT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(lines.out, expected_lines);
    // With --bits the parameters are read as hexadecimal bit patterns, here those of 2.5, 3 and
    // 0.7, and the answer is printed as one too.
    const auto bits = tool("ig-cdf --bits --mean 4004000000000000 --shape 4008000000000000 3fe6666666666666");
    EXPECT_EQ(bits.out, vrqtest::hex_of(ig_cdf(0.7 / mu, lambda / mu)) + "\n");
}

TEST(IgCdfTool, KernelCommandReachesTheRoutines)
{
    // The third argument is the step between the first two, 9 - 8 = 1.
    const auto r = tool("kernel nd_cdf_diff 9 8 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, shortest(nd_cdf_diff(9.0, 8.0, 1.0)));
    // Four numbers make two rows of two. In the second, e^1000 would overflow if formed directly,
    // while the true answer exceeds 1000 by only e^-1000 and so rounds to exactly 1000.
    EXPECT_EQ(tool("kernel nd_logsumexp 1 2 1000 0").out,
              shortest(nd_logsumexp(1.0, 2.0)) + shortest(1000.0));
    EXPECT_EQ(tool("kernel ig_cdf 2 20").out, shortest(ig_cdf(2.0, 20.0)));
    EXPECT_NE(tool("--help").out.find("ig-cdf"), std::string::npos);
}

} // namespace

// The tool's option rules, the same for every command: `--opt value` and
// `--opt=value` alike, options anywhere among the operands, `--help` on
// every command, `--` ending the options, negative numbers taken as values,
// and one-line usage errors for unknown options, values given to flags and
// missing values.
#include "support/run_tool.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct OptionCase {
    const char *args;
    const char *input; // standard input
    int status;
    const char *out; // the whole standard output
    const char *err; // text standard error must hold ("" for none)
};

void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.args; }

class ToolOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ToolOptions, Rule)
{
    const OptionCase &c = GetParam();
    const auto r = vrqtest::run_tool(VRQ_TOOL, c.args, c.input);
    EXPECT_EQ(r.status, c.status) << "stderr: " << r.err;
    EXPECT_EQ(r.out, c.out);
    if (*c.err == '\0') {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << "stderr: " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line expected: " << r.err;
    }
}

// Reference results from tests/data/vectors: entry_cdf(-1) (3fc44ed0bb7cb20d),
// nd_cdf(-1) (3fc44ed0bb7cb209), nd_cdf(-2) (3f974bcf82c9d85c) and
// ig_cdf(1, 1) (3fe5611772b4a953, which mean 2, shape 2, x = 2 reaches).
#define ENTRY_CDF_M1 "0.1586552539314571"
#define ND_CDF_M1 "0.158655253931457"
#define ND_CDF_M2 "0.022750131948179195"
#define IG_1_1 "0.6681020012231705"

const OptionCase kCases[] = {
    // A negative number is a value, with or without --.
    {"cdf -1", "", 0, ENTRY_CDF_M1 " OK\n", ""},
    {"cdf -- -1", "", 0, ENTRY_CDF_M1 " OK\n", ""},
    {"kernel nd_cdf -2 -1 -inf", "", 0, ND_CDF_M2 "\n" ND_CDF_M1 "\n0\n", ""},
    // --opt value and --opt=value alike, before, between or after operands.
    {"ig-cdf --mean 2 --shape 2 2", "", 0, IG_1_1 "\n", ""},
    {"ig-cdf --mean=2 --shape=2 2", "", 0, IG_1_1 "\n", ""},
    {"ig-cdf 2 --shape=2 --mean 2", "", 0, IG_1_1 "\n", ""},
    {"ig-cdf --mean 2 --shape 2 -- 2 --bits", "", 2, IG_1_1 "\n", "not a number: '--bits'"},
    {"ig-cdf --shape 2 -- 2 --mean 2", "", 2, "", "ig-cdf needs --mean MU"},
    {"cdf --bits --missing 0123 7ff8000000000000", "", 0, "0000000000000123 MISSING\n", ""},
    {"cdf --missing=0123 --bits 7ff8000000000000", "", 0, "0000000000000123 MISSING\n", ""},
    {"kernel nd_log1p 8000000000000000 --bits", "", 0, "8000000000000000\n", ""},
    {"mixture quantile --component=1,10,2 0.5", "", 0, "10 right-tail 0\n", ""},
    {"mixture --component 1,10,2 quantile -- 0.5", "", 0, "10 right-tail 0\n", ""},
    // A value that looks like an option or a negative number is a value.
    {"ig-cdf --mean -2 --shape 2 2", "", 2, "", "the mean must be > 0, got '-2'"},
    {"cdf --module --bits 0", "", 1, "", "cannot load the module '--bits'"},
    // After --, nothing is an option; -- alone leaves standard input.
    {"kernel nd_erf -- --bits", "", 2, "", "not a number: '--bits'"},
    {"cdf --", "0\n", 0, "0.5 OK\n", ""},
    // Errors name the option.
    {"kernel --loud nd_erf 1", "", 2, "", "unknown option '--loud' for kernel"},
    {"table --missing 0", "", 2, "", "unknown option '--missing' for table"},
    {"inspect --bits", "", 2, "", "unknown option '--bits' for inspect"},
    {"mixture cdf --component 1,0,1 --x 0", "", 2, "", "unknown option '--x' for mixture"},
    {"kernel --bits=1 nd_erf 3ff0000000000000", "", 2, "", "--bits takes no value"},
    {"ig-cdf --shape 3 1 --mean", "", 2, "", "--mean needs a value"},
    {"ig-cdf --shape= --mean 2 1", "", 2, "", "--shape needs a value"},
    {"quantile --help=yes", "", 2, "", "--help takes no value"},
    {"cdf --missing=xyz 0", "", 2, "", "--missing wants a 64-bit pattern"},
};

INSTANTIATE_TEST_SUITE_P(Tool, ToolOptions, ::testing::ValuesIn(kCases));

// --help on every command: its usage on standard output, status 0, even
// among other arguments, and nothing run.
class ToolHelp : public ::testing::TestWithParam<const char *> {};

TEST_P(ToolHelp, PrintsTheCommandsUsage)
{
    const std::string command = GetParam();
    const auto r = vrqtest::run_tool(VRQ_TOOL, command + " --help 1", "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string name = command.substr(0, command.find(' '));
    EXPECT_EQ(r.out.rfind("usage: vrqwuerf ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(name), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nOK"), std::string::npos) << "the command ran: " << r.out;
}

INSTANTIATE_TEST_SUITE_P(Tool, ToolHelp,
                         ::testing::Values("table", "kernel", "kernel nd_cdf", "erf", "erfc", "cdf",
                                           "quantile", "inspect", "ig-cdf", "mixture",
                                           "mixture quantile"));

} // namespace

// The tool's option and input rules, the same for every command: `--opt
// value` and `--opt=value` alike, options anywhere among the operands,
// `--help` and `-h` on every command, `--` ending the options, negative
// numbers taken as values, a valued option given once (--component
// repeats), blanks around a number ignored in an argument as on a line of
// standard input, every line of standard input answered (a blank one by an
// empty line), and one-line usage errors for unknown options, values given
// to flags and missing values, with control characters and other bytes
// outside printable ASCII shown escaped.
#include "support/run_tool.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

struct OptionCase {
    const char *args;
    std::string_view input; // standard input (may hold a NUL)
    int status;
    const char *out; // the whole standard output
    const char *err; // text standard error must hold ("" for none)
};

void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.args; }

class ToolOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ToolOptions, Rule)
{
    const OptionCase &c = GetParam();
    const auto r = vrqtest::run_tool(VRQ_TOOL, c.args, std::string(c.input));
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
    // -h is --help (ToolHelp); after -- or as an option's value it is a word.
    {"cdf -- -h", "", 2, "", "not a number: '-h'"},
    {"cdf --module -h 0", "", 1, "", "cannot load the module '-h'"},
    // An option with a value is given once, even with the same value; a flag
    // may be repeated, and --component repeats.
    {"ig-cdf --mean 2 --shape 2 --mean 5 2", "", 2, "", "--mean is given twice ('2', then '5')"},
    {"cdf --missing=0123 --bits --missing 0123 0", "", 2, "", "--missing is given twice"},
    {"quantile --module a.so --module=b.so 0.5", "", 2, "", "--module is given twice"},
    {"kernel --bits nd_log1p --bits 8000000000000000", "", 0, "8000000000000000\n", ""},
    {"mixture quantile --component 0.5,-2,1 --component=0.5,2,1 0.5", "", 0,
     "1.7211485747807032e-16 interior 0\n", ""},
    // Blanks around a number are ignored in an argument as on a line of
    // standard input; blanks inside one are not.
    {"cdf ' -1 '", "", 0, ENTRY_CDF_M1 " OK\n", ""},
    {"cdf", " -1 \n", 0, ENTRY_CDF_M1 " OK\n", ""},
    {"kernel nd_cdf '\t-2' '-1\r'", "", 0, ND_CDF_M2 "\n" ND_CDF_M1 "\n", ""},
    {"ig-cdf --mean ' 2' --shape='2 ' ' 2 '", "", 0, IG_1_1 "\n", ""},
    {"cdf --bits --missing ' 0123 ' ' 7ff8000000000000'", "", 0, "0000000000000123 MISSING\n", ""},
    {"mixture quantile --component ' 1, 10 ,2 ' ' 0.5'", "", 0, "10 right-tail 0\n", ""},
    {"cdf '1 5'", "", 2, "", "not a number: '1 5'"},
    {"cdf ' '", "", 2, "", "not a number: ' '"},
    // Every line of standard input is answered in its place, a blank line
    // (nothing but blanks, or nothing) by an empty line, also before a bad
    // line and in the commands that answer in blocks.
    {"cdf", "0\n\n \t\r\n-1\n", 0, "0.5 OK\n\n\n" ENTRY_CDF_M1 " OK\n", ""},
    {"kernel nd_cdf", "\n-2\n\n-1\n\n", 0, "\n" ND_CDF_M2 "\n\n" ND_CDF_M1 "\n\n", ""},
    {"kernel nd_cdf", "-1\n  ", 0, ND_CDF_M1 "\n\n", ""},
    {"kernel nd_cdf", "-1\n\nx\n", 2, ND_CDF_M1 "\n\n", "not a number: 'x'"},
    {"ig-cdf --mean 2 --shape 2", "2\n\n2\n", 0, IG_1_1 "\n\n" IG_1_1 "\n", ""},
    {"mixture quantile --component 1,10,2", "\n0.5\n", 0, "\n10 right-tail 0\n", ""},
    // Echoed input shows control characters and bytes outside printable
    // ASCII as \xHH: a NUL does not cut the message, a newline does not
    // break it, an escape sequence is not sent to the terminal.
    {"kernel nd_erf", "0\n1\0 2\n"sv, 2, "0\n", "got '1\\x00 2'"},
    {"cdf", "1\x7f\xff\n", 2, "", "not a number: '1\\x7f\\xff'"},
    {"kernel nd_erf \"$(printf '1\\033[2J\\n2')\"", "", 2, "", "not a number: '1\\x1b[2J\\x0a2'"},
    {"kernel \"$(printf '%s\\033' --x)\" nd_erf 1", "", 2, "", "unknown option '--x\\x1b'"},
    {"cdf --missing \"$(printf 'a\\tb')\" 0", "", 2, "", "not 'a\\x09b'"},
};

INSTANTIATE_TEST_SUITE_P(Tool, ToolOptions, ::testing::ValuesIn(kCases));

// --help and -h on every command: its usage on standard output, status 0,
// even among other arguments, and nothing run.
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
    const auto h = vrqtest::run_tool(VRQ_TOOL, command + " 1 -h", "");
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(h.err, "");
    EXPECT_EQ(h.out, r.out) << "-h is --help";
}

INSTANTIATE_TEST_SUITE_P(Tool, ToolHelp,
                         ::testing::Values("table", "kernel", "kernel nd_cdf", "erf", "erfc", "cdf",
                                           "quantile", "inspect", "ig-cdf", "mixture",
                                           "mixture quantile"));

} // namespace

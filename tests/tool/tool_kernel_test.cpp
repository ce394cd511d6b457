// The command-line tool's kernel and table commands: bad input of each kind
// gives exit status 2 with a message naming it, --bits round-trips every
// pattern (NaN payloads included), and the standard-input mode answers the
// lines before a bad one.
#include "batch/routines.h"
#include "support/run_tool.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>
#include <vrqwuerf/rounded.h>
#include "tools/kernel_routines.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

vrqtest::ToolRun tool(const std::string &args, const std::string &input = "")
{
    return vrqtest::run_tool(VRQ_TOOL, args, input);
}

struct BadUsage {
    const char *args;
    const char *input;
    const char *named; // text the error message must contain
};

class ToolBadUsage : public ::testing::TestWithParam<BadUsage> {};

TEST_P(ToolBadUsage, ExitsTwoNamingTheOffendingText)
{
    const auto &c = GetParam();
    const auto r = tool(c.args, c.input);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << "stderr: " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line expected: " << r.err;
}

const BadUsage kBadUsage[] = {
    {"", "", "missing command"},
    {"frobnicate", "", "frobnicate"},
    {"kernel", "", "routine"},
    {"kernel nd_nonesuch 1", "", "nd_nonesuch"},
    {"kernel --loud nd_erf 1", "", "--loud"},
    {"kernel nd_erf 1.5x", "", "1.5x"},
    {"kernel nd_erf 0x", "", "0x"},
    {"kernel nd_erf -- --1", "", "--1"},
    {"kernel nd_erf --1", "", "--1"},
    {"kernel --bits nd_erf 3ff00000000000000", "", "3ff00000000000000"},
    {"kernel --bits nd_erf 1.0", "", "1.0"},
    {"table extra", "", "extra"},
};

INSTANTIATE_TEST_SUITE_P(Tool, ToolBadUsage, ::testing::ValuesIn(kBadUsage));

TEST(Tool, NumbersInEveryNotation)
{
    const auto r = tool("kernel nd_log1p 0 -0 0x1p-3 1e-400 inf nan 1e999 -0x1P+0");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0\n-0\n0.11778303565638346\n0\ninf\nnan\ninf\n-inf\n");
}

TEST(Tool, BitsRoundTripKeepsNaNPayloadsAndSigns)
{
    // nd_log1p returns x itself for these: -0, a NaN with a payload, a
    // subnormal, the smallest normal.
    const auto r = tool("kernel --bits nd_log1p 8000000000000000 7ff800000000abcd 0000000000000001 0010000000000000");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "8000000000000000\n7ff800000000abcd\n0000000000000001\n0010000000000000\n");
}

TEST(Tool, IntStatusBeforeDoubleResults)
{
    const auto r = tool("kernel nd_log_tails 0");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 -0.6931471805599453 -0.6931471805599453 -0.9189385332046728\n");
}

TEST(Tool, StandardInputAnswersLinesBeforeABadOne)
{
    const auto r = tool("kernel nd_erfc", "0\n\n  inf  \n-inf\n0.5 0.5\n1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "1\n\n0\n2\n");
    EXPECT_NE(r.err.find("0.5 0.5"), std::string::npos) << r.err;
}

TEST(Tool, ArgumentsInGroupsOfTheArity)
{
    const auto r = tool("kernel nd_mills 5 -40");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 0.1928081047153158\n0 inf\n");
}

TEST(Tool, TableReachesBothTails)
{
    const auto r = tool("table");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1e-300"), std::string::npos);
    EXPECT_NE(r.out.find("-37.0470962993612"), std::string::npos); // quantile(1e-300)
    EXPECT_NE(r.out.find("0.9999999999"), std::string::npos);
}

TEST(Tool, HelpAndVersion)
{
    const auto help = tool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("kernel"), std::string::npos);
    EXPECT_NE(help.out.find("--bits"), std::string::npos);
    const auto version = tool("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vrqwuerf ", 0), 0u);
}

// Every routine of the array interface's list (batch/routines.h) and the
// tool's routines without an array form: the kernel command's help names
// it, and a call prints the scalar routine's status and bits.
struct ListedRoutine {
    const char *name;
    std::string args;     // --bits arguments of one call
    std::string expected; // the line the scalar routine gives for them
};

std::string bits(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, u);
    return text;
}

// The arguments 0.75, -1.5 and 0.25, as many as the routine takes.
constexpr double kArgs[] = {0.75, -1.5, 0.25};

ListedRoutine listed(const char *name, double (*f)(double))
{
    return {name, bits(kArgs[0]), bits(f(kArgs[0]))};
}
ListedRoutine listed(const char *name, double (*f)(double, double))
{
    return {name, bits(kArgs[0]) + " " + bits(kArgs[1]), bits(f(kArgs[0], kArgs[1]))};
}
ListedRoutine listed(const char *name, double (*f)(double, double, double))
{
    return {name, bits(kArgs[0]) + " " + bits(kArgs[1]) + " " + bits(kArgs[2]),
            bits(f(kArgs[0], kArgs[1], kArgs[2]))};
}
ListedRoutine listed(const char *name, int (*f)(double, double *))
{
    double out;
    const int status = f(kArgs[0], &out);
    return {name, bits(kArgs[0]), std::to_string(status) + " " + bits(out)};
}
ListedRoutine listed(const char *name, int (*f)(double, double *, double *, double *))
{
    double out[3];
    const int status = f(kArgs[0], &out[0], &out[1], &out[2]);
    return {name, bits(kArgs[0]), std::to_string(status) + " " + bits(out[0]) + " " + bits(out[1]) + " " + bits(out[2])};
}

TEST(Tool, KernelHelpNamesAndCallsEveryListedRoutine)
{
#define VRQ_TEST_LISTED(key, routine, ...) listed(#routine, routine),
#define VRQ_TEST_SCALAR(routine, shape) listed(#routine, routine),
    const ListedRoutine routines[] = {VRQ_BATCH_ROUTINES(VRQ_TEST_LISTED) VRQ_TOOL_SCALAR_ROUTINES(VRQ_TEST_SCALAR)};
#undef VRQ_TEST_SCALAR
#undef VRQ_TEST_LISTED
    const auto help = tool("kernel --help");
    EXPECT_EQ(help.status, 0);
    for (const auto &r : routines) {
        EXPECT_NE(help.out.find(std::string("  ") + r.name + "  "), std::string::npos) << r.name;
        const auto call = tool(std::string("kernel --bits ") + r.name + " " + r.args);
        EXPECT_EQ(call.status, 0) << r.name << ": " << call.err;
        EXPECT_EQ(call.out, r.expected + "\n") << r.name;
    }
}

// The correctly rounded family by name, several lines of standard input in
// one block (its array forms): each line the correctly rounded value
// (the values from mpmath at 400 bits, rounded to nearest with ties to even),
// a subnormal density and the limits included.
struct RoundedCall {
    const char *routine;
    const char *input;    // lines of --bits arguments
    const char *expected; // the tool's lines
};

const RoundedCall kRoundedCalls[] = {
    {"vrq_norm_pdf", "3fe8000000000000\nbff8000000000000\n4043000000000000\nc016000000000000\n7ff0000000000000\n",
     "3fd345d5efad3415\n3fc0940856d21e84\n00000000845eb885\n3e7ce8ec39250975\n0000000000000000\n"},
    {"vrq_norm_log_pdf", "3fe8000000000000\nbff8000000000000\n4043000000000000\n01a56e1fc2f8f359\nfff0000000000000\n",
     "bff333f8e4325f5a\nc00059fc72192fad\nc0869759fc721930\nbfed67f1c864beb5\nfff0000000000000\n"},
    {"vrq_erf", "3fe8000000000000\nbff8000000000000\n4008000000000000\nc016000000000000\n01a56e1fc2f8f359\n8000000000000000\n",
     "3fe6c1c9759d0e5f\nbfeeea5557137ae0\n3fefffd1ac4135f9\nbfefffffffffffbe\n01a82e6d98711d3a\n8000000000000000\n"},
};

TEST(Tool, KernelGivesTheRoundedFamilysCorrectlyRoundedValues)
{
    for (const auto &c : kRoundedCalls) {
        const auto run = tool(std::string("kernel --bits ") + c.routine, c.input);
        EXPECT_EQ(run.status, 0) << c.routine << ": " << run.err;
        EXPECT_EQ(run.out, c.expected) << c.routine;
    }
}

} // namespace

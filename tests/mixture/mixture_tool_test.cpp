// `vrqwuerf mixture`: answers from the kernel, validation failures explained
// with exit status 2, a solve that does not converge reported with exit
// status 1, components from CSV files (their edges: a byte-order mark, a
// folder, a wrong header shown as read), and the standard-input mode.
#include "support/run_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

// Runs the tool's mixture command and checks its exit status, standard output and standard error.
// The tests go through tool(), which puts the subcommand name in front of the arguments and passes
// the second string on as input. Expected numbers are compared as printed text, so a change in the
// last digit or in the output layout fails. Cases that need a components file write it to the test
// temp folder, run the tool and delete it before checking, so a failed expectation leaves no file
// behind.
vrqtest::ToolRun tool(const std::string &args, const std::string &input = "")
{
    return vrqtest::run_tool(VRQ_TOOL, "mixture " + args, input);
}

// Two equal normals mirrored about 0, so the exact median is 0 and F(0) is 1/2; several expected
// values below rest on this symmetry.
const std::string kTwo = "--component 0.5,-2,1 --component 0.5,2,1";

TEST(MixtureTool, DistributionFunctionAndQuantile)
{
    auto r = tool("cdf " + kTwo + " 0 inf");
    EXPECT_EQ(r.status, 0) << r.err;
    // Columns are log F, log(1 - F), log density and F. At 0 the first two are log 0.5. At inf the
    // logarithms of zero print as -9007199254740992 (minus 2^53), a finite number in place of
    // -inf.
    EXPECT_EQ(r.out, "-0.6931471805599453 -0.6931471805599453 -2.9189385332046727 0.5\n"
                     "0 -9007199254740992 -9007199254740992 1\n");
    r = tool("quantile " + kTwo + " 0.999999 1e-12", "");
    EXPECT_EQ(r.status, 0) << r.err;
    // In the far tail one component decides: 0.5 * Q(x - 2) = 1e-6 puts x about 4.61 scales above
    // 2, hence 6.61. The last column is 0 for a converged solve.
    EXPECT_EQ(r.out, "6.611382362297081 right-tail 0\n-8.93718142803568 left-tail 0\n");
    // With --bits the component fields and the probability are hexadecimal double patterns: weight
    // 1, location 10, scale 2, p 0.5.
    r = tool("quantile --bits " + std::string("--component 3ff0000000000000,4024000000000000,"
                                              "4000000000000000 3fe0000000000000"));
    EXPECT_EQ(r.out, "4024000000000000 right-tail 0\n"); // x = 10
}

// The upper bound holds for each running sum, the lower one for the final sum only. Sums that are
// too large and too small share this text, so two rows below expect it.
constexpr const char *kWeightSumRule =
    "the weights do not sum to 1: their running sum must stay at or below 1.000000000000001 "
    "and end at or above 0.9999999999999989";

struct Invalid {
    const char *components;
    const char *named;
};

class MixtureToolInvalid : public ::testing::TestWithParam<Invalid> {};

TEST_P(MixtureToolInvalid, ExplainsTheRuleAndExitsTwo)
{
    const auto r = tool(std::string("cdf ") + GetParam().components + " 0");
    EXPECT_EQ(r.status, 2);
    // Nothing may be printed before the components are accepted, even though the value 0 itself is
    // valid.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().named), std::string::npos) << r.err;
}

// Components are numbered from 1. In the zero-weight row the weights still sum to 1, so the sum
// rule could not catch it; the weight's own range check has to.
INSTANTIATE_TEST_SUITE_P(
    Mixture, MixtureToolInvalid,
    ::testing::Values(Invalid{"", "no components"},
                      Invalid{"--component 0.5,0,1 --component 0,1,1 --component 0.5,2,1",
                              "component 2 of 3: the weight 0 does not lie in (0, 1]"},
                      Invalid{"--component 0.5,0,1 --component 0.5,1,-1",
                              "component 2 of 2: the scale -1 is negative"},
                      // The weight-sum code names no component: the message
                      // names the rule with both bounds.
                      Invalid{"--component 0.5,0,1 --component 0.6,1,1", kWeightSumRule},
                      Invalid{"--component 0.5,0,1 --component 0.4,1,1", kWeightSumRule},
                      Invalid{"--component 0.5,0", "WEIGHT,LOCATION,SCALE"}));

// The weight-sum message gives the sum validation reached (the running sum
// where it first went above the bound, or the final sum; values of IEEE
// double addition, as Python's float gives them) and says to normalise.
TEST(MixtureTool, WeightSumMessageGivesTheSumReached)
{
    // Each weight is 1/57 rounded to a double, yet adding 57 of them drifts to 1.0000000000000016,
    // above the upper bound. Weights that look right can therefore be refused.
    std::string equal57;
    for (int i = 0; i < 57; ++i)
        equal57 += " --component 0.017543859649122806,0,1"; // 1/57 each
    // The first row passes the bound at 0.5 + 0.6 = 1.1, so the third component is not added in;
    // the second row stays below it and is judged on its final sum.
    const std::pair<std::string, std::string> cases[] = {
        {"--component 0.5,0,1 --component 0.6,1,1 --component 0.1,2,1",
         "it reached 1.1 at component 2 of 3"},
        {"--component 0.5,0,1 --component 0.4,1,1", "it ended at 0.9"},
        {equal57, "it reached 1.0000000000000016 at component 57 of 57"},
    };
    for (const auto &[components, reached] : cases) {
        const auto r = tool("cdf " + components + " 0");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(reached), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("normalise the weights"), std::string::npos) << r.err;
    }
}

TEST(MixtureTool, ProbabilityOutsideTheUnitIntervalIsBadUsage)
{
    const auto r = tool("quantile " + kTwo + " 0.5 1");
    EXPECT_EQ(r.status, 2);
    // Values are answered in order, so 0.5 gets its line before 1 is refused. The tiny result is
    // the rounding left over from an exact median of 0.
    EXPECT_EQ(r.out, "1.7211485747807032e-16 interior 0\n");
    EXPECT_NE(r.err.find("strictly between 0 and 1"), std::string::npos) << r.err;
}

TEST(MixtureTool, UnconvergedSolveAndFailedEvaluationExitOne)
{
    // The interior Newton iteration leaves its bracket from both ends; the
    // next value is still answered.
    const std::string three = "--component 0.0007023833405040736,-47.09290840304907,0.001 "
                              "--component 0.9877686735285343,-29.756487054381907,1 "
                              "--component 0.011528943130961637,1,1";
    auto r = tool("quantile " + three + " 0.003938177669839837 0.5");
    EXPECT_EQ(r.status, 1);
    // An unconverged solve still prints its x, here five scales below the second component's
    // location, and marks it with 1 in the last column.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "-34.75648705438191 interior 1");
    EXPECT_NE(r.err.find("did not converge"), std::string::npos) << r.err;
    // The first and last newline differ only if at least two lines were printed.
    EXPECT_NE(r.out.find("\n"), r.out.rfind("\n")) << "second value answered: " << r.out;

    // With no values among the arguments they are read from standard input. A NaN there counts as
    // a failed evaluation, status 1, not as bad usage.
    r = tool("cdf --component 1,0,1", "nan\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("evaluation failed"), std::string::npos) << r.err;
}

TEST(MixtureTool, ComponentsFromFileAndValuesFromStandardInput)
{
    // The block closes the stream, so the text is on disk before the tool opens the file.
    const std::string path = ::testing::TempDir() + "mixture_tool_components.csv";
    {
        std::ofstream f(path);
        // CRLF line ends, spaces after commas and a blank line between rows must all be accepted.
        f << "weight,location,scale\r\n0.5, -2, 1\r\n\r\n0.5,2,1\r\n";
    }
    const auto r = tool("quantile --components " + path, "0.5\n\n0.999999\n");
    std::remove(path.c_str());
    EXPECT_EQ(r.status, 0) << r.err;
    // A blank input line gives a blank output line, which keeps answers lined up with their
    // inputs.
    EXPECT_EQ(r.out, "1.7211485747807032e-16 interior 0\n\n6.611382362297081 right-tail 0\n");

    const auto bad = tool("cdf --components " + path + ".missing 0");
    EXPECT_EQ(bad.status, 2);
}

// A components file's edges: a UTF-8 byte-order mark before the header is
// taken; a folder, an empty file and a wrong header are refused saying what
// was found, the text read shown with its odd bytes escaped.
struct ComponentsFile {
    // Becomes part of both the file name and the test name, so it must be unique and use only
    // characters valid in a test name.
    const char *name;
    // A std::string, since a C string would end at the embedded NUL of one case.
    std::string content;
    int status;
    const char *out;
    const char *err; // text standard error must hold ("" for none)
};

// Failure messages show the case name instead of a dump of the struct.
void PrintTo(const ComponentsFile &c, std::ostream *os) { *os << c.name; }

class MixtureToolFile : public ::testing::TestWithParam<ComponentsFile> {};

TEST_P(MixtureToolFile, ReadsOrSaysWhatIsWrong)
{
    const ComponentsFile &c = GetParam();
    const std::string path = ::testing::TempDir() + "mixture_tool_file_" + c.name + ".csv";
    {
        // Binary mode writes line ends and odd bytes exactly as given.
        std::ofstream f(path, std::ios::binary);
        f << c.content;
    }
    const auto r = tool("quantile --components " + path + " 0.5");
    std::remove(path.c_str());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    if (*c.err == '\0') {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // The first newline must also be the last character.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line expected: " << r.err;
    }
}

// The Nul row passes its length, 25, to keep the bytes after the NUL. Its leading blank line is
// skipped but still counted, hence ":2:".
INSTANTIATE_TEST_SUITE_P(
    Mixture, MixtureToolFile,
    ::testing::Values(
        ComponentsFile{"ByteOrderMark", "\xef\xbb\xbfweight,location,scale\r\n1,10,2\r\n", 0,
                       "10 right-tail 0\n", ""},
        ComponentsFile{"Capitals", "WEIGHT,LOCATION,SCALE\n1,10,2\n", 2, "",
                       ":1: expected the header 'weight,location,scale', got 'WEIGHT,LOCATION,SCALE'"},
        ComponentsFile{"Utf16Mark", "\xff\xfeweight,location,scale\n1,10,2\n", 2, "",
                       "got '\\xff\\xfeweight,location,scale'"},
        ComponentsFile{"Nul", std::string("\n weight,loc\0ation,scale\n", 25), 2, "",
                       ":2: expected the header 'weight,location,scale', got ' weight,loc\\x00ation,scale'"},
        ComponentsFile{"NoHeader", "1,10,2\n", 2, "", "got '1,10,2'"},
        ComponentsFile{"Empty", "\n \n", 2, "", ": empty, expected the header"},
        ComponentsFile{"BadLine", "weight,location,scale\n1;10;2\x1b\n", 2, "",
                       ":2: expected WEIGHT,LOCATION,SCALE, got '1;10;2\\x1b'"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MixtureTool, AFolderIsNotAComponentsFile)
{
    const std::string folder = ::testing::TempDir() + "mixture_tool_folder";
    // Succeeds if the folder already exists, for example after an interrupted run.
    std::filesystem::create_directories(folder);
    const auto r = tool("quantile --components " + folder + " 0.5");
    std::filesystem::remove(folder);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("'" + folder + "' is a folder"), std::string::npos) << r.err;
}

TEST(MixtureTool, ComponentsFilesRepeatAndAddUp)
{
    const std::string path = ::testing::TempDir() + "mixture_tool_half.csv";
    {
        std::ofstream f(path);
        // Half the weight only: alone this file would break the sum rule, so the sources must be
        // joined before validation.
        f << "weight,location,scale\n0.5,-2,1\n";
    }
    const auto r = tool("quantile --components " + path + " --component 0.5,2,1 0.5");
    // The same file twice, once in the --components=PATH spelling, gives two halves of one normal
    // at -2.
    const auto twice = tool("quantile --components " + path + " --components=" + path + " 0.5");
    std::remove(path.c_str());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1.7211485747807032e-16 interior 0\n");
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(twice.out.substr(0, twice.out.find(' ')), "-2") << twice.out; // F(-2) = 1/2
}

} // namespace

// The tool's host emulator: the entries through the loaded module, the
// inspection of its blocks, and a clear exit status 1 when the module is
// missing, not a module, or has wrong blocks.
#include "support/run_tool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ToolCase {
    const char *name;
    std::string args;
    int status;
    const char *out;   // standard output; '*' stands for any text
    const char *err;   // text standard error must contain ("" for none)
};

void PrintTo(const ToolCase &c, std::ostream *os) { *os << c.args; }

// True when `text` matches `pattern`, in which '*' matches any run of
// characters (the last '*' seen takes up what the rest cannot match).
bool matches(const std::string &text, const std::string &pattern)
{
    std::size_t t = 0, p = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

class ModuleTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ModuleTool, AnswersAndExitStatus)
{
    const ToolCase &c = GetParam();
    const auto r = vrqtest::run_tool(VRQ_TOOL, c.args);
    EXPECT_EQ(r.status, c.status) << "stderr: " << r.err;
    EXPECT_TRUE(matches(r.out, c.out)) << "stdout: " << r.out;
    if (*c.err == '\0')
        EXPECT_EQ(r.err, "");
    else
        EXPECT_NE(r.err.find(c.err), std::string::npos) << "stderr: " << r.err;
}

const std::string kBad = std::string("--module '") + VRQ_BAD_MODULE + "'";

const ToolCase kCases[] = {
    {"Quantile", "quantile 0.975", 0, "1.95996398454005* OK\n", ""},
    {"MissingAndInvalid", "quantile nan 0 1", 0, "nan MISSING\nnan INVALID\nnan INVALID\n", ""},
    {"MissingBitsAsGiven", "erf --bits --missing fff800000000abcd 7ff4000000000001 fff0000000000000", 0,
     "fff800000000abcd MISSING\nfff800000000abcd MISSING\n", ""},
    {"Cdf", "cdf 0 -40", 0, "0.5 OK\n0 OK\n", ""},
    {"Inspect", "inspect", 0, "module *\ninspect: all * checks passed\n", ""},
    {"NoSuchModule", "quantile --module /nonexistent/libvrqwuerf.so 0.5", 1, "",
     "cannot load the module '/nonexistent/libvrqwuerf.so'"},
    {"WrongMagic", "quantile " + kBad + " 0.5", 1, "", "magic 0xdeadbeef, expected 0xb0bdebed"},
    {"InspectWrongMagic", "inspect " + kBad, 1, "*\n  +24 * magic * 0xdeadbeef * WRONG*", "checks failed"},
    {"BadMissingPattern", "erf --missing 12345678901234567 1", 2, "", "--missing"},
};

INSTANTIATE_TEST_SUITE_P(Tool, ModuleTool, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ModuleToolSearch, TheEnvironmentNamesTheModule)
{
    const auto r = vrqtest::run_tool("env", std::string("VRQWUERF_MODULE=/nonexistent/m.so '") +
                                                VRQ_TOOL + "' erf 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/nonexistent/m.so"), std::string::npos) << r.err;
}

} // namespace

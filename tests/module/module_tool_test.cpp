// The tool's host emulator: the entries through the loaded module, the
// inspection of its blocks, a clear exit status 1 when the module is
// missing, not a module, or has wrong blocks, and a module named by a bare
// file name taken from the working folder, never from the library search.
#include "support/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// A bare file name given by --module or VRQWUERF_MODULE is the working
// folder's file of that name.  A decoy of the same name (a module with the
// wrong magic) lies on LD_LIBRARY_PATH, where dlopen would search for a
// bare name: it must never be loaded, whether or not the working folder
// holds the real module.
struct BareName {
    const char *name;
    const char *how; // how the name is given: "env" or "option"
    bool present;    // the real module is in the working folder
};

void PrintTo(const BareName &c, std::ostream *os) { *os << c.name; }

class ModuleToolBareName : public ::testing::TestWithParam<BareName> {};

TEST_P(ModuleToolBareName, IsTheWorkingFoldersFile)
{
    namespace fs = std::filesystem;
    const BareName &c = GetParam();
    const fs::path base = fs::path(::testing::TempDir()) / (std::string("module_bare_") + c.name);
    const std::string file = fs::path(VRQ_MODULE).filename().string();
    fs::remove_all(base);
    fs::create_directories(base / "search");
    fs::create_directories(base / "work");
    fs::copy_file(VRQ_BAD_MODULE, base / "search" / file);
    if (c.present)
        fs::copy_file(VRQ_MODULE, base / "work" / file);
    const fs::path before = fs::current_path();
    fs::current_path(base / "work");
    const std::string env = "LD_LIBRARY_PATH='" + (base / "search").string() + "' ";
    const auto r = std::string(c.how) == "env"
                       ? vrqtest::run_tool("env", env + "VRQWUERF_MODULE=" + file + " '" + VRQ_TOOL +
                                                      "' quantile 0.975")
                       : vrqtest::run_tool("env", env + "'" + VRQ_TOOL + "' quantile --module " +
                                                      file + " 0.975");
    fs::current_path(before);
    fs::remove_all(base);
    if (c.present) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(matches(r.out, "1.95996398454005* OK\n")) << r.out;
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("cannot load the module '" + file + "'"), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("magic"), std::string::npos) << "the decoy was loaded: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(Tool, ModuleToolBareName,
                         ::testing::Values(BareName{"OptionPresent", "option", true},
                                           BareName{"OptionAbsent", "option", false},
                                           BareName{"EnvironmentPresent", "env", true},
                                           BareName{"EnvironmentAbsent", "env", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

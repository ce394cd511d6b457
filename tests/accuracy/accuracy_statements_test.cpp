// The accuracy figures quoted in the public header, the README and the
// routines' file headers against the table of measured maxima
// (measured_accuracy.h), so that the prose cannot drift from the
// measurements.
//
// A figure is quoted in one fixed form, on one line (of a comment or of the
// README):
//   <function> <domain>: max <ulps> ulp at <input>
// e.g. "erfc [4, 26.5]: max 510 ulp at x = 24.536528934002346", with the
// function key and the domain label of the accuracy report.  Every such line
// must name a row of the table and quote its maximum and its worst input
// exactly; every row must be quoted in kernel.h.  The vague phrases the
// figures replaced are refused.
#include "accuracy/measured_accuracy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Quote {
    std::string file;
    int line = 0;
    std::string function, domain, ulps, at;
};

const std::regex kQuote(R"(\b([a-z_]+) (.+?): max (\S+) ulp at (.+?)\.?\s*(\*/)?\s*$)");

// The files that state accuracy: the public header, the README, and every
// source of the kernel folders and of the module's entries.
std::vector<fs::path> statement_files()
{
    const fs::path root(VRQ_SOURCE_DIR);
    std::vector<fs::path> files = {root / "include/vrqwuerf/kernel.h", root / "README.md"};
    for (const char *dir : {"normal", "inverse_gaussian", "mixture", "module"})
        for (const auto &e : fs::directory_iterator(root / dir)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".cpp" || ext == ".h")
                files.push_back(e.path());
        }
    return files;
}

std::vector<std::string> read_lines(const fs::path &p)
{
    std::ifstream in(p);
    std::vector<std::string> lines;
    std::string s;
    while (std::getline(in, s))
        lines.push_back(s);
    return lines;
}

std::vector<Quote> quotes_in(const fs::path &p)
{
    std::vector<Quote> out;
    const auto lines = read_lines(p);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (std::regex_search(lines[i], m, kQuote))
            out.push_back({p.filename().string(), static_cast<int>(i + 1), m[1], m[2], m[3], m[4]});
    }
    return out;
}

const vrqtest::Measured *row(const std::string &function, const std::string &domain)
{
    for (const auto &r : vrqtest::kMeasured)
        if (function == r.function && domain == r.domain)
            return &r;
    return nullptr;
}

TEST(AccuracyStatements, QuoteTheMeasuredTable)
{
    int quotes = 0;
    for (const fs::path &p : statement_files()) {
        ASSERT_TRUE(fs::exists(p)) << p;
        for (const Quote &q : quotes_in(p)) {
            ++quotes;
            const std::string where = q.file + ":" + std::to_string(q.line) + ": ";
            const vrqtest::Measured *r = row(q.function, q.domain);
            if (r == nullptr) {
                ADD_FAILURE() << where << "no measured row '" << q.function << " " << q.domain << "'";
                continue;
            }
            char *end = nullptr;
            const double ulps = std::strtod(q.ulps.c_str(), &end);
            EXPECT_TRUE(end != q.ulps.c_str() && *end == '\0' && ulps == r->max_ulps)
                << where << "quotes max " << q.ulps << " ulp, the table holds " << r->max_ulps;
            EXPECT_EQ(q.at, r->at) << where << "worst input";
        }
    }
    EXPECT_GT(quotes, 0);
}

TEST(AccuracyStatements, KernelHeaderQuotesEveryRow)
{
    std::set<std::string> quoted;
    for (const Quote &q : quotes_in(fs::path(VRQ_SOURCE_DIR) / "include/vrqwuerf/kernel.h"))
        quoted.insert(q.function + " " + q.domain);
    for (const auto &r : vrqtest::kMeasured)
        EXPECT_TRUE(quoted.count(std::string(r.function) + " " + r.domain))
            << "kernel.h does not quote " << r.function << " " << r.domain;
}

// Claims of the kind that stood where the measurements now stand: an
// accuracy stated without a measurement.
TEST(AccuracyStatements, NoUnmeasuredClaims)
{
    const std::regex vague(R"((error|accurate to|within) (about )?a few (ulps|units)|about 1e-15 relative)",
                           std::regex::icase);
    for (const fs::path &p : statement_files()) {
        const auto lines = read_lines(p);
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_FALSE(std::regex_search(lines[i], vague))
                << p.filename().string() << ":" << i + 1 << ": " << lines[i];
    }
}

} // namespace

// The accuracy figures quoted in the public header, the README, the
// routines' file headers and the Python docstrings against the table of
// measured maxima (measured_accuracy.h), so that the prose cannot drift
// from the measurements.
//
// A figure is quoted in one fixed form, on one line (of a comment, of the
// README or of a docstring):
//   <function> <domain>: max <figure> ulp at <input>
//   <function> <domain>: max absolute error <figure> at <input>
//   <function> <domain>: max relative error <figure> at <input>
// e.g. "erfc [4, 26.5]: max 510 ulp at x = 24.536528913716346", with the
// function key and the domain label of the accuracy report.  Every such line
// must name a row of the table and quote its maximum and its worst input
// exactly; every text that quotes says what the maxima are the largest over
// (kOver); every row must be quoted in kernel.h; a docstring that quotes a
// function quotes all of its rows, and its Accuracy paragraph states no
// other measured figure.  The vague phrases the figures replaced are
// refused.
#include "accuracy/measured_accuracy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vrqtest::Unit;

// A text that states accuracy: a source file, or one docstring.
struct Text {
    std::string name; // file name, or the docstring's macro
    std::vector<std::string> lines;
    bool docstring = false;
};

struct Quote {
    std::string where;
    std::string function, domain, figure, at;
    Unit unit = Unit::Ulp;
};

const std::regex kQuote(
    R"(\b([a-z_]+) (.+?): max (?:(absolute|relative) error (\S+)|(\S+) ulp) at (.+?)\.?\s*(\*/)?\s*$)");

std::vector<std::string> read_lines(const fs::path &p)
{
    std::ifstream in(p);
    std::vector<std::string> lines;
    std::string s;
    while (std::getline(in, s))
        lines.push_back(s);
    return lines;
}

// The docstrings of python/src/docstrings.h: each "#define VRQ_DOC_<NAME>"
// with its string literals joined and their escapes undone, split into
// lines.
std::vector<Text> docstrings(const fs::path &header)
{
    const std::regex define(R"(^#define (VRQ_DOC_\w+))");
    const std::regex literal(R"("((?:[^"\\]|\\.)*)\")");
    std::vector<Text> out;
    std::string text;
    bool open = false;
    for (const std::string &line : read_lines(header)) {
        std::smatch m;
        if (std::regex_search(line, m, define)) {
            out.push_back({m[1], {}, true});
            text.clear();
            open = true;
        }
        if (!open)
            continue;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), literal);
             it != std::sregex_iterator(); ++it) {
            const std::string raw = (*it)[1];
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 1 < raw.size()) {
                    ++i;
                    text += raw[i] == 'n' ? '\n' : raw[i];
                } else {
                    text += raw[i];
                }
            }
        }
        if (line.empty() || line.back() != '\\') {
            std::istringstream in(text);
            for (std::string l; std::getline(in, l);)
                out.back().lines.push_back(l);
            open = false;
        }
    }
    return out;
}

// The texts that state accuracy: the public header, the README, every
// source of the kernel folders and of the module's entries, and the Python
// docstrings.
std::vector<Text> statement_texts()
{
    const fs::path root(VRQ_SOURCE_DIR);
    std::vector<fs::path> files = {root / "include/vrqwuerf/kernel.h", root / "README.md"};
    for (const char *dir : {"normal", "inverse_gaussian", "mixture", "module"})
        for (const auto &e : fs::directory_iterator(root / dir)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".cpp" || ext == ".h")
                files.push_back(e.path());
        }
    std::vector<Text> texts;
    for (const fs::path &p : files) {
        EXPECT_TRUE(fs::exists(p)) << p;
        texts.push_back({p.filename().string(), read_lines(p)});
    }
    const fs::path doc = root / "python/src/docstrings.h";
    EXPECT_TRUE(fs::exists(doc)) << doc;
    for (Text &t : docstrings(doc))
        texts.push_back(std::move(t));
    return texts;
}

const std::vector<Text> &texts()
{
    static const std::vector<Text> all = statement_texts();
    return all;
}

bool quote_on(const std::string &line, Quote *q)
{
    std::smatch m;
    if (!std::regex_search(line, m, kQuote))
        return false;
    q->function = m[1];
    q->domain = m[2];
    q->unit = m[3] == "absolute" ? Unit::AbsoluteError
              : m[3] == "relative" ? Unit::RelativeError
                                   : Unit::Ulp;
    q->figure = m[3].matched ? m[4] : m[5];
    q->at = m[6];
    return true;
}

std::vector<Quote> quotes_in(const Text &t)
{
    std::vector<Quote> out;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        Quote q;
        if (quote_on(t.lines[i], &q)) {
            q.where = t.name + ":" + std::to_string(i + 1) + ": ";
            out.push_back(q);
        }
    }
    return out;
}

// The text as one line of words: comment markers dropped, runs of white
// space one space.
std::string words(const Text &t)
{
    std::string all;
    for (std::string l : t.lines) {
        l = std::regex_replace(l, std::regex(R"(^\s*(/\*+|\*+/?|//+))"), " ");
        all += l + " ";
    }
    return std::regex_replace(all, std::regex(R"(\s+)"), " ");
}

std::string key(const std::string &function, const std::string &domain, Unit unit)
{
    return function + " " + domain + " #" + std::to_string(static_cast<int>(unit));
}

const vrqtest::Measured *row(const Quote &q)
{
    for (const auto &r : vrqtest::kMeasured)
        if (q.function == r.function && q.domain == r.domain && q.unit == r.unit)
            return &r;
    return nullptr;
}

TEST(AccuracyStatements, QuoteTheMeasuredTable)
{
    int quotes = 0;
    for (const Text &t : texts()) {
        for (const Quote &q : quotes_in(t)) {
            ++quotes;
            const vrqtest::Measured *r = row(q);
            if (r == nullptr) {
                ADD_FAILURE() << q.where << "no measured row '" << q.function << " " << q.domain
                              << "' of this unit";
                continue;
            }
            char *end = nullptr;
            const double figure = std::strtod(q.figure.c_str(), &end);
            EXPECT_TRUE(end != q.figure.c_str() && *end == '\0' && figure == r->max)
                << q.where << "quotes max " << q.figure << ", the table holds " << r->max;
            EXPECT_EQ(q.at, r->at) << q.where << "worst input";
        }
    }
    EXPECT_GT(quotes, 0);
}

TEST(AccuracyStatements, SayWhatTheMaximaAreTheLargestOver)
{
    for (const Text &t : texts()) {
        if (!quotes_in(t).empty()) {
            EXPECT_NE(words(t).find(vrqtest::kOver), std::string::npos)
                << t.name << " quotes measured maxima without saying \"" << vrqtest::kOver << "\"";
        }
    }
}

TEST(AccuracyStatements, KernelHeaderQuotesEveryRow)
{
    const Text header{"kernel.h", read_lines(fs::path(VRQ_SOURCE_DIR) / "include/vrqwuerf/kernel.h")};
    std::set<std::string> quoted;
    for (const Quote &q : quotes_in(header))
        quoted.insert(key(q.function, q.domain, q.unit));
    for (const auto &r : vrqtest::kMeasured)
        EXPECT_TRUE(quoted.count(key(r.function, r.domain, r.unit)))
            << "kernel.h does not quote " << r.function << " " << r.domain;
}

// A docstring that quotes a function quotes every row of it: a reader of
// help(quantile) sees every domain's maximum, not a chosen few.
TEST(AccuracyStatements, DocstringsQuoteEveryRowOfTheirFunction)
{
    int docs = 0;
    for (const Text &t : texts()) {
        if (!t.docstring)
            continue;
        ++docs;
        std::set<std::string> functions, quoted;
        for (const Quote &q : quotes_in(t)) {
            functions.insert(q.function);
            quoted.insert(key(q.function, q.domain, q.unit));
        }
        for (const auto &r : vrqtest::kMeasured) {
            if (functions.count(r.function)) {
                EXPECT_TRUE(quoted.count(key(r.function, r.domain, r.unit)))
                    << t.name << " does not quote " << r.function << " " << r.domain;
            }
        }
    }
    EXPECT_GT(docs, 10);
}

// In a docstring's Accuracy paragraph (from the line that opens with
// "Accuracy" to the next blank line) every measured figure is a quote of
// the table; a line that opens with "Bound:" states a promise, not a
// measurement, and "error found over N points" says what the quotes are.
TEST(AccuracyStatements, DocstringFiguresAreQuotes)
{
    const std::regex figure(R"((\d\s*ulp|\berror\b[^.;]*\d))");
    const std::regex over(R"(error found over [\d,]+ points)");
    for (const Text &t : texts()) {
        if (!t.docstring)
            continue;
        bool in_accuracy = false;
        for (std::size_t i = 0; i < t.lines.size(); ++i) {
            const std::string &l = t.lines[i];
            if (l.rfind("Accuracy", 0) == 0)
                in_accuracy = true;
            else if (l.find_first_not_of(' ') == std::string::npos)
                in_accuracy = false;
            Quote q;
            if (in_accuracy && !quote_on(l, &q) && l.find("Bound:") != 0 &&
                std::regex_search(std::regex_replace(l, over, ""), figure))
                ADD_FAILURE() << t.name << ":" << i + 1 << ": a figure that is not a quote: " << l;
        }
    }
}

// Claims of the kind that stood where the measurements now stand: an
// accuracy stated without a measurement.
TEST(AccuracyStatements, NoUnmeasuredClaims)
{
    const std::regex vague(
        R"((error|accurate to|within) (about )?a few (ulps?|units)|about 1e-15 relative|a few ulp\b)",
        std::regex::icase);
    for (const Text &t : texts())
        for (std::size_t i = 0; i < t.lines.size(); ++i)
            EXPECT_FALSE(std::regex_search(t.lines[i], vague))
                << t.name << ":" << i + 1 << ": " << t.lines[i];
}

} // namespace

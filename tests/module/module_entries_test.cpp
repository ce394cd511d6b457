// The four function-table entries through the real shared library: the
// missing-value and status rules, the quantile's domain, entry_cdf's own
// formula, the reference vectors, and many threads on one table.
#include "module_under_test.h"
#include "support/vectors.h"

#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using vrqhost::Host;
using vrqtest::from_bits;
using vrqtest::hex_bits;
using vrqtest::to_bits;

constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000ULL;
constexpr double kSqrt2 = 1.4142135623730951;

struct Entry {
    const char *name;
    mcn_entry_fn FunctionTable::*slot;
};

void PrintTo(const Entry &e, std::ostream *os) { *os << "entry_" << e.name; }

const Entry kEntries[] = {{"erf", &FunctionTable::erf},
                          {"erfc", &FunctionTable::erfc},
                          {"quantile", &FunctionTable::quantile},
                          {"cdf", &FunctionTable::cdf}};

// Calls an entry with x given by its bit pattern; *out starts as a pattern
// no entry writes.
struct Answer {
    std::int32_t status;
    std::uint64_t out;
};
Answer call(mcn_entry_fn entry, std::uint64_t x_bits)
{
    double out = from_bits(0x5555555555555555ULL);
    const std::int32_t status = entry(from_bits(x_bits), &out);
    return {status, to_bits(out)};
}

class ModuleEntries : public ::testing::Test {
protected:
    Host host{kQuietNaN};
    FunctionTable *table = nullptr;
    void SetUp() override
    {
        table = vrqtest::make_table(host);
        ASSERT_NE(table, nullptr);
    }
    mcn_entry_fn entry(const Entry &e) const { return table->*e.slot; }
};

TEST_F(ModuleEntries, EveryNonFiniteArgumentIsMissingWithTheExactMissingBits)
{
    const std::uint64_t arguments[] = {
        0x7FF8000000000000ULL, 0xFFF8000000000000ULL, // quiet NaNs, both signs
        0x7FF800000000ABCDULL, 0xFFFFFFFFFFFFFFFFULL, // quiet, payloads
        0x7FF0000000000001ULL, 0xFFF4000000000BADULL, // signalling, payloads
        0x7FF0000000000000ULL, 0xFFF0000000000000ULL, // +inf, -inf
    };
    const std::uint64_t missing[] = {0x7FF8000000000000ULL, 0xFFF800000000ABCDULL,
                                     0x7FF0000000000BADULL, 0x0123456789ABCDEFULL};
    for (const Entry &e : kEntries)
        for (std::uint64_t m : missing) {
            host.values.missing_value = m;
            for (std::uint64_t x : arguments) {
                const Answer a = call(entry(e), x);
                EXPECT_EQ(a.status, STATUS_MISSING) << e.name << "(" << hex_bits(x) << ")";
                EXPECT_EQ(a.out, m) << e.name << "(" << hex_bits(x) << ") missing " << hex_bits(m)
                                    << " wrote " << hex_bits(a.out);
            }
        }
}

TEST_F(ModuleEntries, QuantileOutsideTheOpenUnitIntervalIsInvalid)
{
    host.values.missing_value = 0xFFF800000000ABCDULL;
    for (double p : {0.0, -0.0, 1.0, 1.5, -3.0, -std::numeric_limits<double>::denorm_min()}) {
        const Answer a = call(table->quantile, to_bits(p));
        EXPECT_EQ(a.status, STATUS_INVALID) << p;
        EXPECT_EQ(a.out, 0xFFF800000000ABCDULL) << p;
    }
    for (double p : {std::numeric_limits<double>::denorm_min(), std::nextafter(1.0, 0.0)}) {
        const Answer a = call(table->quantile, to_bits(p));
        EXPECT_EQ(a.status, STATUS_OK) << p;
        EXPECT_EQ(a.out, to_bits(nd_quantile(p))) << p;
        EXPECT_TRUE(std::isfinite(from_bits(a.out))) << p;
    }
}

TEST_F(ModuleEntries, CdfEdges)
{
    const struct {
        double x;
        std::uint64_t expected;
    } cases[] = {{0.0, to_bits(0.5)}, {-0.0, to_bits(0.5)}, {1e308, to_bits(1.0)}, {-1e308, 0},
                 {-40.0, 0}};
    for (const auto &c : cases) {
        const Answer a = call(table->cdf, to_bits(c.x));
        EXPECT_EQ(a.status, STATUS_OK) << c.x;
        EXPECT_EQ(a.out, c.expected) << c.x << " gave " << hex_bits(a.out);
    }
}

TEST_F(ModuleEntries, CdfFlushesSubnormalValuesToPlusZero)
{
    // Where erfc(-x/sqrt 2) is subnormal (x just above -37.65) the halving
    // gives +0.0, not a subnormal.
    int band = 0;
    for (double x = -37.66; x < -37.5; x += 0.001) {
        const double v = nd_erfc(-(x / kSqrt2));
        if (v == 0.0 || std::fpclassify(v) != FP_SUBNORMAL)
            continue;
        ++band;
        const Answer a = call(table->cdf, to_bits(x));
        EXPECT_EQ(a.status, STATUS_OK);
        EXPECT_EQ(a.out, 0u) << x;
    }
    EXPECT_GT(band, 10) << "arguments in the subnormal band";
}

TEST_F(ModuleEntries, CdfDividesBySqrt2)
{
    // t = x / 1.4142135623730951, not x * 0.7071067811865476: at x = 1 the
    // quotient is 0.7071067811865475.
    EXPECT_EQ(to_bits(1.0 / kSqrt2), 0x3FE6A09E667F3BCCULL);
    int differ_from_product = 0;
    for (int k = -600; k <= 600; ++k) {
        const double x = k / 64.0 + 1.0 / 3.0;
        const double t = x / kSqrt2;
        const double by_division = vrq_half(t >= 0.0 ? nd_erf(t) + 1.0 : nd_erfc(-t));
        const Answer a = call(table->cdf, to_bits(x));
        ASSERT_EQ(a.out, to_bits(by_division)) << x;
        differ_from_product += a.out != to_bits(nd_cdf(x));
    }
    EXPECT_GT(differ_from_product, 0) << "the division must show somewhere";
}

// Every line of entry_<name>.txt: x missing status result, the result
// exact when the status is MISSING or INVALID.
class EntryVectors : public ModuleEntries, public ::testing::WithParamInterface<Entry> {};

TEST_P(EntryVectors, EveryLineMatchesBitForBit)
{
    const Entry &e = GetParam();
    const auto file = vrqtest::load_vectors(std::string("entry_") + e.name + ".txt");
    ASSERT_FALSE(file.lines.empty()) << "no data for entry_" << e.name;
    int mismatches = 0;
    for (const auto &line : file.lines) {
        ASSERT_EQ(line.fields.size(), 4u) << file.name << ":" << line.line_number;
        host.values.missing_value = vrqtest::parse_bits(line.fields[1]);
        const Answer a = call(entry(e), vrqtest::parse_bits(line.fields[0]));
        const long long status = std::stoll(line.fields[2]);
        const bool exact = status == STATUS_MISSING || status == STATUS_INVALID;
        if ((a.status == status &&
             vrqtest::bits_match(vrqtest::parse_bits(line.fields[3]), a.out, exact)) ||
            ++mismatches > 10)
            continue;
        ADD_FAILURE() << file.name << ":" << line.line_number << " x " << line.fields[0]
                      << ": expected " << line.fields[2] << " " << line.fields[3] << ", got "
                      << a.status << " " << hex_bits(a.out);
    }
    EXPECT_EQ(mismatches, 0) << "of " << file.lines.size() << " lines in " << file.name;
}

INSTANTIATE_TEST_SUITE_P(Module, EntryVectors, ::testing::ValuesIn(kEntries),
                         [](const auto &info) { return std::string(info.param.name); });

// Several threads call all four entries through one table while another
// thread hands the module a new HostInterface again and again, each built
// (on the heap) while the workers run, and builds a new table through each:
// every thread gets the single-thread bits.  The workers keep calling until
// the restarts are done, so calls that answer missing read records filled
// after they started.  Run under ThreadSanitizer by scripts/test, this shows
// the module's one global orders a new record's contents before its use.
TEST_F(ModuleEntries, ThreadsOnOneTableGiveTheSingleThreadBits)
{
    // The x column of every entry file: finite, non-finite and out-of-domain
    // arguments alike.
    std::vector<std::uint64_t> xs;
    for (const Entry &e : kEntries)
        for (const auto &line : vrqtest::load_vectors(std::string("entry_") + e.name + ".txt").lines)
            xs.push_back(vrqtest::parse_bits(line.fields[0]));
    ASSERT_GT(xs.size(), 1000u);

    const auto run_all = [&](std::vector<Answer> &answers) {
        answers.clear();
        for (std::uint64_t x : xs)
            for (const Entry &e : kEntries)
                answers.push_back(call(entry(e), x));
    };
    std::vector<Answer> single;
    run_all(single);

    constexpr int kThreads = 4;
    constexpr int kRestarts = 64;
    std::atomic<int> started{0};
    std::atomic<int> restarts{0};
    std::vector<int> mismatches(kThreads, 0);
    std::vector<int> passes(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            started.fetch_add(1);
            std::vector<Answer> answers;
            bool last = false;
            while (!last) {
                last = restarts.load() >= kRestarts;
                run_all(answers);
                ++passes[t];
                for (std::size_t k = 0; k < single.size(); ++k)
                    if (answers[k].status != single[k].status || answers[k].out != single[k].out)
                        ++mismatches[t];
            }
        });

    // Records built after the workers started, kept until they have ended
    // (the module may hold any of them).
    std::vector<std::unique_ptr<Host>> fresh;
    std::thread restarter([&] {
        while (started.load() < kThreads)
            std::this_thread::yield();
        for (int r = 0; r < kRestarts; ++r) {
            fresh.push_back(std::make_unique<Host>(kQuietNaN));
            Host &h = *fresh.back();
            // Only the new host's memory service is used here, so the table
            // the workers read is never rewritten.
            ImageInformation *image = vrqtest::start_module(h);
            if (image == nullptr || image->modules->records[0]->factory() == nullptr)
                break;
            vrqhost::host_free_blocks(h);
            restarts.fetch_add(1);
        }
        restarts.store(kRestarts); // ends the workers even if a restart failed
    });
    restarter.join();
    for (auto &t : threads)
        t.join();
    EXPECT_NE(vrqtest::start_module(host), nullptr); // before the new records go
    EXPECT_EQ(fresh.size(), static_cast<std::size_t>(kRestarts));
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_GE(passes[t], 1) << "thread " << t;
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    }
}

} // namespace

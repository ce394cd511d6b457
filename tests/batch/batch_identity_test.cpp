// Every array call against its scalar routine, element by element, on the
// target named by VRQWUERF_ISA (ctest runs this program once per target the
// build has).  Inputs: the reference vectors' arguments, raw bit patterns
// (NaNs, infinities, subnormals among them), the hard-to-round arguments of
// exp and log, and a list of special values.  Every output bit is
// compared, NaN sign and payload included.  Every call is made on arrays
// of exactly n elements, so that a read or write past element n - 1 is
// caught by AddressSanitizer; lengths 0-17, 31, 64 and 1000 at shifting
// offsets into the inputs, out of place and in place.
#include "batch_cases.h"
#include "support/vectors.h"
#include <vrqwuerf/batch.h>
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vrqtest::bits_match;
using vrqtest::from_bits;
using vrqtest::hex_of;
using vrqtest::to_bits;

using vrqbatchtest::arguments;
using vrqbatchtest::kMaxIn;
using vrqbatchtest::kMaxOut;
using vrqbatchtest::kRoutines;
using vrqbatchtest::kUnwritten;

// What an output the scalar call leaves unwritten holds after an array call.
constexpr std::uint64_t kQuietNaN = 0x7ff8000000000000ULL;
using vrqbatchtest::Routine;

// What the scalar routine gives at each tuple.
struct Expected {
    std::vector<std::array<double, kMaxOut>> outs;
    std::vector<int> status;
};

Expected scalar_results(const Routine &r, const std::vector<std::array<double, kMaxIn>> &pool)
{
    Expected e;
    for (const auto &a : pool) {
        std::array<double, kMaxOut> o;
        o.fill(from_bits(kUnwritten));
        e.status.push_back(r.scalar(a.data(), o.data()));
        e.outs.push_back(o);
    }
    return e;
}

// One array call on elements [first, first + n) of the pool; `in_place`
// names the input (1-based) that output 0 overwrites, 0 for none.  Returns
// the number of differing elements (and reports the first few).
int check_call(const Routine &r, const std::vector<std::array<double, kMaxIn>> &pool,
               const Expected &e, std::size_t first, std::size_t n, std::size_t in_place)
{
    std::vector<std::vector<double>> in(r.inputs), out(r.outputs);
    for (std::size_t k = 0; k < r.inputs; ++k)
        for (std::size_t i = 0; i < n; ++i)
            in[k].push_back(pool[first + i][k]);
    for (std::size_t k = 0; k < r.outputs; ++k)
        out[k].assign(n, from_bits(kUnwritten));
    std::array<const double *, kMaxIn> ip{};
    std::array<double *, kMaxOut> op{};
    for (std::size_t k = 0; k < r.inputs; ++k)
        ip[k] = in[k].data();
    for (std::size_t k = 0; k < r.outputs; ++k)
        op[k] = out[k].data();
    if (in_place != 0) {
        op[0] = in[in_place - 1].data();
        ip[in_place - 1] = op[0];
    }
    const std::size_t failed = r.batch(ip.data(), op.data(), n);

    std::size_t want_failed = 0;
    int bad = 0;
    const bool exact_nan = std::string_view(vrq_batch_target()) != "neon";
    for (std::size_t i = 0; i < n; ++i) {
        want_failed += e.status[first + i] != 0 ? 1 : 0;
        for (std::size_t k = 0; k < r.outputs; ++k) {
            // Bit for bit, NaN sign and payload included (on neon a NaN
            // matches any NaN, as batch.h states); an output the scalar call
            // leaves unwritten holds the quiet NaN.
            std::uint64_t want = to_bits(e.outs[first + i][k]);
            if (want == kUnwritten)
                want = kQuietNaN;
            const std::uint64_t got = to_bits(op[k][i]);
            if (!bits_match(want, got, exact_nan) && ++bad <= 5) {
                ADD_FAILURE() << vrq_batch_target() << " " << r.name << " output " << k
                              << " at element " << i << " of " << n << " (in place: " << in_place
                              << "), argument " << hex_of(pool[first + i][0]) << " "
                              << hex_of(pool[first + i][1]) << " " << hex_of(pool[first + i][2])
                              << ": expected " << vrqtest::hex_bits(want) << ", got "
                              << vrqtest::hex_bits(got);
            }
        }
    }
    EXPECT_EQ(failed, want_failed) << r.name << " n = " << n;
    return bad;
}

class BatchIdentity : public ::testing::TestWithParam<Routine> {};

TEST_P(BatchIdentity, EveryArgumentInOneCall)
{
    const Routine &r = GetParam();
    const auto pool = arguments(r);
    const Expected e = scalar_results(r, pool);
    EXPECT_EQ(check_call(r, pool, e, 0, pool.size(), 0), 0);
}

// The same arguments in ascending order of the first (NaNs last), so that
// whole vectors, and runs of vectors, take one branch: the lane routines skip
// a branch no lane of their block takes, and take shortcuts when a block
// stays within one range, which the shuffled order above hardly ever shows.
TEST_P(BatchIdentity, ArgumentsInOrder)
{
    const Routine &r = GetParam();
    auto pool = arguments(r);
    const auto nan_last = std::stable_partition(pool.begin(), pool.end(),
                                                [](const auto &a) { return !std::isnan(a[0]); });
    std::stable_sort(pool.begin(), nan_last, [](const auto &a, const auto &b) { return a[0] < b[0]; });
    const Expected e = scalar_results(r, pool);
    EXPECT_EQ(check_call(r, pool, e, 0, pool.size(), 0), 0);
}

TEST_P(BatchIdentity, LengthsOffsetsAndInPlace)
{
    const Routine &r = GetParam();
    const auto pool = arguments(r);
    const Expected e = scalar_results(r, pool);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 17; ++n)
        lengths.push_back(n);
    lengths.insert(lengths.end(), {31, 64, 1000});
    std::size_t first = 0;
    int bad = 0;
    for (std::size_t n : lengths) {
        for (std::size_t shift = 0; shift < 4; ++shift) {
            first = (first + n + shift + 1) % (pool.size() - 1000);
            for (std::size_t in_place = 0; in_place <= r.inputs; ++in_place)
                bad += check_call(r, pool, e, first, n, in_place);
        }
    }
    EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(Routines, BatchIdentity, ::testing::ValuesIn(kRoutines),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

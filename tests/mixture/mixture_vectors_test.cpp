// mix_evaluate against the reference bit patterns: every line of
// mixture.txt, the record's fields after the call and the (possibly
// reordered) arrays, with the failure NaN compared bit for bit.
#include <vrqwuerf/kernel.h>

#include "support/vectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vrqtest::bits_match;
using vrqtest::parse_bits;

// Replays recorded calls of mix_evaluate and compares what comes back. Each line holds the inputs,
// a bar and the expected outputs. set_bits and bits_of carry doubles to and from their patterns by
// copying bytes, so no decimal conversion can disturb a value. Differences on a line are gathered
// into one failure.
std::uint64_t bits_of(const double &d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

void set_bits(double &d, const std::string &hex)
{
    const std::uint64_t b = parse_bits(hex);
    std::memcpy(&d, &b, sizeof b);
}

TEST(MixtureVectors, EveryLineMatchesBitForBit)
{
    const auto file = vrqtest::load_vectors("mixture.txt");
    ASSERT_FALSE(file.lines.empty()) << "no data in mixture.txt";
    int mismatches = 0;
    for (const auto &line : file.lines) {
        const auto &f = line.fields;
        const int n = std::stoi(f.at(0));
        // A count of zero or less has no array fields; testing it before the cast keeps a negative
        // count from becoming a huge size.
        const std::size_t arrays = n > 0 ? 3 * static_cast<std::size_t>(n) : 0;
        // Before the bar: count, arrays, request, status, x, p. For n = 2 there are 6 array
        // fields, so the bar is at index 11 and the line has 26 fields.
        const std::size_t bar = 1 + arrays + 4;
        ASSERT_EQ(f.size(), bar + 1 + 8 + arrays) << "mixture.txt:" << line.line_number;
        ASSERT_EQ(f[bar], "|") << "mixture.txt:" << line.line_number;

        std::vector<double> comp(arrays + 1); // never empty, so data() is valid
        for (std::size_t k = 0; k < arrays; ++k)
            set_bits(comp[k], f[1 + k]);
        NormalMixture m{};
        // The raw count is passed on, so zero and negative counts reach the kernel too.
        m.count = n;
        m.weight = comp.data();
        m.location = comp.data() + (n > 0 ? n : 0);
        m.scale = comp.data() + 2 * (n > 0 ? n : 0);
        m.request = static_cast<std::uint32_t>(std::stoul(f[1 + arrays]));
        m.status = static_cast<std::uint32_t>(std::stoul(f[2 + arrays]));
        set_bits(m.x, f[3 + arrays]);
        set_bits(m.p, f[4 + arrays]);

        const int ret = mix_evaluate(&m);

        const std::size_t o = bar + 1;
        std::vector<std::string> bad;
        if (std::to_string(ret) != f[o])
            bad.push_back("ret " + std::to_string(ret));
        if (std::to_string(m.status) != f[o + 1])
            bad.push_back("status " + std::to_string(m.status));
        if (std::to_string(m.state) != f[o + 2])
            bad.push_back("state " + std::to_string(m.state));
        // The order must follow the expected columns. The arrays come last, as the call may
        // reorder them in place.
        std::vector<const double *> outs = {&m.x, &m.target, &m.log_cdf, &m.log_sf, &m.log_pdf};
        for (std::size_t k = 0; k < arrays; ++k)
            outs.push_back(&comp[k]);
        for (std::size_t k = 0; k < outs.size(); ++k) {
            const std::uint64_t want = parse_bits(f[o + 3 + k]);
            const std::uint64_t got = bits_of(*outs[k]);
            // Exact comparison is asked for only where the failure NaN is expected.
            if (!bits_match(want, got, want == MIX_FAIL_NAN))
                bad.push_back("column " + std::to_string(3 + k) + " " + vrqtest::hex_bits(got) +
                              " (expected " + f[o + 3 + k] + ")");
        }
        // Only the first ten bad lines are printed, but the count goes on for the final check.
        if (!bad.empty() && ++mismatches <= 10) {
            std::string all;
            for (const auto &b : bad)
                all += "\n  " + b;
            ADD_FAILURE() << "mixture.txt:" << line.line_number << all;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << file.lines.size() << " lines";
}

} // namespace

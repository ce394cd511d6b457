// The four function-table entries called from a thread in a floating-point
// mode other than the IEEE default: flush-to-zero with denormals-are-zero,
// each directed rounding, and the invalid, divide-by-zero, overflow and
// underflow exceptions unmasked.  In every mode each entry must give the
// reference bits and status of every line of its vector file, and the
// caller's mode word (control bits and exception flags) must be back after
// every call.  A caller already in the default mode keeps its controls and
// its flags; the entry may add the flags of its arithmetic, inexact and
// underflow (and on x86-64 denormal-operand), but for an argument whose
// result is finite never invalid, divide-by-zero or overflow: each line is
// run with the flags cleared to show it.
//
// Without the switch to the default mode, these lines change (found by
// calling an entry that does not switch): the quantile at the smallest
// subnormal is refused under denormals-are-zero and off by an ulp under each
// directed rounding; a subnormal Phi and an erfc in its underflow band flush
// to zero; central erf, erfc, Phi and the quantile near 1 move by ulps under
// directed rounding; the underflow band traps when underflow is unmasked.
#include "module_under_test.h"
#include "platform/fp_mode.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vrqhost::Host;
using vrqtest::from_bits;
using vrqtest::hex_bits;
using vrqtest::to_bits;

// The thread's whole mode: MXCSR on x86-64 (control and flags in one word);
// FPCR and FPSR on aarch64.
struct ModeWord {
    std::uint32_t control;
    std::uint32_t status;
    bool operator==(const ModeWord &) const = default;
};

std::ostream &operator<<(std::ostream &os, const ModeWord &w)
{
    return os << std::hex << "control 0x" << w.control << " status 0x" << w.status << std::dec;
}

struct Mode {
    const char *name;
    ModeWord word;
    bool unmasks_exceptions;
    bool default_controls; // the entry does not switch; flags may be added
};

void PrintTo(const Mode &m, std::ostream *os) { *os << m.name; }

#if defined(__x86_64__) || defined(_M_X64)
constexpr bool kModeSupported = true;
ModeWord read_mode() { return {vrq_fp_read_mxcsr(), 0u}; }
void write_mode(ModeWord w) { vrq_fp_write_mxcsr(w.control); }
std::uint32_t flags(ModeWord w) { return w.control & 0x3Fu; }
std::uint32_t controls(ModeWord w) { return w.control & ~0x3Fu; }

// MXCSR (Intel SDM vol. 1, 10.2.3): flags bits 0-5 (ZE bit 2), DAZ bit 6,
// masks bits 7-12 (IM 7, ZM 9, OM 10, UM 11), rounding bits 13-14 (01 down,
// 10 up, 11 toward zero), FTZ bit 15.  The caller's divide-by-zero flag is
// set in every row that masks it, to show the caller's flags come back.
// Flags IE 0, DE 1, ZE 2, OE 3, UE 4, PE 5.
constexpr std::uint32_t kDefault = 0x1F80u;
constexpr ModeWord kDefaultNoFlags = {kDefault, 0u};
constexpr std::uint32_t kCallerFlag = 0x0004u;
constexpr std::uint32_t kFlagsAllowed = 0x32u; // PE, UE, DE
constexpr std::uint32_t kFlagsNever = 0x0Du;   // IE, ZE, OE
const Mode kModes[] = {
    {"default_with_caller_flag", {kDefault | kCallerFlag, 0u}, false, true},
    {"flush_to_zero_denormals_are_zero", {kDefault | 0x8040u | kCallerFlag, 0u}, false, false},
    {"round_upward", {kDefault | 0x4000u | kCallerFlag, 0u}, false, false},
    {"round_downward", {kDefault | 0x2000u | kCallerFlag, 0u}, false, false},
    {"round_toward_zero", {kDefault | 0x6000u | kCallerFlag, 0u}, false, false},
    {"exceptions_unmasked", {kDefault & ~0x0E80u, 0u}, true, false},
};
#elif defined(__aarch64__)
constexpr bool kModeSupported = true;
ModeWord read_mode()
{
    return {static_cast<std::uint32_t>(vrq_fp_read_fpcr()), static_cast<std::uint32_t>(vrq_fp_read_fpsr())};
}
void write_mode(ModeWord w)
{
    vrq_fp_write_fpcr(w.control);
    vrq_fp_write_fpsr(w.status);
}
std::uint32_t flags(ModeWord w) { return w.status & 0x9Fu; }
std::uint32_t controls(ModeWord w) { return w.control; }

// FPCR (Arm ARM C5.2.8): trap enables IOE 8, DZE 9, OFE 10, UFE 11; RMode
// bits 22-23 (01 upward, 10 downward, 11 toward zero); FZ bit 24, which also
// flushes subnormal inputs.  FPSR (C5.2.9): IOC bit 0, DZC 1, OFC 2, UFC 3,
// IXC 4, IDC 7.
constexpr ModeWord kDefaultNoFlags = {0u, 0u};
constexpr std::uint32_t kCallerFlag = 0x2u;
constexpr std::uint32_t kFlagsAllowed = 0x98u; // IXC, UFC, IDC
constexpr std::uint32_t kFlagsNever = 0x07u;   // IOC, DZC, OFC
const Mode kModes[] = {
    {"default_with_caller_flag", {0u, kCallerFlag}, false, true},
    {"flush_to_zero", {1u << 24, kCallerFlag}, false, false},
    {"round_upward", {1u << 22, kCallerFlag}, false, false},
    {"round_downward", {2u << 22, kCallerFlag}, false, false},
    {"round_toward_zero", {3u << 22, kCallerFlag}, false, false},
    {"exceptions_unmasked", {0xF00u, 0u}, true, false},
};
#else
constexpr bool kModeSupported = false;
ModeWord read_mode() { return {0u, 0u}; }
void write_mode(ModeWord) {}
std::uint32_t flags(ModeWord) { return 0u; }
std::uint32_t controls(ModeWord) { return 0u; }
constexpr ModeWord kDefaultNoFlags = {0u, 0u};
constexpr std::uint32_t kFlagsAllowed = 0u;
constexpr std::uint32_t kFlagsNever = 0u;
const Mode kModes[] = {{"unsupported_architecture", {0u, 0u}, false, true}};
#endif

// The caller's mode after an entry.  When the entry switched the mode: the
// caller's word exactly.  When the caller was in the default mode: its
// controls and flags, with at most the flags of the entry's arithmetic
// added.
bool mode_kept(const Mode &mode, ModeWord after)
{
    if (!mode.default_controls)
        return after == mode.word;
    const std::uint32_t caller = flags(mode.word);
    const std::uint32_t added = flags(after) & ~caller;
    return controls(after) == controls(mode.word) && (flags(after) & caller) == caller &&
           (added & ~kFlagsAllowed) == 0u;
}

struct Entry {
    const char *name;
    mcn_entry_fn FunctionTable::*slot;
};

const Entry kEntries[] = {{"erf", &FunctionTable::erf},
                          {"erfc", &FunctionTable::erfc},
                          {"quantile", &FunctionTable::quantile},
                          {"cdf", &FunctionTable::cdf}};

// Arguments (bit patterns) that show a mode fault, each of which the
// entry's vector file must hold.
const struct {
    const char *entry;
    std::uint64_t x;
} kFaultArguments[] = {
    {"quantile", 0x0000000000000001ULL}, // smallest subnormal
    {"quantile", 0x3FEFFFFFFFFFFFFFULL}, // largest double below 1
    {"cdf", 0xC042C4D7D02C8DC1ULL},      // Phi subnormal (x = -37.54)
    {"cdf", 0xBFE5369480174811ULL},      // central
    {"erfc", 0x403A9D9FA9A3349BULL},     // erfc subnormal (x = 26.62)
    {"erfc", 0x3FDE000000000001ULL},     // central
    {"erf", 0x0000000018008CE3ULL},      // subnormal argument
    {"erf", 0x3FDE000000000001ULL},      // central
};

class ModuleFpMode : public ::testing::TestWithParam<Mode> {
protected:
    Host host{0x7FF8000000000000ULL};
    FunctionTable *table = nullptr;
    ModeWord original{};
    void SetUp() override
    {
        if (!kModeSupported)
            GTEST_SKIP() << "no mode word known on this architecture";
        original = read_mode();
        const Mode &mode = GetParam();
        if (mode.unmasks_exceptions) {
            // Cores without trapping (and qemu) read the enables as zero.
            write_mode(mode.word);
            const bool kept = read_mode().control == mode.word.control;
            write_mode(original);
            if (!kept)
                GTEST_SKIP() << "this processor does not trap on floating-point exceptions";
        }
        table = vrqtest::make_table(host);
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override { write_mode(original); }
};

TEST_P(ModuleFpMode, EveryEntryGivesTheDefaultModeBitsAndRestoresTheCallersMode)
{
    const Mode &mode = GetParam();
    for (const Entry &e : kEntries) {
        const auto file = vrqtest::load_vectors(std::string("entry_") + e.name + ".txt");
        ASSERT_FALSE(file.lines.empty()) << "no data for entry_" << e.name;
        std::vector<std::uint64_t> xs;
        int failures = 0;
        for (const auto &line : file.lines) {
            ASSERT_EQ(line.fields.size(), 4u) << file.name << ":" << line.line_number;
            const std::uint64_t x = vrqtest::parse_bits(line.fields[0]);
            const long long expected_status = std::stoll(line.fields[2]);
            const std::uint64_t expected = vrqtest::parse_bits(line.fields[3]);
            host.values.missing_value = vrqtest::parse_bits(line.fields[1]);
            xs.push_back(x);

            const mcn_entry_fn entry = table->*e.slot;
            double out = from_bits(0x5555555555555555ULL);
            write_mode(mode.word);
            const std::int32_t status = entry(from_bits(x), &out);
            const ModeWord after = read_mode();
            write_mode(original);

            const bool exact = expected_status == STATUS_MISSING || expected_status == STATUS_INVALID;
            const bool right = status == expected_status && vrqtest::bits_match(expected, to_bits(out), exact);
            if ((right && mode_kept(mode, after)) || ++failures > 10)
                continue;
            ADD_FAILURE() << "entry_" << e.name << "(" << hex_bits(x) << ") in " << mode.name << ": expected "
                          << expected_status << " " << hex_bits(expected) << ", got " << status << " "
                          << hex_bits(to_bits(out)) << "; mode before " << mode.word << ", after " << after;
        }
        EXPECT_EQ(failures, 0) << "of " << file.lines.size() << " lines in " << file.name;
        for (const auto &f : kFaultArguments) {
            if (e.name == std::string(f.entry)) {
                EXPECT_NE(std::find(xs.begin(), xs.end(), f.x), xs.end())
                    << file.name << " lacks " << hex_bits(f.x) << ", an argument that shows a mode fault";
            }
        }
    }
}

// Every line whose result is finite, run from the default mode with the
// flags cleared: the entry's arithmetic may raise inexact and underflow, but
// not invalid, divide-by-zero or overflow.
TEST(ModuleFpModeDefault, AFiniteResultRaisesNoInvalidDivideByZeroOrOverflow)
{
    if (!kModeSupported)
        GTEST_SKIP() << "no mode word known on this architecture";
    Host host{0x7FF8000000000000ULL};
    FunctionTable *table = vrqtest::make_table(host);
    ASSERT_NE(table, nullptr);
    const ModeWord original = read_mode();
    for (const Entry &e : kEntries) {
        const auto file = vrqtest::load_vectors(std::string("entry_") + e.name + ".txt");
        ASSERT_FALSE(file.lines.empty()) << "no data for entry_" << e.name;
        int checked = 0;
        int failures = 0;
        for (const auto &line : file.lines) {
            ASSERT_EQ(line.fields.size(), 4u) << file.name << ":" << line.line_number;
            const std::uint64_t x = vrqtest::parse_bits(line.fields[0]);
            const std::uint64_t expected = vrqtest::parse_bits(line.fields[3]);
            if (std::stoll(line.fields[2]) != STATUS_OK || !std::isfinite(from_bits(expected)))
                continue;
            host.values.missing_value = vrqtest::parse_bits(line.fields[1]);
            double out = 0.0;
            write_mode(kDefaultNoFlags);
            (void)(table->*e.slot)(from_bits(x), &out);
            const ModeWord after = read_mode();
            write_mode(original);
            ++checked;
            if ((flags(after) & kFlagsNever) == 0u || ++failures > 10)
                continue;
            ADD_FAILURE() << "entry_" << e.name << "(" << hex_bits(x) << ") raised " << std::hex << "0x"
                          << (flags(after) & kFlagsNever) << std::dec << " (" << after << ")";
        }
        EXPECT_EQ(failures, 0) << "of " << checked << " finite results in " << file.name;
        EXPECT_GT(checked, 0) << file.name << " has no finite result";
    }
}

INSTANTIATE_TEST_SUITE_P(Module, ModuleFpMode, ::testing::ValuesIn(kModes),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

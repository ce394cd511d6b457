// The module's descriptor blocks byte by byte as the host reads them, the
// factory against a recording memory service, and mcn_main's one global.
// Everything goes through the real shared library.
#if defined(_WIN32)
#include <windows.h>
#undef interface /* <windows.h> defines it as a keyword-like macro */
#endif
#include "module_under_test.h"
#include "image_config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

namespace {

using vrqhost::Host;

// Byte 7 is shifted in first and so ends up most significant: the bytes 01 02 00 00 00 00 00 00
// give 0x0201. Reading single bytes needs no alignment of `p` and gives the same value whatever
// the machine's byte order.
std::uint64_t le64(const unsigned char *p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Addresses are compared as integers, since `<` on pointers into unrelated objects has no
// dependable order.
std::uint64_t address(const void *p) { return reinterpret_cast<std::uintptr_t>(p); }

// The field holds `text` and zeros after it.
void expect_text(const unsigned char *image, std::size_t offset, std::size_t width,
                 const std::string &text)
{
    // A text as long as the field is allowed and then has no zero after it. A longer one would be
    // cut by the resize below, so it fails here; the ASSERT leaves only this helper, and the
    // calling test goes on.
    ASSERT_LE(text.size(), width);
    std::string expected = text;
    expected.resize(width, '\0');
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(image + offset), width), expected)
        << "field at offset " << offset;
}

void expect_bytes(const unsigned char *image, std::size_t offset,
                  std::initializer_list<unsigned> bytes)
{
    std::size_t k = offset;
    for (unsigned b : bytes) {
        EXPECT_EQ(image[k], b) << "byte " << k;
        ++k;
    }
}

// True when the page holding `p` is mapped writable in this process.
#if defined(_WIN32)
bool writable(const void *p)
{
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(p, &info, sizeof info) == 0)
        return false;
    // A data page of a loaded library that has not been written yet can be reported as
    // copy-on-write, so those kinds count as writable too.
    const DWORD writable_kinds =
        PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (info.Protect & writable_kinds) != 0;
}
#else
bool writable(const void *p)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // A line starts like `7f10a000-7f10c000 rw-p`: the range is hexadecimal and excludes its
        // upper end, and the second permission letter is w or a dash. An address in no range, or a
        // maps file that cannot be opened, gives false.
        std::istringstream in(line);
        std::string range, perms;
        in >> range >> perms;
        const auto dash = range.find('-');
        const std::uint64_t lo = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uint64_t hi = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (address(p) >= lo && address(p) < hi)
            return perms.size() > 1 && perms[1] == 'w';
    }
    return false;
}
#endif

// Offsets are plain numbers from the start of ImageInformation, not taken from the struct
// declarations, so a changed member or padding shows as a mismatch. The three blocks must be
// adjacent: 112 + 16 + 48 = 176 bytes.
TEST(ModuleLayout, BlocksByteByByte)
{
    Host host;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(vrqtest::start_module(host));
    ASSERT_NE(p, nullptr);

    // ImageInformation, 112 bytes
    expect_text(p, 0, 24, "VRQ_Image_Information=");
    // Least significant byte first: these four bytes are the number 0xB0BDEBED.
    expect_bytes(p, 24, {0xED, 0xEB, 0xBD, 0xB0});
    expect_bytes(p, 28, {0x08, 0x00, 0x00, 0x00});
    expect_text(p, 32, 6, VRQ_IMAGE_RELEASE);
    expect_text(p, 38, 20, VRQ_IMAGE_LEVEL);
    expect_text(p, 58, 30, VRQ_IMAGE_BUILD_DATE);
    EXPECT_EQ(le64(p + 88), address(p + 112)) << "the module list follows ImageInformation";
    const char *notice = reinterpret_cast<const char *>(le64(p + 96));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(address(notice) < address(p) || address(notice) >= address(p + 176))
        << "the notice lies outside the blocks";
    EXPECT_STREQ(notice, VRQ_IMAGE_NOTICE);
    expect_text(p, 104, 8, "001");

    // ModuleList, 16 bytes
    EXPECT_EQ(le64(p + 112), address(p + 128)) << "the ModuleRecord follows the list";
    // The list holds one record address and then a null.
    EXPECT_EQ(le64(p + 120), 0u);

    // ModuleRecord, 48 bytes
    expect_bytes(p, 128, {0x00, 0x00, 0xFF, 0xFF});
    expect_bytes(p, 132, {0x00, 0x04, 0x00, 0x00});
    expect_bytes(p, 136, {0x00, 0x04, 0x00, 0x00});
    expect_text(p, 140, 12, "vrqwuerf");
    EXPECT_NE(le64(p + 152), 0u) << "factory";
    const std::uint32_t fixed[4] = {VRQ_IMAGE_FIXED_D, VRQ_IMAGE_FIXED_E, VRQ_IMAGE_FIXED_F,
                                    VRQ_IMAGE_FIXED_G};
    // Each value takes four bytes, lowest first, at offsets 160, 164, 168 and 172, which ends the
    // record at 176; 0x01020304 would be expected as 04 03 02 01.
    for (int k = 0; k < 4; ++k)
        expect_bytes(p, 160 + 4 * k,
                     {fixed[k] & 0xFFu, fixed[k] >> 8 & 0xFFu, fixed[k] >> 16 & 0xFFu, fixed[k] >> 24});

    EXPECT_TRUE(writable(p)) << "the blocks are in writable storage";
    EXPECT_TRUE(writable(notice)) << "the notice is in writable storage";
}

TEST(ModuleLayout, TextsHaveTheirForms)
{
    const std::string release = VRQ_IMAGE_RELEASE;
    ASSERT_EQ(release.size(), 4u);
    EXPECT_TRUE(std::isdigit(release[0]) && release[1] == '.' && std::isdigit(release[2]) &&
                std::isdigit(release[3]))
        << release;
    EXPECT_EQ(std::string(VRQ_IMAGE_LEVEL).size(), 16u) << VRQ_IMAGE_LEVEL;
    const std::string date = VRQ_IMAGE_BUILD_DATE; // "Mmm DD YYYY"
    ASSERT_EQ(date.size(), 11u) << date;
    EXPECT_EQ(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(date.substr(0, 3)) % 3, 0u)
        << date;
    // Index 4 must be a digit, so a one-digit day needs a leading zero: `Jan 05 2024` passes,
    // while a space in place of the 0 does not.
    for (std::size_t k : {4, 5, 7, 8, 9, 10})
        EXPECT_TRUE(std::isdigit(date[k])) << date;
    EXPECT_TRUE(date[3] == ' ' && date[6] == ' ') << date;
    EXPECT_EQ(std::string(VRQ_IMAGE_NOTICE).find('\n'), std::string::npos);
}

// Bytes the factory leaves alone still hold the service's fill value, which is how the test sees
// that slot 0 and the guard bytes after the table were not written.
TEST(ModuleFactory, FillsSlots8To32AndLeavesSlot0)
{
    Host host;
    host.memory.recording = true;
    FunctionTable *table = vrqtest::make_table(host);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(host.memory.blocks.size(), 1u);
    ASSERT_EQ(static_cast<void *>(table), host.memory.blocks[0]);
    EXPECT_EQ(host.memory.calls, 1);
    EXPECT_EQ(host.memory.last_service, &host.memory.service);
    EXPECT_EQ(host.memory.last_size, 40u);
    EXPECT_EQ(host.memory.last_flags, 0x2006u);
    const unsigned char *block = static_cast<const unsigned char *>(host.memory.blocks[0]);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(block[k], host.memory.fill) << "slot 0 byte " << k;
    for (std::size_t k = 40; k < 40 + vrqhost::kGuardBytes; ++k)
        ASSERT_EQ(block[k], host.memory.fill) << "nothing past the 40 bytes";
    const std::set<mcn_entry_fn> entries = {table->erf, table->erfc, table->quantile, table->cdf};
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.count(nullptr), 0u);
}

// A memory service whose block starts `offset` bytes into an 8-byte-aligned
// buffer filled with a pattern.
struct OffsetMemory {
    MemoryService service; // first member: allocate receives &service
    std::size_t offset = 0;
    // With an offset of at most 16 the table fits, and 16 - offset pattern bytes remain after it:
    // 15 at offset 1, 8 at offset 8.
    alignas(8) unsigned char buffer[FUNCTION_TABLE_SIZE + 16];
};
void *offset_allocate(MemoryService *service, std::size_t, std::uint32_t)
{
    // The requested size is ignored, so the buffer has to be large enough by itself. The cast back
    // to OffsetMemory works only while `service` is the first member.
    OffsetMemory &m = *reinterpret_cast<OffsetMemory *>(service);
    return m.buffer + m.offset;
}

// The host's allocate may return a block at any alignment: the factory
// writes the slots as bytes (UndefinedBehaviorSanitizer, in the asan build,
// checks that no slot is stored as a misaligned pointer).
TEST(ModuleFactory, WritesATableAtAnyAlignment)
{
    Host aligned;
    const FunctionTable *reference = vrqtest::make_table(aligned);
    ASSERT_NE(reference, nullptr);
    const mcn_entry_fn want[] = {reference->erf, reference->erfc, reference->quantile, reference->cdf};
    for (std::size_t offset : {1, 3, 4, 7, 8}) {
        Host host;
        OffsetMemory memory;
        memory.service.allocate = offset_allocate;
        memory.offset = offset;
        std::memset(memory.buffer, 0xA5, sizeof memory.buffer);
        // The replacement has to be in place before start_module, which hands the interface to the
        // module; the factory then takes its block from this service.
        host.interface.memory = &memory.service;
        ASSERT_NE(vrqtest::start_module(host), nullptr);
        void *table = host.image->modules->records[0]->factory();
        ASSERT_EQ(table, memory.buffer + offset) << "offset " << offset;
        const unsigned char *block = memory.buffer + offset;
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(block[k], 0xA5) << "offset " << offset << ": slot 0 byte " << k;
        for (std::size_t k = 0; k < offset; ++k)
            EXPECT_EQ(memory.buffer[k], 0xA5) << "offset " << offset << ": byte before the block";
        for (std::size_t k = offset + FUNCTION_TABLE_SIZE; k < sizeof memory.buffer; ++k)
            EXPECT_EQ(memory.buffer[k], 0xA5) << "offset " << offset << ": byte past the block";
        for (std::size_t slot = 0; slot < 4; ++slot) {
            mcn_entry_fn entry = nullptr;
            // The block may be misaligned, so the pointer is copied out by bytes instead of read
            // through a FunctionTable. The first pass reads bytes 8 to 15 for erf, the last bytes
            // 32 to 39 for cdf.
            std::memcpy(&entry, block + 8 * (slot + 1), sizeof entry);
            EXPECT_EQ(entry, want[slot]) << "offset " << offset << ", slot " << 8 * (slot + 1);
        }
        mcn_entry_fn erf = nullptr;
        std::memcpy(&erf, block + offsetof(FunctionTable, erf), sizeof erf);
        double out = 0.0;
        EXPECT_EQ(erf(0.5, &out), STATUS_OK);
        EXPECT_EQ(out, 0.5204998778130465) << "offset " << offset; // erf(0.5), correctly rounded
    }
}

TEST(ModuleFactory, NoMemoryGivesNoTableAndWritesNothing)
{
    Host host;
    host.memory.recording = true;
    host.memory.refuse = true;
    // These copies are taken before make_table starts the module, so the comparisons at the end
    // cover mcn_main as well as the factory.
    const HostInterface interface = host.interface;
    const HostValues values = host.values;
    const FunctionTable *table = vrqtest::make_table(host);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(host.memory.calls, 1);
    EXPECT_TRUE(host.memory.blocks.empty());
    EXPECT_EQ(std::memcmp(&interface, &host.interface, sizeof interface), 0);
    EXPECT_EQ(std::memcmp(&values, &host.values, sizeof values), 0);
}

TEST(ModuleMain, ReturnsTheSameBlocksAndKeepsTheLatestHost)
{
    // The two NaNs differ in sign and payload, so the bits an entry returns tell which host it
    // read.
    Host first(0x7FF800000000AAAAULL);
    Host second(0xFFF800000000BBBBULL);
    FunctionTable *table = vrqtest::make_table(first);
    ASSERT_NE(table, nullptr);
    const mcn_main_fn main_entry = first.main;
    const ImageInformation *image = vrqtest::start_module(first);
    // The second argument is ignored; the address replaces the first host's.
    EXPECT_EQ(main_entry(&second.interface, reinterpret_cast<void *>(0x1234)), image);
    double out = 0.0;
    // An infinite argument makes erf return the missing value. The table was made while the first
    // host was current, so getting the second host's bits shows that the entry looks the host up
    // when it is called.
    EXPECT_EQ(table->erf(std::numeric_limits<double>::infinity(), &out), STATUS_MISSING);
    std::uint64_t bits = 0;
    // The bits are compared because a NaN is unequal even to itself.
    std::memcpy(&bits, &out, sizeof bits);
    EXPECT_EQ(bits, 0xFFF800000000BBBBULL) << "the entries read the host last given to mcn_main";
}

} // namespace

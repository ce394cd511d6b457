// `vrqwuerf inspect [--module PATH]`: loads the module as the host does and
// prints every field of ImageInformation, the module list and the
// ModuleRecord with its offset, then the function table the factory builds,
// each checked against the layout the host expects.  Exit status 1 when a
// check fails.
#include "tools/cli.h"
#include "tools/module_file.h"
#include "tools/options.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace vrqcli {

namespace {

// Counts checks and prints one line per field.
struct Report {
    // Rows that came with an expected value. Rows that are only shown are not counted, so this is
    // the total in the closing message.
    int checks = 0;
    // Those of the checks that did not hold, so never more than `checks`. One is enough for exit
    // status 1.
    int wrong = 0;
};

// Starts a section. The offsets in the rows that follow count from the address printed here.
void heading(const char *what, std::size_t size, const void *address)
{
    std::printf("%s (%zu bytes) at %p\n", what, size, address);
}

// offsetof never yields a negative number, so -1 cannot be mistaken for a real field.
constexpr long kNoOffset = -1; // a row about the table as a whole

// Where the module list and the ModuleRecord lie after ImageInformation, and
// where the three blocks end.
constexpr std::size_t kListOffset = sizeof(ImageInformation);
// Adding the plain sizes means the blocks must touch: a gap between the list and the record makes
// the records[0] check fail.
constexpr std::size_t kRecordOffset = kListOffset + sizeof(ModuleList);
// One past the last byte of the record, the exclusive end of the range that the notice must stay
// out of.
constexpr std::size_t kBlocksEnd = kRecordOffset + sizeof(ModuleRecord);

// One field: offset, name, what it holds, and "ok" or what was expected.
// An empty `expected` marks a field shown but not checked.
void row(Report &report, long offset, const char *field, const std::string &value, bool ok,
         const std::string &expected)
{
    // Points either at a literal or into `wrong`, which is declared out here so that its
    // characters still exist when the line is printed.
    const char *verdict = "";
    std::string wrong;
    // With nothing expected, `ok` is ignored and neither counter moves.
    if (!expected.empty()) {
        ++report.checks;
        if (ok) {
            verdict = "ok";
        } else {
            ++report.wrong;
            wrong = "WRONG, expected " + expected;
            verdict = wrong.c_str();
        }
    }
    // Stays empty for kNoOffset, which leaves the offset column blank but keeps the names aligned.
    char at[16] = "";
    if (offset != kNoOffset)
        std::snprintf(at, sizeof at, "+%ld", offset);
    // A row without a verdict skips the padding of the value column, so the line does not end in
    // blanks.
    if (*verdict == '\0')
        std::printf("  %-5s %-14s %s\n", at, field, value.c_str());
    else
        std::printf("  %-5s %-14s %-44s %s\n", at, field, value.c_str(), verdict);
}

std::string pointer_text(const void *p)
{
    // What printf writes for a null %p differs between C libraries; a fixed word keeps the output
    // the same.
    if (p == nullptr)
        return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// A text field of `size` bytes: its characters up to the first zero, quoted,
// then how many zero bytes fill it, or the bytes that break the fill.
std::string text_of(const char *bytes, std::size_t size)
{
    std::string shown = "\"";
    std::size_t n = 0;
    // The bound on n matters: a field filled to its last byte has no terminating zero.
    for (; n < size && bytes[n] != '\0'; ++n) {
        // isprint is undefined for negative values, which a plain char from 0x80 up may be.
        const unsigned char c = static_cast<unsigned char>(bytes[n]);
        if (std::isprint(c)) {
            shown += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            shown += esc;
        }
    }
    shown += "\"";
    std::size_t zeros = 0;
    // Counts zeros over the whole rest of the field, not just the first run. For the four bytes
    // 'a', 0, 'b', 0 the text ends at n = 1 and zeros is 2, while size - n is 3, so the fill is
    // reported as 3 bytes, not all zero.
    for (std::size_t k = n; k < size; ++k)
        zeros += bytes[k] == '\0';
    // A field with no room left after its text has zeros == size - n == 0 and takes neither
    // branch: only the quoted text is shown.
    if (zeros != size - n)
        shown += " + " + std::to_string(size - n) + " bytes, not all zero";
    else if (zeros > 0)
        shown += " + " + std::to_string(zeros) + " zero";
    return shown;
}

// True when the field holds `width` printable characters, each accepted by
// `accept(index, char)`, and zeros after them.
template <class Accept>
bool text_ok(const char *bytes, std::size_t size, std::size_t width, Accept accept)
{
    // Each byte is judged by its position: below `width` it must be printable and accepted, from
    // `width` on it must be zero. `accept` therefore never sees an index of `width` or more. A
    // text as long as the field passes without a terminator.
    for (std::size_t k = 0; k < size; ++k) {
        const unsigned char c = static_cast<unsigned char>(bytes[k]);
        if (k < width ? !(std::isprint(c) && accept(k, static_cast<char>(c))) : c != 0)
            return false;
    }
    return true;
}

bool text_is(const char *bytes, std::size_t size, const char *text)
{
    const std::size_t width = std::strlen(text);
    // The index passed in is below strlen(text), so text[k] stays within the characters of `text`.
    return text_ok(bytes, size, width, [&](std::size_t k, char c) { return c == text[k]; });
}

// A plain range test does not depend on the locale and, unlike isdigit, takes a negative char
// without a cast.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape first, then the month name and the day. The day must have two digits: "Jan 05
// 2024" passes, while a blank in place of the 0 fails. The day is not matched to the month, so
// "Feb 31 2024" passes too.
bool is_build_date(const char *bytes, std::size_t size)
{
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    if (!text_ok(bytes, size, 11, [](std::size_t k, char c) {
            // Reads as: blanks at 3 and 6, anything printable at 0 to 2, digits elsewhere. The
            // first three characters are left to the month search below.
            return k == 3 || k == 6 ? c == ' ' : k < 3 || is_digit(c);
        }))
        return false;
    bool month = false;
    // Steps by whole names, so letters that straddle two of them, such as "anF", do not match.
    for (int m = 0; m < 12; ++m)
        month = month || std::memcmp(bytes, kMonths + static_cast<std::ptrdiff_t>(3) * m, 3) == 0;
    // The shape test has already returned for anything but digits here, so the result lies between
    // 0 and 99.
    const int day = (bytes[4] - '0') * 10 + (bytes[5] - '0');
    return month && day >= 1 && day <= 31;
}

std::string u32_text(std::uint32_t v)
{
    // The longest result, "4294967295 (0xffffffff)", takes 23 characters and the terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u (0x%08x)", v, v);
    return buf;
}

std::string hex32_text(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

// "\"TEXT\" + N zero" for a field of `size` bytes that holds TEXT.
std::string filled_text(const char *text, std::size_t size)
{
    // Uses the same wording as text_of, so that a wrong row shows found and expected text in one
    // form. A 4-character text in an 8-byte field gives the text in quotes, then "+ 4 zero".
    // `text` must not be longer than `size`, as the subtraction is unsigned.
    char buf[64];
    std::snprintf(buf, sizeof buf, "\"%s\" + %zu zero", text, size - std::strlen(text));
    return buf;
}

// offsetof as a row's offset.
#define AT(record, field) static_cast<long>(offsetof(record, field))

// The notice: a zero-terminated line of printable characters within 4 KiB.
bool notice_ok(const char *notice, std::string &shown)
{
    // Reads at most 4096 bytes, so a missing terminator ends the scan. An unprintable byte returns
    // early and leaves `shown` as it was.
    std::size_t n = 0;
    for (; n < 4096 && notice[n] != '\0'; ++n)
        if (!std::isprint(static_cast<unsigned char>(notice[n])))
            return false;
    shown = std::string(notice, n);
    // Zero means an empty notice and 4096 means no terminator was found; both fail.
    return n > 0 && n < 4096;
}

void inspect_image(Report &report, const ImageInformation &image)
{
    // A char pointer, so that the block offsets can be added and compared in bytes.
    const char *base = reinterpret_cast<const char *>(&image);
    heading("ImageInformation", sizeof image, &image);
    row(report, AT(ImageInformation, tag), "tag", text_of(image.tag, sizeof image.tag),
        text_is(image.tag, sizeof image.tag, IMAGE_INFORMATION_TAG),
        filled_text(IMAGE_INFORMATION_TAG, sizeof image.tag));
    row(report, AT(ImageInformation, magic), "magic", hex32_text(image.magic),
        image.magic == IMAGE_INFORMATION_MAGIC, hex32_text(IMAGE_INFORMATION_MAGIC));
    row(report, AT(ImageInformation, fixed_word), "fixed_word", u32_text(image.fixed_word),
        image.fixed_word == IMAGE_INFORMATION_FIXED_WORD,
        std::to_string(IMAGE_INFORMATION_FIXED_WORD));
    // Accepts a text of the form "1.23": the point at index 1, digits at 0, 2 and 3, then zeros to
    // the end of the field.
    row(report, AT(ImageInformation, release), "release", text_of(image.release, sizeof image.release),
        text_ok(image.release, sizeof image.release, 4,
                [](std::size_t k, char c) { return k == 1 ? c == '.' : is_digit(c); }),
        "digit, point, two digits, zero-filled");
    row(report, AT(ImageInformation, level), "level", text_of(image.level, sizeof image.level),
        text_ok(image.level, sizeof image.level, 16, [](std::size_t, char) { return true; }),
        "16 characters, zero-filled");
    row(report, AT(ImageInformation, build_date), "build_date", text_of(image.build_date, sizeof image.build_date),
        is_build_date(image.build_date, sizeof image.build_date), "\"Mmm DD YYYY\", zero-filled");
    // Only the pointer's value is compared here; run_inspect follows it after its own null test.
    row(report, AT(ImageInformation, modules), "modules", pointer_text(image.modules),
        reinterpret_cast<const char *>(image.modules) == base + kListOffset,
        "the address right after ImageInformation");
    std::string notice;
    // Must be settled before the text is read: the && below keeps notice_ok from touching a null
    // pointer or one that leads into the blocks.
    const bool separate = image.notice != nullptr &&
                          (image.notice < base || image.notice >= base + kBlocksEnd);
    const bool notice_good = separate && notice_ok(image.notice, notice);
    row(report, AT(ImageInformation, notice), "notice", pointer_text(image.notice), notice_good,
        "a one-line text outside the blocks");
    // The string is empty if the notice was not read or holds an unprintable byte, so no control
    // character reaches the terminal.
    if (image.notice != nullptr)
        std::printf("  %-20s\"%s\"\n", "", notice.c_str());
    row(report, AT(ImageInformation, number_text), "number_text",
        text_of(image.number_text, sizeof image.number_text),
        text_is(image.number_text, sizeof image.number_text, IMAGE_INFORMATION_NUMBER_TEXT),
        filled_text(IMAGE_INFORMATION_NUMBER_TEXT, sizeof image.number_text));
}

void inspect_record(Report &report, const ModuleRecord &record)
{
    heading("ModuleRecord", sizeof record, &record);
    char bytes[32];
    std::snprintf(bytes, sizeof bytes, "%02x %02x %02x %02x", record.fixed_a[0], record.fixed_a[1],
                  record.fixed_a[2], record.fixed_a[3]);
    const unsigned char fixed_a[4] = {0x00, 0x00, 0xFF, 0xFF};
    row(report, AT(ModuleRecord, fixed_a), "fixed_a", bytes, std::memcmp(record.fixed_a, fixed_a, 4) == 0, "00 00 ff ff");
    row(report, AT(ModuleRecord, fixed_b), "fixed_b", u32_text(record.fixed_b),
        record.fixed_b == MODULE_RECORD_FIXED_B, std::to_string(MODULE_RECORD_FIXED_B));
    row(report, AT(ModuleRecord, fixed_c), "fixed_c", u32_text(record.fixed_c),
        record.fixed_c == MODULE_RECORD_FIXED_C, std::to_string(MODULE_RECORD_FIXED_C));
    row(report, AT(ModuleRecord, name), "name", text_of(record.name, sizeof record.name),
        text_is(record.name, sizeof record.name, MODULE_NAME),
        filled_text(MODULE_NAME, sizeof record.name));
    // Tested for null only; the factory is called later, in inspect_table.
    row(report, AT(ModuleRecord, factory), "factory", pointer_text(reinterpret_cast<const void *>(record.factory)),
        record.factory != nullptr, "an address");
    // The empty expected text makes this row and the next three display only, so their `true` has
    // no effect.
    row(report, AT(ModuleRecord, fixed_d), "fixed_d", u32_text(record.fixed_d), true, "");
    row(report, AT(ModuleRecord, fixed_e), "fixed_e", u32_text(record.fixed_e), true, "");
    row(report, AT(ModuleRecord, fixed_f), "fixed_f", u32_text(record.fixed_f), true, "");
    row(report, AT(ModuleRecord, fixed_g), "fixed_g", u32_text(record.fixed_g), true, "");
}

// Needs host.record, so it runs only after host_follow_blocks has succeeded. It calls the factory
// twice: once normally, to examine the table and its entries, and once with allocation refused.
void inspect_table(Report &report, vrqhost::Host &host)
{
    vrqhost::Memory &memory = host.memory;
    // Cleared right before the factory runs, so that the count covers this one call.
    memory.calls = 0;
    FunctionTable *table = host.record->factory();
    std::printf("FunctionTable from the factory at %p\n", static_cast<void *>(table));
    char call[96];
    std::snprintf(call, sizeof call, "%d call(s), size %llu, flags 0x%x", memory.calls,
                  static_cast<unsigned long long>(memory.last_size), memory.last_flags);
    char expected_call[96];
    std::snprintf(expected_call, sizeof expected_call,
                  "1 call on the host's service, size %d, flags 0x%x", FUNCTION_TABLE_SIZE,
                  FUNCTION_TABLE_ALLOCATE_FLAGS);
    // The service pointer handed to allocate is part of the test although the row's text does not
    // show it, so this row can be wrong while count, size and flags all look right.
    row(report, kNoOffset, "allocate", call,
        memory.calls == 1 && memory.last_service == &memory.service &&
            memory.last_size == FUNCTION_TABLE_SIZE && memory.last_flags == FUNCTION_TABLE_ALLOCATE_FLAGS,
        expected_call);
    // The slots are read only through a pointer that equals the last block handed out. Otherwise
    // the failed row is recorded and the remaining checks, which depend on the table, are left
    // out.
    if (table == nullptr || memory.blocks.empty() || table != memory.blocks.back()) {
        row(report, kNoOffset, "table", pointer_text(table), false, "the block allocate returned");
        return;
    }
    // Copied out as raw bytes, so that whatever the slot holds is compared without being
    // interpreted.
    unsigned char slot0[sizeof table->host_slot];
    std::memcpy(slot0, reinterpret_cast<const unsigned char *>(table) +
                           offsetof(FunctionTable, host_slot), sizeof slot0);
    bool untouched = true;
    // A single byte that differs from the fill shows that the factory wrote to the slot.
    for (unsigned char b : slot0)
        untouched = untouched && b == memory.fill;
    char shown[40];
    std::snprintf(shown, sizeof shown, "%02x %02x %02x %02x %02x %02x %02x %02x", slot0[0], slot0[1],
                  slot0[2], slot0[3], slot0[4], slot0[5], slot0[6], slot0[7]);
    // The expected text is built from the actual fill byte: a fill of a5 gives "untouched (a5 a5
    // ...)" with one pair of digits for each byte of the slot.
    std::string fill = "untouched (";
    for (std::size_t k = 0; k < sizeof slot0; ++k) {
        char byte[4];
        std::snprintf(byte, sizeof byte, k == 0 ? "%02x" : " %02x", memory.fill);
        fill += byte;
    }
    fill += ")";
    row(report, AT(FunctionTable, host_slot), "slot 0", shown, untouched, fill);
    // One list drives both the address rows and the NaN calls below, so an entry added here gets
    // both checks.
    const struct {
        long offset;
        const char *name;
        mcn_entry_fn entry;
    } slots[] = {{AT(FunctionTable, erf), "entry_erf", table->erf},
                 {AT(FunctionTable, erfc), "entry_erfc", table->erfc},
                 {AT(FunctionTable, quantile), "entry_quantile", table->quantile},
                 {AT(FunctionTable, cdf), "entry_cdf", table->cdf}};
    for (const auto &s : slots)
        row(report, s.offset, s.name, pointer_text(reinterpret_cast<const void *>(s.entry)),
            s.entry != nullptr, "an address");

    // Every entry answers a NaN with the host's missing value, read through
    // HostInterface.values and HostValues.missing_value.
    const std::uint64_t missing = host.values.missing_value;
    bool all_missing = true;
    for (const auto &s : slots) {
        // A null entry already has its failed row above; calling it would crash the tool before
        // the report ends.
        if (s.entry == nullptr)
            continue;
        double out = 0.0;
        const std::int32_t status = s.entry(std::numeric_limits<double>::quiet_NaN(), &out);
        std::uint64_t got = 0;
        // Compared as bits, because a missing value that is a NaN would not equal itself as a
        // double.
        std::memcpy(&got, &out, sizeof got);
        all_missing = all_missing && status == STATUS_MISSING && got == missing;
    }
    row(report, kNoOffset, "entries(NaN)", all_missing ? "STATUS_MISSING, missing value" : "other answers",
        all_missing, "STATUS_MISSING with the host's missing value");

    // With allocate failing, the factory returns null and writes nothing.
    const HostInterface interface_before = host.interface;
    const HostValues values_before = host.values;
    // Set for this one factory call and cleared right after it, so that later allocations are
    // served again.
    memory.refuse = true;
    FunctionTable *none = host.record->factory();
    memory.refuse = false;
    // "Nothing written" is judged on these two host blocks, byte for byte against the copies taken
    // before the call.
    const bool unchanged =
        std::memcmp(&interface_before, &host.interface, sizeof interface_before) == 0 &&
        std::memcmp(&values_before, &host.values, sizeof values_before) == 0;
    row(report, kNoOffset, "no memory", none == nullptr ? "null table" : pointer_text(none),
        none == nullptr && unchanged, "a null table and nothing written");
}

const char kInspectHelp[] =
    "usage: vrqwuerf inspect [--module PATH]\n"
    "\n"
    "Loads the module as the host does and prints every field of its\n"
    "descriptor blocks (ImageInformation, the module list, the ModuleRecord)\n"
    "and of the table its factory builds, with its offset, each checked\n"
    "against the host's layout.  Exit status 1 when a check fails.\n"
    "--module PATH: the module library file, relative to the working folder\n"
    "  unless absolute, never searched for (default: VRQWUERF_MODULE, the\n"
    "  same, else vrqwuerf/libvrqwuerf.so beside the tool or in ../lib*).\n";

const OptionDefinition kInspectOptions[] = {{"--module", true}};

int run_inspect(const CommandLine &line)
{
    HostOptions options;
    if (const int status = host_options(line, options); status != kExitOk)
        return status;
    // inspect takes no operands, so a stray word is a usage error instead of being silently
    // ignored.
    if (!line.operands.empty())
        return usage_error("unknown argument '" + line.operands[0] + "' for inspect");

    vrqhost::Host host;
    // Set before the module is loaded, so it is in force for everything the module asks of the
    // host from then on.
    host.memory.recording = true;
    std::string path;
    std::string error;
    // The path is loaded only if it was found. Whichever step fails, `error` holds the message.
    if (!find_module(options.module, path, error) || !vrqhost::host_load(host, path, error))
        return failure(error);
    // The symbol's name is joined to the text as an adjacent literal, so the macro must expand to
    // a string literal.
    if (vrqhost::host_start(host) == nullptr)
        return failure("'" + path + "': " MCN_MAIN_SYMBOL " returned no ImageInformation");
    std::printf("module %s\n", host.module_path.c_str());

    Report report;
    const ImageInformation &image = *host.image;
    inspect_image(report, image);
    // A null list was already counted as wrong by the "modules" row, so skipping it here does not
    // hide the failure.
    if (image.modules != nullptr) {
        heading("ModuleList", sizeof *image.modules, image.modules);
        const char *base = reinterpret_cast<const char *>(&image);
        row(report, AT(ModuleList, records), "records[0]", pointer_text(image.modules->records[0]),
            reinterpret_cast<const char *>(image.modules->records[0]) == base + kRecordOffset,
            "the address right after the list");
        // The second pointer must be null to end the list, so a module that lists two records
        // fails.
        row(report, sizeof(ModuleRecord *), "records[1]", pointer_text(image.modules->records[1]),
            image.modules->records[1] == nullptr, "null");
        // A record at an unexpected address is still inspected; only a null one is skipped.
        if (image.modules->records[0] != nullptr)
            inspect_record(report, *image.modules->records[0]);
    }
    // Found without its namespace through the type of `host`. If it fails, the reason is printed
    // but no check is counted, which is why the verdict below also looks at host.record.
    if (host_follow_blocks(host, error))
        inspect_table(report, host);
    else
        std::printf("no function table: %s\n", error.c_str());

    // Zero wrong rows are not enough: without a record the table was never examined, and the run
    // must not pass.
    if (report.wrong == 0 && host.record != nullptr) {
        std::printf("inspect: all %d checks passed\n", report.checks);
        return kExitOk;
    }
    // Pushes the buffered report out first, so that the verdict on standard error comes after it
    // when both go to one terminal or file.
    std::fflush(stdout);
    std::fprintf(stderr, "vrqwuerf: inspect: %d of %d checks failed%s\n", report.wrong,
                 report.checks, host.record == nullptr ? ", and the blocks lead to no factory" : "");
    return kExitFailure;
}

} // namespace

// A const at namespace scope is normally private to its file; the extern declaration in
// tools/cli.h is what makes this one visible to the rest of the tool.
const Command kInspectCommand = {kInspectHelp, kInspectOptions, run_inspect};

} // namespace vrqcli

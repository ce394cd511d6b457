// Number reading and printing for the command-line tool.
#include "tools/cli.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace vrqcli {

// Turns words into doubles and doubles into text, and prints the tool's error lines. Reading trims
// blanks, then goes through parse_bits or a hand-read sign and from_chars, and accepts a word only
// when every character is consumed. Writing fills the caller's buffer without a terminator and
// returns the end. A newline is not a blank here, so one left inside a word makes the number
// invalid.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool parse_bits(std::string_view text, std::uint64_t &out)
{
    text = trim_blanks(text);
    // A bare "0x" keeps its prefix and is refused below, since parsing stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // With at most 16 digits, leading zeros counted, the value cannot overflow 64 bits.
    if (text.empty() || text.size() > 16)
        return false;
    const char *last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, out, 16);
    // For "12z" this is false although out already holds 0x12, so out means nothing after a
    // failure.
    return ec == std::errc() && end == last;
}

bool parse_number(std::string_view text, const NumberFormat &format, double &out)
{
    text = trim_blanks(text);
    if (format.bits) {
        std::uint64_t b = 0;
        if (!parse_bits(text, b))
            return false;
        out = std::bit_cast<double>(b);
        return true;
    }
    // Optional sign, then a decimal or 0x-prefixed hexadecimal significand,
    // or nan / inf / infinity.  from_chars is exact and locale-independent.
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars accepts a minus of its own, so without this check "--1" would be read as 1.
    if (pos >= text.size() || text[pos] == '+' || text[pos] == '-')
        return false;
    auto fmt = std::chars_format::general;
    if (text.size() - pos > 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        fmt = std::chars_format::hex;
        pos += 2;
        if (pos >= text.size() || text[pos] == '+' || text[pos] == '-')
            return false;
    }
    const char *first = text.data() + pos;
    const char *last = text.data() + text.size();
    double v = 0.0;
    const auto [end, ec] = std::from_chars(first, last, v, fmt);
    if (end != last)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched when the value overflows or
        // underflows; strtod gives the rounded result (inf or zero) there.
        const std::string unsigned_text =
            (fmt == std::chars_format::hex ? "0x" : "") + std::string(first, last);
        // The sign is still set aside: "-1e999" gives inf here and -inf below. strtod needs the 0x
        // that from_chars was not given.
        v = std::strtod(unsigned_text.c_str(), nullptr);
    } else if (ec != std::errc()) {
        return false;
    }
    // Negation also keeps the sign of zero, so "-0" yields negative zero.
    out = negative ? -v : v;
    return true;
}

char *put_bits(char *out, std::uint64_t bits)
{
    static const char kDigits[] = "0123456789abcdef";
    // Filled from the right, lowest digit first: 0x123 puts '3' in out[15], then '2' and '1', and
    // zeros pad the rest.
    for (int k = 15; k >= 0; --k) {
        out[k] = kDigits[bits & 0xFu];
        bits >>= 4;
    }
    return out + 16;
}

char *put_number(char *out, double value, const NumberFormat &format)
{
    if (format.bits)
        return put_bits(out, std::bit_cast<std::uint64_t>(value));
    const auto [end, ec] = std::to_chars(out, out + kNumberChars, value);
    if (ec != std::errc()) {
        *out = '?';
        return out + 1;
    }
    return end;
}

std::string format_number(double value, const NumberFormat &format)
{
    char buf[kNumberChars];
    return std::string(buf, put_number(buf, value, format));
}

std::string escaped(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xff would be negative and index kHex out of
        // bounds.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += ch;
        } else {
            const char code[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
            shown.append(code, sizeof code);
        }
    }
    return shown;
}

void say(std::string_view message)
{
    std::fflush(stdout);
    // The newline is added after escaping, so it is the only one in the output.
    const std::string line = "vrqwuerf: " + escaped(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int usage_error(const std::string &message)
{
    say(message);
    return kExitUsage;
}

int failure(const std::string &message)
{
    say(message);
    return kExitFailure;
}

} // namespace vrqcli

// Number reading and printing for the command-line tool.
#include "tools/cli.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace vrqcli {

bool parse_bits(const std::string &text, std::uint64_t &out)
{
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits = digits.substr(2);
    if (digits.empty() || digits.size() > 16)
        return false;
    const char *first = digits.data();
    const char *last = first + digits.size();
    const auto [end, ec] = std::from_chars(first, last, out, 16);
    return ec == std::errc() && end == last;
}

bool parse_number(const std::string &text, const NumberFormat &format, double &out)
{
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
        v = std::strtod(unsigned_text.c_str(), nullptr);
    } else if (ec != std::errc()) {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

std::string format_bits(std::uint64_t bits)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
    return buf;
}

std::string format_number(double value, const NumberFormat &format)
{
    if (format.bits)
        return format_bits(std::bit_cast<std::uint64_t>(value));
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

int usage_error(const std::string &message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "vrqwuerf: %s\n", message.c_str());
    return kExitUsage;
}

int failure(const std::string &message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "vrqwuerf: %s\n", message.c_str());
    return kExitFailure;
}

std::vector<std::string> split_words(const std::string &line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

} // namespace vrqcli

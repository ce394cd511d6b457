// Shared pieces of the vrqwuerf command-line tool: reading and printing
// numbers, usage errors, and the subcommands' entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrqcli {

// Exit statuses of the tool.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // the module cannot be loaded, or a check failed
constexpr int kExitUsage = 2;   // bad usage or a bad number

// How doubles are read and written: as numbers (decimal, C99 hex float,
// nan, inf, -inf in; shortest round-trip decimal out) or, with --bits, as
// 16-hex-digit IEEE 754 bit patterns both ways.
struct NumberFormat {
    bool bits = false;
};

// The blanks the tool skips around numbers and between the words of a line
// of standard input: space, tab, CR, VT and FF.
bool is_blank(char c);
// `text` without its leading and trailing blanks.
std::string_view trim_blanks(std::string_view text);

// Parses one number, surrounding blanks ignored (so an argument reads as
// the same word on a line of standard input does); false when the rest is
// not a number in the format.
bool parse_number(std::string_view text, const NumberFormat &format, double &out);
// Parses a 64-bit pattern of 1 to 16 hex digits (optionally 0x-prefixed),
// surrounding blanks ignored.
bool parse_bits(std::string_view text, std::uint64_t &out);

// Room put_number needs: the longest shortest-round-trip decimal of a double
// has 24 characters (-2.2250738585072014e-308), a bit pattern 16.
constexpr std::size_t kNumberChars = 32;
// Writes a double at `out`: the shortest decimal that reads back to the
// same double, or its 16-hex-digit pattern with --bits.  Returns the end.
char *put_number(char *out, double value, const NumberFormat &format);
char *put_bits(char *out, std::uint64_t bits);
// put_number as a string.
std::string format_number(double value, const NumberFormat &format);

// `text` with every byte outside printable ASCII (control characters, DEL,
// bytes from 0x80 up) written as \xHH, so that echoed input cannot cut,
// break or rewrite the line it is shown in.
std::string escaped(std::string_view text);

// Prints "vrqwuerf: MESSAGE" on standard error as one line, the message
// escaped, after flushing standard output.
void say(std::string_view message);
// say(message), then kExitUsage.
int usage_error(const std::string &message);
// say(message), then kExitFailure.
int failure(const std::string &message);

// The most words one call takes.
constexpr std::size_t kMaxWords = 4;

// Feeds argument groups of `arity` (1 to kMaxWords) words to `call`, as a
// span of string views: from `args` when it is not empty (its length must
// be a multiple of arity), else one group per line of standard input.  A
// blank line (nothing but blanks) is answered by an empty line, in its
// place among the answers, so every line of input has its line of output.
// `call` returns 0 on success or an exit status; the first
// non-zero status stops the run and is returned.  A line with the wrong
// number of words is a usage error naming the line.  Standard input is read
// in blocks and nothing is allocated per line; standard output is flushed
// before every read of standard input and at the end.
template <class Call>
int for_each_group(const std::vector<std::string> &args, std::size_t arity, Call call);

// The same for a command that answers groups in blocks: `call` may hold
// groups back, and `drain()` (returning 0 or an exit status) answers every
// group held.  It is called before each wait for standard input, before a
// message about a bad line, and at the end; a `call` that fails drains
// before it says why.
template <class Call, class Drain>
int for_each_group(const std::vector<std::string> &args, std::size_t arity, Call call, Drain drain);

// The commands (options.h), each defined in its cmd_*.cpp.
struct Command;
extern const Command kKernelCommand;
extern const Command kTableCommand;
extern const Command kEntryCommand;   // erf, erfc, cdf, quantile through the module
extern const Command kInspectCommand; // the module's descriptor blocks and table
extern const Command kIgCdfCommand;
extern const Command kMixtureCommand; // normal mixture: log-scale cdf and quantile

} // namespace vrqcli

#include "tools/cli_groups.h"

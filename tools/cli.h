// Shared pieces of the vrqwuerf command-line tool: reading and printing
// numbers, usage errors, and the subcommands' entry points.
#pragma once

#include <cstdint>
#include <string>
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

// Parses one number; false when the text is not a number in the format.
bool parse_number(const std::string &text, const NumberFormat &format, double &out);
// Parses a 64-bit pattern of 1 to 16 hex digits (optionally 0x-prefixed).
bool parse_bits(const std::string &text, std::uint64_t &out);
// Formats a double: shortest decimal that reads back to the same double,
// or its 16-hex-digit pattern with --bits.
std::string format_number(double value, const NumberFormat &format);
std::string format_bits(std::uint64_t bits);

// Prints "vrqwuerf: MESSAGE" on standard error and returns kExitUsage.
int usage_error(const std::string &message);
// Prints "vrqwuerf: MESSAGE" on standard error and returns kExitFailure.
int failure(const std::string &message);

// Splits a line into blank-separated words.
std::vector<std::string> split_words(const std::string &line);

// Feeds argument groups of `arity` words to `call`: from `args` when it is
// not empty (its length must be a multiple of arity), else one group per
// line of standard input.  `call` returns 0 on success or an exit status;
// the first non-zero status stops the run and is returned.  A line with the
// wrong number of words is a usage error naming the line.
template <class Call>
int for_each_group(const std::vector<std::string> &args, std::size_t arity, Call call);

// Subcommands; argv[0] is the subcommand's name.
int cmd_kernel(int argc, char **argv);
int cmd_table(int argc, char **argv);
int cmd_entry(int argc, char **argv);   // erf, erfc, cdf, quantile through the module
int cmd_inspect(int argc, char **argv); // the module's descriptor blocks and table
int cmd_ig_cdf(int argc, char **argv);
int cmd_mixture(int argc, char **argv); // normal mixture: log-scale cdf and quantile

} // namespace vrqcli

#include "tools/cli_groups.h"

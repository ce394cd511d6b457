// The tool's one option parser, used by every command.
//
// A word that begins with "--" is an option: `--name` for a flag, `--name
// VALUE` or `--name=VALUE` for an option with a value (the word after the
// name is its value whatever it looks like, so `--mean -2` works).  Options
// may come anywhere among the operands.  An option with a value is given at
// most once, unless it is one that repeats (--component): a second value is
// a usage error, never a silent replacement of the first.  `--help`, and
// `-h` alike, print the command's help and end the command with status 0.
// The word `--` ends the options: every word after it is an operand.  Every
// other word is an operand, so negative numbers (-1.5, -inf) are values,
// never options.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vrqcli {

// An option a command accepts: its name with the leading "--", whether it
// takes a value, and whether it may be given more than once (each value
// then counts; only for an option with a value).
struct OptionDefinition {
    const char *name;
    bool takes_value;
    bool repeats = false;
};

// One option as given: its name (an OptionDefinition's) and value ("" for a flag).
struct OptionGiven {
    const char *name;
    std::string value;
};

// A command's words after parsing: its options in the order given, and its
// operands in order.
struct CommandLine {
    std::string name; // the command's own name, as given
    std::vector<OptionGiven> options;
    std::vector<std::string> operands;
};

// True when the flag or option `name` was given.
bool has_option(const CommandLine &line, const char *name);
// The value given for `name` (the last one, for an option that repeats), or
// null when it was not given.
const std::string *option_value(const CommandLine &line, const char *name);

// A command of the tool: its usage text, the options it accepts, and what
// runs it on its parsed command line (returning the exit status).
struct Command {
    const char *help;
    std::span<const OptionDefinition> options;
    int (*run)(const CommandLine &line);
};

// Parses argv[1] to argv[argc - 1] of the command named argv[0] against its
// options and runs it.  --help (or -h) prints its usage and returns
// kExitOk; an unknown option, a value given to a flag, a missing or empty
// value, or a second value for an option that does not repeat is a
// one-line message naming it and the usage exit status.
int run_command(const Command &command, int argc, char **argv);

} // namespace vrqcli

// The tool's one option parser, used by every command.
//
// A word that begins with "--" is an option: `--name` for a flag, `--name
// VALUE` or `--name=VALUE` for an option with a value (the word after the
// name is its value whatever it looks like, so `--mean -2` works).  Options
// may come anywhere among the operands.  `--help` prints the command's help
// and ends the command with status 0.  The word `--` ends the options: every
// word after it is an operand.  Every other word is an operand, so negative
// numbers (-1.5, -inf) are values, never options.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vrqcli {

// An option a command accepts: its name with the leading "--", and whether
// it takes a value.
struct OptionSpec {
    const char *name;
    bool takes_value;
};

// One option as given: its name (an OptionSpec's) and value ("" for a flag).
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
// The value given last for `name`, or null when it was not given.
const std::string *option_value(const CommandLine &line, const char *name);

// A command of the tool: its usage text, the options it accepts, and what
// runs it on its parsed command line (returning the exit status).
struct Command {
    const char *help;
    std::span<const OptionSpec> options;
    int (*run)(const CommandLine &line);
};

// Parses argv[1] to argv[argc - 1] of the command named argv[0] against its
// options and runs it.  --help prints its usage and returns kExitOk; an
// unknown option, a value given to a flag, or a missing or empty value is a
// one-line message naming it and the usage exit status.
int run_command(const Command &command, int argc, char **argv);

} // namespace vrqcli

// vrqwuerf: command-line access to the module's functions and its kernel.
#include "tools/cli.h"
#include "tools/options.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Picks a command from the first word after the program's name, hands it the rest of the words and
// returns its result as the exit status. main answers --help and --version itself and looks any
// other word up in kCommands. A match goes to run_command, which parses the command's own options
// and then calls its run function. The help text is not built from kCommands, so a command added
// to the table or taken out of it needs the same edit here.
const char kHelp[] =
    "usage: vrqwuerf COMMAND [OPTIONS] [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  table [--bits] [--module PATH]\n"
    "      erf, erfc, Phi and the normal quantile at built-in points from the far\n"
    "      lower tail (x = -38, p = 1e-300) to the upper one (x = 8.3, p = 1 - 1e-10),\n"
    "      computed by the module's entries.\n"
    "  erf|erfc|cdf|quantile [--bits] [--module PATH] [--missing BITS] [X...]\n"
    "      The module's four functions as the host sees them: the tool loads the\n"
    "      module, calls mcn_main, follows its descriptor blocks to the factory and\n"
    "      calls the function-table entry once per X (or per line of standard\n"
    "      input).  Each line: the value written, then the status: OK; MISSING (X\n"
    "      not finite: the value is the host's missing value); INVALID (quantile\n"
    "      outside 0 < X < 1: the missing value again).\n"
    "      --missing BITS: the host's missing-value pattern, 1 to 16 hex digits\n"
    "      (default 7ff8000000000000, which prints as nan).\n"
    "  inspect [--module PATH]\n"
    "      Print every field of the module's descriptor blocks and of the table\n"
    "      its factory builds, each checked against the host's layout.\n"
    "  kernel [--bits] ROUTINE [ARGS...]\n"
    "      Call a routine by its C name: the kernel's (nd_erf, nd_cdf, ig_cdf, ...),\n"
    "      the platform's (vrq_exp, vrq_log, ...) and the correctly rounded\n"
    "      family's (vrq_norm_pdf, vrq_erf, ...); vrqwuerf kernel --help lists them.\n"
    "      ARGS are taken in groups of the routine's arity, one call per group;\n"
    "      with no ARGS, one call per line of standard input (arguments separated\n"
    "      by blanks) until the end.  Each call prints one line: the int result,\n"
    "      if the routine has one, then its double results, space-separated.\n"
    "  ig-cdf [--bits] --mean MU --shape LAMBDA [X...]\n"
    "      The inverse Gaussian distribution function F(x; mu, lambda) at each X\n"
    "      (or each line of standard input): the tool forms a = x/mu and\n"
    "      b = lambda/mu and prints ig_cdf(a, b).  MU > 0, LAMBDA >= 0.\n"
    "  mixture cdf|quantile [--bits] --component W,MU,SIGMA... | --components FILE\n"
    "          [X... | P...]\n"
    "      A finite normal mixture (components repeated, or a CSV file with the\n"
    "      header weight,location,scale): cdf prints log F, log(1 - F), log f and\n"
    "      F at each X; quantile prints the x with F(x) = P, the solver's state\n"
    "      and its result.  Invalid components (exit status 2) and a solve that\n"
    "      did not converge (exit status 1) are explained on standard error.\n"
    "      See vrqwuerf mixture --help.\n"
    "  --help, -h   this text (COMMAND --help: that command's options)\n"
    "  --version    the version\n"
    "\n"
    "Options:\n"
    "  Every command takes --NAME VALUE and --NAME=VALUE alike, anywhere among\n"
    "  its arguments, and --help (or -h).  An option with a value is given\n"
    "  once; only --component and --components repeat.  A word after -- is\n"
    "  never an option, and a negative number (-1.5, -inf) is always a value:\n"
    "  vrqwuerf cdf -- -1.5.\n"
    "\n"
    "Standard input:\n"
    "  A command given no values reads one call per line of standard input,\n"
    "  its words separated by blanks, and answers each line with one line; a\n"
    "  blank line is answered by an empty line, so the output's lines pair\n"
    "  with the input's.\n"
    "\n"
    "Numbers:\n"
    "  In: decimal (1.5, -2e-300), C99 hex float (0x1.8p+0), nan, inf, -inf;\n"
    "  blanks around a number are ignored, in an argument (' 1.5 ') as on a\n"
    "  line of standard input.\n"
    "  Out: the shortest decimal that reads back to the same double.\n"
    "  --bits: every double in and out is its IEEE 754 bit pattern as 16 hex\n"
    "  digits (3ff0000000000000 is 1); the only way to pass a NaN payload.\n"
    "\n"
    "Module:\n"
    "  table, erf, erfc, cdf, quantile and inspect load the module library\n"
    "  named by --module PATH, else by the environment variable VRQWUERF_MODULE,\n"
    "  else vrqwuerf/libvrqwuerf.so (vrqwuerf.dll on Windows) beside the tool or\n"
    "  in ../lib* next to it, where the build and cmake --install put it.  A\n"
    "  PATH or VRQWUERF_MODULE is a file name, relative to the working folder\n"
    "  unless absolute: the system's library search is never used.\n"
    "\n"
    "Exit status: 0 when every call ran (a MISSING or INVALID status is an\n"
    "answer); 1 when the module cannot be loaded, its blocks are wrong or an\n"
    "inspect check fails; 2 on bad usage or a bad number (a\n"
    "one-line message on standard error names the offending text; in\n"
    "standard-input mode the lines before it have been answered, the bad one\n"
    "and the rest not).\n";

// Ties a word of the command line to the Command that serves it. The pointer does not own its
// target, so several words can share one Command.
struct NamedCommand {
    const char *name;
    const vrqcli::Command *command;
};

// erf, erfc, cdf and quantile share kEntryCommand, so its run function has to tell them apart by
// CommandLine::name. The lookup takes the first exact match, which makes a second entry with the
// same name unreachable.
const NamedCommand kCommands[] = {
    {"table", &vrqcli::kTableCommand},
    {"kernel", &vrqcli::kKernelCommand},
    {"erf", &vrqcli::kEntryCommand},
    {"erfc", &vrqcli::kEntryCommand},
    {"cdf", &vrqcli::kEntryCommand},
    {"quantile", &vrqcli::kEntryCommand},
    {"inspect", &vrqcli::kInspectCommand},
    {"ig-cdf", &vrqcli::kIgCdfCommand},
    {"mixture", &vrqcli::kMixtureCommand},
};

} // namespace

int main(int argc, char **argv)
{
    // Answers go out in blocks: flushed before every read of standard input
    // and at the end (for_each_group), before every message on standard
    // error (usage_error, failure) and at exit.
    static char output_buffer[1 << 16];
    // setvbuf has to come before any other use of stdout. The buffer is static because the C
    // library still writes from it when it flushes stdout at exit, after main has returned; an
    // automatic array would be gone by then. Its size is 1 << 16 = 65536 bytes.
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    // argv[1] is read from here on, so a call without a command word has to leave first.
    if (argc < 2)
        return vrqcli::usage_error("missing command; see vrqwuerf --help");
    // Just the first word is tested: vrqwuerf erf --help passes on to run_command, which prints
    // that command's help instead. An option put before the command, as in vrqwuerf --bits erf,
    // ends as an unknown command.
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kHelp, stdout);
        return vrqcli::kExitOk;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("vrqwuerf %s\n", VRQWUERF_VERSION);
        return vrqcli::kExitOk;
    }
    // Dropping the program's name makes the command word argv[0] of the new list, as run_command
    // expects: vrqwuerf erf --bits 3ff0000000000000 has argc 4 here and arrives as argc 3, with
    // argv[0] = erf and its arguments from argv[1].
    for (const NamedCommand &c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0)
            return vrqcli::run_command(*c.command, argc - 1, argv + 1);
    // The comparison is case-sensitive, so ERF ends here, as does an empty word. The std::string
    // is needed to join the pieces, since two char pointers cannot be added.
    return vrqcli::usage_error(std::string("unknown command '") + argv[1] + "'; see vrqwuerf --help");
}

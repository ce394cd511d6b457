// `vrqwuerf mixture cdf|quantile [OPTIONS] [VALUES...]`: a finite normal
// mixture's distribution function on the log scale, or its quantile, through
// the kernel's mix_evaluate.  The components are validated once; each X (or
// P) is one evaluation (or solve), one line of output.
#include "tools/cli.h"
#include "tools/options.h"

#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace vrqcli {

namespace {

// Evaluates a weighted sum of normal distributions at given points, or solves for the point with a
// given probability. run_mixture gathers components from the options into three parallel arrays,
// by way of parse_triple and read_components_file, and points one NormalMixture record at them.
// mix_validate must accept that record before the first mix_evaluate, and explain_validation turns
// a refusal into words. The same record then serves each value in turn: p or x goes in, and the
// results are read back out of it before the next value.
const char kMixtureHelp[] =
    "usage: vrqwuerf mixture cdf [--bits] COMPONENTS [X...]\n"
    "       vrqwuerf mixture quantile [--bits] COMPONENTS [P...]\n"
    "\n"
    "A finite normal mixture F(x) = sum of w_i Phi((x - mu_i)/sigma_i).\n"
    "COMPONENTS: one or more --component W,MU,SIGMA (weight, location, scale),\n"
    "and/or one or more --components FILE, a CSV file whose first line is the\n"
    "header weight,location,scale (a UTF-8 byte-order mark before it is fine)\n"
    "and every further line one component; blank lines are skipped.  The\n"
    "components are taken in the order given.  The weights\n"
    "must lie in (0, 1] and sum to 1 (within 5 units of 2^-52), the scales must\n"
    "not be negative; a scale below 1.053671212772351e-8 (0 included) counts as\n"
    "that floor in evaluation.\n"
    "\n"
    "cdf: for each X one line  LOG_CDF LOG_SF LOG_PDF F  with log F(x),\n"
    "  log(1 - F(x)), log f(x) and F(x) itself; log 0 is -9007199254740992.\n"
    "quantile: for each P in (0, 1) one line  X STATE RESULT  with the x at\n"
    "  which F(x) = p, the solver's state (left-tail: below every location,\n"
    "  interior, right-tail: above every location) and its result (0 converged,\n"
    "  1 not converged: X is then the last point tried).\n"
    "With no X or P, one value per line of standard input; a blank line is\n"
    "answered by an empty line.  Blanks around a number are ignored.\n"
    "--bits: every double in and out is its 16-hex-digit bit pattern.\n"
    "--component=W,MU,SIGMA works as well; after --, every word is an X or P.\n"
    "\n"
    "Exit status: 0 when every value was answered; 1 when an evaluation failed\n"
    "or a solve did not converge (the line is still printed, the other values\n"
    "are still answered); 2 on bad usage, a bad number, components that fail\n"
    "validation (the message names the component and the rule) or a P outside\n"
    "(0, 1).\n";

const OptionDefinition kMixtureOptions[] = {
    {"--bits", false}, {"--component", true, true}, {"--components", true, true}};

// The header line of a components file, and the UTF-8 byte-order mark an
// editor may put before it.
constexpr char kHeader[] = "weight,location,scale";
// The array counts its terminating zero, hence the sizeof minus 1 (3 bytes) where the mark is
// erased.
constexpr char kByteOrderMark[] = "\xef\xbb\xbf";

// Entry i of the three vectors together is component i, so they must keep equal lengths.
// NormalMixture is later given their data pointers, after which nothing may be appended.
struct Components {
    std::vector<double> weight, location, scale;
};

// "W,MU,SIGMA" into the three arrays; false on a malformed triple.
bool parse_triple(const std::string &text, const NumberFormat &format, Components &c)
{
    // Values wait here until all three fields have parsed, so a bad triple appends nothing and the
    // vectors stay equally long.
    double v[3];
    std::size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        const std::size_t comma = text.find(',', start);
        // The first two fields must end at a comma and the third must have none after it: "0.5,1"
        // fails at k = 1 and "0.5,1,2,3" at k = 2.
        if ((k < 2) != (comma != std::string::npos))
            return false;
        const std::string field = text.substr(start, k < 2 ? comma - start : std::string::npos);
        if (!parse_number(field, format, v[k]))
            return false;
        // After the third field comma is npos and this wraps to 0, which is harmless because the
        // loop ends there.
        start = comma + 1;
    }
    c.weight.push_back(v[0]);
    c.location.push_back(v[1]);
    c.scale.push_back(v[2]);
    return true;
}

// The components of the CSV file at `path`: blank lines skipped, the first
// other line the header (a UTF-8 byte-order mark before it and blanks
// around its fields allowed), every further one a component.  0, or the
// usage exit status after a message saying what is wrong with what was read.
int read_components_file(const std::string &path, const NumberFormat &format, Components &c)
{
    // With an error_code the test does not throw; a path that does not exist yields false and is
    // reported by the open below.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return usage_error("--components '" + path + "' is a folder, not a CSV file");
    // Binary mode hands over line ends as they are stored; the loop strips the carriage return
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return usage_error("cannot read '" + path + "'");
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        // Blank lines count too, so the number in a message is the line's place in the file.
        ++number;
        if (number == 1 && line.rfind(kByteOrderMark, 0) == 0)
            line.erase(0, sizeof kByteOrderMark - 1);
        // This comes before the blank test, so an empty line ending in CR LF is still skipped.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (!header) {
            // Blanks are dropped for the comparison only, so "weight , location , scale" passes,
            // while the message quotes the line as read.
            std::string compact;
            for (char ch : line)
                if (ch != ' ' && ch != '\t')
                    compact += ch;
            if (compact != kHeader) {
                std::string message = path + ":" + std::to_string(number);
                message.append(": expected the header '").append(kHeader);
                message.append("', got '").append(line).append("'");
                return usage_error(message);
            }
            header = true;
            continue;
        }
        if (!parse_triple(line, format, c)) {
            std::string message = path + ":" + std::to_string(number);
            message += ": expected WEIGHT,LOCATION,SCALE, got '";
            message += line;
            message += "'";
            return usage_error(message);
        }
    }
    // getline stops the loop both at the end of the file and on a read error; without this test a
    // partly read file would pass for a complete one.
    if (in.bad())
        return usage_error("cannot read '" + path + "'");
    // A file holding just the header is accepted and adds no components.
    if (!header)
        return usage_error(path + ": empty, expected the header '" + std::string(kHeader) + "'");
    return kExitOk;
}

// The rule behind a validation code, in words.
std::string explain_validation(int code, const Components &c, const NumberFormat &format)
{
    // Codes are decoded relative to the component count n. With n = 3, codes 3 to 5 blame the
    // weights of components 1 to 3, codes 6 to 8 their scales, and 30 the sum of the weights.
    const long long n = static_cast<long long>(c.weight.size());
    auto component = [&](long long i) {
        return "component " + std::to_string(i + 1) + " of " + std::to_string(n);
    };
    if (code == MIX_ERR_EMPTY)
        return "the mixture has no components (give --component W,MU,SIGMA or --components FILE)";
    // For n = 3, code 4 gives index 1, shown as "component 2 of 3" because component() counts from
    // 1.
    if (code >= n && code < 2 * n)
        return component(code - n) + ": the weight " + format_number(c.weight[code - n], format) +
               " does not lie in (0, 1]";
    if (code >= 2 * n && code < 3 * n)
        return component(code - 2 * n) + ": the scale " +
               format_number(c.scale[code - 2 * n], format) + " is negative or NaN";
    if (code == 10 * n) {
        // The sum validation reached: the running sum where it first went
        // above the bound, or the final sum.
        const NumberFormat decimal;
        // The sum is rebuilt from left to right, since rounding depends on the order. Weights 0.5,
        // 0.75, 0.1 are reported as reaching 1.25 at component 2, while 0.25, 0.5 are reported as
        // ending at 0.75. The sums use a default NumberFormat, not the caller's.
        double sum = 0.0;
        std::string reached;
        // A filled `reached` also ends the loop, so the first crossing is the one reported.
        for (long long i = 0; i < n && reached.empty(); ++i) {
            sum = sum + c.weight[static_cast<std::size_t>(i)];
            if (sum > MIX_WEIGHT_SUM_MAX)
                reached = "it reached " + format_number(sum, decimal) + " at " + component(i);
        }
        if (reached.empty())
            reached = "it ended at " + format_number(sum, decimal);
        return "the weights do not sum to 1: their running sum must stay at or below " +
               format_number(MIX_WEIGHT_SUM_MAX, decimal) + " and end at or above " +
               format_number(MIX_WEIGHT_SUM_MIN, decimal) + "; " + reached +
               " (normalise the weights: divide each by their sum, or give the last one as 1 "
               "minus the others)";
    }
    return "the components failed validation (code " + std::to_string(code) + ")";
}

// The name is copied into run_mixture's fixed text buffer, so a longer one must still fit there.
const char *state_name(int state)
{
    switch (state) {
    case MIX_LEFT_TAIL:
        return "left-tail";
    case MIX_INTERIOR:
        return "interior";
    case MIX_RIGHT_TAIL:
        return "right-tail";
    default:
        return "none";
    }
}

int run_mixture(const CommandLine &line)
{
    if (line.operands.empty() || (line.operands[0] != "cdf" && line.operands[0] != "quantile"))
        return usage_error("mixture needs 'cdf' or 'quantile' (see vrqwuerf mixture --help)");
    const bool quantile = line.operands[0] == "quantile";
    NumberFormat format;
    // Settled before the options are walked, because component numbers are parsed in this format
    // too, wherever --bits stands on the command line.
    format.bits = has_option(line, "--bits");

    Components c;
    // Both kinds of component option append to the same arrays in the order given; a name matching
    // neither, such as --bits, falls through.
    for (const OptionGiven &given : line.options) {
        const std::string &text = given.value;
        if (std::strcmp(given.name, "--components") == 0) {
            if (const int status = read_components_file(text, format, c); status != kExitOk)
                return status;
        } else if (std::strcmp(given.name, "--component") == 0 && !parse_triple(text, format, c)) {
            return usage_error("--component expects WEIGHT,LOCATION,SCALE, got '" + text + "'");
        }
    }
    // Must precede the narrowing to int32_t below, which could otherwise give a wrong count.
    if (c.weight.size() > static_cast<std::size_t>(INT32_MAX))
        return usage_error("too many components");

    // The record borrows the vectors' storage, so c has to outlive it and stay unchanged.
    NormalMixture m{};
    m.count = static_cast<std::int32_t>(c.weight.size());
    m.weight = c.weight.data();
    m.location = c.location.data();
    m.scale = c.scale.data();
    m.request = quantile ? MIX_QUANTILE : 0u;
    {
        // Explained against the components as given: validation changes
        // nothing when it fails.
        const int code = mix_validate(&m);
        if (code != 0)
            return usage_error("invalid mixture: " + explain_validation(code, c, format));
    }

    const std::vector<std::string> args(line.operands.begin() + 1, line.operands.end());
    // Set by the callback, which still returns kExitOk, so one failed value does not end the run.
    bool failed = false;
    const int status = for_each_group(args, 1, [&](std::span<const std::string_view> group) {
        double v = 0.0;
        if (!parse_number(group[0], format, v))
            return usage_error("not a number: '" + std::string(group[0]) + "'");
        if (quantile)
            m.p = v;
        else
            m.x = v;
        const int ret = mix_evaluate(&m);
        // A p out of range is a usage error and prints no result line, unlike the other non-zero
        // results, which print theirs first.
        if (ret == MIX_ERR_PROBABILITY)
            return usage_error("p must lie strictly between 0 and 1, got '" + std::string(group[0]) + "'");
        const bool nan_results = __builtin_isnan(m.log_cdf);
        char text[4 * (kNumberChars + 1) + 16];
        char *end = text;
        if (quantile) {
            // In quantile mode x is an output: the solution, or the last point tried.
            end = put_number(end, m.x, format);
            *end++ = ' ';
            const char *state = state_name(m.state);
            end = std::copy(state, state + std::strlen(state), end);
            *end++ = ' ';
            end = std::to_chars(end, end + 12, ret).ptr;
        } else {
            // F(x) is derived from its logarithm here: a log_cdf of 0 gives 1, and the huge
            // negative value standing for log 0 gives 0.
            for (const double r : {m.log_cdf, m.log_sf, m.log_pdf, vrq_exp(m.log_cdf)}) {
                // False just for the first number, so the line has no leading space.
                if (end != text)
                    *end++ = ' ';
                end = put_number(end, r, format);
            }
        }
        write_line(text, end);
        if (ret != 0) {
            failed = true;
            if (nan_results)
                say("evaluation failed at x = " + format_number(m.x, format) +
                    ": a component's standardised point (x - location)/scale is NaN");
            else
                say("p = " + std::string(trim_blanks(group[0])) +
                    ": the solver did not converge within its limits; the line shows the last "
                    "point tried");
        }
        return kExitOk;
    });
    // A usage error outranks an earlier failed value: an unconverged solve followed by a malformed
    // number returns the usage status.
    if (status != kExitOk)
        return status;
    return failed ? kExitFailure : kExitOk;
}

} // namespace

// The functions above are local to this source, so run_mixture is reached through this record.
const Command kMixtureCommand = {kMixtureHelp, kMixtureOptions, run_mixture};

} // namespace vrqcli

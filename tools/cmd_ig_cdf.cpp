// `vrqwuerf ig-cdf [--bits] --mean MU --shape LAMBDA [X...]`: the inverse
// Gaussian distribution function F(x; mu, lambda) through the kernel's
// ig_cdf (its array form, ig_cdf_batch), which takes the standardised
// arguments a = x/mu and b = lambda/mu; one line per x (or per line of
// standard input).
#include "tools/call_block.h"
#include "tools/cli.h"
#include "tools/options.h"

#include <vrqwuerf/batch.h>

#include <algorithm>

#include <string>
#include <vector>

namespace vrqcli {

namespace {

const char kIgCdfHelp[] =
    "usage: vrqwuerf ig-cdf [--bits] --mean MU --shape LAMBDA [X...]\n"
    "\n"
    "The inverse Gaussian distribution function F(x; mu, lambda) at each X,\n"
    "one value per line.  The tool forms a = x/mu and b = lambda/mu (each one\n"
    "rounded division) and prints ig_cdf(a, b).  MU must be a number > 0,\n"
    "LAMBDA a number >= 0.  With no X, one x per line of standard input (a\n"
    "blank line is answered by an empty line).\n"
    "The distribution lives on x > 0: an x < 0 gives 0 (ig_cdf itself would\n"
    "answer NaN for the negative a), x = 0 gives 0 and a NaN x gives NaN.\n"
    "--bits: MU, LAMBDA, X and the result are 16-hex-digit bit patterns.\n"
    "--: every word after it is an X.\n";

const OptionDefinition kIgCdfOptions[] = {{"--bits", false}, {"--mean", true}, {"--shape", true}};

int run_ig_cdf(const CommandLine &line)
{
    NumberFormat format;
    format.bits = has_option(line, "--bits");
    const std::string *mean_text = option_value(line, "--mean");
    const std::string *shape_text = option_value(line, "--shape");
    if (mean_text == nullptr || shape_text == nullptr)
        return usage_error("ig-cdf needs --mean MU and --shape LAMBDA (see vrqwuerf ig-cdf --help)");
    double mu = 0.0, lambda = 0.0;
    if (!parse_number(*mean_text, format, mu))
        return usage_error("not a number: '" + *mean_text + "' (--mean)");
    if (!parse_number(*shape_text, format, lambda))
        return usage_error("not a number: '" + *shape_text + "' (--shape)");
    if (!(mu > 0.0))
        return usage_error("the mean must be > 0, got '" + *mean_text + "'");
    if (!(lambda >= 0.0))
        return usage_error("the shape must be >= 0, got '" + *shape_text + "'");
    const double b = lambda / mu;

    // x values are collected into a block; a = x/mu for each, then one call
    // of the array form of ig_cdf per block (when full, before the tool
    // waits for input, and at the end).
    CallBlock block(2, 1);
    std::fill(block.in[1], block.in[1] + kCallBlock, b);
    std::vector<double> xs(kCallBlock);
    const auto answer = [&] {
        for (std::size_t i = 0; i < block.size; ++i)
            block.in[0][i] = xs[i] / mu;
        ig_cdf_batch(block.in[0], block.in[1], block.out[0], block.size);
        for (std::size_t i = 0; i < block.size; ++i) {
            const double x = xs[i];
            double f;
            if (__builtin_isnan(x))
                f = x;
            else if (x < 0.0)
                f = 0.0;
            else
                f = block.out[0][i];
            char text[kNumberChars + 1];
            write_line(text, put_number(text, f, format));
        }
        block.size = 0;
        return kExitOk;
    };
    return for_each_group(
        line.operands, 1,
        [&](std::span<const std::string_view> group) {
            if (!parse_number(group[0], format, xs[block.size])) {
                answer();
                return usage_error("not a number: '" + std::string(group[0]) + "'");
            }
            return ++block.size == kCallBlock ? answer() : kExitOk;
        },
        answer);
}

} // namespace

const Command kIgCdfCommand = {kIgCdfHelp, kIgCdfOptions, run_ig_cdf};

} // namespace vrqcli

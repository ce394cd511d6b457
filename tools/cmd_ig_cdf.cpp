// `vrqwuerf ig-cdf [--bits] --mean MU --shape LAMBDA [X...]`: the inverse
// Gaussian distribution function F(x; mu, lambda) through the kernel's
// ig_cdf, which takes the standardised arguments a = x/mu and b = lambda/mu;
// one line per x (or per line of standard input).
#include "tools/cli.h"
#include "tools/options.h"

#include <vrqwuerf/kernel.h>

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
    "LAMBDA a number >= 0.  With no X, one x per line of standard input.\n"
    "The distribution lives on x > 0: an x < 0 gives 0 (ig_cdf itself would\n"
    "answer NaN for the negative a), x = 0 gives 0 and a NaN x gives NaN.\n"
    "--bits: MU, LAMBDA, X and the result are 16-hex-digit bit patterns.\n"
    "--: every word after it is an X.\n";

const OptionSpec kIgCdfOptions[] = {{"--bits", false}, {"--mean", true}, {"--shape", true}};

} // namespace

int cmd_ig_cdf(int argc, char **argv)
{
    CommandLine line;
    if (const int status = parse_command_line(argc, argv, kIgCdfOptions, kIgCdfHelp, line);
        status != kRunCommand)
        return status;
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

    return for_each_group(line.operands, 1, [&](std::span<const std::string_view> group) {
        double x = 0.0;
        if (!parse_number(group[0], format, x))
            return usage_error("not a number: '" + std::string(group[0]) + "'");
        double f;
        if (__builtin_isnan(x))
            f = x;
        else if (x < 0.0)
            f = 0.0;
        else
            f = ig_cdf(x / mu, b);
        char text[kNumberChars + 1];
        write_line(text, put_number(text, f, format));
        return kExitOk;
    });
}

} // namespace vrqcli

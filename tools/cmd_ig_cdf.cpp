// `vrqwuerf ig-cdf [--bits] --mean MU --shape LAMBDA [X...]`: the inverse
// Gaussian distribution function F(x; mu, lambda) through the kernel's
// ig_cdf, which takes the standardised arguments a = x/mu and b = lambda/mu;
// one line per x (or per line of standard input).
#include "tools/cli.h"

#include <vrqwuerf/kernel.h>

#include <cstdio>
#include <cstring>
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
    "--bits: MU, LAMBDA, X and the result are 16-hex-digit bit patterns.\n";

} // namespace

int cmd_ig_cdf(int argc, char **argv)
{
    NumberFormat format;
    std::string mean_text, shape_text;
    bool have_mean = false, have_shape = false;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(kIgCdfHelp, stdout);
            return kExitOk;
        }
        if (option == "--bits") {
            format.bits = true;
        } else if (option == "--mean" || option == "--shape") {
            if (i + 1 >= argc)
                return usage_error(option + " needs a value");
            if (option == "--mean") {
                mean_text = argv[++i];
                have_mean = true;
            } else {
                shape_text = argv[++i];
                have_shape = true;
            }
        } else {
            return usage_error("unknown option '" + option + "' for ig-cdf");
        }
    }
    if (!have_mean || !have_shape)
        return usage_error("ig-cdf needs --mean MU and --shape LAMBDA (see vrqwuerf ig-cdf --help)");
    double mu = 0.0, lambda = 0.0;
    if (!parse_number(mean_text, format, mu))
        return usage_error("not a number: '" + mean_text + "' (--mean)");
    if (!parse_number(shape_text, format, lambda))
        return usage_error("not a number: '" + shape_text + "' (--shape)");
    if (!(mu > 0.0))
        return usage_error("the mean must be > 0, got '" + mean_text + "'");
    if (!(lambda >= 0.0))
        return usage_error("the shape must be >= 0, got '" + shape_text + "'");
    const double b = lambda / mu;
    const std::vector<std::string> args(argv + i, argv + argc);

    return for_each_group(args, 1, [&](const std::vector<std::string> &group) {
        double x = 0.0;
        if (!parse_number(group[0], format, x))
            return usage_error("not a number: '" + group[0] + "'");
        double f;
        if (__builtin_isnan(x))
            f = x;
        else if (x < 0.0)
            f = 0.0;
        else
            f = ig_cdf(x / mu, b);
        std::printf("%s\n", format_number(f, format).c_str());
        return kExitOk;
    });
}

} // namespace vrqcli

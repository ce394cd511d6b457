// The largest error the accuracy report found on each of its domains
// (docs/accuracy.md, against MPFR): over 201,001 points per domain (200,000
// pseudo-random points with fixed seeds and a grid of 1,001) and the probes
// (the domain's ends, the doubles next to every switch point of the routine
// and, for the quantile, next to 0.5, and points where outside test data
// found more; accuracy_core.h), for the library's routine, with the input
// where it occurred (each double in its shortest round-trip form).  In ulps
// of the true value; the quantile near the median, where the result passes
// through 0, as an absolute error with the true relative figure beside it.
// accuracy_test holds every routine to these maxima (with a margin);
// accuracy_statements_test checks that the figures quoted in kernel.h, the
// README, the file headers and the Python docstrings are these, each
// statement saying what it is the largest over (kOver).  After a new
// report, update the rows and the quotes together.
#pragma once

namespace vrqtest {

// What a row's figure measures, as a statement quotes it:
// "<function> <domain>: max <figure> <unit> at <input>".
enum class Unit { Ulp, AbsoluteError, RelativeError };

struct Measured {
    const char *function; // family key of the report
    const char *domain;   // domain label of the report
    double max;           // as the report prints it
    const char *at;       // the input of the largest error
    Unit unit = Unit::Ulp;
};

// The points a maximum is the largest over; every file that quotes a row
// says so in these words.
inline constexpr const char *kOver = "the largest error found over 201,001 points and the probes";

inline constexpr Measured kMeasured[] = {
    // clang-format off
    {"erf", "[-6, 6]", 3.71, "x = 0.476083103838838"},
    {"erfc", "[0, 0.5]", 4, "x = 0.498453373019336"},
    {"erfc", "[0.5, 4]", 13, "x = 3.3721413067904242"},
    {"erfc", "[4, 26.5]", 510, "x = 24.536528913716346"},
    {"erfc", "[26.5, 27.2]", 9.5e13, "x = 26.61571750864515"},
    {"erfc", "[-6, 0]", 1.41, "x = -0.5072698250237213"},
    {"cdf", "[-38.4, -37.5]", 2.3e15, "x = -37.537855120709786"},
    {"cdf", "[-37.5, -5]", 2078, "x = -37.01818373012798"},
    {"cdf", "[-5, 0]", 36, "x = -4.902006925426587"},
    {"cdf", "[0, 8.3]", 1.57, "x = 0.6769936082102114"},
    {"quantile", "p in [1e-300, 1e-16]", 1.98, "p = 1.0000000000000068e-16"},
    {"quantile", "p in [1e-16, 0.4999]", 3499, "p = 0.4999"},
    {"quantile", "1 - p in [2^-53, 0.4999]", 4076, "p = 0.5001928802528072"},
    {"quantile", "subnormal p", 1.15, "p = 4.65123806097e-313"},
    {"log_cdf", "[-1e5, -38]", 1.48, "x = -248.4078142932171"},
    {"log_cdf", "[-38, -5]", 1.53, "x = -7.5198988334802905"},
    {"log_cdf", "[-5, 5]", 38, "x = 4.333171841251094"},
    {"log_cdf", "[5, 38]", 1317, "x = 36.1277247320688"},
    {"mills", "[-37, 5]", 837, "x = -34.30014827130431"},
    {"mills", "[5, 38]", 7.59, "x = 8.4849701485971"},
    {"mills", "[38, 1e6]", 4.54, "x = 83.34511400548963"},
    {"ig_cdf", "b in [1e-3, 350]", 2.2e15, "a = 0.00019406565695884208, b = 0.2735635032091778"},
    {"ig_cdf", "b in [350, 1e6]", 1.6e15, "a = 0.27456983127999, b = 735.5636975147286"},
    {"cdf_diff", "upper-tail pairs, b in [0, 37]", 5.3e6, "a = 37.55007906099167, b = 36.98171335576523"},
    {"cdf_diff", "close pairs, h = 1e-6", 18, "a = -7.4244051314396, b = -7.4244061314396"},
    {"cdf_diff", "close pairs, h = 1e-10", 18, "a = -7.764262310478541, b = -7.764262310578541"},
    {"mix_quantile", "p in [1e-300, 0.5]", 1.4e5, "p = 0.07182740256761912"},
    {"mix_quantile", "1 - p in [2^-53, 0.5]", 1.7e5, "p = 0.5194925882950872"},
    {"quantile_log", "[-1e-300, -1e-10]", 0.71, "L = -3.6051289906824403e-293"},
    {"quantile_log", "[-1e-10, -0.7]", 1.09, "L = -0.1378383856909146"},
    {"quantile_log", "L + ln 2 in ±[2e-16, 1e-3]", 0.50, "L = -0.693147180559945"},
    {"quantile_log", "[-0.7, -36.8]", 0.94, "L = -3.5000667665601464"},
    {"quantile_log", "[-36.8, -744]", 0.52, "L = -40.767988574007106"},
    {"quantile_log", "[-744, -1e5]", 0.50, "L = -1034.1311652801282"},
    {"quantile_log", "[-1e5, -1e300]", 0.50, "L = -5.784328625075607e+83"},
    {"quantile_log", "[-1e300, -1.7e308]", 0.50, "L = -4.668567571004629e+307"},
    {"pdf", "[-8, 8]", 1.00, "x = -2.243384922849332"},
    {"pdf", "[8, 37.5]", 1.00, "x = 8.670372842244795"},
    {"pdf", "[37.5, 38.6] (subnormal φ)", 1.00, "x = 37.55214976380711"},
    {"log_pdf", "[-8, 8]", 0.50, "x = 0.8668177359032683"},
    {"log_pdf", "[8, 1.8e154]", 0.50, "x = 657098980.3230884"},
    {"quantile", "p in [0.4999, 0.5001]", 2.7e-16, "p = 0.4999673792713558", Unit::AbsoluteError},
    {"quantile", "p in [0.4999, 0.5001]", 1, "p = 0.49999999999999994", Unit::RelativeError},
    // clang-format on
};

} // namespace vrqtest

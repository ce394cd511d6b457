// The accuracy measurement shared by the report (vrq_accuracy) and the
// regression test: the functions measured, their domains with fixed seeds,
// the kernel routines under test, and the error statistics.
//
// A domain's points are `count` pseudo-random points (a fixed seed per
// domain, so the first k points of a larger run are the points of a run with
// count k), then `grid` evenly spaced points, then the probes: the doubles
// at and next to the domain's ends (inward), to every switch point of the
// routine inside the domain and, for the quantile, to 0.5, and the points
// where outside test data found a larger error than the random points did.
// A statement of accuracy is the largest error over all of them.  Each
// result is compared with the MPFR value of the function at the same double
// arguments:
//   error in ulps   |computed - true| / ulp(true), ulp(true) the spacing of
//                   doubles at the true value (2^-1074 in the subnormal range);
//   relative error  |computed - true| / |true| where true is a normal double;
//   absolute error  |computed - true|;
//   lost            NaN, an infinity, or a relative error above 1e-2 where
//                   true is normal (NaN or an infinity alone on a domain
//                   stated in absolute error).
// Maximum and mean error in ulps and the maximum relative and absolute
// errors are taken over the results that are not lost.
#pragma once

#include "support/mpfr_oracle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vrqacc {

// Arguments of one evaluation: x in `a` for the functions of one argument;
// (a, b) for ig_cdf; (a, b, h = a - b) for Phi(a) - Phi(b).
struct Point {
    double a = 0, b = 0, c = 0;
};

using Eval = double (*)(const Point &);

// One implementation of a function: a routine of this library or a peer's.
struct Contender {
    std::string name;
    Eval eval;
};

enum class Family {
    Erf, Erfc, Cdf, Quantile, LogCdf, Mills, IgCdf, CdfDiff, MixQuantile, QuantileLog, Pdf, LogPdf,
    // Functions the kernel does not have (no kernel contender): measured by
    // the report alone, for the correctly rounded family and the peers.
    Erfinv, Erfcinv
};

struct FamilyInfo {
    Family family;
    const char *key;      // file-name stem: "erfc", "cdf", ...
    const char *title;    // heading in the report
    const char *argument; // axis label of the plots
    // The true value; `guess` is the first contender's result (a starting
    // point for the quantile solvers, ignored elsewhere).
    void (*reference)(mpfr_ptr out, const Point &p, double guess);
};

enum class Sampling {
    Uniform,        // x uniform in [lo, hi]
    LogUniform,     // x log-uniform in [lo, hi], 0 < lo
    NegLogUniform,  // x = -y, y log-uniform in [-hi, -lo], hi < 0
    UpperLogUniform,// x = 1 - q, q log-uniform in [lo, hi]
    IgPair,         // a log-uniform in [1e-4, 1e4], b log-uniform in [lo, hi]
    UpperPair,      // b uniform in [lo, hi], a = b + d, d log-uniform in [1e-4, 4]
    ClosePair,      // b uniform in [lo, hi], a = b + step
    NearMinusLn2,   // x = -ln 2 +- d, d log-uniform in [lo, hi] (either sign)
};

struct Domain {
    Family family;
    std::string label; // "[0.5, 4]", "b in [350, 1e6]", ...
    Sampling sampling;
    double lo, hi;
    double step; // ClosePair only
    std::uint64_t seed;
    // Stated as an absolute error: where the result passes through 0 and the
    // arithmetic's error is absolute, so a relative one means nothing.
    bool absolute = false;
};

const std::vector<FamilyInfo> &families();
const FamilyInfo &family_info(Family f);
const std::vector<Domain> &domains();
// The domains of the functions the kernel does not have (the report's alone;
// the regression test holds the kernel's routines to domains()).
const std::vector<Domain> &report_domains();

// The library's routines for a function (kernel calls; the first is the
// one the report and the test treat as "vrqwuerf").
std::vector<Contender> kernel_contenders(Family f);

// The fixed three-component mixture of the mixture-quantile domain.
const MixtureParameters &test_mixture();
// Its quantile through mix_evaluate, a fresh record and arrays per call
// (validation orders them in place); NaN when the code is not 0.
double test_mixture_quantile(double p);

// The points of a domain: `count` random points, then `grid` grid points,
// then the probes.
std::vector<Point> domain_points(const Domain &d, std::size_t count, std::size_t grid);
// The probes of a domain alone.
std::vector<Point> probe_points(const Domain &d);

// The abscissa of a point in plots (x, p, a or b).
double plot_argument(const Domain &d, const Point &p);
bool plot_log_scale(const Domain &d);

struct ErrorStats {
    std::size_t points = 0, lost = 0;
    double max_ulps = 0, sum_ulps = 0, max_rel = 0, max_abs = 0;
    Point worst;     // argument of the largest error in ulps
    Point worst_rel; // of the largest relative error
    Point worst_abs; // of the largest absolute error
    double mean_ulps() const
    {
        return points > lost ? sum_ulps / static_cast<double>(points - lost) : 0.0;
    }
};

// Error of `computed` against `truth` in ulps of the true value (+inf when
// lost); *rel receives the relative error (0 where truth is not a normal
// double).
double ulps_error(double computed, mpfr_srcptr truth, double *rel, bool *lost);

// Adds one result to the statistics; returns its error in ulps (+inf when
// lost).  `absolute`: the domain is stated in absolute error (Domain).
double record(ErrorStats &s, const Point &p, double computed, mpfr_srcptr truth,
              bool absolute = false);

// The errors of every contender over a domain.  `errors`, when non-null,
// receives per point and contender the error in ulps (row-major).
std::vector<ErrorStats> measure(const Domain &d, const std::vector<Contender> &contenders,
                                std::size_t count, std::size_t grid,
                                std::vector<Point> *points = nullptr,
                                std::vector<float> *errors = nullptr);

} // namespace vrqacc

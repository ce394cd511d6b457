// The peers measured beside vrqwuerf: glibc, Boost.Math (default policy,
// and promote_double<false>), R's standalone math library and GSL, each
// for the functions it has.  Where a peer lacks a function but a user would
// build it from one it has, the recipe is listed in peer_notes().
#pragma once

#include "support/accuracy_core.h"

#include <string>
#include <vector>

namespace vrqpeer {

// glibc: erf and erfc; Phi and 1 - Phi as 0.5 erfc(-+x / sqrt 2); log Phi as
// the log (log1p above 0) of that.
double glibc_erf(double x);
double glibc_erfc(double x);
double glibc_cdf(double x);
double glibc_sf(double x);
double glibc_log_cdf(double x);

// Boost.Math, default policy (double promoted to long double inside) and
// promote_double<false> (suffix _np).  Errors Boost reports by throwing
// give NaN.
double boost_erf(double x);
double boost_erfc(double x);
double boost_cdf(double x);
double boost_sf(double x);
double boost_quantile(double p);
double boost_ig_cdf(double a, double b); // inverse_gaussian(mean 1, scale b) at a
// erf_inv and erfc_inv (default policy).
double boost_erf_inv(double y);
double boost_erfc_inv(double y);
double boost_erf_np(double x);
double boost_erfc_np(double x);
double boost_cdf_np(double x);
double boost_sf_np(double x);
double boost_quantile_np(double p);
double boost_ig_cdf_np(double a, double b);

// R's standalone math library: pnorm5 and qnorm5 (lower tail, and log_p for
// log Phi); the Mills ratio as exp(log upper tail - log density).
double r_cdf(double x);
double r_sf(double x);
double r_quantile(double p);
double r_log_cdf(double x);
double r_mills(double x);
// qnorm5 with log_p (the quantile from log p), dnorm4 and its log.
double r_quantile_log(double log_p);
double r_pdf(double x);
double r_log_pdf(double x);

// glibc's version string ("2.36"), as gnu_get_libc_version reports it.
const char *glibc_version();

// R's erfc, the recipe R documents: 2 pnorm5(x sqrt 2, lower_tail 0).
double r_erfc(double x);

// SciPy's functions of one double (scipy.special.erf, erfc, ndtr, log_ndtr,
// ndtri, ndtri_exp), computed by `python` running `script`
// (scipy_special.py) in one call, each function over all its arguments,
// through files in `work`; afterwards scipy_value answers for those
// arguments (NaN for others).  Returns false with a message when Python
// fails; *version receives SciPy's.
struct ScipyBatch {
    std::string function; // name in scipy.special
    std::vector<double> args;
};
bool scipy_prepare(const std::string &python, const std::string &script, const std::string &work,
                   const std::vector<ScipyBatch> &batches, std::string *version, std::string *error);
bool scipy_ready(const std::string &function);
double scipy_value(const std::string &function, double x);

// GSL: gsl_sf_erf, gsl_sf_erfc, gsl_cdf_ugaussian_P/Q/Pinv; log Phi as
// gsl_sf_log_erfc(-x / sqrt 2) - ln 2; the Mills ratio as 1 / gsl_sf_hazard.
double gsl_erf(double x);
double gsl_erfc(double x);
double gsl_cdf(double x);
double gsl_sf(double x);
double gsl_quantile(double p);
double gsl_log_cdf(double x);
double gsl_mills(double x);

} // namespace vrqpeer

namespace vrqacc {

// The scipy.special function a function's SciPy column computes; null
// where the report has no SciPy column.
const char *scipy_function(Family f);

// Peers for a function, in a fixed column order; names are the report's
// column headings.
std::vector<Contender> peer_contenders(Family f);

// What the peer columns of a function compute (Markdown).
std::string peer_notes(Family f);

} // namespace vrqacc

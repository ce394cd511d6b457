// The MPFR oracle of the tests and the accuracy report: correctly rounded
// exp and log, and true values of every function the kernel computes.
//
// exp_rn and log_rn are RN(e^x) and RN(ln x) as IEEE binary64, subnormal
// results included: MPFR evaluates at 53 bits with the exponent range of
// binary64 (emin = -1073, emax = 1024), correctly rounded, and
// mpfr_subnormalize rounds once more at the subnormal quantum using the
// ternary value, which is exactly IEEE rounding of the exact value (no double
// rounding).  They leave the calling thread's exponent range as they found it.
//
// Every other reference is evaluated at kWorkBits (256) bits with the exponent
// range widened to MPFR's limits, so log Phi(-1e5), e^{2b} for b = 1e6 and
// results far below the double range are carried exactly in magnitude; the
// relative error of each value is below 2^-200.  The double arguments are
// taken as exact.
//
// erfc of arguments above 6 comes from Laplace's continued fraction
// erfc(y) = exp(-y^2)/sqrt(pi) / (y + (1/2)/(y + 1/(y + (3/2)/(y + ...))))
// evaluated forward (modified Lentz) until a step changes the value by less
// than 2^-240, and between 2 and 6 from 1 - erf(y) with the cancelled bits
// added to the precision: MPFR's own erfc is accurate there too, but takes
// up to milliseconds per call between 3 and 30.
//
// Quantiles are found by Newton's method on the log of the distribution
// function (log Phi below the median, log(1 - Phi) above it), guarded by a
// bracket, until a step is below 2^-220 relative.
#pragma once

#include <mpfr.h>

namespace vrqacc {

constexpr mpfr_prec_t kWorkBits = 256;

// Widens the exponent range of the calling thread to MPFR's limits.  Must be
// called once in every thread before any reference below.
void widen_exponent_range();

// RN(e^x) and RN(ln x); NaN for NaN arguments and for ln of a negative number.
double exp_rn(double x);
double log_rn(double x);

// The same, computed at `prec` bits first (prec >= 200) and then rounded to
// binary64 with mpfr_check_range + mpfr_subnormalize; used to cross-check
// exp_rn/log_rn.  A tie at 53 bits after the first rounding would make this
// doubly rounded, so it reports such a case through *tie.
double exp_rn_via(double x, int prec, bool *tie);
double log_rn_via(double x, int prec, bool *tie);

// A scoped MPFR number at the working precision.
struct Mp {
    mpfr_t v;
    Mp() { mpfr_init2(v, kWorkBits); }
    explicit Mp(double d) : Mp() { mpfr_set_d(v, d, MPFR_RNDN); }
    Mp(const Mp &) = delete;
    Mp &operator=(const Mp &) = delete;
    ~Mp() { mpfr_clear(v); }
    operator mpfr_ptr() { return v; }
    operator mpfr_srcptr() const { return v; }
};

void ref_erf(mpfr_ptr out, double x);
void ref_erfc(mpfr_ptr out, mpfr_srcptr y);          // erfc of an MPFR number
void ref_erfc(mpfr_ptr out, double x);
void ref_cdf(mpfr_ptr out, mpfr_srcptr x);           // Phi(x)
void ref_sf(mpfr_ptr out, mpfr_srcptr x);            // 1 - Phi(x) = Phi(-x)
void ref_log_cdf(mpfr_ptr out, mpfr_srcptr x);       // log Phi(x)
void ref_log_sf(mpfr_ptr out, mpfr_srcptr x);        // log(1 - Phi(x))
void ref_log_density(mpfr_ptr out, mpfr_srcptr x);   // log phi(x)
void ref_mills(mpfr_ptr out, double x);              // (1 - Phi(x)) / phi(x)
// Phi^-1(p) for 0 < p < 1; Newton starts at `guess` (any double: a guess
// outside the bracket is replaced by its middle).
void ref_quantile(mpfr_ptr out, double p, double guess = 0.0);
// The z with log Phi(z) = log_p for log_p < 0 (down to -DBL_MAX); Newton
// starts at `guess` as for ref_quantile.
void ref_quantile_log(mpfr_ptr out, double log_p, double guess = 0.0);
// Phi(a) - Phi(b) for the exact doubles a and b.
void ref_cdf_diff(mpfr_ptr out, double a, double b);
// Phi(sqrt(b)(sqrt(a) - 1/sqrt(a))) + e^{2b} Phi(-sqrt(b)(sqrt(a) + 1/sqrt(a))).
void ref_ig_cdf(mpfr_ptr out, double a, double b);

// A normal mixture with exact double parameters whose weights sum to 1
// exactly.
struct MixtureParameters {
    int count;
    const double *weight;
    const double *location;
    const double *scale;
};
// The x with F(x) = p for the mixture, 0 < p < 1, Newton from `guess`.
void ref_mixture_quantile(mpfr_ptr out, const MixtureParameters &m, double p, double guess = 0.0);

} // namespace vrqacc

// The MPFR oracle of the rounded family's density routines: RN(phi(x)) and
// RN(ln phi(x)) as IEEE binary64, decided rigorously.
//
// x^2/2 is exact in MPFR; C = ln(2 pi)/2 is computed at P bits and widened
// to an interval [C - 2^(2-P), C + 2^(2-P)] that holds it (pi and the log
// are each within half an ulp).  The result is rounded from both ends of
// the interval (for phi, MPFR's correctly rounded exp at 53 bits with the
// binary64 exponent range and mpfr_subnormalize, which is IEEE rounding of
// the exact value, subnormals included); equal roundings of the two ends
// are the correctly rounded value, by monotonicity.  Otherwise P doubles.
// This matters for ln phi at huge |x|, where C is far below the working
// precision of a fixed-precision reference but decides midpoints.
#pragma once

#include <mpfr.h>

namespace vrqtest {

double norm_pdf_rn(double x);
double norm_log_pdf_rn(double x);

// The relative error of the approximation 2^e (hi + lo) to phi(x), and of
// -(s + vl) to ln phi(x), measured at 400 bits, as log2 (-inf when exact).
double norm_pdf_rel_err_log2(double x, double hi, double lo, int e);
double norm_log_pdf_rel_err_log2(double x, double s, double vl);

// RN(erf(x)) in binary64 (MPFR's correctly rounded erf at 53 bits with the
// binary64 exponent range and mpfr_subnormalize), and the relative error of
// hi + lo to erf(|x|) at 400 bits, as log2 (-inf when exact).
double erf_rn(double x);
double erf_rel_err_log2(double x, double hi, double lo);

// RN(erfc(x)) in binary64 (MPFR's correctly rounded erfc, subnormals as
// above), and RN(Phi(x)) with Phi(x) = erfc(-x/sqrt 2)/2: -x/sqrt 2 is
// bracketed in an interval at P bits, erfc of both ends rounded (with the
// exponent range one lower, so that the halving is exact, subnormals
// included); equal roundings are the correctly rounded value, otherwise P
// doubles.
double erfc_rn(double x);
double norm_cdf_rn(double x);

// The relative error of 2^e (hi + lo) to erfc(|x|) (cdf = 0) or to
// erfc(|x|/sqrt 2) (cdf = 1), at 400 bits, as log2 (-inf when exact).
double erfc_rel_err_log2(int cdf, double x, double hi, double lo, int e);

// RN(ln Phi(x)) in binary64, subnormal results and overflow to -inf
// included.  |x| < 10^5: z = |x|/sqrt 2 bracketed as for Phi, erfc of both
// ends with directed roundings (the exponent range widened), then ln(E/2)
// (x <= 0) or log1p(-E/2) (x > 0) rounded outward; x <= -10^5: -x^2/2 -
// ln(-x) - C + ln S(1/x^2) with S the asymptotic series of e^(z^2) z
// sqrt(pi) erfc(z), bracketed by two consecutive partial sums.  Both ends of
// the interval rounded to binary64; equal roundings are the correctly
// rounded value, otherwise the precision doubles.
double norm_log_cdf_rn(double x);
// The same for x = x0 + x1 (finite; the sum taken exactly).
double norm_log_cdf_rn2(double x0, double x1);

// ln Phi(x) at 400 bits (|x| < 10^5), for measuring approximations.
double norm_log_cdf_ref(double x, mpfr_ptr out);
double norm_log_cdf_ref2(double x0, double x1, mpfr_ptr out);
// RN(Phi^-1(p)), RN(erfinv(y)), RN(erfcinv(y)) in binary64, proved: a
// candidate from Newton's method in MPFR is accepted when the forward
// function at the midpoints to its neighbours, bracketed by MPFR's directed
// roundings (Phi's argument -m/sqrt 2 through an interval), lies on both
// sides of the target; otherwise the neighbour is tried, or the precision
// doubles (up to 8192 bits).  Edges as the routines define them.
double norm_quantile_rn(double p);
double erfinv_rn(double y);
double erfcinv_rn(double y);

// The relative error of zh + zl to Phi^-1(p) (0 < p < 1, p != 1/2), the
// root refined at 300 bits from the proved RN, as log2 (-inf when exact).
double norm_quantile_rel_err_log2(double p, double zh, double zl);

// The exact roots Phi^-1(p), erfinv(y), erfcinv(y) at out's precision
// (finite results only): Newton's method in MPFR from the proved RN at 128
// bits beyond it, twice, then rounded to out.  The forward function's
// rounding moves the root by at most 2^57 of its relative error (the
// derivative is at least 2^-55 of the value where a double argument puts
// it: erf or erfc near 1 or 2), so the root is good to about 2^-60 below
// out's precision.
void norm_quantile_root(double p, mpfr_ptr out);
void erfinv_root(double y, mpfr_ptr out);
void erfcinv_root(double y, mpfr_ptr out);

// ln Phi(x) for a finite x held exactly (at most 1100 bits), at about p
// bits relative (the intervals of norm_log_cdf_rn: erfc's for |x| < 10^5,
// the asymptotic form below), the midpoint of the interval in out (out's
// precision at least p + 2300, which holds x^2/2 and the rest).
void norm_log_cdf_mp(mpfr_srcptr x, mpfr_prec_t p, mpfr_ptr out);

// The location/scale density at the exact rational z = (x - mu)/sigma, for
// finite x, mu and 0 < sigma < inf: RN(phi(z)/sigma) (give_log = 0) or
// RN(-(z^2/2 + C + ln sigma)) (give_log = 1).  x - mu and (x - mu)^2 are
// exact in MPFR; W = (x - mu)^2/(2 sigma^2) + C + ln sigma is bracketed at
// P bits (directed roundings, C's interval as above, ln sigma rounded down
// and up) and the result rounded from both ends (e^-W with the binary64
// exponent range and mpfr_subnormalize, overflow to +inf); equal roundings
// are the correctly rounded value, otherwise P doubles.
double dnorm_rn(double x, double mu, double sigma, int give_log);

// RN(phi(RN(z))/sigma) and its logarithm for z rounded to a double first
// (what a routine that divides first can reach at best), for the tests
// that show the difference.
double dnorm_rounded_z_rn(double x, double mu, double sigma, int give_log);

// RN(Phi(y)) for y = z (lower = 1) or -z (lower = 0) at the exact z = (x -
// mu)/sigma (finite x, mu, 0 < sigma < inf): -y/sqrt 2 bracketed at P bits
// (x - mu exact, the quotient and sqrt 2 with directed roundings), erfc of
// both ends halved as for norm_cdf_rn; equal roundings decide, otherwise P
// doubles.
double pnorm_rn(double x, double mu, double sigma, int lower);

// The same at RN(z), for the tests that show the difference.
double pnorm_rounded_z_rn(double x, double mu, double sigma, int lower);

// RN(ln Phi(y)), y as for pnorm_rn: for y <= 0 ln(erfc(w)/2) with w =
// -y/sqrt 2 bracketed, for y > 0 log1p(-erfc(w)/2) with w = y/sqrt 2
// bracketed; erfc, log and log1p with directed roundings; both ends rounded
// to binary64 (subnormals included), equal roundings decide, otherwise P
// doubles.
double pnorm_log_rn(double x, double mu, double sigma, int lower);

// RN(mu + sigma z) for z = Phi^-1(p) (lower = 1) or Phi^-1(1 - p) =
// -Phi^-1(p) (lower = 0), 0 < p < 1, finite mu, 0 < sigma < inf: z bracketed by bisection on
// Phi (erfc at 64 bits) and Newton's steps at P bits, the bracket [z - d,
// z + d] checked by the signs of Phi - p at both ends (erfc at P + 64
// bits), mu + sigma z rounded from both ends of it (directed roundings, then
// IEEE rounding with the binary64 range, subnormals and overflow included);
// equal roundings decide, otherwise P doubles.
double qnorm_rn(double p, double mu, double sigma, int lower);

// RN(mu + sigma z) for ln Phi(z) = L (lower = 1) or ln(1 - Phi(z)) = L
// (lower = 0), L < 0 finite, finite mu, 0 < sigma < inf: the root r of
// ln Phi(r) = L (z = r or -r) by Newton's steps at P bits from
// norm_quantile_log_rn(L) (quantile_log_oracle.h), the bracket [r - d, r +
// d] checked by the signs of ln Phi - L at both ends (ln Phi enclosed by
// directed roundings: erfc and its logarithm for |r| < 10^5, the asymptotic
// series with its remainder beyond), mu + sigma z rounded from both ends
// as for qnorm_rn; equal roundings decide, otherwise P doubles.
double qnorm_log_rn(double L, double mu, double sigma, int lower);

} // namespace vrqtest

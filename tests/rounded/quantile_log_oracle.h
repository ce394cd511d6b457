// The MPFR oracle of vrq_norm_quantile_log: RN(z) for the z with
// ln Phi(z) = L, decided by the signs of ln Phi(m) - L at the midpoints m
// between the candidate and its neighbours (ln Phi is increasing, so the
// candidate c is RN(z) exactly when ln Phi(m-) < L < ln Phi(m+)).
//
// ln Phi(m) at P bits: log1p(-erfc(m/sqrt 2)/2) for m >= 0, ln erfc(-m/sqrt 2)
// - ln 2 for -2^20 <= m < 0 (the exponent range widened to MPFR's widest),
// and for m < -2^20 the asymptotic form -t^2/2 - ln t - ln sqrt(2 pi) +
// ln S, t = -m, S = sum (-1)^k (2k-1)!! t^-2k up to a term below 2^-(P+16)
// (the remainder of erfc's asymptotic series is below its first omitted
// term).  Each operation is within half an ulp at P bits; the result's
// error is below 2^(12-P) (|ln Phi(m)| + |L|), plus 2^(12-P) for m < 0
// (erfc's condition number 2y^2 with y^2 at most about |L| + 750, relative
// to |ln Phi(m)| above the median and absolute below it, and the
// logarithms' own roundings).  A sign is taken where |ln Phi(m) - L|
// exceeds that bound; otherwise P doubles (from 128 up to 2^14 bits).  The
// first candidate is the kernel's nd_quantile_log (within
// about an ulp), moved one ulp at a time toward the root.
#pragma once

namespace vrqtest {

// RN(z) with ln Phi(z) = L; the edges as IEEE arithmetic gives them
// (L = 0: +inf, L = -inf: -inf, L > 0 or NaN: NaN).
double norm_quantile_log_rn(double L);

// The sign of ln Phi(m) - L, m = mh + ml exactly (MPFR, as above).
int norm_log_cdf_minus(double mh, double ml, double L);

// ln Phi(z) at 256 bits rounded to a double (for placing probes).
double norm_log_cdf_approx(double z);

} // namespace vrqtest

/*
 * The help texts of the ufuncs and functions of vrqwuerf._ufuncs.  numpy
 * writes the call signature line itself; each text gives what is computed,
 * the domain, the edge values and the accuracy measured against MPFR at 256
 * bits (docs/accuracy.md, 200,000 random points and a grid per domain).
 */
#ifndef VRQWUERF_PYTHON_DOCSTRINGS_H
#define VRQWUERF_PYTHON_DOCSTRINGS_H

#define VRQ_DOC_COMMON                                                                  \
    "\n"                                                                                \
    "float32 and integer inputs are evaluated at their float64 value; the\n"           \
    "result is float64.  The floating-point flags and mode of the calling\n"           \
    "thread are left as they were: no input raises a RuntimeWarning, even\n"           \
    "under ``np.errstate(all='raise')``.  Every result is the same bit\n"              \
    "pattern on every platform.\n"

#define VRQ_DOC_ERF                                                                     \
    "Error function.\n"                                                                 \
    "\n"                                                                                \
    "    erf(x) = 2/sqrt(pi) * integral from 0 to x of exp(-t**2) dt\n"                 \
    "\n"                                                                                \
    "W. J. Cody's rational Chebyshev approximations (Math. Comp. 23, 1969):\n"         \
    "a rational function of x**2 for |x| <= 0.46875, 1 - erfc(|x|) beyond.\n"          \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument, any double.\n"                                                  \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    erf(x), in [-1, 1].\n"                                                         \
    "\n"                                                                                \
    "Edge values: erf(+-inf) = +-1, erf(nan) = nan, a zero keeps its sign.\n"          \
    "\n"                                                                                \
    "Accuracy: at most 3.71 ulp on [-6, 6] (worst at x = 0.476083104).\n"              \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: erfc, cdf; scipy.special.erf.\n"

#define VRQ_DOC_ERFC                                                                    \
    "Complementary error function, 1 - erf(x).\n"                                       \
    "\n"                                                                                \
    "    erfc(x) = 2/sqrt(pi) * integral from x to inf of exp(-t**2) dt\n"              \
    "\n"                                                                                \
    "Cody's rational approximations: a rational function of |x| times\n"               \
    "exp(-x**2) for 0.46875 < |x| <= 4, an asymptotic rational correction\n"           \
    "in 1/x**2 times exp(-x**2)/|x| beyond; 2 - erfc(-x) for x < 0.\n"                 \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument, any double.\n"                                                  \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    erfc(x), in [0, 2].\n"                                                         \
    "\n"                                                                                \
    "Edge values: erfc(-inf) = 2, erfc(+inf) = 0, erfc(nan) = nan.  Subnormal\n"       \
    "in a short band below x = 26.6157 and exactly 0 from there on.\n"                 \
    "\n"                                                                                \
    "Accuracy (max ulp): 1.41 on [-6, 0], 4.00 on [0, 0.5], 13 on [0.5, 4],\n"         \
    "510 on [4, 26.5] (the rounding of x**2 inside exp); above 26.6157 the\n"          \
    "true value is subnormal and the result is 0.\n"                                   \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: erf, cdf; scipy.special.erfc.\n"

#define VRQ_DOC_CDF                                                                     \
    "Standard normal distribution function Phi.\n"                                      \
    "\n"                                                                                \
    "    cdf(x) = 1/sqrt(2 pi) * integral from -inf to x of exp(-t**2/2) dt\n"          \
    "\n"                                                                                \
    "Formed as (1 + erf(x * 0.7071067811865476)) / 2 for x > 0 and as\n"               \
    "erfc(-x * 0.7071067811865476) / 2 otherwise.\n"                                    \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument, any double.\n"                                                  \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    Phi(x), in [0, 1].\n"                                                          \
    "\n"                                                                                \
    "Edge values: cdf(-inf) = 0, cdf(+inf) = 1, cdf(nan) = nan, cdf(+-0) = 0.5.\n"     \
    "1 from about 8.3 on; +0 below about -37.52, where the true value is\n"            \
    "subnormal (the halving flushes it).  For log Phi far in the tails use\n"          \
    "log_tails.\n"                                                                      \
    "\n"                                                                                \
    "Accuracy (max ulp): 1.57 on [0, 8.3], 36 on [-5, 0], 2078 on\n"                   \
    "[-37.5, -5] (the rounding of x/sqrt(2) grows like x**2 ulp).\n"                   \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: quantile, log_tails, cdf_diff; scipy.special.ndtr.\n"

#define VRQ_DOC_QUANTILE                                                                \
    "Standard normal quantile, the inverse of cdf.\n"                                   \
    "\n"                                                                                \
    "    quantile(p) = z with Phi(z) = p\n"                                             \
    "\n"                                                                                \
    "Rational fits in sqrt(-2 ln a) - 1.1774100225154747, a = min(p, 1 - p);\n"        \
    "below p = 1e-16, Newton's method on ln Phi(z) = ln p, so subnormal p\n"           \
    "give finite results (about -38.5 at the smallest subnormal).\n"                   \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "p : array_like\n"                                                                  \
    "    Probability, 0 <= p <= 1.\n"                                                   \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    The quantile z.\n"                                                             \
    "\n"                                                                                \
    "Edge values: p = 0 and p = nan give -37.64030867301701, p = 1 gives\n"            \
    "7.941345326170997 (finite, unlike scipy.special.ndtri), p = 0.5 gives\n"          \
    "-0.0, p < 0 or p > 1 give nan.  The upper-tail quantile, z with\n"               \
    "1 - Phi(z) = q, is -quantile(q).\n"                                                \
    "\n"                                                                                \
    "Accuracy (max ulp): 1.98 for p in [1e-300, 1e-16], 1.15 for subnormal p;\n"       \
    "3782 for p in [1e-16, 0.5] and 2255 for 1 - p in [2**-53, 0.5], both\n"           \
    "within about 1e-4 of the median where the result is near 0 (relative\n"           \
    "error at most 5.1e-13; a few ulp elsewhere).\n"                                    \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: cdf; scipy.special.ndtri.\n"

#define VRQ_DOC_LOG1P                                                                   \
    "Natural logarithm of 1 + x.\n"                                                     \
    "\n"                                                                                \
    "    log1p(x) = ln(1 + x)\n"                                                        \
    "\n"                                                                                \
    "ln(x + 1) over the correctly rounded logarithm for |x| > 0.03125;\n"              \
    "2 artanh(x / (2 + x)) with a rational correction for smaller |x|.\n"              \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument, x >= -1.\n"                                                     \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    ln(1 + x).\n"                                                                  \
    "\n"                                                                                \
    "Edge values: log1p(-1) = -inf, log1p(x < -1) = nan, log1p(nan) = nan,\n"          \
    "log1p(+inf) = +inf.\n"                                                             \
    "\n"                                                                                \
    "Accuracy: a few ulp for small |x|; beyond 0.03125 the rounding of x + 1\n"        \
    "carries over (it is the logarithm the distribution routines use).\n"              \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: numpy.log1p.\n"

#define VRQ_DOC_MILLS                                                                   \
    "Mills ratio of the standard normal distribution.\n"                                \
    "\n"                                                                                \
    "    mills(x) = (1 - Phi(x)) / phi(x)\n"                                            \
    "\n"                                                                                \
    "Laplace's continued fraction 1/(x + 1/(x + 2/(x + ...))) for x >= 5;\n"          \
    "below, exp(x**2/2 + ln sqrt(2 pi)) * Phi(-x).\n"                                   \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument, any double.\n"                                                  \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    R(x) > 0.\n"                                                                   \
    "\n"                                                                                \
    "Edge values: +inf below about -37.65 and at -inf, 0 at +inf, nan for\n"           \
    "nan.  R(x) ~ 1/x for large x, without underflow.\n"                               \
    "\n"                                                                                \
    "Accuracy (max ulp): 837 on [-37, 5], 7.59 on [5, 38], 4.54 on [38, 1e6].\n"       \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: log_tails.\n"

#define VRQ_DOC_LOG_TAILS                                                               \
    "Logarithms of both normal tails and of the density, at one point.\n"               \
    "\n"                                                                                \
    "    log_lower   = ln Phi(x)\n"                                                     \
    "    log_upper   = ln(1 - Phi(x))\n"                                                \
    "    log_density = ln phi(x) = -x**2/2 - ln sqrt(2 pi)\n"                          \
    "\n"                                                                                \
    "The smaller tail directly (the Mills ratio for |x| >= 5, erfc inside),\n"         \
    "the larger one as log1p(-exp(smaller)), so neither underflows.\n"                 \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument, any double.\n"                                                  \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "log_lower, log_upper, log_density : ndarray or scalar\n"                           \
    "    Three float64 results.\n"                                                      \
    "\n"                                                                                \
    "Edge values: nan gives nan in all three.  An element whose tail\n"                \
    "evaluation fails (no double does) gives nan in log_lower and log_upper.\n"        \
    "\n"                                                                                \
    "Accuracy of log_lower (max ulp): 1.48 on [-1e5, -38], 1.53 on [-38, -5],\n"       \
    "38 on [-5, 5], 1317 on [5, 38].\n"                                                 \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "Dask: ``dask.array.apply_gufunc(log_tails, '()->(),(),()', x,\n"                  \
    "output_dtypes=(float, float, float))`` gives the three lazy arrays.\n"            \
    "\n"                                                                                \
    "See also: cdf, mills; scipy.special.log_ndtr.\n"

#define VRQ_DOC_CDF_DIFF                                                                \
    "Standard normal probability between b and a.\n"                                    \
    "\n"                                                                                \
    "    cdf_diff(a, b, h) = Phi(a) - Phi(b),  h = a - b as the caller knows it\n"      \
    "\n"                                                                                \
    "For |a - b| >= 1e-4: Phi(-b) - Phi(-a) when a > 0 and b > 0, else\n"             \
    "Phi(a) - Phi(b).  For closer arguments, the Taylor series of Phi about b\n"       \
    "through h**5 with h used as given (a is not read), so no cancellation\n"          \
    "occurs: cdf_diff(x, x, 0) = 0.\n"                                                  \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "a, b, h : array_like\n"                                                            \
    "    Upper and lower end and the step between them; broadcast together.\n"         \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    The probability (negative when a < b).\n"                                      \
    "\n"                                                                                \
    "Edge values: a = +inf, b = -inf gives 1; nan b or h gives nan; a finite\n"        \
    "|b| >= 2**256 in the series gives +0.\n"                                           \
    "\n"                                                                                \
    "Accuracy: 18 ulp for close pairs (h = 1e-6 and h = 1e-10), where a\n"             \
    "difference of two rounded Phi values loses millions; relative error\n"            \
    "below 2.1e-15 for upper-tail pairs with b in [0, 37] whose a stays\n"             \
    "below 37.5.\n"                                                                     \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: cdf.\n"

#define VRQ_DOC_LOGSUMEXP                                                               \
    "Logarithm of the sum of two exponentials.\n"                                       \
    "\n"                                                                                \
    "    logsumexp(a, b) = ln(exp(a) + exp(b))\n"                                       \
    "                    = max(a, b) + log1p(exp(-|a - b|))\n"                          \
    "\n"                                                                                \
    "Neither exp(a) nor exp(b) is formed, so nothing overflows or underflows.\n"       \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "a, b : array_like\n"                                                               \
    "    Real arguments; broadcast together.\n"                                         \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: a + ln 2 when a and b compare equal or either is nan, so\n"          \
    "logsumexp(y, nan) = y + ln 2 and logsumexp(nan, y) = nan;\n"                      \
    "logsumexp(-inf, y) = y, logsumexp(+inf, +inf) = +inf,\n"                          \
    "logsumexp(1000, 0) = 1000 exactly.\n"                                              \
    "\n"                                                                                \
    "Accuracy: within about an ulp of |max(a, b)| + ln 2.\n"                           \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: numpy.logaddexp, scipy.special.logsumexp.\n"

#define VRQ_DOC_IG_CDF                                                                  \
    "Inverse Gaussian distribution function in standardised arguments.\n"               \
    "\n"                                                                                \
    "    ig_cdf(a, b) = Phi(sqrt(b) (sqrt(a) - 1/sqrt(a)))\n"                          \
    "                 + exp(2 b) Phi(-sqrt(b) (sqrt(a) + 1/sqrt(a)))\n"                \
    "\n"                                                                                \
    "with a = x/mu and b = lambda/mu (mu the mean, lambda the shape).  The\n"          \
    "second term folds exp(2 b) into the exponential of the tail, so it does\n"        \
    "not overflow for large b.\n"                                                       \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "a : array_like\n"                                                                  \
    "    x/mu, a >= 0.\n"                                                               \
    "b : array_like\n"                                                                  \
    "    lambda/mu, b >= 0.\n"                                                          \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    F(x; mu, lambda), in [0, 1].\n"                                                \
    "\n"                                                                                \
    "Edge values: a = +-0 or nan gives +0; b = 0 with finite a > 0 gives 1;\n"         \
    "a = +inf with b > 0 gives 1; negative a or b gives nan;\n"                        \
    "ig_cdf(1, +inf) and ig_cdf(+inf, 0) give nan.\n"                                   \
    "\n"                                                                                \
    "Accuracy (relative error, a in [1e-3, 1e3], b in [1e-3, 1e4]): 2.5e-14\n"         \
    "where F >= 1e-3, 1.6e-13 down to F = 1e-20, 1.4e-12 below; no result\n"           \
    "lost for b up to 1e6.\n"                                                           \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: scipy.stats.invgauss.\n"

#define VRQ_DOC_QUANTILE_LOG                                                            \
    "Standard normal quantile from the logarithm of the probability.\n"                 \
    "\n"                                                                                \
    "    quantile_log(log_p) = z with ln Phi(z) = log_p\n"                              \
    "\n"                                                                                \
    "p itself is never formed, so log_p far below ln(2**-1074), down to\n"             \
    "-DBL_MAX (z about -1.9e154), and log_p a hair below 0 (z up to about\n"           \
    "38.5, through 1 - p = -expm1(log_p)) keep full accuracy; so does z near 0\n"      \
    "(log_p near -ln 2, where log_p + ln 2 is carried in double-double).\n"            \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "log_p : array_like\n"                                                              \
    "    ln p, log_p <= 0.\n"                                                           \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    The quantile z.\n"                                                             \
    "\n"                                                                                \
    "Edge values: -inf gives -inf; +-0 give +inf; nan and log_p > 0 give nan.\n"       \
    "The upper-tail forms: z with ln(1 - Phi(z)) = L is -quantile_log(L).\n"           \
    "\n"                                                                                \
    "Accuracy: within 2 ulp for every finite log_p < 0; measured (max ulp):\n"         \
    "0.71 on [-1e-300, -1e-10], 0.98 on [-1e-10, -0.7] (at log_p =\n"                  \
    "-0.1514438300), 0.50 where |log_p + ln 2| is in [2e-16, 1e-3], 0.94 on\n"        \
    "[-36.8, -0.7], 0.52 on [-744, -36.8], 0.50 below -744 down to -1.7e308.\n"       \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: quantile, log_tails; scipy.special.ndtri_exp.\n"

#define VRQ_DOC_PDF                                                                     \
    "Standard normal density.\n"                                                        \
    "\n"                                                                                \
    "    pdf(x) = exp(-x**2/2) / sqrt(2 pi)\n"                                          \
    "\n"                                                                                \
    "x**2 and the exponent are carried in double-double and the result is\n"           \
    "rounded once, subnormal results included.\n"                                       \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument, any double.\n"                                                  \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    phi(x) >= 0.\n"                                                                \
    "\n"                                                                                \
    "Edge values: pdf(+-inf) = 0, pdf(nan) = nan; +0 from |x| = 38.6 on.\n"            \
    "\n"                                                                                \
    "Accuracy: below 1 ulp, its subnormal range included: at most 0.9993 ulp\n"       \
    "measured (worst on [-8, 8] at x = -2.24338492); 1.5 ulp at the very\n"           \
    "most where phi lies just below a power of 2.\n"                                   \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: log_pdf, cdf; scipy.stats.norm.pdf.\n"

#define VRQ_DOC_LOG_PDF                                                                 \
    "Logarithm of the standard normal density.\n"                                       \
    "\n"                                                                                \
    "    log_pdf(x) = -x**2/2 - ln sqrt(2 pi)\n"                                        \
    "\n"                                                                                \
    "Formed in double-double and rounded once.  It may differ in the last\n"           \
    "bits from log_tails' log_density, which keeps a fixed chain of two\n"             \
    "roundings.\n"                                                                      \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument, any double.\n"                                                  \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: log_pdf(+-inf) = -inf, log_pdf(nan) = nan; -inf beyond |x|\n"        \
    "of about 1.8961e154.\n"                                                            \
    "\n"                                                                                \
    "Accuracy: 0.50 ulp measured on [-8, 8] and beyond (correctly rounded\n"          \
    "except within 2**-48 ulp of a midpoint).\n"                                        \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: pdf, log_tails; scipy.stats.norm.logpdf.\n"

#endif

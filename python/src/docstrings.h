/*
 * The help texts of the ufuncs and functions of vrqwuerf._ufuncs.  numpy
 * writes the call signature line itself; each text gives what is computed,
 * the domain, the edge values and the accuracy.  The kernel's (VRQ_DOC_ERF
 * to VRQ_DOC_LOG_PDF) quote the accuracy measured against MPFR at 256 bits
 * (docs/accuracy.md): per domain the largest error found over 201,001
 * points (200,000 random points and a grid of 1,001) and the probes, in the
 * form that accuracy_statements_test checks against the measured table.
 * The correctly rounded family's (VRQ_DOC_ROUNDED_*) say so with the
 * evidence of docs/rounded.md; the location-scale forms' (VRQ_DOC_NORM_*)
 * name the C routine that answers.
 */
#ifndef VRQWUERF_PYTHON_DOCSTRINGS_H
#define VRQWUERF_PYTHON_DOCSTRINGS_H

/* Adjacent string literals are joined by the compiler, so this macro is dropped without a comma
   between the accuracy text and the see-also line of the thirteen kernel texts. Its leading
   newline ends the previous paragraph with a blank line, and it closes with one newline, so the
   user supplies the next blank line itself. A reworded promise here changes all thirteen texts at
   once. The rounded family has its own paragraph because its promise differs: here the bits are
   those of the host's arithmetic, there the value nearest the exact one. No character may follow a
   continuation backslash, or the literal list ends early. */
#define VRQ_DOC_COMMON                                                                  \
    "\n"                                                                                \
    "float32 inputs give float32 results: the float64 result rounded to\n"            \
    "float32.  Other real inputs, integers included, are evaluated at their\n"        \
    "float64 value and give float64.  The floating-point flags and mode of the\n"     \
    "calling thread are left as they were: no input raises a RuntimeWarning,\n"       \
    "even under ``np.errstate(all='raise')``, signalling NaNs included.  Every\n"     \
    "result is the same bit pattern on every platform: the host's arithmetic\n"       \
    "(vrqwuerf.kernel).\n"

/* The largest error sits just past the switch at 0.46875 for a reason that can be traced. At x =
   0.47608 the result is 1 - erfc(x) with erfc about 0.50077 and erf about 0.49923. The subtraction
   is exact, but doubles below 0.5 are spaced 2^-54 and those above it 2^-53, so an error of 1.85
   ulp in erfc counts as 3.7 ulp in erf. Further out the result lies in [0.5, 1] and this doubling
   is gone. The swept range stops at 6 because erf already rounds to +-1 from about 5.92 on. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  erf [-6, 6]: max 3.71 ulp at x = 0.476083103838838\n"                            \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: erfc, cdf; vrqwuerf.erf (correctly rounded); scipy.special.erf.\n"

/* Both large figures follow from the factor exp(-x**2). Near x = 24.5 the square is about 602,
   where doubles are 2^-43 apart; a rounding of 2^-44 in the exponent shifts the result by 256 to
   512 ulp, which fits the 510. At x = 26.6157 the square is 708.396, so the exponential itself
   reaches 2^-1022, while the division by x sqrt(pi), about 47.2, has made erfc subnormal since
   about 26.543. A result of 0 there misses 2^52 / 47.2 = 9.5e13 units of 2^-1074. The row for [-6,
   0] stays small since 2 - erfc(-x) lies between 1 and 2. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  erfc [0, 0.5]: max 4 ulp at x = 0.498453373019336\n"                             \
    "  erfc [0.5, 4]: max 13 ulp at x = 3.3721413067904242\n"                           \
    "  erfc [4, 26.5]: max 510 ulp at x = 24.536528913716346\n"                         \
    "  erfc [26.5, 27.2]: max 9.5e13 ulp at x = 26.61571750864515\n"                    \
    "  erfc [-6, 0]: max 1.41 ulp at x = -0.5072698250237213\n"                         \
    "The rounding of x**2 inside exp grows with x; above 26.6157 the true\n"            \
    "value is subnormal and the result is 0.\n"                                         \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: erf, cdf; vrqwuerf.erfc (correctly rounded); scipy.special.erfc.\n"

/* The split by sign avoids cancellation. At x = -8 the value is 6.2e-16, but 1 + erf moves in
   steps of 2^-53, so half of it could take about eleven steps between 0 and the answer; erfc keeps
   full relative precision. Zero and nan fail x > 0 and take the erfc form, giving 0.5 and nan. The
   2.3e15 ulp is close to 2^51 units of 2^-1074: vrq_half turns a subnormal operand into 0, so an
   erfc just under 2^-1022 drops a true Phi of just under 2^-1023. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  cdf [-38.4, -37.5]: max 2.3e15 ulp at x = -37.537855120709786\n"                 \
    "  cdf [-37.5, -5]: max 2078 ulp at x = -37.01818373012798\n"                       \
    "  cdf [-5, 0]: max 36 ulp at x = -4.902006925426587\n"                             \
    "  cdf [0, 8.3]: max 1.57 ulp at x = 0.6769936082102114\n"                          \
    "The rounding of x/sqrt(2) grows like x squared in ulps.\n"                         \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: quantile, log_tails, cdf_diff; vrqwuerf.ndtr (correctly rounded);\n"     \
    "scipy.special.ndtr.\n"

/* The step of 3.3e-16 near the median can be derived. With r = sqrt(-2 ln a), r is 1.17741 at a =
   0.5 and has spacing 2^-52 there; dz/dr has magnitude 2.5066 / 1.6986 = 1.476, so one step of r
   moves z by 1.476 * 2.2e-16 = 3.3e-16. The true z for p = 0.5 - 2^-54 is 2.5066 * 5.55e-17 =
   1.39e-16, less than half a step, hence -0.0. That is why the rows around 0.5 quote absolute
   error too. The row for 1 - p starts at 2^-53, the distance from 1 to the next lower double. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  quantile p in [1e-300, 1e-16]: max 1.98 ulp at p = 1.0000000000000068e-16\n"     \
    "  quantile p in [1e-16, 0.4999]: max 3499 ulp at p = 0.4999\n"                     \
    "  quantile 1 - p in [2^-53, 0.4999]: max 4076 ulp at p = 0.5001928802528072\n"     \
    "  quantile subnormal p: max 1.15 ulp at p = 4.65123806097e-313\n"                  \
    "  quantile p in [0.4999, 0.5001]: max absolute error 2.7e-16 at p = 0.4999673792713558\n" \
    "  quantile p in [0.4999, 0.5001]: max relative error 1 at p = 0.49999999999999994\n" \
    "\n"                                                                                \
    "Within 1e-4 of the median the fits' argument cancels: the result moves\n"          \
    "in absolute steps of about 3.3e-16, the arithmetic's own figure, so its\n"         \
    "relative error near 0 is large: p = 0.49999999999999994 gives -0.0 for\n"          \
    "-1.39e-16 (relative error 1), and the relative error is 5.8e-2 at\n"               \
    "p = 0.5000000000000006, 2.1e-5 at p = 0.5 + 1e-12 and 7.6e-13 at\n"                \
    "p = 0.5001.\n"                                                                     \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: cdf; vrqwuerf.ndtri (correctly rounded); scipy.special.ndtri.\n"

/* The two forms meet at 0.03125 because x + 1 drops low bits of x. Just above the switch its
   rounding error is up to 2^-53, while ln(1.03125) = 0.0308 has spacing 2^-58, so about 31 ulp can
   carry over; at x = 1e-17 the sum would be exactly 1 and the logarithm 0. For small x, s = x / (2
   + x) satisfies (1 + s) / (1 - s) = 1 + x, so 2 artanh(s) is the same function without that sum.
   The edge values for x <= -1 are those vrq_log gives for zero and for negative arguments. */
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
    "Accuracy: not measured on its own by the accuracy report; it enters the\n"         \
    "measured figures of log_tails (the larger tail) and of the mixture.\n"             \
    "Beyond |x| = 0.03125 the rounding of x + 1 carries over.\n"                        \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: numpy.log1p.\n"

/* Dividing the tail by the density would give 0 / 0 once both underflow near x = 38.6; the
   continued fraction contains no exponential, so x = 1e6 works and gives about 1e-6. On the left
   the ratio really grows without limit: the exponent x**2/2 + 0.9189 passes 709.78, the logarithm
   of the largest double, at x = -37.65, which is where +inf begins. The 837 ulp at x = -34.3 comes
   from an exponent near 589 with spacing 2^-43, where a half-unit rounding costs 256 to 512 ulp
   and the rounding of x**2 adds its own share. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  mills [-37, 5]: max 837 ulp at x = -34.30014827130431\n"                         \
    "  mills [5, 38]: max 7.59 ulp at x = 8.4849701485971\n"                            \
    "  mills [38, 1e6]: max 4.54 ulp at x = 83.34511400548963\n"                        \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: log_tails.\n"

/* The order of the three outputs is part of the interface: the text for log_ndtr refers to the
   first one, and the dask signature lists three outputs with three dtypes. Only log_lower has
   accuracy rows; mathematically ln(1 - Phi(x)) = ln Phi(-x), so the rows read mirrored describe
   the other tail. The row for [5, 38] is the large one because log_lower there is close to
   -exp(smaller): at x = 36.13 the exponent is about -657, its spacing is 2^-43, and exp turns that
   absolute error into hundreds of ulp. For negative x the logarithm itself is the result and the
   same error stays near one ulp. */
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
    "Accuracy of log_lower, the largest error found over 201,001 points and\n"          \
    "the probes (docs/accuracy.md, against MPFR):\n"                                    \
    "  log_cdf [-1e5, -38]: max 1.48 ulp at x = -248.4078142932171\n"                   \
    "  log_cdf [-38, -5]: max 1.53 ulp at x = -7.5198988334802905\n"                    \
    "  log_cdf [-5, 5]: max 38 ulp at x = 4.333171841251094\n"                          \
    "  log_cdf [5, 38]: max 1317 ulp at x = 36.1277247320688\n"                         \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "Dask: ``dask.array.apply_gufunc(log_tails, '()->(),(),()', x,\n"                  \
    "output_dtypes=(float, float, float))`` gives the three lazy arrays.\n"            \
    "\n"                                                                                \
    "See also: cdf, mills; scipy.special.log_ndtr.\n"

/* The separate h matters because a - b cannot recover it. Near -7.76 doubles are 8.9e-16 apart, so
   with h = 1e-10 the stored difference may be wrong by about one part in 10^5, while h passed as
   known is exact to a double. The caller must keep a, b and h consistent, since |a - b| picks the
   branch and the series then uses b and h. With both ends positive the tails are subtracted: for a
   = 9, b = 8.5 both Phi values round to 1, but Phi(-8.5) = 9.5e-18 survives. The series stops at
   h**5; at b = 7 the next term is below 2e-19 of the result. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  cdf_diff upper-tail pairs, b in [0, 37]: max 5.3e6 ulp at a = 37.55007906099167, b = 36.98171335576523\n" \
    "  cdf_diff close pairs, h = 1e-6: max 18 ulp at a = -7.4244051314396, b = -7.4244061314396\n" \
    "  cdf_diff close pairs, h = 1e-10: max 18 ulp at a = -7.764262310478541, b = -7.764262310578541\n" \
    "For close pairs a difference of two rounded Phi values loses millions\n"           \
    "of ulps.\n"                                                                        \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: cdf.\n"

/* The equality case comes before the subtraction for a reason: with both arguments +inf, a - b
   would be nan, while a + ln 2 is +inf. A nan takes the same case, so the result depends on which
   argument holds it; swapping a and b changes the answer, and numpy.logaddexp gives nan for both
   orders. For (1000, 0) exp(-1000) underflows to 0, log1p(0) is 0 and the maximum comes back
   unchanged. Accuracy is stated against |max(a, b)| + ln 2, not the result, because the two terms
   can cancel: a = b = -ln 2 has the exact sum 0. */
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

/* Folding works because of an identity: with r and s the two arguments of Phi without their signs,
   2b - s**2/2 = -r**2/2, so the combined exponent is never positive. For a = 1, b = 400, exp(800)
   would overflow, but s = 40, the exponents cancel to 0 and the term is mills(40) / sqrt(2 pi) =
   0.00997, giving F = 0.51. The accuracy rows split at b = 350, shortly before exp(2 b) would
   overflow at 354.9. The edge values follow from the formula: b = 0 gives 0.5 + 0.5 = 1, and (1,
   +inf) and (+inf, 0) both meet a product of 0 and infinity. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  ig_cdf b in [1e-3, 350]: max 2.2e15 ulp at a = 0.00019406565695884208, b = 0.2735635032091778\n" \
    "  ig_cdf b in [350, 1e6]: max 1.6e15 ulp at a = 0.27456983127999, b = 735.5636975147286\n" \
    "These maxima are results below the smallest normal double, which Phi's\n"          \
    "halving flushes to 0.\n"                                                           \
    "\n"                                                                                \
    "Relative error on a grid (a in [1e-3, 1e3], b in [1e-3, 1e4], against\n"           \
    "MPFR): 2.5e-14 where F >= 1e-3, 1.6e-13 down to F = 1e-20, 1.4e-12\n"              \
    "below; no result lost for b up to 1e6.\n"                                          \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: scipy.stats.invgauss.\n"

/* Near -ln 2 the input needs more than one double. The double nearest -ln 2 is 2.3e-17 above it,
   so the true quantile is 1.2533 * 2.3e-17 = 2.9e-17, while a subtraction with ln 2 as one double
   would give 0. At the far end z is close to -sqrt(2 * 1.8e308) = -1.9e154. The rows split near
   natural points of p: -36.8 is about ln(1e-16), and -744 about ln(2**-1074), beyond which p has
   no double. One row holds a non-ASCII sign, so the compiler's source and execution character sets
   decide its bytes; Python needs them as UTF-8. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  quantile_log [-1e-300, -1e-10]: max 0.71 ulp at L = -3.6051289906824403e-293\n"  \
    "  quantile_log [-1e-10, -0.7]: max 1.09 ulp at L = -0.1378383856909146\n"          \
    "  quantile_log L + ln 2 in ±[2e-16, 1e-3]: max 0.50 ulp at L = -0.693147180559945\n" \
    "  quantile_log [-0.7, -36.8]: max 0.94 ulp at L = -3.5000667665601464\n"           \
    "  quantile_log [-36.8, -744]: max 0.52 ulp at L = -40.767988574007106\n"           \
    "  quantile_log [-744, -1e5]: max 0.50 ulp at L = -1034.1311652801282\n"            \
    "  quantile_log [-1e5, -1e300]: max 0.50 ulp at L = -5.784328625075607e+83\n"       \
    "  quantile_log [-1e300, -1.7e308]: max 0.50 ulp at L = -4.668567571004629e+307\n"  \
    "Bound: within 2 ulp for every finite log_p < 0.\n"                                 \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: quantile, log_tails; scipy.special.ndtri_exp.\n"

/* Carrying the exponent in double-double is what keeps the error near 1 ulp. At x = 37.5 the
   exponent x**2/2 is 703.125, where doubles are 2^-43 apart; a half-unit rounding there would
   shift the density by 256 to 512 ulp. The zero from 38.6 on is the rounded value: 38.6**2/2 +
   0.9189 = 745.9, beyond 745.13, the point where exp falls under half the smallest subnormal. The
   bound is looser just below a power of 2 since the spacing there is half of that above it. The
   row with the Greek letter must reach Python as UTF-8. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  pdf [-8, 8]: max 1.00 ulp at x = -2.243384922849332\n"                           \
    "  pdf [8, 37.5]: max 1.00 ulp at x = 8.670372842244795\n"                          \
    "  pdf [37.5, 38.6] (subnormal φ): max 1.00 ulp at x = 37.55214976380711\n"         \
    "Bound: 1.5 ulp at the very most, where phi lies just below a power of 2.\n"        \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: log_pdf, cdf; scipy.stats.norm.pdf.\n"

/* Both terms are negative, so they add without cancelling and the relative error stays small over
   the whole range; at x = 0 the result is -0.918938533204673. The limit 1.8961e154 is sqrt(2 *
   DBL_MAX), where x**2/2 itself leaves the double range. The accuracy row runs to 1.8e154 although
   x**2 alone overflows from about 1.34e154, so the square must not be formed at full size before
   it is halved. A caller that compares bits has to stay with either this function or log_density,
   because the two chains round differently. */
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
    "Accuracy, the largest error found over 201,001 points and the probes\n"            \
    "(docs/accuracy.md, against MPFR):\n"                                               \
    "  log_pdf [-8, 8]: max 0.50 ulp at x = 0.8668177359032683\n"                       \
    "  log_pdf [8, 1.8e154]: max 0.50 ulp at x = 657098980.3230884\n"                   \
    "Bound: correctly rounded except within 2**-48 ulp of a midpoint.\n"                \
    VRQ_DOC_COMMON                                                                      \
    "\n"                                                                                \
    "See also: pdf, log_tails; scipy.stats.norm.logpdf.\n"

/* Eight texts of the rounded family take this paragraph where the kernel texts take
   VRQ_DOC_COMMON, and it obeys the same layout: a newline first, one newline last, no comma around
   it. The reservation about float32 is real. An exact value 1 + 2^-24 + 2^-60 rounds in float64 to
   1 + 2^-24, which is a tie in float32 and goes to the even neighbour 1, while direct rounding
   would give 1 + 2^-23. The promise about platforms also has another basis than the kernel's: a
   correctly rounded result has a single possible value, so the route to it cannot show. */
#define VRQ_DOC_ROUNDED_COMMON                                                          \
    "\n"                                                                                \
    "float32 inputs give float32 results: the float64 result rounded to\n"              \
    "float32 (two roundings: not claimed correctly rounded in float32).  Other\n"       \
    "real inputs, integers included, are evaluated at their float64 value and\n"        \
    "give float64.  The floating-point flags and mode of the calling thread are\n"      \
    "left as they were: no input raises a RuntimeWarning, even under\n"                 \
    "``np.errstate(all='raise')``, signalling NaNs included.  A float64 result\n"       \
    "is one number fixed by mathematics: the same bits on every platform, with\n"       \
    "or without fused multiply-add.\n"

/* The limit 5.9216 follows from the spacing just below 1, which is 2^-53. When erfc(|x|) is at
   most 2^-54, the exact value is at or above the midpoint between 1 - 2^-53 and 1; at the midpoint
   itself the even neighbour is 1. Subnormal results arise at the other end, where erf(x) is about
   1.128 x and a subnormal argument gives a subnormal answer. A fast path with an error bound, a
   rounding test and an accurate fallback is the scheme that log_normal and log_retry follow for
   the logarithm: both ends of the error interval must round to the same double. */
#define VRQ_DOC_ROUNDED_ERF                                                             \
    "Error function, correctly rounded.\n"                                              \
    "\n"                                                                                \
    "    erf(x) = 2/sqrt(pi) * integral from 0 to x of exp(-t**2) dt\n"                 \
    "\n"                                                                                \
    "The correctly rounded family (C: vrq_erf, <vrqwuerf/rounded.h>): each\n"           \
    "float64 result is the double nearest the exact value, ties to even, from a\n"      \
    "fast path with a proven error bound and a rounding test, and an accurate\n"        \
    "path where the test fails (docs/rounded.md).  The kernel's erf, the host's\n"      \
    "arithmetic, is vrqwuerf.kernel.erf.\n"                                             \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument.\n"                                                              \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    erf(x), in [-1, 1].\n"                                                         \
    "\n"                                                                                \
    "Edge values: erf(+-0) = +-0, erf(+-inf) = +-1, erf(nan) = nan; +-1 for\n"          \
    "|x| >= 5.9216 (where erfc(|x|) <= 2**-54), as scipy.special.erf.\n"                \
    "\n"                                                                                \
    "Accuracy: correctly rounded for every float64 argument, subnormal results\n"       \
    "included.  Evidence (docs/rounded.md, against MPFR): 1,200,000 swept\n"            \
    "arguments, 71,612 probes, 20,000 through the accurate path alone and the\n"        \
    "2,203 of tests/data/rounded/erf.txt, 0 misrounded; the 4,096 arguments\n"          \
    "nearest a rounding boundary among 10**10 random ones, 0 misrounded.\n"             \
    VRQ_DOC_ROUNDED_COMMON                                                              \
    "\n"                                                                                \
    "See also: erfc, erfinv, ndtr; vrqwuerf.kernel.erf; scipy.special.erf.\n"

/* Each threshold is a rounding midpoint. At x = 27.2258 the value falls below 2^-1075, half the
   smallest subnormal, so the nearest double is 0; the kernel's erfc reaches 0 earlier, at 26.6157,
   and the two differ throughout that band. On the left, doubles just below 2 are 2^-52 apart and 2
   is the nearest once erfc(|x|) is at most 2^-53 = 1.11e-16, which happens at 5.8636. That is
   sooner than the 5.9216 of erf, where the spacing below 1 is half as wide. Subnormal results
   occur for large positive x, from about 26.543 on. */
#define VRQ_DOC_ROUNDED_ERFC                                                            \
    "Complementary error function, 1 - erf(x), correctly rounded.\n"                    \
    "\n"                                                                                \
    "    erfc(x) = 2/sqrt(pi) * integral from x to inf of exp(-t**2) dt\n"              \
    "\n"                                                                                \
    "The correctly rounded family (C: vrq_erfc, <vrqwuerf/rounded.h>; method in\n"      \
    "docs/rounded.md).  The kernel's erfc is vrqwuerf.kernel.erfc.\n"                   \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument.\n"                                                              \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    erfc(x), in [0, 2].\n"                                                         \
    "\n"                                                                                \
    "Edge values: erfc(+-0) = 1, erfc(-inf) = 2, erfc(+inf) = +0, erfc(nan) =\n"        \
    "nan; subnormal results correctly rounded, +0 for x >= 27.2258 (where\n"            \
    "erfc(x) < 2**-1075), 2 for x <= -5.8636; as scipy.special.erfc.\n"                 \
    "\n"                                                                                \
    "Accuracy: correctly rounded for every float64 argument.  Evidence\n"               \
    "(docs/rounded.md, against MPFR): 1,060,000 swept arguments, 42,134 probes,\n"      \
    "4,000 in the subnormal band, 16,388 tiny arguments, 12,000 through the\n"          \
    "accurate path alone and the 2,204 of tests/data/rounded/erfc.txt, 0\n"             \
    "misrounded.\n"                                                                     \
    VRQ_DOC_ROUNDED_COMMON                                                              \
    "\n"                                                                                \
    "See also: erf, erfcinv, ndtr; vrqwuerf.kernel.erfc; scipy.special.erfc.\n"

/* The argument needs more than double precision because the tail magnifies its error: a relative
   error d in x/sqrt(2) changes the result by about x**2 * d. At x = -37 a rounding of 2^-53
   becomes 1369 * 2^-53, or 685 to 1369 ulp, and the kernel's figure of 2078 ulp shows what such
   roundings cost. The upper limit 8.2924 is 5.8636 * sqrt(2), the point where erfc begins to round
   to 2. The lower limit is not 27.2258 * sqrt(2) = 38.503 but 38.4849: Phi is half of erfc, so it
   falls below 2^-1075 a little sooner. */
#define VRQ_DOC_ROUNDED_NDTR                                                            \
    "Standard normal distribution function, correctly rounded.\n"                       \
    "\n"                                                                                \
    "    ndtr(x) = Phi(x) = 1/sqrt(2 pi) * integral from -inf to x of exp(-t**2/2) dt\n"\
    "\n"                                                                                \
    "The correctly rounded family (C: vrq_norm_cdf, <vrqwuerf/rounded.h>): the\n"       \
    "core evaluates erfc at -x/sqrt(2) carried beyond double precision\n"               \
    "(docs/rounded.md).  The kernel's Phi is vrqwuerf.kernel.cdf.\n"                    \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument.\n"                                                              \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    Phi(x), in [0, 1].\n"                                                          \
    "\n"                                                                                \
    "Edge values: ndtr(+-0) = 0.5, ndtr(-inf) = +0, ndtr(+inf) = 1, ndtr(nan) =\n"      \
    "nan; subnormal results correctly rounded, +0 for x <= -38.4849, 1 for x >=\n"      \
    "8.2924; as scipy.special.ndtr.\n"                                                  \
    "\n"                                                                                \
    "Accuracy: correctly rounded for every float64 argument.  Evidence\n"               \
    "(docs/rounded.md, against MPFR): 1,060,000 swept arguments, 42,068 probes,\n"      \
    "4,000 in the subnormal band, 16,388 tiny arguments, about 12,000 through\n"        \
    "the accurate path alone and the 2,150 of tests/data/rounded/norm_cdf.txt,\n"       \
    "0 misrounded.\n"                                                                   \
    VRQ_DOC_ROUNDED_COMMON                                                              \
    "\n"                                                                                \
    "See also: log_ndtr, ndtri, norm.cdf; vrqwuerf.kernel.cdf;\n"                       \
    "scipy.special.ndtr.\n"

/* Taking the logarithm of ndtr would fail at both ends. Phi(-40) is about 4e-350 and underflows to
   0, but its logarithm is -804.61; at x = 10, ndtr rounds to 1 and its logarithm to 0, while the
   true value is -7.6e-24. Results turn subnormal on the right, from about x = 37.5, where ln
   Phi(x) is practically -(1 - Phi(x)). The threshold for -inf lies near x = -1.896e154, where
   x**2/2 exceeds the largest double. The text promises a zero at +inf without its sign, so callers
   should compare by value and not by bits. */
#define VRQ_DOC_ROUNDED_LOG_NDTR                                                        \
    "Logarithm of the standard normal distribution function, correctly rounded.\n"      \
    "\n"                                                                                \
    "    log_ndtr(x) = ln Phi(x)\n"                                                     \
    "\n"                                                                                \
    "The correctly rounded family (C: vrq_norm_log_cdf, <vrqwuerf/rounded.h>):\n"       \
    "finite far into the lower tail, where Phi(x) underflows.  The kernel's\n"          \
    "form is the first output of vrqwuerf.kernel.log_tails.\n"                          \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x : array_like\n"                                                                  \
    "    Real argument.\n"                                                              \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    ln Phi(x) <= 0.\n"                                                             \
    "\n"                                                                                \
    "Edge values: log_ndtr(-inf) = -inf, log_ndtr(+inf) is a zero,\n"                   \
    "log_ndtr(nan) = nan; as scipy.special.log_ndtr (which gives -0.0 at +inf).\n"      \
    "\n"                                                                                \
    "Accuracy: correctly rounded for every float64 argument, subnormal results\n"       \
    "included.  Evidence (docs/rounded.md, against MPFR): 1,005,000 swept\n"            \
    "arguments, 21,496 probes, 2,535 of the midpoint family, 2,513 in the\n"            \
    "subnormal band and at the -inf threshold, 7,999 through the accurate path\n"       \
    "alone and the 3,780 of tests/data/rounded/norm_log_cdf.txt, 0 misrounded.\n"       \
    VRQ_DOC_ROUNDED_COMMON                                                              \
    "\n"                                                                                \
    "See also: ndtr, ndtri_exp, norm.logcdf, norm.logsf; scipy.special.log_ndtr.\n"

/* Swapping this function with the kernel's quantile changes edge values as well as last bits: p =
   0 gives -inf here and -37.64 there, p = 1 gives +inf against 7.94, 0.5 gives +0 against -0.0,
   and nan stays nan instead of turning into a number. Next to the median p = 0.5 - 2^-54 gives
   -1.39e-16, where the kernel gives -0.0. That is also the smallest non-zero magnitude, so
   subnormal results do not arise. The largest finite answer, for p = 1 - 2^-53, is about 8.21; for
   points further up, negate the quantile of the upper-tail probability. */
#define VRQ_DOC_ROUNDED_NDTRI                                                           \
    "Standard normal quantile, the inverse of ndtr, correctly rounded.\n"               \
    "\n"                                                                                \
    "    ndtri(p) = z with Phi(z) = p\n"                                                \
    "\n"                                                                                \
    "The correctly rounded family (C: vrq_norm_quantile, <vrqwuerf/rounded.h>):\n"      \
    "correct to the last bit next to the median too, where p - 0.5 is tiny.\n"          \
    "The kernel's quantile, with the host's edge values, is\n"                          \
    "vrqwuerf.kernel.quantile.\n"                                                       \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "p : array_like\n"                                                                  \
    "    Probability, 0 <= p <= 1 (subnormal p included).\n"                            \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    The quantile z.\n"                                                             \
    "\n"                                                                                \
    "Edge values: ndtri(0) = -inf, ndtri(1) = +inf, ndtri(0.5) = +0; p outside\n"       \
    "[0, 1] and nan give nan; as scipy.special.ndtri.\n"                                \
    "\n"                                                                                \
    "Accuracy: correctly rounded for every float64 argument.  Evidence\n"               \
    "(docs/rounded.md, against MPFR): 510,000 swept arguments, 33,358 probes,\n"        \
    "18,000 through the rounding decision alone and the 2,215 of\n"                     \
    "tests/data/rounded/norm_quantile.txt, 0 misrounded; the sweep at four\n"           \
    "times its size (2,040,000 arguments), 0 misrounded.\n"                             \
    VRQ_DOC_ROUNDED_COMMON                                                              \
    "\n"                                                                                \
    "See also: ndtr, ndtri_exp, norm.ppf, norm.isf; vrqwuerf.kernel.quantile;\n"        \
    "scipy.special.ndtri.\n"

/* Passing the logarithm extends the range far beyond ndtri. For y = -800 the probability exp(-800)
   is below the smallest double, yet z is about -39.885; for y = -DBL_MAX z is about -1.896e154.
   Both zeros mean p = 1 and so give +inf, whatever their sign. Around y = -ln 2 the quantile
   crosses zero and its relative error is most sensitive, which is why 8,193 consecutive doubles
   there have their own count in the evidence. The upper tail needs no function of its own, since
   negation is exact and keeps the result correctly rounded. */
#define VRQ_DOC_ROUNDED_NDTRI_EXP                                                       \
    "Standard normal quantile from the logarithm of the probability, correctly\n"       \
    "rounded.\n"                                                                        \
    "\n"                                                                                \
    "    ndtri_exp(y) = z with ln Phi(z) = y\n"                                         \
    "\n"                                                                                \
    "The correctly rounded family (C: vrq_norm_quantile_log,\n"                         \
    "<vrqwuerf/rounded.h>): p itself is never formed, so y down to -DBL_MAX is\n"       \
    "in range.  The upper tail: z with ln(1 - Phi(z)) = y is -ndtri_exp(y).\n"          \
    "The kernel's form is vrqwuerf.kernel.quantile_log.\n"                              \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "y : array_like\n"                                                                  \
    "    ln p, y <= 0.\n"                                                               \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    The quantile z.\n"                                                             \
    "\n"                                                                                \
    "Edge values: ndtri_exp(-inf) = -inf, ndtri_exp(+-0) = +inf, y > 0 and nan\n"       \
    "give nan; as scipy.special.ndtri_exp.\n"                                           \
    "\n"                                                                                \
    "Accuracy: correctly rounded for every float64 argument.  Evidence\n"               \
    "(docs/rounded.md, against MPFR): 1,000,000 swept arguments, 10,757 probes,\n"      \
    "the 8,193 doubles next to -ln 2, 20,000 random arguments, 14,400 signs of\n"       \
    "the midpoint decision alone and the 1,681 of\n"                                    \
    "tests/data/rounded/norm_quantile_log.txt, 0 misrounded.\n"                         \
    VRQ_DOC_ROUNDED_COMMON                                                              \
    "\n"                                                                                \
    "See also: ndtri, log_ndtr, norm.ilogcdf, norm.ilogsf;\n"                           \
    "vrqwuerf.kernel.quantile_log; scipy.special.ndtri_exp.\n"

/* Going through ndtri((1 + y) / 2) / sqrt(2) is equal on paper but not in doubles: for y = 1e-20
   the sum 1 + y is exactly 1, the quantile is 0 and the answer is lost, while erfinv(1e-20) is
   about 8.86e-21. Small arguments behave like 0.886 y, so subnormal y gives subnormal results and
   a zero keeps its sign. At the other end the largest y below 1 is 1 - 2^-53 and gives about 5.86;
   values of x beyond that are reached through erfcinv, whose argument can come much closer to its
   limit. */
#define VRQ_DOC_ROUNDED_ERFINV                                                          \
    "Inverse error function, correctly rounded.\n"                                      \
    "\n"                                                                                \
    "    erfinv(y) = x with erf(x) = y\n"                                               \
    "\n"                                                                                \
    "The correctly rounded family (C: vrq_erfinv, <vrqwuerf/rounded.h>).\n"             \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "y : array_like\n"                                                                  \
    "    -1 <= y <= 1.\n"                                                               \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    x.\n"                                                                          \
    "\n"                                                                                \
    "Edge values: erfinv(+-1) = +-inf, erfinv(+-0) = +-0; |y| > 1 and nan give\n"       \
    "nan.  scipy.special.erfinv answers -0 with +0 (SciPy 1.10).\n"                     \
    "\n"                                                                                \
    "Accuracy: correctly rounded for every float64 argument, subnormal results\n"       \
    "included.  Evidence (docs/rounded.md, against MPFR): 320,000 swept\n"              \
    "arguments, 13,312 probes, 4,500 through the rounding decision alone and\n"         \
    "the 2,213 of tests/data/rounded/erfinv.txt, 0 misrounded; the sweep at\n"          \
    "four times its size (1,280,000 arguments), 0 misrounded.\n"                        \
    VRQ_DOC_ROUNDED_COMMON                                                              \
    "\n"                                                                                \
    "See also: erf, erfcinv, ndtri; scipy.special.erfinv, boost::math::erf_inv.\n"

/* Small y is the reason for a function beside erfinv. With y = 2^-1074 the result is about 27.21,
   whereas erfinv(1 - y) would see exactly 1 and return +inf. The range is lopsided for the same
   reason: near 2 the closest double is 2 - 2^-52, so the most negative finite result is only about
   -5.805. Near y = 1 the result crosses zero. The text leaves the sign of erfcinv(1) open, so a
   caller must not depend on it. Halving y to go through ndtri would also round when y is an odd
   subnormal. */
#define VRQ_DOC_ROUNDED_ERFCINV                                                         \
    "Inverse complementary error function, correctly rounded.\n"                        \
    "\n"                                                                                \
    "    erfcinv(y) = x with erfc(x) = y\n"                                             \
    "\n"                                                                                \
    "The correctly rounded family (C: vrq_erfcinv, <vrqwuerf/rounded.h>).\n"            \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "y : array_like\n"                                                                  \
    "    0 <= y <= 2.\n"                                                                \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "    x.\n"                                                                          \
    "\n"                                                                                \
    "Edge values: erfcinv(0) = +inf, erfcinv(2) = -inf, erfcinv(1) is a zero;\n"        \
    "y outside [0, 2] and nan give nan; as scipy.special.erfcinv.\n"                    \
    "\n"                                                                                \
    "Accuracy: correctly rounded for every float64 argument.  Evidence\n"               \
    "(docs/rounded.md, against MPFR): 150,000 swept arguments, 9,391 probes,\n"         \
    "4,500 through the rounding decision alone and the 2,215 of\n"                      \
    "tests/data/rounded/erfcinv.txt, 0 misrounded; the sweep at four times its\n"       \
    "size (600,000 arguments), 0 misrounded.\n"                                         \
    VRQ_DOC_ROUNDED_COMMON                                                              \
    "\n"                                                                                \
    "See also: erfc, erfinv, ndtri; scipy.special.erfcinv, boost::math::erfc_inv.\n"

/* Ten location-scale texts end with this paragraph, so unlike the two other shared ones it must
   stand as the last piece and carry its own float32 and warning rules. The order of the argument
   rules matters: scale is judged first, so scale = 0 gives nan even where x equals loc, and an
   infinite x with an equal infinite loc gives nan from the subtraction. The word exact carries
   weight: at z = -30 a standardised argument rounded by 2^-53 would move Phi by 900 * 2^-53, or
   450 to 900 ulp. For quantiles with scale infinite, z = 0 gives 0 * inf = nan. */
#define VRQ_DOC_NORM_COMMON                                                             \
    "\n"                                                                                \
    "Arguments broadcast together; out= and where= as for any ufunc.  The\n"            \
    "distribution functions and densities are correctly rounded for the exact\n"        \
    "standardised argument (x - loc) / scale, not for a rounded one\n"                  \
    "(docs/rounded.md), where loc and scale are finite and scale > 0; the\n"            \
    "quantiles are loc + scale * z for the exact standard quantile z, as\n"             \
    "vrq_qnorm forms it.  scipy.stats' argument rules come first:\n"                    \
    "scale <= 0 or nan gives nan (R's point mass at scale = 0 is not taken), a\n"       \
    "standardised point that is nan in SciPy's arithmetic (x - loc nan, or\n"           \
    "infinite with scale = inf) gives nan; for the quantiles, with loc or scale\n"      \
    "infinite, SciPy's z * scale + loc from the standard quantile z.\n"                 \
    "float32 inputs give float32 results, the float64 result rounded to\n"              \
    "float32; no input raises a RuntimeWarning, even under\n"                           \
    "``np.errstate(all='raise')``.\n"

/* The flags tell four texts apart that share vrq_pnorm: lower_tail picks cdf or sf and log_p picks
   the value or its logarithm, so here they are 1 and 0. For x = 130, loc = 100, scale = 15 the
   standardised argument is 2 and the result 0.97725. The condition of finite loc and scale on the
   edge values is needed: with scale = inf an infinite x makes the standardised point inf / inf,
   which is nan. The evidence counts cover both tails together and therefore stand identically in
   the sf text; the two must be updated together. */
#define VRQ_DOC_NORM_CDF                                                                \
    "Normal distribution function with location and scale.\n"                           \
    "\n"                                                                                \
    "    norm_cdf(x, loc, scale) = Phi((x - loc) / scale)\n"                            \
    "\n"                                                                                \
    "Through vrq_pnorm(x, loc, scale, lower_tail=1, log_p=0).  vrqwuerf.norm.cdf\n"     \
    "calls it.\n"                                                                       \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x, loc, scale : array_like\n"                                                      \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: x = -inf gives 0, x = +inf gives 1 (finite loc and scale).\n"         \
    "\n"                                                                                \
    "Accuracy: correctly rounded for the exact standardised argument.  Evidence\n"      \
    "(docs/rounded.md, against MPFR at the exact z): vrq_pnorm, both tails,\n"          \
    "66,000 triples (x, loc, scale) in the unit tests and 260,000 swept, 0\n"           \
    "misrounded.\n"                                                                     \
    VRQ_DOC_NORM_COMMON

/* Computing 1 - norm_cdf instead would lose the upper tail: from a standardised argument of 8.2924
   on the cdf rounds to 1 and the difference is 0, while the survival function at 9 is 1.13e-19.
   With lower_tail = 0 the tail is asked for directly and rounded once. By symmetry the value
   equals Phi((loc - x) / scale), which is why the edge values are those of the cdf with the
   infinities exchanged. Example: loc = 10, scale = 2, x = 28 has the standardised argument 9 and
   gives that same 1.13e-19. */
#define VRQ_DOC_NORM_SF                                                                 \
    "Normal survival function with location and scale.\n"                               \
    "\n"                                                                                \
    "    norm_sf(x, loc, scale) = 1 - Phi((x - loc) / scale)\n"                         \
    "\n"                                                                                \
    "Through vrq_pnorm(x, loc, scale, lower_tail=0, log_p=0).  vrqwuerf.norm.sf\n"      \
    "calls it.\n"                                                                       \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x, loc, scale : array_like\n"                                                      \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: x = -inf gives 1, x = +inf gives 0 (finite loc and scale).\n"         \
    "\n"                                                                                \
    "Accuracy: correctly rounded for the exact standardised argument.  Evidence\n"      \
    "(docs/rounded.md, against MPFR at the exact z): vrq_pnorm, both tails,\n"          \
    "66,000 triples (x, loc, scale) in the unit tests and 260,000 swept, 0\n"           \
    "misrounded.\n"                                                                     \
    VRQ_DOC_NORM_COMMON

/* Setting log_p = 1 is not the same as taking the logarithm of norm_cdf. At a standardised
   argument of -40 the cdf underflows to 0 and its logarithm would be -inf, while the right value
   is -804.61; at +10 the cdf rounds to 1, but ln Phi is -7.6e-24. Even between these points a
   logarithm of an already rounded value rounds twice. Example: loc = 50, scale = 10, x = -350
   standardises to -40. The sign of the zero at x = +inf is left open, as in the text of log_ndtr. */
#define VRQ_DOC_NORM_LOGCDF                                                             \
    "Logarithm of the normal distribution function with location and scale.\n"          \
    "\n"                                                                                \
    "    norm_logcdf(x, loc, scale) = ln Phi((x - loc) / scale)\n"                      \
    "\n"                                                                                \
    "Through vrq_pnorm(x, loc, scale, lower_tail=1, log_p=1).\n"                        \
    "vrqwuerf.norm.logcdf calls it.\n"                                                  \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x, loc, scale : array_like\n"                                                      \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: x = -inf gives -inf, x = +inf gives a zero (finite loc and\n"         \
    "scale).\n"                                                                         \
    "\n"                                                                                \
    "Accuracy: correctly rounded for the exact standardised argument.  Evidence\n"      \
    "(docs/rounded.md, against MPFR at the exact z): vrq_pnorm with log_p,\n"           \
    "both tails, 12,785 triples (x, loc, scale) in the unit tests and 34,000\n"         \
    "swept, 0 misrounded.\n"                                                            \
    VRQ_DOC_NORM_COMMON

/* Mirror image of norm_logcdf: by symmetry the value is ln Phi((loc - x) / scale), so the edge
   values exchange places and the upper tail is the one that stays finite. With loc = 50, scale =
   10 and x = 450 the standardised argument is 40 and the result -804.61, where ln(1 - cdf) would
   be the logarithm of 0. Use it when likelihood terms of censored observations are added up, since
   one such -inf would swallow the whole sum. Both log texts quote the same evidence for vrq_pnorm
   with log_p and have to change together. */
#define VRQ_DOC_NORM_LOGSF                                                              \
    "Logarithm of the normal survival function with location and scale.\n"              \
    "\n"                                                                                \
    "    norm_logsf(x, loc, scale) = ln(1 - Phi((x - loc) / scale))\n"                  \
    "\n"                                                                                \
    "Through vrq_pnorm(x, loc, scale, lower_tail=0, log_p=1).\n"                        \
    "vrqwuerf.norm.logsf calls it.\n"                                                   \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x, loc, scale : array_like\n"                                                      \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: x = -inf gives a zero, x = +inf gives -inf (finite loc and\n"         \
    "scale).\n"                                                                         \
    "\n"                                                                                \
    "Accuracy: correctly rounded for the exact standardised argument.  Evidence\n"      \
    "(docs/rounded.md, against MPFR at the exact z): vrq_pnorm with log_p,\n"           \
    "both tails, 12,785 triples (x, loc, scale) in the unit tests and 34,000\n"         \
    "swept, 0 misrounded.\n"                                                            \
    VRQ_DOC_NORM_COMMON

/* A correctly rounded z is not enough here, which is why the text speaks of the exact quantile. If
   loc + scale * z cancels to 2**-20 of loc, a half-ulp error in z grows by a factor of about 2^20
   relative to the result, to some 500,000 ulp. Keeping z and the sum exact until the single final
   rounding removes that, and a quarter of the sweep tests this case. An ordinary example: q =
   0.975, loc = 100, scale = 15 has z = 1.959964 and gives 129.39946. At q = 0.5 z is 0 and the
   result is loc. */
#define VRQ_DOC_NORM_PPF                                                                \
    "Normal quantile with location and scale.\n"                                        \
    "\n"                                                                                \
    "    norm_ppf(q, loc, scale) = x with Phi((x - loc) / scale) = q\n"                 \
    "\n"                                                                                \
    "Through vrq_qnorm(q, loc, scale, lower_tail=1, log_p=0): loc + scale * z\n"        \
    "for the exact quantile z.  vrqwuerf.norm.ppf calls it.\n"                          \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "q, loc, scale : array_like\n"                                                      \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: q = 0 gives -inf, q = 1 gives +inf, q outside [0, 1] and nan\n"       \
    "give nan.\n"                                                                       \
    "\n"                                                                                \
    "Accuracy: loc + scale * z correctly rounded once, for the exact\n"                 \
    "standard quantile z and the exact sum.  Evidence (docs/rounded.md, against\n"      \
    "MPFR): vrq_qnorm, both tails, 4,200 triples (q, loc, scale) in the unit\n"         \
    "tests and 6,000 swept (a quarter of them with loc + scale * z cancelling\n"        \
    "to 2**-20 of loc), 0 misrounded.\n"                                                \
    VRQ_DOC_NORM_COMMON

/* A small upper-tail probability has to be passed as it is. For q = 1e-20 the detour norm_ppf(1 -
   q) sees exactly 1 and returns +inf, while the direct call has z = 9.2623 and gives loc + 9.2623
   * scale. By symmetry z is the negated lower quantile, so the result is loc - scale * ndtri(q)
   before rounding, and the edge values of norm_ppf appear with opposite signs. At q = 0.5 the two
   functions agree on loc. The evidence covers both tails of vrq_qnorm and is repeated word for
   word in the norm_ppf text. */
#define VRQ_DOC_NORM_ISF                                                                \
    "Normal inverse survival function with location and scale.\n"                       \
    "\n"                                                                                \
    "    norm_isf(q, loc, scale) = x with 1 - Phi((x - loc) / scale) = q\n"             \
    "\n"                                                                                \
    "Through vrq_qnorm(q, loc, scale, lower_tail=0, log_p=0).\n"                        \
    "vrqwuerf.norm.isf calls it.\n"                                                     \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "q, loc, scale : array_like\n"                                                      \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: q = 0 gives +inf, q = 1 gives -inf, q outside [0, 1] and nan\n"       \
    "give nan.\n"                                                                       \
    "\n"                                                                                \
    "Accuracy: loc + scale * z correctly rounded once, for the exact\n"                 \
    "standard quantile z and the exact sum.  Evidence (docs/rounded.md, against\n"      \
    "MPFR): vrq_qnorm, both tails, 4,200 triples (q, loc, scale) in the unit\n"         \
    "tests and 6,000 swept (a quarter of them with loc + scale * z cancelling\n"        \
    "to 2**-20 of loc), 0 misrounded.\n"                                                \
    VRQ_DOC_NORM_COMMON

/* The probability is given by its logarithm, so points are reachable whose p has no double: y =
   -800 has z = -39.885, and with loc = 50, scale = 10 the result is -348.85. Going through exp(y)
   would give p = 0 and -inf. A zero y means p = 1 and hence +inf, and a positive y would mean p
   above 1, hence nan. The accuracy paragraph names both ilogcdf and ilogsf because it is shared
   word for word with the next text, and a change to one belongs in the other. Setting loc = 0 and
   scale = 1 ties the function to ndtri_exp bit for bit. */
#define VRQ_DOC_NORM_ILOGCDF                                                            \
    "Normal quantile from the logarithm of the probability, location and scale.\n"      \
    "\n"                                                                                \
    "    norm_ilogcdf(y, loc, scale) = x with ln Phi((x - loc) / scale) = y\n"          \
    "\n"                                                                                \
    "Through vrq_qnorm(y, loc, scale, lower_tail=1, log_p=1).\n"                        \
    "vrqwuerf.norm.ilogcdf calls it.\n"                                                 \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "y, loc, scale : array_like\n"                                                      \
    "    y = ln p <= 0.\n"                                                              \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: y = -inf gives -inf, y = 0 gives +inf, y > 0 and nan give\n"          \
    "nan.\n"                                                                            \
    "\n"                                                                                \
    "Accuracy: loc + scale * z correctly rounded once, for the exact z with\n"          \
    "ln Phi(z) = y (ilogcdf) or ln(1 - Phi(z)) = y (ilogsf) and the exact sum.\n"       \
    "Evidence (docs/rounded.md, against MPFR): vrq_qnorm with log_p, both\n"            \
    "tails, 3,208 triples (y, loc, scale) in the unit tests and 6,000 swept (a\n"       \
    "quarter of them with loc + scale * z cancelling to 2**-20 of loc), 0\n"            \
    "misrounded; at loc = 0, scale = 1 the bits of ndtri_exp(y) and\n"                  \
    "-ndtri_exp(y) (8,000 arguments).\n"                                                \
    VRQ_DOC_NORM_COMMON

/* Here y is the logarithm of the upper-tail probability, so the quantile has the opposite sign of
   the one in norm_ilogcdf: y = -800 with loc = 50, scale = 10 has z = +39.885 and gives 448.85,
   where the lower-tail form gives -348.85. The two results lie symmetrically about loc, and the
   edge values at -inf and 0 exchange signs for the same reason. It undoes norm_logsf up to
   rounding, which the probability form cannot do once the tail underflows. At loc = 0 and scale =
   1 its reference in the evidence is the negated ndtri_exp. */
#define VRQ_DOC_NORM_ILOGSF                                                             \
    "Normal upper-tail quantile from the logarithm of the probability.\n"               \
    "\n"                                                                                \
    "    norm_ilogsf(y, loc, scale) = x with ln(1 - Phi((x - loc) / scale)) = y\n"      \
    "\n"                                                                                \
    "Through vrq_qnorm(y, loc, scale, lower_tail=0, log_p=1).\n"                        \
    "vrqwuerf.norm.ilogsf calls it.\n"                                                  \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "y, loc, scale : array_like\n"                                                      \
    "    y = ln q <= 0.\n"                                                              \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: y = -inf gives +inf, y = 0 gives -inf, y > 0 and nan give\n"          \
    "nan.\n"                                                                            \
    "\n"                                                                                \
    "Accuracy: loc + scale * z correctly rounded once, for the exact z with\n"          \
    "ln Phi(z) = y (ilogcdf) or ln(1 - Phi(z)) = y (ilogsf) and the exact sum.\n"       \
    "Evidence (docs/rounded.md, against MPFR): vrq_qnorm with log_p, both\n"            \
    "tails, 3,208 triples (y, loc, scale) in the unit tests and 6,000 swept (a\n"       \
    "quarter of them with loc + scale * z cancelling to 2**-20 of loc), 0\n"            \
    "misrounded; at loc = 0, scale = 1 the bits of ndtri_exp(y) and\n"                  \
    "-ndtri_exp(y) (8,000 arguments).\n"                                                \
    VRQ_DOC_NORM_COMMON

/* The factor 1 / scale makes this a density in units of x, so it may exceed 1: at x = loc it is
   0.398942 / scale, or 3.98942 for scale = 0.1. Dividing a finished phi by scale would round twice
   and could lose the value altogether. At a standardised argument of 39 phi is about 2.1e-331 and
   underflows to 0, but with scale = 1e-30 the true density is about 2.1e-301, an ordinary double.
   The text therefore claims correct rounding for the whole quotient, subnormal results included,
   and not for phi alone. */
#define VRQ_DOC_NORM_PDF                                                                \
    "Normal density with location and scale.\n"                                         \
    "\n"                                                                                \
    "    norm_pdf(x, loc, scale) = phi((x - loc) / scale) / scale\n"                    \
    "\n"                                                                                \
    "Through vrq_dnorm(x, loc, scale, give_log=0).  vrqwuerf.norm.pdf calls it.\n"      \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x, loc, scale : array_like\n"                                                      \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: x = +-inf gives 0 (finite loc and scale).\n"                          \
    "\n"                                                                                \
    "Accuracy: correctly rounded for the exact standardised argument,\n"                \
    "subnormal results included.  Evidence (docs/rounded.md, against MPFR at\n"         \
    "the exact z): vrq_dnorm, 42,000 triples (x, loc, scale) in the unit tests\n"       \
    "and 230,000 swept, 0 misrounded.\n"                                                \
    VRQ_DOC_NORM_COMMON

/* Unlike the standard log_pdf, this sum can cancel: ln scale is negative for scale < 1 and works
   against the other two terms. At x = loc and scale = 0.398942, which is 1 / sqrt(2 pi), the
   result is close to 0, and terms rounded one by one would leave mostly rounding error; the text
   promises one correct rounding of the whole. It also stays finite where the density underflows:
   with scale = 1 and a standardised argument of 40 the result is -800.92, while norm_pdf returns
   0. The flag give_log = 1 is what separates the call from the one behind norm_pdf. */
#define VRQ_DOC_NORM_LOGPDF                                                             \
    "Logarithm of the normal density with location and scale.\n"                        \
    "\n"                                                                                \
    "    norm_logpdf(x, loc, scale) = ln phi((x - loc) / scale) - ln scale\n"           \
    "\n"                                                                                \
    "Through vrq_dnorm(x, loc, scale, give_log=1).  vrqwuerf.norm.logpdf calls\n"       \
    "it.\n"                                                                             \
    "\n"                                                                                \
    "Parameters\n"                                                                      \
    "----------\n"                                                                      \
    "x, loc, scale : array_like\n"                                                      \
    "\n"                                                                                \
    "Returns\n"                                                                         \
    "-------\n"                                                                         \
    "ndarray or scalar\n"                                                               \
    "\n"                                                                                \
    "Edge values: x = +-inf gives -inf (finite loc and scale).\n"                       \
    "\n"                                                                                \
    "Accuracy: correctly rounded for the exact standardised argument.  Evidence\n"      \
    "(docs/rounded.md, against MPFR at the exact z): vrq_dnorm with give_log,\n"        \
    "59,000 triples (x, loc, scale) in the unit tests and 290,000 swept, 0\n"           \
    "misrounded.\n"                                                                     \
    VRQ_DOC_NORM_COMMON

#endif

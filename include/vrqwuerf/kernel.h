/*
 * vrqwuerf kernel: normal-distribution routines accurate in the far tails,
 * and further distribution routines built on them.
 *
 * Every routine is a fixed chain of IEEE 754 double operations, each rounded
 * to nearest on its own and in a fixed order, over the correctly rounded
 * exp and log of <vrqwuerf/platform.h>.  The results are therefore the same
 * bits on every platform, compiler and optimisation level.  No routine keeps
 * state, allocates, or touches errno; all may run on any number of threads.
 *
 * Floating-point mode: the routines do not read or switch the mode; they are
 * called in tight loops, where that would cost more than the work.  Their
 * precondition is the IEEE default mode (round to nearest, no flush-to-zero
 * or denormals-are-zero, exceptions masked); in another mode the bits differ
 * and an unmasked exception may trap.  The module's entries set the default
 * mode themselves, as does every boundary facing outside callers (README,
 * "Floating-point mode").
 *
 * Routines that cannot fail return their value.  Routines that can fail
 * return an int, 0 for success and non-zero for failure, and deliver values
 * through caller-supplied out-parameters; an output written before a failure
 * stays written.
 *
 * Pointers.  Every pointer a routine takes must be valid for what the
 * routine's comment says it reads and writes; none is checked (a null
 * pointer, or arrays shorter than a record's count, are undefined
 * behaviour).  Outputs are written only where the comment says so.
 *
 * Accuracy.  Each routine's comment quotes, for each domain of the accuracy
 * report (docs/accuracy.md, against MPFR), the largest error found over
 * 201,001 points and the probes: 200,000 pseudo-random points and a grid of
 * 1,001, then the doubles at and next to the domain's ends, next to every
 * switch point of the routine and, for the quantile, next to 0.5, and the
 * points where outside test data found more.  It is what was found, not a
 * proof.  The error is in ulps of the true value (2^-1074 in the subnormal
 * range), with the input that produced it, one line per domain in the form
 *   <function> <domain>: max <ulps> ulp at <input>
 * or, where the result passes through 0 and the arithmetic's error is
 * absolute (the quantile near the median), as
 *   <function> <domain>: max absolute error <error> at <input>
 *   <function> <domain>: max relative error <error> at <input>
 * The accuracy tests hold the same figures (tests/accuracy).
 *
 * Compiles as C11 and as C++.
 */
#ifndef VRQWUERF_KERNEL_H
#define VRQWUERF_KERNEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Error function pair and normal distribution function
 *
 * W. J. Cody's rational Chebyshev approximations (Math. Comp. 23, 1969) with
 * his coefficient sets: |x| <= 0.46875 a rational function of x^2 for erf;
 * 0.46875 < |x| <= 4 a rational function of |x| times exp(-x^2) for erfc;
 * |x| > 4 an asymptotic rational correction in 1/x^2 times exp(-x^2)/|x|.
 * erfc is exactly 0 once -x^2 < -708.3964185 (so exp never underflows) and
 * for |x| > 1003.7843389117924.  Above |x| = 4 erfc's error grows like x^2
 * ulps (exp is taken of the rounded -x*x), and from 26.6157 on it is 0 where
 * the true value is still subnormal.  Measured:
 *   erf [-6, 6]: max 3.71 ulp at x = 0.476083103838838
 *   erfc [0, 0.5]: max 4 ulp at x = 0.498453373019336
 *   erfc [0.5, 4]: max 13 ulp at x = 3.3721413067904242
 *   erfc [4, 26.5]: max 510 ulp at x = 24.536528913716346
 *   erfc [26.5, 27.2]: max 9.5e13 ulp at x = 26.61571750864515
 *   erfc [-6, 0]: max 1.41 ulp at x = -0.5072698250237213
 * ------------------------------------------------------------------------- */

/* erf(x).  Defined on every double: +-1 at +-inf, NaN for NaN, a zero keeps
 * its sign.  The result lies in [-1, 1]. */
double nd_erf(double x);

/* erfc(x) = 1 - erf(x).  0 at +inf, 2 at -inf, NaN for NaN; the result lies
 * in [0, 2].  Subnormal in a short band just below |x| = 26.6157, exactly 0
 * from there on. */
double nd_erfc(double x);

/* Phi(x), the standard normal distribution function, formed as
 * (1 + erf(x * 0.7071067811865476)) / 2 for x > 0 and
 * erfc(-x * 0.7071067811865476) / 2 otherwise (the argument is multiplied by
 * the double nearest 1/sqrt 2).  The halving flushes a subnormal erfc value
 * to +0.0: Phi(x) is +0.0 wherever erfc(-x/sqrt 2) < 2^-1022 (x below about
 * -37.52); just above that band the halves of normal erfc values are
 * subnormal.  1 at +inf and from about 8.3 on, +0 at -inf, NaN for NaN;
 * Phi(+-0) = 0.5 exactly.  The rounding of x/sqrt 2 costs up to x^2 ulps
 * in the lower tail; +0 where the true value is subnormal.  Measured:
 *   cdf [-38.4, -37.5]: max 2.3e15 ulp at x = -37.537855120709786
 *   cdf [-37.5, -5]: max 2078 ulp at x = -37.01818373012798
 *   cdf [-5, 0]: max 36 ulp at x = -4.902006925426587
 *   cdf [0, 8.3]: max 1.57 ulp at x = 0.6769936082102114 */
double nd_cdf(double x);

/* ---------------------------------------------------------------------------
 * Normal quantile and tail helpers
 * ------------------------------------------------------------------------- */

/* The standard normal quantile: z with Phi(z) = p, for 0 <= p <= 1.
 * For p >= 1e-16, a rational fit in c = sqrt(-2 ln a) - 1.1774100225154747,
 * a = min(p, 1 - p): a central fit for a > 0.01, a tail fit otherwise.
 * Below 1e-16 (only the lower tail goes there) it refines on the log scale
 * with nd_quantile_tail, so subnormal p give finite results (about -38.5 at
 * the smallest subnormal).  Measured:
 *   quantile p in [1e-300, 1e-16]: max 1.98 ulp at p = 1.0000000000000068e-16
 *   quantile p in [1e-16, 0.4999]: max 3499 ulp at p = 0.4999
 *   quantile 1 - p in [2^-53, 0.4999]: max 4076 ulp at p = 0.5001928802528072
 *   quantile subnormal p: max 1.15 ulp at p = 4.65123806097e-313
 * Within 1e-4 of the median c cancels: the result moves in steps of about
 * 3.3e-16 there, the design's own figure, which is an absolute error; the
 * relative error of a result near 0 reaches 1 (p = 0.49999999999999994
 * gives -0 for -1.39e-16) and is 5.8e-2 at p = 0.5000000000000006, 2.1e-5
 * at p = 0.5 + 1e-12 and 7.6e-13 at p = 0.5001:
 *   quantile p in [0.4999, 0.5001]: max absolute error 2.7e-16 at p = 0.4999673792713558
 *   quantile p in [0.4999, 0.5001]: max relative error 1 at p = 0.49999999999999994
 * Edges: p = 0 (either sign) and NaN give -37.64030867301701; p = 1 gives
 * 7.941345326170997; p = 0.5 gives -0; p < 0 or p > 1 give NaN.  Never
 * reports failure. */
double nd_quantile(double p);

/* The lower-tail quantile for 0 < p < 1e-16 by Newton's method on
 * ln Phi(z) = ln p, started at -sqrt(-2 ln p) and stopped once the residual
 * is below 1e-12 |ln p| (at most 30 passes; 4 suffice on the whole range).
 * Returns the fallback -sqrt(-2 ln 2.225073858507202e-306), about -37.5, if
 * nd_log_tails fails or the 30th pass is made.  p <= 0 and NaN give NaN
 * (p = 0 gives NaN here; nd_quantile answers p = 0 itself). */
double nd_quantile_tail(double p);

/* ln Phi(x), ln(1 - Phi(x)) and ln phi(x) at one point, accurate in both
 * tails: the smaller tail directly (Mills ratio for |x| >= 5, erfc inside),
 * the larger one as log1p(-exp(smaller)).  *log_density is written first,
 * always.  Returns 0 and writes *log_lower and *log_upper; returns 1 when
 * the Mills continued fraction hits its pass limit, leaving *log_lower and
 * *log_upper unwritten.  (No double makes it fail.)  NaN gives NaN outputs.
 * The three pointers must be non-null.  ln Phi(x), measured:
 *   log_cdf [-1e5, -38]: max 1.48 ulp at x = -248.4078142932171
 *   log_cdf [-38, -5]: max 1.53 ulp at x = -7.5198988334802905
 *   log_cdf [-5, 5]: max 38 ulp at x = 4.333171841251094
 *   log_cdf [5, 38]: max 1317 ulp at x = 36.1277247320688 */
int nd_log_tails(double x, double *log_lower, double *log_upper, double *log_density);

/* The Mills ratio R(x) = (1 - Phi(x)) / phi(x).  For x >= 5, the continued
 * fraction nd_mills_cf; below, exp(x^2/2 + ln sqrt(2 pi)) * Phi(-x), with
 * the factor Phi(-x) left out below -10 (it rounds to 1); +inf below about
 * -37.65.  Returns 0, or 1 when the continued fraction reached its pass
 * limit (*out then holds the last convergent).  NaN gives NaN and 0.  out
 * must be non-null; *out is always written.  Measured:
 *   mills [-37, 5]: max 837 ulp at x = -34.30014827130431
 *   mills [5, 38]: max 7.59 ulp at x = 8.4849701485971
 *   mills [38, 1e6]: max 4.54 ulp at x = 83.34511400548963 */
int nd_mills(double x, double *out);

/* Laplace's continued fraction for the Mills ratio, for x >= 5 only:
 * R(x) = 1/(x + 1/(x + 2/(x + 3/(x + ...)))) by the forward three-term
 * recurrence, stopped when two convergents agree to a relative
 * 5.551115123125785e-16, at most 101 passes (24 at x = 5, fewer above).
 * Returns 0, or 1 when the 101st pass was made (*out then holds the last
 * convergent).  out must be non-null; *out is always written.  Measured as
 * nd_mills on [5, 38] and [38, 1e6] above. */
int nd_mills_cf(double x, double *out);

/* ln(1 + x).  For |x| > 0.03125 directly as ln(x + 1); for smaller |x| and
 * NaN as 2 artanh(x / (2 + x)) with a rational correction.  x = -1 gives
 * -inf, x < -1 NaN.  The report has no domain of its own for it; it enters
 * the measured figures of ln Phi (the larger tail) and of the mixture. */
double nd_log1p(double x);

/* ---------------------------------------------------------------------------
 * Density and the quantile from log p
 *
 * Routines of their own design rather than fixed host formulas: double-
 * double steps over vrq_exp, vrq_log and vrq_sqrt, held to a measured accuracy
 * against MPFR (docs/accuracy.md), the same bits on every platform.
 * ------------------------------------------------------------------------- */

/* phi(x) = exp(-x^2/2) / sqrt(2 pi), the standard normal density, within
 * 1 ulp, subnormal results included (x^2 and the exponent are carried in
 * double-double, a subnormal result is rounded once): the rounding of
 * vrq_exp plus the final one, at most 0.9993 ulp measured on 600,000 points
 * per range.  (Only where phi lies within 2^-44 relative below a power of 2
 * can the two add up to more, 1.5 ulps at the very most.)  +-inf give +0,
 * NaN gives NaN; +0 from |x| = 38.6 on.  Measured:
 *   pdf [-8, 8]: max 1.00 ulp at x = -2.243384922849332
 *   pdf [8, 37.5]: max 1.00 ulp at x = 8.670372842244795
 *   pdf [37.5, 38.6] (subnormal φ): max 1.00 ulp at x = 37.55214976380711 */
double nd_pdf(double x);

/* ln phi(x) = -x^2/2 - ln sqrt(2 pi), formed in double-double and rounded
 * once (within 0.6 ulp; -inf beyond |x| of about 1.8961e154).  +-inf give
 * -inf, NaN gives NaN.  It may differ in the last bits from nd_log_tails'
 * *log_density, which keeps the fixed chain (-0.5 x) x - 0.9189385332046728
 * of two roundings, the one the host's arithmetic and the entries use.
 * Measured:
 *   log_pdf [-8, 8]: max 0.50 ulp at x = 0.8668177359032683
 *   log_pdf [8, 1.8e154]: max 0.50 ulp at x = 657098980.3230884 */
double nd_log_pdf(double x);

/* The standard normal quantile from the log of the probability: z with
 * ln Phi(z) = log_p, within 2 ulps for every finite log_p < 0: p is never
 * formed, so log_p far below ln 2^-1074 (down to -DBL_MAX, where z is about
 * -1.9e154) and log_p a hair below 0 (z up to about 38.5, through
 * 1 - p = -expm1(log_p)) keep full accuracy, and so does z near 0 (log_p
 * near -ln 2, where log_p + ln 2 is carried in double-double).
 * Edges: -inf gives -inf; +-0 give +inf; NaN and log_p > 0 give NaN.
 *
 * The upper-tail forms follow by symmetry and are not separate routines:
 * z with ln(1 - Phi(z)) = L is -nd_quantile_log(L), and z with
 * 1 - Phi(z) = q is -nd_quantile(q).  Measured:
 *   quantile_log [-1e-300, -1e-10]: max 0.71 ulp at L = -3.6051289906824403e-293
 *   quantile_log [-1e-10, -0.7]: max 1.09 ulp at L = -0.1378383856909146
 *   quantile_log L + ln 2 in ±[2e-16, 1e-3]: max 0.50 ulp at L = -0.693147180559945
 *   quantile_log [-0.7, -36.8]: max 0.94 ulp at L = -3.5000667665601464
 *   quantile_log [-36.8, -744]: max 0.52 ulp at L = -40.767988574007106
 *   quantile_log [-744, -1e5]: max 0.50 ulp at L = -1034.1311652801282
 *   quantile_log [-1e5, -1e300]: max 0.50 ulp at L = -5.784328625075607e+83
 *   quantile_log [-1e300, -1.7e308]: max 0.50 ulp at L = -4.668567571004629e+307 */
double nd_quantile_log(double log_p);

/* ---------------------------------------------------------------------------
 * Interval probability, log-sum-exp and the inverse Gaussian distribution
 * function
 * ------------------------------------------------------------------------- */
/* Phi(a) - Phi(b), the standard normal probability between b and a
 * (negative when a < b), h being the step a - b as the caller knows it.
 * For |a - b| >= 0.0001: Phi(-b) - Phi(-a) when a > 0 and b > 0 (strictly;
 * the upper tails keep their relative accuracy), else Phi(a) - Phi(b).
 * For |a - b| < 0.0001, or a - b NaN: the Taylor series of Phi about b
 * through h^5, with h used as given (a is not read), so nd_cdf_diff(x, x, 0)
 * is 0.  The series' error grows like b^2 ulps; the upper tails lose the
 * subnormal part of 1 - Phi(a) beyond a = 37.5.  Measured:
 *   cdf_diff upper-tail pairs, b in [0, 37]: max 5.3e6 ulp at a = 37.55007906099167, b = 36.98171335576523
 *   cdf_diff close pairs, h = 1e-6: max 18 ulp at a = -7.4244051314396, b = -7.4244061314396
 *   cdf_diff close pairs, h = 1e-10: max 18 ulp at a = -7.764262310478541, b = -7.764262310578541
 * Defined on every double:
 *   - a = +inf, b = -inf gives 1; a NaN a with finite b and h gives the
 *     series value;
 *   - NaN b or h, and an infinite b in the series (a = b = +-inf, or a NaN
 *     a), give NaN; an infinite h gives what the series makes of it;
 *   - finite |b| >= 2^256, where the series would overflow to NaN, gives +0
 *     (so does any finite b and h whose series value would be NaN). */
double nd_cdf_diff(double a, double b, double h);

/* log(e^a + e^b) without forming e^a or e^b: max + log1p(exp(-|a - b|));
 * a + 0.6931471805599453 (ln 2) when a and b compare equal or either is
 * NaN.  nd_logsumexp(+inf, +inf) = +inf, (-inf, -inf) = -inf, (-inf, y) = y,
 * nd_logsumexp(1000, 0) = 1000 exactly; (y, NaN) = y + ln 2 for a non-NaN y
 * and (NaN, y) = NaN.  The report has no domain for it; tests/normal measures
 * the error against MPFR relative to |max(a, b)| + ln 2: at most 3.19e-16,
 * at a = -0.0019824779925237744, b = -0.0024891608353692666. */
double nd_logsumexp(double a, double b);

/* The inverse Gaussian distribution function in standardised arguments
 * a = x/mu and b = lambda/mu (mu the mean, lambda the shape):
 *   F = Phi(sqrt(b) (sqrt(a) - 1/sqrt(a))) + e^{2b} Phi(-sqrt(b) (sqrt(a) + 1/sqrt(a))).
 * The second term is exp(2b) erfc(d)/2 for d = sqrt(b)(sqrt(a) + 1/sqrt(a))/sqrt 2
 * <= 4, and Cody's asymptotic erfc form with e^{2b} folded into its
 * exponential, exp(2b - d^2), for d > 4 (0 once 2b - d^2 < -708.3964185).
 * The folded exponent 2b - d^2 is never positive in exact arithmetic; where
 * rounding makes it positive (a near 1, large b) it is taken as 0, so the
 * result never exceeds 1 there.  The exponent's rounding grows with b; where
 * F is subnormal the halving in Phi flushes it to 0, which is what the large
 * ulp figures measure.  Measured:
 *   ig_cdf b in [1e-3, 350]: max 2.2e15 ulp at a = 0.00019406565695884208, b = 0.2735635032091778
 *   ig_cdf b in [350, 1e6]: max 1.6e15 ulp at a = 0.27456983127999, b = 735.5636975147286
 * Edges: a = +-0 or
 * NaN gives +0 whatever b is; b = 0 with finite a > 0 gives 1; a = +inf
 * with b > 0 gives 1; a negative a or b gives NaN.  ig_cdf(1, +inf) and
 * ig_cdf(+inf, 0) give NaN
 * (an infinity times zero inside), although the limits are finite. */
double ig_cdf(double a, double b);

/* ---------------------------------------------------------------------------
 * Normal mixture
 * ------------------------------------------------------------------------- */
/*
 * A finite normal mixture F(x) = sum w_i Phi((x - mu_i)/sigma_i) with one
 * request on it, evaluated on the log scale throughout: log F, log(1 - F)
 * and log f come out together, and far-tail values never underflow (log 0
 * is written as MIX_LOG_ZERO).  The caller fills count, the three arrays
 * (which stay the caller's), request, and x (distribution function) or p
 * (quantile), and calls mix_evaluate.  Nothing is allocated and nothing is
 * kept outside the record; one record and its arrays must not be used by
 * two calls at once.
 *
 * Codes.  0 is success.  Validation (n = count, i = 0-based index of the
 * first offending component, checked component by component in the order
 * weight, running sum, scale):
 *   n < 0                                    10*n
 *   n = 0                                    MIX_ERR_EMPTY (-1)
 *   weight not in (0, 1], or NaN             n + i
 *   running weight sum > MIX_WEIGHT_SUM_MAX  10*n (later components unread)
 *   scale < 0, or NaN                        2*n + i
 *   final weight sum < MIX_WEIGHT_SUM_MIN    10*n
 * A code that would not fit in an int (possible only for |count| above
 * 214748364) saturates at INT32_MIN or INT32_MAX instead of wrapping.  The
 * ranges overlap each other and the evaluation code 1 (n = 1 with a bad
 * weight gives 1).
 * Evaluation and solve:
 *   1                     a tail evaluation failed, or a component's
 *                         standardised point (x - mu_i)/sigma_i is NaN (a NaN
 *                         x or location, or inf - inf): the three results
 *                         hold MIX_FAIL_NAN; or the quantile solver did not
 *                         converge (see mix_quantile)
 *   MIX_ERR_PROBABILITY   quantile request with p not in (0, 1), or NaN;
 *   (-2)                  tested after validation: mix_quantile itself
 *                         changes nothing, but when mix_evaluate validated
 *                         first, the components may have been ordered and
 *                         MIX_VALIDATED set
 *   MIX_ERR_NO_COMPONENTS quantile request with count < 1 (possible only
 *   (-3)                  when MIX_VALIDATED was preset); nothing read or
 *                         changed
 * The three chosen codes are negative and not multiples of 10, so none of
 * them equals another code.
 * ------------------------------------------------------------------------- */

/* status bit 0: the components passed mix_validate (set by it, cleared by
 * no routine; while set, mix_evaluate does not validate again). */
#define MIX_VALIDATED 1u
/* request bit 1: solve the quantile for p instead of evaluating at x; when
 * set as validation runs, validation also orders the components. */
#define MIX_QUANTILE 2u

/* Quantile solver states (the record's state). */
#define MIX_LEFT_TAIL 1  /* answer below the lowest location */
#define MIX_INTERIOR 2   /* answer between two locations */
#define MIX_RIGHT_TAIL 3 /* F at every location is at most p */

/* The smallest scale used in evaluation, one ulp above the correctly
 * rounded sqrt(2^-53); a smaller scale, zero included, is replaced by it. */
#define MIX_SCALE_FLOOR 1.053671212772351e-8
/* The bounds of the weight sum: the running sum must not exceed
 * MIX_WEIGHT_SUM_MAX (1 + 5 * 2^-52) and the final sum must reach
 * MIX_WEIGHT_SUM_MIN (1 - 5 * 2^-52).  They leave room for about five
 * roundings of the sum, not for the n - 1 additions of n weights: equal
 * weights 1/n (each the double nearest 1/n) are refused first at n = 57
 * (running sum 1.0000000000000016 at the 57th) and for 1,823 of
 * n = 1 .. 2,000.  Weights meant to sum to 1 need normalising so that their
 * rounded running sum does (for example the last one given as 1 minus the
 * others' sum). */
#define MIX_WEIGHT_SUM_MAX 1.000000000000001
#define MIX_WEIGHT_SUM_MIN 0.9999999999999989
/* -2^53, standing for log 0: every result starts here and never falls below. */
#define MIX_LOG_ZERO (-9007199254740992.0)
/* Bit pattern of the quiet NaN (sign set) the three results receive when an
 * evaluation fails; copy it with memcpy, C has no NaN-payload literal. */
#define MIX_FAIL_NAN UINT64_C(0xFFFFD10000000000)

/* Codes chosen by this implementation (see above). */
#define MIX_ERR_EMPTY (-1)
#define MIX_ERR_PROBABILITY (-2)
#define MIX_ERR_NO_COMPONENTS (-3)

/* A mixture and one request on it; owned and filled by the caller. */
typedef struct NormalMixture {
    uint32_t status;  /* MIX_VALIDATED */
    uint32_t request; /* MIX_QUANTILE; no other bit is read */
    int32_t state;    /* solver state MIX_LEFT_TAIL..MIX_RIGHT_TAIL, written by the solver */
    double x;         /* evaluation point; the solver's trial points and answer */
    double target;    /* solver's target: log p, or log(1 - p) in the right tail */
    double p;         /* probability whose quantile is sought */
    int32_t count;    /* number of components n */
    double *weight;   /* n weights w_i */
    double *location; /* n locations mu_i, the ordering key */
    double *scale;    /* n scales sigma_i (standard deviations) */
    double log_cdf;   /* result: log F(x) */
    double log_sf;    /* result: log(1 - F(x)) */
    double log_pdf;   /* result: log f(x) */
} NormalMixture;

/* Checks the components (codes above; the arrays are not read for n <= 0,
 * locations never examined, a weight of exactly 1 and a scale of 0 pass).
 * On success orders the components with mix_sort when MIX_QUANTILE is set
 * in request, sets MIX_VALIDATED and returns 0; on failure changes nothing.
 * Needs a non-null m and, for count > 0, weight and scale (and location
 * when MIX_QUANTILE is set) each of count elements; writes only status and,
 * when ordering, the three arrays. */
int mix_validate(NormalMixture *m);

/* Orders the components by ascending location in place, weight, location
 * and scale together: Shell's sort with gaps n/2, n/4, ..., 1.  Equal
 * locations are exchanged (the order is not stable); a NaN location ends a
 * comparison chain.  Nothing happens for n <= 1.  Always returns 0.
 * Needs a non-null m and, for count > 1, the three arrays of count
 * elements; writes only the arrays.
 * Cost: quadratic when locations are equal, as the design prescribes:
 * equal keys are exchanged, so every pass walks each chain of equal
 * locations to its end (0.9 s for 16,384 equal locations).  On n locations
 * from U(-50, 50) (bench/bench_mixture.cpp, release build, CPU time on a
 * shared 2-core machine): 0.014 ms at n = 512, 0.74 ms at 4096, 4.1 s at
 * 2^20, which is the larger part of a quantile request at that size. */
int mix_sort(NormalMixture *m);

/* log F(x), log(1 - F(x)) and log f(x) at the record's x into log_cdf,
 * log_sf and log_pdf: per component, the log tails of nd_log_tails at
 * z = (x - mu_i)/max(sigma_i, MIX_SCALE_FLOOR) plus log w_i (log f also
 * minus log of the floored scale), gathered by log-sum-exp; log F and
 * log(1 - F) are clamped to +0.0 from above.  Results start at MIX_LOG_ZERO
 * and never fall below it; n <= 0 gives 0 with all three at MIX_LOG_ZERO.
 * Returns 1 with all three at MIX_FAIL_NAN (later components unvisited) when
 * a tail evaluation fails or z is NaN; infinite x or locations give the
 * limits.  Does not validate and reads neither status, request nor state.
 * Needs a non-null m and, for count > 0, the three arrays of count
 * elements; writes only log_cdf, log_sf and log_pdf. */
int mix_log_cdf(NormalMixture *m);

/* The x with F(x) = p for a validated record whose components stand in
 * ascending location order.  A scan of F at the locations picks the state:
 * left tail (Newton steps on log F from the first component's own quantile),
 * right tail (Newton steps on log(1 - F) from the last one's), or interior
 * (a bracket between two locations, narrowed by two probes 5 scales in from
 * its ends, and a cubic Hermite model of log F solved by an inner Newton
 * iteration, at most 30 steps from each end).  Writes state, target and x;
 * the three results always belong to the record's x.  Returns
 *   0  converged: the last two trial points within 1e-5 of each other or
 *      log F (log(1 - F) in the right tail) within 1e-5 of the target;
 *      the record's x is the answer (at least two trial points are made)
 *   1  40 trial points without convergence (x is the 40th), the inner
 *      Newton iteration left the bracket from both ends (x is the last
 *      point evaluated), or an evaluation failed (results MIX_FAIL_NAN)
 *   MIX_ERR_NO_COMPONENTS, MIX_ERR_PROBABILITY  refused before any work,
 *      the record unchanged by this call (count < 1 is checked first).
 * Needs a non-null m and the three arrays of count elements; writes state,
 * target, x, log_cdf, log_sf and log_pdf, never the arrays.
 * Cost: each evaluation is one pass over the n components; the scan takes
 * about 2 + log2 n of them (a bisection that gives the result of scanning
 * every location), the probes and trial points at most 42 more.  Same
 * mixtures as for mix_sort, already ordered, p = 0.999: 0.84 ms at n = 512,
 * 8.0 ms at 4096, 2.6 s at 2^20 (CPU time); the ordering that validation
 * adds for a quantile request is timed apart under mix_sort.  Measured on a
 * fixed three-component mixture (the answer x against MPFR's):
 *   mix_quantile p in [1e-300, 0.5]: max 1.4e5 ulp at p = 0.07182740256761912
 *   mix_quantile 1 - p in [2^-53, 0.5]: max 1.7e5 ulp at p = 0.5194925882950872 */
int mix_quantile(NormalMixture *m);

/* The quantile solver's step: writes the next trial position into x[2]
 * from the points x[0] and x[1] (and, in the interior, the bracket ends
 * x[3] and x[4]), with g (log F in the left tail and the interior, log(1 - F)
 * in the right tail) and d (log f in the tails, the slope of log F in the
 * interior) at the same indices, by the record's state, towards its target.
 * Returns 0, or 1 without a position when the interior's inner Newton
 * iteration leaves the bracket from both ends.  Reads state and target
 * alone of the record; writes x[2] alone. */
int mix_next_iterate(const NormalMixture *m, double x[5], const double g[5], const double d[5]);

/* The single entry: validates when MIX_VALIDATED is clear (a non-zero code
 * is returned unchanged and nothing is evaluated), then returns mix_quantile
 * when MIX_QUANTILE is set in request and mix_log_cdf otherwise.  Needs what
 * those routines need and writes what they write (validation's ordering
 * included, before a quantile request is refused for its p). */
int mix_evaluate(NormalMixture *m);

#ifdef __cplusplus
}
#endif

#endif

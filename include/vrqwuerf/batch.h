/*
 * vrqwuerf array interface: every kernel routine over arrays, on as many
 * lanes at once as the CPU offers, with the scalar routine's bits in every
 * element.
 *
 * Element i of every output, and the status an element counts, are exactly
 * what the scalar routine of <vrqwuerf/kernel.h>, <vrqwuerf/platform.h> or
 * <vrqwuerf/rounded.h> gives for element i of the inputs, bit for bit: on the scalar, sse4,
 * avx2 and avx512 targets a NaN result has the scalar routine's sign and
 * payload too.  On neon a NaN result is a NaN whose sign and payload may
 * differ from the scalar routine's (aarch64 propagates or generates NaNs by
 * operand order, and the lanes order some operations of nd_cdf and ig_cdf
 * otherwise than the compiled scalar code); every other bit is the scalar
 * routine's there as well.  An output that the
 * scalar call leaves unwritten (nd_log_tails' *log_lower and *log_upper
 * when it returns non-zero) holds the quiet NaN 0x7ff8000000000000
 * (positive, no payload) after the array call.
 *
 * Every call:
 *   - accepts any n, 0 included, and any 8-byte-aligned pointers; reads
 *     elements 0 .. n-1 of each input and writes elements 0 .. n-1 of each
 *     output, nothing outside them;
 *   - allows an output to be the same array as an input (in place); no other
 *     overlap is allowed;
 *   - runs in the IEEE default floating-point mode whatever the caller's
 *     (round to nearest, no flush-to-zero, exceptions masked) and gives the
 *     caller's mode and exception flags back on return; the switch is made
 *     once per call, not per element;
 *   - keeps no state beyond the target chosen on the first call; all may run
 *     on any number of threads.
 *
 * The two size_t forms return the number of elements whose scalar call
 * returns non-zero (1, the scalar routines' only non-zero status); a call
 * on one element gives that element's status.
 *
 * Targets.  The work runs on one of these targets, chosen at the first call:
 *   scalar   a loop over the scalar routines (every platform)
 *   sse4     SSE4.2, 2 lanes      (x86-64)
 *   avx2     AVX2, 4 lanes        (x86-64)
 *   avx512   AVX-512, 8 lanes     (x86-64)
 *   neon     Advanced SIMD, 2 lanes (aarch64)
 * The default is the widest target the CPU has.  The environment variable
 * VRQWUERF_ISA=NAME, read once, forces one: a target the CPU lacks falls
 * back to the best one below it, an unknown name is ignored.  The Windows
 * build has the scalar target only.  vrq_batch_target() names the target in
 * use.
 *
 * What runs on the vector lanes (sse4, avx2, avx512, neon):
 *   vrq_exp_batch: the scalar routine's fast path with its rounding test in
 *     every lane; lanes that fail it (or need its special cases: |x| above
 *     about 706.7, infinities, NaN) take the scalar vrq_exp.
 *   vrq_log_batch: likewise the scalar routine's fast path with its rounding
 *     test in every lane; lanes that fail it (or hold zero, a negative or
 *     subnormal number, an infinity or NaN) take the scalar vrq_log.
 *   nd_erf_batch, nd_erfc_batch, nd_cdf_batch: the scalar chains, every
 *     branch a lane takes evaluated on all lanes and selected per lane, over
 *     the vector exp; a lane whose exp fails the rounding test is recomputed
 *     by the scalar routine.  On sse4, avx2 and neon, within each block of
 *     192 elements those of Cody's small branch (|x| <= 0.46875, for Phi
 *     |x|/sqrt 2) and the others are computed in separate vectors.
 *   nd_quantile_batch: for p >= 1e-16 the scalar chain over the vector log
 *     and square root, both fits by masks; for 0 < p < 1e-16 the lower
 *     tail's refinement (Newton passes, each over the Mills ratio's
 *     continued fraction) in every lane, each lane stopping at its own pass
 *     and term, over the vector exp and log; lanes with p < 0 or p > 1, or
 *     whose log fails its rounding test, take the scalar nd_quantile.
 *   nd_mills_batch, nd_log_tails_batch, nd_log1p_batch: the scalar chains
 *     by masks; from |x| = 5 on, the Mills ratio's continued fraction in
 *     every lane, each lane stopping at its own term; over the vector exp,
 *     log, erfc and Phi, whose lanes that leave them are recomputed by the
 *     scalar exp, log, erfc or Phi on that lane alone.
 *   nd_pdf_batch, nd_log_pdf_batch: x^2/2 exactly as a double-double and
 *     the scalar chains' double-double steps in every lane; nd_pdf's
 *     branches (series near 0, direct, exponent raised by 600 ln 2 with one
 *     rounding into the subnormal range) by masks over the vector exp; a
 *     lane whose exp fails its rounding test takes the scalar nd_pdf.
 *   nd_cdf_diff_batch, nd_logsumexp_batch, ig_cdf_batch: the scalar chains,
 *     branches by masks (the two tails or the series; the larger argument;
 *     the asymptotic or direct erfc term), over the vector exp, log1p, erfc
 *     and Phi, whose lanes that leave them are recomputed by the scalar
 *     routine of that step on that lane alone.
 *   nd_quantile_log_batch: the scalar chain of each of its regions (centre,
 *     upper, lower and far tail) by masks, with its double-double steps,
 *     starts and erfcx forms, over the vector exp and log (lanes that leave
 *     them recomputed by the scalar exp or log on that lane alone); within
 *     each block of 512 elements the elements are grouped by region so that
 *     a vector runs one region's chain; NaN and L > 0 take the scalar
 *     nd_quantile_log.
 *   vrq_norm_pdf_batch, vrq_norm_log_pdf_batch: the scalar routine's fast
 *     path and rounding test in every lane (fused multiply-adds where the
 *     target has them: the results are correctly rounded, so the same
 *     bits); the lanes whose test fails, NaN, and ln phi beyond 2^511 or
 *     phi below 2^-1021 take the scalar routine.
 *   vrq_erf_batch: erf_fast1 on the tables and the small-argument series
 *     in the lanes, within blocks of 256 elements; the series' arguments
 *     and those whose first test fails are set aside and computed in whole
 *     vectors afterwards (the latter by the double-double level); NaN, 0 <
 *     |x| < 2^-900 and the lanes no level decides take vrq_erf.
 *   vrq_erfc_batch, vrq_norm_cdf_batch, vrq_norm_sf_batch: the erfc
 *     core's first level in the lanes, within blocks of 64 elements; the
 *     lanes whose first test fails set aside and computed by the second
 *     level in whole vectors afterwards; NaN, results below 2^-1021 and
 *     the lanes no level decides take the scalar routine, after the
 *     block's vector code.
 *   vrq_norm_log_cdf_batch, vrq_norm_log_sf_batch,
 *     vrq_norm_quantile_batch, vrq_norm_isf_batch, vrq_erfinv_batch,
 *     vrq_erfcinv_batch, vrq_norm_quantile_log_batch,
 *     vrq_norm_isf_log_batch: the scalar routine on each element in turn
 *     (no lane form yet).
 *
 * Stack.  Every call, on every target and for every n, uses at most
 * VRQ_BATCH_STACK_BYTES (10 KiB) of the calling thread's stack, so it runs
 * on a thread made with a 16 KiB stack (PTHREAD_STACK_MIN on x86-64 Linux;
 * glibc keeps the thread's descriptor and static TLS in it, leaving about
 * 12 KiB).  It allocates no memory.  The most each call used, measured as
 * the high-water mark above a thread that makes no call (GCC 12 release
 * build; tests/batch/batch_stack_test, which checks the bound on every
 * target the machine has), in bytes:
 *                      scalar   sse4   avx2  avx512
 *   erf, erfc, Phi        704   6704   9104    3256
 *   quantile_log          232   4120   9560    7320
 *   vrq_erf              4152   8056   8888    7992
 *   vrq_erfc, Phi, 1-Phi 8120   8824   8824    8824
 *   every other call     3704   4792   4984    6392
 * (the last row: the largest of the others, nd_quantile on every target,
 * its first call in the process, which includes the dynamic linker's
 * binding of the scalar routines).  Sanitizer and -O0 builds use more.
 *
 * Compiles as C11 and as C++.
 */
#ifndef VRQWUERF_BATCH_H
#define VRQWUERF_BATCH_H

#include <stddef.h>

/* The most stack, in bytes, an array call uses on any target, whatever n
 * (see "Stack" above). */
#define VRQ_BATCH_STACK_BYTES 10240

#ifdef __cplusplus
extern "C" {
#endif

/* out[i] = nd_erf(x[i]), nd_erfc(x[i]), nd_cdf(x[i]). */
void nd_erf_batch(const double *x, double *out, size_t n);
void nd_erfc_batch(const double *x, double *out, size_t n);
void nd_cdf_batch(const double *x, double *out, size_t n);

/* out[i] = nd_quantile(p[i]). */
void nd_quantile_batch(const double *p, double *out, size_t n);

/* out[i] = nd_quantile_log(log_p[i]). */
void nd_quantile_log_batch(const double *log_p, double *out, size_t n);

/* out[i] = nd_pdf(x[i]), nd_log_pdf(x[i]). */
void nd_pdf_batch(const double *x, double *out, size_t n);
void nd_log_pdf_batch(const double *x, double *out, size_t n);

/* out[i] = nd_log1p(x[i]). */
void nd_log1p_batch(const double *x, double *out, size_t n);

/* nd_log_tails(x[i], &log_lower[i], &log_upper[i], &log_density[i]) for
 * every i; returns how many of the calls returned non-zero. */
size_t nd_log_tails_batch(const double *x, double *log_lower, double *log_upper,
                          double *log_density, size_t n);

/* nd_mills(x[i], &out[i]) for every i; returns how many returned non-zero. */
size_t nd_mills_batch(const double *x, double *out, size_t n);

/* out[i] = nd_cdf_diff(a[i], b[i], h[i]). */
void nd_cdf_diff_batch(const double *a, const double *b, const double *h, double *out, size_t n);

/* out[i] = nd_logsumexp(a[i], b[i]). */
void nd_logsumexp_batch(const double *a, const double *b, double *out, size_t n);

/* out[i] = ig_cdf(a[i], b[i]). */
void ig_cdf_batch(const double *a, const double *b, double *out, size_t n);

/* out[i] = vrq_exp(x[i]), vrq_log(x[i]). */
void vrq_exp_batch(const double *x, double *out, size_t n);
void vrq_log_batch(const double *x, double *out, size_t n);

/* out[i] = vrq_norm_pdf(x[i]), vrq_norm_log_pdf(x[i]), vrq_erf(x[i]),
 * vrq_erfc(x[i]), vrq_norm_cdf(x[i]), vrq_norm_sf(x[i]): the correctly
 * rounded family (<vrqwuerf/rounded.h>; library vrqwuerf_rounded, which the
 * array library links).  Each element is the scalar routine's result;
 * the lanes run its fast paths (see the list above). */
void vrq_norm_pdf_batch(const double *x, double *out, size_t n);
void vrq_norm_log_pdf_batch(const double *x, double *out, size_t n);
void vrq_erf_batch(const double *x, double *out, size_t n);
void vrq_erfc_batch(const double *x, double *out, size_t n);
void vrq_norm_cdf_batch(const double *x, double *out, size_t n);
void vrq_norm_sf_batch(const double *x, double *out, size_t n);
void vrq_norm_quantile_batch(const double *x, double *out, size_t n);
void vrq_norm_isf_batch(const double *x, double *out, size_t n);
void vrq_erfinv_batch(const double *x, double *out, size_t n);
void vrq_erfcinv_batch(const double *x, double *out, size_t n);

/* The location/scale forms of the rounded family with x (or p) an array and
 * the rest scalars: out[i] = vrq_dnorm(x[i], mu, sigma, give_log),
 * vrq_pnorm(x[i], mu, sigma, lower_tail, log_p), vrq_qnorm(p[i], mu,
 * sigma, lower_tail, log_p), bit for bit on every
 * target (each element is the scalar routine's call; outside the table of
 * routines and vrq_batch_routines, whose shapes take arrays only). */
void vrq_dnorm_batch(const double *x, double mu, double sigma, int give_log, double *out, size_t n);
void vrq_pnorm_batch(const double *x, double mu, double sigma, int lower_tail, int log_p, double *out, size_t n);
void vrq_qnorm_batch(const double *p, double mu, double sigma, int lower_tail, int log_p, double *out, size_t n);
/* out[i] = vrq_norm_log_cdf(x[i]), vrq_norm_log_sf(x[i]) (<vrqwuerf/rounded.h>):
 * each element the scalar routine's call, on every target. */
void vrq_norm_log_cdf_batch(const double *x, double *out, size_t n);
void vrq_norm_log_sf_batch(const double *x, double *out, size_t n);

/* out[i] = vrq_norm_quantile_log(log_p[i]), vrq_norm_isf_log(log_p[i]):
 * the rounded family's quantiles from log p, each element the scalar
 * routine's call on every target. */
void vrq_norm_quantile_log_batch(const double *log_p, double *out, size_t n);
void vrq_norm_isf_log_batch(const double *log_p, double *out, size_t n);

/* The target in use: "scalar", "sse4", "avx2", "avx512" or "neon". */
const char *vrq_batch_target(void);

/* The array calls above by name, for bindings that reach them at run time:
 * vrq_batch_routines returns the records, one per routine in a fixed order,
 * and writes their number to *count.  `key` is the routine's short name
 * ("erfc"), `routine` its scalar C name ("nd_erfc"), and the member of
 * `call` named by `shape` is its array entry. */
typedef enum VrqBatchShape {
    VRQ_BATCH_UNARY,   /* void f(const double *x, double *out, size_t n) */
    VRQ_BATCH_BINARY,  /* void f(const double *a, const double *b, double *out, size_t n) */
    VRQ_BATCH_TERNARY, /* the same with three inputs */
    VRQ_BATCH_COUNTED, /* size_t f(const double *x, double *out, size_t n): a status per element */
    VRQ_BATCH_TAILS    /* size_t f(const double *x, double *lower, double *upper, double *density, size_t n) */
} VrqBatchShape;

typedef struct VrqBatchRoutine {
    const char *key;
    const char *routine;
    VrqBatchShape shape;
    union {
        void (*unary)(const double *, double *, size_t);
        void (*binary)(const double *, const double *, double *, size_t);
        void (*ternary)(const double *, const double *, const double *, double *, size_t);
        size_t (*counted)(const double *, double *, size_t);
        size_t (*tails)(const double *, double *, double *, double *, size_t);
    } call;
} VrqBatchRoutine;

const VrqBatchRoutine *vrq_batch_routines(size_t *count);

#ifdef __cplusplus
}
#endif

#endif

/*
 * vrqwuerf._ufuncs: numpy ufuncs over the kernel's routines, over the
 * correctly rounded family under scipy.special's names, over the rounded
 * location-scale forms for vrqwuerf.norm, and the normal mixture over arrays.
 *
 * Three sets of ufuncs, each a dict of the module (the Python package places
 * them):
 *   kernel   the routines of batch/routines.h that the list marks `ufunc`,
 *            under their keys, with their docstrings (docstrings.h);
 *   rounded  the routines of the correctly rounded family that scipy.special
 *            names (the list scipy_names below, the one place that pairs a
 *            C routine with its SciPy name), for each such routine that is a
 *            line of VRQ_BATCH_ROUNDED_ROUTINES in this build;
 *   norm     the methods of vrqwuerf.norm as ufuncs of (x, loc, scale), over
 *            vrq_pnorm, vrq_qnorm and vrq_dnorm and their array forms
 *            (VRQ_BATCH_LOC_SCALE_ROUTINES; the list norm_methods below).
 * The dicts rounded_missing and norm_missing name, for each ufunc of the two
 * lists that this build lacks, the C routine it waits for (every one in a
 * build without the array library; with it, the log quantiles where
 * vrq_qnorm does not answer log_p).
 *
 * Every ufunc has two loops, float32 and float64; a type resolver
 * (resolve_types) takes the float32 loop when numpy's result type of the
 * inputs is float32 or float16 and the float64 loop otherwise, so integer
 * inputs are evaluated at their float64 value.  The float32 loop converts
 * blocks of elements to float64, runs the float64 loop on them and rounds
 * the results to float32.  numpy handles broadcasting, out=, where= and
 * buffering.
 *
 * A float64 loop calls the array interface (nd_*_batch, vrq_*_batch) when
 * every operand is contiguous and 8-byte aligned and the array library was
 * linked in (VRQWUERF_HAVE_BATCH); the array call applies the floating-point
 * mode rule of platform/fp_mode.h itself.  Otherwise the loop applies it
 * once, in the form that gives the caller its mode and flags back exactly
 * (VRQ_FP_RESTORE_ALL), around a body that is not inlined and calls the
 * scalar routine element by element; the float32 loop applies it around its
 * conversions too (a signalling NaN raises invalid as it is widened).
 * Either way the flags the routines raise are dropped on the way out, so
 * numpy, which reads the flags after every loop, sees no floating-point
 * error.  numpy releases the GIL around loops like these (no object dtype).
 * Numbers move in and out of numpy's buffers with memcpy.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "platform/fp_mode.h"
#include "vrqwuerf/kernel.h"
#ifdef VRQWUERF_HAVE_BATCH
#include "vrqwuerf/batch.h"
#include "vrqwuerf/rounded.h"
#endif

#include "batch/routines.h"
#include "docstrings.h"

/* The quiet NaN: the mixture's quantile where its solve fails, and the
 * outputs a failed scalar call leaves unwritten (the array interface's
 * value for them, <vrqwuerf/batch.h>). */
static const uint64_t vrq_quiet_nan_bits = UINT64_C(0x7ff8000000000000);

static double load(const char *p)
{
    double v;
    memcpy(&v, p, sizeof v);
    return v;
}

static void store(char *p, double v) { memcpy(p, &v, sizeof v); }

static double quiet_nan(void)
{
    double v;
    memcpy(&v, &vrq_quiet_nan_bits, sizeof v);
    return v;
}

/* True when the first `count` operands are contiguous float64 arrays at
 * 8-byte aligned addresses: the array interface's condition. */
static int contiguous(char *const *args, const npy_intp *steps, int count)
{
    for (int k = 0; k < count; ++k)
        if (steps[k] != (npy_intp)sizeof(double) || ((uintptr_t)args[k] & 7u) != 0)
            return 0;
    return 1;
}

/* True when an output overlaps an input other than as the same elements
 * (same address, same step): a reduction (the accumulator's step is 0) or
 * an accumulation (the input runs one element behind the output), whose
 * elements depend on the ones before, so the loop goes one element at a
 * time, never through the array interface or in blocks.  Elementwise calls
 * on overlapping arrays reach the loop as copies (numpy's overlap rule) or
 * in place.  Element sizes up to a double's. */
static int overlapping(char *const *args, npy_intp n, const npy_intp *steps, int nin, int nout)
{
    if (n <= 1)
        return 0;
    for (int o = nin; o < nin + nout; ++o)
        for (int i = 0; i < nin; ++i) {
            if (steps[o] == 0)
                return 1; /* every result to one place: a reduction */
            if (args[i] == args[o] && steps[i] == steps[o])
                continue;
            uintptr_t a0 = (uintptr_t)args[i], a1 = a0 + (uintptr_t)((n - 1) * steps[i]);
            uintptr_t b0 = (uintptr_t)args[o], b1 = b0 + (uintptr_t)((n - 1) * steps[o]);
            if (a0 > a1) {
                const uintptr_t t = a0;
                a0 = a1;
                a1 = t;
            }
            if (b0 > b1) {
                const uintptr_t t = b0;
                b0 = b1;
                b1 = t;
            }
            if (a0 < b1 + sizeof(double) && b0 < a1 + sizeof(double))
                return 1;
        }
    return 0;
}

/* ---- the routines of batch/routines.h, one loop per shape ---------------
 *
 * A loop whose operands suit the array interface calls it and returns: the
 * array call switches to the default mode and gives the caller's mode and
 * flags back itself.  Otherwise the loop switches the mode once around a
 * body that calls the scalar routine element by element. */

#ifdef VRQWUERF_HAVE_BATCH
#define VRQ_BATCH(f) f
#else
#define VRQ_BATCH(f) NULL
#endif

/* One input, one output. */
typedef struct {
    double (*scalar)(double);
    void (*batch)(const double *, double *, size_t); /* NULL without the array library */
} unary_routine;

static VRQ_FP_BODY void unary_body(char **args, npy_intp n, const npy_intp *steps,
                                   const unary_routine *r)
{
    const char *in = args[0];
    char *out = args[1];
    for (npy_intp i = 0; i < n; ++i, in += steps[0], out += steps[1])
        store(out, r->scalar(load(in)));
}

static void unary_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data)
{
    const unary_routine *r = (const unary_routine *)data;
    if (r->batch != NULL && contiguous(args, steps, 2) &&
        !overlapping(args, dimensions[0], steps, 1, 1)) {
        r->batch((const double *)(void *)args[0], (double *)(void *)args[1], (size_t)dimensions[0]);
        return;
    }
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, unary_body(args, dimensions[0], steps, r));
}

/* One input, a status and one output: the ufunc gives the output alone.
 * nd_mills writes its value even when the continued fraction reports
 * failure (the last convergent), so the status is not needed. */
typedef struct {
    int (*scalar)(double, double *);
    size_t (*batch)(const double *, double *, size_t);
} counted_routine;

static VRQ_FP_BODY void counted_body(char **args, npy_intp n, const npy_intp *steps,
                                     const counted_routine *r)
{
    const char *in = args[0];
    char *out = args[1];
    for (npy_intp i = 0; i < n; ++i, in += steps[0], out += steps[1]) {
        double v;
        (void)r->scalar(load(in), &v);
        store(out, v);
    }
}

static void counted_loop(char **args, npy_intp const *dimensions, npy_intp const *steps,
                         void *data)
{
    const counted_routine *r = (const counted_routine *)data;
    if (r->batch != NULL && contiguous(args, steps, 2) &&
        !overlapping(args, dimensions[0], steps, 1, 1)) {
        (void)r->batch((const double *)(void *)args[0], (double *)(void *)args[1],
                       (size_t)dimensions[0]);
        return;
    }
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, counted_body(args, dimensions[0], steps, r));
}

/* One input, a status and three outputs (nd_log_tails): the outputs alone.
 * An output the scalar routine leaves unwritten when it fails holds the
 * quiet NaN, as the array call's does (<vrqwuerf/batch.h>). */
typedef struct {
    int (*scalar)(double, double *, double *, double *);
    size_t (*batch)(const double *, double *, double *, double *, size_t);
} tails_routine;

static VRQ_FP_BODY void tails_body(char **args, npy_intp n, const npy_intp *steps,
                                   const tails_routine *r)
{
    char *p[4] = {args[0], args[1], args[2], args[3]};
    for (npy_intp i = 0; i < n; ++i) {
        double lo = quiet_nan();
        double up = lo;
        double dens = lo;
        (void)r->scalar(load(p[0]), &lo, &up, &dens);
        store(p[1], lo);
        store(p[2], up);
        store(p[3], dens);
        for (int k = 0; k < 4; ++k)
            p[k] += steps[k];
    }
}

static void tails_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data)
{
    const tails_routine *r = (const tails_routine *)data;
    if (r->batch != NULL && contiguous(args, steps, 4) &&
        !overlapping(args, dimensions[0], steps, 1, 3)) {
        (void)r->batch((const double *)(void *)args[0], (double *)(void *)args[1],
                       (double *)(void *)args[2], (double *)(void *)args[3], (size_t)dimensions[0]);
        return;
    }
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, tails_body(args, dimensions[0], steps, r));
}

/* Two inputs, one output. */
typedef struct {
    double (*scalar)(double, double);
    void (*batch)(const double *, const double *, double *, size_t);
} binary_routine;

static VRQ_FP_BODY void binary_body(char **args, npy_intp n, const npy_intp *steps,
                                    const binary_routine *r)
{
    const char *a = args[0];
    const char *b = args[1];
    char *out = args[2];
    for (npy_intp i = 0; i < n; ++i, a += steps[0], b += steps[1], out += steps[2])
        store(out, r->scalar(load(a), load(b)));
}

static void binary_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data)
{
    const binary_routine *r = (const binary_routine *)data;
    if (r->batch != NULL && contiguous(args, steps, 3) &&
        !overlapping(args, dimensions[0], steps, 2, 1)) {
        r->batch((const double *)(void *)args[0], (const double *)(void *)args[1],
                 (double *)(void *)args[2], (size_t)dimensions[0]);
        return;
    }
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, binary_body(args, dimensions[0], steps, r));
}

/* Three inputs, one output. */
typedef struct {
    double (*scalar)(double, double, double);
    void (*batch)(const double *, const double *, const double *, double *, size_t);
} ternary_routine;

static VRQ_FP_BODY void ternary_body(char **args, npy_intp n, const npy_intp *steps,
                                     const ternary_routine *r)
{
    char *p[4] = {args[0], args[1], args[2], args[3]};
    for (npy_intp i = 0; i < n; ++i) {
        store(p[3], r->scalar(load(p[0]), load(p[1]), load(p[2])));
        for (int k = 0; k < 4; ++k)
            p[k] += steps[k];
    }
}

static void ternary_loop(char **args, npy_intp const *dimensions, npy_intp const *steps,
                         void *data)
{
    const ternary_routine *r = (const ternary_routine *)data;
    if (r->batch != NULL && contiguous(args, steps, 4) &&
        !overlapping(args, dimensions[0], steps, 3, 1)) {
        r->batch((const double *)(void *)args[0], (const double *)(void *)args[1],
                 (const double *)(void *)args[2], (double *)(void *)args[3], (size_t)dimensions[0]);
        return;
    }
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, ternary_body(args, dimensions[0], steps, r));
}

/* Each shape's record type, loop and numbers of inputs and outputs. */
#define VRQ_PY_Unary(x) VRQ_PY_PICK(x, unary_routine, unary_loop, 1, 1)
#define VRQ_PY_Counted(x) VRQ_PY_PICK(x, counted_routine, counted_loop, 1, 1)
#define VRQ_PY_Tails(x) VRQ_PY_PICK(x, tails_routine, tails_loop, 1, 3)
#define VRQ_PY_Binary(x) VRQ_PY_PICK(x, binary_routine, binary_loop, 2, 1)
#define VRQ_PY_Ternary(x) VRQ_PY_PICK(x, ternary_routine, ternary_loop, 3, 1)
#define VRQ_PY_PICK(x, type, loop, nin, nout) VRQ_PY_PICK_##x(type, loop, nin, nout)
#define VRQ_PY_PICK_TYPE(type, loop, nin, nout) type
#define VRQ_PY_PICK_LOOP(type, loop, nin, nout) loop
#define VRQ_PY_PICK_NIN(type, loop, nin, nout) nin
#define VRQ_PY_PICK_NOUT(type, loop, nin, nout) nout

/* The record of each routine that has a ufunc. */
#define VRQ_PY_RECORD_ufunc(key, routine, shape)                                                  \
    static VRQ_PY_##shape(TYPE) key##_routine = {routine, VRQ_BATCH(routine##_batch)};
#define VRQ_PY_RECORD_none(key, routine, shape)
#define VRQ_PY_RECORD(key, routine, shape, ufunc, doc, ...) VRQ_PY_RECORD_##ufunc(key, routine, shape)
VRQ_BATCH_ROUTINES(VRQ_PY_RECORD)

/* ---- the float32 loops ---------------------------------------------------
 *
 * Every ufunc's float32 loop: blocks of elements widened to float64 in
 * buffers, the ufunc's float64 loop run on them (contiguous and aligned, so
 * through the array interface where it has the routine), the results
 * rounded to float32; one element at a time where an output overlaps an
 * input (overlapping: reductions, accumulations).  The buffers take 4 KiB
 * of stack. */

#define VRQ_PY_BLOCK 128
#define VRQ_PY_MAX_ARGS 4

typedef struct {
    PyUFuncGenericFunction loop; /* the float64 loop */
    void *data;                  /* and its data */
    int nin;
    int nout;
} single_routine;

static VRQ_FP_BODY void single_body(char **args, npy_intp n, const npy_intp *steps,
                                    const single_routine *s)
{
    double buffer[VRQ_PY_MAX_ARGS][VRQ_PY_BLOCK];
    char *inner[VRQ_PY_MAX_ARGS];
    npy_intp inner_steps[VRQ_PY_MAX_ARGS];
    char *p[VRQ_PY_MAX_ARGS];
    const int nargs = s->nin + s->nout;
    for (int k = 0; k < VRQ_PY_MAX_ARGS; ++k) {
        inner[k] = (char *)buffer[k];
        inner_steps[k] = (npy_intp)sizeof(double);
        p[k] = k < nargs ? args[k] : inner[k];
    }
    const npy_intp block = overlapping(args, n, steps, s->nin, s->nout) ? 1 : VRQ_PY_BLOCK;
    for (npy_intp from = 0; from < n; from += block) {
        npy_intp m = n - from < block ? n - from : block;
        for (int k = 0; k < s->nin; ++k)
            for (npy_intp i = 0; i < m; ++i) {
                float f;
                memcpy(&f, p[k] + i * steps[k], sizeof f);
                buffer[k][i] = (double)f;
            }
        s->loop(inner, &m, inner_steps, s->data);
        for (int k = s->nin; k < nargs; ++k)
            for (npy_intp i = 0; i < m; ++i) {
                const float f = (float)buffer[k][i];
                memcpy(p[k] + i * steps[k], &f, sizeof f);
            }
        for (int k = 0; k < nargs; ++k)
            p[k] += m * steps[k];
    }
}

static void single_loop(char **args, npy_intp const *dimensions, npy_intp const *steps,
                        void *data)
{
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL,
                           single_body(args, dimensions[0], steps, (const single_routine *)data));
}

/* ---- the type resolver --------------------------------------------------
 *
 * float32 when numpy's result type of the inputs is float32 or float16
 * (numpy's value-based rule for Python and 0-d operands applies: a float32
 * array with a Python float gives float32), float64 otherwise.  A dtype= or
 * signature= is left to numpy's own resolver. */
static int resolve_types(PyUFuncObject *ufunc, NPY_CASTING casting, PyArrayObject **operands,
                         PyObject *type_tup, PyArray_Descr **out_dtypes)
{
    if (type_tup != NULL)
        return PyUFunc_DefaultTypeResolver(ufunc, casting, operands, type_tup, out_dtypes);
    PyArray_Descr *common = PyArray_ResultType(ufunc->nin, operands, 0, NULL);
    if (common == NULL)
        return -1;
    const int single = common->type_num == NPY_FLOAT || common->type_num == NPY_HALF;
    Py_DECREF(common);
    const int nargs = ufunc->nin + ufunc->nout;
    for (int k = 0; k < nargs; ++k)
        out_dtypes[k] = PyArray_DescrFromType(single ? NPY_FLOAT : NPY_DOUBLE);
    if (PyUFunc_ValidateCasting(ufunc, casting, operands, out_dtypes) < 0) {
        for (int k = 0; k < nargs; ++k) {
            Py_DECREF(out_dtypes[k]);
            out_dtypes[k] = NULL;
        }
        return -1;
    }
    return 0;
}

/* ---- the definitions ------------------------------------------------------ */

/* numpy keeps pointers to these arrays for the life of the ufuncs. */
typedef struct {
    const char *name;
    const char *doc;
    int nin;
    int nout;
    PyUFuncGenericFunction double_loop;
    void *double_data;
    single_routine single;
    PyUFuncGenericFunction loops[2];
    void *data[2];
    char types[2 * VRQ_PY_MAX_ARGS];
} ufunc_definition;

#define VRQ_PY_UFUNC_ufunc(key, shape, text)                                                       \
    {.name = #key,                                                                               \
     .doc = VRQ_DOC_##text,                                                                       \
     .nin = VRQ_PY_##shape(NIN),                                                                 \
     .nout = VRQ_PY_##shape(NOUT),                                                               \
     .double_loop = VRQ_PY_##shape(LOOP),                                                        \
     .double_data = &key##_routine},
#define VRQ_PY_UFUNC_none(key, shape, doc)
#define VRQ_PY_UFUNC(key, routine, shape, ufunc, doc, ...) VRQ_PY_UFUNC_##ufunc(key, shape, doc)
static ufunc_definition kernel_definitions[] = {VRQ_BATCH_ROUTINES(VRQ_PY_UFUNC){.name = NULL}};

/* ---- the correctly rounded family under scipy.special's names -------------
 *
 * The routines of VRQ_BATCH_ROUNDED_ROUTINES with one argument and one
 * result, by C name, and the SciPy name and docstring of those that have
 * one.  A routine of the family that becomes a line of the table with its
 * name here becomes a ufunc with no other change. */

/* A test in the preprocessor: VRQ_PY_IS(token) is 1 when token is a macro
 * that expands to VRQ_PY_YES, 0 for any other identifier, so that a line of
 * the table with a shape or a name this file does not know expands to
 * nothing. */
#define VRQ_PY_YES ~, 1
#define VRQ_PY_SECOND(a, b, ...) b
#define VRQ_PY_IS(...) VRQ_PY_SECOND(__VA_ARGS__, 0, ~)
#define VRQ_PY_WHEN(cond, ...) VRQ_PY_WHEN_(cond, __VA_ARGS__)
#define VRQ_PY_WHEN_(cond, ...) VRQ_PY_WHEN_##cond(__VA_ARGS__)
#define VRQ_PY_WHEN_0(...)
#define VRQ_PY_WHEN_1(...) __VA_ARGS__
#define VRQ_PY_UNARY_Unary VRQ_PY_YES

typedef struct {
    const char *c_name;
    unary_routine routine;
} rounded_routine;

typedef struct {
    const char *c_name;
    const char *name;
    const char *doc;
} scipy_name;

/* The SciPy name of each routine of the family that scipy.special has. */
static const scipy_name scipy_names[] = {
    {"vrq_erf", "erf", VRQ_DOC_ROUNDED_ERF},
    {"vrq_erfc", "erfc", VRQ_DOC_ROUNDED_ERFC},
    {"vrq_erfinv", "erfinv", VRQ_DOC_ROUNDED_ERFINV},
    {"vrq_erfcinv", "erfcinv", VRQ_DOC_ROUNDED_ERFCINV},
    {"vrq_norm_cdf", "ndtr", VRQ_DOC_ROUNDED_NDTR},
    {"vrq_norm_log_cdf", "log_ndtr", VRQ_DOC_ROUNDED_LOG_NDTR},
    {"vrq_norm_quantile", "ndtri", VRQ_DOC_ROUNDED_NDTRI},
    {"vrq_norm_quantile_log", "ndtri_exp", VRQ_DOC_ROUNDED_NDTRI_EXP},
};

#define VRQ_PY_COUNT(a) (sizeof(a) / sizeof((a)[0]))

#ifdef VRQWUERF_HAVE_BATCH
#define VRQ_PY_ROUNDED(key, routine, shape, ufunc, doc, ...)                                      \
    VRQ_PY_WHEN(VRQ_PY_IS(VRQ_PY_UNARY_##shape), {#key, {routine, routine##_batch}}, )
static const rounded_routine rounded_routines[] = {VRQ_BATCH_ROUNDED_ROUTINES(VRQ_PY_ROUNDED){NULL, {NULL, NULL}}};
#else
static const rounded_routine rounded_routines[] = {{NULL, {NULL, NULL}}};
#endif

static const unary_routine *find_rounded(const char *c_name)
{
    for (const rounded_routine *r = rounded_routines; r->c_name != NULL; ++r)
        if (strcmp(r->c_name, c_name) == 0)
            return &r->routine;
    return NULL;
}

static ufunc_definition rounded_definitions[VRQ_PY_COUNT(scipy_names)];

/* ---- the location-scale forms, for vrqwuerf.norm ---------------------------
 *
 * vrq_pnorm(x, mu, sigma, lower_tail, log_p), vrq_qnorm(p, mu, sigma,
 * lower_tail, log_p) and vrq_dnorm(x, mu, sigma, give_log) as ufuncs of
 * (x, loc, scale), one per method of scipy.stats.norm and per choice of the
 * two flags, with scipy.stats' argument rules in front:
 *   - scale <= 0 or NaN gives NaN (the C routines give the point mass at
 *     sigma = 0, as R does);
 *   - distribution function and density: NaN where the standardised point
 *     is NaN in SciPy's arithmetic, (x - loc) NaN (x and loc infinite of
 *     one sign, or either NaN) or infinite with an infinite scale;
 *   - quantiles: with loc or scale infinite, SciPy's z * scale + loc from
 *     the standard quantile z (so the median at scale = inf is NaN).
 * Otherwise the C routine answers, correctly rounded for the exact
 * standardisation.  With loc and scale one finite value for the whole loop
 * (numpy's step 0: scalars, or arrays broadcast along the loop) and scale
 * > 0, none of these rules applies, and a contiguous, aligned x and output
 * go to the array form (vrq_pnorm_batch, ...: x an array, the rest
 * scalars) in one call, or at loc = +0 and scale = 1 to the standard
 * routine's (vrq_norm_cdf_batch, ..., with its vector lanes: the same
 * bits but the log tails' zero at the end of the support, put right after
 * the call); otherwise the loop calls the scalar routine element by
 * element.
 *
 * The log quantiles need vrq_qnorm's log_p, which a build may not provide
 * (it then gives NaN, <vrqwuerf/rounded.h>): the module asks it once, at
 * ln p = -1, and leaves the two methods out where the answer is NaN. */

typedef double (*norm_function)(double, double, double, int, int);
typedef void (*norm_batch_function)(const double *, double, double, int, int, double *, size_t);

typedef struct {
    norm_function f;
    norm_batch_function batch;
    void (*standard_batch)(const double *, double *, size_t); /* at loc = 0, scale = 1 */
    uint64_t standard_zero_at;                                /* see norm_methods */
    int first_flag;  /* lower_tail (pnorm, qnorm) or give_log (dnorm) */
    int second_flag; /* log_p (pnorm, qnorm) */
    int quantile;
} norm_routine;

typedef struct {
    const char *c_name;
    norm_function f;
    norm_batch_function batch;
} norm_entry;

#ifdef VRQWUERF_HAVE_BATCH
/* Each routine of VRQ_BATCH_LOC_SCALE_ROUTINES and its array form in the
 * common form of five arguments (the density's second flag unused). */
#define VRQ_PY_NORM_SCALAR_vrq_pnorm(x, m, s, a, b) vrq_pnorm(x, m, s, a, b)
#define VRQ_PY_NORM_SCALAR_vrq_qnorm(x, m, s, a, b) vrq_qnorm(x, m, s, a, b)
#define VRQ_PY_NORM_SCALAR_vrq_dnorm(x, m, s, a, b) ((void)(b), vrq_dnorm(x, m, s, a))
#define VRQ_PY_NORM_BATCH_vrq_pnorm(x, m, s, a, b, o, n) vrq_pnorm_batch(x, m, s, a, b, o, n)
#define VRQ_PY_NORM_BATCH_vrq_qnorm(x, m, s, a, b, o, n) vrq_qnorm_batch(x, m, s, a, b, o, n)
#define VRQ_PY_NORM_BATCH_vrq_dnorm(x, m, s, a, b, o, n) ((void)(b), vrq_dnorm_batch(x, m, s, a, o, n))
#define VRQ_PY_NORM_WRAPPER(routine)                                                              \
    static double vrq_py_##routine(double x, double m, double s, int a, int b)                    \
    {                                                                                             \
        return VRQ_PY_NORM_SCALAR_##routine(x, m, s, a, b);                                       \
    }                                                                                             \
    static void vrq_py_##routine##_batch(const double *x, double m, double s, int a, int b,       \
                                         double *out, size_t n)                                   \
    {                                                                                             \
        VRQ_PY_NORM_BATCH_##routine(x, m, s, a, b, out, n);                                       \
    }
VRQ_BATCH_LOC_SCALE_ROUTINES(VRQ_PY_NORM_WRAPPER)
#define VRQ_PY_NORM_ENTRY(routine) {#routine, vrq_py_##routine, vrq_py_##routine##_batch},
static const norm_entry norm_entries[] = {VRQ_BATCH_LOC_SCALE_ROUTINES(VRQ_PY_NORM_ENTRY){NULL, NULL, NULL}};
#else
static const norm_entry norm_entries[] = {{NULL, NULL, NULL}};
#endif

static const norm_entry *find_norm(const char *c_name)
{
    for (const norm_entry *e = norm_entries; e->c_name != NULL; ++e)
        if (strcmp(e->c_name, c_name) == 0)
            return e;
    return NULL;
}

typedef struct {
    const char *method;
    const char *c_name;
    int first_flag;
    int second_flag;
    int quantile;
    const char *standard;      /* the standard routine, the same bits at (0, 1) */
    uint64_t standard_zero_at; /* but +0 at this x (bits; 0: none) */
    const char *doc;
} norm_method;

/* The methods of vrqwuerf.norm, the call that answers each, and the
 * routine of the standard distribution that gives its bits at loc = 0,
 * scale = 1 (<vrqwuerf/rounded.h>: the location/scale forms are correctly
 * rounded at the exact z, here x itself, as the standard routines are).
 * The log tails but at the end of the support: vrq_norm_log_cdf(+inf) is -0
 * (scipy.special's log_ndtr), vrq_pnorm's logarithm there +0
 * (scipy.stats.norm's logcdf), and the same for the upper tail at -inf. */
static const norm_method norm_methods[] = {
    {"cdf", "vrq_pnorm", 1, 0, 0, "vrq_norm_cdf", 0, VRQ_DOC_NORM_CDF},
    {"sf", "vrq_pnorm", 0, 0, 0, "vrq_norm_sf", 0, VRQ_DOC_NORM_SF},
    {"logcdf", "vrq_pnorm", 1, 1, 0, "vrq_norm_log_cdf", UINT64_C(0x7ff0000000000000),
     VRQ_DOC_NORM_LOGCDF},
    {"logsf", "vrq_pnorm", 0, 1, 0, "vrq_norm_log_sf", UINT64_C(0xfff0000000000000),
     VRQ_DOC_NORM_LOGSF},
    {"ppf", "vrq_qnorm", 1, 0, 1, "vrq_norm_quantile", 0, VRQ_DOC_NORM_PPF},
    {"isf", "vrq_qnorm", 0, 0, 1, "vrq_norm_isf", 0, VRQ_DOC_NORM_ISF},
    {"ilogcdf", "vrq_qnorm", 1, 1, 1, "vrq_norm_quantile_log", 0, VRQ_DOC_NORM_ILOGCDF},
    {"ilogsf", "vrq_qnorm", 0, 1, 1, "vrq_norm_isf_log", 0, VRQ_DOC_NORM_ILOGSF},
    {"pdf", "vrq_dnorm", 0, 0, 0, "vrq_norm_pdf", 0, VRQ_DOC_NORM_PDF},
    {"logpdf", "vrq_dnorm", 1, 0, 0, "vrq_norm_log_pdf", 0, VRQ_DOC_NORM_LOGPDF},
};

/* What a quantile method with log_p names when vrq_qnorm does not answer it. */
static const char norm_log_p_routine[] = "vrq_qnorm with log_p";

static VRQ_FP_BODY double norm_log_p_probe(norm_function f) { return f(-1.0, 0.0, 1.0, 1, 1); }

/* True when a quantile routine answers log_p (a number at ln p = -1). */
static int norm_has_log_p(norm_function f)
{
    double z;
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, z = norm_log_p_probe(f));
    return !isnan(z);
}

static double norm_value(const norm_routine *r, double x, double mu, double sigma)
{
    if (!(sigma > 0.0))
        return quiet_nan();
    if (r->quantile) {
        if (isinf(mu) || isinf(sigma))
            return r->f(x, 0.0, 1.0, r->first_flag, r->second_flag) * sigma + mu;
        return r->f(x, mu, sigma, r->first_flag, r->second_flag);
    }
    const double d = x - mu;
    if (isnan(d) || (isinf(d) && isinf(sigma)))
        return quiet_nan();
    return r->f(x, mu, sigma, r->first_flag, r->second_flag);
}

static VRQ_FP_BODY void norm_body(char **args, npy_intp n, const npy_intp *steps,
                                  const norm_routine *r)
{
    char *p[4] = {args[0], args[1], args[2], args[3]};
    for (npy_intp i = 0; i < n; ++i) {
        store(p[3], norm_value(r, load(p[0]), load(p[1]), load(p[2])));
        for (int k = 0; k < 4; ++k)
            p[k] += steps[k];
    }
}

/* The bits of the double at p: the loop decides on them in the caller's
 * mode, where a comparison with a NaN would raise invalid. */
static uint64_t load_bits(const char *p)
{
    uint64_t b;
    memcpy(&b, p, sizeof b);
    return b;
}

/* True when loc and scale are one finite value for the loop, scale > 0,
 * and x and the output suit the array interface. */
static int norm_batch_applies(char *const *args, npy_intp n, const npy_intp *steps)
{
    const uint64_t exponent = UINT64_C(0x7ff0000000000000);
    if (steps[1] != 0 || steps[2] != 0 || n <= 0)
        return 0;
    const uint64_t mu = load_bits(args[1]), sigma = load_bits(args[2]);
    /* loc finite; scale finite, positive (sign clear) and not zero. */
    if ((mu & exponent) == exponent || (sigma & exponent) == exponent || (sigma >> 63) != 0 ||
        sigma == 0)
        return 0;
    const npy_intp xs[2] = {steps[0], steps[3]};
    char *const xa[2] = {args[0], args[3]};
    return contiguous(xa, xs, 2) && !overlapping(xa, n, xs, 1, 1);
}

static void norm_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data)
{
    const norm_routine *r = (const norm_routine *)data;
    if (r->batch != NULL && norm_batch_applies(args, dimensions[0], steps)) {
        /* At +0 and 1; where an x must give +0, x must outlive the call
         * (out elsewhere). */
        if (r->standard_batch != NULL && load_bits(args[1]) == 0 &&
            load_bits(args[2]) == UINT64_C(0x3ff0000000000000) &&
            (r->standard_zero_at == 0 || args[0] != args[3])) {
            r->standard_batch((const double *)(void *)args[0], (double *)(void *)args[3],
                              (size_t)dimensions[0]);
            if (r->standard_zero_at != 0)
                for (npy_intp i = 0; i < dimensions[0]; ++i)
                    if (load_bits(args[0] + i * (npy_intp)sizeof(double)) == r->standard_zero_at)
                        store(args[3] + i * (npy_intp)sizeof(double), 0.0);
            return;
        }
        r->batch((const double *)(void *)args[0], load(args[1]), load(args[2]), r->first_flag,
                 r->second_flag, (double *)(void *)args[3], (size_t)dimensions[0]);
        return;
    }
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, norm_body(args, dimensions[0], steps, r));
}

static norm_routine norm_records[VRQ_PY_COUNT(norm_methods)];
static ufunc_definition norm_definitions[VRQ_PY_COUNT(norm_methods)];
static char norm_names[VRQ_PY_COUNT(norm_methods)][24];

/* ---- registration ------------------------------------------------------- */

/* The ufunc of a definition, with its two loops and the type resolver. */
static PyObject *make_ufunc(ufunc_definition *s)
{
    const int nargs = s->nin + s->nout;
    s->single.loop = s->double_loop;
    s->single.data = s->double_data;
    s->single.nin = s->nin;
    s->single.nout = s->nout;
    s->loops[0] = single_loop;
    s->data[0] = &s->single;
    s->loops[1] = s->double_loop;
    s->data[1] = s->double_data;
    for (int k = 0; k < nargs; ++k) {
        s->types[k] = NPY_FLOAT;
        s->types[nargs + k] = NPY_DOUBLE;
    }
    PyObject *f = PyUFunc_FromFuncAndData(s->loops, s->data, s->types, 2, s->nin, s->nout,
                                          PyUFunc_None, s->name, s->doc, 0);
    if (f != NULL)
        ((PyUFuncObject *)f)->type_resolver = resolve_types;
    return f;
}

/* Adds the ufunc of a definition to dict under key. */
static int add_ufunc(PyObject *dict, const char *key, ufunc_definition *s)
{
    PyObject *f = make_ufunc(s);
    if (f == NULL)
        return -1;
    const int r = PyDict_SetItemString(dict, key, f);
    Py_DECREF(f);
    return r;
}

static int add_string(PyObject *dict, const char *key, const char *value)
{
    PyObject *v = PyUnicode_FromString(value);
    if (v == NULL)
        return -1;
    const int r = PyDict_SetItemString(dict, key, v);
    Py_DECREF(v);
    return r;
}

/* Fills the module's dicts kernel, rounded, rounded_missing, norm and
 * norm_missing. */
static int add_ufunc_sets(PyObject *module)
{
    PyObject *kernel = PyDict_New(), *rounded = PyDict_New(), *rounded_missing = PyDict_New();
    PyObject *norm = PyDict_New(), *norm_missing = PyDict_New();
    int ok = kernel && rounded && rounded_missing && norm && norm_missing;
    for (ufunc_definition *s = kernel_definitions; ok && s->name != NULL; ++s)
        ok = add_ufunc(kernel, s->name, s) == 0;
    for (size_t i = 0; ok && i < VRQ_PY_COUNT(scipy_names); ++i) {
        const scipy_name *n = &scipy_names[i];
        const unary_routine *r = find_rounded(n->c_name);
        if (r == NULL) {
            ok = add_string(rounded_missing, n->name, n->c_name) == 0;
            continue;
        }
        ufunc_definition *s = &rounded_definitions[i];
        s->name = n->name;
        s->doc = n->doc;
        s->nin = 1;
        s->nout = 1;
        s->double_loop = unary_loop;
        s->double_data = (void *)r;
        ok = add_ufunc(rounded, n->name, s) == 0;
    }
    for (size_t i = 0; ok && i < VRQ_PY_COUNT(norm_methods); ++i) {
        const norm_method *m = &norm_methods[i];
        const norm_entry *e = find_norm(m->c_name);
        if (e == NULL || (m->quantile && m->second_flag && !norm_has_log_p(e->f))) {
            ok = add_string(norm_missing, m->method, e == NULL ? m->c_name : norm_log_p_routine) == 0;
            continue;
        }
        norm_routine *r = &norm_records[i];
        r->f = e->f;
        r->batch = e->batch;
        const unary_routine *standard = m->standard != NULL ? find_rounded(m->standard) : NULL;
        r->standard_batch = standard != NULL ? standard->batch : NULL;
        r->standard_zero_at = m->standard_zero_at;
        r->first_flag = m->first_flag;
        r->second_flag = m->second_flag;
        r->quantile = m->quantile;
        ufunc_definition *s = &norm_definitions[i];
        (void)snprintf(norm_names[i], sizeof norm_names[i], "norm_%s", m->method);
        s->name = norm_names[i];
        s->doc = m->doc;
        s->nin = 3;
        s->nout = 1;
        s->double_loop = norm_loop;
        s->double_data = r;
        ok = add_ufunc(norm, m->method, s) == 0;
    }
    if (ok)
        ok = PyModule_AddObject(module, "kernel", kernel) == 0;
    if (ok) {
        kernel = NULL;
        ok = PyModule_AddObject(module, "rounded", rounded) == 0;
    }
    if (ok) {
        rounded = NULL;
        ok = PyModule_AddObject(module, "rounded_missing", rounded_missing) == 0;
    }
    if (ok) {
        rounded_missing = NULL;
        ok = PyModule_AddObject(module, "norm", norm) == 0;
    }
    if (ok) {
        norm = NULL;
        ok = PyModule_AddObject(module, "norm_missing", norm_missing) == 0;
    }
    if (ok)
        norm_missing = NULL;
    Py_XDECREF(kernel);
    Py_XDECREF(rounded);
    Py_XDECREF(rounded_missing);
    Py_XDECREF(norm);
    Py_XDECREF(norm_missing);
    return ok ? 0 : -1;
}

/* ---- the normal mixture over arrays -------------------------------------- */

/* Validates the record's components (ordering them for a quantile request);
 * returns the validation code. */
static VRQ_FP_BODY int mixture_validate(NormalMixture *m) { return mix_validate(m); }

/* Evaluates values [from, to) of a validated record: the distribution
 * function's three logs at each x, or the quantile solve for each p. */
static VRQ_FP_BODY void mixture_values(NormalMixture *m, const double *values, npy_intp from,
                                       npy_intp to, double *out0, void *out1, void *out2)
{
    if ((m->request & MIX_QUANTILE) == 0) {
        double *log_sf = (double *)out1;
        double *log_pdf = (double *)out2;
        for (npy_intp i = from; i < to; ++i) {
            m->x = values[i];
            (void)mix_evaluate(m);
            out0[i] = m->log_cdf;
            log_sf[i] = m->log_sf;
            log_pdf[i] = m->log_pdf;
        }
        return;
    }
    int32_t *state = (int32_t *)out1;
    int32_t *result = (int32_t *)out2;
    for (npy_intp i = from; i < to; ++i) {
        m->p = values[i];
        m->x = 0.0;
        m->target = 0.0;
        m->state = 0;
        const int r = mix_evaluate(m);
        out0[i] = r == 0 ? m->x : quiet_nan();
        state[i] = m->state;
        result[i] = r;
    }
}

/* Work between two checks for signals, in component evaluations: about
 * 25 ms at 100 ns each.  A quantile solve counts as
 * VRQ_MIXTURE_SOLVE_EVALUATIONS evaluations of the mixture (its scan takes
 * about 2 + log2 n, its iteration at most 42). */
#define VRQ_MIXTURE_WORK_PER_CHECK 262144.0
#define VRQ_MIXTURE_SOLVE_EVALUATIONS 64.0

/* Values per block between checks for signals, for a validated record
 * (count >= 1): at least one, so one value's solve still finishes before a
 * signal is seen. */
static npy_intp mixture_block(const NormalMixture *m)
{
    const double per_value = (double)m->count *
                             ((m->request & MIX_QUANTILE) != 0 ? VRQ_MIXTURE_SOLVE_EVALUATIONS : 1.0);
    const double block = VRQ_MIXTURE_WORK_PER_CHECK / per_value;
    return block < 1.0 ? 1 : (npy_intp)block;
}

/* Checks that `a` is a C-contiguous, aligned, writeable (when asked) 1-D
 * array of `type` with `n` elements (n < 0: any length). */
static int check_array(PyObject *a, int type, npy_intp n, int writeable, const char *what)
{
    if (!PyArray_Check(a)) {
        PyErr_Format(PyExc_TypeError, "%s: expected an ndarray", what);
        return 0;
    }
    PyArrayObject *arr = (PyArrayObject *)a;
    if (PyArray_TYPE(arr) != type || PyArray_NDIM(arr) != 1 || !PyArray_ISCARRAY_RO(arr) ||
        (writeable && !PyArray_ISWRITEABLE(arr)) || (n >= 0 && PyArray_DIM(arr, 0) != n)) {
        PyErr_Format(PyExc_ValueError, "%s: wrong type, shape or layout", what);
        return 0;
    }
    return 1;
}

static PyObject *mixture(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *w, *mu, *sigma, *values, *o0, *o1, *o2;
    int quantile;
    if (!PyArg_ParseTuple(args, "OOOOOOOp:_mixture", &w, &mu, &sigma, &values, &o0, &o1, &o2,
                          &quantile))
        return NULL;
    if (!check_array(w, NPY_DOUBLE, -1, 1, "weights"))
        return NULL;
    const npy_intp count = PyArray_DIM((PyArrayObject *)w, 0);
    if (count > INT32_MAX) {
        PyErr_SetString(PyExc_ValueError, "too many mixture components");
        return NULL;
    }
    if (!check_array(mu, NPY_DOUBLE, count, 1, "locations") ||
        !check_array(sigma, NPY_DOUBLE, count, 1, "scales") ||
        !check_array(values, NPY_DOUBLE, -1, 0, "values"))
        return NULL;
    const npy_intp n = PyArray_DIM((PyArrayObject *)values, 0);
    const int side = quantile ? NPY_INT32 : NPY_DOUBLE;
    if (!check_array(o0, NPY_DOUBLE, n, 1, "output") || !check_array(o1, side, n, 1, "output") ||
        !check_array(o2, side, n, 1, "output"))
        return NULL;

    NormalMixture m;
    memset(&m, 0, sizeof m);
    m.request = quantile ? MIX_QUANTILE : 0u;
    m.count = (int32_t)count;
    m.weight = (double *)PyArray_DATA((PyArrayObject *)w);
    m.location = (double *)PyArray_DATA((PyArrayObject *)mu);
    m.scale = (double *)PyArray_DATA((PyArrayObject *)sigma);
    const double *v = (const double *)PyArray_DATA((PyArrayObject *)values);
    double *out0 = (double *)PyArray_DATA((PyArrayObject *)o0);
    void *out1 = PyArray_DATA((PyArrayObject *)o1);
    void *out2 = PyArray_DATA((PyArrayObject *)o2);

    /* The GIL is released while the kernel runs, and taken back between
     * blocks of values to check for signals (Ctrl-C), in the caller's
     * floating-point mode: a handler that raises ends the call with its
     * exception, the outputs partly written. */
    PyThreadState *thread = PyEval_SaveThread();
    int code;
    npy_intp block;
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, code = mixture_validate(&m);
                           block = code == 0 ? mixture_block(&m) : 1);
    for (npy_intp from = 0; code == 0 && from < n; from += block) {
        const npy_intp to = n - from > block ? from + block : n;
        VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL,
                               mixture_values(&m, v, from, to, out0, out1, out2));
        if (to == n)
            break;
        PyEval_RestoreThread(thread);
        if (PyErr_CheckSignals() != 0)
            return NULL;
        thread = PyEval_SaveThread();
    }
    PyEval_RestoreThread(thread);
    return PyLong_FromLong(code);
}

static PyMethodDef methods[] = {
    {"_mixture", mixture, METH_VARARGS,
     "_mixture(weights, locations, scales, values, out0, out1, out2, quantile) -> code\n\n"
     "Validates the components (ordering them in place for a quantile request)\n"
     "and, when the code is 0, evaluates every value into the three outputs:\n"
     "log_cdf, log_sf, log_pdf (float64), or x (float64), state and result\n"
     "(int32).  Every array is 1-D, C-contiguous and of the exact dtype."},
    {NULL, NULL, 0, NULL}};

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "_ufuncs",
    "The vrqwuerf kernel as numpy ufuncs (see the package vrqwuerf).", -1, methods,
    NULL, NULL, NULL, NULL};

static int add_double(PyObject *module, const char *name, double value)
{
    PyObject *v = PyFloat_FromDouble(value);
    if (v == NULL || PyModule_AddObject(module, name, v) < 0) {
        Py_XDECREF(v);
        return -1;
    }
    return 0;
}

PyMODINIT_FUNC PyInit__ufuncs(void)
{
    PyObject *module = PyModule_Create(&module_def);
    if (module == NULL)
        return NULL;
    import_array();
    import_umath();
    if (add_ufunc_sets(module) < 0) {
        Py_DECREF(module);
        return NULL;
    }
#ifdef VRQWUERF_HAVE_BATCH
    const char *target = vrq_batch_target();
#else
    const char *target = "none";
#endif
    /* The mixture's codes, states and bounds, for the Python layer. */
    if (PyModule_AddStringConstant(module, "array_target", target) < 0 ||
        PyModule_AddIntMacro(module, MIX_ERR_EMPTY) < 0 ||
        PyModule_AddIntMacro(module, MIX_ERR_PROBABILITY) < 0 ||
        PyModule_AddIntMacro(module, MIX_LEFT_TAIL) < 0 ||
        PyModule_AddIntMacro(module, MIX_INTERIOR) < 0 ||
        PyModule_AddIntMacro(module, MIX_RIGHT_TAIL) < 0 ||
        add_double(module, "MIX_WEIGHT_SUM_MAX", MIX_WEIGHT_SUM_MAX) < 0 ||
        add_double(module, "MIX_WEIGHT_SUM_MIN", MIX_WEIGHT_SUM_MIN) < 0 ||
        add_double(module, "MIX_LOG_ZERO", MIX_LOG_ZERO) < 0 ||
        add_double(module, "MIX_SCALE_FLOOR", MIX_SCALE_FLOOR) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}

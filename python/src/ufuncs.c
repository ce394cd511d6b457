/*
 * vrqwuerf._ufuncs: the kernel's routines as numpy ufuncs, and the normal
 * mixture over arrays.
 *
 * Every ufunc has one loop, float64 in and out; numpy casts float32 and
 * integer inputs to float64 (safe casts) and handles broadcasting, out=,
 * where= and buffering.  Each call of a loop applies the floating-point mode
 * rule of platform/fp_mode.h once around a body that is not inlined, in the
 * form that gives the caller its mode and flags back exactly
 * (VRQ_FP_RESTORE_ALL).  The flags the kernel raises are dropped, so
 * numpy, which reads the flags after every loop, sees no floating-point
 * error.  numpy releases the GIL around loops like these (no object dtype).
 *
 * A body calls the array interface (nd_*_batch) when every operand is
 * contiguous and 8-byte aligned and the array library was linked in
 * (VRQWUERF_HAVE_BATCH), and the scalar routine element by element
 * otherwise.  Doubles move in and out of numpy's buffers with memcpy.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "platform/fp_mode.h"
#include "vrqwuerf/kernel.h"
#ifdef VRQWUERF_HAVE_BATCH
#include "vrqwuerf/batch.h"
#endif

#include "docstrings.h"

/* The quiet NaN written into outputs that a failed scalar call leaves
 * unwritten. */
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

/* ---- one input, one output ------------------------------------------- */

typedef double (*unary_fn)(double);
typedef void (*unary_batch_fn)(const double *, double *, size_t);

typedef struct {
    unary_fn scalar;
    unary_batch_fn batch; /* NULL without the array library */
} unary_routine;

static VRQ_FP_BODY void unary_body(char **args, npy_intp n, const npy_intp *steps,
                                   const unary_routine *r)
{
    if (r->batch != NULL && contiguous(args, steps, 2)) {
        r->batch((const double *)(void *)args[0], (double *)(void *)args[1], (size_t)n);
        return;
    }
    const char *in = args[0];
    char *out = args[1];
    for (npy_intp i = 0; i < n; ++i, in += steps[0], out += steps[1])
        store(out, r->scalar(load(in)));
}

static void unary_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data)
{
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL,
                           unary_body(args, dimensions[0], steps, (const unary_routine *)data));
}

/* The Mills ratio: its value is written even when the continued fraction
 * reports failure (the last convergent), so the status is not needed. */
static double mills_value(double x)
{
    double out;
    (void)nd_mills(x, &out);
    return out;
}

#ifdef VRQWUERF_HAVE_BATCH
static void mills_batch(const double *x, double *out, size_t n) { (void)nd_mills_batch(x, out, n); }
#define VRQ_BATCH(f) f
#else
#define VRQ_BATCH(f) NULL
#endif

static unary_routine erf_routine = {nd_erf, VRQ_BATCH(nd_erf_batch)};
static unary_routine erfc_routine = {nd_erfc, VRQ_BATCH(nd_erfc_batch)};
static unary_routine cdf_routine = {nd_cdf, VRQ_BATCH(nd_cdf_batch)};
static unary_routine quantile_routine = {nd_quantile, VRQ_BATCH(nd_quantile_batch)};
static unary_routine quantile_log_routine = {nd_quantile_log, VRQ_BATCH(nd_quantile_log_batch)};
static unary_routine pdf_routine = {nd_pdf, VRQ_BATCH(nd_pdf_batch)};
static unary_routine log_pdf_routine = {nd_log_pdf, VRQ_BATCH(nd_log_pdf_batch)};
static unary_routine log1p_routine = {nd_log1p, VRQ_BATCH(nd_log1p_batch)};
static unary_routine mills_routine = {mills_value, VRQ_BATCH(mills_batch)};

/* ---- log_tails: one input, three outputs ------------------------------- */

/* One element through the scalar routine: the two tails stay NaN when the
 * routine reports failure and leaves them unwritten. */
static void log_tails_one(double x, char *lower, char *upper, char *density)
{
    double lo = quiet_nan();
    double up = lo;
    double dens;
    (void)nd_log_tails(x, &lo, &up, &dens);
    store(lower, lo);
    store(upper, up);
    store(density, dens);
}

#ifdef VRQWUERF_HAVE_BATCH
/* Elements per block of the array path.  The block's inputs are copied
 * first, so that a failed element can be recomputed from its argument even
 * when an output is the input array itself. */
#define VRQ_LOG_TAILS_BLOCK 256

static void log_tails_contiguous(const double *x, double *lower, double *upper, double *density,
                                 npy_intp n)
{
    double block[VRQ_LOG_TAILS_BLOCK];
    while (n > 0) {
        const npy_intp k = n < VRQ_LOG_TAILS_BLOCK ? n : VRQ_LOG_TAILS_BLOCK;
        memcpy(block, x, (size_t)k * sizeof(double));
        if (nd_log_tails_batch(block, lower, upper, density, (size_t)k) != 0)
            for (npy_intp i = 0; i < k; ++i)
                log_tails_one(block[i], (char *)(lower + i), (char *)(upper + i),
                              (char *)(density + i));
        x += k;
        lower += k;
        upper += k;
        density += k;
        n -= k;
    }
}
#endif

static VRQ_FP_BODY void log_tails_body(char **args, npy_intp n, const npy_intp *steps)
{
#ifdef VRQWUERF_HAVE_BATCH
    if (contiguous(args, steps, 4)) {
        log_tails_contiguous((const double *)(void *)args[0], (double *)(void *)args[1],
                             (double *)(void *)args[2], (double *)(void *)args[3], n);
        return;
    }
#endif
    char *p[4] = {args[0], args[1], args[2], args[3]};
    for (npy_intp i = 0; i < n; ++i) {
        log_tails_one(load(p[0]), p[1], p[2], p[3]);
        for (int k = 0; k < 4; ++k)
            p[k] += steps[k];
    }
}

static void log_tails_loop(char **args, npy_intp const *dimensions, npy_intp const *steps,
                           void *data)
{
    (void)data;
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, log_tails_body(args, dimensions[0], steps));
}

/* ---- two inputs, one output -------------------------------------------- */

typedef double (*binary_fn)(double, double);
typedef void (*binary_batch_fn)(const double *, const double *, double *, size_t);

typedef struct {
    binary_fn scalar;
    binary_batch_fn batch;
} binary_routine;

static VRQ_FP_BODY void binary_body(char **args, npy_intp n, const npy_intp *steps,
                                    const binary_routine *r)
{
    if (r->batch != NULL && contiguous(args, steps, 3)) {
        r->batch((const double *)(void *)args[0], (const double *)(void *)args[1],
                 (double *)(void *)args[2], (size_t)n);
        return;
    }
    const char *a = args[0];
    const char *b = args[1];
    char *out = args[2];
    for (npy_intp i = 0; i < n; ++i, a += steps[0], b += steps[1], out += steps[2])
        store(out, r->scalar(load(a), load(b)));
}

static void binary_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data)
{
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL,
                           binary_body(args, dimensions[0], steps, (const binary_routine *)data));
}

static binary_routine logsumexp_routine = {nd_logsumexp, VRQ_BATCH(nd_logsumexp_batch)};
static binary_routine ig_cdf_routine = {ig_cdf, VRQ_BATCH(ig_cdf_batch)};

/* ---- cdf_diff: three inputs, one output -------------------------------- */

static VRQ_FP_BODY void cdf_diff_body(char **args, npy_intp n, const npy_intp *steps)
{
#ifdef VRQWUERF_HAVE_BATCH
    if (contiguous(args, steps, 4)) {
        nd_cdf_diff_batch((const double *)(void *)args[0], (const double *)(void *)args[1],
                          (const double *)(void *)args[2], (double *)(void *)args[3], (size_t)n);
        return;
    }
#endif
    char *p[4] = {args[0], args[1], args[2], args[3]};
    for (npy_intp i = 0; i < n; ++i) {
        store(p[3], nd_cdf_diff(load(p[0]), load(p[1]), load(p[2])));
        for (int k = 0; k < 4; ++k)
            p[k] += steps[k];
    }
}

static void cdf_diff_loop(char **args, npy_intp const *dimensions, npy_intp const *steps,
                          void *data)
{
    (void)data;
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, cdf_diff_body(args, dimensions[0], steps));
}

/* ---- registration ------------------------------------------------------- */

/* numpy keeps pointers to these arrays for the life of the ufuncs. */
typedef struct {
    const char *name;
    const char *doc;
    int nin;
    int nout;
    PyUFuncGenericFunction loop[1];
    void *data[1];
    char types[4];
} ufunc_spec;

#define VRQ_D NPY_DOUBLE
static ufunc_spec ufunc_specs[] = {
    {"erf", VRQ_DOC_ERF, 1, 1, {unary_loop}, {&erf_routine}, {VRQ_D, VRQ_D}},
    {"erfc", VRQ_DOC_ERFC, 1, 1, {unary_loop}, {&erfc_routine}, {VRQ_D, VRQ_D}},
    {"cdf", VRQ_DOC_CDF, 1, 1, {unary_loop}, {&cdf_routine}, {VRQ_D, VRQ_D}},
    {"quantile", VRQ_DOC_QUANTILE, 1, 1, {unary_loop}, {&quantile_routine}, {VRQ_D, VRQ_D}},
    {"quantile_log", VRQ_DOC_QUANTILE_LOG, 1, 1, {unary_loop}, {&quantile_log_routine},
     {VRQ_D, VRQ_D}},
    {"pdf", VRQ_DOC_PDF, 1, 1, {unary_loop}, {&pdf_routine}, {VRQ_D, VRQ_D}},
    {"log_pdf", VRQ_DOC_LOG_PDF, 1, 1, {unary_loop}, {&log_pdf_routine}, {VRQ_D, VRQ_D}},
    {"log1p", VRQ_DOC_LOG1P, 1, 1, {unary_loop}, {&log1p_routine}, {VRQ_D, VRQ_D}},
    {"mills", VRQ_DOC_MILLS, 1, 1, {unary_loop}, {&mills_routine}, {VRQ_D, VRQ_D}},
    {"log_tails", VRQ_DOC_LOG_TAILS, 1, 3, {log_tails_loop}, {NULL},
     {VRQ_D, VRQ_D, VRQ_D, VRQ_D}},
    {"cdf_diff", VRQ_DOC_CDF_DIFF, 3, 1, {cdf_diff_loop}, {NULL}, {VRQ_D, VRQ_D, VRQ_D, VRQ_D}},
    {"logsumexp", VRQ_DOC_LOGSUMEXP, 2, 1, {binary_loop}, {&logsumexp_routine},
     {VRQ_D, VRQ_D, VRQ_D}},
    {"ig_cdf", VRQ_DOC_IG_CDF, 2, 1, {binary_loop}, {&ig_cdf_routine}, {VRQ_D, VRQ_D, VRQ_D}},
};
#undef VRQ_D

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
    for (size_t i = 0; i < sizeof ufunc_specs / sizeof ufunc_specs[0]; ++i) {
        ufunc_spec *s = &ufunc_specs[i];
        PyObject *f = PyUFunc_FromFuncAndData(s->loop, s->data, s->types, 1, s->nin, s->nout,
                                              PyUFunc_None, s->name, s->doc, 0);
        if (f == NULL || PyModule_AddObject(module, s->name, f) < 0) {
            Py_XDECREF(f);
            Py_DECREF(module);
            return NULL;
        }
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

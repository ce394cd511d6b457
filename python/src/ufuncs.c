/*
 * vrqwuerf._ufuncs: the kernel's routines as numpy ufuncs, and the normal
 * mixture over arrays.
 *
 * Every ufunc has one loop, float64 in and out; numpy casts float32 and
 * integer inputs to float64 (safe casts) and handles broadcasting, out=,
 * where= and buffering.  The ufuncs are the routines of batch/routines.h
 * that the list marks `ufunc`, with their docstrings (docstrings.h).
 *
 * A loop calls the array interface (nd_*_batch) when every operand is
 * contiguous and 8-byte aligned and the array library was linked in
 * (VRQWUERF_HAVE_BATCH); the array call applies the floating-point mode
 * rule of platform/fp_mode.h itself.  Otherwise the loop applies it once,
 * in the form that gives the caller its mode and flags back exactly
 * (VRQ_FP_RESTORE_ALL), around a body that is not inlined and calls the
 * scalar routine element by element.  Either way the flags the kernel raises
 * are dropped on the way out, so numpy, which reads the flags after every
 * loop, sees no floating-point error.  numpy releases the GIL around loops
 * like these (no object dtype).  Doubles move in and out of numpy's buffers
 * with memcpy.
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
    if (r->batch != NULL && contiguous(args, steps, 2)) {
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
    if (r->batch != NULL && contiguous(args, steps, 2)) {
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
    if (r->batch != NULL && contiguous(args, steps, 4)) {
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
    if (r->batch != NULL && contiguous(args, steps, 3)) {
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
    if (r->batch != NULL && contiguous(args, steps, 4)) {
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
} ufunc_definition;

#define VRQ_D NPY_DOUBLE
#define VRQ_PY_UFUNC_ufunc(key, shape, doc)                                                       \
    {#key,                                                                                       \
     VRQ_DOC_##doc,                                                                              \
     VRQ_PY_##shape(NIN),                                                                        \
     VRQ_PY_##shape(NOUT),                                                                       \
     {VRQ_PY_##shape(LOOP)},                                                                     \
     {&key##_routine},                                                                           \
     {VRQ_D, VRQ_D, VRQ_D, VRQ_D}},
#define VRQ_PY_UFUNC_none(key, shape, doc)
#define VRQ_PY_UFUNC(key, routine, shape, ufunc, doc, ...) VRQ_PY_UFUNC_##ufunc(key, shape, doc)
static ufunc_definition ufunc_definitions[] = {VRQ_BATCH_ROUTINES(VRQ_PY_UFUNC)};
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
    for (size_t i = 0; i < sizeof ufunc_definitions / sizeof ufunc_definitions[0]; ++i) {
        ufunc_definition *s = &ufunc_definitions[i];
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

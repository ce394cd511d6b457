/* The package's bridge to the C library: every array routine of
 * <vrqwuerf/batch.h> by name (vrq_batch_routines), over R's double vectors
 * in blocks between which R's interrupt is honoured.  The bridge does no
 * arithmetic of its own: the values are the library's, and the array calls
 * run in the IEEE default mode whatever the caller's, giving the caller's
 * mode and flags back.  R's conventions on top: an element with an NA
 * argument is NA; an element that comes out NaN from arguments none of
 * which is NaN counts towards R's "NaNs produced" warning, given by the R
 * code. */
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>
#include <math.h>
#include <string.h>
#include <vrqwuerf/batch.h>
#include <vrqwuerf/rounded.h>

/* Elements per array call: a few thousand keep the interrupt check cheap
 * and the wait for it short. */
#define VRQ_R_BLOCK 8192

static const char *const shape_names[] = {"unary", "binary", "ternary", "counted", "tails"};
static const int shape_inputs[] = {1, 2, 3, 1, 1};
static const int shape_outputs[] = {1, 1, 1, 1, 3};

/* The record whose key or scalar name is `name`, or NULL. */
static const VrqBatchRoutine *find_routine(const char *name)
{
    size_t count = 0;
    const VrqBatchRoutine *records = vrq_batch_routines(&count);
    for (size_t i = 0; i < count; ++i)
        if (strcmp(records[i].key, name) == 0 || strcmp(records[i].routine, name) == 0)
            return &records[i];
    return NULL;
}

/* A data frame's columns: key, routine, shape, inputs, outputs. */
SEXP vrq_r_routines(void)
{
    size_t count = 0;
    const VrqBatchRoutine *records = vrq_batch_routines(&count);
    const R_xlen_t n = (R_xlen_t)count;
    SEXP key = PROTECT(allocVector(STRSXP, n));
    SEXP routine = PROTECT(allocVector(STRSXP, n));
    SEXP shape = PROTECT(allocVector(STRSXP, n));
    SEXP inputs = PROTECT(allocVector(INTSXP, n));
    SEXP outputs = PROTECT(allocVector(INTSXP, n));
    for (R_xlen_t i = 0; i < n; ++i) {
        SET_STRING_ELT(key, i, mkChar(records[i].key));
        SET_STRING_ELT(routine, i, mkChar(records[i].routine));
        SET_STRING_ELT(shape, i, mkChar(shape_names[records[i].shape]));
        INTEGER(inputs)[i] = shape_inputs[records[i].shape];
        INTEGER(outputs)[i] = shape_outputs[records[i].shape];
    }
    SEXP result = PROTECT(allocVector(VECSXP, 5));
    SET_VECTOR_ELT(result, 0, key);
    SET_VECTOR_ELT(result, 1, routine);
    SET_VECTOR_ELT(result, 2, shape);
    SET_VECTOR_ELT(result, 3, inputs);
    SET_VECTOR_ELT(result, 4, outputs);
    UNPROTECT(6);
    return result;
}

/* One block [from, from + n) through the routine. */
static size_t run_block(const VrqBatchRoutine *r, const double *const *in, double *const *out, R_xlen_t from,
                        size_t n)
{
    switch (r->shape) {
    case VRQ_BATCH_UNARY:
        r->call.unary(in[0] + from, out[0] + from, n);
        return 0;
    case VRQ_BATCH_BINARY:
        r->call.binary(in[0] + from, in[1] + from, out[0] + from, n);
        return 0;
    case VRQ_BATCH_TERNARY:
        r->call.ternary(in[0] + from, in[1] + from, in[2] + from, out[0] + from, n);
        return 0;
    case VRQ_BATCH_COUNTED:
        return r->call.counted(in[0] + from, out[0] + from, n);
    case VRQ_BATCH_TAILS:
        return r->call.tails(in[0] + from, out[0] + from, out[1] + from, out[2] + from, n);
    }
    return 0;
}

/* The names, dim and dimnames of `from` on `to`. */
static void keep_shape(SEXP to, SEXP from)
{
    static const char *const kept[] = {"names", "dim", "dimnames"};
    for (int k = 0; k < 3; ++k) {
        SEXP symbol = install(kept[k]);
        SEXP value = getAttrib(from, symbol);
        if (value != R_NilValue)
            setAttrib(to, symbol, value);
    }
}

/* vrq_r_call(name, args, shape): args is a list of double vectors of one
 * length, as many as the routine takes; the outputs take the names, dim
 * and dimnames of `shape`.  Returns a list: the output vectors, the number
 * of elements whose call reported a failure (counted and tails shapes),
 * and whether a NaN came from arguments that were not NaN. */
SEXP vrq_r_call(SEXP name, SEXP args, SEXP shape)
{
    if (!isString(name) || XLENGTH(name) != 1 || STRING_ELT(name, 0) == NA_STRING)
        error("the routine's name must be one string");
    const VrqBatchRoutine *r = find_routine(CHAR(STRING_ELT(name, 0)));
    if (r == NULL)
        error("no routine named '%s'", CHAR(STRING_ELT(name, 0)));
    const int n_in = shape_inputs[r->shape];
    const int n_out = shape_outputs[r->shape];
    if (TYPEOF(args) != VECSXP || XLENGTH(args) != n_in)
        error("'%s' takes %d argument(s)", r->routine, n_in);
    const double *in[3] = {NULL, NULL, NULL};
    R_xlen_t n = 0;
    for (int k = 0; k < n_in; ++k) {
        SEXP a = VECTOR_ELT(args, k);
        if (TYPEOF(a) != REALSXP)
            error("argument %d of '%s' must be a double vector", k + 1, r->routine);
        if (k == 0)
            n = XLENGTH(a);
        else if (XLENGTH(a) != n)
            error("the arguments of '%s' must have one length", r->routine);
        in[k] = REAL(a);
    }

    SEXP result = PROTECT(allocVector(VECSXP, n_out + 2));
    double *out[3] = {NULL, NULL, NULL};
    for (int k = 0; k < n_out; ++k) {
        SEXP o = allocVector(REALSXP, n);
        SET_VECTOR_ELT(result, k, o);
        out[k] = REAL(o);
    }

    double failures = 0;
    for (R_xlen_t from = 0; from < n; from += VRQ_R_BLOCK) {
        const size_t len = (size_t)(n - from < VRQ_R_BLOCK ? n - from : VRQ_R_BLOCK);
        failures += (double)run_block(r, in, out, from, len);
        R_CheckUserInterrupt();
    }

    int produced_nan = 0;
    for (R_xlen_t i = 0; i < n; ++i) {
        int na = 0, nan = 0;
        for (int k = 0; k < n_in; ++k)
            if (ISNAN(in[k][i])) {
                nan = 1;
                na |= R_IsNA(in[k][i]);
            }
        for (int k = 0; k < n_out; ++k) {
            if (na)
                out[k][i] = NA_REAL;
            else if (!nan && ISNAN(out[k][i]))
                produced_nan = 1;
        }
    }
    for (int k = 0; k < n_out; ++k)
        keep_shape(VECTOR_ELT(result, k), shape);
    SET_VECTOR_ELT(result, n_out, ScalarReal(failures));
    SET_VECTOR_ELT(result, n_out + 1, ScalarLogical(produced_nan));
    UNPROTECT(1);
    return result;
}

/* The standard form whose bits vrq_dnorm (kind 0), vrq_pnorm (1) or
 * vrq_qnorm (2) give at mu = +-0, sigma = 1, where z = x exactly and mu +
 * sigma z = z: each is correctly rounded for the same exact value, edges
 * included (but for pnorm's logarithm at infinite x, below), and takes one
 * evaluation where the location/scale form takes several (the quantile
 * from log p included: vrq_qnorm with log_p gives vrq_norm_quantile_log's
 * and vrq_norm_isf_log's bits there). */
typedef void (*StandardBatch)(const double *, double *, size_t);
static StandardBatch standard_form(int kind, int f1, int f2)
{
    if (kind == 0)
        return f1 ? vrq_norm_log_pdf_batch : vrq_norm_pdf_batch;
    if (kind == 1)
        return f2 ? (f1 ? vrq_norm_log_cdf_batch : vrq_norm_log_sf_batch)
                  : (f1 ? vrq_norm_cdf_batch : vrq_norm_sf_batch);
    return f2 ? (f1 ? vrq_norm_quantile_log_batch : vrq_norm_isf_log_batch)
              : (f1 ? vrq_norm_quantile_batch : vrq_norm_isf_batch);
}

/* vrq_r_loc_scale(form, args, flags, shape, scalar): the location/scale
 * forms "dnorm", "pnorm", "qnorm" over args = list(x, mean, sd) of one
 * length, or with mean and sd one value each (scalar TRUE), flags =
 * (give_log or lower_tail, log_p).  With scalar TRUE the array call with
 * mean and sd as scalars, in
 * blocks (at mean 0 and sd 1 the standard form's array call); otherwise
 * the scalar routine per element.  NA and NaN as in
 * vrq_r_call.  Returns list(values, produced_nan). */
SEXP vrq_r_loc_scale(SEXP form, SEXP args, SEXP flags, SEXP shape, SEXP scalar)
{
    if (!isString(form) || XLENGTH(form) != 1)
        error("the form must be one string");
    const char *f = CHAR(STRING_ELT(form, 0));
    const int kind = strcmp(f, "dnorm") == 0 ? 0 : strcmp(f, "pnorm") == 0 ? 1 : strcmp(f, "qnorm") == 0 ? 2 : -1;
    if (kind < 0)
        error("no location/scale form named '%s'", f);
    if (TYPEOF(args) != VECSXP || XLENGTH(args) != 3 || TYPEOF(flags) != INTSXP || XLENGTH(flags) != 2)
        error("bad arguments");
    const int use_array = asLogical(scalar) == TRUE;
    const double *in[3];
    R_xlen_t n = 0;
    for (int k = 0; k < 3; ++k) {
        SEXP a = VECTOR_ELT(args, k);
        if (TYPEOF(a) != REALSXP)
            error("argument %d must be a double vector", k + 1);
        if (k == 0)
            n = XLENGTH(a);
        else if (use_array ? XLENGTH(a) != 1 : XLENGTH(a) != n)
            error("the arguments must have one length (mean and sd one value each for the array call)");
        in[k] = REAL(a);
    }
    /* the index step of each argument: mean and sd of the array call are
     * one value each, not recycled */
    const R_xlen_t step[3] = {1, use_array ? 0 : 1, use_array ? 0 : 1};
    const int f1 = INTEGER(flags)[0], f2 = INTEGER(flags)[1];
    SEXP result = PROTECT(allocVector(VECSXP, 2));
    SEXP o = allocVector(REALSXP, n);
    SET_VECTOR_ELT(result, 0, o);
    double *out = REAL(o);
    const StandardBatch standard =
        use_array && n > 0 && in[1][0] == 0.0 && in[2][0] == 1.0 ? standard_form(kind, f1, f2) : NULL;
    for (R_xlen_t from = 0; from < n; from += VRQ_R_BLOCK) {
        const size_t len = (size_t)(n - from < VRQ_R_BLOCK ? n - from : VRQ_R_BLOCK);
        if (standard != NULL) {
            standard(in[0] + from, out + from, len);
            /* ln Phi(+inf) and ln(1 - Phi(-inf)): the standard forms give
             * the limit from below, -0; pnorm's edge (R's R_D__1) is +0 */
            if (kind == 1 && f2)
                for (size_t i = 0; i < len; ++i)
                    if (isinf(in[0][from + (R_xlen_t)i]) && out[from + (R_xlen_t)i] == 0.0)
                        out[from + (R_xlen_t)i] = 0.0;
        } else if (use_array) {
            const double mu = in[1][0], sd = in[2][0];
            if (kind == 0)
                vrq_dnorm_batch(in[0] + from, mu, sd, f1, out + from, len);
            else if (kind == 1)
                vrq_pnorm_batch(in[0] + from, mu, sd, f1, f2, out + from, len);
            else
                vrq_qnorm_batch(in[0] + from, mu, sd, f1, f2, out + from, len);
        } else {
            /* one call per element: the batch form with n = 1, which sets
             * the IEEE default mode as every array call does */
            for (size_t i = 0; i < len; ++i) {
                const R_xlen_t j = from + (R_xlen_t)i;
                if (kind == 0)
                    vrq_dnorm_batch(in[0] + j, in[1][j], in[2][j], f1, out + j, 1);
                else if (kind == 1)
                    vrq_pnorm_batch(in[0] + j, in[1][j], in[2][j], f1, f2, out + j, 1);
                else
                    vrq_qnorm_batch(in[0] + j, in[1][j], in[2][j], f1, f2, out + j, 1);
            }
        }
        R_CheckUserInterrupt();
    }
    int produced_nan = 0;
    for (R_xlen_t i = 0; i < n; ++i) {
        int na = 0, nan = 0;
        for (int k = 0; k < 3; ++k)
            if (ISNAN(in[k][i * step[k]])) {
                nan = 1;
                na |= R_IsNA(in[k][i * step[k]]);
            }
        if (na)
            out[i] = NA_REAL;
        else if (!nan && ISNAN(out[i]))
            produced_nan = 1;
    }
    keep_shape(o, shape);
    SET_VECTOR_ELT(result, 1, ScalarLogical(produced_nan));
    UNPROTECT(1);
    return result;
}

SEXP vrq_r_mixture_constants(void);
SEXP vrq_r_mixture(SEXP weights, SEXP means, SEXP sds, SEXP values, SEXP quantile);

static const R_CallMethodDef call_methods[] = {
    {"vrq_r_routines", (DL_FUNC)&vrq_r_routines, 0},
    {"vrq_r_call", (DL_FUNC)&vrq_r_call, 3},
    {"vrq_r_loc_scale", (DL_FUNC)&vrq_r_loc_scale, 5},
    {"vrq_r_mixture_constants", (DL_FUNC)&vrq_r_mixture_constants, 0},
    {"vrq_r_mixture", (DL_FUNC)&vrq_r_mixture, 5},
    {NULL, NULL, 0},
};

void R_init_vrqwuerf(DllInfo *info)
{
    R_registerRoutines(info, NULL, call_methods, NULL, NULL);
    R_useDynamicSymbols(info, FALSE);
    R_forceSymbols(info, TRUE);
}

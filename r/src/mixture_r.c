/* The normal mixture for the R package: the kernel's mix_validate and
 * mix_evaluate over a vector of points or probabilities, in the IEEE
 * default floating-point mode (the caller's environment, flags included,
 * is given back, also before each check for R's interrupt, which may leave
 * the call), with copies of the components (validation orders them in
 * place for a quantile request). */
#include <R.h>
#include <Rinternals.h>
#include <fenv.h>
#include <string.h>
#include <vrqwuerf/kernel.h>

/* Component evaluations between two checks for R's interrupt, and what one
 * quantile solve counts as (a scan of about 2 + log2 n evaluations and at
 * most 42 more). */
#define VRQ_R_WORK_PER_CHECK 262144.0
#define VRQ_R_SOLVE_EVALUATIONS 64.0

static SEXP copy_doubles(SEXP v)
{
    SEXP c = allocVector(REALSXP, XLENGTH(v));
    if (XLENGTH(v) > 0)
        memcpy(REAL(c), REAL(v), (size_t)XLENGTH(v) * sizeof(double));
    return c;
}

/* The kernel's constants the R code needs: MIX_ERR_EMPTY,
 * MIX_WEIGHT_SUM_MAX, MIX_WEIGHT_SUM_MIN, MIX_LOG_ZERO. */
SEXP vrq_r_mixture_constants(void)
{
    SEXP c = PROTECT(allocVector(REALSXP, 4));
    REAL(c)[0] = MIX_ERR_EMPTY;
    REAL(c)[1] = MIX_WEIGHT_SUM_MAX;
    REAL(c)[2] = MIX_WEIGHT_SUM_MIN;
    REAL(c)[3] = MIX_LOG_ZERO;
    UNPROTECT(1);
    return c;
}

/* vrq_r_mixture(weights, means, sds, values, quantile): returns a list of
 * the validation code and three vectors: log F, log(1 - F), log f at each
 * point; or for a quantile request the answer (NaN where the solve
 * returned non-zero), the solver's state and its result code. */
SEXP vrq_r_mixture(SEXP weights, SEXP means, SEXP sds, SEXP values, SEXP quantile)
{
    const R_xlen_t count = XLENGTH(weights);
    if (TYPEOF(weights) != REALSXP || TYPEOF(means) != REALSXP || TYPEOF(sds) != REALSXP ||
        TYPEOF(values) != REALSXP || XLENGTH(means) != count || XLENGTH(sds) != count)
        error("weights, means and sds must be double vectors of one length");
    if (count > INT32_MAX)
        error("too many mixture components");
    const int q = asLogical(quantile) == TRUE;
    const R_xlen_t n = XLENGTH(values);

    SEXP w = PROTECT(copy_doubles(weights));
    SEXP mu = PROTECT(copy_doubles(means));
    SEXP sigma = PROTECT(copy_doubles(sds));
    SEXP out0 = PROTECT(allocVector(REALSXP, n));
    SEXP out1 = PROTECT(allocVector(q ? INTSXP : REALSXP, n));
    SEXP out2 = PROTECT(allocVector(q ? INTSXP : REALSXP, n));
    const double *v = REAL(values);

    NormalMixture m;
    memset(&m, 0, sizeof m);
    m.request = q ? MIX_QUANTILE : 0u;
    m.count = (int32_t)count;
    m.weight = REAL(w);
    m.location = REAL(mu);
    m.scale = REAL(sigma);

    fenv_t caller;
    fegetenv(&caller);
    fesetenv(FE_DFL_ENV);
    const int code = mix_validate(&m);
    const double per_value = (double)count * (q ? VRQ_R_SOLVE_EVALUATIONS : 1.0);
    const R_xlen_t block = per_value >= VRQ_R_WORK_PER_CHECK ? 1 : (R_xlen_t)(VRQ_R_WORK_PER_CHECK / per_value);
    for (R_xlen_t from = 0; code == 0 && from < n; from += block) {
        const R_xlen_t to = n - from > block ? from + block : n;
        for (R_xlen_t i = from; i < to; ++i) {
            if (!q) {
                m.x = v[i];
                (void)mix_evaluate(&m);
                REAL(out0)[i] = m.log_cdf;
                REAL(out1)[i] = m.log_sf;
                REAL(out2)[i] = m.log_pdf;
            } else {
                m.p = v[i];
                m.x = 0.0;
                m.target = 0.0;
                m.state = 0;
                const int r = mix_evaluate(&m);
                REAL(out0)[i] = r == 0 ? m.x : R_NaN;
                INTEGER(out1)[i] = m.state;
                INTEGER(out2)[i] = r;
            }
        }
        fesetenv(&caller);
        R_CheckUserInterrupt();
        fesetenv(FE_DFL_ENV);
    }
    fesetenv(&caller);

    SEXP result = PROTECT(allocVector(VECSXP, 4));
    SET_VECTOR_ELT(result, 0, ScalarInteger(code));
    SET_VECTOR_ELT(result, 1, out0);
    SET_VECTOR_ELT(result, 2, out1);
    SET_VECTOR_ELT(result, 3, out2);
    UNPROTECT(7);
    return result;
}

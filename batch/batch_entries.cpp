/* The public array calls: pick the target's routine, switch to the IEEE
 * default floating-point mode once (platform/fp_mode.h), run the routine in
 * a function that is not inlined, and give the caller its mode and flags
 * back exactly (VRQ_FP_RESTORE_ALL). */
#include "batch/batch_ops.h"
#include "platform/fp_mode.h"
#include <vrqwuerf/batch.h>

#include <type_traits>

namespace {

using vrq::batch::ops;

template <class R, class... A>
VRQ_FP_BODY R body(R (*f)(A...), A... a)
{
    return f(a...);
}

template <class R, class... A>
R run(R (*f)(A...), A... a)
{
    if constexpr (std::is_void_v<R>) {
        VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, body(f, a...));
    } else {
        R r;
        VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, r = body(f, a...));
        return r;
    }
}

} // namespace

extern "C" {

void nd_erf_batch(const double *x, double *out, size_t n) { run(ops().erf, x, out, n); }
void nd_erfc_batch(const double *x, double *out, size_t n) { run(ops().erfc, x, out, n); }
void nd_cdf_batch(const double *x, double *out, size_t n) { run(ops().cdf, x, out, n); }
void nd_quantile_batch(const double *p, double *out, size_t n) { run(ops().quantile, p, out, n); }
void nd_quantile_log_batch(const double *log_p, double *out, size_t n) { run(ops().quantile_log, log_p, out, n); }
void nd_pdf_batch(const double *x, double *out, size_t n) { run(ops().pdf, x, out, n); }
void nd_log_pdf_batch(const double *x, double *out, size_t n) { run(ops().log_pdf, x, out, n); }
void nd_log1p_batch(const double *x, double *out, size_t n) { run(ops().log1p, x, out, n); }

size_t nd_log_tails_batch(const double *x, double *log_lower, double *log_upper,
                          double *log_density, size_t n)
{
    return run(ops().log_tails, x, log_lower, log_upper, log_density, n);
}

size_t nd_mills_batch(const double *x, double *out, size_t n) { return run(ops().mills, x, out, n); }

void nd_cdf_diff_batch(const double *a, const double *b, const double *h, double *out, size_t n)
{
    run(ops().cdf_diff, a, b, h, out, n);
}

void nd_logsumexp_batch(const double *a, const double *b, double *out, size_t n)
{
    run(ops().logsumexp, a, b, out, n);
}

void ig_cdf_batch(const double *a, const double *b, double *out, size_t n) { run(ops().ig_cdf, a, b, out, n); }
void cr_exp_batch(const double *x, double *out, size_t n) { run(ops().exp, x, out, n); }
void cr_log_batch(const double *x, double *out, size_t n) { run(ops().log, x, out, n); }

} // extern "C"

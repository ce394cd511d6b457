/* The scalar target: every array routine as a loop over the scalar routine,
 * element i from element i, so the bits are the scalar routine's by
 * construction.  The vector targets keep these loops for the routines they
 * do not run on lanes, and for the lanes that leave a vector fast path. */
#include "batch/batch_ops.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

namespace vrq::batch::scalar {
namespace {

template <double (*F)(double)>
void each(const double *x, double *out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = F(x[i]);
}

template <double (*F)(double, double)>
void each(const double *a, const double *b, double *out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = F(a[i], b[i]);
}

} // namespace

void erf(const double *x, double *out, size_t n) { each<nd_erf>(x, out, n); }
void erfc(const double *x, double *out, size_t n) { each<nd_erfc>(x, out, n); }
void cdf(const double *x, double *out, size_t n) { each<nd_cdf>(x, out, n); }
void quantile(const double *p, double *out, size_t n) { each<nd_quantile>(p, out, n); }
void quantile_log(const double *log_p, double *out, size_t n) { each<nd_quantile_log>(log_p, out, n); }
void pdf(const double *x, double *out, size_t n) { each<nd_pdf>(x, out, n); }
void log_pdf(const double *x, double *out, size_t n) { each<nd_log_pdf>(x, out, n); }
void log1p(const double *x, double *out, size_t n) { each<nd_log1p>(x, out, n); }
void exp(const double *x, double *out, size_t n) { each<cr_exp>(x, out, n); }
void log(const double *x, double *out, size_t n) { each<cr_log>(x, out, n); }
void logsumexp(const double *a, const double *b, double *out, size_t n) { each<nd_logsumexp>(a, b, out, n); }
void ig_cdf(const double *a, const double *b, double *out, size_t n) { each<::ig_cdf>(a, b, out, n); }

void cdf_diff(const double *a, const double *b, const double *h, double *out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = nd_cdf_diff(a[i], b[i], h[i]);
}

size_t mills(const double *x, double *out, size_t n)
{
    size_t failed = 0;
    for (size_t i = 0; i < n; ++i)
        failed += (nd_mills(x[i], &out[i]) != 0) ? 1u : 0u;
    return failed;
}

size_t log_tails(const double *x, double *log_lower, double *log_upper, double *log_density,
                 size_t n)
{
    size_t failed = 0;
    for (size_t i = 0; i < n; ++i)
        failed += (nd_log_tails(x[i], &log_lower[i], &log_upper[i], &log_density[i]) != 0) ? 1u : 0u;
    return failed;
}

} // namespace vrq::batch::scalar

namespace vrq::batch {

namespace {
constexpr Ops kScalarOps = {
    "scalar",          scalar::erf,       scalar::erfc,      scalar::cdf,
    scalar::quantile,  scalar::quantile_log, scalar::pdf,    scalar::log_pdf,
    scalar::log1p,     scalar::log_tails, scalar::mills,     scalar::cdf_diff,
    scalar::logsumexp, scalar::ig_cdf,    scalar::exp,       scalar::log,
};
} // namespace

const Ops &scalar_ops() { return kScalarOps; }

} // namespace vrq::batch

/* The array forms of the rounded family's location/scale routines: x an
 * array, mu, sigma and the flags scalars (shapes the table of routines does
 * not have).  Each element is the scalar routine's call, so the bits are
 * the scalar routine's on every target; the loop runs in the IEEE default
 * floating-point mode, the caller's mode and flags given back exactly
 * (VRQ_FP_RESTORE_ALL), as every array call does (batch_entries.cpp).  No
 * stack beyond the scalar routines' own. */
#include "platform/fp_guard.h"
#include "platform/fp_mode.h"
#include <vrqwuerf/batch.h>
#include <vrqwuerf/rounded.h>

namespace {

VRQ_FP_BODY void dnorm_loop(const double *x, double mu, double sigma, int give_log, double *out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = vrq_dnorm(x[i], mu, sigma, give_log);
}

VRQ_FP_BODY void pnorm_loop(const double *x, double mu, double sigma, int lower_tail, int log_p, double *out,
                            size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = vrq_pnorm(x[i], mu, sigma, lower_tail, log_p);
}

VRQ_FP_BODY void qnorm_loop(const double *p, double mu, double sigma, int lower_tail, int log_p, double *out,
                            size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = vrq_qnorm(p[i], mu, sigma, lower_tail, log_p);
}

} // namespace

extern "C" {

void vrq_dnorm_batch(const double *x, double mu, double sigma, int give_log, double *out, size_t n)
{
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, dnorm_loop(x, mu, sigma, give_log, out, n));
}

void vrq_pnorm_batch(const double *x, double mu, double sigma, int lower_tail, int log_p, double *out, size_t n)
{
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, pnorm_loop(x, mu, sigma, lower_tail, log_p, out, n));
}

void vrq_qnorm_batch(const double *p, double mu, double sigma, int lower_tail, int log_p, double *out, size_t n)
{
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, qnorm_loop(p, mu, sigma, lower_tail, log_p, out, n));
}

} // extern "C"

/* The scalar target: every array routine as a loop over the scalar routine,
 * element i from element i, so the bits are the scalar routine's by
 * construction.  One loop per shape of batch/routines.h; the table follows
 * that list.  An output the scalar routine leaves unwritten (nd_log_tails'
 * two tails when it fails) holds the quiet NaN (tails_one, batch_ops.h). */
#include "platform/fp_guard.h"

#include "batch/batch_ops.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>
#include <vrqwuerf/rounded.h>

namespace vrq::batch {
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

template <double (*F)(double, double, double)>
void each(const double *a, const double *b, const double *c, double *out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = F(a[i], b[i], c[i]);
}

template <int (*F)(double, double *)>
size_t each(const double *x, double *out, size_t n)
{
    size_t failed = 0;
    for (size_t i = 0; i < n; ++i)
        failed += (F(x[i], &out[i]) != 0) ? 1u : 0u;
    return failed;
}

template <int (*F)(double, double *, double *, double *)>
size_t each(const double *x, double *lower, double *upper, double *density, size_t n)
{
    size_t failed = 0;
    for (size_t i = 0; i < n; ++i)
        failed += tails_one<F>(x[i], &lower[i], &upper[i], &density[i]);
    return failed;
}

#define VRQ_SCALAR_ENTRY(key, routine, shape, ...) each<routine>,
constexpr Ops kScalarOps = {"scalar", VRQ_BATCH_ROUTINES(VRQ_SCALAR_ENTRY)};
#undef VRQ_SCALAR_ENTRY

} // namespace

const Ops &scalar_ops() { return kScalarOps; }

} // namespace vrq::batch

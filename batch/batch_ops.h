/* The array routines of one target (internal).
 *
 * A target is a table of functions that do the work of the public array
 * calls, without the floating-point mode switch (batch_entries.cpp makes it
 * once per call around them), one per line of batch/routines.h.  In the
 * scalar table (batch_scalar.cpp) each is a loop over the scalar routine;
 * in a vector target's (batch_simd.h) each is the routine's lane form over
 * a loop that leaves the lanes it cannot decide to the scalar routine. */
#ifndef VRQWUERF_BATCH_OPS_H
#define VRQWUERF_BATCH_OPS_H

#include "batch/routines.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace vrq::batch {

using Unary = void (*)(const double *x, double *out, size_t n);
using Binary = void (*)(const double *a, const double *b, double *out, size_t n);
using Ternary = void (*)(const double *a, const double *b, const double *c, double *out, size_t n);
using Counted = size_t (*)(const double *x, double *out, size_t n);
using Tails = size_t (*)(const double *x, double *log_lower, double *log_upper,
                         double *log_density, size_t n);

/* A target's table: its name, then one routine per line of
 * batch/routines.h, in that order. */
struct Ops {
    const char *name;
#define VRQ_OPS_FIELD(key, routine, shape, ...) shape key;
    VRQ_BATCH_ROUTINES(VRQ_OPS_FIELD)
#undef VRQ_OPS_FIELD
};

/* What an output that the scalar routine leaves unwritten holds after an
 * array call: the quiet NaN with a positive sign and no payload
 * (<vrqwuerf/batch.h>). */
inline constexpr uint64_t kUnwrittenOutputBits = 0x7ff8000000000000u;

/* One element of a Tails routine F: its three outputs as the scalar call
 * writes them, the ones it leaves unwritten set to the quiet NaN above;
 * returns 1 when F's status is non-zero.  x is read before any output is
 * written, so an output may be x's own place. */
template <int (*F)(double, double *, double *, double *)>
inline size_t tails_one(double x, double *lower, double *upper, double *density)
{
    double lo;
    memcpy(&lo, &kUnwrittenOutputBits, sizeof lo);
    double up = lo;
    double de = lo;
    const int status = F(x, &lo, &up, &de);
    *lower = lo;
    *upper = up;
    *density = de;
    return (status != 0) ? 1u : 0u;
}

/* The scalar target: every routine a loop over its scalar routine
 * (batch_scalar.cpp). */
const Ops &scalar_ops();

/* Vector targets, defined only where they are compiled (see
 * batch/CMakeLists.txt); each returns its table. */
const Ops &sse4_ops();
const Ops &avx2_ops();
const Ops &avx512_ops();
const Ops &neon_ops();

/* The table in use: chosen on the first call (batch_target.cpp). */
const Ops &ops();

} // namespace vrq::batch

#endif

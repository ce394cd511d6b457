/* The array routines of one target (internal).
 *
 * A target is a table of functions that do the work of the public array
 * calls, without the floating-point mode switch (batch_entries.cpp makes it
 * once per call around them).  batch_scalar.cpp provides the scalar table,
 * whose functions loop over the scalar routines; each vector target starts
 * from it and replaces the routines it runs on vector lanes. */
#ifndef VRQWUERF_BATCH_OPS_H
#define VRQWUERF_BATCH_OPS_H

#include <stddef.h>

namespace vrq::batch {

using Unary = void (*)(const double *x, double *out, size_t n);
using Binary = void (*)(const double *a, const double *b, double *out, size_t n);
using Ternary = void (*)(const double *a, const double *b, const double *c, double *out, size_t n);
using Counted = size_t (*)(const double *x, double *out, size_t n);
using Tails = size_t (*)(const double *x, double *log_lower, double *log_upper,
                         double *log_density, size_t n);

struct Ops {
    const char *name;
    Unary erf;
    Unary erfc;
    Unary cdf;
    Unary quantile;
    Unary quantile_log;
    Unary pdf;
    Unary log_pdf;
    Unary log1p;
    Tails log_tails;
    Counted mills;
    Ternary cdf_diff;
    Binary logsumexp;
    Binary ig_cdf;
    Unary exp;
    Unary log;
};

/* The loops over the scalar routines (batch_scalar.cpp), and their table. */
namespace scalar {
void erf(const double *x, double *out, size_t n);
void erfc(const double *x, double *out, size_t n);
void cdf(const double *x, double *out, size_t n);
void quantile(const double *p, double *out, size_t n);
void quantile_log(const double *log_p, double *out, size_t n);
void pdf(const double *x, double *out, size_t n);
void log_pdf(const double *x, double *out, size_t n);
void log1p(const double *x, double *out, size_t n);
size_t log_tails(const double *x, double *log_lower, double *log_upper, double *log_density,
                 size_t n);
size_t mills(const double *x, double *out, size_t n);
void cdf_diff(const double *a, const double *b, const double *h, double *out, size_t n);
void logsumexp(const double *a, const double *b, double *out, size_t n);
void ig_cdf(const double *a, const double *b, double *out, size_t n);
void exp(const double *x, double *out, size_t n);
void log(const double *x, double *out, size_t n);
} // namespace scalar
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

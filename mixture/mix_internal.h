/* Internal pieces of the normal-mixture quantile solver: its working record
 * and the step that proposes the next trial point.  Not part of the public
 * interface. */
#ifndef VRQWUERF_MIXTURE_MIX_INTERNAL_H
#define VRQWUERF_MIXTURE_MIX_INTERNAL_H

#include <vrqwuerf/kernel.h>

/* The five points of one solve, by index into each array of MixWork. */
enum MixPoint {
    MIX_LEFT = 0,  /* the two points the next trial point is computed from */
    MIX_RIGHT = 1,
    MIX_TRIAL = 2, /* each new trial point (and the first interior probe) */
    MIX_LOWER = 3, /* bracket ends in the interior; during the scan LOWER is */
    MIX_UPPER = 4  /* the location before the one just evaluated (UPPER) */
};

/* The solver's working record, a local of one solve, all zeros at its start. */
struct MixWork {
    double x[5];       /* position */
    double g[5];       /* log F (left tail, interior) or log(1 - F) (right tail) */
    double d[5];       /* log f (tails), or f/F, the slope of log F (interior) */
    double log_cdf[5]; /* log F as evaluated */
    double log_sf[5];  /* log(1 - F) as evaluated */
};

/* Point `to` <- point `from`: all five quantities. */
inline void mix_copy_point(MixWork &w, int to, int from)
{
    w.x[to] = w.x[from];
    w.g[to] = w.g[from];
    w.d[to] = w.d[from];
    w.log_cdf[to] = w.log_cdf[from];
    w.log_sf[to] = w.log_sf[from];
}

/* mix_next_iterate (vrqwuerf/kernel.h) reads and writes these arrays by
 * MixPoint. */

/* The solver's scan in state 1 (MIX_LEFT_TAIL, which the caller has set)
 * against lp = log p: *k receives the first index, in the record's
 * ascending location order, whose evaluated log F exceeds lp (count when
 * there is none), UPPER holds that location's point (the last location's
 * when there is none) and LOWER the one before it (untouched when k = 0),
 * and the record's x and results are those of UPPER.  Returns 0, or the
 * code of the first evaluation in location order that fails (the record
 * then holds that location and MIX_FAIL_NAN).  The result is that of
 * evaluating every location in turn; the evaluations made are about
 * 2 + log2(count) (mix_scan.cpp). */
int mix_scan(NormalMixture *m, MixWork *w, double lp, int32_t *k);

#endif

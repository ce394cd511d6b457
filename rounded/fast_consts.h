/* Constants of the rounded family's fast paths that the array interface's
 * lanes (batch/lanes_rounded_pdf.h, batch/lanes_rounded_erf.h) share with
 * the scalar routines (internal).  Plain constants only: this header
 * includes nothing of rounded/arith.h, so the vector targets' sources take
 * none of its pragmas or declarations.  Each bound is derived in the file
 * named beside it. */
#ifndef VRQWUERF_ROUNDED_FAST_CONSTS_H
#define VRQWUERF_ROUNDED_FAST_CONSTS_H

#include "platform/fp_guard.h"

namespace vrq::rounded {

/* vrq_norm_log_pdf (rounded/norm_log_pdf.cpp, log_pdf_fast): the fast
 * path's error bound relative to s, rounding test included, and the
 * largest |x| it takes (above it, the rule for huge arguments). */
inline constexpr double kLogPdfFastErrRel = 0x1p-103;
inline constexpr double kLogPdfHugeAbove = 0x1p511;

/* e^-V (rounded/exp_neg.h, exp_neg_fast): the absolute error bound for
 * hi + lo in [0.9993, 2), rounding test included: 2^-70.54 < kExpNegErr =
 * 2^-70.41. */
inline constexpr double kExpNegErr = 0x1.8p-71;

/* vrq_erf (rounded/erf.cpp): 0 < |x| below goes to the accurate path (the
 * fast path's products would lose bits in the subnormal range); the
 * fast path's small branch is |x| < kErfSmallBelow, its tables above. */
inline constexpr double kErfAccurateBelow = 0x1p-900;
inline constexpr double kErfSmallBelow = 0.125;

} // namespace vrq::rounded

#endif

/* Constants and fixed-point helpers of vrq_norm_pdf and vrq_norm_log_pdf
 * (internal).  The limbs of kC256 and the thresholds were computed with
 * mpmath (2000 to 3000 bits, exact rationals for kLogPdfInfFrom); the tests
 * in tests/rounded check them against MPFR.
 *
 * C = ln(2 pi)/2 = ln sqrt(2 pi) = 0.91893853320467274178...  As a
 * double-double it is vrq::dd::kLnSqrt2Pi (normal/double_double.h):
 * Ch = RN(C) = 0x1.d67f1c864beb5p-1, Cl = RN(C - Ch) = -0x1.65b5a1b7ff5dfp-55,
 * |C - Ch - Cl| < 2^-109.1.  Here it is also given to 256 bits. */
#ifndef VRQWUERF_ROUNDED_NORM_CONSTS_H
#define VRQWUERF_ROUNDED_NORM_CONSTS_H

#include "platform/fp_guard.h"
#include "platform/explog_fixed.h"

#include <bit>
#include <cstdint>

namespace vrq::rounded {

/* floor(C 2^256), most significant limb first. */
inline constexpr std::uint64_t kC256[4] = {0xeb3f8e4325f5a534ULL, 0x94bc900144192023ULL, 0xcfb08f8d13458b4dULL,
                                           0xdec6a3133daa155dULL};

/* vrq_norm_pdf: |x| at or above gives +0 (phi(x) < 2^-1075 there, and
 * phi(x) > 2^-1075 for its predecessor; mpmath at 3000 bits). */
inline constexpr double kPdfZeroFrom = 0x1.34a429ac2a6bcp+5;

/* vrq_norm_log_pdf: |x| at or above gives -inf: the smallest double with
 * x^2/2 >= 2^1024 - 2^970 (exact rational arithmetic), the boundary where
 * RN(-x^2/2 - C) becomes -inf (see norm_log_pdf.cpp). */
inline constexpr double kLogPdfInfFrom = 0x1p512 * 0x1.6a09e667f3bcdp+0;

/* out = floor(|d| 2^-q) as a 256-bit integer (most significant limb first)
 * for a finite double d, provided |d| < 2^(256 + q); the bits of d below
 * 2^q are dropped (truncation toward zero). */
inline void place(double d, int q, std::uint64_t out[4])
{
    using u64 = std::uint64_t;
    const u64 bits = std::bit_cast<u64>(d) & 0x7fffffffffffffffULL;
    out[0] = out[1] = out[2] = out[3] = 0;
    if (bits == 0)
        return;
    const int biased = static_cast<int>(bits >> 52);
    const u64 m = (bits & 0x000fffffffffffffULL) | (biased != 0 ? 0x0010000000000000ULL : 0);
    const int e = (biased != 0 ? biased : 1) - 1075; /* d = m 2^e */
    const int sh = e - q;                            /* |d| 2^-q = m 2^sh */
    if (sh <= -64)
        return;
    if (sh < 0) {
        out[3] = m >> (-sh);
        return;
    }
    const int limb = sh / 64, b = sh % 64; /* limb counted from the least significant */
    out[3 - limb] = m << b;
    if (b != 0 && limb + 1 < 4)
        out[2 - limb] = m >> (64 - b);
}

} // namespace vrq::rounded

#endif

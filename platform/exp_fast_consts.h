/* The constants of vrq_exp's fast path (internal), shared by vrq_exp.cpp, the
 * array interface's vector exp (batch/lanes_exp.h), which runs the same fast
 * path on vector lanes, and the rounded family's exponential
 * (rounded/exp_neg.h).  The error bound is derived next to exp_fast in
 * vrq_exp.cpp. */
#ifndef VRQWUERF_PLATFORM_EXP_FAST_CONSTS_H
#define VRQWUERF_PLATFORM_EXP_FAST_CONSTS_H

#include <cstdint>

namespace exp_fast_consts {

/* x + kShift rounds x to an integer (|x| < 2^51). */
inline constexpr double kShift = 0x1.8p52;
/* (r + kSplit27) - kSplit27: r rounded to a multiple of 2^-27. */
inline constexpr double kSplit27 = 0x1.8p25;
/* Absolute error bound for hi + lo in [0.9993, 2), rounding test included:
 * 2 * 2^-71.55 = 2^-70.55 < kFastErr = 2^-70.41. */
inline constexpr double kFastErr = 0x1.8p-71;
/* The fast path's range of k = round(512 x/ln 2): |k| <= kFastK means
 * |x| < 706.7, a normal result 2^e y with |e| <= 1020 and 0.9993 < y < 2. */
inline constexpr std::int64_t kFastK = 522000;

} // namespace exp_fast_consts

#endif

/* The constants of vrq_log's reduction and of its fast path's rounding test
 * (internal), shared by vrq_log.cpp and the array interface's vector log
 * (batch/lanes_log.h), which runs the same fast path on vector lanes.  The
 * error bounds are derived next to log_fast in vrq_log.cpp. */
#ifndef VRQWUERF_PLATFORM_LOG_FAST_CONSTS_H
#define VRQWUERF_PLATFORM_LOG_FAST_CONSTS_H

#include <cstdint>

namespace log_fast_consts {

/* Bits of 0x1.6ap-1, the lower end of the reduced range; a multiple of 2^43
 * in the significand field, so table index = significand bits 51..43 of
 * (bits(x) - kOff) mod 512. */
inline constexpr std::uint64_t kOff = 0x3fe6a00000000000ULL;
/* Table index of y in [1, 1 + 2^-9); c = 1 for the entries kLogOne-2..kLogOne. */
inline constexpr unsigned kLogOne = 300;

/* The fast path's error bounds, rounding test included: absolute for
 * c != 1 (7.37 * 2^-73 < 2^-70.12) and for c = 1, e != 0 (4.51 * 2^-72 <
 * 2^-69.83), relative for c = 1, e = 0 (2^-69.55 |h|). */
inline constexpr double kErrAbs = 0x1.1p-70;    /* 2^-69.91 */
inline constexpr double kErrAbsOne = 0x1.3p-70; /* 2^-69.75 */
inline constexpr double kErrRel = 0x1.7p-70;    /* 2^-69.48 */

} // namespace log_fast_consts

#endif

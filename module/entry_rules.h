/* The rules every function-table entry shares: the floating-point mode it
 * computes in, which arguments count as missing, and how an entry answers
 * with the host's missing value.
 *
 * The missing value is moved as a raw 64-bit word from the host's record to
 * *out; no floating-point load, store or operation touches it, so its sign
 * and any NaN payload, signalling bit included, arrive unchanged. */
#ifndef VRQWUERF_MODULE_ENTRY_RULES_H
#define VRQWUERF_MODULE_ENTRY_RULES_H

#include "module/module.h"
#include "platform/fp_mode.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vrqmod {

/* Written when no HostValues record is known (mcn_main never called, or
 * the host gave a null values pointer): the default quiet NaN. */
constexpr std::uint64_t kNoHostMissingValue = 0x7FF8000000000000ULL;

/* True for every NaN and both infinities: the 11-bit biased exponent is all
 * ones.  Tested on the bit pattern, whatever the sign and payload; zeros and
 * subnormals are finite. */
inline bool is_non_finite(double x)
{
    const std::uint64_t top16 = std::bit_cast<std::uint64_t>(x) >> 48;
    return (top16 & 0x7FF0u) == 0x7FF0u;
}

/* Copies the host's missing-value word into *out and returns `status`. */
inline std::int32_t answer_missing(double *out, std::int32_t status)
{
    std::uint64_t word = kNoHostMissingValue;
    const HostInterface *host = host_interface.load(std::memory_order_acquire);
    if (host != nullptr && host->values != nullptr)
        std::memcpy(&word, &host->values->missing_value, sizeof word);
    std::memcpy(out, &word, sizeof word);
    return status;
}

/* An entry as the host calls it: sets the IEEE default floating-point mode
 * if the caller's thread is in another, runs `body`, and, only when it
 * switched, gives the caller its own mode word back, exception flags
 * included (VRQ_FP_RESTORE_SWITCHED, platform/fp_mode.h).  In the default
 * mode the mode word is read once and the flags `body` raises (inexact,
 * underflow) stay, as a math library's do.  `body` must be declared
 * VRQ_FP_BODY (not inlined), so that none of its arithmetic is moved across
 * the switch; nothing here computes in floating point. */
template <std::int32_t (*body)(double, double *)>
inline std::int32_t in_default_mode(double x, double *out)
{
    std::int32_t status;
    VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_SWITCHED, status = body(x, out));
    return status;
}

} // namespace vrqmod

#endif

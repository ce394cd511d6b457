/* vrq_half: x * 2^-1 with subnormal operands flushed to +0.0.
 *
 * This is the kernel's halving: a subnormal x (non-zero, |x| < 2^-1022)
 * gives +0.0 whatever its sign; every other x gives x * 0.5, which is exact
 * for normal results and correctly rounded (ties to even) where the half of
 * a normal number is subnormal.  Zeros keep their sign, infinities and NaN
 * pass through.  The test works on the bit pattern, so it is exact. */
#include "platform/fp_guard.h"
#include <vrqwuerf/platform.h>

#include <bit>
#include <cstdint>

extern "C" double vrq_half(double x)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t exponent = bits & 0x7ff0000000000000ULL;
    const std::uint64_t mantissa = bits & 0x000fffffffffffffULL;
    if (exponent == 0 && mantissa != 0)
        return 0.0;
    return x * 0.5;
}

// Fuzz target: the kernel routines of several arguments outside the mixture
// (interval probability and log-sum-exp in normal/, the inverse Gaussian
// distribution function) on arbitrary doubles, with their ranges checked.
#include "fuzz_common.h"

#include <vrqwuerf/kernel.h>

#include <algorithm>

using vrqfuzz::Input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in(data, size);
    while (!in.empty()) {
        const double a = in.number();
        const double b = in.number();
        const double h = in.number();

        // With an arbitrary step h the close-argument series may say anything
        // (it trusts h); with the true step it is a probability difference.
        const double any = nd_cdf_diff(a, b, h);
        if (std::isfinite(a) && std::isfinite(b) && std::isfinite(h))
            VRQ_REQUIRE(!std::isnan(any), "nd_cdf_diff (finite arguments)", a, any);
        const double d = nd_cdf_diff(a, b, a - b);
        VRQ_REQUIRE(std::isnan(d) || (d >= -1.0 && d <= 1.0), "nd_cdf_diff", a, d);

        const double s = nd_logsumexp(a, b);
        if (!std::isnan(a) && !std::isnan(b))
            VRQ_REQUIRE(s >= std::max(a, b), "nd_logsumexp", a, s);

        const double f = ig_cdf(a, b);
        if (a >= 0.0 && b >= 0.0 && !(b == __builtin_inf() || (a == __builtin_inf() && b == 0.0)))
            // Near a = 1 with b above about 1e16 the folded exponent's
            // rounding error exceeds its size and F may pass 1 by up to
            // about 0.28/d (d > 3.9e8 there), that is below 1e-9.
            VRQ_REQUIRE(f >= 0.0 && f <= 1.0 + 1e-8, "ig_cdf", a, f);
        if (a < 0.0 || b < 0.0)
            VRQ_REQUIRE(std::isnan(f) || a == 0.0 || std::isnan(a), "ig_cdf (negative argument)", a, f);
    }
    return 0;
}

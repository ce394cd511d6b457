// Fuzz target: every normal-kernel routine and the platform layer on
// arbitrary doubles (raw bit patterns), with the ranges and finiteness the
// routines promise checked on every call.
#include "fuzz_common.h"

#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

using vrqfuzz::Input;

// Reads the input eight bytes at a time and puts each resulting double through the routines in
// turn, so one x meets them all before the next is read. No state passes from one x to the next. A
// failed check aborts the process, which makes the first violation the one reported. Routines are
// also called where no range is checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in(data, size);
    while (!in.empty()) {
        const double x = in.number();
        const bool nan = std::isnan(x);

        const double e = nd_erf(x);
        VRQ_REQUIRE(nan ? std::isnan(e) : (e >= -1.0 && e <= 1.0), "nd_erf", x, e);
        const double c = nd_erfc(x);
        VRQ_REQUIRE(nan ? std::isnan(c) : (c >= 0.0 && c <= 2.0), "nd_erfc", x, c);
        const double p = nd_cdf(x);
        VRQ_REQUIRE(nan ? std::isnan(p) : (p >= 0.0 && p <= 1.0), "nd_cdf", x, p);

        const double q = nd_quantile(x);
        // The bounds are lopsided because doubles reach much closer to 0 than to 1: the smallest
        // subnormal has its quantile near -38.5, while the largest double below 1, 1 - 2^-53,
        // gives about 8.21.
        if (x > 0.0 && x < 1.0)
            VRQ_REQUIRE(std::isfinite(q) && q > -40.0 && q < 8.3, "nd_quantile", x, q);
        if (x > 0.0 && x < 1e-16) {
            const double t = nd_quantile_tail(x);
            VRQ_REQUIRE(std::isfinite(t) && t < -8.2, "nd_quantile_tail", x, t);
        }

        double lower = 0, upper = 0, density = 0;
        const int s = nd_log_tails(x, &lower, &upper, &density);
        VRQ_REQUIRE(s == 0, "nd_log_tails", x, static_cast<double>(s));
        if (!nan) {
            VRQ_REQUIRE(lower <= 0.0, "nd_log_tails lower", x, lower);
            VRQ_REQUIRE(upper <= 0.0, "nd_log_tails upper", x, upper);
            VRQ_REQUIRE(!std::isnan(density), "nd_log_tails density", x, density);
        }

        // Starting at -1 exposes a routine that returns 0 without writing m, since -1 fails both
        // the NaN and the m >= 0 check.
        double m = -1.0;
        const int ms = nd_mills(x, &m);
        VRQ_REQUIRE(ms == 0, "nd_mills", x, m);
        VRQ_REQUIRE(nan ? std::isnan(m) : m >= 0.0, "nd_mills", x, m);
        // The Mills ratio lies below 1/x, hence 0.2 from x = 5 upwards.
        if (x >= 5.0) {
            const int cs = nd_mills_cf(x, &m);
            VRQ_REQUIRE(cs == 0 && m >= 0.0 && m <= 0.2, "nd_mills_cf", x, m);
        }

        const double l = nd_log1p(x);
        if (x > -1.0 && x <= 1e308)
            VRQ_REQUIRE(std::isfinite(l), "nd_log1p", x, l);

        const double ex = vrq_exp(x);
        VRQ_REQUIRE(nan ? std::isnan(ex) : ex >= 0.0, "vrq_exp", x, ex);
        const double lg = vrq_log(x);
        if (x > 0.0 && std::isfinite(x))
            VRQ_REQUIRE(std::isfinite(lg), "vrq_log", x, lg);
        if (x < 0.0)
            VRQ_REQUIRE(std::isnan(lg), "vrq_log", x, lg);
    }
    return 0;
}

// Fuzz target: mix_evaluate on a fuzzed record (up to 16 components, fuzzed
// weights, locations, scales, request and status bits, x and p).  The
// arrays are allocated to exactly the component count so AddressSanitizer
// sees any read outside them.  On success the results never fall below
// -2^53 and log F, log(1 - F) never exceed 0.
#include "fuzz_common.h"

#include <vrqwuerf/kernel.h>

#include <vector>

using vrqfuzz::Input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in(data, size);
    const int count = static_cast<int>(in.byte() % 19) - 2; // -2 .. 16
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::vector<double> w(n), mu(n), sigma(n);
    const std::uint8_t mode = in.byte();
    for (std::size_t i = 0; i < n; ++i) {
        // Mostly plausible components (so validation passes and the solver
        // runs), sometimes raw patterns.
        if (mode & 1) {
            w[i] = in.number();
            mu[i] = in.number();
            sigma[i] = in.number();
        } else {
            w[i] = 1.0 / static_cast<double>(n);
            mu[i] = in.number();
            sigma[i] = std::fabs(in.number());
        }
    }

    NormalMixture m{};
    m.status = (mode & 2) ? MIX_VALIDATED : 0u;
    m.request = in.byte();
    m.x = in.number();
    m.p = in.number();
    m.count = count;
    m.weight = n ? w.data() : nullptr;
    m.location = n ? mu.data() : nullptr;
    m.scale = n ? sigma.data() : nullptr;

    const int r = mix_evaluate(&m);
    if (r == 0) {
        const double floor = MIX_LOG_ZERO;
        VRQ_REQUIRE(m.log_cdf >= floor && m.log_cdf <= 0.0, "mix_evaluate log_cdf", m.x, m.log_cdf);
        VRQ_REQUIRE(m.log_sf >= floor && m.log_sf <= 0.0, "mix_evaluate log_sf", m.x, m.log_sf);
        VRQ_REQUIRE(m.log_pdf >= floor, "mix_evaluate log_pdf", m.x, m.log_pdf);
    }
    if ((m.request & MIX_QUANTILE) && r == 0)
        VRQ_REQUIRE(m.state >= MIX_LEFT_TAIL && m.state <= MIX_RIGHT_TAIL, "mix_quantile state",
                    m.p, static_cast<double>(m.state));
    return 0;
}

// Fuzz target: the four entries through the function table of the built
// module (loaded by the host emulation as the host loads it), with a fuzzed argument
// and a fuzzed host missing-value pattern.  Checked on every call: a
// non-finite argument is STATUS_MISSING with the exact missing bits; the
// quantile outside (0, 1) is STATUS_INVALID with the missing bits; any other
// argument is STATUS_OK with erf in [-1, 1], erfc in [0, 2], Phi in [0, 1]
// and a finite quantile.
#include "fuzz_common.h"
#include "tools/host/host_emulation.h"

#include <string>

using vrqfuzz::Input;

namespace {

vrqhost::Host host;

FunctionTable *load()
{
    std::string error;
    if (!vrqhost::host_open(host, VRQ_MODULE_PATH, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    return host.table;
}

bool finite(std::uint64_t bits) { return (bits & 0x7ff0000000000000ULL) != 0x7ff0000000000000ULL; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static FunctionTable *const table = load();
    if (table == nullptr)
        std::abort();
    Input in(data, size);
    host.values.missing_value = in.bits();
    while (!in.empty()) {
        const std::uint64_t xb = in.bits();
        const double x = std::bit_cast<double>(xb);
        const mcn_entry_fn entries[4] = {table->erf, table->erfc, table->quantile, table->cdf};
        const char *names[4] = {"entry_erf", "entry_erfc", "entry_quantile", "entry_cdf"};
        for (int k = 0; k < 4; ++k) {
            double out = 0.0;
            const std::int32_t status = entries[k](x, &out);
            const std::uint64_t ob = std::bit_cast<std::uint64_t>(out);
            if (!finite(xb)) {
                VRQ_REQUIRE(status == STATUS_MISSING && ob == host.values.missing_value, names[k], x, out);
                continue;
            }
            if (k == 2 && !(x > 0.0 && x < 1.0)) {
                VRQ_REQUIRE(status == STATUS_INVALID && ob == host.values.missing_value, names[k], x, out);
                continue;
            }
            VRQ_REQUIRE(status == STATUS_OK, names[k], x, out);
            switch (k) {
            case 0: VRQ_REQUIRE(out >= -1.0 && out <= 1.0, names[k], x, out); break;
            case 1: VRQ_REQUIRE(out >= 0.0 && out <= 2.0, names[k], x, out); break;
            case 2: VRQ_REQUIRE(std::isfinite(out), names[k], x, out); break;
            default: VRQ_REQUIRE(out >= 0.0 && out <= 1.0, names[k], x, out); break;
            }
        }
    }
    return 0;
}

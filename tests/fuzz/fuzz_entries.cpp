// Fuzz target: the four entries through the function table of the built
// module (loaded with dlopen as the host loads it), with a fuzzed argument
// and a fuzzed host missing-value pattern.  Checked on every call: a
// non-finite argument is STATUS_MISSING with the exact missing bits; the
// quantile outside (0, 1) is STATUS_INVALID with the missing bits; any other
// argument is STATUS_OK with erf in [-1, 1], erfc in [0, 2], Phi in [0, 1]
// and a finite quantile.
#include "fuzz_common.h"

#include <vrqwuerf/host.h>

#include <dlfcn.h>

using vrqfuzz::Input;

namespace {

struct Host {
    HostInterface interface{};
    HostValues values{};
    MemoryService memory{};
    alignas(8) unsigned char block[FUNCTION_TABLE_SIZE]{};
};

void *allocate(MemoryService *service, std::size_t size, std::uint32_t)
{
    Host *host = reinterpret_cast<Host *>(reinterpret_cast<unsigned char *>(service) -
                                          offsetof(Host, memory));
    return size <= sizeof host->block ? host->block : nullptr;
}

Host host;
FunctionTable *table = nullptr;

FunctionTable *load()
{
    void *library = dlopen(VRQ_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    const auto main_entry = reinterpret_cast<mcn_main_fn>(dlsym(library, MCN_MAIN_SYMBOL));
    if (main_entry == nullptr)
        return nullptr;
    host.interface.values = &host.values;
    host.interface.memory = &host.memory;
    host.memory.allocate = allocate;
    ImageInformation *image = main_entry(&host.interface, nullptr);
    return image->modules->records[0]->factory();
}

bool finite(std::uint64_t bits) { return (bits & 0x7ff0000000000000ULL) != 0x7ff0000000000000ULL; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (table == nullptr && (table = load()) == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", VRQ_MODULE_PATH);
        std::abort();
    }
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

/* The choice of target for the array calls, made once per process.
 *
 * The CPU's targets come from Highway's detection (hwy::SupportedTargets,
 * which also checks that the operating system saves the wide registers).
 * The default is the widest; VRQWUERF_ISA=NAME forces a target, a target
 * the CPU lacks falls back to the best one below it, an unknown name is
 * ignored.  The choice is published through an atomic pointer: threads that
 * make their first call at the same time compute the same choice, the first
 * to store it wins, and from then on every call reads the stored table (no
 * lock and no C++ runtime needed). */
#include "batch/batch_ops.h"
#include <vrqwuerf/batch.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#if VRQWUERF_BATCH_SIMD
#include <hwy/targets.h>
#endif

namespace vrq::batch {
namespace {

/* One target the build may have: its name, its table, and whether the CPU
 * runs it.  Ordered from narrowest to widest. */
struct Target {
    const char *name;
    const Ops &(*table)();
    long long hwy_bit; /* Highway's target bit, 0 for scalar */
};

constexpr Target kTargets[] = {
    {"scalar", scalar_ops, 0},
#if VRQWUERF_BATCH_SIMD && (defined(__x86_64__) || defined(_M_X64))
    {"sse4", sse4_ops, HWY_SSE4},
    {"avx2", avx2_ops, HWY_AVX2},
    {"avx512", avx512_ops, HWY_AVX3},
#elif VRQWUERF_BATCH_SIMD && defined(__aarch64__)
    {"neon", neon_ops, HWY_NEON},
#endif
};
constexpr int kTargetCount = static_cast<int>(sizeof kTargets / sizeof kTargets[0]);

bool cpu_has(const Target &t)
{
#if VRQWUERF_BATCH_SIMD
    return t.hwy_bit == 0 || (hwy::SupportedTargets() & t.hwy_bit) != 0;
#else
    return t.hwy_bit == 0;
#endif
}

const Ops *choose()
{
    int limit = kTargetCount - 1;
    const char *forced = std::getenv("VRQWUERF_ISA");
    if (forced != nullptr) {
        for (int i = 0; i < kTargetCount; ++i)
            if (std::strcmp(forced, kTargets[i].name) == 0)
                limit = i;
    }
    for (int i = limit; i > 0; --i)
        if (cpu_has(kTargets[i]))
            return &kTargets[i].table();
    return &scalar_ops();
}

std::atomic<const Ops *> chosen{nullptr};

} // namespace

const Ops &ops()
{
    const Ops *t = chosen.load(std::memory_order_acquire);
    if (t == nullptr) {
        const Ops *mine = choose();
        if (chosen.compare_exchange_strong(t, mine, std::memory_order_acq_rel))
            t = mine;
    }
    return *t;
}

} // namespace vrq::batch

extern "C" const char *vrq_batch_target(void) { return vrq::batch::ops().name; }

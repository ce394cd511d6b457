/* The run-time choice of the rounded family's instances (with or without
 * fused multiply-add); see rounded/arith.h. */
#include "platform/fp_guard.h"
#include "rounded/arith.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace vrq::rounded {

std::atomic<int> g_fma_choice{0};

int choose_fma()
{
    int c = vrq_rounded_cpu_has_fma() ? 2 : 1;
    const char *forced = std::getenv("VRQWUERF_ROUNDED_FMA");
    if (forced != nullptr && std::strcmp(forced, "0") == 0)
        c = 1;
    g_fma_choice.store(c, std::memory_order_relaxed);
    return c;
}

} // namespace vrq::rounded

extern "C" int vrq_rounded_cpu_has_fma(void)
{
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return 0;
    constexpr unsigned kFma = 1u << 12, kOsxsave = 1u << 27, kAvx = 1u << 28;
    if ((c & kFma) == 0 || (c & kOsxsave) == 0 || (c & kAvx) == 0)
        return 0;
    /* XCR0 bits 1 and 2: the OS saves the SSE and AVX registers */
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6u) == 6u ? 1 : 0;
#elif defined(__aarch64__)
    return 1;
#else
    return 0;
#endif
}

extern "C" int vrq_rounded_uses_fma(void) { return vrq::rounded::use_fma() ? 1 : 0; }

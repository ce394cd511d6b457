// The choice of target: ctest runs this program with VRQWUERF_ISA unset, set
// to each target name and set to an unknown name.  The expected target is
// worked out here from the CPU's features as Highway reports them: the
// forced one if the CPU has it, else the best one below it; the widest the
// CPU has when nothing (or an unknown name) is forced.
#include <vrqwuerf/batch.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if VRQ_TEST_BATCH_SIMD
#include <hwy/targets.h>
#endif

namespace {

struct Known {
    const char *name;
    std::int64_t hwy_bit; // 0: always present
};

#if VRQ_TEST_BATCH_SIMD && defined(__x86_64__)
const Known kKnown[] = {{"scalar", 0}, {"sse4", HWY_SSE4}, {"avx2", HWY_AVX2}, {"avx512", HWY_AVX3}};
#elif VRQ_TEST_BATCH_SIMD && defined(__aarch64__)
const Known kKnown[] = {{"scalar", 0}, {"neon", HWY_NEON}};
#else
const Known kKnown[] = {{"scalar", 0}};
#endif

bool cpu_has(const Known &k)
{
#if VRQ_TEST_BATCH_SIMD
    return k.hwy_bit == 0 || (hwy::SupportedTargets() & k.hwy_bit) != 0;
#else
    return k.hwy_bit == 0;
#endif
}

const char *expected_target()
{
    const char *forced = std::getenv("VRQWUERF_ISA");
    int limit = static_cast<int>(std::size(kKnown)) - 1;
    for (int i = 0; forced != nullptr && i < static_cast<int>(std::size(kKnown)); ++i)
        if (std::strcmp(forced, kKnown[i].name) == 0)
            limit = i;
    while (limit > 0 && !cpu_has(kKnown[limit]))
        --limit;
    return kKnown[limit].name;
}

TEST(BatchTarget, ChosenAsTheVariableAndTheCpuSay)
{
    std::vector<const char *> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The first calls come from several threads at once; all see one target.
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] {
            double x = 0.5, y = 0.0;
            vrq_exp_batch(&x, &y, 1);
            seen[t] = vrq_batch_target();
        });
    for (auto &t : threads)
        t.join();
    for (const char *s : seen)
        EXPECT_STREQ(s, expected_target());
}

TEST(BatchTarget, VariableReadOnce)
{
    const std::string before = vrq_batch_target();
#if defined(_WIN32)
    _putenv_s("VRQWUERF_ISA", "scalar");
#else
    setenv("VRQWUERF_ISA", "scalar", 1);
#endif
    EXPECT_EQ(before, vrq_batch_target());
}

} // namespace

// Every array call on a small thread stack, on the target named by
// VRQWUERF_ISA (ctest runs this program once per target the build has).
// Each call runs over its whole argument pool (batch_cases.h), shuffled and
// in ascending order, in calls of 4096 elements and of 1000, 513, 77 and 1:
//   - on a thread made with a 16 KiB stack (PTHREAD_STACK_MIN on x86-64
//     Linux), where it must finish and give the scalar routine's bits;
//   - on a thread whose stack is a buffer filled with a pattern, where the
//     bytes it overwrites beyond those of a thread that makes no call (its
//     high-water mark) must stay within VRQ_BATCH_STACK_BYTES of
//     <vrqwuerf/batch.h>.  The test prints each routine's figure.
// Registered for optimised builds without sanitizers only: a sanitizer's
// instrumentation and -O0 use more stack than the stated figure allows for.
#include "batch_cases.h"
#include "support/vectors.h"
#include <vrqwuerf/batch.h>

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VRQ_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VRQ_TEST_SANITIZED 1
#endif

namespace {

using vrqbatchtest::arguments;
using vrqbatchtest::kMaxIn;
using vrqbatchtest::kMaxOut;
using vrqbatchtest::kRoutines;
using vrqbatchtest::kUnwritten;
using vrqbatchtest::Routine;
using vrqtest::bits_match;
using vrqtest::from_bits;
using vrqtest::hex_of;
using vrqtest::to_bits;

// The stack of the thread an array call must run on.
constexpr std::size_t kSmallStack = 16384;
// The painted stack: far more than any call needs, so that a call that
// needs too much is measured rather than run off the buffer's end.
constexpr std::size_t kPaintedStack = 512 * 1024;
constexpr unsigned char kPaint = 0xA5;

using Pool = std::vector<std::array<double, kMaxIn>>;

// One array call, made on another thread; a null routine makes none.
struct Job {
    const Routine *routine = nullptr;
    std::array<const double *, kMaxIn> in{};
    std::array<double *, kMaxOut> out{};
    std::size_t n = 0;
    std::size_t failed = 0;
};

void *run_job(void *arg)
{
    Job &job = *static_cast<Job *>(arg);
    if (job.routine != nullptr)
        job.failed = job.routine->batch(job.in.data(), job.out.data(), job.n);
    return nullptr;
}

// Runs `job` on a thread with `attr`; false (with a test failure) when the
// thread cannot be made.
bool run_on_thread(Job &job, const pthread_attr_t &attr)
{
    pthread_t thread;
    const int err = pthread_create(&thread, &attr, run_job, &job);
    if (err != 0) {
        ADD_FAILURE() << "pthread_create: " << std::strerror(err);
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

// A thread with a kSmallStack stack.
bool run_on_small_stack(Job &job)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    const int err = pthread_attr_setstacksize(&attr, kSmallStack);
    const bool ran = err == 0 && run_on_thread(job, attr);
    pthread_attr_destroy(&attr);
    return ran;
}

// A thread on a painted buffer of kPaintedStack bytes; returns the bytes
// below its top that the thread overwrote (0 when it could not run).
std::size_t painted_high_water(Job &job)
{
    auto *stack = static_cast<unsigned char *>(std::aligned_alloc(4096, kPaintedStack));
    if (stack == nullptr) {
        ADD_FAILURE() << "no memory for the painted stack";
        return 0;
    }
    std::memset(stack, kPaint, kPaintedStack);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    std::size_t used = 0;
    if (pthread_attr_setstack(&attr, stack, kPaintedStack) == 0 && run_on_thread(job, attr)) {
        std::size_t low = 0;
        while (low < kPaintedStack && stack[low] == kPaint)
            ++low;
        used = kPaintedStack - low;
    } else {
        ADD_FAILURE() << "cannot run a thread on a painted stack";
    }
    pthread_attr_destroy(&attr);
    std::free(stack);
    return used;
}

// The argument pools a routine is called over: shuffled, and in ascending
// order of the first argument with NaNs last (so that whole blocks take one
// branch, as the routines' shortcuts for such blocks need).
std::vector<Pool> pools(const Routine &r)
{
    Pool shuffled = arguments(r);
    Pool sorted = shuffled;
    const auto nan_last = std::stable_partition(sorted.begin(), sorted.end(),
                                                [](const auto &a) { return !std::isnan(a[0]); });
    std::stable_sort(sorted.begin(), nan_last, [](const auto &a, const auto &b) { return a[0] < b[0]; });
    return {shuffled, sorted};
}

// The calls made over one pool: [first, first + n) for consecutive blocks
// of 4096 covering the pool, then the lengths below at the start.
struct Slice {
    std::size_t first;
    std::size_t n;
};
std::vector<Slice> slices(std::size_t size)
{
    constexpr std::size_t kLong = 4096;
    std::vector<Slice> s;
    for (std::size_t first = 0; first < size; first += kLong)
        s.push_back({first, std::min(kLong, size - first)});
    for (std::size_t n : {1000, 513, 77, 1})
        s.push_back({0, std::min<std::size_t>(n, size)});
    return s;
}

// The inputs and outputs of one call on pool[first, first + n).
struct Arrays {
    std::vector<std::vector<double>> in, out;
    Arrays(const Routine &r, const Pool &pool, Slice s) : in(r.inputs), out(r.outputs)
    {
        for (std::size_t k = 0; k < r.inputs; ++k)
            for (std::size_t i = 0; i < s.n; ++i)
                in[k].push_back(pool[s.first + i][k]);
        for (std::size_t k = 0; k < r.outputs; ++k)
            out[k].assign(s.n, from_bits(kUnwritten));
    }
    Job job(const Routine &r)
    {
        Job j;
        j.routine = &r;
        for (std::size_t k = 0; k < in.size(); ++k)
            j.in[k] = in[k].data();
        for (std::size_t k = 0; k < out.size(); ++k)
            j.out[k] = out[k].data();
        j.n = in[0].size();
        return j;
    }
};

// The outputs against the scalar routine's; the number of differing
// elements (the first few reported).
int compare(const Routine &r, const Pool &pool, Slice s, const Arrays &a, std::size_t failed)
{
    int bad = 0;
    std::size_t want_failed = 0;
    for (std::size_t i = 0; i < s.n; ++i) {
        std::array<double, kMaxOut> want;
        want.fill(from_bits(kUnwritten));
        want_failed += r.scalar(pool[s.first + i].data(), want.data()) != 0 ? 1 : 0;
        for (std::size_t k = 0; k < r.outputs; ++k) {
            if (!bits_match(to_bits(want[k]), to_bits(a.out[k][i])) && ++bad <= 5)
                ADD_FAILURE() << vrq_batch_target() << " " << r.name << " output " << k << " at element "
                              << s.first + i << ", argument " << hex_of(pool[s.first + i][0]) << ": expected "
                              << hex_of(want[k]) << ", got " << hex_of(a.out[k][i]);
        }
    }
    EXPECT_EQ(failed, want_failed) << r.name << " n = " << s.n;
    return bad;
}

class BatchStack : public ::testing::TestWithParam<Routine> {
protected:
    void SetUp() override
    {
#if defined(VRQ_TEST_SANITIZED)
        GTEST_SKIP() << "a sanitizer's instrumentation needs more stack";
#endif
    }
};

TEST_P(BatchStack, RunsOnASixteenKibThreadStack)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    const int err = pthread_attr_setstacksize(&attr, kSmallStack);
    pthread_attr_destroy(&attr);
    if (err != 0)
        GTEST_SKIP() << "this system's threads need more than " << kSmallStack << " bytes of stack";

    const Routine &r = GetParam();
    int bad = 0;
    for (const Pool &pool : pools(r)) {
        for (const Slice s : slices(pool.size())) {
            Arrays a(r, pool, s);
            Job job = a.job(r);
            ASSERT_TRUE(run_on_small_stack(job)) << r.name << " n = " << s.n;
            bad += compare(r, pool, s, a, job.failed);
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST_P(BatchStack, UsesNoMoreThanTheStatedStack)
{
    const Routine &r = GetParam();
    Job idle;
    const std::size_t base = painted_high_water(idle);
    ASSERT_GT(base, 0u);
    std::size_t most = 0;
    int bad = 0;
    for (const Pool &pool : pools(r)) {
        for (const Slice s : slices(pool.size())) {
            Arrays a(r, pool, s);
            Job job = a.job(r);
            const std::size_t used = painted_high_water(job);
            most = std::max(most, used > base ? used - base : 0);
            bad += compare(r, pool, s, a, job.failed);
        }
    }
    std::printf("%s %s: %zu bytes of stack\n", vrq_batch_target(), r.name, most);
    EXPECT_LE(most, static_cast<std::size_t>(VRQ_BATCH_STACK_BYTES)) << r.name << " on " << vrq_batch_target();
    EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(Routines, BatchStack, ::testing::ValuesIn(kRoutines),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

/* The arithmetic of the rounded family (internal): exact products with or
 * without fused multiply-add, chosen by a policy type, and the run-time
 * choice of the instance.
 *
 * Each routine of the family is a function template over an "arithmetic"
 * policy A, instantiated twice:
 *  - FmaArith: A::two_prod(a, b) = (p, e) with p = RN(a b) and
 *    e = __builtin_fma(a, b, -p), exact.  On x86-64 the instance is compiled
 *    with __attribute__((target("fma"))) so the builtin becomes one
 *    vfmadd instruction; on aarch64 every CPU has fmadd.
 *  - PlainArith: the same exact product by Veltkamp's split and Dekker's
 *    product (normal/double_double.h), separately rounded operations only:
 *    never the C library's fma(), which is a slow emulation on x86-64
 *    without FMA3.
 * Both instances compute the same exact pair (p, e) wherever the product is
 * exact (the routines keep it so).  A::mul_add(a, b, c) is a b + c rounded
 * once (FmaArith) or twice (PlainArith); the error bounds of the routines
 * that use it count two roundings, so the intermediate values may differ
 * between the instances but the results are correctly rounded in both, and
 * so the same bits.  -ffp-contract=off (platform/fp_guard.h)
 * keeps the compiler from fusing anything else.
 *
 * The choice: use_fma() is true when the CPU has FMA3 and the operating
 * system saves the AVX state (x86-64, CPUID leaf 1 and XGETBV), or always on
 * aarch64, unless VRQWUERF_ROUNDED_FMA=0 is set in the environment.  It is
 * made at the first call and kept in an atomic int: threads that make their
 * first call together compute the same value, so a race stores it twice. */
#ifndef VRQWUERF_ROUNDED_ARITH_H
#define VRQWUERF_ROUNDED_ARITH_H

#include "platform/fp_guard.h"

/* No invalid, divide-by-zero or overflow flag where the result is finite:
 * the routines test their arguments before the arithmetic that could raise
 * one, so that arithmetic must not be executed ahead of the test.  GCC
 * honours that by default (-ftrapping-math); Clang only when told that
 * floating-point operations may trap.  Every source of the family includes
 * this header right after fp_guard.h, so the rule covers all its code. */
#if defined(__clang__)
#pragma clang fp exceptions(maytrap)
#endif

#include "normal/double_double.h"
#include <vrqwuerf/rounded.h>

#include <atomic>
#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#define VRQ_ROUNDED_HAS_FMA_INSTANCE 1
#define VRQ_ROUNDED_FMA_TARGET __attribute__((target("fma")))
#elif defined(__aarch64__)
#define VRQ_ROUNDED_HAS_FMA_INSTANCE 1
#define VRQ_ROUNDED_FMA_TARGET
#else
#define VRQ_ROUNDED_HAS_FMA_INSTANCE 0
#define VRQ_ROUNDED_FMA_TARGET
#endif

namespace vrq::rounded {

using vrq::dd::DD;

/* Bit patterns in and out of doubles, and 2^e for a normal exponent e. */
inline double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }
inline std::uint64_t to_bits(double d) { return std::bit_cast<std::uint64_t>(d); }
inline double pow2(std::int64_t e) { return from_bits(static_cast<std::uint64_t>(e + 1023) << 52); }

/* Exact products with fused multiply-add: a b = p + e for |a b| <= DBL_MAX
 * whenever e does not underflow (the caller's ranges guarantee both). */
struct FmaArith {
    [[gnu::always_inline]] static inline DD two_prod(double a, double b)
    {
        const double p = a * b;
        return {p, __builtin_fma(a, b, -p)};
    }
    /* a b + c rounded once */
    [[gnu::always_inline]] static inline double mul_add(double a, double b, double c) { return __builtin_fma(a, b, c); }
};

/* Exact products without it: Dekker's product, exact for |a|, |b| <= 2^996
 * with |a b| below about 2^1023 (the split parts' products must not
 * overflow) and e not underflowing. */
struct PlainArith {
    [[gnu::always_inline]] static inline DD two_prod(double a, double b) { return vrq::dd::two_prod(a, b); }
    /* a b + c with two roundings: the error bounds of the routines that use
     * it allow both (the fused instance rounds once, within the same bound) */
    [[gnu::always_inline]] static inline double mul_add(double a, double b, double c) { return a * b + c; }
};

/* 0: not chosen yet, 1: without fused multiply-add, 2: with it. */
extern std::atomic<int> g_fma_choice;
int choose_fma(); /* makes and stores the choice; returns 1 or 2 */

inline bool use_fma()
{
    int c = g_fma_choice.load(std::memory_order_relaxed);
    if (c == 0) [[unlikely]]
        c = choose_fma();
    return c == 2;
}

} // namespace vrq::rounded

/* The two instances of a routine whose body is the template NAME_eval<A>:
 * NAME_fma (where the fused instance exists) and NAME_plain, and
 * NAME_pick(fma, ...), which calls the fused instance when fma is true and
 * the CPU-independent one otherwise.  The public entry passes use_fma(); the
 * test hooks pass the path they test.  VRQ_ROUNDED_INSTANCES_OF takes the
 * call's arguments in parentheses, then the parameters;
 * VRQ_ROUNDED_INSTANCES(name) is the routine of one double x. */
#if VRQ_ROUNDED_HAS_FMA_INSTANCE
#define VRQ_ROUNDED_INSTANCES_OF(name, args, ...)                                                 \
    VRQ_ROUNDED_FMA_TARGET double name##_fma(__VA_ARGS__)                                         \
    {                                                                                             \
        return name##_eval<vrq::rounded::FmaArith> args;                                          \
    }                                                                                             \
    double name##_plain(__VA_ARGS__) { return name##_eval<vrq::rounded::PlainArith> args; }       \
    inline double name##_pick(bool fma, __VA_ARGS__) { return fma ? name##_fma args : name##_plain args; }
#else
#define VRQ_ROUNDED_INSTANCES_OF(name, args, ...)                                                 \
    double name##_plain(__VA_ARGS__) { return name##_eval<vrq::rounded::PlainArith> args; }       \
    inline double name##_pick(bool, __VA_ARGS__) { return name##_plain args; }
#endif
#define VRQ_ROUNDED_INSTANCES(name) VRQ_ROUNDED_INSTANCES_OF(name, (x), double x)

#endif

/* fp_guard: the compilation rules every kernel source needs for its bits.
 * Each kernel source includes this header before anything else, so what it
 * sets covers the whole file, in our build and in a copy of the sources
 * compiled with another project's flags.
 *
 * 1. No contraction.  A compiler may fuse a*b+c into one multiply-add with a
 *    single rounding wherever the target has the instruction (aarch64, x86-64
 *    with FMA): GCC does so by default in GNU mode (-std=gnu++20), Clang
 *    within an expression.  Every chain here is written as separately rounded
 *    operations, so contraction is switched off for the rest of the file,
 *    whatever the command line says: Clang is tested first because it also
 *    defines __GNUC__ and ignores GCC's optimize pragma.
 * 2. No fast math: reassociation, reciprocals or "no NaN" assumptions change
 *    results, so such a build is refused.
 * 3. A 64-bit target with SSE2-style double arithmetic.  32-bit x86 is
 *    refused: x87 evaluates in extended precision (FLT_EVAL_METHOD 2), and the
 *    exp/log slow paths need unsigned __int128, which 32-bit targets lack.
 */
#ifndef VRQWUERF_FP_GUARD_H
#define VRQWUERF_FP_GUARD_H

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif

#if defined(__FAST_MATH__)
#error "vrqwuerf must not be compiled with -ffast-math or -Ofast: results would change"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "vrqwuerf must not be compiled with -ffinite-math-only: NaN and infinity are handled"
#endif

#if defined(__i386__) || defined(_M_IX86)
#error "vrqwuerf does not support 32-bit x86: x87 extended precision and no unsigned __int128 would change results; build for x86-64"
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ == 2
#error "vrqwuerf needs double arithmetic evaluated in double; this build evaluates it in x87 extended precision (FLT_EVAL_METHOD 2): use SSE2 (-mfpmath=sse) on x86-64"
#endif
#if (defined(__GNUC__) || defined(__clang__)) && !defined(__SIZEOF_INT128__)
#error "vrqwuerf needs a 64-bit target with unsigned __int128 (x86-64, aarch64)"
#endif

#endif

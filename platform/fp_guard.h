/* Included by every kernel source: results are bit-exact only without
 * fast-math style transformations, so such a build is refused. */
#ifndef VRQWUERF_FP_GUARD_H
#define VRQWUERF_FP_GUARD_H
#if defined(__FAST_MATH__)
#error "vrqwuerf must not be compiled with -ffast-math or -Ofast: results would change"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "vrqwuerf must not be compiled with -ffinite-math-only: NaN and infinity are handled"
#endif
#endif

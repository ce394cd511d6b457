/* fp_mode: the floating-point mode rule that every boundary facing outside
 * callers applies (the module's entries, the array calls, the Python
 * ufunc loops).
 *
 * The kernel's bits assume the IEEE default mode: round to nearest (ties to
 * even), no flush-to-zero, no denormals-are-zero, every exception masked.
 * A caller's thread may run in another mode (programs built with fast math
 * set flush-to-zero; some hosts unmask exceptions or switch rounding).
 *
 *   On entry  (vrq_fp_enter): read the mode word; if its control bits differ
 *             from the default, write the default (the caller's flags kept).
 *   On exit   (vrq_fp_leave): read the word again; if it differs from the
 *             word saved on entry, write the saved word back, the caller's
 *             exception flags included, so the flags our arithmetic raised
 *             are dropped and the caller sees its own.
 *
 * Cost in the default mode: one read and one compare on entry, one read and
 * one compare on exit, and a write only when something changed: a flag our
 * arithmetic raised that the caller's word did not already hold (usually
 * inexact).  A caller that keeps its flags clear therefore pays the write on
 * every call whose arithmetic is inexact; one whose inexact flag is already
 * set (any thread that has rounded anything) does not.
 *
 * Ordering.  Compilers do not model the mode word as an input of floating-
 * point arithmetic, so arithmetic written next to the switch may be moved
 * across it.  The asm statements below are volatile with a memory clobber,
 * but that orders memory, not register arithmetic: the work between enter
 * and leave must be a call to a function that is not inlined
 * (VRQ_FP_BODY), and nothing before vrq_fp_enter may compute in floating
 * point (test a non-finite argument on its bits).
 *
 * x86-64 (GCC, Clang, mingw-w64): MXCSR.  Flags are bits 0-5, DAZ bit 6,
 * the exception masks bits 7-12, rounding bits 13-14, FTZ bit 15; the default
 * control is 0x1F80 (Intel SDM vol. 1, 10.2.3).  Double arithmetic on x86-64
 * runs on SSE, so the x87 control word plays no part.
 * aarch64: FPCR holds the controls (trap enables bits 8-12 and 15, FZ16 bit
 * 19, RMode bits 22-23, FZ bit 24, DN bit 25, AHP bit 26; all zero by
 * default) and FPSR the flags (Arm ARM, C5.2.8 and C5.2.9); both are saved
 * and restored.
 * Other architectures: the caller's mode is taken to be the default.
 *
 * Compiles as C11 and as C++.
 */
#ifndef VRQWUERF_PLATFORM_FP_MODE_H
#define VRQWUERF_PLATFORM_FP_MODE_H

#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define VRQ_FP_BODY __attribute__((noinline))
#else
#define VRQ_FP_BODY
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The caller's mode as read on entry. */
typedef struct vrq_fp_saved {
    uint32_t control; /* MXCSR on x86-64, FPCR on aarch64 */
    uint32_t status;  /* FPSR on aarch64; unused on x86-64 */
} vrq_fp_saved;

#if defined(__x86_64__) || defined(_M_X64)

#define VRQ_FP_CONTROL_MASK 0xFFC0u   /* DAZ, masks, rounding, FTZ */
#define VRQ_FP_CONTROL_DEFAULT 0x1F80u /* all masked, nearest, no FTZ/DAZ */

static inline uint32_t vrq_fp_read_mxcsr(void)
{
    uint32_t w;
    __asm__ __volatile__("stmxcsr %0" : "=m"(w) : : "memory");
    return w;
}

static inline void vrq_fp_write_mxcsr(uint32_t w)
{
    __asm__ __volatile__("ldmxcsr %0" : : "m"(w) : "memory");
}

static inline vrq_fp_saved vrq_fp_enter(void)
{
    vrq_fp_saved s;
    s.control = vrq_fp_read_mxcsr();
    s.status = 0;
    if ((s.control & VRQ_FP_CONTROL_MASK) != VRQ_FP_CONTROL_DEFAULT)
        vrq_fp_write_mxcsr((s.control & ~VRQ_FP_CONTROL_MASK) | VRQ_FP_CONTROL_DEFAULT);
    return s;
}

static inline void vrq_fp_leave(vrq_fp_saved s)
{
    if (vrq_fp_read_mxcsr() != s.control)
        vrq_fp_write_mxcsr(s.control);
}

#elif defined(__aarch64__)

#define VRQ_FP_CONTROL_MASK 0x07C89F00u /* traps, FZ16, RMode, FZ, DN, AHP */
#define VRQ_FP_CONTROL_DEFAULT 0u

static inline uint64_t vrq_fp_read_fpcr(void)
{
    uint64_t w;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(w) : : "memory");
    return w;
}

static inline uint64_t vrq_fp_read_fpsr(void)
{
    uint64_t w;
    __asm__ __volatile__("mrs %0, fpsr" : "=r"(w) : : "memory");
    return w;
}

static inline void vrq_fp_write_fpcr(uint64_t w)
{
    __asm__ __volatile__("msr fpcr, %0" : : "r"(w) : "memory");
}

static inline void vrq_fp_write_fpsr(uint64_t w)
{
    __asm__ __volatile__("msr fpsr, %0" : : "r"(w) : "memory");
}

static inline vrq_fp_saved vrq_fp_enter(void)
{
    vrq_fp_saved s;
    s.control = (uint32_t)vrq_fp_read_fpcr();
    s.status = (uint32_t)vrq_fp_read_fpsr();
    if ((s.control & VRQ_FP_CONTROL_MASK) != VRQ_FP_CONTROL_DEFAULT)
        vrq_fp_write_fpcr(s.control & ~VRQ_FP_CONTROL_MASK);
    return s;
}

static inline void vrq_fp_leave(vrq_fp_saved s)
{
    if ((uint32_t)vrq_fp_read_fpcr() != s.control)
        vrq_fp_write_fpcr(s.control);
    if ((uint32_t)vrq_fp_read_fpsr() != s.status)
        vrq_fp_write_fpsr(s.status);
}

#else

static inline vrq_fp_saved vrq_fp_enter(void)
{
    vrq_fp_saved s = {0u, 0u};
    return s;
}

static inline void vrq_fp_leave(vrq_fp_saved s) { (void)s; }

#endif

#ifdef __cplusplus
}
#endif

#endif

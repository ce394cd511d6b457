/* fp_mode: the floating-point mode rule that every boundary facing outside
 * callers applies (the module's entries, the array calls, the Python
 * ufunc loops), written once as VRQ_FP_IN_DEFAULT_MODE.
 *
 * The kernel's bits assume the IEEE default mode: round to nearest (ties to
 * even), no flush-to-zero, no denormals-are-zero, every exception masked.
 * A caller's thread may run in another mode (programs built with fast math
 * set flush-to-zero; some hosts unmask exceptions or switch rounding).
 *
 *   On entry (vrq_fp_enter): read the mode word; if its control bits differ
 *            from the default, write the default (the caller's flags kept).
 *   On exit  (vrq_fp_leave), in one of two forms:
 *     VRQ_FP_RESTORE_ALL (the array calls and the Python loops): read the
 *            word again; if it differs from the word saved on entry, write
 *            the saved word back, the caller's exception flags included, so
 *            the flags our arithmetic raised are dropped and the caller sees
 *            exactly its own mode and flags (numpy reads the flags after
 *            every loop and must see no floating-point error).
 *     VRQ_FP_RESTORE_SWITCHED (the module's entries, one value per call):
 *            nothing is read.  If the entry switched the mode, the saved
 *            word is written back, flags included; if the caller was in the
 *            default mode, the flags our arithmetic raised stay, as a math
 *            library's do: inexact and underflow only, never invalid,
 *            divide-by-zero or overflow for an argument whose result is
 *            finite (module_fp_mode_test checks this over the entry
 *            vectors).
 *
 * Cost in the default mode: VRQ_FP_RESTORE_ALL reads and compares on entry
 * and on exit, and writes when the body raised a flag the caller's word did
 * not already hold (usually inexact); VRQ_FP_RESTORE_SWITCHED reads once and
 * compares once.  The read after the body is the dear part: it waits for
 * every flag of the body's arithmetic (bench/perf/bench_fp_mode measures
 * both forms).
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
 * and restored.  VRQ_FP_RESTORE_SWITCHED reads FPSR only when it switches.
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

/* How vrq_fp_leave gives the caller its mode back (see above). */
typedef enum vrq_fp_restore {
    VRQ_FP_RESTORE_ALL = 0,     /* mode and flags exactly as on entry */
    VRQ_FP_RESTORE_SWITCHED = 1 /* the caller's word only if the mode was switched */
} vrq_fp_restore;

/* The caller's mode as read on entry. */
typedef struct vrq_fp_saved {
    uint32_t control; /* MXCSR on x86-64, FPCR on aarch64 */
    uint32_t status;  /* FPSR on aarch64 (read when needed); unused on x86-64 */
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

static inline int vrq_fp_switched(vrq_fp_saved s)
{
    return (s.control & VRQ_FP_CONTROL_MASK) != VRQ_FP_CONTROL_DEFAULT;
}

static inline vrq_fp_saved vrq_fp_enter(vrq_fp_restore form)
{
    (void)form;
    vrq_fp_saved s;
    s.control = vrq_fp_read_mxcsr();
    s.status = 0;
    if (vrq_fp_switched(s))
        vrq_fp_write_mxcsr((s.control & ~VRQ_FP_CONTROL_MASK) | VRQ_FP_CONTROL_DEFAULT);
    return s;
}

static inline void vrq_fp_leave(vrq_fp_saved s, vrq_fp_restore form)
{
    if (form == VRQ_FP_RESTORE_SWITCHED) {
        if (vrq_fp_switched(s))
            vrq_fp_write_mxcsr(s.control);
    } else if (vrq_fp_read_mxcsr() != s.control) {
        vrq_fp_write_mxcsr(s.control);
    }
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

static inline int vrq_fp_switched(vrq_fp_saved s)
{
    return (s.control & VRQ_FP_CONTROL_MASK) != VRQ_FP_CONTROL_DEFAULT;
}

static inline vrq_fp_saved vrq_fp_enter(vrq_fp_restore form)
{
    vrq_fp_saved s;
    s.control = (uint32_t)vrq_fp_read_fpcr();
    s.status = 0;
    const int switched = vrq_fp_switched(s);
    if (form == VRQ_FP_RESTORE_ALL || switched)
        s.status = (uint32_t)vrq_fp_read_fpsr();
    if (switched)
        vrq_fp_write_fpcr(s.control & ~VRQ_FP_CONTROL_MASK);
    return s;
}

static inline void vrq_fp_leave(vrq_fp_saved s, vrq_fp_restore form)
{
    if (form == VRQ_FP_RESTORE_SWITCHED) {
        if (vrq_fp_switched(s)) {
            vrq_fp_write_fpcr(s.control);
            vrq_fp_write_fpsr(s.status);
        }
        return;
    }
    if ((uint32_t)vrq_fp_read_fpcr() != s.control)
        vrq_fp_write_fpcr(s.control);
    if ((uint32_t)vrq_fp_read_fpsr() != s.status)
        vrq_fp_write_fpsr(s.status);
}

#else

static inline vrq_fp_saved vrq_fp_enter(vrq_fp_restore form)
{
    (void)form;
    vrq_fp_saved s = {0u, 0u};
    return s;
}

static inline void vrq_fp_leave(vrq_fp_saved s, vrq_fp_restore form)
{
    (void)s;
    (void)form;
}

#endif

/* Runs the statements `...` (calls of VRQ_FP_BODY functions, and
 * assignments of their results) in the IEEE default mode and gives the
 * caller its mode back in the given form, a VRQ_FP_RESTORE_* constant. */
#define VRQ_FP_IN_DEFAULT_MODE(form, ...)                                     \
    do {                                                                      \
        const vrq_fp_saved vrq_fp_caller_ = vrq_fp_enter(form);               \
        __VA_ARGS__;                                                          \
        vrq_fp_leave(vrq_fp_caller_, form);                                   \
    } while (0)

#ifdef __cplusplus
}
#endif

#endif

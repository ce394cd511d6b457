/* The public array calls: pick the target's routine, switch to the IEEE
 * default floating-point mode once (platform/fp_mode.h), run the routine in
 * a function that is not inlined, and give the caller its mode and flags
 * back exactly (VRQ_FP_RESTORE_ALL).  One entry per line of
 * batch/routines.h. */
#include "batch/batch_ops.h"
#include "platform/fp_mode.h"
#include <vrqwuerf/batch.h>

#include <type_traits>

namespace {

using vrq::batch::ops;

template <class R, class... A>
VRQ_FP_BODY R body(R (*f)(A...), A... a)
{
    return f(a...);
}

template <class R, class... A>
R run(R (*f)(A...), A... a)
{
    if constexpr (std::is_void_v<R>) {
        VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, body(f, a...));
    } else {
        R r;
        VRQ_FP_IN_DEFAULT_MODE(VRQ_FP_RESTORE_ALL, r = body(f, a...));
        return r;
    }
}

} // namespace

/* The entry of each shape of batch/routines.h: routine##_batch, declared
 * in <vrqwuerf/batch.h>; a declaration there of other parameters makes
 * these definitions conflict with it (C linkage), so the header and the
 * list cannot part. */
#define VRQ_ENTRY_Unary(key, routine)                                                              \
    void routine##_batch(const double *x, double *out, size_t n) { run(ops().key, x, out, n); }
#define VRQ_ENTRY_Binary(key, routine)                                                             \
    void routine##_batch(const double *a, const double *b, double *out, size_t n)                 \
    {                                                                                              \
        run(ops().key, a, b, out, n);                                                              \
    }
#define VRQ_ENTRY_Ternary(key, routine)                                                            \
    void routine##_batch(const double *a, const double *b, const double *c, double *out, size_t n) \
    {                                                                                              \
        run(ops().key, a, b, c, out, n);                                                           \
    }
#define VRQ_ENTRY_Counted(key, routine)                                                            \
    size_t routine##_batch(const double *x, double *out, size_t n) { return run(ops().key, x, out, n); }
#define VRQ_ENTRY_Tails(key, routine)                                                              \
    size_t routine##_batch(const double *x, double *lower, double *upper, double *density, size_t n) \
    {                                                                                              \
        return run(ops().key, x, lower, upper, density, n);                                        \
    }
#define VRQ_ENTRY(key, routine, shape, ...) VRQ_ENTRY_##shape(key, routine)

extern "C" {
VRQ_BATCH_ROUTINES(VRQ_ENTRY)
} // extern "C"

/* The records of vrq_batch_routines, in the table's order. */
namespace {

#define VRQ_RECORD_Unary(routine) VRQ_BATCH_UNARY, {.unary = routine##_batch}
#define VRQ_RECORD_Binary(routine) VRQ_BATCH_BINARY, {.binary = routine##_batch}
#define VRQ_RECORD_Ternary(routine) VRQ_BATCH_TERNARY, {.ternary = routine##_batch}
#define VRQ_RECORD_Counted(routine) VRQ_BATCH_COUNTED, {.counted = routine##_batch}
#define VRQ_RECORD_Tails(routine) VRQ_BATCH_TAILS, {.tails = routine##_batch}
#define VRQ_RECORD(key, routine, shape, ...) {#key, #routine, VRQ_RECORD_##shape(routine)},

constexpr VrqBatchRoutine kRecords[] = {VRQ_BATCH_ROUTINES(VRQ_RECORD)};

} // namespace

extern "C" const VrqBatchRoutine *vrq_batch_routines(size_t *count)
{
    *count = sizeof kRecords / sizeof kRecords[0];
    return kRecords;
}

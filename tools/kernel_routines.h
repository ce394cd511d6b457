// The kernel routines that `vrqwuerf kernel` can call, by their C names.
#pragma once

#include <cstddef>

namespace vrqcli {

struct KernelRoutine {
    const char *name;
    std::size_t inputs;  // number of double arguments
    std::size_t outputs; // number of double results
    bool has_status;     // returns an int status printed before the doubles
    // Calls the routine: in[inputs] -> out[outputs]; returns the int status
    // (0 for routines without one).
    int (*call)(const double *in, double *out);
    // The array interface's form of the routine over n calls: in[k] holds
    // the n k-th arguments, out[k] receives the n k-th results; returns how
    // many of the calls returned a non-zero status.  Null where
    // vrqwuerf/batch.h has no form of the routine.
    std::size_t (*batch)(const double *const *in, double *const *out, std::size_t n);
};

// The routines the tool calls that have no array form, X(routine, shape)
// with the shapes of batch/routines.h; the tool's list is that file's
// routines, then these.
#define VRQ_TOOL_SCALAR_ROUTINES(X)                                                                \
    X(nd_quantile_tail, Unary) X(nd_mills_cf, Counted) X(vrq_sqrt, Unary) X(vrq_half, Unary)

// The table of routines, ended by an entry whose name is null.
const KernelRoutine *kernel_routines();
const KernelRoutine *find_kernel_routine(const char *name);

} // namespace vrqcli

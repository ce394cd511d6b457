// The table of kernel routines reachable from `vrqwuerf kernel`: every
// routine of the array interface's list (batch/routines.h), called through
// its array form, then the routines without one (kernel_routines.h).
#include "tools/kernel_routines.h"

#include "batch/routines.h"
#include <vrqwuerf/batch.h>
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>
#include <vrqwuerf/rounded.h>

#include <cstring>

namespace vrqcli {

namespace {

using In = const double *const *;
using Out = double *const *;

// One call of a routine of each shape: in[inputs] -> out[outputs], the
// status (0 for the shapes without one).
template <double (*F)(double)>
int call(const double *in, double *out)
{
    out[0] = F(in[0]);
    return 0;
}

template <double (*F)(double, double)>
int call(const double *in, double *out)
{
    out[0] = F(in[0], in[1]);
    return 0;
}

template <double (*F)(double, double, double)>
int call(const double *in, double *out)
{
    out[0] = F(in[0], in[1], in[2]);
    return 0;
}

template <int (*F)(double, double *)>
int call(const double *in, double *out)
{
    return F(in[0], &out[0]);
}

template <int (*F)(double, double *, double *, double *)>
int call(const double *in, double *out)
{
    return F(in[0], &out[0], &out[1], &out[2]);
}

// The array form of each shape over n calls.
template <void (*F)(const double *, double *, std::size_t)>
std::size_t array(In in, Out out, std::size_t n)
{
    F(in[0], out[0], n);
    return 0;
}

template <void (*F)(const double *, const double *, double *, std::size_t)>
std::size_t array(In in, Out out, std::size_t n)
{
    F(in[0], in[1], out[0], n);
    return 0;
}

template <void (*F)(const double *, const double *, const double *, double *, std::size_t)>
std::size_t array(In in, Out out, std::size_t n)
{
    F(in[0], in[1], in[2], out[0], n);
    return 0;
}

template <std::size_t (*F)(const double *, double *, std::size_t)>
std::size_t array(In in, Out out, std::size_t n)
{
    return F(in[0], out[0], n);
}

template <std::size_t (*F)(const double *, double *, double *, double *, std::size_t)>
std::size_t array(In in, Out out, std::size_t n)
{
    return F(in[0], out[0], out[1], out[2], n);
}

// inputs, outputs and has_status of each shape.
#define VRQ_TOOL_SHAPE_Unary 1, 1, false
#define VRQ_TOOL_SHAPE_Binary 2, 1, false
#define VRQ_TOOL_SHAPE_Ternary 3, 1, false
#define VRQ_TOOL_SHAPE_Counted 1, 1, true
#define VRQ_TOOL_SHAPE_Tails 1, 3, true

#define VRQ_TOOL_ARRAY_ROUTINE(key, routine, shape, ...)                                          \
    {#routine, VRQ_TOOL_SHAPE_##shape, call<routine>, array<routine##_batch>},
#define VRQ_TOOL_SCALAR_ROUTINE(routine, shape) {#routine, VRQ_TOOL_SHAPE_##shape, call<routine>, nullptr},

const KernelRoutine kRoutines[] = {
    VRQ_BATCH_ROUTINES(VRQ_TOOL_ARRAY_ROUTINE) VRQ_TOOL_SCALAR_ROUTINES(VRQ_TOOL_SCALAR_ROUTINE)
    {nullptr, 0, 0, false, nullptr, nullptr},
};

} // namespace

const KernelRoutine *kernel_routines() { return kRoutines; }

const KernelRoutine *find_kernel_routine(const char *name)
{
    for (const KernelRoutine *r = kRoutines; r->name != nullptr; ++r)
        if (std::strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}

} // namespace vrqcli

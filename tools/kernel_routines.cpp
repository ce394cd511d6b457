// The table of kernel routines reachable from `vrqwuerf kernel`.
#include "tools/kernel_routines.h"

#include <vrqwuerf/batch.h>
#include <vrqwuerf/kernel.h>

#include <cstring>

namespace vrqcli {

namespace {

using In = const double *const *;
using Out = double *const *;

// A routine of one argument and one result, called once.
template <double (*F)(double)>
int call_one(const double *in, double *out)
{
    out[0] = F(in[0]);
    return 0;
}

// The array forms of routines of one, two and three arguments and one
// result.
template <void (*F)(const double *, double *, std::size_t)>
std::size_t one_to_one(In in, Out out, std::size_t n)
{
    F(in[0], out[0], n);
    return 0;
}

template <void (*F)(const double *, const double *, double *, std::size_t)>
std::size_t two_to_one(In in, Out out, std::size_t n)
{
    F(in[0], in[1], out[0], n);
    return 0;
}

template <void (*F)(const double *, const double *, const double *, double *, std::size_t)>
std::size_t three_to_one(In in, Out out, std::size_t n)
{
    F(in[0], in[1], in[2], out[0], n);
    return 0;
}

const KernelRoutine kRoutines[] = {
    {"nd_erf", 1, 1, false, call_one<nd_erf>, one_to_one<nd_erf_batch>},
    {"nd_erfc", 1, 1, false, call_one<nd_erfc>, one_to_one<nd_erfc_batch>},
    {"nd_cdf", 1, 1, false, call_one<nd_cdf>, one_to_one<nd_cdf_batch>},
    {"nd_quantile", 1, 1, false, call_one<nd_quantile>, one_to_one<nd_quantile_batch>},
    {"nd_quantile_tail", 1, 1, false, call_one<nd_quantile_tail>, nullptr},
    {"nd_log_tails", 1, 3, true,
     [](const double *in, double *out) { return nd_log_tails(in[0], &out[0], &out[1], &out[2]); },
     [](In in, Out out, std::size_t n) { return nd_log_tails_batch(in[0], out[0], out[1], out[2], n); }},
    {"nd_mills", 1, 1, true, [](const double *in, double *out) { return nd_mills(in[0], &out[0]); },
     [](In in, Out out, std::size_t n) { return nd_mills_batch(in[0], out[0], n); }},
    {"nd_mills_cf", 1, 1, true,
     [](const double *in, double *out) { return nd_mills_cf(in[0], &out[0]); }, nullptr},
    {"nd_log1p", 1, 1, false, call_one<nd_log1p>, one_to_one<nd_log1p_batch>},
    {"nd_pdf", 1, 1, false, call_one<nd_pdf>, one_to_one<nd_pdf_batch>},
    {"nd_log_pdf", 1, 1, false, call_one<nd_log_pdf>, one_to_one<nd_log_pdf_batch>},
    {"nd_quantile_log", 1, 1, false, call_one<nd_quantile_log>, one_to_one<nd_quantile_log_batch>},
    {"nd_cdf_diff", 3, 1, false,
     [](const double *in, double *out) { out[0] = nd_cdf_diff(in[0], in[1], in[2]); return 0; },
     three_to_one<nd_cdf_diff_batch>},
    {"nd_logsumexp", 2, 1, false,
     [](const double *in, double *out) { out[0] = nd_logsumexp(in[0], in[1]); return 0; },
     two_to_one<nd_logsumexp_batch>},
    {"ig_cdf", 2, 1, false, [](const double *in, double *out) { out[0] = ig_cdf(in[0], in[1]); return 0; },
     two_to_one<ig_cdf_batch>},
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

// The table of kernel routines reachable from `vrqwuerf kernel`.
#include "tools/kernel_routines.h"

#include <vrqwuerf/kernel.h>

#include <cstring>

namespace vrqcli {

namespace {

const KernelRoutine kRoutines[] = {
    {"nd_erf", 1, 1, false, [](const double *in, double *out) { out[0] = nd_erf(in[0]); return 0; }},
    {"nd_erfc", 1, 1, false, [](const double *in, double *out) { out[0] = nd_erfc(in[0]); return 0; }},
    {"nd_cdf", 1, 1, false, [](const double *in, double *out) { out[0] = nd_cdf(in[0]); return 0; }},
    {"nd_quantile", 1, 1, false,
     [](const double *in, double *out) { out[0] = nd_quantile(in[0]); return 0; }},
    {"nd_quantile_tail", 1, 1, false,
     [](const double *in, double *out) { out[0] = nd_quantile_tail(in[0]); return 0; }},
    {"nd_log_tails", 1, 3, true,
     [](const double *in, double *out) { return nd_log_tails(in[0], &out[0], &out[1], &out[2]); }},
    {"nd_mills", 1, 1, true, [](const double *in, double *out) { return nd_mills(in[0], &out[0]); }},
    {"nd_mills_cf", 1, 1, true,
     [](const double *in, double *out) { return nd_mills_cf(in[0], &out[0]); }},
    {"nd_log1p", 1, 1, false, [](const double *in, double *out) { out[0] = nd_log1p(in[0]); return 0; }},
    {"nd_pdf", 1, 1, false, [](const double *in, double *out) { out[0] = nd_pdf(in[0]); return 0; }},
    {"nd_log_pdf", 1, 1, false,
     [](const double *in, double *out) { out[0] = nd_log_pdf(in[0]); return 0; }},
    {"nd_quantile_log", 1, 1, false,
     [](const double *in, double *out) { out[0] = nd_quantile_log(in[0]); return 0; }},
    {"nd_cdf_diff", 3, 1, false,
     [](const double *in, double *out) { out[0] = nd_cdf_diff(in[0], in[1], in[2]); return 0; }},
    {"nd_logsumexp", 2, 1, false,
     [](const double *in, double *out) { out[0] = nd_logsumexp(in[0], in[1]); return 0; }},
    {"ig_cdf", 2, 1, false, [](const double *in, double *out) { out[0] = ig_cdf(in[0], in[1]); return 0; }},
    {nullptr, 0, 0, false, nullptr},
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

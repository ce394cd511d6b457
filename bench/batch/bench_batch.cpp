// bench_batch: the array calls against the scalar loop over the same
// routine, on the same 4096-element arrays in the same run, with glibc and
// R's math library as scalar loops beside them.  The target is the one the
// array library chose (force one with VRQWUERF_ISA=NAME); the benchmark
// names carry the argument range and the contender, the label the target.
// Times are per element (items per second = elements).
//
//   VRQWUERF_ISA=avx2 bench_batch --benchmark_repetitions=5
//
// scripts/bench-batch runs it once per target and writes the table.
#include "peers.h"

#include <vrqwuerf/batch.h>
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kArray = 4096;

// Arguments: u uniform in [0, 1) mapped by f.
template <class F>
std::vector<double> make_args(std::uint64_t seed, F f)
{
    std::mt19937_64 rng(seed);
    std::vector<double> v(kArray);
    for (double &x : v)
        x = f(static_cast<double>(rng() >> 11) * 0x1p-53);
    return v;
}

using Array = void (*)(const double *, double *, std::size_t);
using Scalar = double (*)(double);

void run_array(benchmark::State &state, const std::vector<double> &x, Array f)
{
    std::vector<double> out(x.size());
    for (auto _ : state) {
        f(x.data(), out.data(), x.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * x.size()));
    state.SetLabel(vrq_batch_target());
}

void run_scalar(benchmark::State &state, const std::vector<double> &x, Scalar f)
{
    std::vector<double> out(x.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < x.size(); ++i)
            out[i] = f(x[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * x.size()));
    state.SetLabel(vrq_batch_target());
}

double glibc_exp(double x) { return std::exp(x); }
double glibc_log(double x) { return std::log(x); }
double glibc_log1p(double x) { return std::log1p(x); }

// The routines with a status or several outputs as one-output calls: the
// Mills ratio, and ln Phi(x) from the log tails (the other two outputs go
// to scratch arrays of the benchmark's length).
double mills_scalar(double x)
{
    double m;
    nd_mills(x, &m);
    return m;
}
void mills_array(const double *x, double *out, std::size_t n) { nd_mills_batch(x, out, n); }
double log_tails_scalar(double x)
{
    double lower, upper, density;
    nd_log_tails(x, &lower, &upper, &density);
    return lower;
}
void log_tails_array(const double *x, double *out, std::size_t n)
{
    static std::vector<double> upper(kArray), density(kArray);
    nd_log_tails_batch(x, out, upper.data(), density.data(), n);
}

struct Case {
    const char *routine;
    const char *range;
    std::vector<double> args;
    Array array;
    Scalar scalar;
    std::vector<std::pair<const char *, Scalar>> peers;
};

std::vector<Case> &cases()
{
    static std::vector<Case> c;
    return c;
}

void register_all()
{
    using namespace vrqpeer;
    const auto central = make_args(1, [](double u) { return -2.0 + 4.0 * u; });
    const auto lower = make_args(2, [](double u) { return -37.5 + 29.5 * u; });
    const auto p_mid = make_args(3, [](double u) { return 0.02 + 0.96 * u; });
    const auto p_tiny = make_args(4, [](double u) { return std::exp(std::log(1e-300) + u * (std::log(1e-16) - std::log(1e-300))); });
    const auto wide = make_args(5, [](double u) { return -700.0 + 1400.0 * u; });
    const auto positive = make_args(6, [](double u) { return std::exp(-700.0 + 1400.0 * u); });
    const auto mills_cf = make_args(7, [](double u) { return 5.0 + 33.0 * u; });
    const auto tails = make_args(8, [](double u) { return -38.0 + 76.0 * u; });
    const auto small = make_args(9, [](double u) { return -0.5 + u; });
    auto &c = cases();
    c.push_back({"erf", "|x| < 2", central, nd_erf_batch, nd_erf, {{"glibc", glibc_erf}}});
    c.push_back({"erfc", "|x| < 2", central, nd_erfc_batch, nd_erfc, {{"glibc", glibc_erfc}}});
    c.push_back({"cdf", "|x| < 2", central, nd_cdf_batch, nd_cdf, {{"glibc", glibc_cdf}, {"R", r_cdf}}});
    c.push_back({"cdf", "(-37.5, -8)", lower, nd_cdf_batch, nd_cdf, {{"glibc", glibc_cdf}, {"R", r_cdf}}});
    c.push_back({"quantile", "[0.02, 0.98]", p_mid, nd_quantile_batch, nd_quantile, {{"R", r_quantile}}});
    c.push_back({"quantile", "[1e-300, 1e-16]", p_tiny, nd_quantile_batch, nd_quantile, {{"R", r_quantile}}});
    c.push_back({"exp", "(-700, 700)", wide, cr_exp_batch, cr_exp, {{"glibc", glibc_exp}}});
    c.push_back({"log", "e^(-700, 700)", positive, cr_log_batch, cr_log, {{"glibc", glibc_log}}});
    c.push_back({"mills", "[5, 38)", mills_cf, mills_array, mills_scalar, {}});
    c.push_back({"log_tails", "(-38, 38)", tails, log_tails_array, log_tails_scalar, {}});
    c.push_back({"log1p", "(-0.5, 0.5)", small, nd_log1p_batch, nd_log1p, {{"glibc", glibc_log1p}}});
    for (const Case &k : c) {
        const std::string base = std::string(k.routine) + " " + k.range + "/";
        benchmark::RegisterBenchmark((base + "array").c_str(), [&k](benchmark::State &s) { run_array(s, k.args, k.array); });
        benchmark::RegisterBenchmark((base + "scalar loop").c_str(), [&k](benchmark::State &s) { run_scalar(s, k.args, k.scalar); });
        for (const auto &p : k.peers) {
            const Scalar f = p.second;
            benchmark::RegisterBenchmark((base + p.first).c_str(), [&k, f](benchmark::State &s) { run_scalar(s, k.args, f); });
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

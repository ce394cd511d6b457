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
#include <vrqwuerf/rounded.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Common length of the argument arrays. log_tails_array sizes its scratch buffers by it too, so a
// case with longer arrays would make that call write past their ends.
constexpr std::size_t kArray = 4096;

// Arguments: u uniform in [0, 1) mapped by f.
template <class F>
std::vector<double> make_args(std::uint64_t seed, F f)
{
    // The seed alone fixes the sequence, so the array call, the scalar loop and the peers of a
    // case see the same arguments, and so does a later run.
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
    // Allocated before the timed loop, so the iterations measure the call and not the allocation.
    std::vector<double> out(x.size());
    for (auto _ : state) {
        f(x.data(), out.data(), x.size());
        // This lets the buffer's address escape, and ClobberMemory then makes the compiler assume
        // the buffer is read. Without the pair it could drop stores whose results nobody uses.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // An item is one element, not one call: 1000 iterations over 4096 elements count as 4,096,000
    // items. This makes the rates of array calls and scalar loops comparable.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * x.size()));
    state.SetLabel(vrq_batch_target());
}

// Times one call through the function pointer per element, for the library's own scalar routine
// and for the peers alike. Buffer and barriers match run_array, so the difference between two rows
// comes from the calls and the loop.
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
    // The scalar rows carry the array library's target as well, so that rows of one run can be
    // matched with each other.
    state.SetLabel(vrq_batch_target());
}

// std::exp, std::log and std::log1p are overloaded. These wrappers give each a single double
// version whose address fits Scalar.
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
    // All three outputs are computed although only lower is returned, as in the array version, so
    // both are timed on the same work.
    double lower, upper, density;
    nd_log_tails(x, &lower, &upper, &density);
    return lower;
}
void log_tails_array(const double *x, double *out, std::size_t n)
{
    // Static, so the buffers are allocated on the first call and not in every timed iteration.
    // They hold kArray elements, so n must not exceed that, and calls running at the same time
    // would share them.
    static std::vector<double> upper(kArray), density(kArray);
    nd_log_tails_batch(x, out, upper.data(), density.data(), n);
}

// The routines of two or three arguments: the array call and the scalar
// loop on the same argument arrays (a third array is ignored by the
// two-argument routines).
using Array3 = void (*)(const double *, const double *, const double *, double *, std::size_t);
using Scalar3 = double (*)(double, double, double);

void logsumexp_array(const double *a, const double *b, const double *, double *out, std::size_t n)
{
    nd_logsumexp_batch(a, b, out, n);
}
double logsumexp_scalar(double a, double b, double) { return nd_logsumexp(a, b); }
void ig_cdf_array(const double *a, const double *b, const double *, double *out, std::size_t n)
{
    ig_cdf_batch(a, b, out, n);
}
double ig_cdf_scalar(double a, double b, double) { return ig_cdf(a, b); }

// The three vectors must have equal length: the runners take the element count from a alone.
struct Args3 {
    std::vector<double> a, b, c;
};

void run_array3(benchmark::State &state, const Args3 &x, Array3 f)
{
    std::vector<double> out(x.a.size());
    for (auto _ : state) {
        f(x.a.data(), x.b.data(), x.c.data(), out.data(), x.a.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * x.a.size()));
    state.SetLabel(vrq_batch_target());
}

// Reads c[i] for every element even when f ignores it, so c needs its full length for two-argument
// routines too.
void run_scalar3(benchmark::State &state, const Args3 &x, Scalar3 f)
{
    std::vector<double> out(x.a.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < x.a.size(); ++i)
            out[i] = f(x.a[i], x.b[i], x.c[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * x.a.size()));
    state.SetLabel(vrq_batch_target());
}

struct Case3 {
    const char *routine;
    const char *range;
    Args3 args;
    Array3 array;
    Scalar3 scalar;
};

// The registered benchmarks keep references to the elements, so the table is a static that
// outlives register_all. It must not grow once registration has begun.
std::vector<Case3> &cases3()
{
    static std::vector<Case3> c;
    return c;
}

// range is only text for the benchmark name. Nothing checks it against args, so the two have to be
// changed together.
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

// Fills both tables completely, then registers. A push_back after registration could move the
// elements and leave the lambdas with dangling references, which is also why this may run only
// once.
void register_all()
{
    using namespace vrqpeer;
    const auto central = make_args(1, [](double u) { return -2.0 + 4.0 * u; });
    // The lower end keeps Phi in the normal range: Phi(-37.5) is about 4.6e-308, just above the
    // smallest normal double.
    const auto lower = make_args(2, [](double u) { return -37.5 + 29.5 * u; });
    const auto p_mid = make_args(3, [](double u) { return 0.02 + 0.96 * u; });
    // Uniform in the logarithm, so each decade gets an equal share: u = 0.5 gives 1e-158. With p
    // itself uniform, about nine in ten values would fall between 1e-17 and 1e-16.
    const auto p_tiny = make_args(4, [](double u) { return std::exp(std::log(1e-300) + u * (std::log(1e-16) - std::log(1e-300))); });
    // Within these bounds e^x neither overflows nor becomes subnormal; the limits are near 709.8
    // and -708.4.
    const auto wide = make_args(5, [](double u) { return -700.0 + 1400.0 * u; });
    const auto positive = make_args(6, [](double u) { return std::exp(-700.0 + 1400.0 * u); });
    const auto mills_cf = make_args(7, [](double u) { return 5.0 + 33.0 * u; });
    const auto tails = make_args(8, [](double u) { return -38.0 + 76.0 * u; });
    const auto small = make_args(9, [](double u) { return -0.5 + u; });
    auto &c = cases();
    c.push_back({"erf", "|x| < 2", central, nd_erf_batch, nd_erf, {{"glibc", glibc_erf}}});
    // the small branch alone (no exponential)
    c.push_back({"erf", "|x| < 0.45", make_args(23, [](double u) { return -0.45 + 0.9 * u; }), nd_erf_batch, nd_erf,
                 {{"glibc", glibc_erf}}});
    c.push_back({"erfc", "|x| < 2", central, nd_erfc_batch, nd_erfc, {{"glibc", glibc_erfc}}});
    c.push_back({"cdf", "|x| < 2", central, nd_cdf_batch, nd_cdf, {{"glibc", glibc_cdf}, {"R", r_cdf}}});
    c.push_back({"cdf", "(-37.5, -8)", lower, nd_cdf_batch, nd_cdf, {{"glibc", glibc_cdf}, {"R", r_cdf}}});
    c.push_back({"quantile", "[0.02, 0.98]", p_mid, nd_quantile_batch, nd_quantile, {{"R", r_quantile}}});
    c.push_back({"quantile", "[1e-300, 1e-16]", p_tiny, nd_quantile_batch, nd_quantile, {{"R", r_quantile}}});
    // quantile_log: L = ln p for p in [0.02, 0.98] (the centre and the
    // upper region), -L log-uniform in [37, 1e5] (the lower region, fits and
    // asymptotic start) and in [1e-300, 1e-10] (the upper region near 0).
    const auto log_uniform = [](double lo, double hi) {
        // lo and hi are captured by value because they are parameters of the outer lambda and gone
        // when the inner one runs. The result is negative: for (37, 1e5), u = 0 gives -37, u = 0.5
        // about -1923, and u near 1 almost -1e5.
        return [lo, hi](double u) { return -std::exp(std::log(lo) + u * (std::log(hi) - std::log(lo))); };
    };
    c.push_back({"quantile_log", "ln [0.02, 0.98]", make_args(20, [](double u) { return std::log(0.02 + 0.96 * u); }),
                 nd_quantile_log_batch, nd_quantile_log, {{"R", r_quantile_log}}});
    // At L = -37, p is about 8.5e-17; towards -1e5 it is far below the smallest double, so these
    // arguments exist only as logarithms.
    c.push_back({"quantile_log", "[-1e5, -37]", make_args(21, log_uniform(37.0, 1e5)), nd_quantile_log_batch,
                 nd_quantile_log, {{"R", r_quantile_log}}});
    c.push_back({"quantile_log", "[-1e-10, -1e-300]", make_args(22, log_uniform(1e-300, 1e-10)),
                 nd_quantile_log_batch, nd_quantile_log, {{"R", r_quantile_log}}});
    c.push_back({"exp", "(-700, 700)", wide, vrq_exp_batch, vrq_exp, {{"glibc", glibc_exp}}});
    c.push_back({"log", "e^(-700, 700)", positive, vrq_log_batch, vrq_log, {{"glibc", glibc_log}}});
    // An empty peer list leaves just the array and scalar loop rows.
    c.push_back({"mills", "[5, 38)", mills_cf, mills_array, mills_scalar, {}});
    c.push_back({"log_tails", "(-38, 38)", tails, log_tails_array, log_tails_scalar, {}});
    c.push_back({"log1p", "(-0.5, 0.5)", small, nd_log1p_batch, nd_log1p, {{"glibc", glibc_log1p}}});
    c.push_back({"pdf", "|x| < 8", make_args(10, [](double u) { return -8.0 + 16.0 * u; }), nd_pdf_batch, nd_pdf, {}});
    c.push_back({"log_pdf", "|x| < 8", make_args(11, [](double u) { return -8.0 + 16.0 * u; }), nd_log_pdf_batch, nd_log_pdf, {}});
    // the correctly rounded family (lanes of the scalar fast paths)
    c.push_back({"vrq_norm_pdf", "|x| < 8", make_args(24, [](double u) { return -8.0 + 16.0 * u; }),
                 vrq_norm_pdf_batch, vrq_norm_pdf, {}});
    c.push_back({"vrq_norm_log_pdf", "|x| < 8", make_args(25, [](double u) { return -8.0 + 16.0 * u; }),
                 vrq_norm_log_pdf_batch, vrq_norm_log_pdf, {}});
    c.push_back({"vrq_erf", "|x| < 2", central, vrq_erf_batch, vrq_erf, {{"glibc", glibc_erf}}});
    c.push_back({"vrq_erf", "|x| < 6", make_args(26, [](double u) { return -6.0 + 12.0 * u; }), vrq_erf_batch, vrq_erf,
                 {{"glibc", glibc_erf}}});
    c.push_back({"vrq_erfc", "|x| < 2", central, vrq_erfc_batch, vrq_erfc, {{"glibc", glibc_erfc}}});
    c.push_back({"vrq_erfc", "[2, 26)", make_args(28, [](double u) { return 2.0 + 24.0 * u; }), vrq_erfc_batch,
                 vrq_erfc, {{"glibc", glibc_erfc}}});
    c.push_back({"vrq_norm_cdf", "|x| < 2", central, vrq_norm_cdf_batch, vrq_norm_cdf, {{"R", r_cdf}}});
    c.push_back({"vrq_norm_cdf", "(-37.5, -2]", make_args(29, [](double u) { return -37.5 + 35.5 * u; }),
                 vrq_norm_cdf_batch, vrq_norm_cdf, {{"R", r_cdf}}});
    c.push_back({"vrq_norm_sf", "|x| < 2", central, vrq_norm_sf_batch, vrq_norm_sf, {}});
    c.push_back({"vrq_erf", "|x| < 0.125", make_args(27, [](double u) { return -0.125 + 0.25 * u; }), vrq_erf_batch,
                 vrq_erf, {{"glibc", glibc_erf}}});

    // cdf_diff: pairs at least 1e-4 apart (the difference of two Phi), and
    // pairs h in (1e-8, 1e-5) apart (the series); b in (-6, 6).
    auto &c3 = cases3();
    {
        Args3 far{make_args(12, [](double u) { return -6.0 + 12.0 * u; }), {}, {}};
        const auto gap = make_args(13, [](double u) { return 1e-4 + 2.0 * u; });
        Args3 close{make_args(14, [](double u) { return -6.0 + 12.0 * u; }), {}, {}};
        const auto step = make_args(15, [](double u) { return std::exp(std::log(1e-8) + u * (std::log(1e-5) - std::log(1e-8))); });
        for (std::size_t i = 0; i < kArray; ++i) {
            // b lies below a by 1e-4 to about 2, so it can go down to about -8 while a stays in
            // [-6, 6).
            far.b.push_back(far.a[i] - gap[i]);
            far.c.push_back(gap[i]);
            // The generated value becomes b and must be saved before the next line overwrites a
            // with b + step.
            close.b.push_back(close.a[i]);
            close.a[i] = close.b[i] + step[i];
            // Taken from the stored a and b, not from step: the sum was rounded, and near 3, where
            // doubles are 4.4e-16 apart, that can shift a gap of 1e-8 by about 2e-8 of its size.
            close.c.push_back(close.a[i] - close.b[i]);
        }
        c3.push_back({"cdf_diff", "|a - b| >= 1e-4", far, nd_cdf_diff_batch, nd_cdf_diff});
        c3.push_back({"cdf_diff", "h in (1e-8, 1e-5)", close, nd_cdf_diff_batch, nd_cdf_diff});
    }
    // The zero-filled third array is there for the runners, which index or pass c for every
    // routine.
    c3.push_back({"logsumexp", "(-20, 20)^2",
                  {make_args(16, [](double u) { return -20.0 + 40.0 * u; }),
                   make_args(17, [](double u) { return -20.0 + 40.0 * u; }), std::vector<double>(kArray)},
                  logsumexp_array, logsumexp_scalar});
    // Both are log-uniform: u = 0.5 gives a = 1 and b about 3.16.
    c3.push_back({"ig_cdf", "a in [0.1, 10], b in [0.1, 100]",
                  {make_args(18, [](double u) { return std::exp(std::log(0.1) + u * std::log(100.0)); }),
                   make_args(19, [](double u) { return std::exp(std::log(0.1) + u * std::log(1000.0)); }),
                   std::vector<double>(kArray)},
                  ig_cdf_array, ig_cdf_scalar});
    for (const Case3 &k : c3) {
        const std::string base = std::string(k.routine) + " " + k.range + "/";
        // k refers to the table element itself, so the captured reference stays valid after the
        // loop ends.
        benchmark::RegisterBenchmark((base + "array").c_str(), [&k](benchmark::State &s) { run_array3(s, k.args, k.array); });
        benchmark::RegisterBenchmark((base + "scalar loop").c_str(), [&k](benchmark::State &s) { run_scalar3(s, k.args, k.scalar); });
    }
    for (const Case &k : c) {
        const std::string base = std::string(k.routine) + " " + k.range + "/";
        benchmark::RegisterBenchmark((base + "array").c_str(), [&k](benchmark::State &s) { run_array(s, k.args, k.array); });
        benchmark::RegisterBenchmark((base + "scalar loop").c_str(), [&k](benchmark::State &s) { run_scalar(s, k.args, k.scalar); });
        for (const auto &p : k.peers) {
            // Copied and captured by value, since this local ends with the loop pass, long before
            // the benchmark runs.
            const Scalar f = p.second;
            benchmark::RegisterBenchmark((base + p.first).c_str(), [&k, f](benchmark::State &s) { run_scalar(s, k.args, f); });
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Registration has to come before RunSpecifiedBenchmarks, which runs only what is registered
    // by then. Initialize takes the library's flags, such as the repetitions, out of argv; other
    // arguments are ignored.
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// bench_rounded: speed of the rounded family's vrq_norm_pdf,
// vrq_norm_log_pdf, vrq_erf, vrq_erfc, vrq_norm_cdf and vrq_norm_log_cdf
// against the kernel's nd_pdf, nd_log_pdf, nd_erf, nd_erfc, nd_cdf and
// nd_log_tails (its ln Phi, one call giving both log tails and the log
// density); vrq_norm_quantile and vrq_erfinv against nd_quantile
// (vrq_erfinv(y) beside nd_quantile at p = (1 + y)/2, the same quantile up
// to the factor sqrt 2); of the location/scale forms vrq_dnorm, vrq_pnorm
// (with and without log_p) against the standard routines at the rounded z,
// and vrq_qnorm against mu + sigma nd_quantile(p); vrq_norm_quantile_log
// against nd_quantile_log, and vrq_qnorm with log_p against mu + sigma
// nd_quantile_log(L).
//
// Every contender runs over the same array of 1024 arguments per mix (fixed
// seeds), each result kept alive with DoNotOptimize: the figure is the
// throughput of independent calls, per call.  The benchmarks are repeated
// (10 times unless --benchmark_repetitions says otherwise) in random
// interleaved order, and the ratio vrq / nd of each mix is printed from the
// medians (CPU time).  The process runs the instances with fused
// multiply-add where the CPU has them; VRQWUERF_ROUNDED_FMA=0 in the
// environment measures the instances without (the first line printed says
// which ran).  For figures, run it pinned (taskset -c 1) several times,
// alternating the two settings.
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/rounded.h>

#include "support/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" int vrq_rounded_uses_fma(void);

namespace {

constexpr std::size_t kArgs = 1024;

std::vector<double> make(std::uint64_t seed, double a, double b)
{
    vrqtest::Rng g(seed);
    std::vector<double> v(kArgs);
    for (double &x : v)
        x = g.uniform(a, b);
    return v;
}

// p = 2^e (1 + u), e uniform in [lo, hi].
std::vector<double> make_log(std::uint64_t seed, int lo, int hi)
{
    vrqtest::Rng g(seed);
    std::vector<double> v(kArgs);
    for (double &x : v) {
        const int e = static_cast<int>(g.integer(lo, hi));
        x = std::ldexp(1.0 + g.u01(), e);
    }
    return v;
}

std::vector<double> half_plus_half(const std::vector<double> &y)
{
    std::vector<double> v(y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        v[i] = 0.5 + 0.5 * y[i];
    return v;
}

struct Mix {
    const char *name;
    std::vector<double> args;
};

const std::vector<Mix> &mixes()
{
    static const std::vector<Mix> m = {
        {"x in [-2, 2]", make(31, -2.0, 2.0)},
        {"x in [-37.5, -2]", make(32, -37.5, -2.0)},
        {"x in [-38.5, 38.5]", make(33, -38.5, 38.5)},
    };
    return m;
}

// vrq_erf and nd_erf: central, and over the whole range where erf is not 1.
const std::vector<Mix> &erf_mixes()
{
    static const std::vector<Mix> m = {
        {"x in [-2, 2]", make(34, -2.0, 2.0)},
        {"x in [-6, 6]", make(35, -6.0, 6.0)},
    };
    return m;
}

// vrq_erfc and nd_erfc: central and the tail.
const std::vector<Mix> &erfc_mixes()
{
    static const std::vector<Mix> m = {
        {"x in [-2, 2]", make(36, -2.0, 2.0)},
        {"x in [2, 26]", make(37, 2.0, 26.0)},
    };
    return m;
}

// vrq_norm_cdf and nd_cdf: central and the lower tail.
const std::vector<Mix> &cdf_mixes()
{
    static const std::vector<Mix> m = {
        {"x in [-2, 2]", make(38, -2.0, 2.0)},
        {"x in [-37.5, -2]", make(39, -37.5, -2.0)},
    };
    return m;
}

// vrq_norm_log_cdf and nd_log_tails: central and the lower tail.
const std::vector<Mix> &log_cdf_mixes()
{
    static const std::vector<Mix> m = {
        {"x in [-2, 2]", make(40, -2.0, 2.0)},
        {"x in [-37.5, -2]", make(41, -37.5, -2.0)},
    };
    return m;
}

// vrq_norm_quantile and nd_quantile: central and the lower tail below 1e-16.
const std::vector<Mix> &quantile_mixes()
{
    static const std::vector<Mix> m = {
        {"p in [0.02, 0.98]", make(40, 0.02, 0.98)},
        {"p in [2^-1074, 2^-54]", make_log(41, -1074, -55)},
    };
    return m;
}

// nd_log_tails as a routine of one result: ln Phi(x).
double nd_log_lower(double x)
{
    double lower, upper, density;
    (void)nd_log_tails(x, &lower, &upper, &density);
    return lower;
}

// vrq_erfinv on |y| < 0.9, and nd_quantile at p = (1 + y)/2.
const std::vector<double> &erfinv_args()
{
    static const std::vector<double> v = make(42, -0.9, 0.9);
    return v;
}
const std::vector<double> &erfinv_peer_args()
{
    static const std::vector<double> v = half_plus_half(erfinv_args());
    return v;
}

// The location/scale forms at mu = 0.3, sigma = 1.7 against the standard
// routines at the rounded z = (x - mu)/sigma (what a caller who divides
// first gets, without the exact standardisation); the quantile against
// mu + sigma nd_quantile(p).
constexpr double kMu = 0.3, kSigma = 1.7;
double dnorm_ls(double x) { return vrq_dnorm(x, kMu, kSigma, 0); }
double dnorm_rz(double x) { return vrq_norm_pdf((x - kMu) / kSigma) / kSigma; }
double dnorm_log_ls(double x) { return vrq_dnorm(x, kMu, kSigma, 1); }
double dnorm_log_rz(double x) { return vrq_norm_log_pdf((x - kMu) / kSigma) - 0.5306282510621704; /* ln 1.7 */ }
double pnorm_ls(double x) { return vrq_pnorm(x, kMu, kSigma, 1, 0); }
double pnorm_rz(double x) { return vrq_norm_cdf((x - kMu) / kSigma); }
double pnorm_log_ls(double x) { return vrq_pnorm(x, kMu, kSigma, 1, 1); }
double pnorm_log_rz(double x) { return vrq_norm_log_cdf((x - kMu) / kSigma); }
double qnorm_ls(double p) { return vrq_qnorm(p, kMu, kSigma, 1, 0); }
double qnorm_nd(double p) { return kMu + kSigma * nd_quantile(p); }

const std::vector<Mix> &loc_scale_mixes()
{
    static const std::vector<Mix> m = {
        {"z in [-2, 2]", make(40, kMu - 2.0 * kSigma, kMu + 2.0 * kSigma)},
        {"z in [-37.5, -2]", make(41, kMu - 37.5 * kSigma, kMu - 2.0 * kSigma)},
    };
    return m;
}

const std::vector<Mix> &qnorm_mixes()
{
    static const std::vector<Mix> m = {
        {"p in (0, 1)", make(42, 0x1p-30, 1.0 - 0x1p-30)},
        {"p in [1e-300, 1e-10]", make(43, 1e-300, 1e-10)},
    };
    return m;
}

// -|L| log-uniform in [a, b] (0 < a < b).
std::vector<double> make_neg_log(std::uint64_t seed, double a, double b)
{
    vrqtest::Rng g(seed);
    std::vector<double> v(kArgs);
    const double la = std::log(a), lb = std::log(b);
    for (double &x : v)
        x = -std::exp(g.uniform(la, lb));
    return v;
}

// vrq_norm_quantile_log and nd_quantile_log: above the median, below it,
// and the far tail (|L| log-uniform in each).
const std::vector<Mix> &qlog_mixes()
{
    static const std::vector<Mix> m = {
        {"L in [-0.7, -1e-10]", make_neg_log(40, 1e-10, 0.7)},
        {"L in [-700, -0.7]", make_neg_log(41, 0.7, 700.0)},
        {"L in [-1e300, -700]", make_neg_log(42, 700.0, 1e300)},
    };
    return m;
}

// vrq_qnorm with log_p at mu = 0.3, sigma = 1.7 against mu + sigma
// nd_quantile_log(L) (the same mixes of L).
double qnorm_log_ls(double L) { return vrq_qnorm(L, kMu, kSigma, 1, 1); }
double qnorm_log_nd(double L) { return kMu + kSigma * nd_quantile_log(L); }

template <double (*F)(double)>
void run(benchmark::State &state, const std::vector<double> *args)
{
    for (auto _ : state) {
        for (double x : *args)
            benchmark::DoNotOptimize(F(x));
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(args->size());
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["time/call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Collects the median CPU time per call to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median_ns;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median_ns[r.run_name.str()] = r.GetAdjustedCPUTime() / static_cast<double>(kArgs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    std::printf("rounded family instances: %s fused multiply-add\n", vrq_rounded_uses_fma() ? "with" : "without");
    auto add = [](const std::string &name, void (*fn)(benchmark::State &, const std::vector<double> *),
                  const std::vector<double> *args) {
        benchmark::RegisterBenchmark(name.c_str(), fn, args)->Unit(benchmark::kNanosecond);
    };
    for (const auto &m : mixes()) {
        add(std::string("vrq_norm_pdf/") + m.name, run<vrq_norm_pdf>, &m.args);
        add(std::string("nd_pdf/") + m.name, run<nd_pdf>, &m.args);
        add(std::string("vrq_norm_log_pdf/") + m.name, run<vrq_norm_log_pdf>, &m.args);
        add(std::string("nd_log_pdf/") + m.name, run<nd_log_pdf>, &m.args);
    }
    for (const auto &m : erf_mixes()) {
        add(std::string("vrq_erf/") + m.name, run<vrq_erf>, &m.args);
        add(std::string("nd_erf/") + m.name, run<nd_erf>, &m.args);
    }
    for (const auto &m : erfc_mixes()) {
        add(std::string("vrq_erfc/") + m.name, run<vrq_erfc>, &m.args);
        add(std::string("nd_erfc/") + m.name, run<nd_erfc>, &m.args);
    }
    for (const auto &m : cdf_mixes()) {
        add(std::string("vrq_norm_cdf/") + m.name, run<vrq_norm_cdf>, &m.args);
        add(std::string("nd_cdf/") + m.name, run<nd_cdf>, &m.args);
    }
    for (const auto &m : log_cdf_mixes()) {
        add(std::string("vrq_norm_log_cdf/") + m.name, run<vrq_norm_log_cdf>, &m.args);
        add(std::string("nd_log_tails/") + m.name, run<nd_log_lower>, &m.args);
    }
    for (const auto &m : quantile_mixes()) {
        add(std::string("vrq_norm_quantile/") + m.name, run<vrq_norm_quantile>, &m.args);
        add(std::string("nd_quantile/") + m.name, run<nd_quantile>, &m.args);
    }
    add("vrq_erfinv/y in [-0.9, 0.9]", run<vrq_erfinv>, &erfinv_args());
    add("nd_quantile/y in [-0.9, 0.9]", run<nd_quantile>, &erfinv_peer_args());
    for (const auto &m : loc_scale_mixes()) {
        add(std::string("vrq_dnorm/") + m.name, run<dnorm_ls>, &m.args);
        add(std::string("vrq_norm_pdf(RN z)/sigma/") + m.name, run<dnorm_rz>, &m.args);
        add(std::string("vrq_dnorm log/") + m.name, run<dnorm_log_ls>, &m.args);
        add(std::string("vrq_norm_log_pdf(RN z) - ln sigma/") + m.name, run<dnorm_log_rz>, &m.args);
        add(std::string("vrq_pnorm/") + m.name, run<pnorm_ls>, &m.args);
        add(std::string("vrq_norm_cdf(RN z)/") + m.name, run<pnorm_rz>, &m.args);
        add(std::string("vrq_pnorm log/") + m.name, run<pnorm_log_ls>, &m.args);
        add(std::string("vrq_norm_log_cdf(RN z)/") + m.name, run<pnorm_log_rz>, &m.args);
    }
    for (const auto &m : qnorm_mixes()) {
        add(std::string("vrq_qnorm/") + m.name, run<qnorm_ls>, &m.args);
        add(std::string("mu + sigma nd_quantile/") + m.name, run<qnorm_nd>, &m.args);
    }
    for (const auto &m : qlog_mixes()) {
        add(std::string("vrq_norm_quantile_log/") + m.name, run<vrq_norm_quantile_log>, &m.args);
        add(std::string("nd_quantile_log/") + m.name, run<nd_quantile_log>, &m.args);
        add(std::string("vrq_qnorm log/") + m.name, run<qnorm_log_ls>, &m.args);
        add(std::string("mu + sigma nd_quantile_log/") + m.name, run<qnorm_log_nd>, &m.args);
    }
    std::vector<char *> args(argv, argv + argc);
    bool reps = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0)
            reps = true;
    static char rep_flag[] = "--benchmark_repetitions=10";
    static char agg_flag[] = "--benchmark_report_aggregates_only=true";
    static char mix_flag[] = "--benchmark_enable_random_interleaving=true";
    if (!reps) {
        args.push_back(rep_flag);
        args.push_back(agg_flag);
        args.push_back(mix_flag);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nns per call (CPU time, median of the repetitions), %s FMA\n", vrq_rounded_uses_fma() ? "with" : "without");
    std::printf("%-40s %8s %8s %6s\n", "", "vrq", "nd", "ratio");
    auto line = [&](const char *fn, const char *peer, const char *mix) {
        const std::string a = std::string(fn) + "/" + mix, b = std::string(peer) + "/" + mix;
        if (!reporter.median_ns.count(a) || !reporter.median_ns.count(b))
            return;
        std::printf("%-40s %8.2f %8.2f %6.3f\n", (std::string(fn) + ", " + mix).c_str(), reporter.median_ns[a],
                    reporter.median_ns[b], reporter.median_ns[a] / reporter.median_ns[b]);
    };
    for (const auto &m : mixes())
        line("vrq_norm_pdf", "nd_pdf", m.name);
    for (const auto &m : mixes())
        line("vrq_norm_log_pdf", "nd_log_pdf", m.name);
    for (const auto &m : erf_mixes())
        line("vrq_erf", "nd_erf", m.name);
    for (const auto &m : erfc_mixes())
        line("vrq_erfc", "nd_erfc", m.name);
    for (const auto &m : cdf_mixes())
        line("vrq_norm_cdf", "nd_cdf", m.name);
    for (const auto &m : log_cdf_mixes())
        line("vrq_norm_log_cdf", "nd_log_tails", m.name);
    for (const auto &m : quantile_mixes())
        line("vrq_norm_quantile", "nd_quantile", m.name);
    line("vrq_erfinv", "nd_quantile", "y in [-0.9, 0.9]");
    for (const auto &m : loc_scale_mixes()) {
        line("vrq_dnorm", "vrq_norm_pdf(RN z)/sigma", m.name);
        line("vrq_dnorm log", "vrq_norm_log_pdf(RN z) - ln sigma", m.name);
        line("vrq_pnorm", "vrq_norm_cdf(RN z)", m.name);
        line("vrq_pnorm log", "vrq_norm_log_cdf(RN z)", m.name);
    }
    for (const auto &m : qnorm_mixes())
        line("vrq_qnorm", "mu + sigma nd_quantile", m.name);
    for (const auto &m : qlog_mixes()) {
        line("vrq_norm_quantile_log", "nd_quantile_log", m.name);
        line("vrq_qnorm log", "mu + sigma nd_quantile_log", m.name);
    }
    benchmark::Shutdown();
    return 0;
}

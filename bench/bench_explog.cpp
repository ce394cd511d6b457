// bench_explog: speed of vrq_exp and vrq_log against glibc's exp and log.
//
// Every contender runs over the same array of 1024 arguments per mix (fixed
// seeds), each result kept alive with DoNotOptimize, so the figure is the
// throughput of independent calls, reported per call ("time/call").  Every
// benchmark is repeated (10 times unless --benchmark_repetitions says
// otherwise) and at the end the ratio vrq_* / glibc of each mix is printed from
// the fastest repetition by CPU time, the figure least disturbed by other
// load on the machine (the medians are printed too).
#include <vrqwuerf/platform.h>

#include "support/random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kArgs = 1024;

std::vector<double> make(std::uint64_t seed, double (*f)(double u))
{
    vrqtest::Rng g(seed);
    std::vector<double> v(kArgs);
    for (double &x : v)
        x = f(g.u01());
    return v;
}

struct Mix {
    const char *name;
    std::vector<double> args;
};

const std::vector<Mix> &exp_mixes()
{
    static const std::vector<Mix> m = {
        {"x in [-708, 709]", make(11, [](double u) { return -708.0 + 1417.0 * u; })},
        {"x in [-20, 20]", make(12, [](double u) { return -20.0 + 40.0 * u; })},
        {"x in [-1, 1]", make(13, [](double u) { return -1.0 + 2.0 * u; })},
    };
    return m;
}

const std::vector<Mix> &log_mixes()
{
    static const std::vector<Mix> m = {
        {"x log-uniform in [1e-300, 1e300]", make(21, [](double u) { return std::exp(-690.8 + 1381.6 * u); })},
        {"x in (0, 10]", make(22, [](double u) { return 10.0 - 10.0 * u; })},
        {"x in [0.5, 2]", make(23, [](double u) { return 0.5 + 1.5 * u; })},
        {"x in [1 - 2^-7, 1 + 2^-7]", make(24, [](double u) { return 1.0 + (2 * u - 1) * 0x1p-7; })},
    };
    return m;
}

double glibc_exp(double x) { return ::exp(x); }
double glibc_log(double x) { return ::log(x); }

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

// Collects the CPU time per call of the "min" and "median" aggregates to
// print the ratios after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> min_ns, median_ns; // benchmark name -> ns per call
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto &r : runs) {
            if (r.run_type != Run::RT_Aggregate)
                continue;
            const double ns = r.GetAdjustedCPUTime() / static_cast<double>(kArgs); // unit: ns
            if (r.aggregate_name == "min")
                min_ns[r.run_name.str()] = ns;
            else if (r.aggregate_name == "median")
                median_ns[r.run_name.str()] = ns;
        }
    }
};

double min_of(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char **argv)
{
    auto add = [](const std::string &name, void (*fn)(benchmark::State &, const std::vector<double> *),
                  const std::vector<double> *args) {
        benchmark::RegisterBenchmark(name.c_str(), fn, args)
            ->Unit(benchmark::kNanosecond)
            ->ComputeStatistics("min", min_of);
    };
    for (const auto &m : exp_mixes()) {
        add(std::string("vrq_exp/") + m.name, run<vrq_exp>, &m.args);
        add(std::string("glibc_exp/") + m.name, run<glibc_exp>, &m.args);
    }
    for (const auto &m : log_mixes()) {
        add(std::string("vrq_log/") + m.name, run<vrq_log>, &m.args);
        add(std::string("glibc_log/") + m.name, run<glibc_log>, &m.args);
    }
    // default: 10 repetitions, aggregates only
    std::vector<char *> args(argv, argv + argc);
    bool reps = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0)
            reps = true;
    static char rep_flag[] = "--benchmark_repetitions=10";
    static char agg_flag[] = "--benchmark_report_aggregates_only=true";
    if (!reps) {
        args.push_back(rep_flag);
        args.push_back(agg_flag);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nns per call (CPU time; fastest repetition, median in brackets)\n");
    std::printf("%-44s %16s %16s %6s\n", "", "cr", "glibc", "ratio");
    auto line = [&](const char *fn, const char *peer, const char *mix) {
        const std::string a = std::string(fn) + "/" + mix, b = std::string(peer) + "/" + mix;
        if (!reporter.min_ns.count(a) || !reporter.min_ns.count(b))
            return;
        std::printf("%-44s %6.2f [%6.2f] %6.2f [%6.2f] %6.2f\n", (std::string(fn) + ", " + mix).c_str(),
                    reporter.min_ns[a], reporter.median_ns[a], reporter.min_ns[b], reporter.median_ns[b],
                    reporter.min_ns[a] / reporter.min_ns[b]);
    };
    for (const auto &m : exp_mixes())
        line("vrq_exp", "glibc_exp", m.name);
    for (const auto &m : log_mixes())
        line("vrq_log", "glibc_log", m.name);
    benchmark::Shutdown();
    return 0;
}

// vrq_perf: speed of vrqwuerf against its peers, one Google Benchmark binary.
//
// Every contender of a function runs over the same argument array (1024
// values per mix, fixed seeds), every result kept alive with DoNotOptimize:
// the four entries called through the function table as the host calls
// them (the module library loaded with dlopen, mcn_main, the factory), the
// kernel routines called directly, and the peers (glibc, Boost.Math with
// and without promotion to long double, R's math library, GSL).  Yardsticks
// in the same run: std::exp, std::log and a micro-kernel of one exp, one
// division and two 10-step Horner chains.
//
//   vrq_perf [--module PATH] [--markdown FILE] [Google Benchmark flags]
//
// With --markdown the medians (of --benchmark_repetitions) are written as
// ns per call and as ratios to std::exp of the same run, with the speed
// targets and whether they are met.
#include "bench/perf/cpu_model.h"
#include "tools/host/host_emulation.h"
#include "peers.h"
#include "support/random.h"

#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vrqpeer;

constexpr std::size_t kArray = 1024;
FunctionTable *g_table = nullptr;

// --- argument arrays ----------------------------------------------------------

std::vector<double> make_args(std::uint64_t seed, const std::function<double(double, double)> &f)
{
    vrqtest::Rng rng(seed);
    auto unit = [&rng] { return rng.u01(); };
    std::vector<double> v(kArray);
    for (double &x : v) {
        const double u = unit();
        x = f(u, unit());
    }
    return v;
}

double uniform(double lo, double hi, double u) { return lo + u * (hi - lo); }
double log_uniform(double lo, double hi, double u)
{
    return std::exp2(std::log2(lo) + u * (std::log2(hi) - std::log2(lo)));
}
double either_sign(double x, double v) { return v < 0.5 ? -x : x; }

struct Mix {
    std::string name;
    std::vector<double> args;
};

// --- contenders -------------------------------------------------------------

using Scalar = double (*)(double);

struct Contender {
    std::string name;
    std::function<double(double)> call; // used when `direct` and `slot` are null
    Scalar direct = nullptr;
    mcn_entry_fn FunctionTable::*slot = nullptr; // an entry of the function table
};

Contender entry(const char *name, mcn_entry_fn FunctionTable::*slot)
{
    Contender c{name, {}};
    c.slot = slot;
    return c;
}

double k_log_lower(double x)
{
    double lo, up, de;
    nd_log_tails(x, &lo, &up, &de);
    return lo;
}

double k_mills(double x)
{
    double m;
    nd_mills(x, &m);
    return m;
}

template <double (*Cdf)(double), double (*Sf)(double)>
double peer_diff(double a, double b)
{
    return a > 0 && b > 0 ? Sf(b) - Sf(a) : Cdf(a) - Cdf(b);
}

double std_exp(double x) { return std::exp(x); }
double std_log(double x) { return std::log(x); }

// One exp, one division and two 10-step Horner chains: what a branch of a
// rational approximation times an exponential costs at least.
double micro_kernel(double x)
{
    const double y = __builtin_fabs(x);
    double n = 0.5641895835477563 * y + 8.883149794388376;
    double d = y + 15.744926110709835;
    n = n * y + 66.11919063714163;
    d = d * y + 117.6939508913125;
    n = n * y + 298.6351381974001;
    d = d * y + 537.1811018620099;
    n = n * y + 881.9522212417691;
    d = d * y + 1621.389574566690;
    n = n * y + 1712.047612634071;
    d = d * y + 3290.799235733460;
    n = n * y + 2051.078377826071;
    d = d * y + 4362.619090143247;
    n = n * y + 1230.339354797997;
    d = d * y + 3439.367674143722;
    n = n * y + 0.0000002153115354;
    d = d * y + 1230.339354803749;
    n = n * y + 0.5641884969886701;
    d = d * y + 1.0;
    n = n * y + 1.0;
    d = d * y + 2.0;
    return std::exp(-y * y) * n / d;
}

// --- registry of measurements ---------------------------------------------------

struct Measured {
    std::string function, mix, contender;
};
std::vector<Measured> g_registered;
std::map<std::string, double> g_ns; // benchmark name -> median ns per call

std::string bench_name(const std::string &f, const std::string &m, const std::string &c)
{
    return f + "/" + m + "/" + c;
}

void add(const std::string &function, const Mix &mix, const Contender &c)
{
    auto args = std::make_shared<std::vector<double>>(mix.args);
    const std::string name = bench_name(function, mix.name, c.name);
    benchmark::RegisterBenchmark(name.c_str(), [args, c](benchmark::State &st) {
        if (c.slot != nullptr) {
            // As the host calls an entry: through the pointer in the table.
            const mcn_entry_fn f = g_table->*c.slot;
            for (auto _ : st)
                for (double x : *args) {
                    double out;
                    std::int32_t status = f(x, &out);
                    benchmark::DoNotOptimize(status);
                    benchmark::DoNotOptimize(out);
                }
        } else if (c.direct != nullptr) {
            const Scalar f = c.direct;
            for (auto _ : st)
                for (double x : *args) {
                    double r = f(x);
                    benchmark::DoNotOptimize(r);
                }
        } else {
            for (auto _ : st)
                for (double x : *args) {
                    double r = c.call(x);
                    benchmark::DoNotOptimize(r);
                }
        }
        st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(args->size()));
    })->Unit(benchmark::kMicrosecond);
    g_registered.push_back({function, mix.name, c.name});
}

void add_all(const std::string &function, const std::vector<Mix> &mixes,
             const std::vector<Contender> &cs)
{
    for (const Mix &m : mixes)
        for (const Contender &c : cs)
            add(function, m, c);
}

// The ig_cdf contenders take (a, b); the array holds a, b is drawn per index.
std::vector<double> g_ig_b;
std::size_t ig_index(double a);

void register_all()
{
    const std::vector<Mix> erf_mixes = {
        {"central |x| < 2", make_args(11, [](double u, double) { return uniform(-2, 2, u); })},
        {"moderate 2 <= |x| < 5", make_args(12, [](double u, double v) { return either_sign(uniform(2, 5, u), v); })},
        {"far 5 <= |x| < 26", make_args(13, [](double u, double v) { return either_sign(uniform(5, 26, u), v); })},
    };
    const std::vector<Mix> erfc_mixes = {
        {"central |x| < 2", make_args(21, [](double u, double) { return uniform(-2, 2, u); })},
        {"moderate 2 <= x < 6", make_args(22, [](double u, double) { return uniform(2, 6, u); })},
        {"far 6 <= x < 26.5", make_args(23, [](double u, double) { return uniform(6, 26.5, u); })},
    };
    const std::vector<Mix> cdf_mixes = {
        {"central |x| < 2", make_args(31, [](double u, double) { return uniform(-2, 2, u); })},
        {"moderate -8 < x <= -2", make_args(32, [](double u, double) { return uniform(-8, -2, u); })},
        {"far -37.5 < x <= -8", make_args(33, [](double u, double) { return uniform(-37.5, -8, u); })},
    };
    const std::vector<Mix> quantile_mixes = {
        {"p in [0.02, 0.98]", make_args(41, [](double u, double) { return uniform(0.02, 0.98, u); })},
        {"p in [1e-16, 0.02]", make_args(42, [](double u, double) { return log_uniform(1e-16, 0.02, u); })},
        {"p in [1e-300, 1e-16]", make_args(43, [](double u, double) { return log_uniform(1e-300, 1e-16, u); })},
    };
    const std::vector<Mix> exp_mix = {
        {"x in [-708, 709]", make_args(51, [](double u, double) { return uniform(-708, 709, u); })}};
    const std::vector<Mix> log_mix = {
        {"x in [1e-300, 1e300]", make_args(52, [](double u, double) { return log_uniform(1e-300, 1e300, u); })}};
    const std::vector<Mix> tails_mixes = {
        {"central |x| < 2", cdf_mixes[0].args},
        {"moderate -8 < x <= -2", cdf_mixes[1].args},
        {"far -37.5 < x <= -8", cdf_mixes[2].args},
    };
    const std::vector<Mix> mills_mix = {
        {"5 <= x < 38", make_args(61, [](double u, double) { return uniform(5, 38, u); })}};
    const std::vector<Mix> ig_mix = {
        {"a in [1e-2, 1e2], b in [1e-3, 350]",
         make_args(71, [](double u, double) { return log_uniform(1e-2, 1e2, u); })}};
    g_ig_b = make_args(72, [](double u, double) { return log_uniform(1e-3, 350, u); });

    const bool entries = g_table != nullptr;
    auto with_entry = [entries](std::vector<Contender> cs, Contender entry) {
        if (entries)
            cs.insert(cs.begin(), entry);
        return cs;
    };

    add_all("yardstick", exp_mix,
            {{"std::exp", {}, std_exp}, {"vrq_exp", {}, vrq_exp}});
    add_all("yardstick", log_mix,
            {{"std::log", {}, std_log}, {"vrq_log", {}, vrq_log}});
    add_all("yardstick", {erf_mixes[0]}, {{"micro-kernel", {}, micro_kernel}});

    add_all("erf", erf_mixes,
            with_entry({{"nd_erf", {}, nd_erf}, {"glibc", {}, glibc_erf}, {"Boost", {}, boost_erf},
                        {"Boost (no promotion)", {}, boost_erf_np}, {"GSL", {}, gsl_erf}},
                       entry("entry_erf", &FunctionTable::erf)));
    add_all("erfc", erfc_mixes,
            with_entry({{"nd_erfc", {}, nd_erfc}, {"glibc", {}, glibc_erfc}, {"Boost", {}, boost_erfc},
                        {"Boost (no promotion)", {}, boost_erfc_np}, {"GSL", {}, gsl_erfc}},
                       entry("entry_erfc", &FunctionTable::erfc)));
    add_all("cdf", cdf_mixes,
            with_entry({{"nd_cdf", {}, nd_cdf}, {"glibc", {}, glibc_cdf}, {"Boost", {}, boost_cdf},
                        {"Boost (no promotion)", {}, boost_cdf_np}, {"R", {}, r_cdf}, {"GSL", {}, gsl_cdf}},
                       entry("entry_cdf", &FunctionTable::cdf)));
    add_all("quantile", quantile_mixes,
            with_entry({{"nd_quantile", {}, nd_quantile}, {"Boost", {}, boost_quantile},
                        {"Boost (no promotion)", {}, boost_quantile_np}, {"R", {}, r_quantile},
                        {"GSL", {}, gsl_quantile}},
                       entry("entry_quantile", &FunctionTable::quantile)));
    add_all("log_cdf", tails_mixes,
            {{"nd_log_tails", {}, k_log_lower}, {"R", {}, r_log_cdf}, {"GSL", {}, gsl_log_cdf}});
    add_all("mills", mills_mix, {{"nd_mills", {}, k_mills}, {"R", {}, r_mills}, {"GSL", {}, gsl_mills}});
    add_all("ig_cdf", ig_mix,
            {{"ig_cdf", [](double a) { return ig_cdf(a, g_ig_b[ig_index(a)]); }},
             {"Boost", [](double a) { return boost_ig_cdf(a, g_ig_b[ig_index(a)]); }},
             {"Boost (no promotion)", [](double a) { return boost_ig_cdf_np(a, g_ig_b[ig_index(a)]); }}});

    // Phi(a) - Phi(b): the array holds b, a = b + step; the peers take the
    // difference of their Phi (upper tails when both are positive).
    const std::vector<Mix> diff_mixes = {
        {"close pairs, h = 1e-6, b in [-8, 8]", make_args(81, [](double u, double) { return uniform(-8, 8, u); })},
        {"upper-tail pairs, h = 0.5, b in [0, 30]", make_args(82, [](double u, double) { return uniform(0, 30, u); })},
    };
    const double steps[2] = {1e-6, 0.5};
    for (int i = 0; i < 2; ++i) {
        const double s = steps[i];
        add_all("cdf_diff", {diff_mixes[i]},
                {{"nd_cdf_diff", [s](double b) { const double a = b + s; return nd_cdf_diff(a, b, a - b); }},
                 {"glibc", [s](double b) { return peer_diff<glibc_cdf, glibc_sf>(b + s, b); }},
                 {"R", [s](double b) { return peer_diff<r_cdf, r_sf>(b + s, b); }},
                 {"GSL", [s](double b) { return peer_diff<gsl_cdf, gsl_sf>(b + s, b); }}});
    }

    // The mixture quantile through mix_evaluate (a fresh record per call, as
    // a caller with one request fills it); no peer has it.
    add_all("mix_quantile",
            {{"p log-uniform in [1e-300, 0.5]", make_args(91, [](double u, double) { return log_uniform(1e-300, 0.5, u); })},
             {"p in [0.02, 0.98]", quantile_mixes[0].args}},
            {{"mix_evaluate", {}, vrqacc::test_mixture_quantile}});
}

// The b paired with an a: a cheap hash of its bits into the b array (the
// same for every contender).
std::size_t ig_index(double a)
{
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    return (bits >> 20) % kArray;
}

// --- collecting the medians -----------------------------------------------------

class Collector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                // per iteration, in microseconds; kArray calls per iteration
                g_ns[r.run_name.function_name] = r.GetAdjustedCPUTime() * 1000.0 / kArray;
            } else if (r.run_type == Run::RT_Iteration && r.repetitions <= 1) {
                g_ns.emplace(r.run_name.function_name, r.GetAdjustedCPUTime() * 1000.0 / kArray);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

double ns(const std::string &f, const std::string &m, const std::string &c)
{
    auto it = g_ns.find(bench_name(f, m, c));
    return it == g_ns.end() ? NAN : it->second;
}

std::string fmt(double v, const char *format)
{
    if (std::isnan(v))
        return "–";
    char b[32];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// A table cell: '|' would end it.
std::string cell(const std::string &s)
{
    std::string out;
    for (char ch : s)
        out += ch == '|' ? std::string("\\|") : std::string(1, ch);
    return out;
}

struct Target {
    std::string what;
    std::string function, mix, ours, theirs;
    double limit;
};

void write_markdown(const std::string &path, int repetitions)
{
    const double exp_ns = ns("yardstick", "x in [-708, 709]", "std::exp");
    std::ofstream md(path);
    md << "# Speed of vrqwuerf against glibc, Boost.Math, R and GSL\n\n"
       << "Generated by `scripts/report` (program `bench/perf/vrq_perf`, Google Benchmark); do not "
          "edit by hand.\n\n"
       << "Each section names the machine it ran on; analysis of the figures, written by hand, "
          "is in [performance-notes.md](performance-notes.md).\n\n"
       << "Machine of the sections from \"Speed targets\" to \"mix_quantile\" (this program): "
       << cpu_model() << ", shared with other work while measuring. Each figure is "
          "the median CPU time of " << repetitions << " repetitions (interleaved at random) over "
          "the same " << kArray << " arguments for every contender, divided by " << kArray
       << "; in parentheses its ratio to `std::exp` in the same run (" << fmt(exp_ns, "%.2f")
       << " ns), which is what compares between runs and machines. Entries (`entry_*`) are "
          "called through the function table that the module library's factory builds, as the "
          "host calls them; `nd_*` and `ig_cdf` are the kernel routines called directly.\n\n";

    const std::vector<Target> targets = {
        {"entry_erf ≤ 1.0 × glibc erf", "erf", "", "entry_erf", "glibc", 1.0},
        {"entry_erfc ≤ 1.0 × glibc erfc", "erfc", "", "entry_erfc", "glibc", 1.0},
        {"entry_cdf ≤ 1.0 × glibc 0.5·erfc(−x/√2)", "cdf", "", "entry_cdf", "glibc", 1.0},
        {"entry_quantile ≤ 1.0 × R qnorm5", "quantile", "p in [1e-16, 0.02]", "entry_quantile", "R", 1.0},
        {"entry_quantile ≤ 1.3 × R qnorm5", "quantile", "p in [0.02, 0.98]", "entry_quantile", "R", 1.3},
        {"vrq_exp ≤ 1.5 × glibc exp", "yardstick", "x in [-708, 709]", "vrq_exp", "std::exp", 1.5},
        {"vrq_log ≤ 1.5 × glibc log", "yardstick", "x in [1e-300, 1e300]", "vrq_log", "std::log", 1.5},
        {"ig_cdf ≤ 0.25 × Boost inverse_gaussian cdf (no promotion)", "ig_cdf", "", "ig_cdf",
         "Boost (no promotion)", 0.25},
    };
    md << "## Speed targets\n\n| target | mix | ratio | |\n|---|---|---|---|\n";
    for (const Target &t : targets) {
        std::vector<std::string> mixes;
        for (const Measured &m : g_registered)
            if (m.function == t.function && m.contender == t.theirs &&
                (t.mix.empty() || m.mix == t.mix))
                mixes.push_back(m.mix);
        for (const std::string &mix : mixes) {
            const double r = ns(t.function, mix, t.ours) / ns(t.function, mix, t.theirs);
            md << "| " << t.what << " | " << cell(mix) << " | " << fmt(r, "%.2f") << " | "
               << (std::isnan(r) ? "not measured" : r <= t.limit ? "met" : "**missed**") << " |\n";
        }
    }
    // The floor of a Cody-style branch against the central-mix yardsticks.
    const std::string central = "central |x| < 2";
    const double floor_ns = ns("yardstick", central, "micro-kernel");
    md << "\nThe micro-kernel (one exp, one division, two 10-step Horner chains: what "
          "Cody's branches with an exponential cost at least) takes "
       << fmt(floor_ns, "%.1f") << " ns, " << fmt(floor_ns / ns("erf", central, "glibc"), "%.2f")
       << " × glibc's erf, " << fmt(floor_ns / ns("erfc", central, "glibc"), "%.2f")
       << " × its erfc and " << fmt(floor_ns / ns("cdf", central, "glibc"), "%.2f")
       << " × its Φ recipe on the central mix, where glibc's erf and erfc need no exponential "
          "below |x| = 1.25. Ratios move by about ±10 % between runs on this shared "
          "machine.\n\n";

    // One table per function: contenders as rows, mixes as columns.
    std::vector<std::string> functions;
    for (const Measured &m : g_registered)
        if (functions.empty() || functions.back() != m.function)
            functions.push_back(m.function);
    md << "## Yardsticks\n\n| yardstick | arguments | ns per call | × std::exp |\n|---|---|---|---|\n";
    for (const Measured &m : g_registered)
        if (m.function == "yardstick") {
            const double v = ns(m.function, m.mix, m.contender);
            md << "| " << m.contender << " | " << cell(m.mix) << " | " << fmt(v, "%.1f") << " | "
               << fmt(v / exp_ns, "%.2f") << " |\n";
        }
    md << "\n";
    for (const std::string &f : functions) {
        if (f == "yardstick")
            continue;
        std::vector<std::string> mixes, cs;
        for (const Measured &m : g_registered) {
            if (m.function != f)
                continue;
            if (std::find(mixes.begin(), mixes.end(), m.mix) == mixes.end())
                mixes.push_back(m.mix);
            if (std::find(cs.begin(), cs.end(), m.contender) == cs.end())
                cs.push_back(m.contender);
        }
        md << "## " << f << "\n\n| contender";
        for (const auto &m : mixes)
            md << " | " << cell(m);
        md << " |\n|---";
        for (std::size_t i = 0; i < mixes.size(); ++i)
            md << "|---";
        md << "|\n";
        for (const auto &c : cs) {
            md << "| " << c;
            for (const auto &m : mixes) {
                const double v = ns(f, m, c);
                md << " | " << fmt(v, "%.1f") << " ns (" << fmt(v / exp_ns, "%.2f") << ")";
            }
            md << " |\n";
        }
        md << "\n";
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::string module, markdown;
#ifdef VRQ_MODULE_PATH
    module = VRQ_MODULE_PATH;
#endif
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--module" && i + 1 < argc)
            module = argv[++i];
        else if (a == "--markdown" && i + 1 < argc)
            markdown = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    static vrqhost::Host host;
    if (!module.empty()) {
        std::string error;
        if (vrqhost::host_open(host, module, error))
            g_table = host.table;
        else
            std::cerr << "vrq_perf: entries not measured: " << error << "\n";
    }
    int reps = 1;
    for (const char *a : rest)
        if (std::strncmp(a, "--benchmark_repetitions=", 24) == 0)
            reps = std::atoi(a + 24);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    register_all();
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!markdown.empty())
        write_markdown(markdown, reps);
    benchmark::Shutdown();
    return 0;
}

// vrq_perf: speed of vrqwuerf against its peers, one Google Benchmark binary.
//
// Every contender of a function runs over the same argument array (1024
// values per mix, fixed seeds), every result kept alive with DoNotOptimize:
// the four entries called through the function table as the host calls
// them (the module library loaded with dlopen, mcn_main, the factory), the
// kernel routines called directly, and the peers (glibc, Boost.Math with
// and without promotion to long double, R's math library, GSL), and the
// correctly rounded family (<vrqwuerf/rounded.h>, one list: rounded_rows)
// beside the kernel routine each is compared with.  Yardsticks in the same
// run: std::exp, std::log and a micro-kernel of one exp, one division and
// two 10-step Horner chains.
//
//   vrq_perf [--module PATH] [--markdown FILE] [Google Benchmark flags]
//
// The family chooses its instances (with or without fused multiply-add)
// once per process, so where this run uses the fused ones the program runs
// itself a second time with VRQWUERF_ROUNDED_FMA=0 and --rounded-plain FILE,
// timing the family and its compared routines only, and reads that run's
// medians back.  With --markdown the medians (of --benchmark_repetitions)
// are written as ns per call and as ratios to std::exp of the same run,
// with the speed targets and whether they are met.
#include "bench/perf/cpu_model.h"
#include "tools/host/host_emulation.h"
#include "peers.h"
#include "bench/rounded_declared.h"
#include "support/random.h"

#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>
#include <vrqwuerf/rounded.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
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

// Also the divisor that turns one benchmark iteration into one call: each iteration walks a whole
// argument array, so the Collector divides by this and the report prints it. ig_index reduces
// modulo the same number, so g_ig_b must have this length too.
constexpr std::size_t kArray = 1024;
// Set by main before register_all, and null when no module was loaded. Registered entry contenders
// dereference it without a test, so with_entry adds them only when it is non-null.
FunctionTable *g_table = nullptr;

// --- argument arrays ----------------------------------------------------------

std::vector<double> make_args(std::uint64_t seed, const std::function<double(double, double)> &f)
{
    // The generator starts afresh from the seed on each call, so an array depends only on its own
    // seed and formula; adding or reordering mixes leaves the other arrays unchanged.
    vrqtest::Rng rng(seed);
    auto unit = [&rng] { return rng.u01(); };
    std::vector<double> v(kArray);
    for (double &x : v) {
        // The first draw gets its own statement because C++ does not fix the order in which
        // function arguments are evaluated. Two draws are consumed per element even when f ignores
        // the second.
        const double u = unit();
        x = f(u, unit());
    }
    return v;
}

// Linear map of u: 0 gives lo and 1 gives hi, so uniform(-2, 2, 0.25) is -1.
double uniform(double lo, double hi, double u) { return lo + u * (hi - lo); }
double log_uniform(double lo, double hi, double u)
{
    // Interpolates between the binary logarithms, so equal steps of u multiply the result by equal
    // factors and small magnitudes get as many samples as large ones. For 1e-2 to 1e2, u = 0.5
    // gives about 1, where a linear map would give about 50. Both bounds must be positive.
    return std::exp2(std::log2(lo) + u * (std::log2(hi) - std::log2(lo)));
}
// v is the second draw of the element, so the sign is chosen separately from the magnitude that u
// set.
double either_sign(double x, double v) { return v < 0.5 ? -x : x; }

// A named argument array. The name becomes part of the benchmark name and a column heading, and
// write_markdown looks some mixes up by its exact text.
struct Mix {
    std::string name;
    std::vector<double> args;
};

// --- contenders -------------------------------------------------------------

using Scalar = double (*)(double);

// One implementation under test, reachable in one of three ways. add tries slot first, then
// direct, then call, so exactly one should be set; brace lists that supply a plain function leave
// call empty with {}.
struct Contender {
    std::string name;
    std::function<double(double)> call; // used when `direct` and `slot` are null
    Scalar direct = nullptr;
    // A pointer to member rather than a function address: it names the table slot, and the address
    // is read from g_table when the benchmark runs.
    mcn_entry_fn FunctionTable::*slot = nullptr; // an entry of the function table
};

// Builds a contender that goes through the function table. It reads nothing from g_table, so it
// may be called while that is still null.
Contender entry(const char *name, mcn_entry_fn FunctionTable::*slot)
{
    Contender c{name, {}};
    c.slot = slot;
    return c;
}

// Adapts nd_log_tails to the one-argument shape and keeps the lower tail. The measured time covers
// all three outputs. The status is dropped, and lo is left unwritten when that status is non-zero,
// so the mix must hold arguments the routine accepts.
double k_log_lower(double x)
{
    double lo, up, de;
    nd_log_tails(x, &lo, &up, &de);
    return lo;
}

// Adapts the output-pointer form of nd_mills to Scalar; its status is not looked at.
double k_mills(double x)
{
    double m;
    nd_mills(x, &m);
    return m;
}

// The two peer functions are template arguments, so each peer gets its own instance with the calls
// fixed at compile time instead of going through further function pointers.
template <double (*Cdf)(double), double (*Sf)(double)>
double peer_diff(double a, double b)
{
    // With both arguments positive, Phi(a) - Phi(b) equals the upper tail at b minus that at a,
    // which avoids subtracting two numbers near 1. At a = 10.5, b = 10 both Phi values round to 1
    // and would give 0, while the tail at 10 is about 7.6e-24.
    return a > 0 && b > 0 ? Sf(b) - Sf(a) : Cdf(a) - Cdf(b);
}

// The kernel's quantile at the probability of erf y and of erfc y: the
// value of sqrt 2 erfinv(y) and -sqrt 2 erfcinv(y), for the cost of a
// quantile beside the inverses of erf and erfc.
double quantile_of_erf(double y) { return nd_quantile(0.5 + 0.5 * y); }
double quantile_of_erfc(double y) { return nd_quantile(0.5 * y); }

// std::exp and std::log are overloaded; these wrappers give each a single double version whose
// address fits Scalar.
double std_exp(double x) { return std::exp(x); }
double std_log(double x) { return std::log(x); }

// One exp, one division and two 10-step Horner chains: what a branch of a
// rational approximation times an exponential costs at least.
double micro_kernel(double x)
{
    // With y >= 0 and positive coefficients no step cancels, and the last denominator step leaves
    // d at least 2, so the division cannot meet zero.
    const double y = __builtin_fabs(x);
    // The n and d steps alternate, and neither chain reads the other, so the processor can overlap
    // them. Each has ten multiply-add steps, counting this first pair; changing that number
    // changes the yardstick the report describes.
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
// Kept in registration order, which write_markdown uses for the order of sections, rows and
// columns.
std::vector<Measured> g_registered;
// Filled by Collector while the benchmarks run and read through ns afterwards. A benchmark that
// did not run has no key here.
std::map<std::string, double> g_ns; // benchmark name -> median ns per call

// The one place where the key is built: add registers under it and ns looks up with it, so the two
// must keep sharing this function.
std::string bench_name(const std::string &f, const std::string &m, const std::string &c)
{
    return f + "/" + m + "/" + c;
}

void add(const std::string &function, const Mix &mix, const Contender &c)
{
    // The benchmark body runs long after register_all has returned and its local mixes are gone.
    // The closure therefore owns the arguments through a shared pointer, which also lets copies of
    // the closure share one array, and it holds the contender by value.
    auto args = std::make_shared<std::vector<double>>(mix.args);
    const std::string name = bench_name(function, mix.name, c.name);
    benchmark::RegisterBenchmark(name.c_str(), [args, c](benchmark::State &st) {
        // The kind of contender is decided once, outside the timed loops, so the test costs
        // nothing per call.
        if (c.slot != nullptr) {
            // As the host calls an entry: through the pointer in the table.
            const mcn_entry_fn f = g_table->*c.slot;
            for (auto _ : st)
                for (double x : *args) {
                    // Both the status and the written value are kept alive, so neither the call
                    // nor its store can be dropped as unused.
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
                    // This path includes the cost of a std::function call, borne alike by the
                    // contenders of the ig_cdf and cdf_diff sections, which all use it.
                    double r = c.call(x);
                    benchmark::DoNotOptimize(r);
                }
        }
        // Counts single calls, not array passes, so the console's items per second are calls per
        // second.
        st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(args->size()));
    })->Unit(benchmark::kMicrosecond);
    // Recorded at registration, so a benchmark that is later filtered out still has its row in the
    // report, shown with dashes.
    g_registered.push_back({function, mix.name, c.name});
}

// The sections as register_all lists them: a function, its mixes and its
// contenders (a function may have several entries, each with its mixes).
struct Section {
    std::string function;
    std::vector<Mix> mixes;
    std::vector<Contender> cs;
};
std::vector<Section> g_sections;

void add_all(const std::string &function, const std::vector<Mix> &mixes,
             const std::vector<Contender> &cs)
{
    g_sections.push_back({function, mixes, cs});
}

// --- the correctly rounded family ------------------------------------------

// A speed target of the family: the routine's time over the compared
// routine's on a mix (null: every mix of its section) at most `ratio`.
struct Limit {
    const char *mix;
    double ratio;
};

// One routine of the family in the report: the section it joins, the
// contender of that section it is compared with, and its targets with and
// without fused multiply-add.  `negate`: it runs on the negated arguments
// (the upper-tail forms on the lower-tail mixes: 1 - Phi(-x) = Phi(x)).
// A routine that <vrqwuerf/rounded.h> does not declare has a null pointer
// and no rows; it joins its section once the header declares it.
struct RoundedRow {
    const char *name;
    vrqbench::RoundedFn fn;
    const char *function;
    bool negate;
    const char *compared;
    std::vector<Limit> fma, plain;
};

constexpr const char *kCentral = "central |x| < 2";
constexpr const char *kMidQuantile = "p in [0.02, 0.98]";
constexpr const char *kTinyQuantile = "p in [1e-300, 1e-16]";
// A target counts as met within 5 %.
constexpr double kTargetSlack = 1.05;

const std::vector<RoundedRow> &rounded_rows()
{
    // Central |x| < 2 and the tails (the other mixes of the section).
    const std::vector<Limit> fast_central = {{kCentral, 1.5}, {nullptr, 2.0}};
    const std::vector<Limit> plain = {{nullptr, 2.5}};
    static const std::vector<RoundedRow> rows = {
        {"vrq_erf", VRQ_ROUNDED_ROUTINE(vrq_erf), "erf", false, "nd_erf", {{nullptr, 1.25}}, plain},
        {"vrq_erfc", VRQ_ROUNDED_ROUTINE(vrq_erfc), "erfc", false, "nd_erfc", fast_central, plain},
        {"vrq_norm_cdf", VRQ_ROUNDED_ROUTINE(vrq_norm_cdf), "cdf", false, "nd_cdf", fast_central, plain},
        {"vrq_norm_sf(−x)", VRQ_ROUNDED_ROUTINE(vrq_norm_sf), "cdf", true, "nd_cdf", {}, plain},
        {"vrq_norm_log_cdf", VRQ_ROUNDED_ROUTINE(vrq_norm_log_cdf), "log_cdf", false, "nd_log_tails", {{nullptr, 1.0}}, plain},
        {"vrq_norm_log_sf(−x)", VRQ_ROUNDED_ROUTINE(vrq_norm_log_sf), "log_cdf", true, "nd_log_tails", {}, plain},
        {"vrq_norm_pdf", VRQ_ROUNDED_ROUTINE(vrq_norm_pdf), "pdf", false, "nd_pdf", {{nullptr, 1.2}}, plain},
        {"vrq_norm_log_pdf", VRQ_ROUNDED_ROUTINE(vrq_norm_log_pdf), "log_pdf", false, "nd_log_pdf", {{nullptr, 1.2}}, plain},
        {"vrq_norm_quantile", VRQ_ROUNDED_ROUTINE(vrq_norm_quantile), "quantile", false, "nd_quantile",
         {{kMidQuantile, 2.0}, {kTinyQuantile, 1.0}}, {}},
        {"vrq_norm_isf", VRQ_ROUNDED_ROUTINE(vrq_norm_isf), "quantile", false, "nd_quantile", {}, {}},
        {"vrq_norm_quantile_log", VRQ_ROUNDED_ROUTINE(vrq_norm_quantile_log), "quantile_log", false,
         "nd_quantile_log", {{nullptr, 1.2}}, {}},
        {"vrq_norm_isf_log", VRQ_ROUNDED_ROUTINE(vrq_norm_isf_log), "quantile_log", false, "nd_quantile_log", {}, {}},
        {"vrq_erfinv", VRQ_ROUNDED_ROUTINE(vrq_erfinv), "erfinv", false, "nd_quantile((1 + y)/2)", {{nullptr, 2.0}}, {}},
        {"vrq_erfcinv", VRQ_ROUNDED_ROUTINE(vrq_erfcinv), "erfcinv", false, "nd_quantile(y/2)", {}, {}},
    };
    return rows;
}

// Whether this process runs the family's fused multiply-add instances, and
// whether it is the second run, which times the instances without.
bool g_main_fma = false;
bool g_plain_run = false;
// The second run's medians, by benchmark name.
std::map<std::string, double> g_plain_ns;

std::string fma_label(const RoundedRow &r) { return std::string(r.name) + " (FMA)"; }
std::string plain_label(const RoundedRow &r) { return std::string(r.name) + " (no FMA)"; }
// The row's name in this process's run.
std::string run_label(const RoundedRow &r) { return g_main_fma && !g_plain_run ? fma_label(r) : plain_label(r); }

const double *target(const std::vector<Limit> &limits, const std::string &mix)
{
    for (const Limit &l : limits)
        if (l.mix == nullptr || mix == l.mix)
            return &l.ratio;
    return nullptr;
}

Mix negated(const Mix &m)
{
    Mix n = m;
    for (double &x : n.args)
        x = -x;
    return n;
}

// Registers the sections: every contender in the first run, then each
// routine of the family after the contender it is compared with; the
// second run registers only the family, its compared contenders and the
// std::exp yardstick.
void register_sections()
{
    for (const Section &e : g_sections)
        for (const Mix &m : e.mixes)
            for (const Contender &c : e.cs) {
                bool compared = false;
                for (const RoundedRow &r : rounded_rows())
                    compared = compared || (r.fn != nullptr && e.function == r.function && c.name == r.compared);
                const bool yardstick = e.function == "yardstick" && c.name == "std::exp";
                if (!g_plain_run || compared || yardstick)
                    add(e.function, m, c);
                if (!compared)
                    continue;
                for (const RoundedRow &r : rounded_rows())
                    if (r.fn != nullptr && e.function == r.function && c.name == r.compared)
                        add(e.function, r.negate ? negated(m) : m, {run_label(r), {}, r.fn});
            }
}

// The ig_cdf contenders take (a, b); the array holds a, b is drawn per index.
std::vector<double> g_ig_b;
// Declared ahead because the lambdas in register_all call it.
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

    // The density and its log, the quantile from log p and the inverses of
    // erf and erfc: the kernel's routines and the peers, and the correctly
    // rounded family where it has the function.
    const std::vector<Mix> pdf_mixes = {
        {kCentral, make_args(101, [](double u, double) { return uniform(-2, 2, u); })},
        {"tail 2 <= |x| < 37.5", make_args(102, [](double u, double v) { return either_sign(uniform(2, 37.5, u), v); })},
    };
    add_all("pdf", pdf_mixes, {{"nd_pdf", {}, nd_pdf}, {"R", {}, r_pdf}});
    add_all("log_pdf", pdf_mixes, {{"nd_log_pdf", {}, nd_log_pdf}, {"R", {}, r_log_pdf}});
    add_all("quantile_log",
            {{"L = ln p, p in [0.02, 0.98]", make_args(111, [](double u, double) { return std::log(uniform(0.02, 0.98, u)); })},
             {"-L in [1e-300, 1e-10]", make_args(112, [](double u, double) { return -log_uniform(1e-300, 1e-10, u); })},
             {"-L in [4, 744]", make_args(113, [](double u, double) { return -log_uniform(4, 744, u); })},
             {"-L in [744, 1e300]", make_args(114, [](double u, double) { return -log_uniform(744, 1e300, u); })}},
            {{"nd_quantile_log", {}, nd_quantile_log}, {"R", {}, r_quantile_log}});
    add_all("erfinv", {{"|y| < 0.9", make_args(121, [](double u, double) { return uniform(-0.9, 0.9, u); })}},
            {{"nd_quantile((1 + y)/2)", {}, quantile_of_erf}, {"Boost", {}, boost_erf_inv}});
    add_all("erfcinv", {{"y in [0.1, 1.9]", make_args(122, [](double u, double) { return uniform(0.1, 1.9, u); })}},
            {{"nd_quantile(y/2)", {}, quantile_of_erfc}, {"Boost", {}, boost_erfc_inv}});

    register_sections();
}

// The b paired with an a: a cheap hash of its bits into the b array (the
// same for every contender).
std::size_t ig_index(double a)
{
    // memcpy reads the bit pattern without breaking the aliasing rules.
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    // Takes bits 20 to 29, which lie in the fraction of the double and vary from one a to the
    // next. a = 1.0 has a zero fraction and gives index 0. Different a may share a b.
    return (bits >> 20) % kArray;
}

// --- collecting the medians -----------------------------------------------------

class Collector : public benchmark::ConsoleReporter {
  public:
    // Called by the library as results arrive; stores times for the report and then lets the base
    // class print as usual.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            // With repetitions the library supplies a median aggregate. GetAdjustedCPUTime is in
            // the registered unit, microseconds, so 10.24 us per iteration becomes 10.24 * 1000 /
            // 1024 = 10 ns per call.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                // per iteration, in microseconds; kArray calls per iteration
                g_ns[r.run_name.function_name] = r.GetAdjustedCPUTime() * 1000.0 / kArray;
            } else if (r.run_type == Run::RT_Iteration && r.repetitions <= 1) {
                // A single repetition yields no median, so the plain run stands in for it. emplace
                // leaves a value that is already stored untouched.
                g_ns.emplace(r.run_name.function_name, r.GetAdjustedCPUTime() * 1000.0 / kArray);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Missing measurements become NaN, which carries through the ratios built on them until fmt prints
// a dash, so callers need no test of their own.
double ns(const std::string &f, const std::string &m, const std::string &c)
{
    auto it = g_ns.find(bench_name(f, m, c));
    return it == g_ns.end() ? NAN : it->second;
}

// format must consume exactly one double; output beyond 31 characters is cut by snprintf.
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
    // "central |x| < 2" becomes "central \|x\| < 2".
    for (char ch : s)
        out += ch == '|' ? std::string("\\|") : std::string(1, ch);
    return out;
}

// A speed goal: the time of ours divided by that of theirs must not exceed limit. At 12 ns against
// 10 ns the ratio 1.2 misses a limit of 1.0 and meets 1.3. An empty mix means each mix registered
// for the function.
struct Target {
    std::string what;
    std::string function, mix, ours, theirs;
    double limit;
};

// The family's section: each routine against the routine it is compared
// with, the instances with fused multiply-add in this run and those without
// in the second, each ratio of two figures of one run.
void write_rounded(std::ostream &md, double exp_ns, double plain_exp_ns)
{
    struct Verdict {
        std::string what;
        double ratio;
        double limit;
    };
    std::vector<Verdict> verdicts;
    std::ostringstream rows;
    std::vector<std::string> absent;
    // ns of one routine and mix in a run, NaN when it did not run there.
    auto in = [](const std::map<std::string, double> &run, const std::string &name) {
        const auto it = run.find(name);
        return it == run.end() ? NAN : it->second;
    };
    auto cells = [&](const RoundedRow &r, const std::string &mix, const std::map<std::string, double> &run,
                     const std::string &label, const std::vector<Limit> &limits, const char *path) {
        const double ours = in(run, bench_name(r.function, mix, label));
        const double theirs = in(run, bench_name(r.function, mix, r.compared));
        const double ratio = ours / theirs;
        const double *limit = target(limits, mix);
        rows << " | " << fmt(ours, "%.1f") << " | " << fmt(theirs, "%.1f") << " | " << fmt(ratio, "%.2f") << " | ";
        if (limit == nullptr) {
            rows << "– | ";
            return;
        }
        rows << "≤ " << fmt(*limit, "%.2f") << " | ";
        if (std::isnan(ratio)) {
            rows << "not measured";
            return;
        }
        const bool met = ratio <= *limit * kTargetSlack;
        rows << (met ? "met" : "**missed**");
        verdicts.push_back({std::string("`") + r.name + "` " + path + " on " + mix, ratio, *limit});
    };
    for (const RoundedRow &r : rounded_rows()) {
        if (r.fn == nullptr) {
            absent.push_back(std::string("`") + r.name + "`");
            continue;
        }
        std::vector<std::string> mixes;
        for (const Section &e : g_sections)
            if (e.function == r.function)
                for (const Mix &m : e.mixes)
                    mixes.push_back(m.name);
        for (const std::string &mix : mixes) {
            rows << "| " << r.name << " | " << r.compared << " | " << cell(mix);
            if (g_main_fma) {
                cells(r, mix, g_ns, fma_label(r), r.fma, "with FMA");
                cells(r, mix, g_plain_ns, plain_label(r), r.plain, "without FMA");
            } else {
                rows << " | – | – | – | – | ";
                cells(r, mix, g_ns, plain_label(r), r.plain, "without FMA");
            }
            rows << " |\n";
        }
    }
    std::size_t met = 0;
    std::string missed;
    for (const Verdict &v : verdicts) {
        if (v.ratio <= v.limit * kTargetSlack) {
            ++met;
            continue;
        }
        missed += (missed.empty() ? "" : "; ") + v.what + " (" + fmt(v.ratio, "%.2f") + " × against ≤ " +
                  fmt(v.limit, "%.2f") + ")";
    }
    md << "## rounded\n\n"
       << "The correctly rounded family (`<vrqwuerf/rounded.h>`) against the kernel routine each "
          "routine is compared with, in ns per call (the rows of the sections above). ";
    if (g_main_fma)
        md << "The instances with fused multiply-add ran in this program's run; those without ran "
              "in a second run of this program with VRQWUERF_ROUNDED_FMA=0, right after the first "
              "on the same machine, which timed the compared routine again (std::exp there: "
           << fmt(plain_exp_ns, "%.2f") << " ns, against " << fmt(exp_ns, "%.2f") << " ns in the first). ";
    else
        md << "This run used the instances without fused multiply-add (the CPU has none, or "
              "VRQWUERF_ROUNDED_FMA=0 was set), so the FMA columns are empty. ";
    md << "Each ratio is of two figures of the same run. A target is met "
          "within 5 % (ratio ≤ 1.05 × the target). `vrq_norm_sf(−x)` and `vrq_norm_log_sf(−x)` "
          "run on the negated arguments of the mix (1 − Φ(−x) = Φ(x)). ";
    md << "Targets met: " << met << " of " << verdicts.size();
    if (!missed.empty())
        md << "; missed: " << missed;
    md << ".";
    if (!absent.empty()) {
        md << " Not measured, as this build's `<vrqwuerf/rounded.h>` does not declare them: ";
        for (std::size_t i = 0; i < absent.size(); ++i)
            md << (i ? ", " : "") << absent[i];
        md << ".";
    }
    md << "\n\n| routine | compared with | mix | FMA ns | its ns | ratio | target | | no FMA ns | its ns | ratio | target | |\n"
       << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n"
       << rows.str() << "\n";
}

void write_markdown(const std::string &path, int repetitions)
{
    const double exp_ns = ns("yardstick", "x in [-708, 709]", "std::exp");
    double plain_exp_ns = NAN;
    if (const auto it = g_plain_ns.find(bench_name("yardstick", "x in [-708, 709]", "std::exp")); it != g_plain_ns.end())
        plain_exp_ns = it->second;
    if (!g_main_fma)
        plain_exp_ns = exp_ns;
    std::ofstream md(path);
    md << "# Speed of vrqwuerf against glibc, Boost.Math, R and GSL\n\n"
       << "Generated by `scripts/report` (program `bench/perf/vrq_perf`, Google Benchmark); do not "
          "edit by hand.\n\n"
       << "Each section names the machine it ran on; analysis of the figures, written by hand, "
          "is in [performance-notes.md](performance-notes.md).\n\n"
       << "Machine of the sections from \"Speed targets\" to \"rounded\" (this program): "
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
        auto row = [&](const std::string &c, const std::map<std::string, double> &run, double exp) {
            md << "| " << c;
            for (const auto &m : mixes) {
                const auto it = run.find(bench_name(f, m, c));
                const double v = it == run.end() ? NAN : it->second;
                md << " | " << fmt(v, "%.1f") << " ns (" << fmt(v / exp, "%.2f") << ")";
            }
            md << " |\n";
        };
        for (const auto &c : cs) {
            row(c, g_ns, exp_ns);
            // The same routine without fused multiply-add, from the second run.
            for (const RoundedRow &r : rounded_rows())
                if (r.fn != nullptr && f == r.function && g_main_fma && c == fma_label(r))
                    row(plain_label(r), g_plain_ns, plain_exp_ns);
        }
        md << "\n";
    }
    write_rounded(md, exp_ns, plain_exp_ns);
}

// Quotes an argument for the shell.
std::string quoted(const std::string &a)
{
    std::string out(1, '\'');
    for (char ch : a) {
        if (ch == '\'')
            out.append("'\\''");
        else
            out.push_back(ch);
    }
    out.push_back('\'');
    return out;
}

// The second run: this program again with VRQWUERF_ROUNDED_FMA=0 and the
// same benchmark flags, timing the family's instances without fused
// multiply-add beside their compared routines; its medians land in
// g_plain_ns.
void run_plain(const std::vector<char *> &flags)
{
    char path[] = "/tmp/vrq_perf_plain_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::cerr << "vrq_perf: no file for the run without FMA\n";
        return;
    }
    close(fd);
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) {
        std::cerr << "vrq_perf: no path of this program for the run without FMA\n";
        return;
    }
    self[len] = '\0';
    std::string cmd = "env VRQWUERF_ROUNDED_FMA=0 ";
    cmd += quoted(self);
    cmd += " --rounded-plain ";
    cmd += quoted(path);
    for (std::size_t i = 1; i < flags.size(); ++i)
    {
        cmd.push_back(' ');
        cmd.append(quoted(flags[i]));
    }
    if (std::system(cmd.c_str()) != 0)
        std::cerr << "vrq_perf: the run without FMA failed (" << cmd << ")\n";
    std::ifstream in(path);
    double v;
    std::string name;
    while (in >> v && in.get() == '\t' && std::getline(in, name))
        g_plain_ns[name] = v;
    std::remove(path);
}

} // namespace

int main(int argc, char **argv)
{
    std::string module, markdown, plain_out;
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
        else if (a == "--rounded-plain" && i + 1 < argc)
            plain_out = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    g_plain_run = !plain_out.empty();
    g_main_fma = vrq_rounded_uses_fma() != 0;
    if (g_plain_run && g_main_fma) {
        std::cerr << "vrq_perf: --rounded-plain needs VRQWUERF_ROUNDED_FMA=0\n";
        return 2;
    }
    static vrqhost::Host host;
    if (!module.empty() && !g_plain_run) {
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
    const std::vector<char *> flags = rest;
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    register_all();
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_plain_run) {
        std::ofstream out(plain_out);
        out.precision(17);
        for (const auto &[name, v] : g_ns)
            out << v << '\t' << name << '\n';
    } else {
        if (g_main_fma)
            run_plain(flags);
        if (!markdown.empty())
            write_markdown(markdown, reps);
    }
    benchmark::Shutdown();
    return 0;
}

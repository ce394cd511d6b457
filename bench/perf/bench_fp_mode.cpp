// bench_fp_mode: what the entries' floating-point mode switch costs.
//
// Each entry is called through the function table, as the host calls it,
// over the same 1024 arguments:
//   entry/<name>/default   the caller's thread in the IEEE default mode (the
//                          entry reads the mode word once and writes
//                          nothing);
//   entry/<name>/ftz_daz   the caller in flush-to-zero with denormals-are-
//                          zero (the entry sets the default and writes the
//                          caller's word back after the body);
//   entry/<name>/before    with --before PATH: the same entry of another
//                          build of the module (one with another switch, or
//                          none), in the default mode;
//   kernel/<name>          the kernel routine called directly, for scale.
// The switch alone, around a body that is not inlined and copies its
// argument, in both forms of platform/fp_mode.h:
//   switch/none, switch/<form>/default, switch/<form>/ftz_daz, where <form>
//   is restore_all (the array calls, the Python loops) or restore_switched
//   (the module's entries).
//
//   bench_fp_mode [--module PATH] [--before PATH] [--markdown FILE]
//                 [Google Benchmark flags]
//
// With --markdown a section with ns per call (the median of
// --benchmark_repetitions) is appended to FILE.
#include "platform/fp_mode.h"
#include "bench/perf/cpu_model.h"
#include "tools/host/host_emulation.h"

#include <vrqwuerf/kernel.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// One benchmark iteration is a pass of this many calls, and Collector divides the time per
// iteration by it. Argument arrays of another length would therefore give wrong ns per call.
constexpr std::size_t kArray = 1024;

// The caller's mode word in flush-to-zero with denormals-are-zero: MXCSR
// with FTZ (bit 15) and DAZ (bit 6) over the default 0x1F80; FPCR with FZ
// (bit 24) on aarch64.
struct CallerMode {
    vrq_fp_saved saved{};
    // Stays false where enter_ftz_daz has no branch for the architecture. The mode is then
    // unchanged, and the benchmark is skipped instead of being timed in the wrong mode.
    bool available = false;
};

// Saves the control word before changing it. The register belongs to the thread, so the result has
// to go to leave_ftz_daz on the same thread. From the x86 default, 0x1F80 | 0x8040 gives 0x9FC0:
// the exception masks and rounding mode stay as they were.
CallerMode enter_ftz_daz()
{
    CallerMode m;
#if defined(__x86_64__) || defined(_M_X64)
    m.saved.control = vrq_fp_read_mxcsr();
    vrq_fp_write_mxcsr(m.saved.control | 0x8040u);
    m.available = true;
#elif defined(__aarch64__)
    m.saved.control = static_cast<std::uint32_t>(vrq_fp_read_fpcr());
    vrq_fp_write_fpcr(m.saved.control | (1u << 24));
    m.available = true;
#endif
    return m;
}

// Writes back the whole saved word, not just the flush bits, so on x86 the sticky exception flags
// also return to their earlier state. Call it only with a result of enter_ftz_daz: a
// default-constructed CallerMode holds no word read from the register.
void leave_ftz_daz(const CallerMode &m)
{
#if defined(__x86_64__) || defined(_M_X64)
    vrq_fp_write_mxcsr(m.saved.control);
#elif defined(__aarch64__)
    vrq_fp_write_fpcr(m.saved.control);
#else
    (void)m;
#endif
}

// The top 53 bits of each draw, scaled by 2^-53, give a fraction in [0, 1) that a double holds
// exactly. With lo = -2 and hi = 2, a shifted draw of 2^52 becomes 0.5 and then 0. The same seed
// and range give the same array.
std::vector<double> uniform_args(std::uint64_t seed, double lo, double hi)
{
    std::mt19937_64 rng(seed);
    std::vector<double> v(kArray);
    for (double &x : v)
        x = lo + static_cast<double>(rng() >> 11) * 0x1p-53 * (hi - lo);
    return v;
}

// Null until main has opened the module; register_all then leaves out the entry benchmarks.
FunctionTable *g_table = nullptr;
FunctionTable *g_before = nullptr; // --before: a build without the switch

// The slot is a pointer to member, so one body can time the same entry from either table. The mode
// is set once around the whole loop, so with ftz_daz each call meets flush-to-zero only because
// the entry gives the caller's word back every time.
void run_entry(benchmark::State &st, const FunctionTable *table, mcn_entry_fn FunctionTable::*slot,
               const std::vector<double> &args, bool ftz_daz)
{
    // Read once outside the loop: the timing includes the indirect call but not the table lookup.
    const mcn_entry_fn f = table->*slot;
    const CallerMode m = ftz_daz ? enter_ftz_daz() : CallerMode{};
    // Returning without leave_ftz_daz is correct here, since enter_ftz_daz has written nothing
    // when available is false.
    if (ftz_daz && !m.available) {
        st.SkipWithError("no flush-to-zero mode on this architecture");
        return;
    }
    for (auto _ : st)
        for (double x : args) {
            double out;
            std::int32_t status = f(x, &out);
            benchmark::DoNotOptimize(status);
            benchmark::DoNotOptimize(out);
        }
    // The thread must leave flush-to-zero before returning to the library, or later benchmarks
    // labelled as default mode would start in it.
    if (ftz_daz)
        leave_ftz_daz(m);
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(args.size()));
}

// Calls through a pointer as run_entry does, but with no status or output argument. The entry −
// kernel column therefore covers all that the entry adds, not the mode switch alone.
void run_kernel(benchmark::State &st, double (*f)(double), const std::vector<double> &args)
{
    for (auto _ : st)
        for (double x : args) {
            double r = f(x);
            benchmark::DoNotOptimize(r);
        }
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(args.size()));
}

// Copies bytes and does no arithmetic, so the result is the same in either mode and the time left
// is that of the call and the switch around it.
VRQ_FP_BODY std::int32_t empty_body(double x, double *out)
{
    std::memcpy(out, &x, sizeof x);
    return 0;
}

// The form matters only when with_switch is true; without it the body is called bare, as the
// baseline for the other switch figures.
void run_switch(benchmark::State &st, bool with_switch, vrq_fp_restore form, bool ftz_daz)
{
    const CallerMode m = ftz_daz ? enter_ftz_daz() : CallerMode{};
    if (ftz_daz && !m.available) {
        st.SkipWithError("no flush-to-zero mode on this architecture");
        return;
    }
    double x = 0.5;
    for (auto _ : st)
        for (std::size_t i = 0; i < kArray; ++i) {
            double out;
            std::int32_t status;
            if (with_switch) {
                VRQ_FP_IN_DEFAULT_MODE(form, status = empty_body(x, &out));
            } else {
                status = empty_body(x, &out);
            }
            benchmark::DoNotOptimize(status);
            benchmark::DoNotOptimize(out);
        }
    if (ftz_daz)
        leave_ftz_daz(m);
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(kArray));
}

// The names become the middle part of the benchmark names, which append_markdown spells out
// literally; a renamed form would show as a dash there.
const std::pair<const char *, vrq_fp_restore> kForms[] = {{"restore_all", VRQ_FP_RESTORE_ALL},
                                                          {"restore_switched", VRQ_FP_RESTORE_SWITCHED}};

// The slot and the kernel pointer must stand for the same function, or their difference means
// nothing. The arguments text is only printed, so it has to be kept in step with the range given
// to uniform_args.
struct EntryCase {
    const char *name;
    mcn_entry_fn FunctionTable::*slot;
    double (*kernel)(double);
    const char *arguments;
    std::vector<double> args;
};

// Built on the first call and then shared by register_all and append_markdown, so the table rows
// match the registered cases. The erf and cdf cases use the same seed and range and so get
// identical arguments.
std::vector<EntryCase> &entry_cases()
{
    static std::vector<EntryCase> cases = {
        {"erf", &FunctionTable::erf, nd_erf, "x in [-2, 2]", uniform_args(11, -2, 2)},
        {"erfc", &FunctionTable::erfc, nd_erfc, "x in [2, 6]", uniform_args(22, 2, 6)},
        {"cdf", &FunctionTable::cdf, nd_cdf, "x in [-2, 2]", uniform_args(11, -2, 2)},
        {"quantile", &FunctionTable::quantile, nd_quantile, "p in [0.02, 0.98]", uniform_args(41, 0.02, 0.98)},
    };
    return cases;
}

// Needs g_table and g_before to be set already. Without g_table only the kernel and switch
// benchmarks are registered, whatever g_before holds. The names built here are the keys by which
// append_markdown finds its figures.
void register_all()
{
    for (const EntryCase &e : entry_cases()) {
        const std::string n = e.name;
        benchmark::RegisterBenchmark(("kernel/" + n).c_str(), run_kernel, e.kernel, e.args);
        if (g_table == nullptr)
            continue;
        benchmark::RegisterBenchmark(("entry/" + n + "/default").c_str(), run_entry, g_table, e.slot, e.args, false);
        benchmark::RegisterBenchmark(("entry/" + n + "/ftz_daz").c_str(), run_entry, g_table, e.slot, e.args, true);
        if (g_before != nullptr)
            benchmark::RegisterBenchmark(("entry/" + n + "/before").c_str(), run_entry, g_before, e.slot, e.args,
                                         false);
    }
    benchmark::RegisterBenchmark("switch/none", run_switch, false, VRQ_FP_RESTORE_ALL, false);
    for (const auto &[name, form] : kForms) {
        const std::string f = name;
        benchmark::RegisterBenchmark(("switch/" + f + "/default").c_str(), run_switch, true, form, false);
        benchmark::RegisterBenchmark(("switch/" + f + "/ftz_daz").c_str(), run_switch, true, form, true);
    }
}

std::map<std::string, double> g_ns; // benchmark name -> ns per call

class Collector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            // The adjusted time is per iteration, in nanoseconds by default as no unit is
            // registered: 10240 ns for a pass is 10 ns per call.
            const double per_call = r.GetAdjustedCPUTime() / static_cast<double>(kArray);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                g_ns[r.run_name.function_name] = per_call;
            else if (r.run_type == Run::RT_Iteration && r.repetitions <= 1)
                g_ns.emplace(r.run_name.function_name, per_call);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Gives a dash for a benchmark without a stored figure, for instance one excluded by a filter flag
// or never registered.
std::string ns(const std::string &name)
{
    const auto it = g_ns.find(name);
    if (it == g_ns.end())
        return "–";
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", it->second);
    return b;
}

// Subtracts the unrounded figures, so the result can differ in the last digit from the columns
// shown: 12.34 and 10.26 print as 12.3 and 10.3, but their difference prints as 2.1.
std::string difference(const std::string &a, const std::string &b)
{
    const auto ia = g_ns.find(a);
    const auto ib = g_ns.find(b);
    if (ia == g_ns.end() || ib == g_ns.end())
        return "–";
    char s[32];
    std::snprintf(s, sizeof s, "%.1f", ia->second - ib->second);
    return s;
}

// Opens the file for appending, so each run adds another section after the existing text. The
// repetition count goes only into the wording; the figures come from g_ns, which must be filled
// first.
void append_markdown(const std::string &path, int repetitions)
{
    std::ofstream md(path, std::ios::app);
    md << "## The floating-point mode switch\n\n"
       << "Program `bench/perf/bench_fp_mode` on " << cpu_model()
       << ": ns per call, the median CPU time of " << repetitions
       << " repetitions over " << kArray << " arguments. Each entry is called through the function "
          "table with the calling thread in the IEEE default mode and in flush-to-zero with "
          "denormals-are-zero, where the entry sets the default and gives the caller its mode word "
          "back (README, \"Floating-point mode\"); the kernel routine is called directly for scale.";
    if (g_before != nullptr)
        md << " \"Without the switch\" is the same entry of a build of the module without it, "
              "in the same run.";
    // Header, separator and rows have six columns, or eight with g_before. All three test the same
    // pointer and must change together.
    md << "\n\n| entry | arguments | kernel routine | entry, default mode | entry − kernel | entry, caller in "
          "FTZ+DAZ |"
       << (g_before != nullptr ? " entry without the switch | without − kernel |" : "") << "\n|---|---|---|---|---|---|"
       << (g_before != nullptr ? "---|---|" : "") << "\n";
    for (const EntryCase &e : entry_cases()) {
        const std::string n = e.name;
        md << "| entry_" << n << " | " << e.arguments << " | " << ns("kernel/" + n) << " | "
           << ns("entry/" + n + "/default") << " | " << difference("entry/" + n + "/default", "kernel/" + n)
           << " | " << ns("entry/" + n + "/ftz_daz") << " |";
        if (g_before != nullptr)
            md << " " << ns("entry/" + n + "/before") << " | "
               << difference("entry/" + n + "/before", "kernel/" + n) << " |";
        md << "\n";
    }
    md << "\nThe switch alone, around a body that is not inlined and copies its argument: " << ns("switch/none")
       << " ns without it; giving back the caller's mode and flags exactly (the array calls, the Python loops) "
       << ns("switch/restore_all/default") << " ns in the default mode and " << ns("switch/restore_all/ftz_daz")
       << " ns from FTZ+DAZ; writing back only after a switch (the module's entries) "
       << ns("switch/restore_switched/default") << " ns and " << ns("switch/restore_switched/ftz_daz") << " ns.\n";
}

} // namespace

int main(int argc, char **argv)
{
    std::string module, before, markdown;
#ifdef VRQ_MODULE_PATH
    module = VRQ_MODULE_PATH;
#endif
    std::vector<char *> rest;
    int reps = 1;
    // Starts at 0 so that the program name stays first in rest, where Initialize expects it. An
    // option of this program given last, without its value, falls through to rest as well.
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--module" && i + 1 < argc)
            module = argv[++i];
        else if (a == "--before" && i + 1 < argc)
            before = argv[++i];
        else if (a == "--markdown" && i + 1 < argc)
            markdown = argv[++i];
        else
            rest.push_back(argv[i]);
        // The prefix is 24 characters long, so "--benchmark_repetitions=10" yields 10. The flag
        // also stays in rest, because the library needs it to do the repeating.
        if (a.rfind("--benchmark_repetitions=", 0) == 0)
            reps = std::atoi(a.c_str() + 24);
    }
    static vrqhost::Host host, before_host;
    std::string error;
    if (!module.empty()) {
        // A failed open is not fatal: g_table stays null, and the kernel and switch benchmarks
        // still run.
        if (vrqhost::host_open(host, module, error))
            g_table = host.table;
        else
            std::cerr << "bench_fp_mode: entries not measured: " << error << "\n";
    }
    if (!before.empty()) {
        if (vrqhost::host_open(before_host, before, error))
            g_before = before_host.table;
        else
            std::cerr << "bench_fp_mode: " << before << " not measured: " << error << "\n";
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    register_all();
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, because the reporter fills g_ns while the benchmarks are reported.
    if (!markdown.empty())
        append_markdown(markdown, reps);
    benchmark::Shutdown();
    return 0;
}

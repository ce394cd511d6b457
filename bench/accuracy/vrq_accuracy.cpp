// vrq_accuracy: the accuracy report.  Measures every domain of
// accuracy_core.h for the library's routines, the function table's
// entry_cdf (when the module library is given), the correctly rounded
// family's routines (one list: kRounded) and the peers, against MPFR, and
// writes
//   OUT/accuracy.md                  one table per function, peers as columns
//   OUT/accuracy_<function>.png      error in ulps against the argument,
//                                    vrqwuerf and the best peer (gnuplot)
// with the plot data and the gnuplot script in WORK.
//
//   vrq_accuracy [--count N] [--grid G] [--jobs J] [--out DIR] [--work DIR]
//                [--module PATH] [--scipy PYTHON] [--family KEY] [--no-plots]
//
// --scipy names a Python with SciPy: erf, erfc, Phi, log Phi, the quantile,
// the quantile from log p and the inverses of erf and erfc are then also
// measured for scipy.special's erf, erfc, ndtr, log_ndtr, ndtri, ndtri_exp,
// erfinv and erfcinv, each over all its points in one call.  The inverses
// of erf and erfc (report_domains) are measured where the correctly rounded
// family has them: the kernel does not.
// --family KEY (a key such as quantile_log) measures that function's
// domains only, for a quick re-measurement of one routine; the files then
// hold only its table and plot.
// --count is the number of random points per domain (default 200000; 2000
// is a quick look), --grid the grid points added to them (default 1001).
#include "support/accuracy_core.h"
#include "tools/host/host_emulation.h"
#include "peers.h"
#include "bench/rounded_declared.h"

#include <vrqwuerf/kernel.h>
#include <vrqwuerf/rounded.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace vrqacc;

struct Options {
    std::size_t count = 200000;
    std::size_t grid = 1001;
    unsigned jobs = 2;
    std::string out = "docs";
    std::string work = "accuracy-work";
    std::string module;
    std::string scipy; // Python interpreter with SciPy; empty: no SciPy column
    std::string family; // key of the one function to measure; empty: all
    bool plots = true;
};

constexpr int kPlotBins = 160;
constexpr double kPlotFloor = 1e-2;  // errors below are drawn here
constexpr double kPlotLost = 1e19;   // lost results are drawn here
constexpr double kPlotExponentBelow = -300; // log10 of the smallest log-axis value
const char *const kPlotted[] = {"erfc", "cdf", "quantile", "log_cdf", "ig_cdf",
                                "quantile_log", "pdf", "log_pdf"};

// The function table of the loaded module, for the entry contenders.
FunctionTable *g_table = nullptr;

double entry_value(mcn_entry_fn fn, double x)
{
    double out = 0;
    return fn(x, &out) == STATUS_OK ? out : std::numeric_limits<double>::quiet_NaN();
}
double e_cdf(const Point &p) { return entry_value(g_table->cdf, p.a); }
double e_erf(const Point &p) { return entry_value(g_table->erf, p.a); }
double e_erfc(const Point &p) { return entry_value(g_table->erfc, p.a); }
double e_quantile(const Point &p) { return entry_value(g_table->quantile, p.a); }

struct DomainResult {
    const Domain *domain = nullptr;
    std::vector<Contender> contenders;
    std::vector<ErrorStats> stats;
    std::size_t best_peer = 0;       // index into contenders; 0 when none
    std::size_t first_peer = 1;      // contenders before it are this library's
    std::string entry_check;         // entries that must equal the kernel
    std::vector<double> bin_x, bin_own, bin_peer;
    bool log_x = false;     // log-scale axis
    bool exponent_x = false;// the axis shows log10 of the argument (subnormal range)
};

// The figure a domain is stated in: the largest error in ulps, or the
// largest absolute error on a domain stated in absolute error.
double headline(const Domain &d, const ErrorStats &s) { return d.absolute ? s.max_abs : s.max_ulps; }

bool better(const Domain &d, const ErrorStats &a, const ErrorStats &b)
{
    return a.lost != b.lost ? a.lost < b.lost : headline(d, a) < headline(d, b);
}

// --- the correctly rounded family -----------------------------------------

// How a table's argument reaches a routine of the family.
enum class Mirror {
    None,     // f(x)
    Argument, // f(-x): 1 - Phi and its log, measured on Phi's domains
    Result,   // -f(x): the upper quantile, -isf(p) = quantile(p)
};

// One column of the family: the routine, the table it joins and how.  A
// routine that <vrqwuerf/rounded.h> does not declare has a null pointer
// and no column; it joins its table once the header declares it.
struct RoundedColumn {
    const char *heading;
    vrqbench::RoundedFn fn;
    Family family;
    Mirror mirror;
};

const RoundedColumn kRounded[] = {
    {"vrq_erf", VRQ_ROUNDED_ROUTINE(vrq_erf), Family::Erf, Mirror::None},
    {"vrq_erfc", VRQ_ROUNDED_ROUTINE(vrq_erfc), Family::Erfc, Mirror::None},
    {"vrq_norm_cdf", VRQ_ROUNDED_ROUTINE(vrq_norm_cdf), Family::Cdf, Mirror::None},
    {"vrq_norm_sf(−x)", VRQ_ROUNDED_ROUTINE(vrq_norm_sf), Family::Cdf, Mirror::Argument},
    {"vrq_norm_log_cdf", VRQ_ROUNDED_ROUTINE(vrq_norm_log_cdf), Family::LogCdf, Mirror::None},
    {"vrq_norm_log_sf(−x)", VRQ_ROUNDED_ROUTINE(vrq_norm_log_sf), Family::LogCdf, Mirror::Argument},
    {"vrq_norm_quantile", VRQ_ROUNDED_ROUTINE(vrq_norm_quantile), Family::Quantile, Mirror::None},
    {"−vrq_norm_isf", VRQ_ROUNDED_ROUTINE(vrq_norm_isf), Family::Quantile, Mirror::Result},
    {"vrq_norm_quantile_log", VRQ_ROUNDED_ROUTINE(vrq_norm_quantile_log), Family::QuantileLog, Mirror::None},
    {"−vrq_norm_isf_log", VRQ_ROUNDED_ROUTINE(vrq_norm_isf_log), Family::QuantileLog, Mirror::Result},
    {"vrq_norm_pdf", VRQ_ROUNDED_ROUTINE(vrq_norm_pdf), Family::Pdf, Mirror::None},
    {"vrq_norm_log_pdf", VRQ_ROUNDED_ROUTINE(vrq_norm_log_pdf), Family::LogPdf, Mirror::None},
    {"vrq_erfinv", VRQ_ROUNDED_ROUTINE(vrq_erfinv), Family::Erfinv, Mirror::None},
    {"vrq_erfcinv", VRQ_ROUNDED_ROUTINE(vrq_erfcinv), Family::Erfcinv, Mirror::None},
};
constexpr std::size_t kRoundedCount = std::size(kRounded);

template <std::size_t I>
double rounded_eval(const Point &p)
{
    const RoundedColumn &c = kRounded[I];
    switch (c.mirror) {
    case Mirror::Argument: return c.fn(-p.a);
    case Mirror::Result: return -c.fn(p.a);
    case Mirror::None: break;
    }
    return c.fn(p.a);
}

template <std::size_t... I>
constexpr std::array<Eval, kRoundedCount> rounded_evals(std::index_sequence<I...>)
{
    return {rounded_eval<I>...};
}
constexpr auto kRoundedEval = rounded_evals(std::make_index_sequence<kRoundedCount>{});

bool is_rounded(const std::string &name)
{
    for (const RoundedColumn &c : kRounded)
        if (c.fn != nullptr && name == c.heading)
            return true;
    return false;
}

// The library's contenders for a function: the kernel routine, entry_cdf
// through the function table for Phi (it forms Phi its own way), and the
// correctly rounded family's routines that join its table.
std::vector<Contender> own_contenders(Family f)
{
    auto list = kernel_contenders(f);
    if (g_table != nullptr && f == Family::Cdf)
        list.push_back({"entry_cdf", e_cdf});
    for (std::size_t i = 0; i < kRoundedCount; ++i)
        if (kRounded[i].fn != nullptr && kRounded[i].family == f)
            list.push_back({kRounded[i].heading, kRoundedEval[i]});
    return list;
}

// Entries that return the kernel's value unchanged: checked bit for bit.
Eval same_as_kernel_entry(Family f)
{
    if (g_table == nullptr)
        return nullptr;
    switch (f) {
    case Family::Erf: return e_erf;
    case Family::Erfc: return e_erfc;
    case Family::Quantile: return e_quantile;
    default: return nullptr;
    }
}

void bin_errors(DomainResult &r, const std::vector<Point> &pts, const std::vector<float> &err)
{
    const std::size_t n = r.contenders.size();
    r.log_x = plot_log_scale(*r.domain);
    std::vector<double> xs(pts.size());
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        double x = plot_argument(*r.domain, pts[i]);
        xs[i] = r.log_x ? std::log10(x) : x;
        lo = std::min(lo, xs[i]);
        hi = std::max(hi, xs[i]);
    }
    // gnuplot has no log axis down to the subnormals: show the exponent.
    r.exponent_x = r.log_x && lo < kPlotExponentBelow;
    const double width = hi > lo ? (hi - lo) / kPlotBins : 1.0;
    std::vector<double> own(kPlotBins, -1), peer(kPlotBins, -1);
    auto clamp = [](double e) { return std::isinf(e) ? kPlotLost : std::max(e, kPlotFloor); };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const int b = std::min(kPlotBins - 1, static_cast<int>((xs[i] - lo) / width));
        own[b] = std::max(own[b], clamp(err[i * n]));
        if (r.best_peer != 0)
            peer[b] = std::max(peer[b], clamp(err[i * n + r.best_peer]));
    }
    for (int b = 0; b < kPlotBins; ++b) {
        const double c = lo + (b + 0.5) * width;
        r.bin_x.push_back(r.log_x && !r.exponent_x ? std::pow(10.0, c) : c);
        r.bin_own.push_back(own[b]);
        r.bin_peer.push_back(peer[b]);
    }
}

bool plotted(Family f)
{
    for (const char *k : kPlotted)
        if (std::strcmp(family_info(f).key, k) == 0)
            return true;
    return false;
}

DomainResult run_domain(const Domain &d, const Options &o)
{
    DomainResult r;
    r.domain = &d;
    r.contenders = own_contenders(d.family);
    r.first_peer = r.contenders.size();
    for (auto &c : peer_contenders(d.family))
        r.contenders.push_back(c);
    std::vector<Point> pts;
    std::vector<float> err;
    r.stats = measure(d, r.contenders, o.count, o.grid, &pts, &err);
    for (std::size_t k = r.first_peer; k < r.contenders.size(); ++k)
        if (r.best_peer == 0 || better(d, r.stats[k], r.stats[r.best_peer]))
            r.best_peer = k;
    if (Eval entry = same_as_kernel_entry(d.family)) {
        const Eval kernel = r.contenders[0].eval;
        std::size_t differ = 0;
        for (const Point &p : pts)
            differ += std::bit_cast<std::uint64_t>(entry(p)) != std::bit_cast<std::uint64_t>(kernel(p));
        std::ostringstream s;
        s << differ << " of " << pts.size();
        r.entry_check = s.str();
    }
    if (plotted(d.family))
        bin_errors(r, pts, err);
    return r;
}

// --- formatting -------------------------------------------------------------

std::string fmt_ulps(double v)
{
    char b[32];
    if (v < 10)
        std::snprintf(b, sizeof b, "%.2f", v);
    else if (v < 1e5)
        std::snprintf(b, sizeof b, "%.0f", v);
    else
        std::snprintf(b, sizeof b, "%.2g", v);
    return b;
}

std::string fmt_rel(double v)
{
    if (v == 0)
        return "0";
    char b[32];
    std::snprintf(b, sizeof b, "%.2g", v);
    return b;
}

std::string fmt_int(std::size_t v) { return std::to_string(v); }

// The headline figure as the summary prints it.
std::string fmt_headline(const Domain &d, const ErrorStats &s)
{
    return d.absolute ? fmt_rel(s.max_abs) + " abs." : fmt_ulps(s.max_ulps);
}

std::string escape(std::string s)
{
    std::string out;
    for (char c : s) {
        if (c == '|')
            out += "\\|";
        else
            out += c;
    }
    return out;
}

// One metric row: the cells, with every cell equal to the best (after
// formatting; ranked by lost count first) in bold.
void metric_row(std::ostream &md, const std::string &label, const DomainResult &r,
                std::string (*cell)(const ErrorStats &), double (*key)(const ErrorStats &))
{
    std::vector<std::string> cells;
    std::size_t best = 0;
    for (std::size_t k = 0; k < r.stats.size(); ++k) {
        cells.push_back(cell(r.stats[k]));
        const auto &a = r.stats[k];
        const auto &b = r.stats[best];
        if (a.lost < b.lost || (a.lost == b.lost && key(a) < key(b)))
            best = k;
    }
    md << "| " << label;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const bool bold = r.stats[k].lost == r.stats[best].lost && cells[k] == cells[best];
        md << " | " << (bold ? "**" + cells[k] + "**" : cells[k]);
    }
    md << " |\n";
}

std::string verdict(const DomainResult &r)
{
    if (r.best_peer == 0)
        return "no peer";
    const ErrorStats &own = r.stats[0];
    const ErrorStats &peer = r.stats[r.best_peer];
    if (own.lost != peer.lost)
        return own.lost < peer.lost ? "**ahead**" : "behind";
    const Domain &d = *r.domain;
    if (headline(d, own) * 2 < headline(d, peer))
        return "**ahead**";
    if (headline(d, peer) * 2 < headline(d, own))
        return "behind";
    return "level";
}

// The input of the largest error, each double in its shortest round-trip
// form: "x = 24.536528934002346", or "a = ..., b = ..." for the pairs (the
// form the routines' comments quote).
std::string worst_argument(const DomainResult &r, const Point &w)
{
    auto shortest = [](double v) {
        char b[32];
        const auto res = std::to_chars(b, b + sizeof b, v);
        return std::string(b, res.ptr);
    };
    switch (r.domain->sampling) {
    case Sampling::IgPair:
    case Sampling::UpperPair:
    case Sampling::ClosePair: return "a = " + shortest(w.a) + ", b = " + shortest(w.b);
    default: return std::string(family_info(r.domain->family).argument) + " = " + shortest(w.a);
    }
}

// The family's worst column of a domain: its largest error and lost count,
// "–" where no routine of the family joins the table.
std::string rounded_summary(const DomainResult &r)
{
    std::size_t worst = r.first_peer;
    for (std::size_t k = 0; k < r.first_peer; ++k)
        if (is_rounded(r.contenders[k].name) &&
            (worst == r.first_peer || better(*r.domain, r.stats[worst], r.stats[k])))
            worst = k;
    if (worst == r.first_peer)
        return "–";
    return fmt_headline(*r.domain, r.stats[worst]) + ", " + std::to_string(r.stats[worst].lost);
}

// What the family's columns are, from the list of its routines.
std::string rounded_paragraph()
{
    std::vector<std::string> measured, absent;
    for (const RoundedColumn &c : kRounded)
        (c.fn != nullptr ? measured : absent).push_back(std::string("`") + c.heading + "`");
    auto join = [](const std::vector<std::string> &v) {
        std::string out;
        for (std::size_t i = 0; i < v.size(); ++i)
            out += (i == 0 ? "" : i + 1 == v.size() ? " and " : ", ") + v[i];
        return out;
    };
    std::ostringstream s;
    s << "**The correctly rounded family.** The columns " << join(measured)
      << " (`<vrqwuerf/rounded.h>`, described in docs/rounded.md) stand in the tables beside "
         "the kernel's routine: each result of the family is the double nearest the "
         "exact value, so its largest error on every domain is at most half an ulp, and the "
         "last column of the summary gives the largest error any of them shows. "
         "`vrq_norm_sf(−x)` and `vrq_norm_log_sf(−x)` are 1 − Φ and its log at −x, measured "
         "on Φ's and log Φ's domains (1 − Φ(−x) = Φ(x)); `−vrq_norm_isf` is the upper "
         "quantile negated (−Φ⁻¹(1 − p) at q = p is Φ⁻¹(p)). The evidence that they round "
         "correctly for every argument is the error bounds and the MPFR checks of "
         "docs/rounded.md, not these samples.";
    if (!absent.empty())
        s << " Not measured here: " << join(absent)
          << ", which this build's `<vrqwuerf/rounded.h>` does not declare.";
    s << " The glibc columns are glibc " << vrqpeer::glibc_version()
      << ", this machine's: its erf and erfc are the ones from before the GNU C library "
         "replaced them in 2025 with CORE-MATH's correctly rounded ones, and they are not "
         "correctly rounded.\n";
    return s.str();
}

void write_markdown(const Options &o, const std::vector<DomainResult> &results,
                    const std::string &notes)
{
    std::ofstream md(o.out + "/accuracy.md");
    md << "# Accuracy of vrqwuerf against glibc, Boost.Math, R, GSL and SciPy\n\n"
       << "Generated by `scripts/report` (program `bench/accuracy/vrq_accuracy`); do not edit by "
          "hand.\n\n"
       << "Every result is compared with the exact value of the function at the same double "
          "arguments, computed with MPFR at 256 bits with the exponent range widened to MPFR's "
          "limits. Each domain has " << o.count << " pseudo-random points (fixed seeds), a grid of "
       << o.grid << " points and the probes: the doubles at and next to the domain's ends, next "
          "to every switch point of the routine and, for the quantile, next to 0.5, and the "
          "points where outside test data found a larger error than the random points did "
          "(`tests/support/accuracy_core.cpp`). Every maximum is the largest error found over "
          "all of them.\n\n"
       << "- **max ulps**, **mean ulps**: error in units in the last place of the true value "
          "(2⁻¹⁰⁷⁴ in the subnormal range), over the results that are not lost; a correctly "
          "rounded result has at most 0.5.\n"
       << "- **max rel.**: largest relative error where the true value is a normal double.\n"
       << "- **max abs.**: largest absolute error, on the domain stated in absolute error "
          "(the quantile near the median, where the result passes through 0 and the "
          "arithmetic's error is absolute; there only NaN and infinities count as lost).\n"
       << "- **lost**: results that are NaN or infinite, or off by more than 1e-2 (relative) "
          "where the true value is a normal double.\n\n"
       << "In each row the best cell is bold (fewest lost results first). `vrqwuerf` is the "
          "kernel routine named in the table's heading; for erf⁻¹ and erfc⁻¹, which the kernel "
          "does not have, the correctly rounded family's routine.\n\n";

    md << "## Summary\n\n"
       << "vrqwuerf's largest error per domain against the best peer (fewest lost results, then "
          "smallest maximum). *ahead*/*behind*: more than a factor 2 apart in the maximum, or "
          "fewer/more lost results.\n\n"
       << "| function | domain | vrqwuerf max ulps (abs.) | lost | best peer | its max ulps (abs.) | lost | | correctly rounded family: max ulps (abs.), lost |\n"
       << "|---|---|---|---|---|---|---|---|---|\n";
    for (const auto &r : results) {
        const auto &own = r.stats[0];
        md << "| " << family_info(r.domain->family).title << " | " << escape(r.domain->label)
           << " | " << fmt_headline(*r.domain, own) << " | " << own.lost << " | ";
        if (r.best_peer != 0) {
            const auto &p = r.stats[r.best_peer];
            md << r.contenders[r.best_peer].name << " | " << fmt_headline(*r.domain, p) << " | "
               << p.lost;
        } else {
            md << "– | – | –";
        }
        md << " | " << verdict(r) << " | " << rounded_summary(r) << " |\n";
    }
    md << "\n";
    if (!notes.empty())
        md << notes << "\n";
    md << rounded_paragraph() << "\n";

    for (const auto &info : families()) {
        std::vector<const DomainResult *> rs;
        for (const auto &r : results)
            if (r.domain->family == info.family)
                rs.push_back(&r);
        if (rs.empty())
            continue;
        const auto &cs = rs.front()->contenders;
        md << "## " << info.title << "\n\n"
           << "vrqwuerf: `" << cs[0].name << "`. Peers: " << peer_notes(info.family) << "\n\n";
        if (plotted(info.family) && o.plots)
            md << "![error in ulps of " << info.title << "](accuracy_" << info.key << ".png)\n\n";
        md << "| domain | metric | vrqwuerf";
        for (std::size_t k = 1; k < cs.size(); ++k)
            md << " | " << cs[k].name;
        md << " |\n|---|---";
        for (std::size_t k = 0; k < cs.size(); ++k)
            md << "|---";
        md << "|\n";
        for (const DomainResult *r : rs) {
            metric_row(md, escape(r->domain->label) + " | max ulps", *r, [](const ErrorStats &s) { return fmt_ulps(s.max_ulps); },
                       [](const ErrorStats &s) { return s.max_ulps; });
            metric_row(md, " | mean ulps", *r, [](const ErrorStats &s) { return fmt_ulps(s.mean_ulps()); },
                       [](const ErrorStats &s) { return s.mean_ulps(); });
            metric_row(md, " | max rel.", *r, [](const ErrorStats &s) { return fmt_rel(s.max_rel); },
                       [](const ErrorStats &s) { return s.max_rel; });
            if (r->domain->absolute)
                metric_row(md, " | max abs.", *r, [](const ErrorStats &s) { return fmt_rel(s.max_abs); },
                           [](const ErrorStats &s) { return s.max_abs; });
            metric_row(md, " | lost", *r, [](const ErrorStats &s) { return fmt_int(s.lost); },
                       [](const ErrorStats &) { return 0.0; });
        }
        md << "\nLargest vrqwuerf error per domain at: ";
        for (std::size_t i = 0; i < rs.size(); ++i) {
            const DomainResult &r = *rs[i];
            md << (i ? "; " : "") << escape(r.domain->label) << ": ";
            if (r.domain->absolute)
                md << "absolute " << worst_argument(r, r.stats[0].worst_abs) << ", relative "
                   << worst_argument(r, r.stats[0].worst_rel);
            else
                md << worst_argument(r, r.stats[0].worst);
        }
        md << ".\n";
        if (!rs.front()->entry_check.empty()) {
            md << "\nThe function table's entry, called as the host calls it, differs from `"
               << cs[0].name << "` in ";
            for (std::size_t i = 0; i < rs.size(); ++i)
                md << (i ? ", " : "") << rs[i]->entry_check;
            md << " results of the domains above (the entry returns the kernel's value).\n";
        }
        md << "\n";
    }
}

void write_plots(const Options &o, const std::vector<DomainResult> &results)
{
    std::filesystem::create_directories(o.work);
    std::ofstream gp(o.work + "/accuracy.gp");
    gp << "set terminal pngcairo size 1200,820 font 'sans,10'\n"
       << "set datafile missing 'NaN'\n"
       << "set logscale y\nset yrange [" << kPlotFloor << ":1e20]\n"
       << "set format y '10^{%L}'\nset grid\nset key top left\n"
       << "set ylabel 'max error in ulps per bin'\n";
    for (const auto &info : families()) {
        if (!plotted(info.family))
            continue;
        std::vector<const DomainResult *> rs;
        for (const auto &r : results)
            if (r.domain->family == info.family && !r.bin_x.empty())
                rs.push_back(&r);
        if (rs.empty())
            continue;
        const int cols = rs.size() > 4 ? 3 : 2;
        const int rows = static_cast<int>((rs.size() + cols - 1) / cols);
        gp << "set output '" << std::filesystem::absolute(o.out).string() << "/accuracy_"
           << info.key << ".png'\n"
           << "set multiplot layout " << rows << "," << cols << " title '" << info.title
           << ": vrqwuerf against the best peer (lost results at 10^{19}, exact at 10^{-2})'\n";
        for (const DomainResult *r : rs) {
            const std::string file = o.work + "/" + info.key + "_" +
                                     std::to_string(r - results.data()) + ".dat";
            std::ofstream dat(file);
            dat.precision(17);
            for (std::size_t b = 0; b < r->bin_x.size(); ++b) {
                auto v = [](double e) { return e < 0 ? std::string("NaN") : std::to_string(e); };
                dat << r->bin_x[b] << ' ' << v(r->bin_own[b]) << ' ' << v(r->bin_peer[b]) << '\n';
            }
            std::string xlabel = info.argument;
            if (r->domain->sampling == Sampling::NegLogUniform)
                xlabel = "-" + xlabel;
            else if (r->domain->sampling == Sampling::NearMinusLn2)
                xlabel = "|L + ln 2|";
            else if (r->domain->sampling == Sampling::UpperLogUniform)
                xlabel = "1 - p";
            if (r->exponent_x)
                xlabel = "log10 " + xlabel;
            gp << (r->log_x && !r->exponent_x ? "set logscale x\nset format x '10^{%L}'\n" : "unset logscale x\nset format x '%g'\n")
               << "set xlabel '" << xlabel << "'\n"
               << "set title '" << r->domain->label << "'\n"
               << "plot '" << file << "' using 1:2 with steps lw 2 lc rgb '#1f5fbf' title 'vrqwuerf'";
            if (r->best_peer != 0)
                gp << ", '' using 1:3 with steps lw 1 lc rgb '#d0502a' title '"
                   << r->contenders[r->best_peer].name << "'";
            gp << "\n";
        }
        gp << "unset multiplot\n";
    }
    gp.close();
    const std::string cmd = "gnuplot '" + o.work + "/accuracy.gp'";
    if (std::system(cmd.c_str()) != 0)
        std::cerr << "vrq_accuracy: gnuplot failed (" << cmd << ")\n";
}

bool parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (a == "--no-plots") {
            o.plots = false;
            continue;
        }
        if ((v = value()) == nullptr)
            return false;
        if (a == "--count")
            o.count = std::strtoull(v, nullptr, 10);
        else if (a == "--grid")
            o.grid = std::strtoull(v, nullptr, 10);
        else if (a == "--jobs")
            o.jobs = std::max(1u, static_cast<unsigned>(std::strtoul(v, nullptr, 10)));
        else if (a == "--out")
            o.out = v;
        else if (a == "--work")
            o.work = v;
        else if (a == "--module")
            o.module = v;
        else if (a == "--scipy")
            o.scipy = v;
        else if (a == "--family")
            o.family = v;
        else
            return false;
    }
    return true;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
#ifdef VRQ_MODULE_PATH
    o.module = VRQ_MODULE_PATH;
#endif
    if (!parse(argc, argv, o)) {
        std::cerr << "usage: vrq_accuracy [--count N] [--grid G] [--jobs J] [--out DIR] "
                     "[--work DIR] [--module PATH] [--scipy PYTHON] [--family KEY] [--no-plots]\n";
        return 2;
    }
    static vrqhost::Host host;
    if (!o.module.empty()) {
        std::string error;
        if (vrqhost::host_open(host, o.module, error))
            g_table = host.table;
        else
            std::cerr << "vrq_accuracy: module not measured: " << error << "\n";
    }
    // The kernel's domains, and those of the functions only the correctly
    // rounded family has where this build has the routine.
    std::vector<Domain> ds;
    for (const auto *list : {&domains(), &report_domains()})
        for (const Domain &d : *list)
            if ((o.family.empty() || o.family == family_info(d.family).key) &&
                !own_contenders(d.family).empty())
                ds.push_back(d);
    if (ds.empty()) {
        std::cerr << "vrq_accuracy: no domain of function " << o.family << "\n";
        return 2;
    }
    std::filesystem::create_directories(o.out);
    if (!o.scipy.empty()) {
        std::vector<vrqpeer::ScipyBatch> batches;
        std::size_t values = 0;
        for (const FamilyInfo &info : families()) {
            const char *fn = scipy_function(info.family);
            if (fn == nullptr)
                continue;
            vrqpeer::ScipyBatch b{fn, {}};
            for (const Domain &d : ds)
                if (d.family == info.family)
                    for (const Point &p : domain_points(d, o.count, o.grid))
                        b.args.push_back(p.a);
            values += b.args.size();
            if (!b.args.empty())
                batches.push_back(std::move(b));
        }
        std::filesystem::create_directories(o.work);
        std::string version, error;
        if (batches.empty())
            std::cout << "vrq_accuracy: no function with a SciPy column measured\n";
        else if (vrqpeer::scipy_prepare(o.scipy, VRQ_SCIPY_SCRIPT, o.work, batches, &version, &error))
            std::cout << "vrq_accuracy: SciPy " << version << ", " << values << " values\n";
        else
            std::cerr << "vrq_accuracy: SciPy not measured: " << error << "\n";
    }

    const auto start = std::chrono::steady_clock::now();
    std::vector<DomainResult> results(ds.size());
    std::atomic<std::size_t> next{0};
    std::mutex log;
    auto worker = [&] {
        widen_exponent_range();
        for (std::size_t i; (i = next.fetch_add(1)) < ds.size();) {
            results[i] = run_domain(ds[i], o);
            std::lock_guard<std::mutex> lock(log);
            std::cout << family_info(ds[i].family).key << " " << ds[i].label << ": max "
                      << fmt_headline(ds[i], results[i].stats[0])
                      << (ds[i].absolute ? "" : " ulps") << std::endl;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < o.jobs; ++t)
        threads.emplace_back(worker);
    for (auto &t : threads)
        t.join();

    std::string notes;
#ifdef VRQ_ACCURACY_NOTES
    notes = read_file(VRQ_ACCURACY_NOTES);
#endif
    write_markdown(o, results, notes);
    if (o.plots)
        write_plots(o, results);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "vrq_accuracy: " << ds.size() << " domains, " << o.count << " + " << o.grid
              << " points each, " << secs << " s; wrote " << o.out << "/accuracy.md\n";
    return 0;
}

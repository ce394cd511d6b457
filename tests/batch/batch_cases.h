// The array calls under test and their arguments, shared by the identity
// and stack tests: each routine's arity, scalar call and array call, and the
// pool of argument tuples that reaches its branches (the reference vectors'
// arguments, raw bit patterns, special values, the hard-to-round arguments
// of exp and log, and the working ranges), shuffled so that neighbouring
// lanes take different branches.
#pragma once

#include "support/vectors.h"
#include <vrqwuerf/batch.h>
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>
#include <vrqwuerf/rounded.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vrqbatchtest {

using vrqtest::from_bits;

inline constexpr std::size_t kMaxIn = 3;
inline constexpr std::size_t kMaxOut = 3;
inline constexpr std::uint64_t kUnwritten = 0x5555aaaa5555aaaaULL; // fills outputs before a call

// One routine under test: its arity, its scalar call (element by element)
// and its array call.  The scalar call returns the int result (0 for the
// routines without one) and writes up to three outputs.
struct Routine {
    const char *name;
    const char *vector_file; // its reference vectors, or nullptr
    std::size_t inputs;
    std::size_t outputs;
    int (*scalar)(const double *args, double *outs);
    std::size_t (*batch)(const double *const *in, double *const *out, std::size_t n);
};

template <double (*F)(double)>
int scalar1(const double *a, double *o)
{
    o[0] = F(a[0]);
    return 0;
}
template <double (*F)(double, double)>
int scalar2(const double *a, double *o)
{
    o[0] = F(a[0], a[1]);
    return 0;
}
template <void (*B)(const double *, double *, std::size_t)>
std::size_t batch1(const double *const *in, double *const *out, std::size_t n)
{
    B(in[0], out[0], n);
    return 0;
}
template <void (*B)(const double *, const double *, double *, std::size_t)>
std::size_t batch2(const double *const *in, double *const *out, std::size_t n)
{
    B(in[0], in[1], out[0], n);
    return 0;
}

inline const Routine kRoutines[] = {
    {"nd_erf", "nd_erf.txt", 1, 1, scalar1<nd_erf>, batch1<nd_erf_batch>},
    {"nd_erfc", "nd_erfc.txt", 1, 1, scalar1<nd_erfc>, batch1<nd_erfc_batch>},
    {"nd_cdf", "nd_cdf.txt", 1, 1, scalar1<nd_cdf>, batch1<nd_cdf_batch>},
    {"nd_quantile", "nd_quantile.txt", 1, 1, scalar1<nd_quantile>, batch1<nd_quantile_batch>},
    {"nd_quantile_log", nullptr, 1, 1, scalar1<nd_quantile_log>, batch1<nd_quantile_log_batch>},
    {"nd_pdf", nullptr, 1, 1, scalar1<nd_pdf>, batch1<nd_pdf_batch>},
    {"nd_log_pdf", nullptr, 1, 1, scalar1<nd_log_pdf>, batch1<nd_log_pdf_batch>},
    {"nd_log1p", "nd_log1p.txt", 1, 1, scalar1<nd_log1p>, batch1<nd_log1p_batch>},
    {"nd_log_tails", "nd_log_tails.txt", 1, 3,
     [](const double *a, double *o) { return nd_log_tails(a[0], &o[0], &o[1], &o[2]); },
     [](const double *const *in, double *const *out, std::size_t n) {
         return nd_log_tails_batch(in[0], out[0], out[1], out[2], n);
     }},
    {"nd_mills", "nd_mills.txt", 1, 1, [](const double *a, double *o) { return nd_mills(a[0], &o[0]); },
     [](const double *const *in, double *const *out, std::size_t n) {
         return nd_mills_batch(in[0], out[0], n);
     }},
    {"nd_cdf_diff", "nd_cdf_diff.txt", 3, 1,
     [](const double *a, double *o) {
         o[0] = nd_cdf_diff(a[0], a[1], a[2]);
         return 0;
     },
     [](const double *const *in, double *const *out, std::size_t n) {
         nd_cdf_diff_batch(in[0], in[1], in[2], out[0], n);
         return std::size_t{0};
     }},
    {"nd_logsumexp", "nd_logsumexp.txt", 2, 1, scalar2<nd_logsumexp>, batch2<nd_logsumexp_batch>},
    {"ig_cdf", "ig_cdf.txt", 2, 1, scalar2<ig_cdf>, batch2<ig_cdf_batch>},
    {"vrq_exp", nullptr, 1, 1, scalar1<vrq_exp>, batch1<vrq_exp_batch>},
    {"vrq_log", nullptr, 1, 1, scalar1<vrq_log>, batch1<vrq_log_batch>},
    {"vrq_norm_pdf", nullptr, 1, 1, scalar1<vrq_norm_pdf>, batch1<vrq_norm_pdf_batch>},
    {"vrq_norm_log_pdf", nullptr, 1, 1, scalar1<vrq_norm_log_pdf>, batch1<vrq_norm_log_pdf_batch>},
    {"vrq_erf", nullptr, 1, 1, scalar1<vrq_erf>, batch1<vrq_erf_batch>},
    {"vrq_erfc", nullptr, 1, 1, scalar1<vrq_erfc>, batch1<vrq_erfc_batch>},
    {"vrq_norm_cdf", nullptr, 1, 1, scalar1<vrq_norm_cdf>, batch1<vrq_norm_cdf_batch>},
    {"vrq_norm_sf", nullptr, 1, 1, scalar1<vrq_norm_sf>, batch1<vrq_norm_sf_batch>},
    {"vrq_norm_log_cdf", nullptr, 1, 1, scalar1<vrq_norm_log_cdf>, batch1<vrq_norm_log_cdf_batch>},
    {"vrq_norm_log_sf", nullptr, 1, 1, scalar1<vrq_norm_log_sf>, batch1<vrq_norm_log_sf_batch>},
    {"vrq_norm_quantile", nullptr, 1, 1, scalar1<vrq_norm_quantile>, batch1<vrq_norm_quantile_batch>},
    {"vrq_norm_isf", nullptr, 1, 1, scalar1<vrq_norm_isf>, batch1<vrq_norm_isf_batch>},
    {"vrq_erfinv", nullptr, 1, 1, scalar1<vrq_erfinv>, batch1<vrq_erfinv_batch>},
    {"vrq_erfcinv", nullptr, 1, 1, scalar1<vrq_erfcinv>, batch1<vrq_erfcinv_batch>},
    {"vrq_norm_quantile_log", nullptr, 1, 1, scalar1<vrq_norm_quantile_log>, batch1<vrq_norm_quantile_log_batch>},
    {"vrq_norm_isf_log", nullptr, 1, 1, scalar1<vrq_norm_isf_log>, batch1<vrq_norm_isf_log_batch>},
};

// splitmix64, as in the kernel dump.
struct Bits {
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

inline constexpr std::uint64_t kSpecial[] = {
    0x0000000000000000, 0x8000000000000000, 0x7ff0000000000000, 0xfff0000000000000,
    0x7ff8000000000000, 0xfff8000000000000, 0x7ff0000000000001, 0xfff4000000000000,
    0x0000000000000001, 0x8000000000000001, 0x000fffffffffffff, 0x800fffffffffffff,
    0x0010000000000000, 0x8010000000000000, 0x7fefffffffffffff, 0xffefffffffffffff,
    0x3ff0000000000000, 0xbff0000000000000, 0x3fe0000000000000, 0xbfe0000000000000,
    0x4086232bdd7abcd2, 0xc0874910d52d3052, 0xc0874910d52d3051, 0x40862e42fefa39ef,
    0x40862e42fefa39f0, 0xc086232bdd7abcd3, 0x3c90000000000000, 0xbc8fffffffffffff,
};

// p in (0, 1e-16) at which one of the quantile refinement's Newton passes
// takes the exponential (first six) or the logarithm of the Mills ratio
// (last six) off its fast path, past its first rounding test (found by
// running the refinement's chain over log-uniform p with vrq_exp's and
// vrq_log's test builds, which count those calls).
inline constexpr std::uint64_t kTailSlowPaths[] = {
    0x17ccf28056652c6a, 0x236666d13637295a, 0x0192223f3ff80c49,
    0x2dd2389633b3f8e9, 0x22e28569548cede4, 0x3764bfb4307ae2fc,
    0x051049d170532879, 0x27a9332409fb2755, 0x1f7164a80cc97c95,
    0x2b76f97d43bbb2d4, 0x0207d835d4bab946, 0x1e2d83d8260bde98,
};

// x for erf and erfc (kErfSlowPaths) and for Phi (kCdfSlowPaths) whose
// exp(-y^2) leaves the exponential's fast path at its rounding test, in the
// middle branch (first six) and the tail (last four) (found with vrq_exp's
// test build, which counts those calls, over uniform x).
inline constexpr std::uint64_t kErfSlowPaths[] = {
    0x400bfdce674b3ab8, 0x3feeaec911336093, 0x40029dcf5978ce40, 0x400f718fcfa33dca, 0x400eea0e040a2c1e,
    0x3fde67878055aaed, 0x4036ebbe25565333, 0x4011627e0cba20ca, 0x40353c0cf4c72749, 0x4031087760492b4f,
};
inline constexpr std::uint64_t kCdfSlowPaths[] = {
    0x3ff3c1b5e33010a3, 0x40020fa52ce46262, 0x400371113e418684, 0x3ff644721958d6ef, 0x40005f823394c9df,
    0x3ffda710e664f356, 0xc02e4a849b896b9a, 0xc0274a15f5b605e5, 0xc019f4da2e7b646d, 0xc034dad465a65867,
};

// ln p at which nd_quantile_log changes branch: its regions (-0.16, -1.84,
// -2^64), the start from the reverted series (|L + ln 2| = 1e-3), -expm1's
// linear form (-2^-60), the refinement of ln q (q = 2^-960), and the places
// where the tail start's l crosses the fits' boundary ln 0.01 and the
// asymptotic start's -160, or the Newton step's erfcx crosses y = 1.5 and
// y = 4, for l = L (below the centre) and l = ln(1 - e^L) (above it).
inline constexpr double kQuantileLogSwitches[] = {
    -0.16, -1.84, -0x1p64, -0.6931471805599453 + 1e-3, -0.6931471805599453 - 1e-3, -0x1p-60,
    -0x1p-960, -4.605170185988091, -0.01005033585350145, -160.0, -3.257488532207521e-70,
    -4.077639270111498, -0.017092677825984746, -18.68092549266295, -7.70862897985149e-09,
};

// The switch points of the correctly rounded family's methods: phi's
// results leaving the normal range (e^-V = 2^-1022 near |x| = 37.616, and
// 2^-1021) and its zero (kPdfZeroFrom); ln phi's tiny and huge rules and its
// -inf (kLogPdfInfFrom); erf's accurate region, its series, some table
// intervals' ends and its rounding to 1 (kErfOneFrom); erfc's zero and
// Phi's underflow.
inline constexpr double kRoundedSwitches[] = {
    37.61588706913767, 37.59745557397467, 0x1.34a429ac2a6bcp+5, 0x1p-60, 0x1p511, 0x1.6a09e667f3bcdp+512,
    0x1p-900, 0.125, 0.1875, 0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 5.9375, 0x1.7afb48dc96627p+2, 27.2, 38.5,
};

// The first column of a hard-to-round list's hex-float lines (of the
// test data's folder dir).
inline void add_listed(std::vector<std::array<double, kMaxIn>> &pool, const std::string &file,
                       const std::string &dir = "worst-cases/")
{
    std::ifstream in(vrqtest::data_path(dir + file));
    EXPECT_TRUE(in.good()) << dir << file;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        pool.push_back({std::strtod(line.c_str(), nullptr), 0.0, 0.0});
    }
}

// The arguments of a reference vector file.
inline void add_vector_args(std::vector<std::array<double, kMaxIn>> &pool, const char *file, std::size_t inputs)
{
    const vrqtest::VectorFile f = vrqtest::load_vectors(file);
    EXPECT_FALSE(f.lines.empty()) << file;
    for (const auto &line : f.lines) {
        std::array<double, kMaxIn> a{};
        for (std::size_t k = 0; k < inputs; ++k)
            a[k] = vrqtest::parse_double_bits(line.fields[k]);
        pool.push_back(a);
    }
}

// The argument tuples for one routine, in a fixed order that mixes the
// branches from one element to the next.
inline std::vector<std::array<double, kMaxIn>> arguments(const Routine &r)
{
    std::vector<std::array<double, kMaxIn>> pool;
    if (r.vector_file != nullptr)
        add_vector_args(pool, r.vector_file, r.inputs);
    // The quantile's lower-tail refinement (p < 1e-16) has vectors of its
    // own: the doubles just below 1e-16, p around 2^-1022 and subnormal, p
    // whose logarithm is hard to round.  The array call reaches it through
    // the quantile.
    if (std::strcmp(r.name, "nd_quantile") == 0) {
        add_vector_args(pool, "nd_quantile_tail.txt", 1);
        for (std::uint64_t p : kTailSlowPaths)
            pool.push_back({from_bits(p), 0.0, 0.0});
    }
    // nd_quantile_log: every switch point with its neighbours (a few ulps
    // and up to 1% on either side), L log-uniform over every region down to
    // -DBL_MAX, and the centre uniformly.
    if (std::strcmp(r.name, "nd_quantile_log") == 0) {
        Bits spread;
        for (double s : kQuantileLogSwitches) {
            double up = s;
            double down = s;
            for (int k = 0; k < 4; ++k) {
                pool.push_back({up, 0.0, 0.0});
                pool.push_back({down, 0.0, 0.0});
                up = std::nextafter(up, 0.0);
                down = std::nextafter(down, -HUGE_VAL);
            }
            for (int k = 0; k < 40; ++k) {
                const double f = static_cast<double>(spread.next() >> 11) * 0x1p-53;
                pool.push_back({s * (0.99 + 0.02 * f), 0.0, 0.0});
            }
        }
        for (int k = 0; k < 4000; ++k) {
            const double f = static_cast<double>(spread.next() >> 11) * 0x1p-53;
            pool.push_back({-std::exp(-744.0 + f * (709.78 + 744.0)), 0.0, 0.0});
            pool.push_back({-1.84 + 1.68 * f, 0.0, 0.0});
        }
    }
    // erf, erfc and Phi: arguments whose exponential leaves the vector
    // exp's fast path, of either sign.
    const bool cdf = std::strcmp(r.name, "nd_cdf") == 0;
    if (cdf || std::strcmp(r.name, "nd_erf") == 0 || std::strcmp(r.name, "nd_erfc") == 0) {
        for (std::uint64_t x : cdf ? kCdfSlowPaths : kErfSlowPaths) {
            pool.push_back({from_bits(x), 0.0, 0.0});
            pool.push_back({-from_bits(x), 0.0, 0.0});
        }
    }
    if (std::strcmp(r.name, "vrq_exp") == 0)
        add_listed(pool, "exp.wc");
    if (std::strcmp(r.name, "vrq_log") == 0)
        add_listed(pool, "log.wc");
    // The correctly rounded family: its harvested hard cases, whose fast
    // path's rounding test fails (the lanes hand them to the scalar routine).
    for (const char *hc : {"norm_pdf", "norm_log_pdf", "erf"})
        if (std::strncmp(r.name, "vrq_", 4) == 0 && std::strcmp(r.name + 4, hc) == 0)
            add_listed(pool, std::string(hc) + ".hc", "rounded/");
    // ... the arguments of its reference vectors (tests/data/rounded: the
    // probes of its methods' switch points, thresholds and edges, as bit
    // patterns in the first column) ...
    if (std::strncmp(r.name, "vrq_", 4) == 0) {
        const std::string name = r.name + 4;
        const std::string file = name == "norm_sf" ? "norm_cdf" : name;
        std::ifstream in(vrqtest::data_path("rounded/" + file + ".txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            pool.push_back({from_bits(std::strtoull(line.c_str(), nullptr, 16)), 0.0, 0.0});
        }
    }
    // ... and the switch points of its methods with their neighbours, of
    // either sign.
    if (std::strncmp(r.name, "vrq_", 4) == 0) {
        for (double s : kRoundedSwitches) {
            double up = s;
            double down = s;
            for (int k = 0; k < 4; ++k) {
                for (double v : {up, down, -up, -down})
                    pool.push_back({v, 0.0, 0.0});
                up = std::nextafter(up, HUGE_VAL);
                down = std::nextafter(down, 0.0);
            }
        }
    }
    Bits bits;
    for (std::uint64_t s : kSpecial)
        for (std::size_t k = 0; k < 4; ++k)
            pool.push_back({from_bits(s), from_bits(kSpecial[(k * 7 + s) % std::size(kSpecial)]),
                            from_bits(bits.next())});
    // Working ranges of the one-argument routines: x in (-40, 40), p in
    // (0, 1) uniformly and down to 1e-320, log p in (-800, 0).
    const auto uniform = [&bits](double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(bits.next() >> 11) * 0x1p-53);
    };
    for (int i = 0; r.inputs == 1 && i < 1000; ++i) {
        pool.push_back({uniform(-40.0, 40.0), 0.0, 0.0});
        pool.push_back({std::exp(uniform(-737.0, 0.0)), 0.0, 0.0});
        pool.push_back({uniform(0.0, 1.0), 0.0, 0.0});
        pool.push_back({uniform(-800.0, 0.0), 0.0, 0.0});
    }
    // Working ranges of the routines of two and three arguments: pairs in
    // (-40, 40) from 1e-13 to 7 apart with h = a - b (both of the
    // interval's branches), pairs in (-800, 800) (logsumexp's exponential
    // underflows beyond about 708 apart), and positive pairs from e^-10 to
    // e^14 (the inverse Gaussian's both erfc terms), and a near 1 with b
    // large (there the folded exponent rounds either way of 0).
    for (int i = 0; r.inputs > 1 && i < 1000; ++i) {
        const double a = uniform(-40.0, 40.0);
        const double gap = std::exp(uniform(-30.0, 2.0));
        const double b = (bits.next() & 1) != 0 ? a - gap : a + gap;
        pool.push_back({a, b, a - b});
        pool.push_back({uniform(-800.0, 800.0), uniform(-800.0, 800.0), 0.0});
        pool.push_back({std::exp(uniform(-10.0, 10.0)), std::exp(uniform(-7.0, 14.0)), 0.0});
        pool.push_back({1.0 + uniform(-1e-7, 1e-7), std::exp(uniform(2.0, 14.0)), 0.0});
    }
    for (int i = 0; i < 4000; ++i)
        pool.push_back({from_bits(bits.next()), from_bits(bits.next()), from_bits(bits.next())});
    // Interleave: element i of the pool moves to a pseudo-random place, so
    // that neighbouring lanes take different branches.
    for (std::size_t i = pool.size(); i > 1; --i)
        std::swap(pool[i - 1], pool[bits.next() % i]);
    return pool;
}

inline void PrintTo(const Routine &r, std::ostream *os) { *os << r.name; }

} // namespace vrqbatchtest

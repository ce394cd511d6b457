// The quantile solver's scan (mix_scan): the same result and side effects
// as evaluating every location in turn, from about log2(n) evaluations.
//
// The reference is the plain scan written out here on the public
// mix_log_cdf: evaluate location 0, 1, ... until log F exceeds log p or an
// evaluation fails.  mix_scan must agree with it bit for bit (k, the code,
// all 25 doubles of the working record, the record's x and results) on
// random mixtures built to break a bisection: clustered locations one ulp
// apart and duplicates, where computed log F is not monotone, with p placed
// on and next to F at a location.  Every call of mix_log_cdf is counted
// through the linker's --wrap, so the evaluation bound is checked from
// outside the solver.
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include "mixture/mix_internal.h"
#include "mixture/mixture_record.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

extern "C" int __real_mix_log_cdf(NormalMixture *m);
namespace {
long g_evaluations = 0;
}
extern "C" int __wrap_mix_log_cdf(NormalMixture *m)
{
    ++g_evaluations;
    return __real_mix_log_cdf(m);
}

namespace {

using mixtest::bits;
using mixtest::Component;
using mixtest::Record;
using vrqtest::Rng;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Outcome {
    int code = 0;
    std::int32_t k = -1;
    MixWork w{};
    double x = 0, log_cdf = 0, log_sf = 0, log_pdf = 0;
};

// The plain scan, as the solver's design states it.
Outcome reference_scan(NormalMixture m, double lp, bool *inversion)
{
    Outcome o;
    m.state = MIX_LEFT_TAIL;
    o.k = m.count;
    double highest = -kInf;
    for (std::int32_t i = 0; i < m.count; ++i) {
        m.x = m.location[i];
        o.code = mix_log_cdf(&m);
        if (o.code != 0)
            break;
        o.w.x[MIX_UPPER] = m.x;
        o.w.g[MIX_UPPER] = m.log_cdf;
        o.w.d[MIX_UPPER] = m.log_pdf;
        o.w.log_cdf[MIX_UPPER] = m.log_cdf;
        o.w.log_sf[MIX_UPPER] = m.log_sf;
        if (m.log_cdf < highest)
            *inversion = true; // computed log F fell between two locations
        highest = std::fmax(highest, m.log_cdf);
        if (m.log_cdf > lp) {
            o.k = i;
            break;
        }
        o.w.x[MIX_LOWER] = o.w.x[MIX_UPPER];
        o.w.g[MIX_LOWER] = o.w.g[MIX_UPPER];
        o.w.d[MIX_LOWER] = o.w.d[MIX_UPPER];
        o.w.log_cdf[MIX_LOWER] = o.w.log_cdf[MIX_UPPER];
        o.w.log_sf[MIX_LOWER] = o.w.log_sf[MIX_UPPER];
    }
    o.x = m.x;
    o.log_cdf = m.log_cdf;
    o.log_sf = m.log_sf;
    o.log_pdf = m.log_pdf;
    return o;
}

Outcome run_scan(NormalMixture m, double lp)
{
    Outcome o;
    m.state = MIX_LEFT_TAIL;
    o.code = mix_scan(&m, &o.w, lp, &o.k);
    EXPECT_EQ(m.state, MIX_LEFT_TAIL);
    o.x = m.x;
    o.log_cdf = m.log_cdf;
    o.log_sf = m.log_sf;
    o.log_pdf = m.log_pdf;
    return o;
}

// Empty when equal, else what differs first.
std::string difference(const Outcome &a, const Outcome &b)
{
    char text[160];
    if (a.code != b.code || (a.code == 0 && a.k != b.k)) {
        std::snprintf(text, sizeof text, "code %d/%d k %d/%d", a.code, b.code, a.k, b.k);
        return text;
    }
    const double ra[] = {a.x, a.log_cdf, a.log_sf, a.log_pdf};
    const double rb[] = {b.x, b.log_cdf, b.log_sf, b.log_pdf};
    for (int i = 0; i < 4; ++i)
        if (bits(ra[i]) != bits(rb[i])) {
            std::snprintf(text, sizeof text, "record field %d: %.17g/%.17g", i, ra[i], rb[i]);
            return text;
        }
    if (a.code != 0)
        return ""; // the solve ends here; the working record is dropped
    const double *wa = a.w.x, *wb = b.w.x; // the five arrays of five in a row
    static_assert(sizeof(MixWork) == 25 * sizeof(double));
    for (int i = 0; i < 25; ++i)
        if (bits(wa[i]) != bits(wb[i])) {
            std::snprintf(text, sizeof text, "working record double %d: %.17g/%.17g", i, wa[i],
                          wb[i]);
            return text;
        }
    return "";
}

double log_uniform(Rng &s, double lo, double hi) { return std::exp(s.uniform(std::log(lo), std::log(hi))); }

// Locations: 0 spread over (-50, 50); 1 half spread, half in clusters of
// one-ulp steps (with repeats) around a few centres; 2 a few values, each
// repeated.  Scales log-uniform, sometimes 0 (the floor), or large; for the
// clusters from 1 to 100, where the spread components' terms make log F at
// neighbouring locations differ by less than its rounding.
std::vector<Component> random_mixture(Rng &s, int kind)
{
    const int n = static_cast<int>(s.integer(1, 200));
    std::vector<Component> c(static_cast<std::size_t>(n));
    const bool wide = s.integer(0, 1) == 0;
    std::vector<double> centres(static_cast<std::size_t>(s.integer(1, 4)));
    for (double &v : centres)
        v = s.uniform(-50.0, 50.0);
    double sum = 0.0;
    double step = centres[0];
    for (Component &k : c) {
        k.weight = s.uniform(0.01, 1.0);
        sum += k.weight;
        if (kind == 0 || (kind == 1 && s.integer(0, 1) == 0)) {
            k.location = s.uniform(-50.0, 50.0);
        } else if (kind == 1) {
            if (s.integer(0, 9) == 0)
                step = centres[static_cast<std::size_t>(s.integer(0, static_cast<long>(centres.size()) - 1))];
            else if (s.integer(0, 3) != 0)
                step = std::nextafter(step, kInf);
            k.location = step;
        } else {
            k.location = centres[static_cast<std::size_t>(s.integer(0, static_cast<long>(centres.size()) - 1))];
        }
        k.scale = kind == 1 ? log_uniform(s, 1.0, 100.0)
                  : wide    ? log_uniform(s, 1.0, 1e4)
                  : s.integer(0, 15) == 0 ? 0.0
                                          : log_uniform(s, 1e-3, 10.0);
    }
    for (Component &k : c)
        k.weight /= sum;
    std::sort(c.begin(), c.end(), [](const Component &a, const Component &b) { return a.location < b.location; });
    return c;
}

TEST(MixtureScan, MatchesThePlainScanBitForBit)
{
    Rng s(20261215);
    int cases = 0, mismatches = 0, with_inversion = 0, by_end[3] = {};
    for (int mixture = 0; mixture < 300; ++mixture) {
        const int kind = mixture % 3;
        Record r(random_mixture(s, kind), MIX_QUANTILE);
        r.m.status = MIX_VALIDATED;
        const int n = r.m.count;
        std::vector<double> ps = {s.u01() * 0.999 + 0.0005, log_uniform(s, 1e-300, 0.5),
                                  1.0 - log_uniform(s, 1e-16, 0.5)};
        // p on F at a location and a few ulps either side: the comparisons
        // the rounding of log F decides.
        for (int t = 0; t < 2; ++t) {
            NormalMixture e = r.m;
            e.x = r.location[static_cast<std::size_t>(s.integer(0, n - 1))];
            ASSERT_EQ(mix_log_cdf(&e), 0);
            double p = std::exp(e.log_cdf);
            for (int j = 0; j < 2; ++j)
                p = std::nextafter(p, 0.0);
            for (int j = 0; j < 5; ++j, p = std::nextafter(p, kInf))
                if (p > 0.0 && p < 1.0)
                    ps.push_back(p);
        }
        for (const double p : ps) {
            const double lp = vrq_log(p);
            bool inversion = false;
            const Outcome want = reference_scan(r.m, lp, &inversion);
            const Outcome got = run_scan(r.m, lp);
            const std::string diff = difference(want, got);
            ++cases;
            with_inversion += inversion;
            ++by_end[want.k == 0 ? 0 : want.k == n ? 2 : 1];
            if (!diff.empty() && ++mismatches <= 5)
                ADD_FAILURE() << "kind " << kind << " mixture " << mixture << " n " << n << " p "
                              << p << ": " << diff;
        }
    }
    std::printf("%d scans (k = 0: %d, interior: %d, k = n: %d), %d with computed log F "
                "falling between locations, %d mismatches\n",
                cases, by_end[0], by_end[1], by_end[2], with_inversion, mismatches);
    EXPECT_EQ(mismatches, 0);
}

// The case a bisection without a margin gets wrong: computed log F falls
// from one location to the next (g_i > g_{i+1} with mu_i < mu_{i+1}) and
// log p lies between, so the first location above p is i or earlier,
// although i + 1 is not above it.  Runs of locations one ulp apart among
// spread components of scale 1 to 100 produce such falls; each one found is
// straddled by a p and the scan compared with the plain one.
TEST(MixtureScan, SettlesLocationsWhoseLogFFallsAcrossTheTarget)
{
    Rng s(777);
    int straddled = 0, mismatches = 0;
    for (int mixture = 0; mixture < 1500 && straddled < 60; ++mixture) {
        std::vector<Component> c;
        for (int i = 0; i < 12; ++i)
            c.push_back({0.5 / 12, s.uniform(-50.0, 50.0), log_uniform(s, 1.0, 100.0)});
        double mu = s.uniform(-40.0, 40.0);
        for (int i = 0; i < 100; ++i, mu = std::nextafter(mu, kInf))
            c.push_back({0.5 / 100, mu, log_uniform(s, 1.0, 100.0)});
        std::sort(c.begin(), c.end(), [](const Component &a, const Component &b) { return a.location < b.location; });
        Record r(c, MIX_QUANTILE);
        r.m.status = MIX_VALIDATED;
        NormalMixture e = r.m;
        double before = -kInf;
        for (std::int32_t i = 0; i < r.m.count; ++i) {
            e.x = r.location[static_cast<std::size_t>(i)];
            ASSERT_EQ(mix_log_cdf(&e), 0);
            const double g = e.log_cdf;
            if (g < before) {
                // p with g <= log p < before, searched from exp(g) upwards.
                double p = std::exp(g);
                for (int j = 0; j < 8 && !(vrq_log(p) >= g); ++j)
                    p = std::nextafter(p, kInf);
                if (vrq_log(p) >= g && vrq_log(p) < before) {
                    ++straddled;
                    bool inversion = false;
                    const Outcome want = reference_scan(r.m, vrq_log(p), &inversion);
                    const std::string diff = difference(want, run_scan(r.m, vrq_log(p)));
                    if (!diff.empty() && ++mismatches <= 5)
                        ADD_FAILURE() << "mixture " << mixture << " p " << p << ": " << diff;
                }
            }
            before = g;
        }
    }
    std::printf("%d targets straddling a fall of computed log F, %d mismatches\n", straddled,
                mismatches);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GE(straddled, 20);
}

// A mixture spread over (-50, 50), scale 1, equal weights 1/n (exact for a
// power of two), validated and ordered by mix_evaluate.
Record spread_mixture(int n, std::uint64_t seed)
{
    Rng s(seed);
    std::vector<Component> c(static_cast<std::size_t>(n));
    for (Component &k : c)
        k = {1.0 / n, s.uniform(-50.0, 50.0), 1.0};
    return Record(c, MIX_QUANTILE);
}

TEST(MixtureScan, EvaluationsGrowWithTheLogarithmOfTheCount)
{
    struct Case {
        int n;
        double p;
    };
    // left tail, interior, right tail (F at the last location is about
    // 1 - 0.004), and p next to 1.
    const Case cases[] = {{4096, 1e-10}, {4096, 0.3}, {4096, 0.999}, {4096, 1.0 - 1e-12},
                          {65536, 1e-10}, {65536, 0.5}, {65536, 0.999}};
    for (const Case &c : cases) {
        Record r = spread_mixture(c.n, 7u + static_cast<std::uint64_t>(c.n));
        r.m.p = c.p;
        ASSERT_EQ(mix_validate(&r.m), 0);
        const long log2n = std::lround(std::log2(c.n));
        g_evaluations = 0;
        std::int32_t k = -1;
        MixWork w{};
        NormalMixture scan = r.m;
        scan.state = MIX_LEFT_TAIL;
        ASSERT_EQ(mix_scan(&scan, &w, vrq_log(c.p), &k), 0);
        EXPECT_LE(g_evaluations, log2n + 3) << "scan, n " << c.n << " p " << c.p << " k " << k;
        // The whole solve: the scan, two probes, at most 40 trial points.
        g_evaluations = 0;
        const int ret = mix_evaluate(&r.m);
        EXPECT_EQ(ret, 0) << "n " << c.n << " p " << c.p;
        EXPECT_LE(g_evaluations, log2n + 3 + 2 + 40) << "solve, n " << c.n << " p " << c.p;
    }
}

// Failing evaluations end the solve at the first failing location, with
// that location in x and the failure NaN in the results, as the plain scan
// has it.  A NaN location makes every evaluation fail (its z is NaN at any
// x); an infinite location fails where it is evaluated (inf - inf), and
// only when the scan reaches it.
TEST(MixtureScan, FailuresKeepThePlainScansAnswer)
{
    struct Case {
        const char *name;
        double odd;     // the odd location among 1023 spread ones
        double p;
        int code;       // of mix_evaluate
        bool failed;    // results hold MIX_FAIL_NAN, x the odd location
        long evaluated; // at most, through the whole solve
    };
    const Case cases[] = {
        {"NaNFailsAtTheFirstLocation", kNaN, 0.5, 1, true, 1},
        {"NaNFailsInTheLeftTail", kNaN, 1e-9, 1, true, 1},
        {"MinusInfinityFailsAtTheFirstLocation", -kInf, 0.5, 1, true, 1},
        // F at the last finite location is about 1 - 0.004 (as for the
        // spread mixture above), so p = 0.999 reaches the +inf one.
        {"PlusInfinityFailsWhenReached", kInf, 0.999, 1, true, 1 + 10 + 1},
        {"PlusInfinityNotReached", kInf, 0.5, 0, false, 1 + 10 + 2 + 2 + 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rng s(99);
        std::vector<Component> comps;
        comps.push_back({1.0 / 1024, c.odd, 1.0});
        for (int i = 0; i < 1023; ++i)
            comps.push_back({1.0 / 1024, s.uniform(-50.0, 50.0), 1.0});
        Record r(comps, MIX_QUANTILE);
        r.m.p = c.p;
        g_evaluations = 0;
        const int ret = mix_evaluate(&r.m);
        EXPECT_EQ(ret, c.code);
        EXPECT_LE(g_evaluations, c.evaluated);
        if (c.failed) {
            EXPECT_EQ(r.m.state, MIX_LEFT_TAIL); // the scan's state
            // Validation has ordered the record: the scan fails at the
            // first location in that order (for the NaN, wherever the
            // sort left it, every evaluation fails).
            const double where = std::isnan(c.odd) ? r.location[0] : c.odd;
            EXPECT_EQ(bits(r.m.x), bits(where));
            EXPECT_EQ(bits(r.m.log_cdf), MIX_FAIL_NAN);
            EXPECT_EQ(bits(r.m.log_sf), MIX_FAIL_NAN);
            EXPECT_EQ(bits(r.m.log_pdf), MIX_FAIL_NAN);
        } else {
            EXPECT_TRUE(std::isfinite(r.m.x));
        }
    }
}

} // namespace

// vrq_norm_quantile_log and vrq_norm_isf_log: edges, the probes the method
// calls for (every binade of L from -2^-1074 to -DBL_MAX, every switch point
// +-64 ulps, the doubles around the median L = -ln 2), the floating-point
// flags, the midpoint decision on its own in each of its four forms, and
// the counters of failed fast-path tests and inconclusive decisions.  Every
// expected value comes from the MPFR oracle (quantile_log_oracle.h).
#include "draws.h"
#include "quantile_log_oracle.h"
#include "rounded_check.h"

#include "support/random.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <limits>
#include <vector>

extern "C" {
double vrq_test_norm_quantile_log(int path, double L);
double vrq_test_norm_isf_log(int path, double L);
int vrq_test_norm_quantile_log_decide(double mh, double ml, double L);
extern unsigned long long vrq_test_qlog_fast_fails;
extern unsigned long long vrq_test_qlog_decisions;
extern unsigned long long vrq_test_qlog_inconclusive;
extern unsigned long long vrq_test_qlog_restarts;
}

namespace {

using vrqtest::Checker;
using vrqtest::describe;
using vrqtest::Rng;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const vrqtest::Routine kQlog{"vrq_norm_quantile_log", vrq_norm_quantile_log, vrq_test_norm_quantile_log,
                             vrqtest::norm_quantile_log_rn};
double isf_log_rn(double L) { return -vrqtest::norm_quantile_log_rn(L); }
const vrqtest::Routine kIsfLog{"vrq_norm_isf_log", vrq_norm_isf_log, vrq_test_norm_isf_log, isf_log_rn};

void around(std::vector<double> &v, double x, int n)
{
    double a = x, b = x;
    v.push_back(x);
    for (int i = 0; i < n; ++i) {
        a = std::nextafter(a, -kInf);
        b = std::nextafter(b, kInf);
        if (a < 0)
            v.push_back(a);
        if (b < 0)
            v.push_back(b);
    }
}

double log_cdf_near(double z)
{
    const double L = vrqtest::norm_log_cdf_approx(z);
    return L < 0 ? L : -0x1p-1074;
}

// Every switch point of the method, as values of L.
std::vector<double> switch_points()
{
    std::vector<double> v;
    const double ln2 = 0x1.62e42fefa39efp-1;
    around(v, -ln2, 64);                 /* the median */
    around(v, -ln2 + 0x1p-10, 64);       /* the series step's band */
    around(v, -ln2 - 0x1p-10, 64);
    around(v, -0x1p-5, 64);              /* 1 - e^L: exponential / series */
    around(v, -0x1p-40, 64);             /* series / two terms */
    around(v, -0.7, 64);                 /* the upper decision's quick rule */
    around(v, -160.0, 64);               /* fit / asymptotic start (lower) */
    around(v, -4.605170185988091, 64);   /* the two fits (lower) */
    around(v, std::log1p(-std::exp(-160.0)), 64); /* fit / asymptotic start (upper) */
    around(v, std::log1p(-0.01), 64);    /* the two fits (upper) */
    around(v, -0x1p64, 64);              /* asymptotic start / closed form */
    around(v, log_cdf_near(-38.0), 64);  /* residual: erfc core / asymptotic */
    around(v, log_cdf_near(38.0), 64);   /* the same above the median */
    around(v, -0x1p115, 64);             /* t about 2^58: the exact rule */
    around(v, -0x1p999, 64);             /* t about 2^500: the scaled residual */
    around(v, log_cdf_near(-1.0), 64);
    around(v, log_cdf_near(1.0), 64);
    around(v, -DBL_MAX, 64);
    around(v, -0x1p-1022, 64);
    around(v, -0x1p-1074, 64);
    return v;
}

TEST(RoundedQuantileLogEdges, SpecialArgumentsGiveTheLimits)
{
    struct Case {
        double L, z;
    };
    const Case cases[] = {{0.0, kInf}, {-0.0, kInf}, {-kInf, -kInf}, {kNaN, kNaN}, {1.0, kNaN},
                          {0x1p-1074, kNaN}, {kInf, kNaN}, {DBL_MAX, kNaN}};
    for (const Case &c : cases) {
        for (int path = 0; path < 2; ++path) {
            EXPECT_TRUE(vrqtest::same(c.z, vrq_test_norm_quantile_log(path, c.L))) << describe(c.L);
            EXPECT_TRUE(vrqtest::same(-c.z, vrq_test_norm_isf_log(path, c.L))) << describe(c.L);
        }
        EXPECT_TRUE(vrqtest::same(c.z, vrq_norm_quantile_log(c.L))) << describe(c.L);
        EXPECT_TRUE(vrqtest::same(-c.z, vrq_norm_isf_log(c.L))) << describe(c.L);
        EXPECT_TRUE(vrqtest::same(c.z, vrqtest::norm_quantile_log_rn(c.L))) << describe(c.L);
    }
    /* the ends of the range: z at L = -DBL_MAX and L = -2^-1074 */
    EXPECT_TRUE(std::isfinite(vrq_norm_quantile_log(-DBL_MAX)));
    EXPECT_TRUE(std::isfinite(vrq_norm_quantile_log(-0x1p-1074)));
    std::cout << "[ info     ] z(-DBL_MAX) = " << describe(vrq_norm_quantile_log(-DBL_MAX))
              << ", z(-2^-1074) = " << describe(vrq_norm_quantile_log(-0x1p-1074)) << "\n";
}

TEST(RoundedQuantileLogProbes, CorrectlyRoundedOnEveryProbe)
{
    const unsigned long long f0 = vrq_test_qlog_fast_fails, i0 = vrq_test_qlog_inconclusive;
    Checker q(kQlog, "probes"), s(kIsfLog, "probes");
    std::vector<double> v = switch_points();
    /* every binade: -2^e, -1.5 2^e and -(2 - 2^-52) 2^e */
    for (int e = -1074; e <= 1023; ++e) {
        v.push_back(-std::ldexp(1.0, e));
        if (e > -1074)
            v.push_back(-std::ldexp(1.5, e - 1));
        if (e >= -1022)
            v.push_back(-std::ldexp(2.0 - 0x1p-52, e));
    }
    /* integers and simple fractions */
    for (int k = 1; k <= 1000; ++k) {
        v.push_back(-static_cast<double>(k));
        v.push_back(-1.0 / k);
    }
    for (double L : v) {
        q(L);
        s(L);
    }
    q.finish();
    s.finish();
    std::cout << "[ info     ] fast-path tests failed: " << (vrq_test_qlog_fast_fails - f0) << " in " << 2 * q.args
              << " calls of the test build\n";
    EXPECT_EQ(vrq_test_qlog_inconclusive - i0, 0U);
}

TEST(RoundedQuantileLogProbes, TheDoublesAroundTheMedian)
{
    Checker q(kQlog, "median +-2^12 ulps");
    std::vector<double> v;
    around(v, -0x1.62e42fefa39efp-1, 4096);
    for (double L : v)
        q(L);
    q.finish();
}

// The reference file (tests/data/rounded/norm_quantile_log.txt) against the
// oracle, line by line.
TEST(RoundedQuantileLogProbes, ReferenceFileMatchesTheOracle)
{
    std::ifstream in(vrqtest::data_path("rounded/norm_quantile_log.txt"));
    ASSERT_TRUE(in.good());
    std::string text;
    int lines = 0, bad = 0;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream fields(text);
        std::string xs, ys;
        fields >> xs >> ys;
        const double L = vrqtest::parse_double_bits(xs);
        const double want = vrqtest::norm_quantile_log_rn(L);
        ++lines;
        if (!vrqtest::bits_match(vrqtest::to_bits(want), vrqtest::parse_bits(ys)) && ++bad <= 10)
            ADD_FAILURE() << "L = " << describe(L) << ": file " << ys << ", oracle " << describe(want);
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(lines, 1500);
}

TEST(RoundedQuantileLogFlags, NoInvalidDivideOrOverflow)
{
    const int kBad = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    std::vector<double> v = switch_points();
    for (double L : v) {
        for (int path = 0; path < 2; ++path) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const double z = vrq_test_norm_quantile_log(path, L);
            if (std::isfinite(z)) {
                EXPECT_EQ(std::fetestexcept(kBad), 0) << describe(L) << " path " << path;
            }
        }
    }
}

// The midpoint decision alone, in each form (m >= 2^58 exact, 38 <= m <
// 2^58, m < 38 below the median, above it): at both midpoints around the
// correctly rounded result, and at midpoints a few ulps away.
TEST(RoundedQuantileLogPaths, MidpointDecisionAlone)
{
    Rng r(20270104);
    struct Part {
        const char *name;
        int lo, hi; /* -L log-uniform in [2^lo, 2^hi) */
    };
    const Part parts[] = {{"m >= 2^58", 117, 1023}, {"38 <= m < 2^58", 10, 114}, {"m < 38, below the median", -1, 9},
                          {"above the median", -1074, -1}};
    const unsigned long long i0 = vrq_test_qlog_inconclusive;
    long checked = 0, bad = 0;
    for (const Part &p : parts) {
        for (int n = 0; n < 600; ++n) {
            double L = -vrqtest::log_uniform(r, p.lo, p.hi - 1);
            if (p.lo == -1 && p.hi == 9 && L > -0.7)
                L = -0.75;
            const double z = vrqtest::norm_quantile_log_rn(L);
            double a = z;
            for (int k = 0; k < 3; ++k)
                a = std::nextafter(a, -kInf);
            for (int k = 0; k < 6; ++k) {
                const double b = std::nextafter(a, kInf);
                const double mh = std::fabs(a) < std::fabs(b) ? a : b;
                const double ml = 0.5 * ((mh == a ? b : a) - mh);
                const int want = vrqtest::norm_log_cdf_minus(mh, ml, L);
                const int got = vrq_test_norm_quantile_log_decide(mh, ml, L);
                ++checked;
                if (want != got && ++bad <= 10)
                    ADD_FAILURE() << p.name << ": L = " << describe(L) << ", m = " << describe(mh) << " + "
                                  << describe(ml) << ": " << got << ", MPFR " << want;
                a = b;
            }
        }
    }
    std::cout << "[ info     ] midpoint decisions checked: " << checked << ", wrong " << bad << "\n";
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(vrq_test_qlog_inconclusive - i0, 0U);
}

TEST(RoundedQuantileLogPaths, RandomArgumentsAndFailureRate)
{
    Rng r(4711);
    const unsigned long long f0 = vrq_test_qlog_fast_fails, i0 = vrq_test_qlog_inconclusive;
    Checker q(kQlog, "random");
    for (int n = 0; n < 20000; ++n) {
        const int kind = n % 4;
        double L;
        if (kind == 0)
            L = -vrqtest::log_uniform(r, -1074, 1022);
        else if (kind == 1)
            L = -r.uniform(0.0, 1.0);
        else if (kind == 2)
            L = -r.uniform(1.0, 800.0);
        else
            L = -vrqtest::log_uniform(r, -60, 0);
        if (L == 0.0)
            continue;
        q(L);
    }
    q.finish();
    std::cout << "[ info     ] fast-path tests failed: " << (vrq_test_qlog_fast_fails - f0) << " in " << 2 * q.args
              << " calls, restarts " << vrq_test_qlog_restarts << "\n";
    EXPECT_EQ(vrq_test_qlog_inconclusive - i0, 0U);
}

} // namespace

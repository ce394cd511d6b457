// vrq_norm_pdf and vrq_norm_log_pdf: edges, the probes the method's
// structure calls for (switch points +-64 ulps, subnormal and zero
// thresholds, the midpoint family of ln phi), the floating-point flags, each
// path on its own, the fast paths' error bounds, the 256-bit constant and
// the run-time choice of instance.  Every expected value comes from the
// MPFR oracle (norm_oracle.h) or from exact arithmetic.
#include "draws.h"
#include "rounded_check.h"

#include "rounded/norm_consts.h"
#include "support/random.h"
#include "support/vectors.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vrqtest::Checker;
using vrqtest::around;
using vrqtest::describe;
using vrqtest::from_bits;
using vrqtest::kLogPdf;
using vrqtest::kPdf;
using vrqtest::Rng;
using vrqtest::to_bits;
using vrqtest::ulps_from;
using u64 = std::uint64_t;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------- edges ----

struct Edge {
    double x;
    u64 pdf_bits, log_pdf_bits; /* exact expected bits */
};

TEST(RoundedNormEdges, SpecialArgumentsGiveTheLimits)
{
    // phi(0) = RN(1/sqrt(2 pi)), ln phi(0) = -RN(ln(2 pi)/2): mpmath, and the
    // oracle below agrees.
    const Edge kEdges[] = {
        {0.0, 0x3fd9884533d43651ULL, 0xbfed67f1c864beb5ULL},
        {-0.0, 0x3fd9884533d43651ULL, 0xbfed67f1c864beb5ULL},
        {kInf, 0x0000000000000000ULL, 0xfff0000000000000ULL},
        {-kInf, 0x0000000000000000ULL, 0xfff0000000000000ULL},
        {std::numeric_limits<double>::max(), 0x0000000000000000ULL, 0xfff0000000000000ULL},
        {0x1p-1074, 0x3fd9884533d43651ULL, 0xbfed67f1c864beb5ULL},
    };
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    for (const Edge &e : kEdges) {
        for (int path = 0; path <= (fma ? 1 : 0); ++path) {
            EXPECT_EQ(to_bits(vrq_test_norm_pdf(path, e.x)), e.pdf_bits) << describe(e.x) << " path " << path;
            EXPECT_EQ(to_bits(vrq_test_norm_log_pdf(path, e.x)), e.log_pdf_bits) << describe(e.x) << " path " << path;
        }
        EXPECT_EQ(to_bits(vrq_norm_pdf(e.x)), e.pdf_bits) << describe(e.x);
        EXPECT_EQ(to_bits(vrq_norm_log_pdf(e.x)), e.log_pdf_bits) << describe(e.x);
        EXPECT_EQ(to_bits(vrqtest::norm_pdf_rn(e.x)), e.pdf_bits) << "oracle " << describe(e.x);
        EXPECT_EQ(to_bits(vrqtest::norm_log_pdf_rn(e.x)), e.log_pdf_bits) << "oracle " << describe(e.x);
    }
    for (double nan : {kNaN, -kNaN, from_bits(0x7ff0000000000001ULL)}) {
        EXPECT_TRUE(std::isnan(vrq_norm_pdf(nan)));
        EXPECT_TRUE(std::isnan(vrq_norm_log_pdf(nan)));
        // quiet: the quiet bit is set whatever came in
        EXPECT_NE(to_bits(vrq_norm_pdf(nan)) & 0x0008000000000000ULL, 0u);
        EXPECT_NE(to_bits(vrq_norm_log_pdf(nan)) & 0x0008000000000000ULL, 0u);
    }
}

// ---------------------------------------------------------------- probes ---

std::vector<double> pdf_probes()
{
    std::vector<double> v;
    for (int k = 0; k <= 38; ++k) /* integers */
        v.push_back(k);
    for (int j = 1; j <= 12; ++j) /* binary fractions k/2^j */
        for (int k = 1; k < 40 << j; k += 1 + (k >> 3))
            v.push_back(std::ldexp(static_cast<double>(k), -j));
    for (int j = -1074; j <= 5; ++j) /* powers of 2, tiny x */
        v.push_back(std::ldexp(1.0, j));
    around(v, vrq::rounded::kPdfZeroFrom);  /* the last non-zero result and the first +0 */
    around(v, 0x1.2ced56331fce1p+5);        /* the smallest x with a subnormal result */
    around(v, 0x1p-510);                    /* Dekker's product becomes exact above */
    around(v, 0x1.5b0e0ea9eff37p+0);        /* x^2/2 = ln sqrt(2 pi): H and Ch change order */
    around(v, std::numeric_limits<double>::max()); /* the largest doubles: +0 */
    for (int e = -1076; e <= -2; e += 1) { /* phi crossing 2^e: the fast path's e changes */
        const double V = -e * 0.6931471805599453 - 0.9189385332046727;
        if (V > 0)
            around(v, std::sqrt(2.0 * V));
    }
    return v;
}

std::vector<double> log_pdf_probes()
{
    std::vector<double> v;
    for (int k = 0; k <= 200; ++k)
        v.push_back(k);
    for (int j = 1; j <= 12; ++j)
        for (int k = 1; k < 40 << j; k += 1 + (k >> 3))
            v.push_back(std::ldexp(static_cast<double>(k), -j));
    for (int j = -1074; j <= 1023; ++j)
        v.push_back(std::ldexp(1.0, j));
    around(v, 0x1p-60);                     /* the accurate path's tiny rule */
    around(v, 0x1p511);                     /* the rule for huge arguments */
    around(v, vrq::rounded::kLogPdfInfFrom); /* the last finite result and the first -inf */
    around(v, std::numeric_limits<double>::max());
    around(v, 0x1.5b0e0ea9eff37p+0);        /* x^2/2 = C: ln phi(x) = -ln(2 pi) */
    for (int j = 0; j <= 1023; ++j) {       /* V = x^2/2 + C crossing 2^j: the result's binade */
        const double V = std::ldexp(1.0, j) - 0.9189385332046727;
        if (V > 0 && j < 1023)
            around(v, std::sqrt(2.0 * V));
    }
    // The midpoint family: x = m 2^j with m odd and m^2 of exactly 54 bits,
    // so x^2/2 is a midpoint between doubles; for j >= 1 the constant
    // decides (the magnitude rounds up), for j <= 0 the sum does.  The first
    // and last such m and a spread between.
    const u64 kMFirst = 94906267; /* ceil(2^26.5) is 94906266 (even) */
    const u64 kMLast = (1ULL << 27) - 1;
    for (int j = -40; j <= 484; ++j) {
        for (u64 m : {kMFirst, kMFirst + 2, kMLast - 2, kMLast, u64{100000001}, u64{123456789}})
            v.push_back(std::ldexp(static_cast<double>(m), j));
    }
    // Exact squares: m < 2^26.5, x^2/2 a double, the constant below its half ulp.
    for (int j = 1; j <= 484; j += 7)
        v.push_back(std::ldexp(94906265.0, j));
    return v;
}

TEST(RoundedNormProbes, PdfCorrectlyRoundedOnEveryProbe)
{
    Checker c(kPdf, "probes");
    for (double x : pdf_probes()) {
        c(x);
        c(-x);
    }
    c.finish();
}

TEST(RoundedNormProbes, LogPdfCorrectlyRoundedOnEveryProbe)
{
    Checker c(kLogPdf, "probes");
    for (double x : log_pdf_probes()) {
        c(x);
        c(-x);
    }
    c.finish();
}

// The direction that the constant gives in the midpoint family, derived by
// hand and checked here without the oracle: for x = m 2^j, m odd with m^2
// of 54 bits and j >= 1, x^2/2 is the midpoint between consecutive doubles
// D1 < D2 and the result is -D2, whichever of them is even; where x^2/2 is
// a double D, the result is -D.
TEST(RoundedNormProbes, LogPdfMidpointsRoundAwayFromZero)
{
    for (int j : {1, 2, 30, 100, 300, 484}) {
        for (u64 m : {94906267ULL, 123456789ULL, (1ULL << 27) - 1}) {
            const double x = std::ldexp(static_cast<double>(m), j);
            // m^2 = 2 a + 1 with a of 53 bits: x^2/2 = (a + 1/2) 2^(2j-1)
            const unsigned __int128 sq = static_cast<unsigned __int128>(m) * m;
            ASSERT_EQ(static_cast<int>(sq >> 53), 1) << "m^2 has 54 bits";
            // x^2/2 = (2a + 1) 2^(2j-1) lies between D1 = a 2^(2j) and
            // D2 = (a + 1) 2^(2j), both doubles (a + 1 <= 2^53)
            const u64 a = static_cast<u64>(sq >> 1);
            const double expected = -std::ldexp(static_cast<double>(a + 1), 2 * j);
            EXPECT_EQ(to_bits(vrq_norm_log_pdf(x)), to_bits(expected)) << describe(x);
            EXPECT_EQ(to_bits(vrq_norm_log_pdf(-x)), to_bits(expected)) << describe(x);
        }
        // m odd with m^2 of exactly 53 bits: x^2/2 = m^2 2^(2j-1) is a double
        // whose half ulp (2^(2j-2) >= 1) exceeds C, so the result is -x^2/2.
        for (u64 m : {u64{67108865}, u64{94906265}}) {
            const double x = std::ldexp(static_cast<double>(m), j);
            const double expected = -std::ldexp(static_cast<double>(m * m), 2 * j - 1);
            EXPECT_EQ(to_bits(vrq_norm_log_pdf(x)), to_bits(expected)) << describe(x);
        }
    }
}

// ---------------------------------------------------------------- flags ----

TEST(RoundedNormFlags, NoInvalidDivideOrOverflowForFiniteResults)
{
    const int kBad = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    std::vector<double> xs = log_pdf_probes();
    for (double x : pdf_probes())
        xs.push_back(x);
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    for (double x : xs) {
        for (int path = 0; path <= (fma ? 1 : 0); ++path) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const volatile double p = vrq_test_norm_pdf(path, x);
            if (std::isfinite(p)) {
                EXPECT_EQ(std::fetestexcept(kBad), 0) << "pdf " << describe(x) << " path " << path;
            }
            std::feclearexcept(FE_ALL_EXCEPT);
            const volatile double l = vrq_test_norm_log_pdf(path, x);
            if (std::isfinite(l)) {
                EXPECT_EQ(std::fetestexcept(kBad), 0) << "log_pdf " << describe(x) << " path " << path;
            }
        }
    }
}

// ---------------------------------------------------------------- paths ----

using vrqtest::log_uniform;

TEST(RoundedNormPaths, PdfAccuratePathCorrectlyRoundedAlone)
{
    Rng r(2501);
    long bad = 0;
    for (int i = 0; i < 20000; ++i) {
        const double x = i % 2 ? r.uniform(0.0, vrq::rounded::kPdfZeroFrom) : r.uniform(37.5, 38.6);
        const double want = vrqtest::norm_pdf_rn(x), got = vrq_test_norm_pdf_accurate(x);
        if (!vrqtest::same(want, got) && ++bad <= 10)
            ADD_FAILURE() << describe(x) << ": " << describe(got) << ", correctly rounded " << describe(want);
    }
    EXPECT_EQ(bad, 0);
}

TEST(RoundedNormPaths, LogPdfAccuratePathCorrectlyRoundedAlone)
{
    Rng r(2502);
    long bad = 0;
    for (int i = 0; i < 20000; ++i) {
        double x;
        if (i % 2)
            x = log_uniform(r, -70, 510);
        else /* the midpoint family, any exponent */
            x = vrqtest::midpoint_family(r, -80, 484);
        const double want = vrqtest::norm_log_pdf_rn(x), got = vrq_test_norm_log_pdf_accurate(x);
        if (!vrqtest::same(want, got) && ++bad <= 10)
            ADD_FAILURE() << describe(x) << ": " << describe(got) << ", correctly rounded " << describe(want);
    }
    EXPECT_EQ(bad, 0);
}

// The fast paths' approximations stay inside the bounds their rounding tests
// assume: 2^-71.82 relative for phi (before the test's own rounding),
// 2^-103.8 for ln phi.  The largest error found is printed.
TEST(RoundedNormPaths, FastPathErrorsWithinTheirBounds)
{
    Rng r(2503);
    double worst_pdf = -kInf, worst_log = -kInf, at_pdf = 0, at_log = 0;
    for (int i = 0; i < 40000; ++i) {
        const double x = i % 3 == 0 ? r.uniform(0.0, 38.58) : i % 3 == 1 ? r.uniform(0.0, 2.0) : log_uniform(r, -40, 5);
        if (x >= 38.58)
            continue;
        double hi, lo;
        int e;
        vrq_test_norm_pdf_fast(x, &hi, &lo, &e);
        const double ep = vrqtest::norm_pdf_rel_err_log2(x, hi, lo, e);
        if (ep > worst_pdf) {
            worst_pdf = ep;
            at_pdf = x;
        }
        const double y = i % 2 ? x : log_uniform(r, -60, 510);
        double s, vl;
        vrq_test_norm_log_pdf_fast(y, &s, &vl);
        const double el = vrqtest::norm_log_pdf_rel_err_log2(y, s, vl);
        if (el > worst_log) {
            worst_log = el;
            at_log = y;
        }
    }
    std::cout << "[ info     ] largest relative error of the fast path: phi 2^" << worst_pdf << " at x = "
              << describe(at_pdf) << ", ln phi 2^" << worst_log << " at x = " << describe(at_log) << "\n";
    EXPECT_LT(worst_pdf, -71.82);
    EXPECT_LT(worst_log, -103.8);
}

// How often the fast paths' rounding tests fail on random arguments (no
// oracle needed: the counters of the test build), printed and bounded: a
// wrong bound or a broken test shows up as a flood of failures.
TEST(RoundedNormPaths, FastPathFailureRates)
{
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    const int path = fma ? 1 : 0;
    Rng r(2504);
    constexpr long kN = 2000000;
    const unsigned long long pdf0 = vrq_test_pdf_fast_fails, log0 = vrq_test_log_pdf_fast_fails;
    for (long i = 0; i < kN; ++i) {
        const double x = i % 2 ? r.uniform(-38.58, 38.58) : r.uniform(-3.0, 3.0);
        (void)vrq_test_norm_pdf(path, x);
        (void)vrq_test_norm_log_pdf(path, i % 2 ? x : vrqtest::signed_log_uniform(r, -60, 510));
    }
    const unsigned long long pdf = vrq_test_pdf_fast_fails - pdf0, log = vrq_test_log_pdf_fast_fails - log0;
    std::cout << "[ info     ] fast path's rounding test failed: phi " << pdf << " times, ln phi " << log
              << " times in " << kN << " random arguments each\n";
    EXPECT_LT(pdf, 100u);
    EXPECT_LT(log, 10u);
    EXPECT_EQ(vrq_test_pdf_accurate_fails, 0u);
}

// ---------------------------------------------------------------- constants

TEST(RoundedNormConstants, C256IsLnSqrt2PiTruncated)
{
    mpfr_t c;
    mpfr_init2(c, 512);
    mpfr_const_pi(c, MPFR_RNDN);
    mpfr_mul_2ui(c, c, 1, MPFR_RNDN);
    mpfr_log(c, c, MPFR_RNDN);
    mpfr_div_2ui(c, c, 1, MPFR_RNDN);
    mpfr_mul_2ui(c, c, 256, MPFR_RNDN);
    mpfr_floor(c, c);
    // limbs from the least significant: c mod 2^64, then c / 2^64
    for (int i = 3; i >= 0; --i) {
        mpfr_t q, rem;
        mpfr_init2(q, 512);
        mpfr_init2(rem, 512);
        mpfr_div_2ui(q, c, 64, MPFR_RNDN);
        mpfr_floor(q, q);
        mpfr_mul_2ui(rem, q, 64, MPFR_RNDN);
        mpfr_sub(rem, c, rem, MPFR_RNDN); /* c mod 2^64, exact */
        const u64 limb = static_cast<u64>(mpfr_get_uj(rem, MPFR_RNDN));
        EXPECT_EQ(limb, vrq::rounded::kC256[i]) << "limb " << i;
        mpfr_set(c, q, MPFR_RNDN);
        mpfr_clear(q);
        mpfr_clear(rem);
    }
    mpfr_clear(c);
}

// The reference files of rounded_norm_vectors_test (tests/data/rounded) hold
// the oracle's values.
TEST(RoundedNormConstants, ReferenceFilesAgreeWithTheOracle)
{
    struct File {
        const char *name;
        double (*oracle)(double);
    };
    for (const File f : {File{"norm_pdf.txt", vrqtest::norm_pdf_rn}, File{"norm_log_pdf.txt", vrqtest::norm_log_pdf_rn},
                         File{"erf.txt", vrqtest::erf_rn}, File{"erfc.txt", vrqtest::erfc_rn},
                         File{"norm_cdf.txt", vrqtest::norm_cdf_rn},
                         File{"norm_log_cdf.txt", vrqtest::norm_log_cdf_rn}}) {
        std::ifstream in(vrqtest::data_path(std::string("rounded/") + f.name));
        ASSERT_TRUE(in.good()) << f.name;
        std::string text;
        int lines = 0, bad = 0;
        while (std::getline(in, text)) {
            if (text.empty() || text[0] == '#')
                continue;
            std::istringstream fields(text);
            std::string xs, ys;
            fields >> xs >> ys;
            const double x = vrqtest::parse_double_bits(xs);
            ++lines;
            if (!vrqtest::bits_match(to_bits(f.oracle(x)), vrqtest::parse_bits(ys)) && ++bad <= 10)
                ADD_FAILURE() << f.name << ": x = " << describe(x);
        }
        EXPECT_GT(lines, 2000) << f.name;
        EXPECT_EQ(bad, 0) << f.name;
    }
}

// ---------------------------------------------------------------- dispatch

// The process's choice: with FMA exactly when the CPU has it and
// VRQWUERF_ROUNDED_FMA=0 is not set (ctest runs this test a second time with
// it set), and the public entries give the bits of the chosen instance.
TEST(RoundedDispatch, ChoiceFollowsCpuAndEnvironment)
{
    const char *forced = std::getenv("VRQWUERF_ROUNDED_FMA");
    const bool off = forced != nullptr && std::strcmp(forced, "0") == 0;
    const int expected = off ? 0 : vrq_rounded_cpu_has_fma();
    EXPECT_EQ(vrq_rounded_uses_fma(), expected);
    std::cout << "[ info     ] cpu has FMA: " << vrq_rounded_cpu_has_fma() << ", calls use it: "
              << vrq_rounded_uses_fma() << "\n";
    for (double x : {0.0, 0.5, 1.25, 7.0, 37.9, 38.5}) {
        EXPECT_EQ(to_bits(vrq_norm_pdf(x)), to_bits(vrq_test_norm_pdf(expected, x)));
        EXPECT_EQ(to_bits(vrq_norm_log_pdf(x)), to_bits(vrq_test_norm_log_pdf(expected, x)));
    }
}

} // namespace

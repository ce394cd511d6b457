// nd_quantile_log, nd_pdf and nd_log_pdf against MPFR, one table row per
// range of the argument with the bound the routine promises there, plus the
// edge values and a round trip through log Phi.  The points are log-uniform
// (or uniform) with fixed seeds; VRQ_POINTS is their number per range (a few
// thousand in the unit build, ten times more under the label "sweep", where
// VRQ_SWEEP_SCALE=<factor> in the environment multiplies it for a deep run by
// hand).
#include "support/accuracy_core.h"

#include <vrqwuerf/kernel.h>

#include "support/random.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>

#ifndef VRQ_POINTS
#define VRQ_POINTS 2000
#endif

namespace {

using vrqacc::Mp;

const long kPoints = [] {
    const char *s = std::getenv("VRQ_SWEEP_SCALE");
    const double scale = (s != nullptr && *s != '\0') ? std::strtod(s, nullptr) : 1.0;
    return static_cast<long>(VRQ_POINTS * (scale > 0 ? scale : 1.0));
}();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLn2 = 0.6931471805599453; // the double nearest ln 2

using vrqtest::Rng;

double log_uniform(Rng &rng, double lo, double hi)
{
    const double l = std::log(lo);
    return std::fmin(std::exp(l + rng.u01() * (std::log(hi) - l)), hi);
}

double ulps(double got, mpfr_srcptr truth)
{
    double rel = 0;
    bool lost = false;
    return vrqacc::ulps_error(got, truth, &rel, &lost);
}

// --- nd_quantile_log ------------------------------------------------------

// log p = -m with m log-uniform in [lo, hi].
struct QuantileRange {
    const char *name;
    double lo, hi;
    double bound; // ulps
};

void PrintTo(const QuantileRange &r, std::ostream *os) { *os << r.name; }

class QuantileLogRange : public ::testing::TestWithParam<QuantileRange> {};

TEST_P(QuantileLogRange, WithinBoundOfMpfr)
{
    const QuantileRange &r = GetParam();
    vrqacc::widen_exponent_range();
    Rng rng(std::hash<std::string>{}(r.name) & 0xffffffffu);
    double worst = 0, worst_at = 0;
    for (long i = 0; i < kPoints; ++i) {
        const double L = -log_uniform(rng, r.lo, r.hi);
        const double z = nd_quantile_log(L);
        Mp truth;
        vrqacc::ref_quantile_log(truth, L, z);
        const double e = ulps(z, truth);
        if (!(e <= worst)) {
            worst = e;
            worst_at = L;
        }
    }
    EXPECT_LE(worst, r.bound) << "log p = " << worst_at << " (" << vrqtest::hex_of(worst_at) << ")";
}

const QuantileRange kQuantileRanges[] = {
    {"subnormal log p", 0x1p-1074, 0x1p-1022, 2.0},
    {"[-1e-300, -1e-10]", 1e-300, 1e-10, 2.0},
    {"[-1e-10, -0.7]", 1e-10, 0.7, 2.0},
    {"[-0.7, -36.8]", 0.7, 36.8, 2.0},
    {"[-36.8, -744]", 36.8, 744, 2.0},
    {"[-744, -1e5]", 744, 1e5, 2.0},
    {"[-1e5, -1e300]", 1e5, 1e300, 2.0},
    {"[-1e300, -DBL_MAX]", 1e300, DBL_MAX, 2.0},
};

INSTANTIATE_TEST_SUITE_P(Normal, QuantileLogRange, ::testing::ValuesIn(kQuantileRanges));

// Near log p = -ln 2 the quantile is near 0 and keeps its relative accuracy.
TEST(QuantileLog, NearMinusLn2WithinTwoUlps)
{
    vrqacc::widen_exponent_range();
    Rng rng(0x1a2b);
    double worst = 0, worst_at = 0;
    for (long i = 0; i < kPoints; ++i) {
        const double L = -kLn2 + rng.sign() * log_uniform(rng, 1e-17, 1e-3);
        const double z = nd_quantile_log(L);
        Mp truth;
        vrqacc::ref_quantile_log(truth, L, z);
        const double e = ulps(z, truth);
        if (!(e <= worst)) {
            worst = e;
            worst_at = L;
        }
    }
    EXPECT_LE(worst, 2.0) << "log p = " << worst_at << " (" << vrqtest::hex_of(worst_at) << ")";
}

// log Phi(nd_quantile_log(L)) against L in the lower tail, where the map
// from z back to log p magnifies a relative error at most about 2 times.
TEST(QuantileLog, RoundTripThroughLogPhi)
{
    vrqacc::widen_exponent_range();
    Rng rng(0x2b3c);
    double worst = 0, worst_at = 0;
    for (long i = 0; i < kPoints; ++i) {
        const double L = -log_uniform(rng, 2.0, 1e300);
        Mp back;
        vrqacc::ref_log_cdf(back, Mp(nd_quantile_log(L)));
        const double e = ulps(L, back);
        if (!(e <= worst)) {
            worst = e;
            worst_at = L;
        }
    }
    EXPECT_LE(worst, 5.0) << "log p = " << worst_at;
}

struct Exact {
    const char *what;
    double (*f)(double);
    double x;
    double expected;
};

void PrintTo(const Exact &c, std::ostream *os) { *os << c.what << "(" << c.x << ")"; }

class DensityQuantileEdges : public ::testing::TestWithParam<Exact> {};

TEST_P(DensityQuantileEdges, BitForBit)
{
    const Exact &c = GetParam();
    const double got = c.f(c.x);
    EXPECT_TRUE(vrqtest::bits_match(vrqtest::to_bits(c.expected), vrqtest::to_bits(got)))
        << c.what << "(" << c.x << ") = " << got << " (" << vrqtest::hex_of(got) << "), expected "
        << c.expected;
}

const Exact kEdges[] = {
    {"nd_quantile_log", nd_quantile_log, -kInf, -kInf},
    {"nd_quantile_log", nd_quantile_log, 0.0, kInf},
    {"nd_quantile_log", nd_quantile_log, -0.0, kInf},
    {"nd_quantile_log", nd_quantile_log, kNaN, kNaN},
    {"nd_quantile_log", nd_quantile_log, 0x1p-1074, kNaN},
    {"nd_quantile_log", nd_quantile_log, 1.0, kNaN},
    {"nd_quantile_log", nd_quantile_log, kInf, kNaN},
    {"nd_pdf", nd_pdf, kInf, 0.0},
    {"nd_pdf", nd_pdf, -kInf, 0.0},
    {"nd_pdf", nd_pdf, kNaN, kNaN},
    {"nd_pdf", nd_pdf, 38.6, 0.0},
    {"nd_pdf", nd_pdf, -1e300, 0.0},
    {"nd_pdf", nd_pdf, 0.0, 0x1.9884533d43651p-2},  // 1/sqrt(2 pi) rounded
    {"nd_pdf", nd_pdf, -0.0, 0x1.9884533d43651p-2},
    {"nd_log_pdf", nd_log_pdf, kInf, -kInf},
    {"nd_log_pdf", nd_log_pdf, -kInf, -kInf},
    {"nd_log_pdf", nd_log_pdf, kNaN, kNaN},
    {"nd_log_pdf", nd_log_pdf, 0.0, -0x1.d67f1c864beb5p-1}, // -ln sqrt(2 pi) rounded
    {"nd_log_pdf", nd_log_pdf, 1.9e154, -kInf},
    {"nd_log_pdf", nd_log_pdf, -DBL_MAX, -kInf},
};

INSTANTIATE_TEST_SUITE_P(Normal, DensityQuantileEdges, ::testing::ValuesIn(kEdges));

// The extreme finite arguments, each against MPFR.
TEST(QuantileLog, ExtremeArgumentsWithinTwoUlps)
{
    vrqacc::widen_exponent_range();
    for (const double L : {-DBL_MAX, -0x1p-1074, -DBL_MIN, -kLn2, -0x1p64, -0x1.fffffffffffffp63, -700.0,
                           -0.173, -1.84, -1e-3}) {
        const double z = nd_quantile_log(L);
        Mp truth;
        vrqacc::ref_quantile_log(truth, L, z);
        EXPECT_LE(ulps(z, truth), 2.0) << "log p = " << L << " gives " << z;
    }
}

// The arguments around every point where nd_quantile_log changes its path
// (region, starting value, form of erfcx, series of -expm1): a switch
// taken on the wrong side, or a start too poor for the one Newton step
// there, shows at these points first.  Each switch point L_b is checked
// with 16 neighbours on each side ulp by ulp and 32 more on each side over
// +-2^-12 |L_b|, within 1.5 ulps (the design's aim; the measured maximum
// on every range is about 1.05).  The switches that depend on z are placed
// with MPFR: the double nearest ln Phi(z) at the z where they fall.
double log_phi_at(double z)
{
    Mp v;
    vrqacc::ref_log_cdf(v, Mp(z));
    return mpfr_get_d(v, MPFR_RNDN);
}

struct Switch {
    const char *what;
    double (*at)();
};

void PrintTo(const Switch &s, std::ostream *os) { *os << s.what; }

class QuantileLogSwitch : public ::testing::TestWithParam<Switch> {};

TEST_P(QuantileLogSwitch, WithinOneAndAHalfUlpsOnBothSides)
{
    vrqacc::widen_exponent_range();
    const double lb = GetParam().at();
    double worst = 0, worst_at = 0;
    auto check = [&](double L) {
        const double z = nd_quantile_log(L);
        Mp truth;
        vrqacc::ref_quantile_log(truth, L, z);
        const double e = ulps(z, truth);
        if (!(e <= worst)) {
            worst = e;
            worst_at = L;
        }
    };
    double up = lb, down = lb;
    check(lb);
    for (int k = 0; k < 16; ++k) {
        up = std::nextafter(up, 0.0);
        down = std::nextafter(down, -kInf);
        check(up);
        check(down);
    }
    for (int k = 1; k <= 32; ++k) {
        check(lb * (1.0 + k * 0x1p-17));
        check(lb * (1.0 - k * 0x1p-17));
    }
    EXPECT_LE(worst, 1.5) << "switch at log p = " << lb << ", worst at " << worst_at << " ("
                          << vrqtest::hex_of(worst_at) << ")";
}

const double kSqrt2 = std::sqrt(2.0);
const Switch kSwitches[] = {
    {"upper region and centre", [] { return -0.16; }},
    {"centre and lower region", [] { return -1.84; }},
    {"reverted series and fit, below the median", [] { return -kLn2 - 1e-3; }},
    {"reverted series and e^L start, above the median", [] { return -kLn2 + 1e-3; }},
    {"the fits' boundary a = 0.01, lower", [] { return std::log(0.01); }},
    {"the fits' boundary a = 0.01, upper", [] { return std::log1p(-0.01); }},
    {"fit and asymptotic start, lower", [] { return -160.0; }},
    {"fit and asymptotic start, upper", [] { return -std::exp(-160.0); }},
    {"erfcx double-double and double, lower", [] { return log_phi_at(-1.5 * kSqrt2); }},
    {"erfcx double-double and double, upper", [] { return log_phi_at(1.5 * kSqrt2); }},
    {"erfcx rational and asymptotic, lower", [] { return log_phi_at(-4.0 * kSqrt2); }},
    {"erfcx rational and asymptotic, upper", [] { return log_phi_at(4.0 * kSqrt2); }},
    {"-expm1 series and -L", [] { return -0x1p-60; }},
    {"ln q refined and not", [] { return -0x1p-960; }},
    {"Newton and closed form far out", [] { return -0x1p64; }},
};

INSTANTIATE_TEST_SUITE_P(Normal, QuantileLogSwitch, ::testing::ValuesIn(kSwitches));

// --- nd_pdf and nd_log_pdf ------------------------------------------------

enum class Draw { Uniform, LogUniform };

struct DensityRange {
    const char *name;
    Draw draw;
    double lo, hi; // |x|, the sign drawn at random
    double pdf_bound, log_pdf_bound;
};

void PrintTo(const DensityRange &r, std::ostream *os) { *os << r.name; }

class DensityRangeTest : public ::testing::TestWithParam<DensityRange> {};

TEST_P(DensityRangeTest, WithinBoundOfMpfrAndEven)
{
    const DensityRange &r = GetParam();
    vrqacc::widen_exponent_range();
    Rng rng(std::hash<std::string>{}(r.name) & 0xffffffffu);
    double worst_pdf = 0, worst_log = 0, pdf_at = 0, log_at = 0;
    for (long i = 0; i < kPoints; ++i) {
        const double m = r.draw == Draw::Uniform ? r.lo + (r.hi - r.lo) * rng.u01()
                                                 : log_uniform(rng, r.lo, r.hi);
        const double x = rng.sign() * m;
        Mp log_density, density;
        vrqacc::ref_log_density(log_density, Mp(x));
        mpfr_exp(density, log_density, MPFR_RNDN);
        const double p = nd_pdf(x), lp = nd_log_pdf(x);
        ASSERT_EQ(vrqtest::to_bits(p), vrqtest::to_bits(nd_pdf(-x))) << x;
        ASSERT_EQ(vrqtest::to_bits(lp), vrqtest::to_bits(nd_log_pdf(-x))) << x;
        const double ep = ulps(p, density), el = ulps(lp, log_density);
        if (!(ep <= worst_pdf)) {
            worst_pdf = ep;
            pdf_at = x;
        }
        if (!(el <= worst_log)) {
            worst_log = el;
            log_at = x;
        }
    }
    EXPECT_LE(worst_pdf, r.pdf_bound) << "nd_pdf at " << pdf_at << " (" << vrqtest::hex_of(pdf_at) << ")";
    EXPECT_LE(worst_log, r.log_pdf_bound) << "nd_log_pdf at " << log_at;
}

const DensityRange kDensityRanges[] = {
    {"|x| in [1e-300, 1e-3]", Draw::LogUniform, 1e-300, 1e-3, 1.0, 0.6},
    {"|x| in [0, 2]", Draw::Uniform, 0.0, 2.0, 1.0, 0.6},
    {"|x| in [2, 37.5]", Draw::Uniform, 2.0, 37.5, 1.0, 0.6},
    {"subnormal phi, |x| in [37.5, 38.6]", Draw::Uniform, 37.5, 38.6, 1.0, 0.6},
    {"|x| in [38.6, 1.8e154]", Draw::LogUniform, 38.6, 1.8e154, 0.5, 0.6},
};

INSTANTIATE_TEST_SUITE_P(Normal, DensityRangeTest, ::testing::ValuesIn(kDensityRanges));

} // namespace

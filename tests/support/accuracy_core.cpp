// Functions, domains and their probes, kernel contenders and error
// statistics of the accuracy measurement (see accuracy_core.h).
#include "support/accuracy_core.h"
#include "support/random.h"

#include <vrqwuerf/kernel.h>

// The routines' switch points, for the probes.
#include "normal/constants.h"
#include "normal/erfc_core.h"
#include "normal/pdf_bounds.h"
#include "normal/quantile_fit.h"
#include "normal/quantile_log_coeffs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vrqacc {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A result more than 1e-2 off (relative) a normal true value counts as lost.
constexpr double kLostRelative = 1e-2;
// 2^-53: the smallest 1 - p of a double p below 1 (after 0.5).
constexpr double kTwoPowMinus53 = 0x1p-53;
constexpr double kSmallestSubnormal = 0x1p-1074;
constexpr double kSmallestNormal = 0x1p-1022;
// Golden-ratio fraction: the second coordinate of the grid points.
constexpr double kGolden = 0.6180339887498949;
constexpr double kLn2 = 0.6931471805599453; // the double nearest ln 2
// The quantile from log p down to -DBL_MAX: log-uniform sampling stops at
// 1.7e308 (the last step of log_uniform could round past DBL_MAX).
constexpr double kLargestSampled = 1.7e308;

// Takes the point at fraction u of the way from lo to hi on a log scale, so each power of two in
// the range gets an equal share of the draws. Both ends must be positive. With lo = 1e-4, hi = 1e4
// and u = 0.5 the logs cancel and the result is about 1. Rounding in log2 and exp2 can put the
// result slightly outside the ends.
double log_uniform(double lo, double hi, double u)
{
    const double l = std::log2(lo);
    return std::exp2(l + u * (std::log2(hi) - l));
}

// --- references -----------------------------------------------------------

void r_erf(mpfr_ptr o, const Point &p, double) { ref_erf(o, p.a); }
void r_erfc(mpfr_ptr o, const Point &p, double) { ref_erfc(o, p.a); }
void r_cdf(mpfr_ptr o, const Point &p, double) { ref_cdf(o, Mp(p.a)); }
// g is the first contender's result at the point, or 0 when there is no contender, as measure()
// passes it. The references of the inverse functions hand it on as a starting guess; the direct
// ones leave the parameter unnamed.
void r_quantile(mpfr_ptr o, const Point &p, double g) { ref_quantile(o, p.a, g); }
void r_log_cdf(mpfr_ptr o, const Point &p, double) { ref_log_cdf(o, Mp(p.a)); }
void r_mills(mpfr_ptr o, const Point &p, double) { ref_mills(o, p.a); }
void r_ig(mpfr_ptr o, const Point &p, double) { ref_ig_cdf(o, p.a, p.b); }
void r_diff(mpfr_ptr o, const Point &p, double) { ref_cdf_diff(o, p.a, p.b); }
void r_mix(mpfr_ptr o, const Point &p, double g) { ref_mixture_quantile(o, test_mixture(), p.a, g); }
void r_quantile_log(mpfr_ptr o, const Point &p, double g) { ref_quantile_log(o, p.a, g); }
void r_log_pdf(mpfr_ptr o, const Point &p, double) { ref_log_density(o, Mp(p.a)); }
// Exponentiates the log density in place. The exponent range of MPFR is far wider than a double's,
// so a density that is subnormal as a double still has a full-precision reference. An absolute
// error in the log becomes a relative error here, so a log near -745 costs about ten of the
// working bits.
void r_pdf(mpfr_ptr o, const Point &p, double)
{
    ref_log_density(o, Mp(p.a));
    mpfr_exp(o, o, MPFR_RNDN);
}

// erf^-1 and erfc^-1: Newton's method at kWorkBits on an increasing G with
// G' > 0, kept inside a bracket that shrinks with every step (bisection
// where a step would leave it), from the first contender's result.
template <class Eval>
void solve_in(mpfr_ptr z, double guess, double lo_d, double hi_d, Eval eval)
{
    // Bounds the loop if neither stopping test is met. Bisection alone would shrink a bracket of
    // width 27.5 to about 2^-395 in this many passes.
    constexpr int kPasses = 400;
    Mp lo(lo_d), hi(hi_d), g, dg, step, next;
    // A guess on or outside the bracket, or a NaN one (both comparisons are then false), is
    // replaced by the midpoint. The guess 0 that measure() gives without contenders thus starts
    // erfc_inverse at 13.75.
    mpfr_set_d(z, guess > lo_d && guess < hi_d ? guess : 0.5 * (lo_d + hi_d), MPFR_RNDN);
    for (int pass = 0; pass < kPasses; ++pass) {
        eval(z, g, dg);
        if (mpfr_zero_p(g))
            return;
        // G increases, so a positive value means z lies above the root and becomes the new upper
        // end; otherwise it becomes the lower end. This comes before the step, so that the step is
        // checked against the bracket that already uses this evaluation.
        mpfr_set(mpfr_sgn(g.v) > 0 ? hi.v : lo.v, z, MPFR_RNDN);
        mpfr_div(step, g, dg, MPFR_RNDN);
        // Converged once the step is some kWorkBits - 8 binary places below z; that last step is
        // still applied. The number and zero tests must come first, because mpfr_get_exp has a
        // meaning only for finite nonzero values.
        if (mpfr_number_p(step) && !mpfr_zero_p(z) && !mpfr_zero_p(step) &&
            mpfr_get_exp(step) < mpfr_get_exp(z) - static_cast<mpfr_exp_t>(kWorkBits) + 8) {
            mpfr_sub(z, z, step, MPFR_RNDN);
            return;
        }
        mpfr_sub(next, z, step, MPFR_RNDN);
        // z is now itself an end of the bracket, so the strict comparisons accept only a point
        // that differs from both ends. A step that is infinite or NaN, for instance from a
        // derivative of 0, goes to the bisection instead.
        if (mpfr_number_p(step) && mpfr_greater_p(next, lo) && mpfr_less_p(next, hi))
            mpfr_set(z, next, MPFR_RNDN);
        else {
            mpfr_add(z, lo, hi, MPFR_RNDN);
            mpfr_div_2ui(z, z, 1, MPFR_RNDN);
        }
    }
}

// z >= 0 with erfc(z) = t, 0 < t <= 1 (an MPFR number): G(z) = log t -
// log erfc(z), G'(z) = (2/sqrt pi) exp(-z^2 - log erfc(z)).
void erfc_inverse(mpfr_ptr z, mpfr_srcptr t, double guess)
{
    Mp log_t, c, two_over_root_pi;
    mpfr_log(log_t, t, MPFR_RNDN);
    mpfr_const_pi(two_over_root_pi, MPFR_RNDN);
    mpfr_rec_sqrt(two_over_root_pi, two_over_root_pi, MPFR_RNDN);
    mpfr_mul_2ui(two_over_root_pi, two_over_root_pi, 1, MPFR_RNDN);
    // The upper end 27.5 is enough for every positive double t: erfc(27.5) is about 1e-330, below
    // the smallest subnormal, 4.9e-324. Working with log erfc keeps G well scaled even for such
    // tiny t.
    solve_in(z, guess, 0.0, 27.5, [&](mpfr_srcptr x, mpfr_ptr g, mpfr_ptr dg) {
        ref_erfc(c, x);
        // c changes from erfc(x) to its logarithm here, and the derivative below relies on the
        // logarithm. Combining it with x^2 before the one exponential avoids dividing two
        // extremely small numbers.
        mpfr_log(c, c, MPFR_RNDN);
        mpfr_sub(g, log_t, c, MPFR_RNDN);
        mpfr_sqr(dg, x, MPFR_RNDN);
        mpfr_add(dg, dg, c, MPFR_RNDN);
        mpfr_neg(dg, dg, MPFR_RNDN);
        mpfr_exp(dg, dg, MPFR_RNDN);
        mpfr_mul(dg, dg, two_over_root_pi, MPFR_RNDN);
    });
}

// erf^-1(y), |y| < 1: by erf(z) - y below |y| = 1/2, by erfc above (1 - |y|
// is exact there).
void r_erfinv(mpfr_ptr o, const Point &p, double g)
{
    // All branches solve for |y| with |g| as the guess, which is valid because erf^-1 is odd; the
    // sign is put back at the end.
    const double y = std::fabs(p.a);
    const double guess = std::fabs(g);
    if (std::isnan(p.a) || y >= 1.0 || y == 0.0) {
        // For p.a = -1 this stores +infinity, which the sign change at the end turns into
        // -infinity. NaN fails y >= 1, so it is passed through, and so is a zero with its sign.
        mpfr_set_d(o, y >= 1.0 ? kInf : p.a, MPFR_RNDN);
    } else if (y > 0.5) {
        erfc_inverse(o, Mp(1.0 - y), guess);
    } else if (y < 0x1p-100) {
        // erf^-1(y) = (sqrt pi / 2) y (1 + (pi/12) y^2 + O(y^4)): the terms
        // left out are below 2^-400 of the result.  (Newton from a far
        // guess would cancel to the working precision of the guess.)
        Mp pi, t;
        mpfr_const_pi(pi, MPFR_RNDN);
        mpfr_set_d(t, y, MPFR_RNDN);
        mpfr_sqr(t, t, MPFR_RNDN);
        mpfr_mul(t, t, pi, MPFR_RNDN);
        mpfr_div_ui(t, t, 12, MPFR_RNDN);
        mpfr_add_ui(t, t, 1, MPFR_RNDN);
        // pi is replaced by its square root only now, since the series term above needed pi
        // itself. The remaining steps form t * sqrt(pi) * y / 2.
        mpfr_sqrt(pi, pi, MPFR_RNDN);
        mpfr_mul(o, t, pi, MPFR_RNDN);
        mpfr_mul_d(o, o, y, MPFR_RNDN);
        mpfr_div_2ui(o, o, 1, MPFR_RNDN);
    } else {
        Mp e, two_over_root_pi;
        mpfr_const_pi(two_over_root_pi, MPFR_RNDN);
        mpfr_rec_sqrt(two_over_root_pi, two_over_root_pi, MPFR_RNDN);
        mpfr_mul_2ui(two_over_root_pi, two_over_root_pi, 1, MPFR_RNDN);
        // The bracket holds the root for every y that gets here: y is at most 0.5 and erf(0.5) is
        // about 0.5205.
        solve_in(o, guess, 0.0, 0.5, [&](mpfr_srcptr x, mpfr_ptr gx, mpfr_ptr dg) {
            mpfr_erf(e, x, MPFR_RNDN);
            mpfr_sub_d(gx, e, y, MPFR_RNDN);
            mpfr_sqr(dg, x, MPFR_RNDN);
            mpfr_neg(dg, dg, MPFR_RNDN);
            mpfr_exp(dg, dg, MPFR_RNDN);
            mpfr_mul(dg, dg, two_over_root_pi, MPFR_RNDN);
        });
    }
    if (p.a < 0)
        mpfr_neg(o, o, MPFR_RNDN);
}

// erfc^-1(y), 0 < y < 2: -erfc^-1(2 - y) above 1 (2 - y is exact there).
void r_erfcinv(mpfr_ptr o, const Point &p, double g)
{
    const double y = p.a;
    // Written as a negated range test so that NaN lands here too. The ends 0 and 2 give +infinity
    // and -infinity, and everything else outside the range gives NaN.
    if (!(y > 0.0 && y < 2.0)) {
        mpfr_set_d(o, y == 0.0 ? kInf : y == 2.0 ? -kInf : kNaN, MPFR_RNDN);
    } else if (y == 1.0) {
        // The root is 0, the lower end of the bracket in erfc_inverse, where the stopping test
        // relative to z is of no use, so the value is set directly.
        mpfr_set_zero(o, 1);
    } else if (y > 1.0) {
        // The root for y > 1 is negative, while the mirrored problem has a positive one, so the
        // guess changes sign on the way in and the result on the way out.
        erfc_inverse(o, Mp(2.0 - y), -g);
        mpfr_neg(o, o, MPFR_RNDN);
    } else {
        erfc_inverse(o, Mp(y), g);
    }
}

// --- the library's routines -----------------------------------------------

double k_erf(const Point &p) { return nd_erf(p.a); }
double k_erfc(const Point &p) { return nd_erfc(p.a); }
double k_cdf(const Point &p) { return nd_cdf(p.a); }
double k_quantile(const Point &p) { return nd_quantile(p.a); }
// Uses only the first output of nd_log_tails. A nonzero status becomes NaN, which ulps_error()
// counts as a lost result, so a refused argument shows up in the statistics.
double k_log_cdf(const Point &p)
{
    double lo = kNaN, up = kNaN, de = kNaN;
    return nd_log_tails(p.a, &lo, &up, &de) == 0 ? lo : kNaN;
}
double k_mills(const Point &p)
{
    double m = kNaN;
    return nd_mills(p.a, &m) == 0 ? m : kNaN;
}
double k_ig(const Point &p) { return ig_cdf(p.a, p.b); }
// The third argument is the difference a - b stored with the point. The reference r_diff works
// from a and b alone, so c must agree with them.
double k_diff(const Point &p) { return nd_cdf_diff(p.a, p.b, p.c); }
double k_mix(const Point &p) { return test_mixture_quantile(p.a); }
double k_quantile_log(const Point &p) { return nd_quantile_log(p.a); }
double k_pdf(const Point &p) { return nd_pdf(p.a); }
double k_log_pdf(const Point &p) { return nd_log_pdf(p.a); }

} // namespace

// One fixed mixture serves both the reference r_mix and the routine under test, so the two solve
// the same problem. The arrays are static because the returned object refers to them and must stay
// valid after the call.
const MixtureParameters &test_mixture()
{
    // Dyadic weights: they sum to 1 exactly, so 1 - F is the sum of the
    // weighted upper tails.
    static const double w[3] = {0.25, 0.5, 0.25};
    static const double mu[3] = {-3.0, 0.0, 2.5};
    static const double s[3] = {0.5, 1.0, 2.0};
    static const MixtureParameters mixture{3, w, mu, s};
    return mixture;
}

double test_mixture_quantile(double p)
{
    const MixtureParameters &mixture = test_mixture();
    double w[3], mu[3], s[3];
    std::copy(mixture.weight, mixture.weight + 3, w);
    std::copy(mixture.location, mixture.location + 3, mu);
    std::copy(mixture.scale, mixture.scale + 3, s);
    // The empty braces zero every field that is not assigned below, so mix_evaluate receives no
    // indeterminate values. As in the other adapters, a nonzero status is reported as NaN.
    NormalMixture m{};
    m.request = MIX_QUANTILE;
    m.p = p;
    m.count = mixture.count;
    m.weight = w;
    m.location = mu;
    m.scale = s;
    return mix_evaluate(&m) == 0 ? m.x : kNaN;
}

// Ties each family to its labels and to the reference that measure() compares with. The list is
// built on the first call and then shared, so references to its entries stay valid.
const std::vector<FamilyInfo> &families()
{
    static const std::vector<FamilyInfo> list = {
        {Family::Erf, "erf", "erf(x)", "x", r_erf},
        {Family::Erfc, "erfc", "erfc(x)", "x", r_erfc},
        {Family::Cdf, "cdf", "Φ(x)", "x", r_cdf},
        {Family::Quantile, "quantile", "Quantile Φ⁻¹(p)", "p", r_quantile},
        {Family::LogCdf, "log_cdf", "log Φ(x)", "x", r_log_cdf},
        {Family::Mills, "mills", "Mills ratio (1 − Φ(x))/φ(x)", "x", r_mills},
        {Family::IgCdf, "ig_cdf", "Inverse Gaussian distribution function F(a; b)", "a = x/μ", r_ig},
        {Family::CdfDiff, "cdf_diff", "Interval probability Φ(a) − Φ(b)", "b", r_diff},
        {Family::MixQuantile, "mix_quantile", "Normal-mixture quantile", "p", r_mix},
        {Family::QuantileLog, "quantile_log", "Quantile from log p: z with log Φ(z) = L", "L",
         r_quantile_log},
        {Family::Pdf, "pdf", "Density φ(x)", "x", r_pdf},
        {Family::LogPdf, "log_pdf", "log φ(x)", "x", r_log_pdf},
        {Family::Erfinv, "erfinv", "Inverse error function erf⁻¹(y)", "y", r_erfinv},
        {Family::Erfcinv, "erfcinv", "Inverse complementary error function erfc⁻¹(y)", "y", r_erfcinv},
    };
    return list;
}

const FamilyInfo &family_info(Family f)
{
    for (const auto &i : families())
        if (i.family == f)
            return i;
    // A family without a row in families() gets the first entry, and its results would then be
    // compared with erf. A new family therefore needs a row there.
    return families().front();
}

const std::vector<Domain> &domains()
{
    using S = Sampling;
    using F = Family;
    static const std::vector<Domain> list = [] {
        // The meaning of the two bounds depends on the sampling: the argument itself for the
        // uniform and log-uniform kinds, 1 - p for UpperLogUniform, the distance from -ln 2 for
        // NearMinusLn2, and b for the pairs. Rows for NegLogUniform keep lo < hi as signed numbers
        // even where the label names the end nearer zero first: "[-1e-10, -0.7]" has lo = -0.7.
        std::vector<Domain> v = {
            {F::Erf, "[-6, 6]", S::Uniform, -6, 6, 0, 0},
            {F::Erfc, "[0, 0.5]", S::Uniform, 0, 0.5, 0, 0},
            {F::Erfc, "[0.5, 4]", S::Uniform, 0.5, 4, 0, 0},
            {F::Erfc, "[4, 26.5]", S::Uniform, 4, 26.5, 0, 0},
            {F::Erfc, "[26.5, 27.2]", S::Uniform, 26.5, 27.2, 0, 0},
            {F::Erfc, "[-6, 0]", S::Uniform, -6, 0, 0, 0},
            {F::Cdf, "[-38.4, -37.5]", S::Uniform, -38.4, -37.5, 0, 0},
            {F::Cdf, "[-37.5, -5]", S::Uniform, -37.5, -5, 0, 0},
            {F::Cdf, "[-5, 0]", S::Uniform, -5, 0, 0, 0},
            {F::Cdf, "[0, 8.3]", S::Uniform, 0, 8.3, 0, 0},
            {F::Quantile, "p in [1e-300, 1e-16]", S::LogUniform, 1e-300, 1e-16, 0, 0},
            {F::Quantile, "p in [1e-16, 0.4999]", S::LogUniform, 1e-16, 0.4999, 0, 0},
            {F::Quantile, "1 - p in [2^-53, 0.4999]", S::UpperLogUniform, kTwoPowMinus53, 0.4999, 0, 0},
            {F::Quantile, "subnormal p", S::LogUniform, kSmallestSubnormal, kSmallestNormal, 0, 0},
            {F::LogCdf, "[-1e5, -38]", S::NegLogUniform, -1e5, -38, 0, 0},
            {F::LogCdf, "[-38, -5]", S::Uniform, -38, -5, 0, 0},
            {F::LogCdf, "[-5, 5]", S::Uniform, -5, 5, 0, 0},
            {F::LogCdf, "[5, 38]", S::Uniform, 5, 38, 0, 0},
            {F::Mills, "[-37, 5]", S::Uniform, -37, 5, 0, 0},
            {F::Mills, "[5, 38]", S::Uniform, 5, 38, 0, 0},
            {F::Mills, "[38, 1e6]", S::LogUniform, 38, 1e6, 0, 0},
            {F::IgCdf, "b in [1e-3, 350]", S::IgPair, 1e-3, 350, 0, 0},
            {F::IgCdf, "b in [350, 1e6]", S::IgPair, 350, 1e6, 0, 0},
            {F::CdfDiff, "upper-tail pairs, b in [0, 37]", S::UpperPair, 0, 37, 0, 0},
            {F::CdfDiff, "close pairs, h = 1e-6", S::ClosePair, -8, 8, 1e-6, 0},
            {F::CdfDiff, "close pairs, h = 1e-10", S::ClosePair, -8, 8, 1e-10, 0},
            {F::MixQuantile, "p in [1e-300, 0.5]", S::LogUniform, 1e-300, 0.5, 0, 0},
            {F::MixQuantile, "1 - p in [2^-53, 0.5]", S::UpperLogUniform, kTwoPowMinus53, 0.5, 0, 0},
            {F::QuantileLog, "[-1e-300, -1e-10]", S::NegLogUniform, -1e-10, -1e-300, 0, 0},
            {F::QuantileLog, "[-1e-10, -0.7]", S::NegLogUniform, -0.7, -1e-10, 0, 0},
            {F::QuantileLog, "L + ln 2 in ±[2e-16, 1e-3]", S::NearMinusLn2, 2e-16, 1e-3, 0, 0},
            {F::QuantileLog, "[-0.7, -36.8]", S::NegLogUniform, -36.8, -0.7, 0, 0},
            {F::QuantileLog, "[-36.8, -744]", S::NegLogUniform, -744, -36.8, 0, 0},
            {F::QuantileLog, "[-744, -1e5]", S::NegLogUniform, -1e5, -744, 0, 0},
            {F::QuantileLog, "[-1e5, -1e300]", S::NegLogUniform, -1e300, -1e5, 0, 0},
            {F::QuantileLog, "[-1e300, -1.7e308]", S::NegLogUniform, -kLargestSampled, -1e300, 0, 0},
            {F::Pdf, "[-8, 8]", S::Uniform, -8, 8, 0, 0},
            {F::Pdf, "[8, 37.5]", S::Uniform, 8, 37.5, 0, 0},
            {F::Pdf, "[37.5, 38.6] (subnormal φ)", S::Uniform, 37.5, 38.6, 0, 0},
            {F::LogPdf, "[-8, 8]", S::Uniform, -8, 8, 0, 0},
            {F::LogPdf, "[8, 1.8e154]", S::LogUniform, 8, 1.8e154, 0, 0},
            // Within 1e-4 of the median, where c = sqrt(-2 ln a) - 1.1774100225154747
            // cancels and the result's error is absolute (listed last so that
            // the seeds of the domains above stay).
            {F::Quantile, "p in [0.4999, 0.5001]", S::Uniform, 0.4999, 0.5001, 0, 0, true},
        };
        // The seed follows from the row's position, so inserting, removing or moving a row changes
        // the random points of every row after it. Row 2, for example, gets 0x5EED0000 + 15838.
        // New domains belong at the end.
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i].seed = 0x5EED0000u + 7919u * i;
        return v;
    }();
    return list;
}

const std::vector<Domain> &report_domains()
{
    using S = Sampling;
    using F = Family;
    static const std::vector<Domain> list = [] {
        std::vector<Domain> v = {
            {F::Erfinv, "|y| < 0.9", S::Uniform, -0.9, 0.9, 0, 0},
            {F::Erfinv, "y in [1e-300, 1e-3]", S::LogUniform, 1e-300, 1e-3, 0, 0},
            {F::Erfinv, "1 - y in [2^-53, 0.1]", S::UpperLogUniform, kTwoPowMinus53, 0.1, 0, 0},
            {F::Erfcinv, "y in [0.1, 1.9]", S::Uniform, 0.1, 1.9, 0, 0},
            {F::Erfcinv, "y in [1e-300, 0.1]", S::LogUniform, 1e-300, 0.1, 0, 0},
            {F::Erfcinv, "subnormal y", S::LogUniform, kSmallestSubnormal, kSmallestNormal, 0, 0},
        };
        // The different base keeps these seeds apart from those of domains(). A clash would need
        // 0x8000 = 32768 to be a multiple of 7919, which it is not.
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i].seed = 0x5EED8000u + 7919u * i;
        return v;
    }();
    return list;
}

std::vector<Contender> kernel_contenders(Family f)
{
    switch (f) {
    case Family::Erf: return {{"nd_erf", k_erf}};
    case Family::Erfc: return {{"nd_erfc", k_erfc}};
    case Family::Cdf: return {{"nd_cdf", k_cdf}};
    case Family::Quantile: return {{"nd_quantile", k_quantile}};
    case Family::LogCdf: return {{"nd_log_tails", k_log_cdf}};
    case Family::Mills: return {{"nd_mills", k_mills}};
    case Family::IgCdf: return {{"ig_cdf", k_ig}};
    case Family::CdfDiff: return {{"nd_cdf_diff", k_diff}};
    case Family::MixQuantile: return {{"mix_evaluate", k_mix}};
    case Family::QuantileLog: return {{"nd_quantile_log", k_quantile_log}};
    case Family::Pdf: return {{"nd_pdf", k_pdf}};
    case Family::LogPdf: return {{"nd_log_pdf", k_log_pdf}};
    // These two families have a reference but no kernel contender here. With an empty list
    // measure() passes the guess 0, so callers supply their own contenders to get statistics.
    case Family::Erfinv:
    case Family::Erfcinv: return {};
    }
    return {};
}

namespace {

// Maps two fractions in [0, 1] to a point of the domain. u places the main argument; v matters
// only for the second coordinate of IgPair and UpperPair and for the side of -ln 2.
Point make_point(const Domain &d, double u, double v)
{
    Point p;
    switch (d.sampling) {
    case Sampling::Uniform: p.a = d.lo + u * (d.hi - d.lo); break;
    case Sampling::LogUniform: p.a = log_uniform(d.lo, d.hi, u); break;
    // The bounds are negative, so they swap roles when negated: for [-1e5, -38] the magnitude runs
    // from 38 at u = 0 to 1e5 at u = 1.
    case Sampling::NegLogUniform: p.a = -log_uniform(-d.hi, -d.lo, u); break;
    // Spreads the distance from 1 evenly in the log, so values close to 1 are sampled as densely
    // as the rest. With lo = 2^-53 the largest p is 1 - 2^-53, the last double below 1.
    case Sampling::UpperLogUniform: p.a = 1.0 - log_uniform(d.lo, d.hi, u); break;
    case Sampling::IgPair:
        p.a = log_uniform(1e-4, 1e4, u);
        p.b = log_uniform(d.lo, d.hi, v);
        break;
    case Sampling::UpperPair:
        p.b = d.lo + u * (d.hi - d.lo);
        p.a = p.b + log_uniform(1e-4, 4.0, v);
        p.c = p.a - p.b;
        break;
    case Sampling::ClosePair:
        p.b = d.lo + u * (d.hi - d.lo);
        p.a = p.b + d.step;
        // Takes the difference from the rounded a instead of reusing the step. At b = 8 the
        // doubles above are 1.8e-15 apart, so with a step of 1e-10 the real difference can be off
        // by 9e-6 of itself, far more than the errors being measured.
        p.c = p.a - p.b;
        break;
    case Sampling::NearMinusLn2:
        // v chooses the side and u the distance. The smallest distance, 2e-16, is about two
        // spacings of the doubles there, so -ln 2 itself is not drawn.
        p.a = -kLn2 + (v < 0.5 ? -1.0 : 1.0) * log_uniform(d.lo, d.hi, u);
        break;
    }
    return p;
}

} // namespace

std::vector<Point> domain_points(const Domain &d, std::size_t count, std::size_t grid)
{
    std::vector<Point> pts;
    pts.reserve(count + grid);
    vrqtest::Rng rng(d.seed);
    auto unit = [&rng] { return rng.u01(); };
    for (std::size_t i = 0; i < count; ++i) {
        // The two draws are separate statements because C++ leaves the evaluation order of
        // function arguments open; drawing inside the call could swap u and v between compilers.
        // Both are drawn even where v is unused, so each point takes the same number of draws.
        const double u = unit();
        const double v = unit();
        pts.push_back(make_point(d, u, v));
    }
    for (std::size_t i = 0; i < grid; ++i) {
        // Runs from 0 to 1 with both ends included: five points give 0, 0.25, 0.5, 0.75 and 1. A
        // single point takes the middle, which also avoids dividing by zero.
        const double u = grid > 1 ? static_cast<double>(i) / static_cast<double>(grid - 1) : 0.5;
        // Keeps the fractional part, giving 0.5, 0.118, 0.736, 0.354 and so on. The values fill
        // [0, 1) evenly without following u, so a one-dimensional grid also covers the second
        // coordinate.
        double v = 0.5 + kGolden * static_cast<double>(i);
        v -= std::floor(v);
        pts.push_back(make_point(d, u, v));
    }
    // The probes are added whatever count and grid are, so even a call with both at 0 returns
    // points. They come last and leave the positions of the random and grid points alone.
    const auto probes = probe_points(d);
    pts.insert(pts.end(), probes.begin(), probes.end());
    return pts;
}

namespace {

// Each probe centre and each end brings the doubles up to this many steps
// from it (inside the domain).
constexpr int kProbeReach = 8;

// The routine's switch points in the argument a domain samples (in b for
// the pairs), and the points where outside test data found a larger error
// than the random points did.
std::vector<double> probe_centres(Family f)
{
    using namespace vrq;
    // Where erf and erfc change method, in y = |x| (erf, erfc) or
    // y = |x|/sqrt 2 (Phi and what is built on it): the square's cut, Cody's
    // A/B and C/D bounds, erf = +-1 from kErfIsOneFrom on, erfc = 0 (exp's
    // floor).
    const double erf_y[] = {kErfSquareCut, kErfSmallBound, kErfcTailBound, kErfIsOneFrom,
                            std::sqrt(-kExpNormalFloor)};
    const double sqrt2 = 1.0 / kInvSqrt2;
    // Cases that append keep this 0 as a centre; cases that assign a new list drop it. Centres
    // outside a domain do no harm, since probes_in() skips them.
    std::vector<double> c = {0.0};
    const auto both = [&c](double v) {
        c.push_back(v);
        c.push_back(-v);
    };
    switch (f) {
    case Family::Erf:
    case Family::Erfc:
        for (double y : erf_y)
            both(y);
        break;
    case Family::Cdf:
    case Family::LogCdf:
    case Family::Mills:
    case Family::CdfDiff:
        for (double y : erf_y)
            both(y * sqrt2);
        if (f == Family::LogCdf || f == Family::Mills) {
            both(kMillsSwitch);
            c.push_back(kMillsCut);
        }
        break;
    case Family::Quantile:
    case Family::MixQuantile:
        c = {0.5, qfit::kFitBoundary, 1.0 - qfit::kFitBoundary, kQuantileRefineBelow,
             kTailFallbackP, 0x1p-1022, 1.0 - kTwoPowMinus53,
             // The quantile's relative error near the median (outside data).
             0.5 + 1e-12};
        break;
    case Family::QuantileLog:
        // -kLn2 is the log of p = 1/2, where the quantile crosses zero, and log1p(-kFitBoundary)
        // is the log of p = 1 - kFitBoundary, the mirror of the lower boundary.
        c = {qlog::kCentreLow, qlog::kCentreHigh, -kLn2, -kLn2 - qlog::kSeriesStartBelow,
             -kLn2 + qlog::kSeriesStartBelow, qlog::kLnFitBoundary,
             std::log1p(-qfit::kFitBoundary), qlog::kFitDownTo, qlog::kFarTailBelow,
             qlog::kExpm1LinearAbove,
             // The largest error of [-1e-10, -0.7] (outside data).
             -0.1378383856909146};
        break;
    case Family::Pdf:
        for (double x : {pdf::kSeriesBelow, pdf::kZeroFrom, std::sqrt(-2.0 * pdf::kScaledBelow)})
            both(x);
        break;
    case Family::LogPdf: c.push_back(pdf::kMinusInfFrom); break;
    // The list is not used for this family's IgPair domains: probe_points() names their corner
    // points itself.
    case Family::IgCdf: break;
    case Family::Erfinv: c = {0.0, 0.5, -0.5}; break;
    case Family::Erfcinv: c = {1.0, 0.5, 1.5}; break;
    }
    return c;
}

// The doubles from `from` towards `to`, at most kProbeReach steps and never
// past `to`, `from` included.
void walk(std::vector<double> &out, double from, double to)
{
    double x = from;
    // Gives up to kProbeReach + 1 = 9 values, the start included. The equality test ends the walk
    // at the limit, so from == to yields exactly one value.
    for (int i = 0; i <= kProbeReach; ++i) {
        out.push_back(x);
        if (x == to)
            break;
        x = std::nextafter(x, to);
    }
}

// The probe arguments in [lo, hi]: the ends with the doubles next to them
// inward, and each centre inside with the doubles next to it both ways.
std::vector<double> probes_in(double lo, double hi, const std::vector<double> &centres)
{
    std::vector<double> out;
    walk(out, lo, hi);
    walk(out, hi, lo);
    for (double c : centres) {
        if (c < lo || c > hi)
            continue;
        walk(out, c, lo);
        walk(out, c, hi);
    }
    // The walks overlap: each centre is the start of two of them, and centres may lie near each
    // other or near an end. After the duplicates are removed, a centre well inside the range
    // leaves 17 doubles, eight on each side and itself.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

std::vector<Point> probe_points(const Domain &d)
{
    const std::vector<double> centres = probe_centres(d.family);
    std::vector<Point> pts;
    auto one = [&pts](double a) { pts.push_back(Point{a, 0, 0}); };
    switch (d.sampling) {
    case Sampling::Uniform:
    case Sampling::LogUniform:
    case Sampling::NegLogUniform:
        for (double a : probes_in(d.lo, d.hi, centres))
            one(a);
        break;
    case Sampling::UpperLogUniform:
        // The centres are given in p while the domain bounds 1 - p, so the interval is turned
        // round first: [2^-53, 0.4999] becomes p in [0.5001, 1 - 2^-53].
        for (double a : probes_in(1.0 - d.hi, 1.0 - d.lo, centres))
            one(a);
        break;
    case Sampling::NearMinusLn2:
        // The domain is two intervals with a gap around -ln 2, so each side is probed separately.
        // The centre -kLn2 lies in neither and is skipped.
        for (double a : probes_in(-kLn2 - d.hi, -kLn2 - d.lo, centres))
            one(a);
        for (double a : probes_in(-kLn2 + d.lo, -kLn2 + d.hi, centres))
            one(a);
        break;
    case Sampling::IgPair:
        // The corners, and a = 1 where the folded exponent is about 0.
        for (double a : {1e-4, 1.0, 1e4})
            for (double b : {d.lo, d.hi})
                pts.push_back(Point{a, b, 0});
        break;
    case Sampling::UpperPair:
        // b at the ends and the switch points, a - b at its ends and just
        // above the series' bound.
        for (double b : probes_in(d.lo, d.hi, centres))
            for (double step : {1e-4, std::nextafter(1e-4, 1.0), 4.0}) {
                const double a = b + step;
                pts.push_back(Point{a, b, a - b});
            }
        break;
    case Sampling::ClosePair:
        for (double b : probes_in(d.lo, d.hi, centres)) {
            const double a = b + d.step;
            pts.push_back(Point{a, b, a - b});
        }
        break;
    }
    return pts;
}

// Returns the quantity to plot along the axis. For the kinds that plot_log_scale() puts on a log
// axis it must be positive, hence the sign change and the distances from 1 and -ln 2; the two
// functions have to be changed together.
double plot_argument(const Domain &d, const Point &p)
{
    switch (d.sampling) {
    case Sampling::NegLogUniform: return -p.a;
    case Sampling::UpperLogUniform: return 1.0 - p.a; // exact for p >= 0.5
    case Sampling::NearMinusLn2: return std::fabs(p.a + kLn2);
    case Sampling::UpperPair:
    case Sampling::ClosePair: return p.b;
    default: return p.a;
    }
}

bool plot_log_scale(const Domain &d)
{
    switch (d.sampling) {
    case Sampling::LogUniform:
    case Sampling::NegLogUniform:
    case Sampling::UpperLogUniform:
    case Sampling::NearMinusLn2:
    case Sampling::IgPair: return true;
    default: return false;
    }
}

double ulps_error(double computed, mpfr_srcptr truth, double *rel, bool *lost)
{
    *rel = 0;
    *lost = false;
    if (std::isnan(computed) || std::isinf(computed)) {
        // An infinite result counts as exact when the true value is infinite with the same sign.
        // Any other infinity, and every NaN, is lost.
        if (std::isinf(computed) && mpfr_inf_p(truth) &&
            (computed > 0) == (mpfr_sgn(truth) > 0))
            return 0;
        *lost = true;
        return kInf;
    }
    Mp diff;
    mpfr_sub_d(diff, truth, computed, MPFR_RNDN);
    mpfr_abs(diff, diff, MPFR_RNDN);
    // truth in [2^e, 2^(e+1)); the spacing of doubles there is 2^(e-52),
    // 2^-1074 below 2^-1022.
    long e = -1022;
    bool normal = false;
    if (!mpfr_zero_p(truth)) {
        // MPFR scales its significand to [1/2, 1), so its exponent is one above the e used here:
        // for a true value of 1 it returns 1 and e becomes 0. Values below the normal range are
        // then held at -1022, where the spacing of doubles stops shrinking.
        e = static_cast<long>(mpfr_get_exp(truth)) - 1;
        normal = e >= -1022;
        e = std::max(e, -1022L);
    }
    // The relative limit applies to normal true values only. Among subnormals one spacing can be a
    // large fraction of the value, so there the error is judged in spacings and rel stays 0.
    if (normal) {
        Mp r;
        mpfr_div(r, diff, truth, MPFR_RNDN);
        *rel = std::fabs(mpfr_get_d(r, MPFR_RNDN));
        if (*rel > kLostRelative) {
            *lost = true;
            return kInf;
        }
    }
    // Multiplying by 2^(52 - e) divides by the spacing: near a true value of 1, a difference of
    // 2^-53 becomes 0.5 ulp.
    mpfr_mul_2si(diff, diff, 52 - e, MPFR_RNDN);
    return mpfr_get_d(diff, MPFR_RNDN);
}

double record(ErrorStats &s, const Point &p, double computed, mpfr_srcptr truth, bool absolute)
{
    double rel = 0;
    bool lost = false;
    double ulps = ulps_error(computed, truth, &rel, &lost);
    ++s.points;
    // Near a zero of the function a tiny absolute error can be a large relative one. At p = 0.5 +
    // 1e-12 the quantile is about 2.5e-12, and an error of 1e-13 is already 4 percent.
    // ulps_error() stopped at the limit without the figures, so they are computed again here; NaN
    // and infinite results stay lost.
    if (lost && absolute && std::isfinite(computed)) {
        // A relative error above the limit is an error like any other here.
        lost = false;
        Mp diff, r;
        mpfr_sub_d(diff, truth, computed, MPFR_RNDN);
        mpfr_abs(diff, diff, MPFR_RNDN);
        mpfr_div(r, diff, truth, MPFR_RNDN);
        rel = std::fabs(mpfr_get_d(r, MPFR_RNDN));
        const long e = static_cast<long>(mpfr_get_exp(truth)) - 1;
        mpfr_mul_2si(diff, diff, 52 - std::max(e, -1022L), MPFR_RNDN);
        ulps = mpfr_get_d(diff, MPFR_RNDN);
    }
    // A lost result is counted in points and lost but enters neither the sum nor the maxima. A
    // mean of sum_ulps therefore has to divide by points - lost.
    if (lost) {
        ++s.lost;
        return kInf;
    }
    // With >= a tie goes to the later point, and an error that only equals the starting maximum
    // still records its argument.
    if (ulps >= s.max_ulps) {
        s.max_ulps = ulps;
        s.worst = p;
    }
    s.sum_ulps += ulps;
    if (rel >= s.max_rel) {
        s.max_rel = rel;
        s.worst_rel = p;
    }
    Mp diff;
    mpfr_sub_d(diff, truth, computed, MPFR_RNDN);
    const double abs_err = std::fabs(mpfr_get_d(diff, MPFR_RNDN));
    if (abs_err >= s.max_abs) {
        s.max_abs = abs_err;
        s.worst_abs = p;
    }
    return ulps;
}

std::vector<ErrorStats> measure(const Domain &d, const std::vector<Contender> &contenders,
                                std::size_t count, std::size_t grid, std::vector<Point> *points,
                                std::vector<float> *errors)
{
    const auto pts = domain_points(d, count, grid);
    const FamilyInfo &info = family_info(d.family);
    std::vector<ErrorStats> stats(contenders.size());
    std::vector<double> got(contenders.size());
    if (errors != nullptr)
        errors->reserve(pts.size() * contenders.size());
    Mp truth;
    for (const Point &p : pts) {
        // All contenders run before the reference because got[0] is its starting guess. The true
        // value is then computed once per point and shared, which also means every contender is
        // judged on identical arguments.
        for (std::size_t k = 0; k < contenders.size(); ++k)
            got[k] = contenders[k].eval(p);
        info.reference(truth, p, got.empty() ? 0.0 : got[0]);
        for (std::size_t k = 0; k < contenders.size(); ++k) {
            // Errors are stored point by point, with the contenders side by side: starting from an
            // empty vector, contender k at point i is entry i * contenders.size() + k. A lost
            // result is stored as infinity, so the positions still match the points handed back
            // below.
            const double e = record(stats[k], p, got[k], truth, d.absolute);
            if (errors != nullptr)
                errors->push_back(static_cast<float>(e));
        }
    }
    if (points != nullptr)
        *points = pts;
    return stats;
}

} // namespace vrqacc

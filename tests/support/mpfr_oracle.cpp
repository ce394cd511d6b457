// The MPFR oracle (see mpfr_oracle.h).
#include "support/mpfr_oracle.h"

#include <cmath>
#include <limits>

namespace vrqacc {
namespace {

// erfc(y): MPFR's erfc for 0 <= y <= 2, 1 - erf(y) with extra bits up to 6,
// the continued fraction above (MPFR's erfc is slow between 3 and 30).
constexpr double kMpfrErfcUpTo = 2.0;
constexpr double kContinuedFractionFrom = 6.0;
// log Phi(x) is formed on the log scale below x = -kLogFormBelow.
constexpr double kLogFormBelow = 40.0;
// The continued fraction stops once a step changes it by less than 2^-240.
constexpr long kFractionTolExp = -240;
// Newton stops once a step is below 2^-220 relative (or 2^-240 absolute).
constexpr long kNewtonRelExp = -220;
constexpr long kNewtonAbsExp = -240;
constexpr int kNewtonPasses = 200;
// The bracket of the quantile from log p: below -sqrt(2 DBL_MAX) and above
// the quantile of log p = -2^-1074.
constexpr double kQuantileLogBracket = 2e154;
constexpr double kQuantileLogUpper = 40.0;
// sqrt 2 to double precision suffices for a Newton slope.
constexpr double kSqrt2 = 1.4142135623730951;

// 1/sqrt(2) and log sqrt(2 pi) at the working precision.
void inv_sqrt2(mpfr_ptr out)
{
    mpfr_set_ui(out, 2, MPFR_RNDN);
    mpfr_rec_sqrt(out, out, MPFR_RNDN);
}

void log_sqrt_2pi(mpfr_ptr out)
{
    mpfr_const_pi(out, MPFR_RNDN);
    mpfr_mul_ui(out, out, 2, MPFR_RNDN);
    mpfr_log(out, out, MPFR_RNDN);
    mpfr_div_2ui(out, out, 1, MPFR_RNDN);
}

// f(y) = y + (1/2)/(y + 1/(y + (3/2)/(y + ...))) for y > 2.5, modified
// Lentz, so that erfc(y) = exp(-y^2) / (sqrt(pi) f(y)).
void erfc_fraction_denominator(mpfr_ptr f, mpfr_srcptr y)
{
    Mp c, d, delta, a, t;
    mpfr_set(f, y, MPFR_RNDN);
    mpfr_set(c, y, MPFR_RNDN);
    mpfr_set_zero(d, 1);
    for (unsigned long k = 1; k < 100000; ++k) {
        mpfr_set_ui(a, k, MPFR_RNDN);
        mpfr_div_2ui(a, a, 1, MPFR_RNDN); // a_k = k/2
        mpfr_fma(d, a, d, y, MPFR_RNDN);  // D = y + a D
        mpfr_ui_div(d, 1, d, MPFR_RNDN);
        mpfr_div(t, a, c, MPFR_RNDN); // C = y + a / C
        mpfr_add(c, t, y, MPFR_RNDN);
        mpfr_mul(delta, c, d, MPFR_RNDN);
        mpfr_mul(f, f, delta, MPFR_RNDN);
        mpfr_sub_ui(t, delta, 1, MPFR_RNDN);
        if (mpfr_zero_p(t) || mpfr_get_exp(t) < kFractionTolExp)
            break;
    }
}

// erfc(y) for y > 2.5 by Laplace's continued fraction.
void erfc_fraction(mpfr_ptr out, mpfr_srcptr y)
{
    Mp f, t, a;
    erfc_fraction_denominator(f, y);
    // erfc(y) = exp(-y^2) / (sqrt(pi) f)
    mpfr_sqr(t, y, MPFR_RNDN);
    mpfr_neg(t, t, MPFR_RNDN);
    mpfr_exp(t, t, MPFR_RNDN);
    mpfr_div(t, t, f, MPFR_RNDN);
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_sqrt(a, a, MPFR_RNDN);
    mpfr_div(out, t, a, MPFR_RNDN);
}

// x / sqrt(2)
void scale_to_erf(mpfr_ptr out, mpfr_srcptr x)
{
    Mp k;
    inv_sqrt2(k);
    mpfr_mul(out, x, k, MPFR_RNDN);
}

// Newton's method on G, increasing in x, with the root inside (lo, hi):
// `eval(x, g, dg)` gives G(x) and G'(x).  Starts from `guess` (moved into
// the bracket); a step that leaves the bracket is replaced by bisection.
template <class Eval>
void solve_increasing(mpfr_ptr x, double guess, double lo_d, double hi_d, Eval eval)
{
    Mp lo(lo_d), hi(hi_d), g, dg, step, bound;
    if (!(guess > lo_d && guess < hi_d))
        guess = 0.5 * (lo_d + hi_d);
    mpfr_set_d(x, guess, MPFR_RNDN);
    for (int pass = 0; pass < kNewtonPasses; ++pass) {
        eval(x, g, dg);
        if (mpfr_zero_p(g))
            return;
        if (mpfr_sgn(g.v) > 0)
            mpfr_set(hi, x, MPFR_RNDN);
        else
            mpfr_set(lo, x, MPFR_RNDN);
        mpfr_div(step, g, dg, MPFR_RNDN);
        if (!mpfr_number_p(step)) {
            mpfr_add(x, lo, hi, MPFR_RNDN);
            mpfr_div_2ui(x, x, 1, MPFR_RNDN);
            continue;
        }
        // A step this small is below the noise of G: take it and stop.
        const bool tiny = mpfr_zero_p(step) || mpfr_get_exp(step) < kNewtonAbsExp ||
                          (!mpfr_zero_p(x) && mpfr_get_exp(step) - mpfr_get_exp(x) < kNewtonRelExp);
        mpfr_sub(bound, x, step, MPFR_RNDN);
        if (tiny) {
            mpfr_set(x, bound, MPFR_RNDN);
            return;
        }
        if (mpfr_greater_p(bound, lo) && mpfr_less_p(bound, hi)) {
            mpfr_set(x, bound, MPFR_RNDN);
        } else {
            mpfr_add(x, lo, hi, MPFR_RNDN);
            mpfr_div_2ui(x, x, 1, MPFR_RNDN);
        }
    }
}

} // namespace

void widen_exponent_range()
{
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
}

void ref_erf(mpfr_ptr out, double x)
{
    Mp v(x);
    mpfr_erf(out, v, MPFR_RNDN);
}

void ref_erfc(mpfr_ptr out, mpfr_srcptr y)
{
    if (mpfr_cmp_d(y, kContinuedFractionFrom) > 0) {
        erfc_fraction(out, y);
    } else if (mpfr_cmp_d(y, kMpfrErfcUpTo) > 0) {
        // 1 - erf(y) with the bits that the subtraction cancels added.
        const double yd = mpfr_get_d(y, MPFR_RNDN);
        mpfr_t e;
        mpfr_init2(e, kWorkBits + static_cast<mpfr_prec_t>(1.5 * yd * yd) + 16);
        mpfr_erf(e, y, MPFR_RNDN);
        mpfr_ui_sub(out, 1, e, MPFR_RNDN);
        mpfr_clear(e);
    } else if (mpfr_sgn(y) < 0) {
        Mp e;
        mpfr_erf(e, y, MPFR_RNDN);
        mpfr_ui_sub(out, 1, e, MPFR_RNDN); // no cancellation: erf(y) < 0
    } else {
        mpfr_erfc(out, y, MPFR_RNDN);
    }
}

void ref_erfc(mpfr_ptr out, double x)
{
    Mp v(x);
    ref_erfc(out, v);
}

void ref_cdf(mpfr_ptr out, mpfr_srcptr x)
{
    Mp y;
    scale_to_erf(y, x);
    mpfr_neg(y, y, MPFR_RNDN);
    ref_erfc(out, y);
    mpfr_div_2ui(out, out, 1, MPFR_RNDN);
}

void ref_sf(mpfr_ptr out, mpfr_srcptr x)
{
    Mp m;
    mpfr_neg(m, x, MPFR_RNDN);
    ref_cdf(out, m);
}

void ref_log_cdf(mpfr_ptr out, mpfr_srcptr x)
{
    if (mpfr_cmp_d(x, -kLogFormBelow) < 0) {
        // -y^2 - ln(sqrt(pi) f(y)) - ln 2 with y = -x/sqrt 2: Phi(x) itself
        // would leave even MPFR's exponent range below x = -3e9.
        Mp y, t;
        scale_to_erf(y, x);
        mpfr_neg(y, y, MPFR_RNDN);
        erfc_fraction_denominator(out, y);
        mpfr_const_pi(t, MPFR_RNDN);
        mpfr_sqrt(t, t, MPFR_RNDN);
        mpfr_mul(out, out, t, MPFR_RNDN);
        mpfr_mul_ui(out, out, 2, MPFR_RNDN);
        mpfr_log(out, out, MPFR_RNDN);
        mpfr_sqr(t, y, MPFR_RNDN);
        mpfr_add(out, out, t, MPFR_RNDN);
        mpfr_neg(out, out, MPFR_RNDN);
    } else if (mpfr_sgn(x) <= 0) {
        ref_cdf(out, x);
        mpfr_log(out, out, MPFR_RNDN);
    } else {
        ref_sf(out, x);
        mpfr_neg(out, out, MPFR_RNDN);
        mpfr_log1p(out, out, MPFR_RNDN);
    }
}

void ref_log_sf(mpfr_ptr out, mpfr_srcptr x)
{
    Mp m;
    mpfr_neg(m, x, MPFR_RNDN);
    ref_log_cdf(out, m);
}

void ref_log_density(mpfr_ptr out, mpfr_srcptr x)
{
    Mp h;
    mpfr_sqr(out, x, MPFR_RNDN);
    mpfr_div_2ui(out, out, 1, MPFR_RNDN);
    log_sqrt_2pi(h);
    mpfr_add(out, out, h, MPFR_RNDN);
    mpfr_neg(out, out, MPFR_RNDN);
}

void ref_mills(mpfr_ptr out, double x)
{
    Mp v(x), ld;
    ref_log_density(ld, v);
    mpfr_neg(ld, ld, MPFR_RNDN);
    mpfr_exp(ld, ld, MPFR_RNDN); // 1/phi(x)
    ref_sf(out, v);
    mpfr_mul(out, out, ld, MPFR_RNDN);
}

void ref_quantile(mpfr_ptr out, double p, double guess)
{
    // Below the median G(z) = log Phi(z) - log p, above it
    // G(z) = log(1 - p) - log(1 - Phi(z)) (1 - p exact); either way G is
    // increasing with G'(z) = exp(log phi(z) - log tail(z)).
    const bool upper = p > 0.5;
    Mp target, tail, ld;
    if (upper)
        mpfr_ui_sub(target, 1, Mp(p), MPFR_RNDN);
    else
        mpfr_set_d(target, p, MPFR_RNDN);
    mpfr_log(target, target, MPFR_RNDN);
    solve_increasing(out, guess, upper ? -0.5 : -40.0, upper ? 9.0 : 0.5,
                     [&](mpfr_srcptr z, mpfr_ptr g, mpfr_ptr dg) {
                         if (upper) {
                             ref_log_sf(tail, z);
                             mpfr_sub(g, target, tail, MPFR_RNDN);
                         } else {
                             ref_log_cdf(tail, z);
                             mpfr_sub(g, tail, target, MPFR_RNDN);
                         }
                         ref_log_density(ld, z);
                         mpfr_sub(dg, ld, tail, MPFR_RNDN);
                         mpfr_exp(dg, dg, MPFR_RNDN);
                     });
}

void ref_quantile_log(mpfr_ptr out, double log_p, double guess)
{
    // G(z) = log Phi(z) - log_p, increasing, G'(z) = phi(z)/Phi(z): far out
    // sqrt(2) f(-z/sqrt 2) from the continued fraction (the difference of
    // the two logs would cancel every working bit), else
    // exp(log phi(z) - log Phi(z)).
    Mp lc, ld, y;
    solve_increasing(out, guess, -kQuantileLogBracket, kQuantileLogUpper,
                     [&](mpfr_srcptr z, mpfr_ptr g, mpfr_ptr dg) {
                         ref_log_cdf(lc, z);
                         mpfr_sub_d(g, lc, log_p, MPFR_RNDN);
                         if (mpfr_cmp_d(z, -kLogFormBelow) < 0) {
                             scale_to_erf(y, z);
                             mpfr_neg(y, y, MPFR_RNDN);
                             erfc_fraction_denominator(dg, y);
                             mpfr_mul_d(dg, dg, kSqrt2, MPFR_RNDN);
                             return;
                         }
                         ref_log_density(ld, z);
                         mpfr_sub(dg, ld, lc, MPFR_RNDN);
                         mpfr_exp(dg, dg, MPFR_RNDN);
                     });
}

void ref_cdf_diff(mpfr_ptr out, double a, double b)
{
    Mp va(a), vb(b), t;
    if (a > 0 && b > 0) {
        ref_sf(out, vb);
        ref_sf(t, va);
    } else {
        ref_cdf(out, va);
        ref_cdf(t, vb);
    }
    mpfr_sub(out, out, t, MPFR_RNDN);
}

void ref_ig_cdf(mpfr_ptr out, double a, double b)
{
    if (a == 0) {
        mpfr_set_zero(out, 1);
        return;
    }
    Mp r(a), s, t(b), u, e;
    mpfr_sqrt(r, r, MPFR_RNDN);
    mpfr_ui_div(s, 1, r, MPFR_RNDN);
    mpfr_sqrt(t, t, MPFR_RNDN);
    // Phi(t (r - s))
    mpfr_sub(u, r, s, MPFR_RNDN);
    mpfr_mul(u, u, t, MPFR_RNDN);
    ref_cdf(out, u);
    // e^{2b} Phi(-t (r + s))
    mpfr_add(u, r, s, MPFR_RNDN);
    mpfr_mul(u, u, t, MPFR_RNDN);
    ref_sf(u, u);
    mpfr_set_d(e, b, MPFR_RNDN);
    mpfr_mul_2ui(e, e, 1, MPFR_RNDN);
    mpfr_exp(e, e, MPFR_RNDN);
    mpfr_mul(u, u, e, MPFR_RNDN);
    mpfr_add(out, out, u, MPFR_RNDN);
}

void ref_mixture_quantile(mpfr_ptr out, const MixtureParameters &m, double p, double guess)
{
    Mp target, z, tail, dens, sum_tail, sum_dens, w, sigma, t;
    const bool upper = p > 0.5;
    if (upper) {
        mpfr_ui_sub(target, 1, Mp(p), MPFR_RNDN);
        mpfr_log(target, target, MPFR_RNDN);
    } else {
        mpfr_log(target, Mp(p), MPFR_RNDN);
    }
    // log F (or log(1 - F)) and f / F (or f / (1 - F)) at x.
    auto eval = [&](mpfr_srcptr x, mpfr_ptr g, mpfr_ptr dg) {
        mpfr_set_zero(sum_tail, 1);
        mpfr_set_zero(sum_dens, 1);
        for (int i = 0; i < m.count; ++i) {
            mpfr_set_d(w, m.weight[i], MPFR_RNDN);
            mpfr_set_d(sigma, m.scale[i], MPFR_RNDN);
            mpfr_sub_d(z, x, m.location[i], MPFR_RNDN);
            mpfr_div(z, z, sigma, MPFR_RNDN);
            if (upper)
                ref_sf(tail, z);
            else
                ref_cdf(tail, z);
            mpfr_fma(sum_tail, w, tail, sum_tail, MPFR_RNDN);
            ref_log_density(dens, z);
            mpfr_exp(dens, dens, MPFR_RNDN);
            mpfr_div(t, w, sigma, MPFR_RNDN);
            mpfr_fma(sum_dens, t, dens, sum_dens, MPFR_RNDN);
        }
        mpfr_log(g, sum_tail, MPFR_RNDN);
        if (upper)
            mpfr_sub(g, target, g, MPFR_RNDN);
        else
            mpfr_sub(g, g, target, MPFR_RNDN);
        mpfr_div(dg, sum_dens, sum_tail, MPFR_RNDN);
    };
    solve_increasing(out, guess, -1000.0, 1000.0, eval);
}

// --- correctly rounded exp and log ---------------------------------------------

namespace {

// Runs f at 53 bits in binary64's exponent range, then subnormalizes.
double rn53(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t a, r;
    mpfr_init2(a, 53);
    mpfr_init2(r, 53);
    mpfr_set_d(a, x, MPFR_RNDN); // exact
    int t = f(r, a, MPFR_RNDN);
    t = mpfr_check_range(r, t, MPFR_RNDN);
    mpfr_subnormalize(r, t, MPFR_RNDN);
    const double d = mpfr_get_d(r, MPFR_RNDN); // exact
    mpfr_clear(a);
    mpfr_clear(r);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return d;
}

double via(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x, int prec, bool *tie)
{
    mpfr_t a, y, r, mid;
    mpfr_init2(a, 53);
    mpfr_init2(y, prec);
    mpfr_set_d(a, x, MPFR_RNDN);
    f(y, a, MPFR_RNDN); // full exponent range here
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_init2(r, 53);
    int t = mpfr_set(r, y, MPFR_RNDN);
    t = mpfr_check_range(r, t, MPFR_RNDN);
    mpfr_subnormalize(r, t, MPFR_RNDN);
    const double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    // Was y exactly halfway between two doubles (normal or subnormal grid)?
    *tie = false;
    if (mpfr_number_p(y) && !mpfr_zero_p(y) && std::isfinite(d)) {
        const double other = mpfr_cmp_d(y, d) > 0 ? std::nextafter(d, INFINITY) : std::nextafter(d, -INFINITY);
        if (std::isfinite(other)) {
            mpfr_init2(mid, 2200);
            mpfr_set_d(mid, d, MPFR_RNDN);
            mpfr_add_d(mid, mid, other, MPFR_RNDN); // exact at 2200 bits
            mpfr_div_2ui(mid, mid, 1, MPFR_RNDN);
            *tie = mpfr_equal_p(mid, y) != 0;
            mpfr_clear(mid);
        }
    }
    mpfr_clear(a);
    mpfr_clear(y);
    mpfr_clear(r);
    return d;
}

} // namespace

double exp_rn(double x)
{
    if (std::isnan(x))
        return std::numeric_limits<double>::quiet_NaN();
    return rn53(mpfr_exp, x);
}

double log_rn(double x)
{
    if (std::isnan(x) || x < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return rn53(mpfr_log, x);
}

double exp_rn_via(double x, int prec, bool *tie)
{
    if (std::isnan(x)) {
        *tie = false;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return via(mpfr_exp, x, prec, tie);
}

double log_rn_via(double x, int prec, bool *tie)
{
    if (std::isnan(x) || x < 0) {
        *tie = false;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return via(mpfr_log, x, prec, tie);
}

} // namespace vrqacc

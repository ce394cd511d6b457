// The MPFR oracle of the rounded family's density routines (see
// norm_oracle.h).
#include "norm_oracle.h"

#include <mpfr.h>

#include <cmath>
#include <limits>

namespace vrqtest {
namespace {

struct Num {
    mpfr_t v;
    explicit Num(mpfr_prec_t p) { mpfr_init2(v, p); }
    Num(const Num &) = delete;
    Num &operator=(const Num &) = delete;
    ~Num() { mpfr_clear(v); }
};

// x^2/2 exactly (x has 53 bits, so x^2 has at most 106).
void half_square(mpfr_ptr out, double x)
{
    mpfr_set_d(out, x, MPFR_RNDN);
    mpfr_sqr(out, out, MPFR_RNDN); /* exact at >= 106 bits */
    mpfr_div_2ui(out, out, 1, MPFR_RNDN);
}

// [lo, hi] holding C = ln(2 pi)/2, computed at p bits.
void c_interval(mpfr_ptr lo, mpfr_ptr hi, mpfr_prec_t p)
{
    Num c(p);
    mpfr_const_pi(c.v, MPFR_RNDN);
    mpfr_mul_2ui(c.v, c.v, 1, MPFR_RNDN);
    mpfr_log(c.v, c.v, MPFR_RNDN);
    mpfr_div_2ui(c.v, c.v, 1, MPFR_RNDN);
    Num d(p);
    mpfr_set_ui_2exp(d.v, 1, 2 - static_cast<long>(p), MPFR_RNDN);
    mpfr_sub(lo, c.v, d.v, MPFR_RNDD);
    mpfr_add(hi, c.v, d.v, MPFR_RNDU);
}

// RN of e^(-v) in binary64, subnormals included.
double exp_neg_rn(mpfr_srcptr v)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    Num n(mpfr_get_prec(v));
    mpfr_neg(n.v, v, MPFR_RNDN);
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    Num y(53);
    const int inex = mpfr_exp(y.v, n.v, MPFR_RNDN);
    mpfr_subnormalize(y.v, inex, MPFR_RNDN);
    const double r = mpfr_get_d(y.v, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return r;
}

} // namespace

double norm_pdf_rn(double x)
{
    if (std::isnan(x))
        return x;
    if (std::fabs(x) >= 40.0) /* x^2/2 >= 800 > 1075 ln 2: phi < 2^-1075 */
        return 0.0;
    for (mpfr_prec_t p = 320;; p *= 2) {
        Num h(128), clo(p + 8), chi(p + 8), vlo(p + 160), vhi(p + 160);
        half_square(h.v, x);
        c_interval(clo.v, chi.v, p);
        mpfr_add(vlo.v, h.v, clo.v, MPFR_RNDD);
        mpfr_add(vhi.v, h.v, chi.v, MPFR_RNDU);
        const double a = exp_neg_rn(vhi.v), b = exp_neg_rn(vlo.v);
        if (a == b)
            return a;
    }
}

double norm_log_pdf_rn(double x)
{
    if (std::isnan(x))
        return x;
    if (std::isinf(x))
        return -std::numeric_limits<double>::infinity();
    for (mpfr_prec_t p = 320;; p *= 2) {
        Num h(128), clo(p + 8), chi(p + 8), r1(53), r2(53);
        half_square(h.v, x);
        c_interval(clo.v, chi.v, p);
        mpfr_add(r1.v, h.v, clo.v, MPFR_RNDN); /* correctly rounded sums of exact operands */
        mpfr_add(r2.v, h.v, chi.v, MPFR_RNDN);
        const double a = -mpfr_get_d(r1.v, MPFR_RNDN), b = -mpfr_get_d(r2.v, MPFR_RNDN);
        if (a == b)
            return a;
    }
}

double norm_pdf_rel_err_log2(double x, double hi, double lo, int e)
{
    Num h(128), clo(408), chi(408), v(600), ref(400), got(400);
    half_square(h.v, x);
    c_interval(clo.v, chi.v, 400);
    mpfr_add(v.v, h.v, clo.v, MPFR_RNDN);
    mpfr_neg(v.v, v.v, MPFR_RNDN);
    mpfr_exp(ref.v, v.v, MPFR_RNDN);
    mpfr_set_d(got.v, hi, MPFR_RNDN);
    mpfr_add_d(got.v, got.v, lo, MPFR_RNDN);
    mpfr_mul_2si(got.v, got.v, e, MPFR_RNDN);
    mpfr_sub(got.v, got.v, ref.v, MPFR_RNDN);
    mpfr_div(got.v, got.v, ref.v, MPFR_RNDN);
    if (mpfr_zero_p(got.v))
        return -std::numeric_limits<double>::infinity();
    mpfr_abs(got.v, got.v, MPFR_RNDN);
    mpfr_log2(got.v, got.v, MPFR_RNDN);
    return mpfr_get_d(got.v, MPFR_RNDN);
}

double norm_log_pdf_rel_err_log2(double x, double s, double vl)
{
    Num h(128), clo(408), chi(408), ref(1400), got(1400);
    half_square(h.v, x);
    c_interval(clo.v, chi.v, 400);
    mpfr_add(ref.v, h.v, clo.v, MPFR_RNDN);
    mpfr_neg(ref.v, ref.v, MPFR_RNDN);
    mpfr_set_d(got.v, s, MPFR_RNDN);
    mpfr_add_d(got.v, got.v, vl, MPFR_RNDN);
    mpfr_sub(got.v, got.v, ref.v, MPFR_RNDN);
    mpfr_div(got.v, got.v, ref.v, MPFR_RNDN);
    if (mpfr_zero_p(got.v))
        return -std::numeric_limits<double>::infinity();
    mpfr_abs(got.v, got.v, MPFR_RNDN);
    mpfr_log2(got.v, got.v, MPFR_RNDN);
    return mpfr_get_d(got.v, MPFR_RNDN);
}

double erf_rn(double x)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    Num a(53), y(53);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    const int inex = mpfr_erf(y.v, a.v, MPFR_RNDN);
    mpfr_subnormalize(y.v, inex, MPFR_RNDN);
    const double r = mpfr_get_d(y.v, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return r;
}

double erf_rel_err_log2(double x, double hi, double lo)
{
    Num a(400), y(400), z(400);
    mpfr_set_d(a.v, std::fabs(x), MPFR_RNDN);
    mpfr_erf(y.v, a.v, MPFR_RNDN);
    mpfr_set_d(z.v, hi, MPFR_RNDN);
    mpfr_add_d(z.v, z.v, lo, MPFR_RNDN);
    mpfr_sub(z.v, z.v, y.v, MPFR_RNDN);
    mpfr_div(z.v, z.v, y.v, MPFR_RNDN);
    if (mpfr_zero_p(z.v))
        return -std::numeric_limits<double>::infinity();
    mpfr_abs(z.v, z.v, MPFR_RNDN);
    mpfr_log2(z.v, z.v, MPFR_RNDN);
    return mpfr_get_d(z.v, MPFR_RNDN);
}

namespace {

// RN(erfc(y) 2^-half) in binary64 for y at y's precision, half = 0 or 1.
double erfc_scaled_rn(mpfr_srcptr y, int half)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073 + half);
    mpfr_set_emax(1024 + half);
    Num r(53);
    const int inex = mpfr_erfc(r.v, y, MPFR_RNDN);
    mpfr_subnormalize(r.v, inex, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    mpfr_div_2ui(r.v, r.v, static_cast<unsigned long>(half), MPFR_RNDN); /* exact */
    return mpfr_get_d(r.v, MPFR_RNDN);
}

} // namespace

double erfc_rn(double x)
{
    if (std::isnan(x))
        return x;
    Num a(53);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    return erfc_scaled_rn(a.v, 0);
}

double norm_cdf_rn(double x)
{
    if (std::isnan(x))
        return x;
    if (std::isinf(x))
        return x > 0 ? 1.0 : 0.0;
    for (mpfr_prec_t p = 256;; p *= 2) {
        Num s(p), lo(p), hi(p);
        mpfr_set_ui(s.v, 2, MPFR_RNDN);
        mpfr_sqrt(s.v, s.v, MPFR_RNDN); /* within half an ulp */
        mpfr_set_d(lo.v, -x, MPFR_RNDN);
        mpfr_set_d(hi.v, -x, MPFR_RNDN);
        mpfr_div(lo.v, lo.v, s.v, MPFR_RNDD);
        mpfr_div(hi.v, hi.v, s.v, MPFR_RNDU);
        /* widen by 2^(4-p) relative: covers sqrt 2's error and both roundings */
        Num w(p);
        mpfr_abs(w.v, lo.v, MPFR_RNDU);
        mpfr_mul_2si(w.v, w.v, 4 - static_cast<long>(p), MPFR_RNDU);
        mpfr_sub(lo.v, lo.v, w.v, MPFR_RNDD);
        mpfr_add(hi.v, hi.v, w.v, MPFR_RNDU);
        const double a = erfc_scaled_rn(hi.v, 1), b = erfc_scaled_rn(lo.v, 1);
        if (a == b)
            return a;
    }
}

double erfc_rel_err_log2(int cdf, double x, double hi, double lo, int e)
{
    Num a(600), y(400), z(400);
    mpfr_set_d(a.v, std::fabs(x), MPFR_RNDN);
    if (cdf) {
        Num s(600);
        mpfr_set_ui(s.v, 2, MPFR_RNDN);
        mpfr_sqrt(s.v, s.v, MPFR_RNDN);
        mpfr_div(a.v, a.v, s.v, MPFR_RNDN);
    }
    mpfr_erfc(y.v, a.v, MPFR_RNDN);
    mpfr_set_d(z.v, hi, MPFR_RNDN);
    mpfr_add_d(z.v, z.v, lo, MPFR_RNDN);
    mpfr_mul_2si(z.v, z.v, e, MPFR_RNDN);
    mpfr_sub(z.v, z.v, y.v, MPFR_RNDN);
    mpfr_div(z.v, z.v, y.v, MPFR_RNDN);
    if (mpfr_zero_p(z.v))
        return -std::numeric_limits<double>::infinity();
    mpfr_abs(z.v, z.v, MPFR_RNDN);
    mpfr_log2(z.v, z.v, MPFR_RNDN);
    return mpfr_get_d(z.v, MPFR_RNDN);
}

namespace {

// RN of v in binary64 (subnormals and overflow as IEEE rounding does).
double rn53(mpfr_srcptr v)
{
    if (mpfr_zero_p(v))
        return mpfr_signbit(v) ? -0.0 : 0.0;
    if (mpfr_get_exp(v) > 1025) /* |v| >= 2^1024 */
        return mpfr_signbit(v) ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (mpfr_get_exp(v) < -1080) /* |v| < 2^-1081: rounds to zero */
        return mpfr_signbit(v) ? -0.0 : 0.0;
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    Num y(53);
    const int inex = mpfr_set(y.v, v, MPFR_RNDN);
    const int inex2 = mpfr_check_range(y.v, inex, MPFR_RNDN);
    mpfr_subnormalize(y.v, inex2, MPFR_RNDN);
    const double r = mpfr_get_d(y.v, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return r;
}

// [lo, hi] holding ln Phi(x) for |x| < 10^5, at about p bits (x exact).
void log_cdf_interval(mpfr_srcptr x, mpfr_prec_t p, mpfr_ptr lo, mpfr_ptr hi)
{
    Num s(p), zlo(p), zhi(p), w(p), elo(p + 64), ehi(p + 64);
    mpfr_set_ui(s.v, 2, MPFR_RNDN);
    mpfr_sqrt(s.v, s.v, MPFR_RNDN);
    mpfr_abs(zlo.v, x, MPFR_RNDD);
    mpfr_abs(zhi.v, x, MPFR_RNDU);
    mpfr_div(zlo.v, zlo.v, s.v, MPFR_RNDD);
    mpfr_div(zhi.v, zhi.v, s.v, MPFR_RNDU);
    mpfr_mul_2si(w.v, zhi.v, 4 - static_cast<long>(p), MPFR_RNDU);
    mpfr_sub(zlo.v, zlo.v, w.v, MPFR_RNDD);
    mpfr_add(zhi.v, zhi.v, w.v, MPFR_RNDU);
    if (mpfr_sgn(zlo.v) < 0)
        mpfr_set_ui(zlo.v, 0, MPFR_RNDN);
    /* erfc decreasing: erfc(zhi) <= erfc(z) <= erfc(zlo); halved exactly */
    mpfr_erfc(elo.v, zhi.v, MPFR_RNDD);
    mpfr_erfc(ehi.v, zlo.v, MPFR_RNDU);
    mpfr_div_2ui(elo.v, elo.v, 1, MPFR_RNDN);
    mpfr_div_2ui(ehi.v, ehi.v, 1, MPFR_RNDN);
    if (mpfr_sgn(x) <= 0) {
        mpfr_log(lo, elo.v, MPFR_RNDD);
        mpfr_log(hi, ehi.v, MPFR_RNDU);
    } else {
        mpfr_neg(elo.v, elo.v, MPFR_RNDN);
        mpfr_neg(ehi.v, ehi.v, MPFR_RNDN);
        mpfr_log1p(lo, ehi.v, MPFR_RNDD);
        mpfr_log1p(hi, elo.v, MPFR_RNDU);
    }
}

// [lo, hi] holding ln Phi(x) for x <= -10^5 (asymptotic form), at about p
// bits beyond x^2/2.
void log_cdf_far_interval(mpfr_srcptr x, mpfr_prec_t p, mpfr_ptr lo, mpfr_ptr hi)
{
    const mpfr_prec_t q = p + 2200; /* holds x^2/2 + D exactly enough */
    Num h(2 * mpfr_get_prec(x)), w(p + 64), t(p + 64), s1(p + 64), s2(p + 64), ls1(p + 64), ls2(p + 64), lx1(p + 64), lx2(p + 64),
        clo(p + 8), chi(p + 8), v1(q), v2(q), e(p + 64);
    mpfr_sqr(h.v, x, MPFR_RNDN); /* exact */
    mpfr_div_2ui(h.v, h.v, 1, MPFR_RNDN);
    mpfr_sqr(w.v, x, MPFR_RNDN);
    mpfr_ui_div(w.v, 1, w.v, MPFR_RNDN); /* w = 1/x^2, relative 2^-(p+64) */
    /* partial sums S_N, S_(N+1) of sum (-1)^n (2n-1)!! w^n; each term's
     * rounding and w's error stay below 2^-(p+40) relative in all */
    const long n_terms = p / 16 + 8;
    mpfr_set_ui(s1.v, 1, MPFR_RNDN);
    mpfr_set_ui(t.v, 1, MPFR_RNDN);
    for (long n = 1; n <= n_terms; ++n) {
        mpfr_mul(t.v, t.v, w.v, MPFR_RNDN);
        mpfr_mul_ui(t.v, t.v, static_cast<unsigned long>(2 * n - 1), MPFR_RNDN);
        mpfr_neg(t.v, t.v, MPFR_RNDN);
        mpfr_set(s2.v, s1.v, MPFR_RNDN);
        mpfr_add(s1.v, s1.v, t.v, MPFR_RNDN);
    }
    /* S between s1 and s2; widen both by 2^-(p+30) */
    if (mpfr_cmp(s1.v, s2.v) > 0)
        mpfr_swap(s1.v, s2.v);
    mpfr_mul_2si(e.v, s2.v, -static_cast<long>(p) - 30, MPFR_RNDU);
    mpfr_sub(s1.v, s1.v, e.v, MPFR_RNDD);
    mpfr_add(s2.v, s2.v, e.v, MPFR_RNDU);
    mpfr_log(ls1.v, s1.v, MPFR_RNDD);
    mpfr_log(ls2.v, s2.v, MPFR_RNDU);
    mpfr_neg(lx1.v, x, MPFR_RNDN);
    mpfr_log(lx2.v, lx1.v, MPFR_RNDU);
    mpfr_log(lx1.v, lx1.v, MPFR_RNDD);
    c_interval(clo.v, chi.v, p);
    /* V = x^2/2 + ln|x| + C - ln S: lo uses the lower ends */
    mpfr_add(v1.v, h.v, lx1.v, MPFR_RNDD);
    mpfr_add(v1.v, v1.v, clo.v, MPFR_RNDD);
    mpfr_sub(v1.v, v1.v, ls2.v, MPFR_RNDD);
    mpfr_add(v2.v, h.v, lx2.v, MPFR_RNDU);
    mpfr_add(v2.v, v2.v, chi.v, MPFR_RNDU);
    mpfr_sub(v2.v, v2.v, ls1.v, MPFR_RNDU);
    mpfr_neg(lo, v2.v, MPFR_RNDN);
    mpfr_neg(hi, v1.v, MPFR_RNDN);
}

} // namespace

double norm_log_cdf_rn(double x)
{
    if (std::isnan(x))
        return x;
    if (std::isinf(x))
        return x < 0 ? -std::numeric_limits<double>::infinity() : -0.0;
    return norm_log_cdf_rn2(x, 0.0);
}

double norm_log_cdf_rn2(double x0, double x1)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    Num x(2200);
    mpfr_set_d(x.v, x0, MPFR_RNDN);
    mpfr_add_d(x.v, x.v, x1, MPFR_RNDN); /* exact */
    double r = 0;
    for (mpfr_prec_t p = 256;; p *= 2) {
        Num lo(p + 2300), hi(p + 2300);
        if (mpfr_cmp_si(x.v, -100000) <= 0)
            log_cdf_far_interval(x.v, p, lo.v, hi.v);
        else
            log_cdf_interval(x.v, p, lo.v, hi.v);
        const double a = rn53(lo.v), b = rn53(hi.v);
        if (a == b && std::signbit(a) == std::signbit(b)) {
            r = a;
            break;
        }
    }
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return r;
}

double norm_log_cdf_ref(double x, mpfr_ptr out) { return norm_log_cdf_ref2(x, 0.0, out); }

double norm_log_cdf_ref2(double x0, double x1, mpfr_ptr out)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    Num x(2200), lo(500), hi(500);
    mpfr_set_d(x.v, x0, MPFR_RNDN);
    mpfr_add_d(x.v, x.v, x1, MPFR_RNDN); /* exact */
    log_cdf_interval(x.v, 440, lo.v, hi.v);
    mpfr_set(out, lo.v, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return mpfr_get_d(out, MPFR_RNDN);
}

} // namespace vrqtest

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

// RN(e^-w) (give_log = 0) or RN(-w) (give_log = 1) in binary64,
// subnormals and overflow included.
double dnorm_round(mpfr_srcptr w, int give_log)
{
    Num y(53);
    if (give_log) { /* unbounded exponent: IEEE rounding, 2^1024 and above give inf */
        mpfr_neg(y.v, w, MPFR_RNDN);
        return mpfr_get_d(y.v, MPFR_RNDN);
    }
    if (mpfr_cmp_si(w, 2000) > 0)
        return 0.0;
    if (mpfr_cmp_si(w, -2000) < 0)
        return std::numeric_limits<double>::infinity();
    Num n(mpfr_get_prec(w));
    mpfr_neg(n.v, w, MPFR_RNDN);
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    int inex = mpfr_exp(y.v, n.v, MPFR_RNDN);
    inex = mpfr_subnormalize(y.v, inex, MPFR_RNDN);
    const double r = mpfr_get_d(y.v, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return r;
}

// The bracket [wlo, whi] of W = d^2/(2 sigma^2) + C + ln sigma at p bits,
// for d = x - mu exactly (d at 2200 bits).
void dnorm_bracket(mpfr_srcptr d, double sigma, mpfr_prec_t p, mpfr_ptr wlo, mpfr_ptr whi)
{
    Num d2(4500), s2(128), vlo(p), vhi(p), clo(p + 8), chi(p + 8), llo(p), lhi(p), sg(53);
    mpfr_sqr(d2.v, d, MPFR_RNDN); /* exact */
    mpfr_set_d(s2.v, sigma, MPFR_RNDN);
    mpfr_sqr(s2.v, s2.v, MPFR_RNDN); /* exact */
    mpfr_mul_2ui(s2.v, s2.v, 1, MPFR_RNDN);
    mpfr_div(vlo.v, d2.v, s2.v, MPFR_RNDD);
    mpfr_div(vhi.v, d2.v, s2.v, MPFR_RNDU);
    c_interval(clo.v, chi.v, p);
    mpfr_set_d(sg.v, sigma, MPFR_RNDN);
    mpfr_log(llo.v, sg.v, MPFR_RNDD);
    mpfr_log(lhi.v, sg.v, MPFR_RNDU);
    mpfr_add(wlo, vlo.v, clo.v, MPFR_RNDD);
    mpfr_add(wlo, wlo, llo.v, MPFR_RNDD);
    mpfr_add(whi, vhi.v, chi.v, MPFR_RNDU);
    mpfr_add(whi, whi, lhi.v, MPFR_RNDU);
}

double dnorm_from_d(mpfr_srcptr d, double sigma, int give_log)
{
    for (mpfr_prec_t p = 320;; p *= 2) {
        Num wlo(p), whi(p);
        dnorm_bracket(d, sigma, p, wlo.v, whi.v);
        const double a = dnorm_round(wlo.v, give_log), b = dnorm_round(whi.v, give_log);
        if (a == b)
            return a;
        if (p > 40000)
            return std::numeric_limits<double>::quiet_NaN(); /* never seen */
    }
}

} // namespace

double dnorm_rn(double x, double mu, double sigma, int give_log)
{
    Num a(53), b(53), d(2200);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    mpfr_set_d(b.v, mu, MPFR_RNDN);
    mpfr_sub(d.v, a.v, b.v, MPFR_RNDN); /* exact at 2200 bits */
    return dnorm_from_d(d.v, sigma, give_log);
}

double dnorm_rounded_z_rn(double x, double mu, double sigma, int give_log)
{
    Num a(53), b(53), d(2200), z(53);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    mpfr_set_d(b.v, mu, MPFR_RNDN);
    mpfr_sub(d.v, a.v, b.v, MPFR_RNDN);
    mpfr_div_d(z.v, d.v, sigma, MPFR_RNDN); /* RN(z) */
    mpfr_mul_d(d.v, z.v, sigma, MPFR_RNDN);  /* RN(z) sigma, exact at 2200 bits */
    return dnorm_from_d(d.v, sigma, give_log);
}

namespace {

// RN(Phi(s d/sigma)) for d exact at its own precision, s = +-1.
double pnorm_from_d(mpfr_srcptr d, double sigma, int s)
{
    for (mpfr_prec_t p = 256;; p *= 2) {
        Num q2(p), lo(p), hi(p), w(p), sg(53);
        mpfr_set_ui(q2.v, 2, MPFR_RNDN);
        mpfr_sqrt(q2.v, q2.v, MPFR_RNDN); /* within half an ulp */
        mpfr_set_d(sg.v, sigma, MPFR_RNDN);
        mpfr_mul(q2.v, q2.v, sg.v, MPFR_RNDN); /* sigma sqrt 2 within an ulp */
        Num nd(mpfr_get_prec(d));
        mpfr_mul_si(nd.v, d, -s, MPFR_RNDN); /* -y sigma, exact */
        mpfr_div(lo.v, nd.v, q2.v, MPFR_RNDD);
        mpfr_div(hi.v, nd.v, q2.v, MPFR_RNDU);
        /* widen by 2^(4-p) relative: covers the two roundings of the divisor
         * and of the quotients */
        mpfr_abs(w.v, lo.v, MPFR_RNDU);
        mpfr_mul_2si(w.v, w.v, 4 - static_cast<long>(p), MPFR_RNDU);
        mpfr_sub(lo.v, lo.v, w.v, MPFR_RNDD);
        mpfr_add(hi.v, hi.v, w.v, MPFR_RNDU);
        const double a = erfc_scaled_rn(hi.v, 1), b = erfc_scaled_rn(lo.v, 1);
        if (a == b)
            return a;
        if (p > 40000)
            return std::numeric_limits<double>::quiet_NaN(); /* never seen */
    }
}

} // namespace

double pnorm_rn(double x, double mu, double sigma, int lower)
{
    Num a(53), b(53), d(2200);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    mpfr_set_d(b.v, mu, MPFR_RNDN);
    mpfr_sub(d.v, a.v, b.v, MPFR_RNDN); /* exact */
    return pnorm_from_d(d.v, sigma, lower ? 1 : -1);
}

double pnorm_rounded_z_rn(double x, double mu, double sigma, int lower)
{
    Num a(53), b(53), d(2200), z(53);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    mpfr_set_d(b.v, mu, MPFR_RNDN);
    mpfr_sub(d.v, a.v, b.v, MPFR_RNDN);
    mpfr_div_d(z.v, d.v, sigma, MPFR_RNDN); /* RN(z) */
    mpfr_mul_d(d.v, z.v, sigma, MPFR_RNDN);  /* exact */
    return pnorm_from_d(d.v, sigma, lower ? 1 : -1);
}

namespace {

// Phi(z) - P at precision prec (sign only is used).
int phi_minus_sign(mpfr_srcptr z, mpfr_srcptr P, mpfr_prec_t prec)
{
    Num w(prec), r(prec);
    mpfr_set_ui(w.v, 2, MPFR_RNDN);
    mpfr_sqrt(w.v, w.v, MPFR_RNDN);
    mpfr_div(w.v, z, w.v, MPFR_RNDN);
    mpfr_neg(w.v, w.v, MPFR_RNDN);
    mpfr_erfc(r.v, w.v, MPFR_RNDN);
    mpfr_div_2ui(r.v, r.v, 1, MPFR_RNDN);
    return mpfr_cmp(r.v, P);
}

// IEEE binary64 rounding of x, subnormals and overflow included.
double to_double_ieee(mpfr_srcptr x)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    Num y(53);
    int inex = mpfr_set(y.v, x, MPFR_RNDN);
    inex = mpfr_check_range(y.v, inex, MPFR_RNDN);
    mpfr_subnormalize(y.v, inex, MPFR_RNDN);
    const double r = mpfr_get_d(y.v, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return r;
}

} // namespace

double qnorm_rn(double p, double mu, double sigma, int lower)
{
    /* the upper tail by symmetry: Phi^-1(1 - p) = -Phi^-1(p) (1 - p near 1
     * would need Phi to 1 + 1074 bits) */
    Num P(64);
    mpfr_set_d(P.v, p, MPFR_RNDN);
    const double sg_z = lower ? sigma : -sigma;
    /* bisection to 2^-24 on [-40, 40] */
    Num a(64), b(64), m(64);
    mpfr_set_si(a.v, -40, MPFR_RNDN);
    mpfr_set_si(b.v, 40, MPFR_RNDN);
    for (int i = 0; i < 30; ++i) {
        mpfr_add(m.v, a.v, b.v, MPFR_RNDN);
        mpfr_div_2ui(m.v, m.v, 1, MPFR_RNDN);
        if (phi_minus_sign(m.v, P.v, 64) < 0)
            mpfr_set(a.v, m.v, MPFR_RNDN);
        else
            mpfr_set(b.v, m.v, MPFR_RNDN);
    }
    for (mpfr_prec_t prec = 320;; prec *= 2) {
        Num z(prec), f(prec), d(prec), w(prec), s2(prec);
        mpfr_set(z.v, a.v, MPFR_RNDN);
        mpfr_set_ui(s2.v, 2, MPFR_RNDN);
        mpfr_sqrt(s2.v, s2.v, MPFR_RNDN);
        /* Newton: z -= (Phi(z) - P)/phi(z), quadratic from 2^-24: until the
         * step is below 2^(20-prec) |z| (at most 16 steps) */
        for (int it = 0; it < 16; ++it) {
            mpfr_div(w.v, z.v, s2.v, MPFR_RNDN);
            mpfr_neg(w.v, w.v, MPFR_RNDN);
            mpfr_erfc(f.v, w.v, MPFR_RNDN);
            mpfr_div_2ui(f.v, f.v, 1, MPFR_RNDN);
            mpfr_sub(f.v, f.v, P.v, MPFR_RNDN);
            mpfr_sqr(d.v, z.v, MPFR_RNDN);
            mpfr_div_2ui(d.v, d.v, 1, MPFR_RNDN);
            mpfr_neg(d.v, d.v, MPFR_RNDN);
            mpfr_exp(d.v, d.v, MPFR_RNDN);
            mpfr_const_pi(w.v, MPFR_RNDN);
            mpfr_mul_2ui(w.v, w.v, 1, MPFR_RNDN);
            mpfr_sqrt(w.v, w.v, MPFR_RNDN);
            mpfr_div(d.v, d.v, w.v, MPFR_RNDN); /* phi(z) */
            mpfr_div(f.v, f.v, d.v, MPFR_RNDN);
            mpfr_sub(z.v, z.v, f.v, MPFR_RNDN);
            if (mpfr_zero_p(f.v) || mpfr_get_exp(f.v) < mpfr_get_exp(z.v) + 20 - static_cast<long>(prec))
                break;
        }
        /* the bracket: |z| 2^(40-prec) + 2^(-prec) wide each side, checked */
        Num del(prec), zl(prec), zh(prec), yl(prec + 2200), yh(prec + 2200), mu_(53), sg(53);
        mpfr_abs(del.v, z.v, MPFR_RNDU);
        mpfr_mul_2si(del.v, del.v, 40 - static_cast<long>(prec), MPFR_RNDU);
        mpfr_set_ui_2exp(w.v, 1, -static_cast<long>(prec), MPFR_RNDN);
        mpfr_add(del.v, del.v, w.v, MPFR_RNDU);
        mpfr_sub(zl.v, z.v, del.v, MPFR_RNDD);
        mpfr_add(zh.v, z.v, del.v, MPFR_RNDU);
        if (phi_minus_sign(zl.v, P.v, prec + 64) >= 0 || phi_minus_sign(zh.v, P.v, prec + 64) <= 0) {
            if (prec > 20000)
                return std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        mpfr_set_d(mu_.v, mu, MPFR_RNDN);
        mpfr_set_d(sg.v, sg_z, MPFR_RNDN);
        mpfr_mul(yl.v, sg_z > 0 ? zl.v : zh.v, sg.v, MPFR_RNDD);
        mpfr_add(yl.v, yl.v, mu_.v, MPFR_RNDD);
        mpfr_mul(yh.v, sg_z > 0 ? zh.v : zl.v, sg.v, MPFR_RNDU);
        mpfr_add(yh.v, yh.v, mu_.v, MPFR_RNDU);
        const double r1 = to_double_ieee(yl.v), r2 = to_double_ieee(yh.v);
        if (r1 == r2)
            return r1;
        if (prec > 20000)
            return std::numeric_limits<double>::quiet_NaN();
    }
}

} // namespace vrqtest

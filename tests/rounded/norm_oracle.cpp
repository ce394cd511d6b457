// The MPFR oracle of the rounded family's density routines (see
// norm_oracle.h).
#include "norm_oracle.h"
#include "quantile_log_oracle.h"
#include "mpfr_num.h"

#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vrqtest {
namespace {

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
    // The margin is 2^(2-p). The error of pi (at most 2^(1-p)) becomes about 0.64 * 2^-p in the
    // log, whose own rounding adds 2^-p; halved, that is about 0.82 * 2^-p, well inside 4 * 2^-p.
    mpfr_set_ui_2exp(d.v, 1, 2 - static_cast<long>(p), MPFR_RNDN);
    // Rounding outwards can only widen the interval, so it still holds C whatever the precision of
    // lo and hi.
    mpfr_sub(lo, c.v, d.v, MPFR_RNDD);
    mpfr_add(hi, c.v, d.v, MPFR_RNDU);
}

// RN of e^(-v) in binary64, subnormals included.
double exp_neg_rn(mpfr_srcptr v)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    // With v's own precision the negation is exact, so the exp below is the first rounding.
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
    // 1075 ln 2 is about 745.1. Infinities leave here too.
    if (std::fabs(x) >= 40.0) /* x^2/2 >= 800 > 1075 ln 2: phi < 2^-1075 */
        return 0.0;
    for (mpfr_prec_t p = 320;; p *= 2) {
        Num h(128), clo(p + 8), chi(p + 8), vlo(p + 160), vhi(p + 160);
        half_square(h.v, x);
        c_interval(clo.v, chi.v, p);
        // Directed rounding keeps the exact x^2/2 + C between vlo and vhi.
        mpfr_add(vlo.v, h.v, clo.v, MPFR_RNDD);
        mpfr_add(vhi.v, h.v, chi.v, MPFR_RNDU);
        // e^(-v) falls as v grows, so a comes from the upper end and a <= b. If they differ, a
        // rounding boundary lies between them and the next pass narrows the interval.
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
        // Take x = m 2^j with m = 94906267: m^2 is odd and just over 2^53, so x^2/2 has 54
        // significant bits and is a midpoint. For large j only the tiny C decides that it rounds
        // up, and both ends of the interval keep that push because they are positive.
        mpfr_add(r1.v, h.v, clo.v, MPFR_RNDN); /* correctly rounded sums of exact operands */
        mpfr_add(r2.v, h.v, chi.v, MPFR_RNDN);
        // Rounding to nearest is symmetric, so the sign can be applied last. The sum is at least
        // about 0.918, hence never subnormal, and one too large for binary64 converts to infinity.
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
    // The lower end stands in for C; it is within 2^-397 of it, far below the errors measured
    // here.
    mpfr_add(v.v, h.v, clo.v, MPFR_RNDN);
    mpfr_neg(v.v, v.v, MPFR_RNDN);
    mpfr_exp(ref.v, v.v, MPFR_RNDN);
    mpfr_set_d(got.v, hi, MPFR_RNDN);
    mpfr_add_d(got.v, got.v, lo, MPFR_RNDN);
    // Scaling in MPFR rather than in double keeps the low bits of hi + lo where phi(x) is
    // subnormal.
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
    // At 1400 bits C still counts in sums with an x^2/2 far beyond 2^400, where 400 bits would
    // drop it.
    Num h(128), clo(408), chi(408), ref(1400), got(1400);
    half_square(h.v, x);
    c_interval(clo.v, chi.v, 400);
    mpfr_add(ref.v, h.v, clo.v, MPFR_RNDN);
    // ref is now ln phi(x) with its own sign, and s + vl is compared with it as it stands.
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
    // Exact even after the narrowing, since each finite double, down to 2^-1074, fits 53 bits and
    // this exponent range.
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
    // x must not be zero, as erf(0) = 0 would be the divisor.
    mpfr_div(z.v, z.v, y.v, MPFR_RNDN);
    if (mpfr_zero_p(z.v))
        return -std::numeric_limits<double>::infinity();
    mpfr_abs(z.v, z.v, MPFR_RNDN);
    // A relative error of 2^-73 comes back as -73, so smaller means better; an exact match has
    // returned -inf above.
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


// ---- the inverse functions: RN(Phi^-1(p)), RN(erfinv(y)), RN(erfcinv(y)).
//
// A candidate c comes from Newton's method in MPFR (any start: it only
// steers).  It is then proved: with m- and m+ the midpoints between c and
// its neighbours (exact in MPFR), F(m-) < target < F(m+) for an increasing
// F (the reverse for erfc) decides that the root rounds to c, by
// monotonicity; F at the midpoints comes from MPFR with directed roundings
// (Phi through an interval for -m/sqrt 2), so each comparison is rigorous.
// A failed comparison moves c to the neighbour on the root's side; an
// undecided one (target inside the interval of F(m)) doubles the precision.
namespace {

enum class Inv { kCdf, kErf, kErfc };

// +1 if F(m) > target, -1 if F(m) < target, 0 if undecided at precision
// p.  F(m) is MPFR's correctly rounded value at p bits (within half an ulp,
// 2^-p relative); for Phi the argument -m/sqrt 2 is rounded at p + 24 bits
// (its error, 2^-(p+23) relative, moves erfc by at most 2 a^2 2^-(p+23) <
// 2^-(p+12) relative for a < 28), so F(m) lies within 2^(1-p) relative of
// the value found.
int inv_side(Inv f, mpfr_srcptr m, double target, mpfr_prec_t p)
{
    Num v(p), w(p);
    if (f == Inv::kCdf) {
        Num s(p + 24), a(p + 24);
        mpfr_set_ui(s.v, 2, MPFR_RNDN);
        mpfr_sqrt(s.v, s.v, MPFR_RNDN);
        mpfr_neg(a.v, m, MPFR_RNDN);
        mpfr_div(a.v, a.v, s.v, MPFR_RNDN);
        mpfr_erfc(v.v, a.v, MPFR_RNDN);
        mpfr_div_2ui(v.v, v.v, 1, MPFR_RNDN);
    } else if (f == Inv::kErf) {
        mpfr_erf(v.v, m, MPFR_RNDN);
    } else {
        mpfr_erfc(v.v, m, MPFR_RNDN);
    }
    mpfr_abs(w.v, v.v, MPFR_RNDU);
    mpfr_mul_2si(w.v, w.v, 1 - static_cast<long>(p), MPFR_RNDU);
    Num lo(p + 2), hi(p + 2);
    mpfr_sub(lo.v, v.v, w.v, MPFR_RNDD);
    mpfr_add(hi.v, v.v, w.v, MPFR_RNDU);
    if (mpfr_cmp_d(lo.v, target) > 0)
        return 1;
    if (mpfr_cmp_d(hi.v, target) < 0)
        return -1;
    return 0;
}

// A steering start in double (Newton's method with the C library's erf and
// erfc) where the forward values stay normal; 0 where it does not apply.
double steer(Inv f, double target)
{
    const double kS2 = 1.4142135623730951, kC = 0.3989422804014327; /* 1/sqrt(2 pi) */
    if (f == Inv::kCdf) {
        if (std::fabs(target - 0.5) < 0.25) {
            const double y = 2.0 * target - 1.0;
            double z = 2.5066282746310002 * (target - 0.5);
            for (int k = 0; k < 8; ++k)
                z -= (std::erf(z / kS2) - y) / (2.0 * kC * std::exp(-0.5 * z * z));
            return z;
        }
        const double a = target < 0.5 ? target : 1.0 - target;
        if (a < 1e-290)
            return 0.0;
        double t = std::sqrt(-2.0 * std::log(a));
        for (int k = 0; k < 40; ++k) { /* on ln Q(t) = ln a: fast in the tail */
            const double q = 0.5 * std::erfc(t / kS2);
            t += (std::log(q) - std::log(a)) * q / (kC * std::exp(-0.5 * t * t));
        }
        return target < 0.5 ? -t : t;
    }
    if (f == Inv::kErf && target > 0.5)
        return steer(Inv::kErfc, 1.0 - target); /* exact: erfc(w) = 1 - y */
    if (f == Inv::kErf) {
        double w = 0.886226925452758 * target;
        for (int k = 0; k < 40; ++k)
            w -= (std::erf(w) - target) / (2.0 * kC * kS2 * std::exp(-w * w));
        return w;
    }
    if (target >= 0.5 && target <= 1.5) { /* erf(w) = 1 - T, exact */
        const double y = 1.0 - target;
        return y == 0.0 ? 0.0 : std::copysign(steer(Inv::kErf, std::fabs(y)), y);
    }
    if (target > 1.5) /* erfc(-w) = 2 - T, exact */
        return -steer(Inv::kErfc, 2.0 - target);
    if (target < 1e-290)
        return 0.0;
    double w = target < 1.0 ? std::sqrt(-std::log(target)) : -std::sqrt(-std::log(2.0 - target));
    for (int k = 0; k < 60; ++k) {
        const double e = std::erfc(w);
        if (target < 0.5) /* on ln erfc(w) = ln T */
            w += (std::log(e) - std::log(target)) * e / (2.0 * kC * kS2 * std::exp(-w * w));
        else
            w += (e - target) / (2.0 * kC * kS2 * std::exp(-w * w));
    }
    return w;
}

// Newton's method on F(x) = target at x's precision.
void inv_newton(Inv f, mpfr_ptr x, double target)
{
    const mpfr_prec_t wp = mpfr_get_prec(x);
    Num v(wp), d(wp), s(wp), a(wp);
    for (int it = 0; it < 200; ++it) {
        if (f == Inv::kCdf) {
            mpfr_set_ui(s.v, 2, MPFR_RNDN);
            mpfr_sqrt(s.v, s.v, MPFR_RNDN);
            mpfr_div(a.v, x, s.v, MPFR_RNDN);
            mpfr_neg(a.v, a.v, MPFR_RNDN);
            if (target >= 0.25) { /* Phi(x) - p = (erf(x/sqrt 2) - (2p - 1))/2 */
                mpfr_neg(a.v, a.v, MPFR_RNDN);
                mpfr_erf(v.v, a.v, MPFR_RNDN);
                mpfr_set_d(d.v, target, MPFR_RNDN);
                mpfr_mul_2ui(d.v, d.v, 1, MPFR_RNDN);
                mpfr_sub_ui(d.v, d.v, 1, MPFR_RNDN);
                mpfr_sub(v.v, v.v, d.v, MPFR_RNDN);
                mpfr_div_2ui(v.v, v.v, 1, MPFR_RNDN);
            } else {
                mpfr_erfc(v.v, a.v, MPFR_RNDN);
                mpfr_div_2ui(v.v, v.v, 1, MPFR_RNDN);
                mpfr_sub_d(v.v, v.v, target, MPFR_RNDN);
            }
            mpfr_sqr(d.v, x, MPFR_RNDN); /* phi(x) */
            mpfr_div_2ui(d.v, d.v, 1, MPFR_RNDN);
            mpfr_neg(d.v, d.v, MPFR_RNDN);
            mpfr_exp(d.v, d.v, MPFR_RNDN);
            mpfr_const_pi(s.v, MPFR_RNDN);
            mpfr_mul_2ui(s.v, s.v, 1, MPFR_RNDN);
            mpfr_sqrt(s.v, s.v, MPFR_RNDN);
            mpfr_div(d.v, d.v, s.v, MPFR_RNDN);
        } else {
            if (f == Inv::kErf)
                mpfr_erf(v.v, x, MPFR_RNDN);
            else
                mpfr_erfc(v.v, x, MPFR_RNDN);
            mpfr_sub_d(v.v, v.v, target, MPFR_RNDN);
            mpfr_sqr(d.v, x, MPFR_RNDN); /* (2/sqrt pi) e^(-x^2), negated for erfc */
            mpfr_neg(d.v, d.v, MPFR_RNDN);
            mpfr_exp(d.v, d.v, MPFR_RNDN);
            mpfr_const_pi(s.v, MPFR_RNDN);
            mpfr_sqrt(s.v, s.v, MPFR_RNDN);
            mpfr_div(d.v, d.v, s.v, MPFR_RNDN);
            mpfr_mul_2ui(d.v, d.v, 1, MPFR_RNDN);
            if (f == Inv::kErfc)
                mpfr_neg(d.v, d.v, MPFR_RNDN);
        }
        mpfr_div(v.v, v.v, d.v, MPFR_RNDN);
        if (!mpfr_number_p(v.v))
            return;
        mpfr_sub(x, x, v.v, MPFR_RNDN);
        if (mpfr_zero_p(v.v) || (!mpfr_zero_p(x) && mpfr_get_exp(v.v) < mpfr_get_exp(x) - static_cast<mpfr_exp_t>(wp) + 16))
            return;
    }
}

// A start for erfc(w) = T (or erf(w) = 1 - T) from ln T: the leading terms
// of the tail quantile at a = T/2, divided by sqrt 2.
double tail_start(double ln_t)
{
    const double t = std::sqrt(-2.0 * (ln_t - 0.6931471805599453));
    return (t - (std::log(t) + 0.9189385332046727) / t) * 0.7071067811865476;
}

// The proved RN of the root of F(x) = target from the start x0 (nonzero).
double inv_rn(Inv f, double target, double x0)
{
    double c = steer(f, target);
    if (c == 0.0 || !std::isfinite(c)) {
        Num x(96);
        mpfr_set_d(x.v, x0, MPFR_RNDN);
        inv_newton(f, x.v, target);
        c = mpfr_get_d(x.v, MPFR_RNDN);
    }
    const int dir = f == Inv::kErfc ? -1 : 1; /* F increasing: +1 */
    for (mpfr_prec_t p = 96; p <= 8192;) {
        Num mlo(64), mhi(64);
        mpfr_set_d(mlo.v, c, MPFR_RNDN);
        mpfr_add_d(mlo.v, mlo.v, std::nextafter(c, -INFINITY), MPFR_RNDN); /* exact at 64 bits */
        mpfr_div_2ui(mlo.v, mlo.v, 1, MPFR_RNDN);
        mpfr_set_d(mhi.v, c, MPFR_RNDN);
        mpfr_add_d(mhi.v, mhi.v, std::nextafter(c, INFINITY), MPFR_RNDN);
        mpfr_div_2ui(mhi.v, mhi.v, 1, MPFR_RNDN);
        const int a = dir * inv_side(f, mlo.v, target, p), b = dir * inv_side(f, mhi.v, target, p);
        if (a < 0 && b > 0)
            return c;
        if (b < 0 && b != 0)
            c = std::nextafter(c, INFINITY);
        else if (a > 0)
            c = std::nextafter(c, -INFINITY);
        else
            p *= 2;
    }
    std::fprintf(stderr, "inverse oracle: undecided at 8192 bits (target %a)\n", target);
    std::abort();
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

double norm_quantile_rn(double p)
{
    if (std::isnan(p) || p < 0.0 || p > 1.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (p == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (p == 1.0)
        return std::numeric_limits<double>::infinity();
    if (p == 0.5)
        return 0.0;
    /* a start: the median's line, or the tail's leading terms */
    double x0;
    if (std::fabs(p - 0.5) < 0.3) {
        x0 = 2.5066282746310002 * (p - 0.5);
    } else {
        const double a = p < 0.5 ? p : 1.0 - p;
        const double t = std::sqrt(-2.0 * std::log(a));
        x0 = t - (std::log(t) + 0.9189385332046727) / t;
        x0 = p < 0.5 ? -x0 : x0;
    }
    return inv_rn(Inv::kCdf, p, x0);
}

double erfinv_rn(double y)
{
    if (std::isnan(y) || std::fabs(y) > 1.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (y == 0.0)
        return y;
    if (std::fabs(y) == 1.0)
        return std::copysign(INFINITY, y);
    /* |y| < 2^-500: erfinv(y) = c y (1 + e) with c = sqrt(pi)/2 and
     * 0 < e < y^2 < 2^-1000: the interval [c- |y|, c+ |y| (1 + 2^-900)]
     * rounded from both ends (subnormal results included) */
    if (std::fabs(y) < 0x1p-500) {
        for (mpfr_prec_t p = 256;; p *= 2) {
            Num lo(p), hi(p), k(p);
            mpfr_const_pi(k.v, MPFR_RNDD);
            mpfr_sqrt(k.v, k.v, MPFR_RNDD);
            mpfr_mul_d(lo.v, k.v, std::fabs(y), MPFR_RNDD);
            mpfr_div_2ui(lo.v, lo.v, 1, MPFR_RNDD);
            mpfr_const_pi(k.v, MPFR_RNDU);
            mpfr_sqrt(k.v, k.v, MPFR_RNDU);
            mpfr_mul_d(hi.v, k.v, std::fabs(y), MPFR_RNDU);
            mpfr_div_2ui(hi.v, hi.v, 1, MPFR_RNDU);
            mpfr_mul_2si(k.v, hi.v, -900, MPFR_RNDU);
            mpfr_add(hi.v, hi.v, k.v, MPFR_RNDU);
            const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
            mpfr_set_emin(-1073);
            mpfr_set_emax(1024);
            Num a(53), b(53);
            int ia = mpfr_set(a.v, lo.v, MPFR_RNDN);
            ia = mpfr_check_range(a.v, ia, MPFR_RNDN);
            mpfr_subnormalize(a.v, ia, MPFR_RNDN);
            int ib = mpfr_set(b.v, hi.v, MPFR_RNDN);
            ib = mpfr_check_range(b.v, ib, MPFR_RNDN);
            mpfr_subnormalize(b.v, ib, MPFR_RNDN);
            const double ra = mpfr_get_d(a.v, MPFR_RNDN), rb = mpfr_get_d(b.v, MPFR_RNDN);
            mpfr_set_emin(emin);
            mpfr_set_emax(emax);
            if (ra == rb)
                return std::copysign(ra, y);
        }
    }
    const double x0 = std::fabs(y) < 0.5 ? 0.886226925452758 * std::fabs(y) : tail_start(std::log1p(-std::fabs(y)));
    return std::copysign(inv_rn(Inv::kErf, std::fabs(y), x0), y);
}

double erfcinv_rn(double y)
{
    if (std::isnan(y) || y < 0.0 || y > 2.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (y == 0.0)
        return INFINITY;
    if (y == 2.0)
        return -INFINITY;
    if (y == 1.0)
        return 0.0;
    double x0 = 0.886226925452758 * (1.0 - y);
    if (y < 0.5 || y > 1.5) {
        x0 = tail_start(std::log(y < 1.0 ? y : 2.0 - y));
        x0 = y < 1.0 ? x0 : -x0;
    }
    return inv_rn(Inv::kErfc, y, x0);
}

double norm_quantile_rel_err_log2(double p, double zh, double zl)
{
    const double c = norm_quantile_rn(p);
    Num x(300), g(300);
    mpfr_set_d(x.v, c, MPFR_RNDN);
    inv_newton(Inv::kCdf, x.v, p);
    inv_newton(Inv::kCdf, x.v, p);
    mpfr_set_d(g.v, zh, MPFR_RNDN);
    mpfr_add_d(g.v, g.v, zl, MPFR_RNDN); /* exact at 300 bits */
    mpfr_sub(g.v, g.v, x.v, MPFR_RNDN);
    mpfr_div(g.v, g.v, x.v, MPFR_RNDN);
    if (mpfr_zero_p(g.v))
        return -std::numeric_limits<double>::infinity();
    mpfr_abs(g.v, g.v, MPFR_RNDN);
    mpfr_log2(g.v, g.v, MPFR_RNDN);
    return mpfr_get_d(g.v, MPFR_RNDN);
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

namespace {

// [lo, hi] holding ln Phi(x) (x exact), at about p bits.
void log_cdf_enclose(mpfr_srcptr x, mpfr_prec_t p, mpfr_ptr lo, mpfr_ptr hi)
{
    if (mpfr_cmp_si(x, -100000) <= 0)
        log_cdf_far_interval(x, p, lo, hi);
    else
        log_cdf_interval(x, p, lo, hi);
}

// +1 if ln Phi(x) > L, -1 if below, 0 if the enclosure holds L.
int log_cdf_side(mpfr_srcptr x, double L, mpfr_prec_t p)
{
    Num lo(p + 2300), hi(p + 2300);
    log_cdf_enclose(x, p, lo.v, hi.v);
    if (mpfr_cmp_d(lo.v, L) > 0)
        return 1;
    if (mpfr_cmp_d(hi.v, L) < 0)
        return -1;
    return 0;
}

} // namespace

double qnorm_log_rn(double L, double mu, double sigma, int lower)
{
    const double r0 = norm_quantile_log_rn(L);
    /* erfc near |r| = 10^5 lies below MPFR's default exponent range */
    struct Range {
        mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
        Range()
        {
            mpfr_set_emin(mpfr_get_emin_min());
            mpfr_set_emax(mpfr_get_emax_max());
        }
        ~Range()
        {
            mpfr_set_emin(emin);
            mpfr_set_emax(emax);
        }
    } range;
    const double sg_z = lower ? sigma : -sigma; /* mu + sg_z r */
    for (mpfr_prec_t prec = 320;; prec *= 2) {
        const mpfr_prec_t q = prec + 2300;
        Num r(prec), lo(q), hi(q), f(q), d(q), c(q), st(prec);
        mpfr_set_d(r.v, r0, MPFR_RNDN);
        mpfr_const_pi(c.v, MPFR_RNDN);
        mpfr_mul_2ui(c.v, c.v, 1, MPFR_RNDN);
        mpfr_log(c.v, c.v, MPFR_RNDN);
        mpfr_div_2ui(c.v, c.v, 1, MPFR_RNDN); /* ln sqrt(2 pi) */
        /* Newton on ln Phi(r) = L: r -= (ln Phi(r) - L) Phi/phi, with phi/Phi
         * = exp(-r^2/2 - C - ln Phi(r)) */
        for (int it = 0; it < 200; ++it) {
            log_cdf_enclose(r.v, prec, lo.v, hi.v);
            mpfr_add(f.v, lo.v, hi.v, MPFR_RNDN);
            mpfr_div_2ui(f.v, f.v, 1, MPFR_RNDN); /* ln Phi(r) */
            mpfr_sqr(d.v, r.v, MPFR_RNDN);
            mpfr_div_2ui(d.v, d.v, 1, MPFR_RNDN);
            mpfr_add(d.v, d.v, c.v, MPFR_RNDN);
            mpfr_add(d.v, d.v, f.v, MPFR_RNDN);
            mpfr_neg(d.v, d.v, MPFR_RNDN);
            mpfr_exp(d.v, d.v, MPFR_RNDN); /* phi/Phi */
            mpfr_sub_d(f.v, f.v, L, MPFR_RNDN);
            mpfr_div(st.v, f.v, d.v, MPFR_RNDN);
            mpfr_sub(r.v, r.v, st.v, MPFR_RNDN);
            if (mpfr_zero_p(st.v) || mpfr_get_exp(st.v) < mpfr_get_exp(r.v) + 20 - static_cast<long>(prec))
                break;
        }
        /* the bracket: |r| 2^(40-prec) + 2^(-prec) wide each side, checked */
        Num del(prec), rl(prec), rh(prec), w(prec), yl(q), yh(q), mu_(53), sg(53);
        mpfr_abs(del.v, r.v, MPFR_RNDU);
        mpfr_mul_2si(del.v, del.v, 40 - static_cast<long>(prec), MPFR_RNDU);
        mpfr_set_ui_2exp(w.v, 1, -static_cast<long>(prec), MPFR_RNDN);
        mpfr_add(del.v, del.v, w.v, MPFR_RNDU);
        mpfr_sub(rl.v, r.v, del.v, MPFR_RNDD);
        mpfr_add(rh.v, r.v, del.v, MPFR_RNDU);
        if (log_cdf_side(rl.v, L, prec + 64) >= 0 || log_cdf_side(rh.v, L, prec + 64) <= 0) {
            if (prec > 20000)
                return std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        mpfr_set_d(mu_.v, mu, MPFR_RNDN);
        mpfr_set_d(sg.v, sg_z, MPFR_RNDN);
        mpfr_mul(yl.v, sg_z > 0 ? rl.v : rh.v, sg.v, MPFR_RNDD);
        mpfr_add(yl.v, yl.v, mu_.v, MPFR_RNDD);
        mpfr_mul(yh.v, sg_z > 0 ? rh.v : rl.v, sg.v, MPFR_RNDU);
        mpfr_add(yh.v, yh.v, mu_.v, MPFR_RNDU);
        const double r1 = to_double_ieee(yl.v), r2 = to_double_ieee(yh.v);
        if (r1 == r2)
            return r1;
        if (prec > 20000)
            return std::numeric_limits<double>::quiet_NaN();
    }
}

double pnorm_log_rn(double x, double mu, double sigma, int lower)
{
    Num a(53), b(53), d(2200);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    mpfr_set_d(b.v, mu, MPFR_RNDN);
    mpfr_sub(d.v, a.v, b.v, MPFR_RNDN); /* exact */
    const int s = lower ? 1 : -1;       /* y = s d / sigma */
    const int ysign = mpfr_sgn(d.v) * s;
    for (mpfr_prec_t p = 256;; p *= 2) {
        Num q2(p), lo(p), hi(p), w(p), sg(53), nd(2200);
        mpfr_set_ui(q2.v, 2, MPFR_RNDN);
        mpfr_sqrt(q2.v, q2.v, MPFR_RNDN);
        mpfr_set_d(sg.v, sigma, MPFR_RNDN);
        mpfr_mul(q2.v, q2.v, sg.v, MPFR_RNDN);
        /* u = |y|/sqrt 2 >= 0, bracketed */
        mpfr_abs(nd.v, d.v, MPFR_RNDN);
        mpfr_div(lo.v, nd.v, q2.v, MPFR_RNDD);
        mpfr_div(hi.v, nd.v, q2.v, MPFR_RNDU);
        mpfr_abs(w.v, lo.v, MPFR_RNDU);
        mpfr_mul_2si(w.v, w.v, 4 - static_cast<long>(p), MPFR_RNDU);
        mpfr_sub(lo.v, lo.v, w.v, MPFR_RNDD);
        mpfr_add(hi.v, hi.v, w.v, MPFR_RNDU);
        if (mpfr_sgn(lo.v) < 0)
            mpfr_set_zero(lo.v, 1);
        Num elo(p), ehi(p), l1(p), l2(p);
        mpfr_erfc(ehi.v, lo.v, MPFR_RNDU); /* erfc decreasing */
        mpfr_erfc(elo.v, hi.v, MPFR_RNDD);
        mpfr_div_2ui(ehi.v, ehi.v, 1, MPFR_RNDU); /* Q(|y|) bounds */
        mpfr_div_2ui(elo.v, elo.v, 1, MPFR_RNDD);
        if (ysign <= 0) { /* ln Phi(y) = ln Q(|y|) */
            mpfr_log(l1.v, elo.v, MPFR_RNDD);
            mpfr_log(l2.v, ehi.v, MPFR_RNDU);
        } else { /* ln(1 - Q(|y|)) */
            mpfr_neg(ehi.v, ehi.v, MPFR_RNDN);
            mpfr_neg(elo.v, elo.v, MPFR_RNDN);
            mpfr_log1p(l1.v, ehi.v, MPFR_RNDD);
            mpfr_log1p(l2.v, elo.v, MPFR_RNDU);
        }
        const double r1 = to_double_ieee(l1.v), r2 = to_double_ieee(l2.v);
        if (r1 == r2)
            return r1;
        if (p > 40000)
            return std::numeric_limits<double>::quiet_NaN();
    }
}

namespace {

// The root of F(x) = target from the proved RN c, at out's precision.
void inv_root(Inv f, double target, double c, mpfr_ptr out)
{
    Num x(mpfr_get_prec(out) + 128);
    mpfr_set_d(x.v, c, MPFR_RNDN);
    inv_newton(f, x.v, target);
    inv_newton(f, x.v, target);
    mpfr_set(out, x.v, MPFR_RNDN);
}

} // namespace

void norm_quantile_root(double p, mpfr_ptr out) { inv_root(Inv::kCdf, p, norm_quantile_rn(p), out); }

void erfinv_root(double y, mpfr_ptr out)
{
    inv_root(Inv::kErf, std::fabs(y), std::fabs(erfinv_rn(y)), out);
    if (y < 0)
        mpfr_neg(out, out, MPFR_RNDN);
}

void erfcinv_root(double y, mpfr_ptr out) { inv_root(Inv::kErfc, y, erfcinv_rn(y), out); }

void norm_log_cdf_mp(mpfr_srcptr x, mpfr_prec_t p, mpfr_ptr out)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    Num lo(mpfr_get_prec(out)), hi(mpfr_get_prec(out));
    if (mpfr_cmp_si(x, -100000) <= 0)
        log_cdf_far_interval(x, p, lo.v, hi.v);
    else
        log_cdf_interval(x, p, lo.v, hi.v);
    mpfr_add(out, lo.v, hi.v, MPFR_RNDN);
    mpfr_div_2ui(out, out, 1, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
}

} // namespace vrqtest

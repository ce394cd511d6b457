// The MPFR oracle of vrq_norm_quantile_log (see quantile_log_oracle.h).
#include "quantile_log_oracle.h"
#include "mpfr_num.h"

#include <vrqwuerf/kernel.h>

#include <mpfr.h>

#include <cmath>
#include <limits>

namespace vrqtest {
namespace {

// out = ln Phi(m) - L at p bits, m exact in `m`.
void log_cdf_minus(mpfr_ptr out, mpfr_srcptr m, double L, mpfr_prec_t p)
{
    Num y(p), s(p), w(p);
    // Down to -2^20, Phi(m) comes from erfc(|m|/sqrt 2)/2; farther out the asymptotic series in
    // 1/t^2, t = -m, takes over.
    if (mpfr_sgn(m) >= 0 || mpfr_cmp_si(m, -(1L << 20)) >= 0) {
        mpfr_set_ui(s.v, 2, MPFR_RNDN);
        mpfr_sqrt(s.v, s.v, MPFR_RNDN);
        mpfr_div(y.v, m, s.v, MPFR_RNDN);
        mpfr_abs(y.v, y.v, MPFR_RNDN);
        mpfr_erfc(w.v, y.v, MPFR_RNDN);
        // Here Phi(m) = 1 - w with w = erfc/2. log1p keeps a w that would vanish against 1: at m =
        // 38 it is near 2^-1047, far below 128 bits.
        if (mpfr_sgn(m) >= 0) {
            mpfr_div_2ui(w.v, w.v, 1, MPFR_RNDN);
            mpfr_neg(w.v, w.v, MPFR_RNDN);
            mpfr_log1p(out, w.v, MPFR_RNDN);
        } else {
            mpfr_log(out, w.v, MPFR_RNDN);
            mpfr_const_log2(s.v, MPFR_RNDN);
            mpfr_sub(out, out, s.v, MPFR_RNDN);
        }
    } else {
        Num t(p), u(p), term(p), sum(p);
        mpfr_neg(t.v, m, MPFR_RNDN);
        mpfr_sqr(u.v, t.v, MPFR_RNDN);
        mpfr_ui_div(u.v, 1, u.v, MPFR_RNDN); /* 1/t^2 */
        mpfr_set_ui(term.v, 1, MPFR_RNDN);
        mpfr_set_ui(sum.v, 1, MPFR_RNDN);
        // Sums 1 - 1/t^2 + 3/t^4 - 15/t^6 + ... The series diverges in the end, but t > 2^20 makes
        // each factor (2k - 1)/t^2 tiny for the k needed: four terms do at p = 128, a little over
        // 500 at p = 2^14.
        for (unsigned long k = 1; k < 100000; ++k) {
            mpfr_mul(term.v, term.v, u.v, MPFR_RNDN);
            mpfr_mul_ui(term.v, term.v, 2 * k - 1, MPFR_RNDN);
            if (k % 2)
                mpfr_sub(sum.v, sum.v, term.v, MPFR_RNDN);
            else
                mpfr_add(sum.v, sum.v, term.v, MPFR_RNDN);
            if (mpfr_get_exp(term.v) < -static_cast<long>(p) - 16)
                break;
        }
        mpfr_log(sum.v, sum.v, MPFR_RNDN);
        // ln Phi(-t) = -t^2/2 - ln t - ln(2 pi)/2 + ln(sum), built up term by term.
        mpfr_sqr(out, t.v, MPFR_RNDN);
        mpfr_div_2ui(out, out, 1, MPFR_RNDN);
        mpfr_neg(out, out, MPFR_RNDN);
        mpfr_log(w.v, t.v, MPFR_RNDN);
        mpfr_sub(out, out, w.v, MPFR_RNDN);
        mpfr_const_pi(w.v, MPFR_RNDN);
        mpfr_mul_2ui(w.v, w.v, 1, MPFR_RNDN);
        mpfr_log(w.v, w.v, MPFR_RNDN);
        mpfr_div_2ui(w.v, w.v, 1, MPFR_RNDN);
        mpfr_sub(out, out, w.v, MPFR_RNDN);
        mpfr_add(out, out, sum.v, MPFR_RNDN);
    }
    mpfr_sub_d(out, out, L, MPFR_RNDN);
}

// Widens MPFR's exponent range for one scope and restores it on exit. At m = -2^20 erfc is near
// 2^(-7.9e11), below the default limit of about 2^(-2^30); it would become 0 and its log -inf.
// Copying is deleted because a copy would restore the bounds a second time.
struct Range {
    mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    Range()
    {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
    }
    Range(const Range &) = delete;
    Range &operator=(const Range &) = delete;
    ~Range()
    {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }
};

double next_up(double a) { return std::nextafter(a, std::numeric_limits<double>::infinity()); }
double next_down(double a) { return std::nextafter(a, -std::numeric_limits<double>::infinity()); }

// sign of ln Phi at the midpoint of a < b minus L
int mid_sign(double a, double b, double L)
{
    const double ml = 0.5 * (b - a); /* exact for neighbours */
    return norm_log_cdf_minus(a, ml, L);
}

} // namespace

int norm_log_cdf_minus(double mh, double ml, double L)
{
    const Range range;
    // The bits of two doubles lie between 2^1023 and 2^-1074, about 2100 places, so 2200 bits hold
    // the sum exactly.
    Num m(2200);
    mpfr_set_d(m.v, mh, MPFR_RNDN);
    mpfr_add_d(m.v, m.v, ml, MPFR_RNDN); /* exact */
    // Doubles the precision until the difference exceeds its error bound, since L may lie very
    // close to ln Phi(m).
    for (mpfr_prec_t p = 128; p <= (1 << 14); p *= 2) {
        Num a(p), e(64);
        log_cdf_minus(a.v, m.v, L, p);
        /* the error bound: 2^(12-p) (|ln Phi(m)| + |L|), plus 2^(12-p) below the median */
        mpfr_add_d(e.v, a.v, L, MPFR_RNDU); /* ln Phi(m) */
        mpfr_abs(e.v, e.v, MPFR_RNDU);
        mpfr_add_d(e.v, e.v, std::fabs(L), MPFR_RNDU);
        if (mpfr_sgn(m.v) < 0)
            mpfr_add_ui(e.v, e.v, 1, MPFR_RNDU);
        mpfr_mul_2si(e.v, e.v, 12 - static_cast<long>(p), MPFR_RNDU);
        if (mpfr_cmpabs(a.v, e.v) > 0)
            return mpfr_sgn(a.v);
    }
    // 0 means undecided at 2^14 bits, not equality.
    return 0;
}

double norm_log_cdf_approx(double z)
{
    const Range range;
    Num m(64), v(256);
    mpfr_set_d(m.v, z, MPFR_RNDN);
    // With L = 0 the difference is ln Phi(z) itself. It is rounded from 256 bits without an error
    // test.
    log_cdf_minus(v.v, m.v, 0.0, 256);
    return mpfr_get_d(v.v, MPFR_RNDN);
}

double norm_quantile_log_rn(double L)
{
    if (std::isnan(L) || L > 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (L == 0)
        return std::numeric_limits<double>::infinity();
    if (std::isinf(L))
        return L;
    double c = nd_quantile_log(L);
    for (int step = 0; step < 64; ++step) {
        // ln Phi is increasing, so c is the rounded root when the root lies between the midpoints
        // to its two neighbours. Each failed test moves c by one ulp.
        if (mid_sign(c, next_up(c), L) < 0) { /* ln Phi(m+) < L: the root lies above m+ */
            c = next_up(c);
            continue;
        }
        if (mid_sign(next_down(c), c, L) > 0) {
            c = next_down(c);
            continue;
        }
        return c;
    }
    return std::numeric_limits<double>::quiet_NaN(); /* never reached: the start is within a few ulps */
}

} // namespace vrqtest

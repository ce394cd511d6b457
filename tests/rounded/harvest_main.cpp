// rounded_harvest: hard cases of the rounded family, found in a deep run
// outside CI (driven by scripts/harvest; built with the tests, never run by
// ctest).
//
//   rounded_harvest run ROUTINE CHUNK DIR [COUNT]
//       Draws COUNT arguments (default 10^9, about a minute on one core)
//       from the routine's distribution, seeded by the routine's name and
//       the chunk index, and runs each through the test build's instance
//       (with fused multiply-add where the CPU has it).  The fast path's
//       rounding test fails where the test build's counter of such failures
//       moves (tests/rounded/rounded_check.h); each such argument is a
//       candidate.  For vrq_norm_log_pdf, whose fast path (relative error
//       below 2^-103.8) almost never fails on drawn arguments, the
//       candidates are also the arguments nearest a rounding boundary by the
//       fast path's own approximation, which places that boundary to about
//       2^-50 ulp.  For vrq_erfinv below 2^-100, where the routine rounds
//       c y (c = sqrt(pi)/2) from a bracket of relative width 2^-138 and
//       runs no fast path, the candidates are the arguments nearest a
//       boundary by c y in double-double (to about 2^-50 ulp).
//       The inverse functions (vrq_norm_quantile, vrq_erfinv, vrq_erfcinv,
//       vrq_norm_quantile_log) draw from their own mixtures (kRoutines) and
//       count the failures of their double-double level's test (the first
//       level's beside them).
//       Every candidate gets its correctly rounded value from the
//       MPFR oracle (tests/rounded/norm_oracle.h) and its distance to the
//       nearest rounding boundary from MPFR at 320 bits.  The kHardest
//       nearest candidates are written to DIR/ROUTINE/chunk-NNNNNN.txt (by a
//       rename, so a file that exists is a finished chunk: it is skipped).
//   rounded_harvest merge ROUTINE DIR OUT DATE
//       Adds up the chunks of DIR/ROUTINE and writes the kHardest nearest
//       candidates over all of them to OUT (a .hc file of tests/data/rounded)
//       with a header saying how they were found; prints the totals.
//
// Distance: |f(x) - m| / |n - r|, r = RN(f(x)), n the neighbour of r on
// f(x)'s side, m = (r + n)/2 the rounding boundary between them; written as
// its log2 (-1 when f(x) is a double: half an ulp from both boundaries).
// For the inverse functions f(x) is the root, refined at 448 bits by
// Newton's method in MPFR from the proved RN (norm_oracle.h); for
// vrq_norm_quantile_log the distance comes from ln Phi at the boundary
// instead (qlog_distance_log2).
#include "norm_oracle.h"
#include "quantile_log_oracle.h"
#include "mpfr_num.h"
#include "draws.h"
#include "support/random.h"

#include <mpfr.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <queue>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

extern "C" {
double vrq_test_norm_pdf(int path, double x);
double vrq_test_norm_log_pdf(int path, double x);
void vrq_test_norm_log_pdf_fast(double x, double *s, double *vl);
double vrq_test_erf(int path, double x);
double vrq_test_erfc(int path, double x);
double vrq_test_norm_cdf(int path, double x);
double vrq_test_norm_log_cdf(int path, double x);
extern unsigned long long vrq_test_pdf_fast_fails;
extern unsigned long long vrq_test_log_pdf_fast_fails;
extern unsigned long long vrq_test_erf_fast1_fails;
extern unsigned long long vrq_test_erf_fast_fails;
extern unsigned long long vrq_test_erfc_fast1_fails;
extern unsigned long long vrq_test_erfc_fast_fails;
extern unsigned long long vrq_test_log_cdf_fast1_fails;
extern unsigned long long vrq_test_log_cdf_fast_fails;
double vrq_test_norm_quantile(int path, double p);
double vrq_test_erfinv(int path, double y);
double vrq_test_erfcinv(int path, double y);
extern unsigned long long vrq_test_inverse_fast1_fails;
extern unsigned long long vrq_test_inverse_fast_fails;
double vrq_test_norm_quantile_log(int path, double L);
extern unsigned long long vrq_test_qlog_fast1_fails;
extern unsigned long long vrq_test_qlog_fast_fails;
int vrq_rounded_cpu_has_fma(void);
}

namespace {

constexpr std::size_t kHardest = 4096;      // candidates kept per chunk and in the .hc file
constexpr long long kDefaultCount = 1000000000LL;
constexpr mpfr_prec_t kDistancePrec = 320;

using vrqtest::Num;

// f(x) at y's precision (faithful to far below the distances written).
void pdf_exact(mpfr_ptr y, double x);
void log_pdf_exact(mpfr_ptr y, double x);
void erf_exact(mpfr_ptr y, double x)
{
    Num a(53);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    mpfr_erf(y, a.v, MPFR_RNDN);
}
void erfc_exact(mpfr_ptr y, double x)
{
    Num a(53);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    mpfr_erfc(y, a.v, MPFR_RNDN);
}
// Phi(x) = erfc(-x/sqrt 2)/2, -x/sqrt 2 carried 64 bits beyond y's precision.
void norm_cdf_exact(mpfr_ptr y, double x)
{
    Num z(mpfr_get_prec(y) + 64);
    mpfr_set_ui(z.v, 2, MPFR_RNDN);
    mpfr_sqrt(z.v, z.v, MPFR_RNDN);
    mpfr_d_div(z.v, -x, z.v, MPFR_RNDN);
    mpfr_erfc(y, z.v, MPFR_RNDN);
    mpfr_div_2ui(y, y, 1, MPFR_RNDN);
}
// ln Phi(x) at 440 bits (|x| < 10^5, which the draws keep to).
void log_cdf_exact(mpfr_ptr y, double x)
{
    Num r(500);
    vrqtest::norm_log_cdf_ref(x, r.v);
    mpfr_set(y, r.v, MPFR_RNDN);
}

// The distance (in ulps) to the nearest rounding boundary by the fast
// path's approximation s + vl of ln phi(x) (the rounding is of s + vl as a
// whole).
double log_pdf_estimate(double x)
{
    double s, vl;
    vrq_test_norm_log_pdf_fast(x, &s, &vl);
    const double r = s + vl;
    const double resid = (s - r) + vl; /* s - r exact: r within an ulp of s */
    if (resid == 0.0)
        return 0.5;
    const double n = std::nextafter(r, resid > 0 ? INFINITY : -INFINITY);
    const double half = (n - r) * 0.5;
    return std::fabs(resid - half) / std::fabs(n - r);
}

// The inverse functions' roots (norm_oracle.h).
void quantile_exact(mpfr_ptr y, double p) { vrqtest::norm_quantile_root(p, y); }
void erfinv_exact(mpfr_ptr y, double x) { vrqtest::erfinv_root(x, y); }
void erfcinv_exact(mpfr_ptr y, double x) { vrqtest::erfcinv_root(x, y); }

// vrq_erfinv's tiny-argument path: below this |y| its result is c y to
// far below an ulp.
constexpr double kErfinvTinyBelow = 0x1p-100;

// c = sqrt(pi)/2 as a double-double, from MPFR.
struct SqrtPiHalf {
    double hi, lo;
    SqrtPiHalf()
    {
        Num c(200);
        mpfr_const_pi(c.v, MPFR_RNDN);
        mpfr_sqrt(c.v, c.v, MPFR_RNDN);
        mpfr_div_2ui(c.v, c.v, 1, MPFR_RNDN);
        hi = mpfr_get_d(c.v, MPFR_RNDN);
        mpfr_sub_d(c.v, c.v, hi, MPFR_RNDN);
        lo = mpfr_get_d(c.v, MPFR_RNDN);
    }
};

// a b = p + e exactly (Dekker's product with Veltkamp's splitting; |a b|
// far from overflow and underflow).
void two_prod(double a, double b, double &p, double &e)
{
    const double kSplit = 134217729.0; /* 2^27 + 1 */
    p = a * b;
    const double ta = kSplit * a, tb = kSplit * b;
    const double ah = ta - (ta - a), al = a - ah;
    const double bh = tb - (tb - b), bl = b - bh;
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// The distance (in ulps) of c |y| to the nearest rounding boundary for
// |y| < 2^-100 (1 elsewhere): |y| = K 2^q with K an integer, V = c K /
// u = v + vl in double-double with u the result's ulp over 2^q (the
// larger of the normal ulp of c K and 2^(-1074 - q), the subnormal one).
double erfinv_tiny_estimate(double y)
{
    static const SqrtPiHalf c;
    const double ay = std::fabs(y);
    if (!(ay < kErfinvTinyBelow) || ay == 0.0)
        return 1.0;
    std::uint64_t bits;
    std::memcpy(&bits, &ay, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    const double k =
        static_cast<double>((bits & 0x000fffffffffffffULL) | (biased != 0 ? 0x0010000000000000ULL : 0));
    const int q = (biased != 0 ? biased : 1) - 1075;
    double p, e;
    two_prod(c.hi, k, p, e);
    e += c.lo * k;
    const int ue = std::max(std::ilogb(p) - 52, -1074 - q);
    const double v = std::ldexp(p, -ue), vl = std::ldexp(e, -ue); /* exact */
    const double n = std::nearbyint(v);
    const double d = (v - n) + vl; /* v - n exact */
    return std::fabs(std::fabs(d) - 0.5);
}

// vrq_norm_quantile_log's distance: with m the rounding boundary on the
// root z's side of r (the side from the sign of ln Phi(r) - L) and F =
// ln Phi, z - m = -(F(m) - L)/F'(xi) for a xi between them, and F'(xi) =
// F'(m) (1 + e) with |e| below |F''/F'| ulp: below 2^-40 for every result
// (F'' = F' (-m - F'), |m| ulp < 2^-40 up to |m| = 2^6, and F' ~ -m with
// F''/F' ~ 1/m beyond); F(m) from norm_log_cdf_mp at 320 bits, F'(m) =
// e^-(m^2/2 + ln Phi(m) + ln sqrt(2 pi)) at 2720 bits (ln Phi's bracket
// holds its parts beyond m^2/2 to about 320 bits, and m^2/2 is exact), so
// the distance is right to far below a bit.
double qlog_distance_log2(double L, double r)
{
    if (!std::isfinite(r))
        return 0.0;
    const mpfr_prec_t w = kDistancePrec + 2400;
    Num m(64), f(w), d(w), h(w), c(w);
    mpfr_set_d(m.v, r, MPFR_RNDN);
    vrqtest::norm_log_cdf_mp(m.v, kDistancePrec, f.v);
    mpfr_sub_d(d.v, f.v, L, MPFR_RNDN);
    const int side = mpfr_sgn(d.v);
    if (side == 0)
        return -1.0;
    const double n = std::nextafter(r, side < 0 ? INFINITY : -INFINITY); /* F increasing */
    mpfr_add_d(m.v, m.v, n, MPFR_RNDN); /* exact at 64 bits */
    mpfr_div_2ui(m.v, m.v, 1, MPFR_RNDN);
    vrqtest::norm_log_cdf_mp(m.v, kDistancePrec, f.v);
    mpfr_sub_d(d.v, f.v, L, MPFR_RNDN);
    mpfr_abs(d.v, d.v, MPFR_RNDN);
    mpfr_sqr(h.v, m.v, MPFR_RNDN); /* exact */
    mpfr_div_2ui(h.v, h.v, 1, MPFR_RNDN);
    mpfr_add(h.v, h.v, f.v, MPFR_RNDN);
    mpfr_const_pi(c.v, MPFR_RNDN);
    mpfr_mul_2ui(c.v, c.v, 1, MPFR_RNDN);
    mpfr_log(c.v, c.v, MPFR_RNDN);
    mpfr_div_2ui(c.v, c.v, 1, MPFR_RNDN);
    mpfr_add(h.v, h.v, c.v, MPFR_RNDN);
    mpfr_neg(h.v, h.v, MPFR_RNDN);
    mpfr_exp(h.v, h.v, MPFR_RNDN); /* F'(m) */
    mpfr_div(d.v, d.v, h.v, MPFR_RNDN);
    mpfr_div_d(d.v, d.v, std::fabs(n - r), MPFR_RNDN);
    if (mpfr_zero_p(d.v))
        return -static_cast<double>(kDistancePrec);
    mpfr_log2(d.v, d.v, MPFR_RNDN);
    return mpfr_get_d(d.v, MPFR_RNDN);
}

double qlog_draw(vrqtest::Rng &r, long long i)
{
    switch (i & 3) {
    case 1: {
        const double u = r.uniform(0.0, 2.0);
        return -u;
    }
    case 3: {
        const double s = r.sign();
        const double t = vrqtest::log_uniform(r, -56, -10);
        return -0x1.62e42fefa39efp-1 + s * t; /* RN(ln 2) */
    }
    default: {
        const double t = vrqtest::log_uniform(r, -1074, 1023);
        return -t;
    }
    }
}

// The inverse functions' draws, by the index's residue (each draw's parts
// in their own statements, as in draws.h).
double quantile_draw(vrqtest::Rng &r, long long i)
{
    if ((i & 1) == 0)
        return r.u01(); /* uniform on [0, 1) */
    return vrqtest::log_uniform(r, -1074, -2);
}

double erfinv_draw(vrqtest::Rng &r, long long i)
{
    switch (i & 3) {
    case 1:
        return vrqtest::signed_log_uniform(r, -1074, -1);
    case 3: {
        const double s = r.sign();
        const double t = vrqtest::log_uniform(r, -53, -2);
        return s * (1.0 - t);
    }
    default:
        return vrqtest::signed_uniform(r, 0.0, 1.0);
    }
}

double erfcinv_draw(vrqtest::Rng &r, long long i)
{
    switch (i & 7) {
    case 1:
    case 5:
        return vrqtest::log_uniform(r, -1074, -1);
    case 3:
        return 2.0 - vrqtest::log_uniform(r, -52, -1);
    case 7: {
        const double s = r.sign();
        const double t = vrqtest::log_uniform(r, -52, -2);
        return 1.0 + s * t;
    }
    default:
        return r.uniform(0.0, 2.0);
    }
}

struct Routine {
    const char *name;
    const char *file; // the .hc file's stem
    double (*path)(int, double);
    const unsigned long long *fast_fails;  // the last fast level's failed tests
    const unsigned long long *fast1_fails; // a first, cheaper level's, or null
    double (*oracle)(double);
    void (*exact)(mpfr_ptr, double);
    double (*estimate)(double); // null: the candidates are the failures alone
    double uniform_to;          // half the draws: uniform on (-uniform_to, uniform_to)
    int log_lo, log_hi;         // the other half: +-2^e (1 + u), e in [log_lo, log_hi]
    const char *distribution;   // the same, for the header
    double (*draw)(vrqtest::Rng &, long long) = nullptr; // null: the two halves above
    const char *estimate_what = nullptr; // what the estimate is, for the header (null: the fast path's approximation)
    double (*distance)(double x, double r) = nullptr; // the distance's log2 (null: from exact)
};

const Routine kRoutines[] = {
    {"vrq_norm_pdf", "norm_pdf", vrq_test_norm_pdf, &vrq_test_pdf_fast_fails, nullptr, vrqtest::norm_pdf_rn,
     pdf_exact, nullptr, 38.6, -60, 5,
     "half uniform on (-38.6, 38.6), half +-2^e (1 + u) with e uniform in [-60, 5] and u in [0, 1)"},
    {"vrq_norm_log_pdf", "norm_log_pdf", vrq_test_norm_log_pdf, &vrq_test_log_pdf_fast_fails, nullptr,
     vrqtest::norm_log_pdf_rn, log_pdf_exact, log_pdf_estimate, 40.0, -60, 510,
     "half uniform on (-40, 40), half +-2^e (1 + u) with e uniform in [-60, 510] and u in [0, 1)"},
    {"vrq_erf", "erf", vrq_test_erf, &vrq_test_erf_fast_fails, &vrq_test_erf_fast1_fails, vrqtest::erf_rn,
     erf_exact, nullptr, 6.0, -60, 2,
     "half uniform on (-6, 6), half +-2^e (1 + u) with e uniform in [-60, 2] and u in [0, 1)"},
    {"vrq_erfc", "erfc", vrq_test_erfc, &vrq_test_erfc_fast_fails, &vrq_test_erfc_fast1_fails, vrqtest::erfc_rn,
     erfc_exact, nullptr, 27.3, -60, 4,
     "half uniform on (-27.3, 27.3), half +-2^e (1 + u) with e uniform in [-60, 4] and u in [0, 1)"},
    {"vrq_norm_cdf", "norm_cdf", vrq_test_norm_cdf, &vrq_test_erfc_fast_fails, &vrq_test_erfc_fast1_fails,
     vrqtest::norm_cdf_rn, norm_cdf_exact, nullptr, 38.5, -60, 5,
     "half uniform on (-38.5, 38.5), half +-2^e (1 + u) with e uniform in [-60, 5] and u in [0, 1)"},
    {"vrq_norm_log_cdf", "norm_log_cdf", vrq_test_norm_log_cdf, &vrq_test_log_cdf_fast_fails,
     &vrq_test_log_cdf_fast1_fails, vrqtest::norm_log_cdf_rn, log_cdf_exact, nullptr, 38.5, -60, 15,
     "half uniform on (-38.5, 38.5), half +-2^e (1 + u) with e uniform in [-60, 15] and u in [0, 1)"},
    {"vrq_norm_quantile", "norm_quantile", vrq_test_norm_quantile, &vrq_test_inverse_fast_fails,
     &vrq_test_inverse_fast1_fails, vrqtest::norm_quantile_rn, quantile_exact, nullptr, 0.0, 0, 0,
     "half uniform on [0, 1), half 2^e (1 + u) with e uniform in [-1074, -2] and u in [0, 1)", quantile_draw,
     nullptr},
    {"vrq_erfinv", "erfinv", vrq_test_erfinv, &vrq_test_inverse_fast_fails, &vrq_test_inverse_fast1_fails,
     vrqtest::erfinv_rn, erfinv_exact, erfinv_tiny_estimate, 0.0, 0, 0,
     "half uniform on (-1, 1), a quarter +-2^e (1 + u) with e uniform in [-1074, -1], a quarter\n"
     "#   +-(1 - 2^e (1 + u)) with e uniform in [-53, -2] (u in [0, 1))",
     erfinv_draw, "below 2^-100 the 4096 nearest a boundary by sqrt(pi)/2 |y| in double-double"},
    {"vrq_erfcinv", "erfcinv", vrq_test_erfcinv, &vrq_test_inverse_fast_fails, &vrq_test_inverse_fast1_fails,
     vrqtest::erfcinv_rn, erfcinv_exact, nullptr, 0.0, 0, 0,
     "half uniform on [0, 2), a quarter 2^e (1 + u) with e uniform in [-1074, -1], an eighth\n"
     "#   2 - 2^e (1 + u) with e uniform in [-52, -1], an eighth 1 +- 2^e (1 + u) with e uniform\n"
     "#   in [-52, -2] (u in [0, 1))",
     erfcinv_draw, nullptr},
    {"vrq_norm_quantile_log", "norm_quantile_log", vrq_test_norm_quantile_log, &vrq_test_qlog_fast_fails,
     &vrq_test_qlog_fast1_fails, vrqtest::norm_quantile_log_rn, nullptr, nullptr, 0.0, 0, 0,
     "half -2^e (1 + u) with e uniform in [-1074, 1023], a quarter uniform on (-2, 0], a quarter\n"
     "#   -RN(ln 2) +- 2^e (1 + u) with e uniform in [-56, -10] (u in [0, 1))",
     qlog_draw, nullptr, qlog_distance_log2},
};

// y = x^2/2 + ln(2 pi)/2 (x^2 exact).
void log_pdf_negated(mpfr_ptr y, double x)
{
    Num c(mpfr_get_prec(y) + 16);
    mpfr_const_pi(c.v, MPFR_RNDN);
    mpfr_mul_2ui(c.v, c.v, 1, MPFR_RNDN);
    mpfr_log(c.v, c.v, MPFR_RNDN);
    mpfr_div_2ui(c.v, c.v, 1, MPFR_RNDN);
    Num h(mpfr_get_prec(y) + 120);
    mpfr_set_d(h.v, x, MPFR_RNDN);
    mpfr_sqr(h.v, h.v, MPFR_RNDN);
    mpfr_div_2ui(h.v, h.v, 1, MPFR_RNDN);
    mpfr_add(y, h.v, c.v, MPFR_RNDN);
}

void log_pdf_exact(mpfr_ptr y, double x)
{
    log_pdf_negated(y, x);
    mpfr_neg(y, y, MPFR_RNDN);
}

void pdf_exact(mpfr_ptr y, double x)
{
    Num v(mpfr_get_prec(y) + 16);
    log_pdf_negated(v.v, x);
    mpfr_neg(v.v, v.v, MPFR_RNDN);
    mpfr_exp(y, v.v, MPFR_RNDN);
}

// log2 of f(x)'s distance to the nearest rounding boundary, in ulps of r
// (-prec where f(x) is within 2^-prec of the boundary).
double boundary_distance_log2(const Routine &rt, double x, double r)
{
    if (rt.distance != nullptr)
        return rt.distance(x, r);
    /* f(x) to kDistancePrec bits below the ulp of x^2 too: ln phi's
     * constant decides where x^2/2 is itself a midpoint */
    const mpfr_prec_t prec = kDistancePrec + (std::isfinite(x) && x != 0 ? std::max(0, 2 * std::ilogb(x)) : 0);
    Num v(prec), m(prec), t(prec);
    rt.exact(v.v, x);
    const int c = mpfr_cmp_d(v.v, r);
    if (c == 0)
        return -1.0;
    const double n = std::nextafter(r, c > 0 ? INFINITY : -INFINITY);
    mpfr_set_d(m.v, r, MPFR_RNDN);
    mpfr_add_d(m.v, m.v, n, MPFR_RNDN); /* exact: 2 doubles within an ulp */
    mpfr_div_2ui(m.v, m.v, 1, MPFR_RNDN);
    mpfr_sub(t.v, v.v, m.v, MPFR_RNDN);
    mpfr_abs(t.v, t.v, MPFR_RNDN);
    mpfr_div_d(t.v, t.v, std::fabs(n - r), MPFR_RNDN);
    if (mpfr_zero_p(t.v))
        return -static_cast<double>(prec);
    mpfr_log2(t.v, t.v, MPFR_RNDN);
    return mpfr_get_d(t.v, MPFR_RNDN);
}

const Routine *find_routine(const char *name)
{
    for (const Routine &r : kRoutines)
        if (std::strcmp(r.name, name) == 0)
            return &r;
    return nullptr;
}

std::uint64_t chunk_seed(const char *name, long chunk)
{
    std::uint64_t h = 0xcbf29ce484222325ULL; /* FNV-1a of the name */
    for (const char *p = name; *p != '\0'; ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001b3ULL;
    std::uint64_t state = h ^ (static_cast<std::uint64_t>(chunk) * 0x9e3779b97f4a7c15ULL);
    return vrqtest::splitmix64(state);
}

struct Case {
    double x, r, dist;
};

void sort_and_keep(std::vector<Case> &cases)
{
    std::sort(cases.begin(), cases.end(), [](const Case &a, const Case &b) {
        return a.dist != b.dist ? a.dist < b.dist : a.x < b.x;
    });
    cases.erase(std::unique(cases.begin(), cases.end(), [](const Case &a, const Case &b) { return a.x == b.x; }),
                cases.end());
    if (cases.size() > kHardest)
        cases.resize(kHardest);
}

std::string chunk_dir(const char *dir, const Routine &rt) { return std::string(dir) + "/" + rt.name; }

int run_chunk(const Routine &rt, long chunk, const char *dir, long long count)
{
    const std::string folder = chunk_dir(dir, rt);
    mkdir(dir, 0777);
    mkdir(folder.c_str(), 0777);
    char name[64];
    std::snprintf(name, sizeof name, "/chunk-%06ld.txt", chunk);
    const std::string path = folder + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        std::fprintf(stderr, "%s: done already\n", path.c_str());
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    const int instance = vrq_rounded_cpu_has_fma() ? 1 : 0;
    vrqtest::Rng rng(chunk_seed(rt.name, chunk));
    std::vector<double> failed;
    // the nearest by estimate: a max-heap of (estimate, x)
    std::priority_queue<std::pair<double, double>> nearest;
    unsigned long long fails = 0, fails1 = 0;
    for (long long i = 0; i < count; ++i) {
        const double x = rt.draw != nullptr ? rt.draw(rng, i)
                         : (i & 1)          ? vrqtest::signed_log_uniform(rng, rt.log_lo, rt.log_hi)
                                            : vrqtest::signed_uniform(rng, 0.0, rt.uniform_to);
        const unsigned long long before = *rt.fast_fails;
        const unsigned long long before1 = rt.fast1_fails != nullptr ? *rt.fast1_fails : 0;
        volatile double y = rt.path(instance, x);
        (void)y;
        if (rt.fast1_fails != nullptr && *rt.fast1_fails != before1)
            ++fails1;
        if (*rt.fast_fails != before) {
            ++fails;
            failed.push_back(x);
        }
        if (rt.estimate != nullptr) {
            const double e = rt.estimate(x);
            if (nearest.size() < kHardest)
                nearest.emplace(e, x);
            else if (e < nearest.top().first) {
                nearest.pop();
                nearest.emplace(e, x);
            }
        }
    }
    std::vector<double> candidates = failed;
    for (; !nearest.empty(); nearest.pop())
        candidates.push_back(nearest.top().second);
    std::vector<Case> cases;
    for (double x : candidates) {
        const double r = rt.oracle(x);
        cases.push_back({x, r, boundary_distance_log2(rt, x, r)});
    }
    sort_and_keep(cases);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string tmp = path + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "w");
    if (f == nullptr) {
        std::perror(tmp.c_str());
        return 1;
    }
    std::fprintf(f, "# routine %s chunk %ld arguments %lld fast_fails %llu fast1_fails %llu instance %s seconds %.1f\n",
                 rt.name, chunk, count, fails, fails1, instance ? "fma" : "plain", seconds);
    for (const Case &c : cases)
        std::fprintf(f, "%a %a %.3f\n", c.x, c.r, c.dist);
    if (std::fclose(f) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: %lld arguments, %llu fast-path failures, %.1f s\n", path.c_str(), count, fails, seconds);
    return 0;
}

int merge(const Routine &rt, const char *dir, const char *out, const char *date)
{
    const std::string folder = chunk_dir(dir, rt);
    DIR *d = opendir(folder.c_str());
    if (d == nullptr) {
        std::perror(folder.c_str());
        return 1;
    }
    std::vector<Case> cases;
    long long args = 0;
    unsigned long long fails = 0, fails1 = 0;
    long chunks = 0, lo = -1, hi = -1;
    std::string instances;
    while (const dirent *e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.rfind("chunk-", 0) != 0 || n.size() < 4 || n.compare(n.size() - 4, 4, ".txt") != 0)
            continue;
        FILE *f = std::fopen((folder + "/" + n).c_str(), "r");
        if (f == nullptr)
            continue;
        char line[512];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (line[0] == '#') {
                long chunk = 0;
                long long a = 0;
                unsigned long long ff = 0, ff1 = 0;
                char inst[16] = "";
                if (std::sscanf(line, "# routine %*s chunk %ld arguments %lld fast_fails %llu fast1_fails %llu instance %15s",
                                &chunk, &a, &ff, &ff1, inst) == 5) {
                    ++chunks;
                    args += a;
                    fails += ff;
                    fails1 += ff1;
                    lo = (lo < 0 || chunk < lo) ? chunk : lo;
                    hi = chunk > hi ? chunk : hi;
                    if (instances.find(inst) == std::string::npos)
                        instances += instances.empty() ? inst : std::string(", ") + inst;
                }
                continue;
            }
            Case c;
            if (std::sscanf(line, "%la %la %lf", &c.x, &c.r, &c.dist) == 3)
                cases.push_back(c);
        }
        std::fclose(f);
    }
    closedir(d);
    for (Case &c : cases) /* measured again: the files of an earlier build may hold other figures */
        c.dist = boundary_distance_log2(rt, c.x, c.r);
    sort_and_keep(cases);
    FILE *f = std::fopen(out, "w");
    if (f == nullptr) {
        std::perror(out);
        return 1;
    }
    const double rate = args > 0 ? static_cast<double>(fails) / static_cast<double>(args) : 0.0;
    std::fprintf(f, "# Hard cases of %s: arguments whose value lies nearest a rounding boundary,\n", rt.name);
    std::fprintf(f, "# harvested by tests/rounded/harvest_main.cpp (scripts/harvest %s) on %s.\n", rt.name, date);
    std::fprintf(f, "# Arguments: %lld in %ld chunks (%ld .. %ld) of one seeded draw each:\n", args, chunks, lo, hi);
    std::fprintf(f, "#   %s.\n", rt.distribution);
    std::fprintf(f, "# Candidates: every argument whose fast path's rounding test failed: %llu, %.3g of the\n", fails,
                 rate);
    std::fprintf(f, "#   arguments (instance: %s)", instances.c_str());
    if (rt.fast1_fails != nullptr)
        std::fprintf(f, "; the first, cheaper level's test failed on %llu", fails1);
    if (rt.estimate != nullptr && rt.estimate_what != nullptr)
        std::fprintf(f, ";\n#   and per chunk %s", rt.estimate_what);
    else if (rt.estimate != nullptr)
        std::fprintf(f, ";\n#   and per chunk the %zu nearest a boundary by the fast path's approximation", kHardest);
    std::fprintf(f, ".\n");
    std::fprintf(f, "# Kept: the %zu nearest a rounding boundary by MPFR.  Columns: x, RN(f(x)) from MPFR,\n",
                 cases.size());
    std::fprintf(f, "#   log2 of the distance of f(x) to the nearest rounding boundary in ulps of RN(f(x)).\n");
    for (const Case &c : cases)
        std::fprintf(f, "%a %a %.3f\n", c.x, c.r, c.dist);
    std::fclose(f);
    std::printf("%s: %lld arguments in %ld chunks, fast path's test failed on %llu (%.3g)", rt.name, args, chunks,
                fails, rate);
    if (rt.fast1_fails != nullptr)
        std::printf(", first level on %llu (%.3g)", fails1, args > 0 ? static_cast<double>(fails1) / args : 0.0);
    if (!cases.empty())
        std::printf("; hardest: x = %a, RN = %a, distance 2^%.2f ulp", cases[0].x, cases[0].r, cases[0].dist);
    std::printf("\n");
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: rounded_harvest run ROUTINE CHUNK DIR [COUNT]\n"
                         "       rounded_harvest merge ROUTINE DIR OUT DATE\n"
                         "ROUTINE: vrq_norm_pdf, vrq_norm_log_pdf, vrq_erf, vrq_erfc, vrq_norm_cdf, vrq_norm_log_cdf,\n"
                         "         vrq_norm_quantile, vrq_erfinv, vrq_erfcinv or vrq_norm_quantile_log\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const Routine *rt = find_routine(argv[2]);
    if (rt == nullptr)
        return usage();
    if (std::strcmp(argv[1], "run") == 0 && (argc == 5 || argc == 6)) {
        const long chunk = std::strtol(argv[3], nullptr, 10);
        const long long count = argc == 6 ? std::strtoll(argv[5], nullptr, 10) : kDefaultCount;
        if (chunk < 0 || count <= 0)
            return usage();
        return run_chunk(*rt, chunk, argv[4], count);
    }
    if (std::strcmp(argv[1], "merge") == 0 && argc == 6)
        return merge(*rt, argv[3], argv[4], argv[5]);
    return usage();
}

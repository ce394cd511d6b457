/*
 * Computes reference values of exp and log by two routes and reads the inputs they are checked on.
 * The direct route evaluates at 53 bits inside binary64's exponent range, while the cross-check
 * evaluates at a chosen precision in the caller's range and rounds afterwards. Both narrow MPFR's
 * exponent range, which is state shared with other MPFR code in the thread, and put it back before
 * returning. NaN arguments, and negative ones for log, are answered before MPFR is called.
 */
#include "mpfr_ref.h"

#include <mpfr.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace vrqref {

namespace {

bool is_nan(double x) { return x != x; }

// Runs f at 53 bits in binary64's exponent range, then subnormalizes.
double rn53(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    // MPFR significands lie in [1/2, 1), so the smallest subnormal 2^-1074 = 1/2 * 2^-1073 has
    // exponent -1073, and the largest double, just below 2^1024, has exponent 1024.
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t a, r;
    mpfr_init2(a, 53);
    mpfr_init2(r, 53);
    mpfr_set_d(a, x, MPFR_RNDN); // exact
    // t gives the direction of the rounding error. mpfr_subnormalize needs it to undo a false tie
    // when it rounds again to fewer bits, so it must be passed on through each step.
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
    // Narrowed only after f has run, so y keeps its full precision even where the result is
    // subnormal or overflows in binary64.
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_init2(r, 53);
    // This t compares r with y, not with the exact function value, so the rounding below is
    // correct for y only; hence the tie check.
    int t = mpfr_set(r, y, MPFR_RNDN);
    t = mpfr_check_range(r, t, MPFR_RNDN);
    mpfr_subnormalize(r, t, MPFR_RNDN);
    const double d = mpfr_get_d(r, MPFR_RNDN);
    // Restored before the tie check: the midpoint of 0 and 2^-1074 is 2^-1075, whose MPFR exponent
    // -1074 lies below the narrowed minimum.
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    // Was y exactly halfway between two doubles (normal or subnormal grid)?
    *tie = false;
    if (mpfr_number_p(y) && !mpfr_zero_p(y) && std::isfinite(d)) {
        // The neighbour is taken on y's side of d. If y equals d the lower one is used, and the
        // midpoint then differs from y, so no tie is reported.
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
    if (is_nan(x))
        return std::numeric_limits<double>::quiet_NaN();
    return rn53(mpfr_exp, x);
}

double log_rn(double x)
{
    // -0.0 < 0 is false, so both zeros go on to mpfr_log, which gives -inf.
    if (is_nan(x) || x < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return rn53(mpfr_log, x);
}

double exp_rn_via(double x, int prec, bool *tie)
{
    if (is_nan(x)) {
        *tie = false;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return via(mpfr_exp, x, prec, tie);
}

double log_rn_via(double x, int prec, bool *tie)
{
    if (is_nan(x) || x < 0) {
        *tie = false;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return via(mpfr_log, x, prec, tie);
}

bool same(double expected, double got)
{
    if (is_nan(expected))
        return is_nan(got);
    // Comparing bits tells +0 from -0, which == would treat as equal.
    return std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(got);
}

std::string describe(double x)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "%a (0x%016llx)", x,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
    return buf;
}

std::vector<WorstCase> read_worst_cases(const std::string &path)
{
    std::vector<WorstCase> out;
    // A file that cannot be opened yields no lines and so an empty vector; the caller has to check
    // the size.
    std::ifstream in(path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so WorstCase::line is the true line
        // in the file.
        ++number;
        std::size_t b = 0;
        while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b])))
            ++b;
        if (b == line.size() || line[b] == '#')
            continue;
        std::string tok = line.substr(b);
        // Keeps the first field only: "0x1p-3, ERANGE" becomes "0x1p-3".
        const std::size_t cut = tok.find_first_of(", \t");
        if (cut != std::string::npos)
            tok = tok.substr(0, cut);
        WorstCase w;
        w.line = number;
        w.text = tok;
        bool negative = false;
        std::string body = tok;
        if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
            negative = body[0] == '-';
            body = body.substr(1);
        }
        // strtod has no "snan" spelling, so the bits are built by hand. body, without the sign,
        // serves only this test; strtod gets tok with its sign.
        if (body == "snan") {
            // signalling NaN: quiet bit clear, payload non-zero
            w.x = std::bit_cast<double>((negative ? 0xfff4000000000000ULL : 0x7ff4000000000000ULL));
        } else {
            char *end = nullptr;
            w.x = std::strtod(tok.c_str(), &end);
            // The whole token must be consumed. A bad one is reported and left out, and reading
            // goes on with the next line.
            if (end == tok.c_str() || *end != '\0') {
                std::fprintf(stderr, "%s:%d: cannot parse '%s'\n", path.c_str(), number, tok.c_str());
                continue;
            }
        }
        out.push_back(w);
    }
    return out;
}

} // namespace vrqref

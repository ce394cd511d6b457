// Correctly rounded binary64 reference values of exp and log from MPFR, and
// the helpers the platform tests share (parsing the worst-case files,
// comparing doubles bit for bit with NaN matching NaN).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrqref {

// RN(e^x) and RN(ln x) as IEEE binary64, subnormal results included: MPFR
// evaluates at 53 bits with the exponent range of binary64 (emin = -1073,
// emax = 1024), correctly rounded, and mpfr_subnormalize rounds once more at
// the subnormal quantum using the ternary value, which is exactly IEEE
// rounding of the exact value (no double rounding).  NaN for NaN arguments
// and for ln of a negative number.
double exp_rn(double x);
double log_rn(double x);

// The same, computed at `prec` bits first (prec >= 200) and then rounded to
// binary64 with mpfr_check_range + mpfr_subnormalize; used to cross-check
// exp_rn/log_rn.  A tie at 53 bits after the first rounding would make this
// doubly rounded, so it reports such a case through *tie.
double exp_rn_via(double x, int prec, bool *tie);
double log_rn_via(double x, int prec, bool *tie);

// Bit-for-bit comparison; any NaN matches any NaN.
bool same(double expected, double got);

// One input of a worst-case file: the text of the line and its value.
struct WorstCase {
    int line = 0;
    std::string text;
    double x = 0;
};

// Reads a file of C99 hex floats (one per line, '#' comments, optional
// sign, "inf", "nan", "snan", trailing ", ERANGE"-style annotations).
std::vector<WorstCase> read_worst_cases(const std::string &path);

std::string describe(double x); // "%a (bits)"

} // namespace vrqref

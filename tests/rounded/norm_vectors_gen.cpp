// Writes the reference files of tests/data/rounded (norm_pdf.txt, ...)
// from the MPFR oracle (norm_oracle.h):
//     norm_vectors_gen pdf > tests/data/rounded/norm_pdf.txt
//     norm_vectors_gen log_pdf > tests/data/rounded/norm_log_pdf.txt
//     norm_vectors_gen erf > tests/data/rounded/erf.txt
//     norm_vectors_gen erfc > tests/data/rounded/erfc.txt
//     norm_vectors_gen norm_cdf > tests/data/rounded/norm_cdf.txt
//     norm_vectors_gen norm_log_cdf > tests/data/rounded/norm_log_cdf.txt
//     norm_vectors_gen norm_quantile > tests/data/rounded/norm_quantile.txt
//     norm_vectors_gen erfinv > tests/data/rounded/erfinv.txt
//     norm_vectors_gen erfcinv > tests/data/rounded/erfcinv.txt
// The arguments: the switch points of both routines +-8 ulps, the subnormal
// band and zero threshold of phi, the midpoint family and exact squares of
// ln phi, small integers and binary fractions, and pseudo-random arguments
// (fixed seeds), each with both signs where the sign matters to nothing but
// symmetry (every other line).
#include "draws.h"
#include "norm_oracle.h"
#include "support/compare.h"
#include "support/random.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using u64 = std::uint64_t;
using vrqtest::around;
using vrqtest::from_bits;
using vrqtest::to_bits;

// The values are non-negative; main negates those at odd indices, so adding or removing one value
// flips the sign of all that follow it in the written file.
std::vector<double> pdf_args()
{
    std::vector<double> v = {0.0, 0x1p-1074, 0x1p-600, 0x1p-60, 0x1p-30, 0.5, 1.0, 1.5, 2.0};
    // 38 gives a subnormal density, since it lies between the first subnormal result near 37.616
    // and the zero threshold near 38.580; 39 is past that threshold and gives 0.
    for (int k = 3; k <= 39; ++k)
        v.push_back(k);
    around(v, 0x1.34a429ac2a6bcp+5, 8); /* the zero threshold */
    around(v, 0x1.2ced56331fce1p+5, 8); /* the first subnormal result */
    around(v, 0x1p-510, 8);
    around(v, 0x1.5b0e0ea9eff37p+0, 8);
    vrqtest::Rng r(2530);
    // The loops draw from one generator with a fixed seed, so a rerun repeats the same arguments,
    // while reordering the loops or changing a count changes the later draws. norm_vectors_test
    // also wants more than 2000 lines per file, which these 2000 draws nearly supply alone.
    for (int i = 0; i < 1000; ++i)
        v.push_back(r.uniform(0.0, 38.6));
    // Adds density where results are subnormal: the range starts just below the first subnormal
    // result and ends just past the zero threshold.
    for (int i = 0; i < 500; ++i)
        v.push_back(r.uniform(37.6, 38.59));
    for (int i = 0; i < 500; ++i)
        v.push_back(vrqtest::log_uniform(r, -80, 5));
    return v;
}

std::vector<double> log_pdf_args()
{
    std::vector<double> v = {0.0, 0x1p-1074, 0x1p-600, 0.5, 1.0, 2.0, 1e10, 1e100, 1e154, 0x1.fffffffffffffp+1023};
    around(v, 0x1p-60, 8);
    around(v, 0x1p511, 8);
    // This is sqrt(2) * 2^512 rounded up, so x^2/2 reaches 2^1024, beyond the largest double; the
    // double just below it still gives a finite result.
    around(v, 0x1.6a09e667f3bcdp+512, 8); /* the first -inf */
    around(v, 0x1.5b0e0ea9eff37p+0, 8);
    for (int j = -40; j <= 484; j += 3) {
        // Each m is odd with a square between 2^53 and 2^54, so m^2 needs 54 bits and its last bit
        // is 1: exactly halfway between two doubles. Scaling by 2^j keeps that, so for large x
        // only the small term ln sqrt(2 pi), about 0.919, decides which way ln phi rounds.
        for (u64 m : {u64{94906267}, u64{134217727}, u64{123456789}}) /* x^2/2 a midpoint */
            v.push_back(std::ldexp(static_cast<double>(m), j));
        // 94906265 is the largest integer whose square stays below 2^53, so x^2/2 is exact here
        // and the constant term is all that moves the result off a double.
        v.push_back(std::ldexp(94906265.0, j)); /* x^2/2 a double */
    }
    vrqtest::Rng r(2531);
    for (int i = 0; i < 1000; ++i)
        v.push_back(r.uniform(0.0, 40.0));
    for (int i = 0; i < 1000; ++i)
        v.push_back(vrqtest::log_uniform(r, -80, 511));
    return v;
}

std::vector<double> erf_args()
{
    std::vector<double> v = {0.0, 0x1p-1074, 0x1p-1022, 0x1p-600, 0x1p-60, 0x1p-30, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0};
    around(v, 0x1p-900, 8);                /* the fast path begins */
    around(v, 0.125, 8);                   /* the series gives way to the tables */
    around(v, 0x1.7afb48dc96627p+2, 8);    /* erf becomes 1 */
    // For tiny x, erf(x) is about 1.128 x, so this argument is still subnormal while its result is
    // already reaching the normal range.
    around(v, 0x0.e2dfc48da77b6p-1022, 8); /* erf crosses 2^-1022 */
    // Runs over 3/16, 7/16, ... 95/16 = 5.9375; the last lies beyond the point near 5.92 where erf
    // rounds to 1.
    for (int i = 3; i <= 95; i += 4)
        around(v, i / 16.0, 2);
    vrqtest::Rng r(2532);
    for (int i = 0; i < 1000; ++i)
        v.push_back(r.uniform(0.0, 6.0));
    for (int i = 0; i < 1000; ++i)
        v.push_back(vrqtest::log_uniform(r, -1074, 2));
    return v;
}

std::vector<double> erfc_args()
{
    std::vector<double> v = {0.0, 0x1p-1074, 0x1p-1022, 0x1p-600, 0x1p-60, 0x1p-30, 0.5, 1.0, 1.5, 2.0};
    // The sign follows from the position: ten values precede 3, so 3 has index 10 and stays
    // positive, 4 becomes -4, and so on. 27 is thus tested in the small tail, and 28 as -28, where
    // erfc rounds to 2.
    for (int k = 3; k <= 28; ++k)
        v.push_back(k);
    around(v, 0x1.b39dc41e48bfdp+4, 8); /* erfc becomes +0 */
    around(v, 0x1.7744f8f74e94bp+2, 8); /* erfc(-x) becomes 2 */
    around(v, 0x1.ab98f20511c62p+4, 8); /* erfc crosses 2^-1022 */
    // Near 0, erfc(x) is about 1 - 2x/sqrt(pi). Doubles just below 1 are 2^-53 apart, so 2^-54 is
    // half a step, where the result changes from 1 to 1 - 2^-53.
    around(v, 0x1.c5bf891b4ef6ap-55, 8); /* 2x/sqrt(pi) = 2^-54 */
    for (int i = 1; i < 32; i += 3)     /* rows of the fast path's table */
        around(v, i / 16.0, 2);
    for (double b : {2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0, 20.0, 24.0})
        around(v, b, 2);
    vrqtest::Rng r(2561);
    for (int i = 0; i < 1000; ++i)
        v.push_back(r.uniform(0.0, 27.3));
    // Extra draws for very small erfc values, ending just past the +0 threshold near 27.23. Those
    // that main negates give 2 instead.
    for (int i = 0; i < 300; ++i)
        v.push_back(r.uniform(26.4, 27.3));
    for (int i = 0; i < 700; ++i)
        v.push_back(vrqtest::log_uniform(r, -1074, 4));
    return v;
}

std::vector<double> norm_cdf_args()
{
    std::vector<double> v = {0.0, 0x1p-1074, 0x1p-1022, 0x1p-600, 0x1p-60, 0x1p-30, 0.5, 1.0, 1.5, 2.0};
    for (int k = 3; k <= 39; ++k)
        v.push_back(k);
    around(v, 0x1.33e21dc3f3bd8p+5, 8); /* Phi(-x) becomes +0 */
    around(v, 0x1.095b059d67c4dp+3, 8); /* Phi(x) becomes 1 */
    around(v, 0x1.2c27b05bf1a0bp+5, 8); /* Phi(-x) crosses 2^-1022 */
    // Just below 1/2 doubles are 2^-54 apart, so a drop of 2^-55 is half a step, where Phi(-x)
    // leaves 1/2.
    around(v, 0x1.40d931ff62705p-54, 8); /* x/sqrt(2 pi) = 2^-55 */
    // Phi(x) = erfc(-x/sqrt(2))/2, so multiplying by sqrt(2) places the erfc argument near z.
    for (double z : {0.0625, 0.5, 2.0, 4.0, 8.0, 16.0, 24.0})
        around(v, z * 1.4142135623730951, 2);
    vrqtest::Rng r(2562);
    for (int i = 0; i < 1000; ++i)
        v.push_back(r.uniform(0.0, 38.5));
    for (int i = 0; i < 300; ++i)
        v.push_back(r.uniform(37.4, 38.6));
    for (int i = 0; i < 700; ++i)
        v.push_back(vrqtest::log_uniform(r, -1074, 5));
    return v;
}

// ln Phi: both signs of the central and tail arguments, the far tail (x < 0)
// with its midpoint family, and the upper tail's tiny results and -0.
std::vector<double> norm_log_cdf_args()
{
    std::vector<double> v;
    std::vector<double> both = {0.0, 0x1p-1074, 0x1p-1022, 0x1p-600, 0x1p-60, 0x1p-30, 0.5, 1.0, 1.5, 2.0};
    for (int k = 3; k <= 40; ++k)
        both.push_back(k);
    around(both, 38.0, 8);                /* the far tail's asymptotic form begins */
    for (double z : {0.0625, 0.5, 2.0, 4.0, 8.0, 16.0, 24.0})
        around(both, z * 1.4142135623730951, 2);
    vrqtest::Rng r(2640);
    for (int i = 0; i < 800; ++i)
        both.push_back(r.uniform(0.0, 40.0));
    for (int i = 0; i < 400; ++i)
        both.push_back(vrqtest::log_uniform(r, -1074, 5));
    // ln Phi has no symmetry to lean on, so both signs of each value are stored here, and main
    // prints this list without alternating signs. Values pushed directly to v below carry their
    // final sign.
    for (double x : both) {
        v.push_back(x);
        v.push_back(-x);
    }
    // For large x, ln Phi(x) is about -Phi(-x), so this point and the next equal the thresholds of
    // Phi(-x) in norm_cdf_args.
    around(v, 0x1.33e21dc3f3bd8p+5, 8);  /* -0 from here */
    around(v, 0x1.2c27b05bf1a0bp+5, 8);  /* the result crosses -2^-1022 */
    for (int i = 0; i < 200; ++i)
        v.push_back(r.uniform(37.4, 38.6));
    around(v, -0x1p58, 8);               /* the exact rule begins */
    around(v, -0x1.6a09e667f3bcdp+512, 8); /* the first -inf */
    for (double x : {-1e10, -1e100, -1e154, -0x1.fffffffffffffp+1023, 0x1.fffffffffffffp+1023})
        v.push_back(x);
    // Starting at j = -21 keeps the family in the far tail: the smallest magnitude is 94906267 *
    // 2^-21, about 45.3, beyond the switch at 38. There the remaining term, about ln(|x| sqrt(2
    // pi)), settles the tie.
    for (int j = -21; j <= 484; j += 3)
        for (u64 m : {u64{94906267}, u64{134217727}, u64{123456789}}) /* x^2/2 a midpoint */
            v.push_back(-std::ldexp(static_cast<double>(m), j));
    for (int i = 0; i < 400; ++i)
        v.push_back(-vrqtest::log_uniform(r, 5, 511));
    return v;
}

// The inverse functions' arguments: both sides of 1/2 (or 0, 1), the
// switch points of the method +-8 ulps, binades down to 2^-1074, the
// neighbours of the domain's ends, pseudo-random arguments.  Written as
// they are (no sign alternation).
std::vector<double> norm_quantile_args()
{
    std::vector<double> v = {0x1p-1074, 0x1p-1022, 1e-300, 1e-16, 0.01, 0.25, 0.5, 0.75, 0.99, 1.0 - 0x1p-53};
    around(v, 0.5, 40);
    for (double x : {0.03125, 0.96875, 0.495, 0.505, 0.25, 0.75})
        around(v, x, 8);
    // At the lowest exponents ldexp rounds into the subnormal range, so j = -1074 yields 2^-1074
    // itself. The last j reached is -3, giving about 0.167.
    for (int j = -1074; j <= -2; j += 7)
        v.push_back(std::ldexp(1.3333333333333333, j));
    // These differences are exact, from 0.75 at j = 2 to 1 - 2^-53, the largest double below 1, at
    // j = 53.
    for (int j = 2; j <= 53; j += 3)
        v.push_back(1.0 - std::ldexp(1.0, -j));
    vrqtest::Rng r(2650);
    for (int i = 0; i < 1000; ++i)
        v.push_back(r.uniform(0.0, 1.0));
    for (int i = 0; i < 700; ++i)
        v.push_back(vrqtest::log_uniform(r, -1074, -2));
    // The subtraction may round, which does not matter: the rounded difference is the argument
    // that the oracle gets and that main prints.
    for (int i = 0; i < 300; ++i)
        v.push_back(1.0 - vrqtest::log_uniform(r, -53, -2));
    return v;
}

std::vector<double> erfinv_args()
{
    std::vector<double> v = {0x1p-1074, 0x1p-1022, 0x1p-100, 1e-16, 0.01, 0.5, 0.9375, 1.0 - 0x1p-53};
    around(v, 0.9375, 8);
    around(v, 0x1p-100, 8);
    // Doubles below 1 are 2^-53 apart, so 2^-50 is eight steps and the eighth neighbour upwards is
    // 1.0 itself, the end of the domain.
    around(v, 1.0 - 0x1p-50, 8);
    for (int j = -1074; j <= -1; j += 7)
        v.push_back(std::ldexp(1.3333333333333333, j));
    vrqtest::Rng r(2651);
    // Signs must come from the draws here, because main prints the inverse functions' arguments
    // unchanged.
    for (int i = 0; i < 1000; ++i)
        v.push_back(r.uniform(-1.0, 1.0));
    for (int i = 0; i < 600; ++i)
        v.push_back(vrqtest::signed_log_uniform(r, -1074, -1));
    for (int i = 0; i < 400; ++i)
        v.push_back(1.0 - vrqtest::log_uniform(r, -53, -2));
    return v;
}

std::vector<double> erfcinv_args()
{
    std::vector<double> v = {0x1p-1074, 0x1p-1022, 1e-300, 0.0625, 0.5, 1.0 - 0x1p-53, 1.0 + 0x1p-52, 1.5, 1.9375, 2.0 - 0x1p-52};
    around(v, 0.0625, 8);
    around(v, 1.9375, 8);
    // erfcinv is 0 at 1 and changes sign there; the neighbours are 2^-53 apart below 1 but 2^-52
    // apart above it.
    around(v, 1.0, 8);
    for (int j = -1074; j <= -1; j += 7)
        v.push_back(std::ldexp(1.3333333333333333, j));
    vrqtest::Rng r(2652);
    for (int i = 0; i < 1000; ++i)
        v.push_back(r.uniform(0.0, 2.0));
    for (int i = 0; i < 600; ++i)
        v.push_back(vrqtest::log_uniform(r, -1074, -1));
    // The lower bound is -52, not the -53 used near 1, because doubles just below 2 are 2^-52
    // apart.
    for (int i = 0; i < 400; ++i)
        v.push_back(2.0 - vrqtest::log_uniform(r, -52, -1));
    return v;
}

} // namespace

// Writes one reference file to stdout and returns 0, or returns 2 on a wrong argument count or an
// unknown name. The inverse functions are handled first, so the name check after them lists only
// the remaining six.
int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "norm_quantile") == 0 || std::strcmp(argv[1], "erfinv") == 0 ||
                      std::strcmp(argv[1], "erfcinv") == 0)) {
        // The letters are only internal codes: a leading 'n' gives 'q', then the fourth character
        // separates "erfinv" ('i', code 'n') from "erfcinv" ('c', code 'i').
        const char c = argv[1][0] == 'n' ? 'q' : argv[1][3] == 'i' ? 'n' : 'i'; /* quantile, erfinv, erfcinv */
        const char *name = c == 'q' ? "vrq_norm_quantile" : c == 'n' ? "vrq_erfinv" : "vrq_erfcinv";
        const char *what = c == 'q' ? "Phi^-1(p)" : c == 'n' ? "erfinv(y)" : "erfcinv(y)";
        // The leading '#' matters: check_file in norm_vectors_test skips such lines.
        std::printf("# %s: the argument and the correctly rounded %s, as bit patterns (MPFR, proved by "
                    "bracketing; tests/rounded/norm_vectors_gen.cpp)\n",
                    name, what);
        const std::vector<double> args = c == 'q' ? norm_quantile_args() : c == 'n' ? erfinv_args() : erfcinv_args();
        for (double x : args) {
            const double y = c == 'q' ? vrqtest::norm_quantile_rn(x) : c == 'n' ? vrqtest::erfinv_rn(x) : vrqtest::erfcinv_rn(x);
            // Bit patterns keep subnormals and the sign of zero exact, with no decimal conversion.
            // 1.0, for example, prints as 3ff0000000000000.
            std::printf("%016llx %016llx\n", static_cast<unsigned long long>(to_bits(x)),
                        static_cast<unsigned long long>(to_bits(y)));
        }
        return 0;
    }
    // The argc test comes first so that argv[1] is read only when an argument was given.
    if (argc != 2 || (std::strcmp(argv[1], "pdf") != 0 && std::strcmp(argv[1], "log_pdf") != 0 &&
                      std::strcmp(argv[1], "erf") != 0 && std::strcmp(argv[1], "erfc") != 0 &&
                      std::strcmp(argv[1], "norm_cdf") != 0 && std::strcmp(argv[1], "norm_log_cdf") != 0)) {
        // Goes to stderr because stdout is normally redirected into a reference file.
        std::fprintf(stderr,
                     "usage: norm_vectors_gen pdf|log_pdf|erf|erfc|norm_cdf|norm_log_cdf|norm_quantile|erfinv|erfcinv\n");
        return 2;
    }
    if (std::strcmp(argv[1], "norm_log_cdf") == 0) {
        std::printf("# vrq_norm_log_cdf: x and the correctly rounded ln Phi(x), as bit patterns (MPFR; "
                    "tests/rounded/norm_vectors_gen.cpp)\n");
        for (double x : norm_log_cdf_args())
            std::printf("%016llx %016llx\n", static_cast<unsigned long long>(to_bits(x)),
                        static_cast<unsigned long long>(to_bits(vrqtest::norm_log_cdf_rn(x))));
        return 0;
    }
    if (std::strcmp(argv[1], "erfc") == 0 || std::strcmp(argv[1], "norm_cdf") == 0) {
        const bool cdf = argv[1][0] == 'n';
        std::printf("# %s: x and the correctly rounded %s, as bit patterns (MPFR; tests/rounded/norm_vectors_gen.cpp)\n",
                    cdf ? "vrq_norm_cdf" : "vrq_erfc", cdf ? "Phi(x)" : "erfc(x)");
        const std::vector<double> args = cdf ? norm_cdf_args() : erfc_args();
        for (std::size_t i = 0; i < args.size(); ++i) {
            // The sign is applied before the oracle call, because erfc(-x) and Phi(-x) are
            // different values from erfc(x) and Phi(x); each printed pair therefore belongs
            // together.
            const double x = i % 2 ? -args[i] : args[i];
            const double y = cdf ? vrqtest::norm_cdf_rn(x) : vrqtest::erfc_rn(x);
            std::printf("%016llx %016llx\n", static_cast<unsigned long long>(to_bits(x)),
                        static_cast<unsigned long long>(to_bits(y)));
        }
        return 0;
    }
    if (std::strcmp(argv[1], "erf") == 0) {
        std::printf("# vrq_erf: x and the correctly rounded erf(x), as bit patterns (MPFR; tests/rounded/norm_vectors_gen.cpp)\n");
        const std::vector<double> args = erf_args();
        for (std::size_t i = 0; i < args.size(); ++i) {
            const double x = i % 2 ? -args[i] : args[i];
            std::printf("%016llx %016llx\n", static_cast<unsigned long long>(to_bits(x)),
                        static_cast<unsigned long long>(to_bits(vrqtest::erf_rn(x))));
        }
        return 0;
    }
    // Only pdf and log_pdf can arrive here, so a false value means log_pdf.
    const bool pdf = std::strcmp(argv[1], "pdf") == 0;
    std::printf("# %s: x and the correctly rounded %s, as bit patterns (MPFR; tests/rounded/norm_vectors_gen.cpp)\n",
                pdf ? "vrq_norm_pdf" : "vrq_norm_log_pdf", pdf ? "phi(x)" : "ln phi(x)");
    const std::vector<double> args = pdf ? pdf_args() : log_pdf_args();
    for (std::size_t i = 0; i < args.size(); ++i) {
        // phi and ln phi are even, so the negated lines expect the same result as the positive
        // argument and check that the routines ignore the sign.
        const double x = i % 2 ? -args[i] : args[i];
        const double y = pdf ? vrqtest::norm_pdf_rn(x) : vrqtest::norm_log_pdf_rn(x);
        std::printf("%016llx %016llx\n", static_cast<unsigned long long>(to_bits(x)),
                    static_cast<unsigned long long>(to_bits(y)));
    }
    return 0;
}

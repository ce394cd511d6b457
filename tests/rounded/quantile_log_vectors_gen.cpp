// Writes the reference file tests/data/rounded/norm_quantile_log.txt from
// the MPFR oracle (quantile_log_oracle.h):
//     quantile_log_vectors_gen > tests/data/rounded/norm_quantile_log.txt
// The arguments: the edges, the method's switch points +-8 ulps, every 8th
// binade of L from -2^-1074 to -DBL_MAX, the doubles next to the median
// L = -ln 2, small integers, and pseudo-random arguments (fixed seeds).
#include "draws.h"
#include "quantile_log_oracle.h"
#include "support/compare.h"
#include "support/random.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using u64 = std::uint64_t;
using vrqtest::from_bits;
using vrqtest::to_bits;

// Steps through bit patterns, not values: for negative x a larger pattern is a larger magnitude,
// so k = 1 is the neighbour farther from zero.
void around(std::vector<double> &v, double x, int n)
{
    for (int k = -n; k <= n; ++k) {
        const double y = from_bits(static_cast<u64>(static_cast<long long>(to_bits(x)) + k));
        // Near -DBL_MAX the pattern runs on to -inf at k = 1, which is kept, and to NaNs from k =
        // 2, which fail this comparison and are dropped.
        if (y < 0)
            v.push_back(y);
    }
}

// Builds about 1700 arguments, duplicates kept; the tests that read the file require more than
// 1500 lines, so cutting the counts can fail them.
std::vector<double> args()
{
    const double inf = INFINITY;
    // Listed directly because around() would drop zeros, positive values and NaN.
    std::vector<double> v = {0.0, -0.0, -inf, NAN, 1.0, 0x1p-1074, inf};
    const double ln2 = 0x1.62e42fefa39efp-1;
    // All are values of L. The last keeps log1p because 1 - e^-160 would round to 1 and its
    // logarithm to 0.
    const double points[] = {-ln2, -ln2 + 0x1p-10, -ln2 - 0x1p-10, -0x1p-5, -0x1p-40, -0.7, -160.0,
                             -4.605170185988091, -0x1p64, -0x1p115, -0x1p999, -DBL_MAX, -0x1p-1022, -0x1p-1074,
                             vrqtest::norm_log_cdf_approx(-38.0), vrqtest::norm_log_cdf_approx(38.0),
                             vrqtest::norm_log_cdf_approx(-1.0), vrqtest::norm_log_cdf_approx(1.0),
                             std::log1p(-0.01), std::log1p(-std::exp(-160.0))};
    for (double p : points)
        around(v, p, 8);
    // Ends at e = 1022, since -1074 + 8 * 262 = 1022.
    for (int e = -1074; e <= 1023; e += 8)
        v.push_back(-std::ldexp(1.0, e));
    around(v, -ln2, 64);
    for (int k = 1; k <= 64; ++k)
        v.push_back(-static_cast<double>(k));
    // The three loops below share this generator, so changing one loop's count changes the
    // arguments of those after it.
    vrqtest::Rng r(2604);
    for (int i = 0; i < 400; ++i)
        v.push_back(-vrqtest::log_uniform(r, -1074, 1023));
    for (int i = 0; i < 300; ++i)
        v.push_back(-r.uniform(0x1p-30, 40.0));
    // Offsets under 2^-54, half the spacing of doubles here, round back to -ln 2 itself.
    for (int i = 0; i < 200; ++i)
        v.push_back(-ln2 + r.sign() * vrqtest::log_uniform(r, -56, -11));
    return v;
}

} // namespace

int main()
{
    // The leading # makes the readers skip this line.
    std::printf("# vrq_norm_quantile_log: L and the correctly rounded z with ln Phi(z) = L, as bit patterns "
                "(MPFR; tests/rounded/quantile_log_vectors_gen.cpp)\n");
    for (double L : args()) {
        const double z = vrqtest::norm_quantile_log_rn(L);
        // Bit patterns keep -0.0, infinities and NaN exact: L = -0.0 is written as
        // 8000000000000000 7ff0000000000000.
        std::printf("%016llx %016llx\n", static_cast<unsigned long long>(to_bits(L)),
                    static_cast<unsigned long long>(to_bits(z)));
    }
    return 0;
}

// Writes the R package's fixture of the location/scale forms
// (r/inst/tinytest/data/vrq_loc_scale.txt) from the MPFR oracle: one line
// per case, "form a mu sigma flag result" with the doubles as bit patterns
// (16 hex digits); form d (vrq_dnorm, flag give_log), p (vrq_pnorm, flag
// lower_tail), l (vrq_pnorm with log_p, flag lower_tail), q (vrq_qnorm,
// flag lower_tail) or g (vrq_qnorm with log_p: the argument is L = ln p,
// flag lower_tail).  Fixed seeds; run by hand:
//   rounded_loc_scale_fixture > r/inst/tinytest/data/vrq_loc_scale.txt
#include "norm_oracle.h"

#include "draws.h"
#include "support/random.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

std::uint64_t b(double x) { return std::bit_cast<std::uint64_t>(x); }

void line(char form, double a, double mu, double sigma, int flag, double r)
{
    std::printf("%c %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %d %016" PRIx64 "\n", form, b(a), b(mu), b(sigma), flag,
                b(r));
}

} // namespace

int main()
{
    std::printf("# vrq_dnorm (d, flag give_log), vrq_pnorm (p, flag lower_tail; l with log_p), vrq_qnorm (q, flag "
                "lower_tail; g with log_p): "
                "argument, mu, sigma, flag and the correctly rounded value at the exact z, as bit patterns "
                "(MPFR; tests/rounded/loc_scale_fixture_gen.cpp)\n");
    vrqtest::Rng r(3100);
    for (int i = 0; i < 60; ++i) {
        const double sigma = vrqtest::log_uniform(r, -30, 30);
        const double mu = sigma * vrqtest::signed_log_uniform(r, -5, 5);
        const double z = i < 20 ? r.uniform(-3.0, 3.0) : r.uniform(-38.4, -3.0);
        const double x = mu + z * sigma;
        const int flag = i % 2;
        line('d', x, mu, sigma, flag, vrqtest::dnorm_rn(x, mu, sigma, flag));
        line('p', x, mu, sigma, flag, vrqtest::pnorm_rn(x, mu, sigma, flag));
        line('l', x, mu, sigma, flag, vrqtest::pnorm_log_rn(x, mu, sigma, flag));
    }
    for (int i = 0; i < 40; ++i) {
        const double p = i < 20 ? r.uniform(0.001, 0.999) : vrqtest::log_uniform(r, -1000, -10);
        const double sigma = vrqtest::log_uniform(r, -30, 30);
        const double mu = sigma * vrqtest::signed_log_uniform(r, -5, 5);
        const int flag = i % 2;
        line('q', p, mu, sigma, flag, vrqtest::qnorm_rn(p, mu, sigma, flag));
    }
    vrqtest::Rng g(3200);
    for (int i = 0; i < 40; ++i) {
        /* L = ln p: central, lower tail to -1e300 and its far end to -DBL_MAX */
        const double L = i < 16 ? -std::exp(g.uniform(std::log(1e-3), std::log(5.0)))
                                : (i < 36 ? -std::exp(g.uniform(std::log(5.0), std::log(1e300)))
                                          : -1.7976931348623157e308 * g.uniform(0.5, 1.0));
        const double sigma = vrqtest::log_uniform(g, -30, 30);
        const double mu = sigma * vrqtest::signed_log_uniform(g, -5, 5);
        const int flag = i % 2;
        line('g', L, mu, sigma, flag, vrqtest::qnorm_log_rn(L, mu, sigma, flag));
    }
    return 0;
}

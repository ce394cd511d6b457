// Prints every kernel routine's results, as bit patterns, on a fixed set of
// arguments: raw random bit patterns (NaNs, infinities, subnormals included)
// and random values in each routine's working range.  Two builds that print
// the same bytes computed the same bits.  The arguments are computed in
// double arithmetic too, under the kernel's compilation rules.
#include "platform/fp_guard.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include "support/random.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::uint64_t state = 0x9e3779b97f4a7c15ULL;

std::uint64_t next() { return vrqtest::splitmix64(state); }

double uniform(double lo, double hi)
{
    const double u = static_cast<double>(next() >> 11) * 0x1p-53;
    return lo + (hi - lo) * u;
}

double raw() { return std::bit_cast<double>(next()); }

// Results print as bit patterns, except that every NaN prints as "nan":
// which NaN comes out (its sign and payload) follows the order of operands
// the compiler chose and is no part of the results' contract.
void put(double v)
{
    if (v != v)
        std::printf(" nan");
    else
        std::printf(" %016" PRIx64, std::bit_cast<std::uint64_t>(v));
}

void put_argument(double v) { std::printf(" %016" PRIx64, std::bit_cast<std::uint64_t>(v)); }

template <class F>
void each(const char *name, int n, double lo, double hi, F f)
{
    for (int i = 0; i < 2 * n; ++i) {
        const double x = (i < n) ? uniform(lo, hi) : raw();
        std::printf("%s", name);
        put_argument(x);
        f(x);
        std::printf("\n");
    }
}

// exp or log at every hex-float line of a hard-to-round list (these take
// the functions' slow paths).
template <class F>
void each_listed(const char *name, const std::string &path, F f)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "kernel_dump: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::string line;
    while (std::getline(in, line)) {
        const bool negative = !line.empty() && line[0] == '-';
        const std::size_t start = (!line.empty() && (line[0] == '-' || line[0] == '+')) ? 1 : 0;
        if (line.compare(start, 2, "0x") != 0)
            continue;
        double x = 0.0;
        const char *first = line.data() + start + 2;
        const auto [end, ec] = std::from_chars(first, line.data() + line.size(), x,
                                               std::chars_format::hex);
        if (ec != std::errc())
            continue;
        (void)end;
        x = negative ? -x : x;
        std::printf("%s", name);
        put_argument(x);
        put(f(x));
        std::printf("\n");
    }
}

} // namespace

// Usage: kernel_dump [N [WORST-CASE-DIR]]: N random arguments of each kind
// per routine (default 20000), and with a folder, exp and log at every input
// of its exp.wc and log.wc.
int main(int argc, char **argv)
{
    const int n = (argc > 1) ? std::atoi(argv[1]) : 20000;
    if (argc > 2) {
        const std::string dir = argv[2];
        each_listed("exp_hard", dir + "/exp.wc", vrq_exp);
        each_listed("log_hard", dir + "/log.wc", vrq_log);
    }
    each("exp", n, -746.0, 710.0, [](double x) { put(vrq_exp(x)); });
    each("log", n, 0.0, 1e6, [](double x) { put(vrq_log(x)); });
    each("erf", n, -7.0, 7.0, [](double x) { put(nd_erf(x)); });
    each("erfc", n, -7.0, 28.0, [](double x) { put(nd_erfc(x)); });
    each("cdf", n, -40.0, 9.0, [](double x) { put(nd_cdf(x)); });
    each("quantile", n, 0.0, 1.0, [](double p) { put(nd_quantile(p)); });
    each("quantile_lo", n, -745.0, -36.9,
         [](double lp) { put(nd_quantile(vrq_exp(lp))); });
    each("log_tails", n, -50.0, 50.0, [](double x) {
        double a = 0, b = 0, c = 0;
        const int s = nd_log_tails(x, &a, &b, &c);
        std::printf(" %d", s);
        put(a);
        put(b);
        put(c);
    });
    each("mills", n, -40.0, 60.0, [](double x) {
        double m = 0;
        std::printf(" %d", nd_mills(x, &m));
        put(m);
    });
    each("log1p", n, -0.1, 0.1, [](double x) { put(nd_log1p(x)); });
    each("pdf", n, -39.0, 39.0, [](double x) {
        put(nd_pdf(x));
        put(nd_log_pdf(x));
    });
    each("log_pdf_far", n, 0.0, 700.0, [](double e) { put(nd_log_pdf(vrq_exp(e))); });
    each("quantile_log", n, -2.0, 0.0, [](double lp) { put(nd_quantile_log(lp)); });
    each("quantile_log_far", n, -745.0, 709.0, [](double e) {
        put(nd_quantile_log(-vrq_exp(e)));
        put(nd_quantile_log(-vrq_exp(-e)));
    });
    each("cdf_diff", n, -10.0, 10.0, [](double a) {
        const double b = a - uniform(-2e-4, 2e-4);
        put(nd_cdf_diff(a, b, a - b));
        put(nd_cdf_diff(a, a + 3.0, -3.0));
    });
    each("logsumexp", n, -800.0, 800.0, [](double a) { put(nd_logsumexp(a, uniform(-800.0, 800.0))); });
    each("ig_cdf", n, 0.0, 20.0, [](double a) { put(ig_cdf(a, vrq_exp(uniform(-7.0, 14.0)))); });
    each("mixture", n / 10, -30.0, 30.0, [](double x) {
        double w[3] = {0.2, 0.5, 0.3}, mu[3] = {-3.0, 0.5, 4.0}, sigma[3] = {0.5, 2.0, 1.0};
        const auto record = [&] {
            NormalMixture m{};
            m.count = 3;
            m.weight = w;
            m.location = mu;
            m.scale = sigma;
            return m;
        };
        NormalMixture m = record();
        m.x = x;
        std::printf(" %d", mix_evaluate(&m));
        put(m.log_cdf);
        put(m.log_sf);
        put(m.log_pdf);
        NormalMixture q = record();
        q.request = MIX_QUANTILE;
        q.p = vrq_exp(-__builtin_fabs(x));
        const int solved = mix_evaluate(&q);
        std::printf(" %d %d", solved, q.state);
        put(q.x);
    });
    return 0;
}

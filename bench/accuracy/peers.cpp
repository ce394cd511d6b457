// The peers' functions and the report's peer columns (see peers.h).
#include "peers.h"

// Puts glibc, Boost, R's math library, GSL and SciPy behind plain functions of one or two doubles
// and offers them to the accuracy report, by Family, as labelled contenders with a note on the
// formula each one uses. Small templates turn a wrapper into a function of a Point, which is the
// form the report's table holds. The first four libraries are called directly at each point. SciPy
// is run once as a separate process by scipy_prepare, and its results are looked up afterwards, so
// that call has to come before peer_contenders for SciPy to be listed.
#define MATHLIB_STANDALONE 1
#include <Rmath.h>
#undef MATHLIB_STANDALONE

#include <boost/math/distributions/inverse_gaussian.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_erf.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace vrqpeer {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSqrt2 = 1.4142135623730951; // double nearest sqrt 2
constexpr double kLn2 = 0.6931471805599453;   // double nearest ln 2

using NoPromote = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
// Both objects have mean 0 and standard deviation 1 by default. Boost's default policy evaluates
// double arguments in long double and rounds back, while NoPromote keeps the work in double, hence
// two separate columns.
const boost::math::normal_distribution<double> kNormal;
const boost::math::normal_distribution<double, NoPromote> kNormalNp;

// Runs a Boost call; an error Boost reports by throwing gives NaN.
template <class F>
double guarded(F f)
{
    // Boost's default policy throws on domain errors and overflow, so quantile(kNormal, 0) arrives
    // here as an exception and leaves as NaN instead of ending the run.
    try {
        return f();
    } catch (...) {
        return kNaN;
    }
}

// GSL reports underflow through its error handler, which aborts by default.
const bool kGslHandlerOff = [] {
    // Runs during this unit's static initialization; the bool exists only to give the lambda a
    // place to run. The setting holds for the whole process.
    gsl_set_error_handler_off();
    return true;
}();

} // namespace

double glibc_erf(double x) { return std::erf(x); }
double glibc_erfc(double x) { return std::erfc(x); }
double glibc_cdf(double x) { return 0.5 * std::erfc(-x / kSqrt2); }
// Taking the upper tail from erfc keeps its digits: at x = 10 the lower tail rounds to 1 and 1 -
// cdf would be 0, while this gives about 7.6e-24.
double glibc_sf(double x) { return 0.5 * std::erfc(x / kSqrt2); }
double glibc_log_cdf(double x)
{
    // Above 0 the lower tail nears 1 and its logarithm would lose the small part: at x = 10,
    // log(1) is 0, but log1p(-7.6e-24) is -7.6e-24. A NaN fails the test and passes through the
    // log1p branch.
    return x <= 0 ? std::log(glibc_cdf(x)) : std::log1p(-glibc_sf(x));
}

double boost_erf(double x) { return guarded([x] { return boost::math::erf(x); }); }
double boost_erfc(double x) { return guarded([x] { return boost::math::erfc(x); }); }
double boost_cdf(double x) { return guarded([x] { return cdf(kNormal, x); }); }
// complement makes Boost compute the upper tail itself, without a subtraction from 1.
double boost_sf(double x) { return guarded([x] { return cdf(complement(kNormal, x)); }); }
double boost_quantile(double p) { return guarded([p] { return quantile(kNormal, p); }); }
double boost_ig_cdf(double a, double b)
{
    // The distribution takes mean 1 and shape b, and a is the point. It is built inside the lambda
    // because its constructor checks b and throws for b <= 0, which guarded then turns into NaN.
    return guarded([a, b] { return cdf(boost::math::inverse_gaussian_distribution<double>(1.0, b), a); });
}
// erf and erfc take the policy as an argument; the distributions further down carry it in their
// type.
double boost_erf_np(double x) { return guarded([x] { return boost::math::erf(x, NoPromote()); }); }
double boost_erfc_np(double x) { return guarded([x] { return boost::math::erfc(x, NoPromote()); }); }
double boost_cdf_np(double x) { return guarded([x] { return cdf(kNormalNp, x); }); }
double boost_sf_np(double x) { return guarded([x] { return cdf(complement(kNormalNp, x)); }); }
double boost_quantile_np(double p) { return guarded([p] { return quantile(kNormalNp, p); }); }
double boost_ig_cdf_np(double a, double b)
{
    return guarded([a, b] {
        return cdf(boost::math::inverse_gaussian_distribution<double, NoPromote>(1.0, b), a);
    });
}

// After x, mean and standard deviation come two flags, lower_tail and log_p: 1, 0 is the plain
// lower tail, 0, 0 the upper tail, and 1, 1 the logarithm of the lower tail.
double r_cdf(double x) { return pnorm5(x, 0.0, 1.0, 1, 0); }
double r_sf(double x) { return pnorm5(x, 0.0, 1.0, 0, 0); }
double r_quantile(double p) { return qnorm5(p, 0.0, 1.0, 1, 0); }
double r_log_cdf(double x) { return pnorm5(x, 0.0, 1.0, 1, 1); }
// Subtracting logarithms avoids 0 / 0 far out: at x = 40 the tail and the density both underflow,
// but their logarithms, about -804.6 and -800.9, differ by -3.69, giving about 0.02498.
double r_mills(double x) { return std::exp(pnorm5(x, 0.0, 1.0, 0, 1) - dnorm4(x, 0.0, 1.0, 1)); }
double r_quantile_log(double log_p) { return qnorm5(log_p, 0.0, 1.0, 1, 1); }
double r_pdf(double x) { return dnorm4(x, 0.0, 1.0, 0); }
double r_log_pdf(double x) { return dnorm4(x, 0.0, 1.0, 1); }

namespace {
// SciPy's results by the bit pattern of the argument; written once before
// the measurement threads start, read-only afterwards.
std::unordered_map<std::uint64_t, double> g_scipy;
bool g_scipy_ready = false;
} // namespace

// Passes args to the script as raw doubles in a file and expects one double back for each, in the
// same order. On failure it returns false with *error set and leaves the ready flag as it was.
bool scipy_prepare(const std::string &python, const std::string &script, const std::string &work,
                   const std::vector<double> &args, std::string *version, std::string *error)
{
    const std::string in = work + "/scipy_in.bin", out = work + "/scipy_out.bin",
                      log = work + "/scipy.log";
    {
        // The inner block closes the stream, so the bytes are flushed before the command opens the
        // file.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char *>(args.data()),
                static_cast<std::streamsize>(args.size() * sizeof(double)));
    }
    const std::string cmd = "'" + python + "' '" + script + "' '" + in + "' '" + out + "' > '" + log + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        *error = "command failed: " + cmd;
        return false;
    }
    std::vector<double> res(args.size());
    std::ifstream f(out, std::ios::binary);
    f.read(reinterpret_cast<char *>(res.data()), static_cast<std::streamsize>(res.size() * sizeof(double)));
    // Reading fewer bytes than requested sets the fail bit; three arguments need 24 bytes.
    if (!f) {
        *error = "short output in " + out;
        return false;
    }
    // Keying by bits keeps 0.0 and -0.0 apart and lets a NaN argument be found, which comparison
    // of doubles would not.
    for (std::size_t i = 0; i < args.size(); ++i)
        g_scipy[std::bit_cast<std::uint64_t>(args[i])] = res[i];
    // The script's output went to the log, and its first line is taken as the version.
    std::ifstream v(log);
    std::getline(v, *version);
    g_scipy_ready = true;
    return true;
}

bool scipy_ready() { return g_scipy_ready; }

double scipy_ndtri_exp(double log_p)
{
    const auto it = g_scipy.find(std::bit_cast<std::uint64_t>(log_p));
    // find leaves the map unchanged, where operator[] would insert a missing key and so write
    // while other threads read. An argument that was not prepared gives NaN.
    return it == g_scipy.end() ? kNaN : it->second;
}

double gsl_erf(double x) { return gsl_sf_erf(x); }
double gsl_erfc(double x) { return gsl_sf_erfc(x); }
double gsl_cdf(double x) { return gsl_cdf_ugaussian_P(x); }
double gsl_sf(double x) { return gsl_cdf_ugaussian_Q(x); }
double gsl_quantile(double p) { return gsl_cdf_ugaussian_Pinv(p); }
// Phi(x) is erfc(-x / sqrt 2) / 2, so halving becomes subtracting ln 2: at x = 0, 0 - 0.6931.
double gsl_log_cdf(double x) { return gsl_sf_log_erfc(-x / kSqrt2) - kLn2; }
// The hazard is density over upper tail, the reciprocal of the Mills ratio.
double gsl_mills(double x) { return 1.0 / gsl_sf_hazard(x); }

} // namespace vrqpeer

namespace vrqacc {
namespace {

using namespace vrqpeer;

template <double (*F)(double)>
double one(const Point &p)
{
    return F(p.a);
}

template <double (*F)(double, double)>
double two(const Point &p)
{
    return F(p.a, p.b);
}

// Phi(a) - Phi(b) from a peer's Phi and 1 - Phi, with the same choice of
// tails as nd_cdf_diff: the upper tails when both are positive.
template <double (*Cdf)(double), double (*Sf)(double)>
double diff(const Point &p)
{
    // For a = 10, b = 9 both lower tails round to 1 and would cancel to 0; the upper tails give
    // about 1.1e-19. The order is swapped there so that the sign stays that of Phi(a) - Phi(b).
    return p.a > 0 && p.b > 0 ? Sf(p.b) - Sf(p.a) : Cdf(p.a) - Cdf(p.b);
}

} // namespace

std::vector<Contender> peer_contenders(Family f)
{
    switch (f) {
    case Family::Erf:
        return {{"glibc", one<glibc_erf>}, {"Boost", one<boost_erf>},
                {"Boost (no promotion)", one<boost_erf_np>}, {"GSL", one<gsl_erf>}};
    case Family::Erfc:
        return {{"glibc", one<glibc_erfc>}, {"Boost", one<boost_erfc>},
                {"Boost (no promotion)", one<boost_erfc_np>}, {"GSL", one<gsl_erfc>}};
    case Family::Cdf:
        return {{"glibc", one<glibc_cdf>}, {"Boost", one<boost_cdf>},
                {"Boost (no promotion)", one<boost_cdf_np>}, {"R", one<r_cdf>},
                {"GSL", one<gsl_cdf>}};
    case Family::Quantile:
        return {{"Boost", one<boost_quantile>}, {"Boost (no promotion)", one<boost_quantile_np>},
                {"R", one<r_quantile>}, {"GSL", one<gsl_quantile>}};
    case Family::LogCdf:
        return {{"glibc", one<glibc_log_cdf>}, {"R", one<r_log_cdf>}, {"GSL", one<gsl_log_cdf>}};
    case Family::Mills: return {{"R", one<r_mills>}, {"GSL", one<gsl_mills>}};
    case Family::IgCdf:
        return {{"Boost", two<boost_ig_cdf>}, {"Boost (no promotion)", two<boost_ig_cdf_np>}};
    case Family::CdfDiff:
        return {{"glibc", diff<glibc_cdf, glibc_sf>}, {"Boost", diff<boost_cdf, boost_sf>},
                {"Boost (no promotion)", diff<boost_cdf_np, boost_sf_np>}, {"R", diff<r_cdf, r_sf>},
                {"GSL", diff<gsl_cdf, gsl_sf>}};
    case Family::MixQuantile: return {};
    case Family::QuantileLog:
        // Tested at each call, so a list built before scipy_prepare succeeds has R alone.
        if (scipy_ready())
            return {{"SciPy", one<scipy_ndtri_exp>}, {"R", one<r_quantile_log>}};
        return {{"R", one<r_quantile_log>}};
    case Family::Pdf: return {{"R", one<r_pdf>}};
    case Family::LogPdf: return {{"R", one<r_log_pdf>}};
    }
    return {};
}

// The formulas are quoted by hand, so a change to a wrapper above needs the same change here.
std::string peer_notes(Family f)
{
    switch (f) {
    case Family::Erf: return "glibc `erf`, Boost `erf`, GSL `gsl_sf_erf`.";
    case Family::Erfc: return "glibc `erfc`, Boost `erfc`, GSL `gsl_sf_erfc`.";
    case Family::Cdf:
        return "glibc: `0.5 * erfc(-x / sqrt 2)` (glibc has no Φ); Boost `cdf(normal, x)`; "
                "R `pnorm5(x, 0, 1, 1, 0)`; GSL `gsl_cdf_ugaussian_P`.";
    case Family::Quantile:
        return "Boost `quantile(normal, p)`; R `qnorm5(p, 0, 1, 1, 0)`; GSL "
                "`gsl_cdf_ugaussian_Pinv`. glibc has no quantile.";
    case Family::LogCdf:
        return "glibc: `log(0.5 * erfc(-x / sqrt 2))` for x ≤ 0, `log1p(-0.5 * erfc(x / sqrt 2))` "
                "above (a recipe: glibc has no log Φ); R `pnorm5(x, 0, 1, 1, 1)` (log_p); GSL "
                "`gsl_sf_log_erfc(-x / sqrt 2) - ln 2`. Boost has no log Φ.";
    case Family::Mills:
        return "R: `exp(pnorm5(x, 0, 1, 0, 1) - dnorm4(x, 0, 1, 1))` (upper tail and density "
                "on the log scale); GSL: `1 / gsl_sf_hazard(x)`.";
    case Family::IgCdf:
        return "Boost `cdf(inverse_gaussian(1, b), a)` (mean 1, shape b). R's math library and "
                "GSL have no inverse Gaussian.";
    case Family::CdfDiff:
        return "Each peer's Φ and 1 − Φ with the same choice of tails as `nd_cdf_diff`: "
                "(1 − Φ(b)) − (1 − Φ(a)) when a and b are positive, Φ(a) − Φ(b) otherwise "
                "(glibc through `0.5 * erfc(∓x / sqrt 2)`, Boost `cdf` and `cdf(complement)`, "
                "R `pnorm5` with lower_tail 1 and 0, GSL `gsl_cdf_ugaussian_P` and `_Q`). "
                "None has a difference function; all receive a and b, `nd_cdf_diff` also "
                "h = a − b (exact for these pairs).";
    case Family::MixQuantile: return "No peer has a normal-mixture quantile.";
    case Family::QuantileLog:
        return "SciPy `scipy.special.ndtri_exp(L)` (Debian's python3-scipy, all points of a "
               "domain in one call); R `qnorm5(L, 0, 1, 1, 1)` (log_p). glibc, Boost and GSL "
               "have no quantile from log p.";
    case Family::Pdf: return "R `dnorm4(x, 0, 1, 0)`. glibc has no density.";
    case Family::LogPdf: return "R `dnorm4(x, 0, 1, 1)` (give_log).";
    }
    return {};
}

} // namespace vrqacc

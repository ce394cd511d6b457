// The peers' functions and the report's peer columns (see peers.h).
#include "peers.h"

// Rmath.h reads this macro to declare R's math functions for a program that runs outside R, so it
// has to be set before the include. The #undef keeps it out of the headers that follow.
#define MATHLIB_STANDALONE 1
#include <Rmath.h>
#undef MATHLIB_STANDALONE

#include <boost/math/distributions/inverse_gaussian.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_erf.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace vrqpeer {
namespace {

// Stands for "no answer" in two places: a Boost call that threw, and a SciPy lookup with no stored
// result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Rounding in a product or quotient with this constant moves the argument slightly, and a far
// normal tail magnifies that by about x squared. At x = 30 the relative change is some 900 times
// larger, so the recipes' errors include it beside the peer's own.
constexpr double kSqrt2 = 1.4142135623730951; // double nearest sqrt 2
constexpr double kLn2 = 0.6931471805599453;   // double nearest ln 2

using NoPromote = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
// Default construction gives mean 0 and standard deviation 1. Both objects are const and shared by
// the Boost wrappers below, which differ only in whether double is promoted to long double.
const boost::math::normal_distribution<double> kNormal;
const boost::math::normal_distribution<double, NoPromote> kNormalNp;

// Runs a Boost call; an error Boost reports by throwing gives NaN.
template <class F>
double guarded(F f)
{
    // The call has to happen inside this try, which is why callers pass a lambda and not a value.
    // Infinite results end here too: erf_inv(1) raises an overflow error under the default policy
    // and so counts as NaN.
    try {
        return f();
    } catch (...) {
        return kNaN;
    }
}

// GSL reports underflow through its error handler, which aborts by default.
const bool kGslHandlerOff = [] {
    // Runs during static initialization, so the process-wide handler is already off when main
    // starts. GSL calls then return their value after an error and the measurement goes on.
    gsl_set_error_handler_off();
    return true;
}();

} // namespace

double glibc_erf(double x) { return std::erf(x); }
double glibc_erfc(double x) { return std::erfc(x); }
// Goes through erfc and not 0.5 * (1 + erf), which would cancel for negative x. At x = -10 this
// gives about 7.6e-24, where 1 + erf would round to 0.
double glibc_cdf(double x) { return 0.5 * std::erfc(-x / kSqrt2); }
double glibc_sf(double x) { return 0.5 * std::erfc(x / kSqrt2); }
double glibc_log_cdf(double x)
{
    // Above 0 the cdf is close to 1 and its log would lose the small part. At x = 10 the cdf
    // rounds to 1 and log gives 0, while log1p(-7.6e-24) keeps -7.6e-24. Far below 0 erfc
    // underflows, so x = -40 gives minus infinity. NaN fails the comparison and passes through
    // log1p.
    return x <= 0 ? std::log(glibc_cdf(x)) : std::log1p(-glibc_sf(x));
}

double boost_erf(double x) { return guarded([x] { return boost::math::erf(x); }); }
double boost_erfc(double x) { return guarded([x] { return boost::math::erfc(x); }); }
double boost_cdf(double x) { return guarded([x] { return cdf(kNormal, x); }); }
// The complement form computes the upper tail directly; 1 - cdf would be 0 once the cdf rounds to
// 1.
double boost_sf(double x) { return guarded([x] { return cdf(complement(kNormal, x)); }); }
double boost_quantile(double p) { return guarded([p] { return quantile(kNormal, p); }); }
double boost_ig_cdf(double a, double b)
{
    // The distribution is built inside the lambda because its constructor checks the shape b and
    // can throw as well, for instance for b = 0. The first parameter is the mean and a is the
    // point of evaluation.
    return guarded([a, b] { return cdf(boost::math::inverse_gaussian_distribution<double>(1.0, b), a); });
}
double boost_erf_inv(double y) { return guarded([y] { return boost::math::erf_inv(y); }); }
double boost_erfc_inv(double y) { return guarded([y] { return boost::math::erfc_inv(y); }); }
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

// The last two arguments of pnorm5 and qnorm5 are lower_tail and log_p: 1, 0 asks for the lower
// tail as a plain probability, 0, 0 for the upper tail.
double r_cdf(double x) { return pnorm5(x, 0.0, 1.0, 1, 0); }
double r_sf(double x) { return pnorm5(x, 0.0, 1.0, 0, 0); }
double r_quantile(double p) { return qnorm5(p, 0.0, 1.0, 1, 0); }
double r_log_cdf(double x) { return pnorm5(x, 0.0, 1.0, 1, 1); }
// Dividing upper tail by density would fail once both underflow. At x = 40 the logs are about
// -804.61 and -800.92, and exp(-3.69) gives 0.025. The price is that absolute rounding errors in
// those large logs become relative errors of the ratio.
double r_mills(double x) { return std::exp(pnorm5(x, 0.0, 1.0, 0, 1) - dnorm4(x, 0.0, 1.0, 1)); }
double r_quantile_log(double log_p) { return qnorm5(log_p, 0.0, 1.0, 1, 1); }
double r_pdf(double x) { return dnorm4(x, 0.0, 1.0, 0); }
double r_log_pdf(double x) { return dnorm4(x, 0.0, 1.0, 1); }

const char *glibc_version()
{
#if defined(__GLIBC__)
    // Reports the library loaded at run time, which can differ from the one whose headers were
    // used to compile.
    return gnu_get_libc_version();
#else
    return "(not glibc)";
#endif
}

// Follows from erfc(x) = 2 (1 - Phi(x sqrt 2)). The upper tail is requested directly, so large x
// keeps its relative accuracy.
double r_erfc(double x) { return 2.0 * pnorm5(x * kSqrt2, 0.0, 1.0, 0, 0); }

namespace {
// SciPy's results per function, (argument bits, result) sorted by the bits;
// written once before the measurement threads start, read-only afterwards.
std::map<std::string, std::vector<std::pair<std::uint64_t, double>>> g_scipy;
} // namespace

// Writes one input file per batch, starts Python once for all of them, then loads the outputs into
// g_scipy. It must finish before peer_contenders or peer_notes is called, since both ask
// scipy_ready whether to include SciPy.
bool scipy_prepare(const std::string &python, const std::string &script, const std::string &work,
                   const std::vector<ScipyBatch> &batches, std::string *version, std::string *error)
{
    const std::string log = work + "/scipy.log";
    std::string cmd = "'" + python + "' '" + script + "'";
    for (const ScipyBatch &b : batches) {
        const std::string in = work + "/scipy_" + b.function + "_in.bin";
        std::ofstream f(in, std::ios::binary);
        // Files hold raw doubles in native byte order, with no header. The stream closes at the
        // end of each pass, so every input is flushed before the command starts.
        f.write(reinterpret_cast<const char *>(b.args.data()),
                static_cast<std::streamsize>(b.args.size() * sizeof(double)));
        cmd += " " + b.function + " '" + in + "' '" + work + "/scipy_" + b.function + "_out.bin'";
    }
    // Standard output and errors share the log, whose first line is later taken as the version.
    // Anything printed ahead of the version would be reported in its place.
    cmd += " > '" + log + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        *error = "command failed: " + cmd;
        return false;
    }
    for (const ScipyBatch &b : batches) {
        const std::string out = work + "/scipy_" + b.function + "_out.bin";
        std::vector<double> res(b.args.size());
        std::ifstream f(out, std::ios::binary);
        f.read(reinterpret_cast<char *>(res.data()), static_cast<std::streamsize>(res.size() * sizeof(double)));
        // A missing file or too few doubles ends here; surplus bytes are not noticed. Functions
        // loaded in earlier passes stay in g_scipy.
        if (!f) {
            *error = "short output in " + out;
            return false;
        }
        auto &v = g_scipy[b.function];
        for (std::size_t i = 0; i < b.args.size(); ++i)
            v.emplace_back(std::bit_cast<std::uint64_t>(b.args[i]), res[i]);
        // The order is that of the unsigned bit patterns, not of the numbers: -1.0 sorts after 1.0
        // because its sign bit is set. scipy_value must search with the same order.
        std::sort(v.begin(), v.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    }
    std::ifstream v(log);
    std::getline(v, *version);
    return true;
}

// The argument becomes a std::string, so a null name from scipy_function must not be passed;
// callers ask only for families that have one. An empty batch that was read still counts as ready.
bool scipy_ready(const std::string &function) { return g_scipy.count(function) != 0; }

double scipy_value(const std::string &function, double x)
{
    // Uses find and not operator[], which could insert an entry while other threads are reading
    // the map.
    const auto it = g_scipy.find(function);
    if (it == g_scipy.end())
        return kNaN;
    // Only the identical double matches: 0.1 + 0.2 does not find a result stored for 0.3, and -0.0
    // and 0.0 are separate keys.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const auto &v = it->second;
    const auto at = std::lower_bound(v.begin(), v.end(), bits,
                                     [](const auto &e, std::uint64_t b) { return e.first < b; });
    // lower_bound stops at the first key not below the one sought, which may be the end or a
    // neighbour, hence both checks.
    return at != v.end() && at->first == bits ? at->second : kNaN;
}

double gsl_erf(double x) { return gsl_sf_erf(x); }
double gsl_erfc(double x) { return gsl_sf_erfc(x); }
double gsl_cdf(double x) { return gsl_cdf_ugaussian_P(x); }
double gsl_sf(double x) { return gsl_cdf_ugaussian_Q(x); }
double gsl_quantile(double p) { return gsl_cdf_ugaussian_Pinv(p); }
// Taking the log inside GSL avoids underflow on the left, so x = -40 stays finite. For large
// positive x, log erfc approaches ln 2 and the subtraction cancels, leaving mostly rounding.
double gsl_log_cdf(double x) { return gsl_sf_log_erfc(-x / kSqrt2) - kLn2; }
// The hazard is density over upper tail, the reciprocal of the Mills ratio.
double gsl_mills(double x) { return 1.0 / gsl_sf_hazard(x); }

} // namespace vrqpeer

namespace vrqacc {
namespace {

using namespace vrqpeer;

// The peer is a template argument, so each instance is an ordinary function of a Point and needs
// no stored state to know what to call.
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
    // With a = 10 and b = 9 both cdfs round to 1 and would differ by 0, while Sf(9) - Sf(10) gives
    // about 1.1e-19. The operands swap because the upper tail falls as x grows.
    return p.a > 0 && p.b > 0 ? Sf(p.b) - Sf(p.a) : Cdf(p.a) - Cdf(p.b);
}

// SciPy's value at the point, computed before the measurement (scipy_prepare).
template <Family F>
double scipy(const Point &p)
{
    return scipy_value(scipy_function(F), p.a);
}

// The peers of a function but SciPy, whose column (where it has one) is
// appended after them, the quantile from log p excepted (SciPy leads there).
std::vector<Contender> listed_peers(Family f);

// The family is a template parameter because scipy<F> must be chosen at compile time;
// peer_contenders turns its run-time value into one of these instances.
template <Family F>
void append_scipy(std::vector<Contender> &list)
{
    if (scipy_ready(scipy_function(F)))
        list.push_back({"SciPy", scipy<F>});
}

} // namespace

const char *scipy_function(Family f)
{
    // These names are also the keys of g_scipy, so a batch's function must be spelled the same way
    // or its column stays absent.
    switch (f) {
    case Family::Erf: return "erf";
    case Family::Erfc: return "erfc";
    case Family::Cdf: return "ndtr";
    case Family::LogCdf: return "log_ndtr";
    case Family::Quantile: return "ndtri";
    case Family::QuantileLog: return "ndtri_exp";
    case Family::Erfinv: return "erfinv";
    case Family::Erfcinv: return "erfcinv";
    default: return nullptr;
    }
}

std::vector<Contender> peer_contenders(Family f)
{
    auto list = listed_peers(f);
    // QuantileLog is left to the default on purpose: listed_peers has already placed its SciPy
    // column first, and a case here would add it twice.
    switch (f) {
    case Family::Erf: append_scipy<Family::Erf>(list); break;
    case Family::Erfc: append_scipy<Family::Erfc>(list); break;
    case Family::Cdf: append_scipy<Family::Cdf>(list); break;
    case Family::LogCdf: append_scipy<Family::LogCdf>(list); break;
    case Family::Quantile: append_scipy<Family::Quantile>(list); break;
    case Family::Erfinv: append_scipy<Family::Erfinv>(list); break;
    case Family::Erfcinv: append_scipy<Family::Erfcinv>(list); break;
    default: break;
    }
    return list;
}

namespace {

std::vector<Contender> listed_peers(Family f)
{
    switch (f) {
    case Family::Erf:
        return {{"glibc", one<glibc_erf>}, {"Boost", one<boost_erf>},
                {"Boost (no promotion)", one<boost_erf_np>}, {"GSL", one<gsl_erf>}};
    case Family::Erfc:
        return {{"glibc", one<glibc_erfc>}, {"Boost", one<boost_erfc>},
                {"Boost (no promotion)", one<boost_erfc_np>}, {"R", one<r_erfc>},
                {"GSL", one<gsl_erfc>}};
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
        // Checked at each call, so the R column comes second when SciPy's results are loaded and
        // stands alone otherwise.
        if (scipy_ready(scipy_function(f)))
            return {{"SciPy", scipy<Family::QuantileLog>}, {"R", one<r_quantile_log>}};
        return {{"R", one<r_quantile_log>}};
    case Family::Pdf: return {{"R", one<r_pdf>}};
    case Family::LogPdf: return {{"R", one<r_log_pdf>}};
    case Family::Erfinv: return {{"Boost", one<boost_erf_inv>}};
    case Family::Erfcinv: return {{"Boost", one<boost_erfc_inv>}};
    }
    // Reached only by a value outside the enumerators listed. With no default in the switch, a
    // compiler can warn when a new family is not handled.
    return {};
}

} // namespace

// The text describes the wrappers and column lists above by hand, so a changed recipe or peer has
// to be changed here too.
std::string peer_notes(Family f)
{
    // The GNU C library took CORE-MATH's correctly rounded erf and erfc in
    // 2025; the glibc measured here (Debian 12's 2.36) has the older ones.
    // The report names the version it ran.
    auto glibc = [](const char *name) {
        return std::string("glibc ") + glibc_version() + " `" + name +
               "` (from before the GNU C library took CORE-MATH's correctly rounded erf and "
               "erfc; not correctly rounded)";
    };
    const std::string scipy = "SciPy `scipy.special.";
    const std::string batch = "` (Debian's python3-scipy, all points of a function in one call)";
    // Brings its own leading space and full stop, so it can be appended to a finished sentence and
    // leaves no trace when SciPy was not run. Call it only for families with a SciPy name.
    auto with_scipy = [&](Family g) {
        return scipy_ready(scipy_function(g)) ? " " + scipy + scipy_function(g) + batch + "." : std::string();
    };
    switch (f) {
    case Family::Erf:
        return glibc("erf") + ", Boost `erf`, GSL `gsl_sf_erf`." + with_scipy(f);
    case Family::Erfc:
        return glibc("erfc") + ", Boost `erfc`, R: `2 * pnorm5(x * sqrt 2, 0, 1, 0, 0)` (the "
               "recipe R documents: its math library has no erfc), GSL `gsl_sf_erfc`." +
               with_scipy(f);
    case Family::Cdf:
        return "glibc: `0.5 * erfc(-x / sqrt 2)` (glibc has no Φ); Boost `cdf(normal, x)`; "
                "R `pnorm5(x, 0, 1, 1, 0)`; GSL `gsl_cdf_ugaussian_P`." + with_scipy(f);
    case Family::Quantile:
        return "Boost `quantile(normal, p)` (Boost's `erfc_inv` scaled by √2); R `qnorm5(p, 0, "
               "1, 1, 0)`; GSL `gsl_cdf_ugaussian_Pinv`. glibc has no quantile." + with_scipy(f);
    case Family::LogCdf:
        return "glibc: `log(0.5 * erfc(-x / sqrt 2))` for x ≤ 0, `log1p(-0.5 * erfc(x / sqrt 2))` "
                "above (a recipe: glibc has no log Φ); R `pnorm5(x, 0, 1, 1, 1)` (log_p); GSL "
                "`gsl_sf_log_erfc(-x / sqrt 2) - ln 2`. Boost has no log Φ." + with_scipy(f);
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
        // SciPy opens the sentence here, matching its leading column, so it ends in a semicolon
        // and with_scipy does not fit.
        return (scipy_ready(scipy_function(f)) ? scipy + "ndtri_exp(L)" + batch + "; " : std::string()) +
               "R `qnorm5(L, 0, 1, 1, 1)` (log_p). glibc, Boost and GSL have no quantile from "
               "log p.";
    case Family::Pdf: return "R `dnorm4(x, 0, 1, 0)`. glibc has no density.";
    case Family::LogPdf: return "R `dnorm4(x, 0, 1, 1)` (give_log).";
    case Family::Erfinv:
        return "Boost `erf_inv(y)`." + with_scipy(f) + " glibc, R and GSL have no inverse of erf.";
    case Family::Erfcinv:
        return "Boost `erfc_inv(y)`." + with_scipy(f) + " glibc, R and GSL have no inverse of erfc.";
    }
    return {};
}

} // namespace vrqacc

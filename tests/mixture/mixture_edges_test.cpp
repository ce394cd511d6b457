// Edge cases of the normal mixture: validation codes and their order,
// ordering by location, the distribution function's limits and failure
// path, the quantile solver's states and tolerance, and the refusals.
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include "mixture/mixture_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using mixtest::bits;
using mixtest::Component;
using mixtest::Record;

// Runs small hand-written mixtures through validation, sorting, evaluation and the quantile solve,
// and compares return codes, record fields and results, often bit for bit. An unvalidated record
// goes through mix_validate first, which on success marks it and, for a quantile request, sorts it
// by location; evaluation or the solver then fills in the logs. Tests that set the status to
// MIX_VALIDATED themselves skip that first step to reach states validation would refuse. The
// solver's results are cross-checked by evaluating a fresh record at the x it reported.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kLn2 = 0.6931471805599453;
constexpr double kLogSqrt2Pi = 0.9189385332046728;
// The spacing of doubles just above 1. Between 0.5 and 1 doubles lie twice as close, so the
// weights built from multiples of it below are exact.
const double kUlp = std::ldexp(1.0, -52);

// ---------------------------------------------------------------- validation

struct ValidationCase {
    const char *name;
    std::vector<double> weights;
    std::vector<double> scales; // empty: all 1
    // With n components and the offending one at index i, the codes in the table are n + i for a
    // weight, 2n + i for a scale and 10n for the sum. A zero weight at index 1 of 3 gives 4, and a
    // negative scale there gives 7.
    int code;
};

// Each row breaks one rule, or sits on its border, except ScaleCheckedBeforeNextWeight, which
// breaks two: the scale at index 0 gives 6 and the weight at index 1 would give 4. Expecting 6
// fixes the order as component by component, not all weights first.
std::vector<ValidationCase> validation_cases()
{
    return {
        {"ZeroWeight", {0.5, 0.0, 0.5}, {}, 4},
        {"RunningSumTooLarge", {0.5, 0.5, 0.5}, {}, 30},
        {"FinalSumTooSmall", {0.2, 0.3, 0.4}, {}, 30},
        {"NegativeScale", {0.3, 0.3, 0.4}, {1, -1, 1}, 7},
        {"WeightAboveOne", {1.2, 0.3, 0.4}, {}, 3},
        {"ScaleCheckedBeforeNextWeight", {0.5, 2.0, 0.5}, {-1, 1, 1}, 6},
        {"NaNWeight", {0.5, kNaN}, {}, 3},
        {"NaNScale", {0.5, 0.5}, {1, kNaN}, 5},
        {"NegativeZeroScalePasses", {0.5, 0.5}, {-0.0, 0.0}, 0},
        {"WeightOfOne", {1.0}, {}, 0},
        // The weight-sum bounds 1 +- 5 * 2^-52 are included; one more
        // rounding step beyond either fails.
        {"SumAtUpperBound", {0.5, 0.5 + 5 * kUlp}, {}, 0},
        {"SumAboveUpperBound", {0.5, 0.5 + 6 * kUlp}, {}, 20},
        {"SumAtLowerBound", {0.5, 0.5 - 5 * kUlp}, {}, 0},
        {"SumBelowLowerBound", {0.5, 0.5 - 5.5 * kUlp}, {}, 20},
    };
}

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ValidationCase &c, std::ostream *os) { *os << c.name; }

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, CodeAndRecord)
{
    const ValidationCase &c = GetParam();
    std::vector<Component> comps;
    for (std::size_t i = 0; i < c.weights.size(); ++i)
        comps.push_back({c.weights[i], 3.0 - static_cast<double>(i), c.scales.empty() ? 1.0 : c.scales[i]});
    // Descending locations: a quantile request reorders them on success only.
    Record r(comps, MIX_QUANTILE);
    EXPECT_EQ(mix_validate(&r.m), c.code);
    if (c.code == 0) {
        EXPECT_EQ(r.m.status, MIX_VALIDATED);
        // The size test comes first because the one-component case has no second location to
        // compare.
        EXPECT_TRUE(r.location.size() < 2 || r.location[0] < r.location[1]);
    } else {
        // A refused record must come back unmarked and in its original order, so sorting may only
        // happen once every check has passed.
        EXPECT_EQ(r.m.status, 0u);
        EXPECT_TRUE(mixtest::same_components(r.components(), comps));
    }
}

// The case name becomes part of the test name, so it must be unique within the table and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Mixture, Validation, ::testing::ValuesIn(validation_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MixtureValidation, CountsOfZeroAndBelowReadNoArray)
{
    // A negative count is reported as ten times itself, -2 as -20. Ten times INT32_MIN does not
    // fit in an int, and there the code stays at INT32_MIN.
    for (const auto &[count, code] : {std::pair{0, MIX_ERR_EMPTY}, {-1, -10}, {-2, -20},
                                      {INT32_MIN, INT32_MIN}}) {
        NormalMixture m{}; // arrays null: reading one would crash
        m.count = count;
        EXPECT_EQ(mix_validate(&m), code) << count;
        // mix_evaluate must hand on the validation code unchanged and stop before it touches the
        // null arrays.
        EXPECT_EQ(mix_evaluate(&m), code) << count;
        EXPECT_EQ(m.status, 0u);
    }
}

// ------------------------------------------------------------------ ordering

TEST(MixtureSort, AscendingWithComponentsKeptTogether)
{
    const std::vector<double> mu = {3, -1, 7, 0.5, -4, 2, 2, -9};
    std::vector<Component> comps;
    // The scale doubles as a tag for the original index: component 3 has location 0.5 and scale 4.
    // After sorting, scale - 1 leads back to the index in mu, which shows that location and scale
    // moved together. The order of the two locations equal to 2 is left open.
    for (std::size_t i = 0; i < mu.size(); ++i)
        comps.push_back({0.125, mu[i], 1.0 + static_cast<double>(i)});
    Record r(comps);
    EXPECT_EQ(mix_sort(&r.m), 0);
    for (std::size_t i = 0; i < mu.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(r.location[i - 1], r.location[i]);
        }
        const std::size_t from = static_cast<std::size_t>(r.scale[i] - 1.0);
        EXPECT_EQ(r.location[i], mu[from]);
    }
}

TEST(MixtureSort, EqualLocationsExchangedOnlyForQuantileRequests)
{
    // The locations tie, while weights and scales differ so that an exchange is visible. The
    // quantile request expects the pair reversed, so replacing the sort by a stable one would fail
    // here; without that request the order must stay as given.
    const std::vector<Component> comps = {{0.25, 1.0, 2.0}, {0.75, 1.0, 3.0}};
    const std::vector<Component> swapped = {comps[1], comps[0]};
    Record quantile(comps, MIX_QUANTILE);
    quantile.m.p = 0.5;
    EXPECT_EQ(mix_validate(&quantile.m), 0);
    EXPECT_TRUE(mixtest::same_components(quantile.components(), swapped));
    Record cdf(comps);
    EXPECT_EQ(mix_validate(&cdf.m), 0);
    EXPECT_TRUE(mixtest::same_components(cdf.components(), comps));
}

// ------------------------------------------------------ distribution function

struct CdfCase {
    const char *name;
    std::vector<Component> comps;
    double x;
    double log_cdf, log_sf, log_pdf; // expected bit for bit
};

std::vector<CdfCase> cdf_cases()
{
    // The log density of a weight 0.5 component of scale zero at its own location, with the floor
    // standing in for the scale. The grouping of the operations matters, because the result is
    // compared bit for bit and another order may round differently.
    const double floor_term = (-kLogSqrt2Pi + vrq_log(0.5)) - vrq_log(MIX_SCALE_FLOOR);
    // Validation still accepts this sum. Far out in a tail F or 1 - F then comes to 1 + 1.1e-15,
    // whose log is positive, so the two clamping cases expect exactly 0 instead.
    const double over = 0.5 + 5 * kUlp; // weights summing to 1 + 5 * 2^-52
    return {
        {"Standard", {{1, 0, 1}}, 0.0, -kLn2, -kLn2, -kLogSqrt2Pi},
        {"TwoIdenticalHalves", {{0.5, 0, 1}, {0.5, 0, 1}}, 0.0, -kLn2, -kLn2, -kLogSqrt2Pi},
        {"ZeroScaleAtItsLocation", {{0.5, 3, 0}, {0.5, 1e6, 1}}, 3.0, -kLn2 + vrq_log(0.5), std::nan(""),
         floor_term},
        {"FarLowerTail", {{1, 0, 1}}, -1e9, MIX_LOG_ZERO, 0.0, MIX_LOG_ZERO},
        {"FarUpperTail", {{1, 0, 1}}, 1e9, 0.0, MIX_LOG_ZERO, MIX_LOG_ZERO},
        {"PlusInfinity", {{0.5, 0, 1}, {0.5, 1, 2}}, kInf, 0.0, MIX_LOG_ZERO, MIX_LOG_ZERO},
        {"MinusInfinity", {{0.5, 0, 1}, {0.5, 1, 2}}, -kInf, MIX_LOG_ZERO, 0.0, MIX_LOG_ZERO},
        {"InfiniteLocation", {{1, kInf, 1}}, 0.0, MIX_LOG_ZERO, 0.0, MIX_LOG_ZERO},
        {"CdfAboveOneClamped", {{0.5, 0, 1}, {over, 0, 1}}, 40.0, 0.0, std::nan(""), std::nan("")},
        {"SfAboveOneClamped", {{0.5, 0, 1}, {over, 0, 1}}, -40.0, std::nan(""), 0.0, std::nan("")},
    };
}

void PrintTo(const CdfCase &c, std::ostream *os) { *os << c.name; }

class DistributionFunction : public ::testing::TestWithParam<CdfCase> {};

// A NaN expectation means "not checked here".
TEST_P(DistributionFunction, ResultsBitForBit)
{
    const CdfCase &c = GetParam();
    Record r(c.comps);
    r.m.x = c.x;
    ASSERT_EQ(mix_evaluate(&r.m), 0);
    const double got[] = {r.m.log_cdf, r.m.log_sf, r.m.log_pdf};
    const double want[] = {c.log_cdf, c.log_sf, c.log_pdf};
    for (int k = 0; k < 3; ++k) {
        if (!std::isnan(want[k])) {
            // Comparing bits also tells +0 from -0, so a clamped result has to be +0.
            EXPECT_EQ(bits(got[k]), bits(want[k])) << "result " << k << ": " << got[k];
        }
    }
    EXPECT_EQ(r.m.state, 0); // the distribution function leaves the solver's fields alone
    EXPECT_EQ(bits(r.m.target), 0u);
}

INSTANTIATE_TEST_SUITE_P(Mixture, DistributionFunction, ::testing::ValuesIn(cdf_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MixtureDistribution, ValidatedRecordIsNotValidatedAgain)
{
    // Weights summing to 1.3 and descending locations: marked validated, the
    // record is evaluated as it stands and the quantile request sorts nothing.
    Record cdf({{0.5, 0, 1}, {0.8, 0, 1}});
    cdf.m.status = MIX_VALIDATED;
    cdf.m.x = 0.0;
    EXPECT_EQ(mix_evaluate(&cdf.m), 0);
    EXPECT_DOUBLE_EQ(cdf.m.log_cdf, vrq_log(0.65)); // F = 1.3 * Phi(0)
    EXPECT_DOUBLE_EQ(cdf.m.log_pdf, vrq_log(1.3) - kLogSqrt2Pi);

    const std::vector<Component> comps = {{0.5, 2, 1}, {0.5, -2, 1}};
    Record q(comps, MIX_QUANTILE);
    q.m.status = MIX_VALIDATED;
    q.m.p = 0.5;
    // The return code is ignored on purpose: with descending locations only the untouched
    // component order is of interest.
    mix_evaluate(&q.m);
    EXPECT_TRUE(mixtest::same_components(q.components(), comps));

    // A sum over no components is a probability of zero, so a validated record with a negative
    // count succeeds with the log-zero value in all three results. The same record with a quantile
    // request is refused instead.
    NormalMixture empty{};
    empty.status = MIX_VALIDATED;
    empty.count = -4;
    EXPECT_EQ(mix_evaluate(&empty), 0);
    for (double v : {empty.log_cdf, empty.log_sf, empty.log_pdf})
        EXPECT_EQ(v, MIX_LOG_ZERO);
}

// A component whose standardised point is NaN fails the evaluation: the
// three results take MIX_FAIL_NAN (bit for bit) and the code is 1.
struct FailCase {
    const char *name;
    std::vector<Component> comps;
    double x;
};

void PrintTo(const FailCase &c, std::ostream *os) { *os << c.name; }

class FailedEvaluation : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailedEvaluation, ResultsHoldTheFailureNaN)
{
    const FailCase &c = GetParam();
    Record r(c.comps);
    r.m.status = MIX_VALIDATED; // also lets a NaN scale through
    r.m.x = c.x;
    EXPECT_EQ(mix_evaluate(&r.m), 1);
    for (double v : {r.m.log_cdf, r.m.log_sf, r.m.log_pdf}) {
        std::uint64_t b;
        // A NaN compares unequal even to itself, so the payload is checked through its bits.
        std::memcpy(&b, &v, sizeof b);
        EXPECT_EQ(b, MIX_FAIL_NAN);
    }
}

// The NaN arises in a different way in each row: from x, a location or a scale directly, from inf
// - inf, or from inf / inf. Where two components are given, the first is sound in the
// NaNSecondLocation row, so one bad component is enough to fail the whole evaluation.
INSTANTIATE_TEST_SUITE_P(
    Mixture, FailedEvaluation,
    ::testing::Values(FailCase{"NaNPoint", {{1, 0, 1}}, kNaN},
                      FailCase{"NaNSecondLocation", {{0.5, 0, 1}, {0.5, kNaN, 1}}, 0.0},
                      FailCase{"InfinityMinusInfinity", {{0.5, 0, 1}, {0.5, kInf, 1}}, kInf},
                      FailCase{"NaNScale", {{1, 0, kNaN}}, 0.0},
                      FailCase{"InfiniteOverInfiniteScale", {{1, 0, kInf}}, kInf}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ quantile solver

struct QuantileCase {
    const char *name;
    std::vector<Component> comps;
    double p;
    int state;
};

// The state depends on where p falls against F at the outermost locations. For the pair at -2 and
// 2, F is about 0.25 at the left one and 0.75 at the right one, so 0.1 is a left-tail case, 0.3 an
// interior one and 0.9 a right-tail one.
std::vector<QuantileCase> quantile_cases()
{
    const std::vector<Component> one = {{1, 10, 2}};
    const std::vector<Component> two = {{0.5, -2, 1}, {0.5, 2, 1}};
    return {
        {"OneAtMedian", one, 0.5, MIX_RIGHT_TAIL}, // F(mu) = 0.5 is not above p
        {"OneBelow", one, 0.3, MIX_LEFT_TAIL},
        {"OneAbove", one, 0.7, MIX_RIGHT_TAIL},
        {"TwoMedian", two, 0.5, MIX_INTERIOR},
        {"TwoInterior", two, 0.3, MIX_INTERIOR},
        {"TwoLeft", two, 0.1, MIX_LEFT_TAIL},
        {"TwoRight", two, 0.9, MIX_RIGHT_TAIL},
        {"TwoFarLeft", two, 1e-12, MIX_LEFT_TAIL},
        {"TwoFarRight", two, 1 - 1e-6, MIX_RIGHT_TAIL},
        {"SubnormalP", two, 5e-320, MIX_LEFT_TAIL},
        {"ZeroScaleAmongOthers", {{0.3, -1, 1}, {0.4, 0, 0}, {0.3, 1, 1}}, 0.45, MIX_INTERIOR},
        // F jumps from about 0.3 to 0.5 within 1e-7 of 0, p lies inside the jump
        {"ZeroScaleQuantileInIt", {{0.3, -1, 1}, {0.4, 0, 0}, {0.3, 1, 1}}, 0.4, MIX_INTERIOR},
    };
}

void PrintTo(const QuantileCase &c, std::ostream *os) { *os << c.name; }

class QuantileSolver : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(QuantileSolver, ConvergesInItsStateWithinTolerance)
{
    const QuantileCase &c = GetParam();
    Record r(c.comps, MIX_QUANTILE);
    r.m.p = c.p;
    // The code is kept and asserted further down, so that a solve that fails to converge still has
    // its state, target and results checked.
    const int ret = mix_evaluate(&r.m);
    EXPECT_EQ(r.m.state, c.state);
    const double x = r.m.x;
    // The right tail is solved on log(1 - F). For p = 1 - 1e-6 the target is about -13.8, whereas
    // log p is about -1e-6, less than the tolerance, and any x far enough to the right would pass.
    if (c.state == MIX_RIGHT_TAIL)
        EXPECT_EQ(bits(r.m.target), bits(nd_log1p(-c.p)));
    else
        EXPECT_EQ(bits(r.m.target), bits(vrq_log(c.p)));
    // The results belong to the record's x.
    Record again(r.components());
    again.m.x = x;
    ASSERT_EQ(mix_log_cdf(&again.m), 0);
    // Equal bits require the last evaluation to be at the reported x. A solver that took one more
    // step without evaluating again would fail here.
    EXPECT_EQ(bits(again.m.log_cdf), bits(r.m.log_cdf));
    EXPECT_EQ(bits(again.m.log_sf), bits(r.m.log_sf));
    EXPECT_EQ(bits(again.m.log_pdf), bits(r.m.log_pdf));
    ASSERT_EQ(ret, 0) << "x = " << x;
    const double got = c.state == MIX_RIGHT_TAIL ? r.m.log_sf : r.m.log_cdf;
    // An absolute tolerance on the log is a relative one on the probability: for p = 1e-12, F may
    // be off by about 1e-17.
    EXPECT_LE(std::fabs(got - r.m.target), 1e-5) << "x = " << x;
}

INSTANTIATE_TEST_SUITE_P(Mixture, QuantileSolver, ::testing::ValuesIn(quantile_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MixtureQuantile, DocumentedAnswers)
{
    Record one({{1, 10, 2}}, MIX_QUANTILE);
    one.m.p = 0.5;
    ASSERT_EQ(mix_evaluate(&one.m), 0);
    EXPECT_EQ(one.m.x, 10.0);
    Record two({{0.5, -2, 1}, {0.5, 2, 1}}, MIX_QUANTILE);
    two.m.p = 0.5;
    ASSERT_EQ(mix_evaluate(&two.m), 0);
    // This bounds x itself and is tighter than the solver's tolerance implies: log F has slope of
    // about 0.108 at 0, so an error of 1e-5 in the log would allow about 9e-5 in x.
    EXPECT_NEAR(two.m.x, 0.0, 1e-5);
}

TEST(MixtureQuantile, EndsWithoutConvergenceWithinItsLimits)
{
    // A trial-point run to the limit of 40 (a component of scale 4.6e-9 puts
    // a step into F), and an inner Newton iteration that leaves its bracket
    // from both ends.  Either way: result 1, x the last point evaluated.
    Record limit({{0.12413144266758926, 4.602966075827236, 1.0},
                  {0.3127391758173204, 3.4110559689595217, 7.648606900577288},
                  {0.5631293815150904, 3.6371163915387825, 4.625488720823949e-09}},
                 MIX_QUANTILE);
    // F climbs from about 0.18 to about 0.74 around the narrow component at 3.637, so this p lies
    // inside the step.
    limit.m.p = 0.3720354647065406;
    Record outside({{0.0007023833405040736, -47.09290840304907, 0.001},
                    {0.9877686735285343, -29.756487054381907, 1},
                    {0.011528943130961637, 1, 1}},
                   MIX_QUANTILE);
    // F stays near 0.0007 on a long plateau right of the first location. This p is reached only
    // about 2.7 scales below the middle location, where F begins to rise.
    outside.m.p = 0.003938177669839837;
    for (Record *r : {&limit, &outside}) {
        // The code is 1 as for a failed evaluation, but here the results are ordinary numbers that
        // belong to x, not the failure NaN.
        EXPECT_EQ(mix_evaluate(&r->m), 1);
        EXPECT_EQ(r->m.state, MIX_INTERIOR);
        Record again(r->components());
        again.m.x = r->m.x;
        ASSERT_EQ(mix_log_cdf(&again.m), 0);
        EXPECT_EQ(bits(again.m.log_cdf), bits(r->m.log_cdf));
    }
}

// ------------------------------------------------------------------ refusals

TEST(MixtureQuantile, RefusesProbabilitiesOutsideTheOpenUnitInterval)
{
    // NaN is in the list because it compares false with everything: a test for p <= 0 or p >= 1
    // alone would let it through.
    for (double p : {0.0, -0.0, 1.0, -0.25, 1.5, kNaN, kInf, -kInf}) {
        Record r({{0.5, 2, 1}, {0.5, -2, 1}}, MIX_QUANTILE);
        r.m.p = p;
        // These values are markers that the solver would overwrite, so finding them unchanged
        // shows that the refusal came before any output was written.
        r.m.x = 123.0;
        r.m.target = 4.0;
        r.m.state = 7;
        r.m.log_cdf = r.m.log_sf = r.m.log_pdf = 5.0;
        EXPECT_EQ(mix_evaluate(&r.m), MIX_ERR_PROBABILITY) << p;
        // Validation has run (sorted, marked); the solve has not.
        EXPECT_EQ(r.m.status, MIX_VALIDATED);
        EXPECT_EQ(r.location[0], -2.0);
        EXPECT_EQ(r.m.x, 123.0);
        EXPECT_EQ(r.m.target, 4.0);
        EXPECT_EQ(r.m.state, 7);
        EXPECT_EQ(r.m.log_cdf, 5.0);
        EXPECT_EQ(r.m.log_sf, 5.0);
        EXPECT_EQ(r.m.log_pdf, 5.0);
    }
}

TEST(MixtureQuantile, RefusesValidatedRecordsWithoutComponents)
{
    for (int count : {0, -1, -5}) {
        NormalMixture m{}; // arrays null: touching one would crash
        m.status = MIX_VALIDATED;
        m.request = MIX_QUANTILE;
        m.count = count;
        // A valid p ensures that the refusal can only come from the count.
        m.p = 0.5;
        m.x = 9.0;
        EXPECT_EQ(mix_evaluate(&m), MIX_ERR_NO_COMPONENTS) << count;
        EXPECT_EQ(m.x, 9.0);
        EXPECT_EQ(m.state, 0);
        // count is checked before p
        m.p = 2.0;
        EXPECT_EQ(mix_quantile(&m), MIX_ERR_NO_COMPONENTS);
    }
}

TEST(MixtureQuantile, FailedEvaluationEndsTheSolve)
{
    // Validation checks weights and scales but lets a NaN location pass, so it first shows up
    // during the solve. The code 1 cannot come from validation, whose codes for two components
    // start at 2.
    Record r({{0.5, kNaN, 1}, {0.5, 1, 1}}, MIX_QUANTILE);
    r.m.p = 0.5;
    EXPECT_EQ(mix_evaluate(&r.m), 1);
    std::uint64_t b;
    std::memcpy(&b, &r.m.log_cdf, sizeof b);
    EXPECT_EQ(b, MIX_FAIL_NAN);
    EXPECT_TRUE(std::isnan(r.m.x)); // the point being evaluated
}

} // namespace

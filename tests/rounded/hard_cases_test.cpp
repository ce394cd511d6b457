// The harvested hard cases of the rounded family (tests/data/rounded/*.hc,
// written by scripts/harvest: the arguments of a deep random run whose
// value lies nearest a rounding boundary): each argument through the public
// entry and both instances of the test build must give the file's
// correctly rounded value, which the MPFR oracle confirms here again.
#include "quantile_log_oracle.h"
#include "rounded_check.h"
#include "support/vectors.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

extern "C" double vrq_test_norm_quantile_log(int path, double L);

namespace {

const vrqtest::Routine kQuantileLog{"vrq_norm_quantile_log", vrq_norm_quantile_log, vrq_test_norm_quantile_log,
                                    vrqtest::norm_quantile_log_rn};

struct HardCaseFile {
    const vrqtest::Routine &routine;
    const char *file;
};

const HardCaseFile kFiles[] = {
    {vrqtest::kPdf, "norm_pdf.hc"},
    {vrqtest::kLogPdf, "norm_log_pdf.hc"},
    {vrqtest::kErf, "erf.hc"},
    {vrqtest::kErfc, "erfc.hc"},
    {vrqtest::kCdf, "norm_cdf.hc"},
    {vrqtest::kLogCdf, "norm_log_cdf.hc"},
    {vrqtest::kQuantile, "norm_quantile.hc"},
    {vrqtest::kErfinv, "erfinv.hc"},
    {vrqtest::kErfcinv, "erfcinv.hc"},
    {kQuantileLog, "norm_quantile_log.hc"},
};

class RoundedHardCases : public ::testing::TestWithParam<HardCaseFile> {};

TEST_P(RoundedHardCases, EveryCaseCorrectlyRounded)
{
    const HardCaseFile &h = GetParam();
    std::ifstream in(vrqtest::data_path(std::string("rounded/") + h.file));
    ASSERT_TRUE(in) << h.file;
    const bool fma = vrq_rounded_cpu_has_fma() != 0;
    long cases = 0, bad = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string xs, rs;
        fields >> xs >> rs;
        const double x = std::strtod(xs.c_str(), nullptr);
        const double want = std::strtod(rs.c_str(), nullptr);
        ++cases;
        ASSERT_TRUE(vrqtest::same(h.routine.oracle(x), want)) << h.file << ": the oracle disagrees at " << xs;
        const double got[3] = {h.routine.entry(x), h.routine.path(0, x), fma ? h.routine.path(1, x) : want};
        for (double g : got) {
            if (!vrqtest::same(g, want)) {
                if (++bad <= 10)
                    ADD_FAILURE() << h.routine.name << "(" << xs << ") gives " << vrqtest::describe(g)
                                  << ", correctly rounded " << rs;
                break;
            }
        }
    }
    EXPECT_NE(cases, 0) << h.file << " holds no case";
    EXPECT_EQ(bad, 0) << h.file;
}

INSTANTIATE_TEST_SUITE_P(Rounded, RoundedHardCases, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<HardCaseFile> &p) {
                             std::string n = p.param.file;
                             return n.substr(0, n.find('.'));
                         });

} // namespace

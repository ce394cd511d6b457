// Checking the rounded family's routines against the MPFR oracle: every
// argument goes through the public entry point and through both instances
// of the test build (with fused multiply-add where the CPU has it, and
// without), and each result must be the correctly rounded value, bit for
// bit (so the instances agree with each other too).
#pragma once

#include <vrqwuerf/rounded.h>

#include "draws.h"
#include "norm_oracle.h"
#include "support/compare.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

extern "C" {
double vrq_test_norm_pdf(int path, double x);
double vrq_test_norm_pdf_accurate(double x);
void vrq_test_norm_pdf_fast(double x, double *hi, double *lo, int *e);
double vrq_test_norm_log_pdf(int path, double x);
double vrq_test_norm_log_pdf_accurate(double x);
void vrq_test_norm_log_pdf_fast(double x, double *s, double *vl);
extern unsigned long long vrq_test_pdf_fast_fails;
extern unsigned long long vrq_test_pdf_accurate_fails;
extern unsigned long long vrq_test_log_pdf_fast_fails;
double vrq_test_erf(int path, double x);
double vrq_test_erf_accurate(double x);
void vrq_test_erf_fast(double x, double *hi, double *lo);
void vrq_test_erf_fast1(double x, double *hi, double *lo);
extern unsigned long long vrq_test_erf_fast1_fails;
extern unsigned long long vrq_test_erf_fast_fails;
extern unsigned long long vrq_test_erf_accurate_fails;
double vrq_test_erfc(int path, double x);
double vrq_test_norm_cdf(int path, double x);
double vrq_test_norm_sf(int path, double x);
double vrq_test_erfc_accurate(double x);
double vrq_test_norm_cdf_accurate(double x);
void vrq_test_erfc_fast(int level, int cdf, double x, double *hi, double *lo, int *e, double *eps);
extern unsigned long long vrq_test_erfc_fast1_fails;
void vrq_test_erfc_central(int cdf, int complement, double x, double *hi, double *lo, double *eps);
extern unsigned long long vrq_test_erfc_central_fails;
extern unsigned long long vrq_test_erfc_fast_fails;
extern unsigned long long vrq_test_erfc_accurate_fails;
double vrq_test_norm_log_cdf(int path, double x);
double vrq_test_norm_log_sf(int path, double x);
double vrq_test_norm_log_cdf_accurate(double x, int *inconclusive);
void vrq_test_norm_log_cdf_fast(int level, double x, double *hi, double *lo, int *e, double *err, int *relative);
double vrq_test_norm_log_cdf_parts(const double *parts, int n, int *inconclusive);
void vrq_test_norm_log_cdf_fast_parts(int level, double x0, double x1, double *hi, double *lo, int *e, double *err,
                                      int *relative);
extern unsigned long long vrq_test_log_cdf_fast1_fails;
extern unsigned long long vrq_test_log_cdf_fast_fails;
extern unsigned long long vrq_test_log_cdf_accurate_fails;
double vrq_test_norm_quantile(int path, double p);
double vrq_test_norm_isf(int path, double q);
double vrq_test_erfinv(int path, double y);
double vrq_test_erfcinv(int path, double y);
double vrq_test_norm_quantile_accurate(double p, int k);
double vrq_test_inverse_accurate(int kind, double y, double c);
int vrq_test_norm_quantile_dd(int level, double p, double *zh, double *zl, double *eps);
extern unsigned long long vrq_test_inverse_fast1_fails;
extern unsigned long long vrq_test_inverse_fast_fails;
extern unsigned long long vrq_test_inverse_undecided;
extern unsigned long long vrq_test_inverse_not_converged;
int vrq_rounded_cpu_has_fma(void);
int vrq_rounded_uses_fma(void);
}

namespace vrqtest {

struct Routine {
    const char *name;
    double (*entry)(double);
    double (*path)(int, double);
    double (*oracle)(double);
};

inline const Routine kPdf{"vrq_norm_pdf", vrq_norm_pdf, vrq_test_norm_pdf, norm_pdf_rn};
inline const Routine kLogPdf{"vrq_norm_log_pdf", vrq_norm_log_pdf, vrq_test_norm_log_pdf, norm_log_pdf_rn};
inline const Routine kErf{"vrq_erf", vrq_erf, vrq_test_erf, erf_rn};
inline const Routine kErfc{"vrq_erfc", vrq_erfc, vrq_test_erfc, erfc_rn};
inline const Routine kCdf{"vrq_norm_cdf", vrq_norm_cdf, vrq_test_norm_cdf, norm_cdf_rn};
inline double norm_sf_rn(double x) { return norm_cdf_rn(-x); }
inline const Routine kSf{"vrq_norm_sf", vrq_norm_sf, vrq_test_norm_sf, norm_sf_rn};
inline const Routine kLogCdf{"vrq_norm_log_cdf", vrq_norm_log_cdf, vrq_test_norm_log_cdf, norm_log_cdf_rn};
inline double norm_log_sf_rn(double x) { return norm_log_cdf_rn(-x); }
inline const Routine kLogSf{"vrq_norm_log_sf", vrq_norm_log_sf, vrq_test_norm_log_sf, norm_log_sf_rn};
inline const Routine kQuantile{"vrq_norm_quantile", vrq_norm_quantile, vrq_test_norm_quantile, norm_quantile_rn};
inline double norm_isf_rn(double q) { return q == 0.5 ? 0.0 : -norm_quantile_rn(q); }
inline const Routine kIsf{"vrq_norm_isf", vrq_norm_isf, vrq_test_norm_isf, norm_isf_rn};
inline const Routine kErfinv{"vrq_erfinv", vrq_erfinv, vrq_test_erfinv, erfinv_rn};
inline const Routine kErfcinv{"vrq_erfcinv", vrq_erfcinv, vrq_test_erfcinv, erfcinv_rn};

// Counts arguments and misrounded results (any path), reporting the first few.
struct Checker {
    const Routine &r;
    const char *set;
    bool fma = vrq_rounded_cpu_has_fma() != 0;
    long args = 0, bad = 0;

    Checker(const Routine &routine, const char *set_name) : r(routine), set(set_name) {}

    void operator()(double x)
    {
        ++args;
        const double want = r.oracle(x);
        const double got[3] = {r.entry(x), r.path(0, x), fma ? r.path(1, x) : want};
        static const char *const kPath[3] = {"entry", "without FMA", "with FMA"};
        for (int i = 0; i < 3; ++i) {
            if (!same(want, got[i])) {
                if (++bad <= 10)
                    ADD_FAILURE() << r.name << " (" << kPath[i] << ", " << set << "): x = " << describe(x)
                                  << " gives " << describe(got[i]) << ", correctly rounded " << describe(want);
                break;
            }
        }
    }

    // Prints the count and expects no misrounded result.
    void finish() const
    {
        std::cout << "[ info     ] " << r.name << ", " << set << ": " << args << " arguments ("
                  << (fma ? "entry and both instances" : "entry and the instance without FMA") << "), " << bad
                  << " misrounded\n";
        EXPECT_EQ(bad, 0) << r.name << ", " << set;
    }
};

// A sweep of a routine with two fast levels: part p drawn from Rng(seed +
// p) through a Checker; after each part the failures of the rounding tests
// of the first level (fast1_fails) and of the last fast level (fast_fails,
// printed as fast_level) in its calls, at the end the total count; the
// accurate path's rounding test (accurate_fails) must never have failed.
inline void sweep_two_levels(const Routine &routine, const std::vector<SweepPart> &parts, std::uint64_t seed,
                             const unsigned long long &fast1_fails, const unsigned long long &fast_fails,
                             const char *fast_level, const unsigned long long &accurate_fails)
{
    long total = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        Rng r(seed + p);
        Checker c(routine, parts[p].name);
        const unsigned long long before = fast_fails, before1 = fast1_fails;
        const long n = sweep_count(parts[p].n);
        for (long i = 0; i < n; ++i)
            c(parts[p].gen(r));
        c.finish();
        std::cout << "[ info     ]   rounding tests failed: first level " << (fast1_fails - before1) << ", "
                  << fast_level << " " << (fast_fails - before) << " times in " << (c.fma ? 2 * n : n)
                  << " calls\n";
        total += n;
    }
    std::cout << "[ info     ] " << routine.name << ": " << total << " arguments in all\n";
    EXPECT_EQ(accurate_fails, 0u) << "the accurate path's rounding test failed";
}

} // namespace vrqtest

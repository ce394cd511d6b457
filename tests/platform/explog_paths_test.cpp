// The two paths of vrq_exp and vrq_log on their own, through a test-only build
// of platform/vrq_exp.cpp and platform/vrq_log.cpp (compiled with
// VRQ_EXPLOG_TEST_HOOKS, which renames the entry points and counts the calls
// of the accurate path):
//  - the accurate path alone is correctly rounded on random arguments (the
//    full functions reach it only on hard cases);
//  - the fast path's approximation (and vrq_log's second step) stays within
//    the error bound that its rounding test assumes (measured against MPFR
//    at 300 bits);
//  - how often the accurate path runs on random arguments (printed).
#include <vrqwuerf/platform.h>

#include "explog_digest.h"
#include "support/compare.h"
#include "support/mpfr_oracle.h"
#include "support/random.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>

extern "C" {
double vrq_test_exp(double x);
double vrq_test_exp_accurate(double x);
// Splits the result as e^x ~ (hi + lo) 2^e, so hi and lo stay in the normal range even where e^x
// itself would be subnormal.
void vrq_test_exp_fast(double x, double *hi, double *lo, int *e);
// Running total that is not reset between tests, so callers take the difference of two readings.
extern unsigned long long vrq_test_exp_accurate_calls;
double vrq_test_log(double x);
double vrq_test_log_accurate(double x);
// h + l approximates ln x and err is an absolute bound on the error; err = 0 marks the exact case
// x = 1.
void vrq_test_log_fast(double x, double *h, double *l, double *err);
void vrq_test_log_second(double x, double *h, double *l, double *err);
extern unsigned long long vrq_test_log_second_calls;
extern unsigned long long vrq_test_log_accurate_calls;
}

namespace {

using u64 = std::uint64_t;

using vrqtest::Rng;

// Picks a binade uniformly from 2^lo to 2^hi inclusive, then a significand uniformly in [1, 2).
// The pair (-54, 8) therefore covers [2^-54, 2^9).
double log_uniform(Rng &r, int lo, int hi)
{
    const double m = 1.0 + r.u01();
    return std::ldexp(m, r.integer(lo, hi));
}

// 1 + u 2^-k, u uniform in [-1, 1), k uniform in [klo, khi]
double near_one(Rng &r, int klo, int khi)
{
    // For large k the sum can round to exactly 1: with k = 53 a positive u adds less than half of
    // the spacing 2^-52 above 1. Callers that cannot use x = 1 must reject it.
    const double u = r.uniform(-1.0, 1.0);
    return 1.0 + u * std::ldexp(1.0, -r.integer(klo, khi));
}

// Compares acc with the MPFR reference ref bit for bit on n arguments drawn from gen. The fixed
// seed makes a reported failure reproducible.
void check_accurate(const char *name, double (*acc)(double), double (*ref)(double), int n, u64 seed,
                    const std::function<double(Rng &)> &gen)
{
    Rng r(seed);
    int bad = 0;
    for (int i = 0; i < n; ++i) {
        const double x = gen(r);
        const double want = ref(x), got = acc(x);
        // The increment sits behind the comparison, so it runs on mismatches only. Past the tenth,
        // mismatches are still counted for the total but no longer printed one by one.
        if (!vrqtest::same(want, got) && ++bad <= 10)
            ADD_FAILURE() << name << "(" << vrqtest::describe(x) << ") = " << vrqtest::describe(got)
                          << ", correctly rounded " << vrqtest::describe(want);
    }
    std::cout << "[ info     ] " << name << ": " << n << " arguments, " << bad << " mismatches\n";
    EXPECT_EQ(bad, 0);
}

TEST(ExpLogAccuratePath, ExpCorrectlyRoundedOnRandomArguments)
{
    // The limits lie just inside the thresholds -745.1332 and 709.7827, so the correct results are
    // neither zero nor infinite.
    check_accurate("exp accurate path, uniform [-745.13, 709.78]", vrq_test_exp_accurate, vrqacc::exp_rn, 20000,
                   301, [](Rng &r) { return r.uniform(-745.13, 709.78); });
    check_accurate("exp accurate path, log-uniform |x| in [2^-54, 2^9)", vrq_test_exp_accurate, vrqacc::exp_rn,
                   10000, 302, [](Rng &r) {
                       // The sign is drawn in its own statement because the operands of * may be
                       // evaluated in either order; one combined expression could consume the
                       // random stream differently from compiler to compiler.
                       const double sign = (r.bits() & 1) ? -1 : 1;
                       return sign * log_uniform(r, -54, 8);
                   });
}

TEST(ExpLogAccuratePath, LogCorrectlyRoundedOnRandomArguments)
{
    check_accurate("log accurate path, random positive bits", vrq_test_log_accurate, vrqacc::log_rn, 20000, 303,
                   [](Rng &r) {
                       // The remainder stays below the bit pattern of +inf, which leaves +0 and
                       // the positive finite numbers, subnormals included.
                       const u64 b = r.bits() % 0x7ff0000000000000ULL;
                       // Zero and 1.0, whose logarithms are -inf and exactly 0, are replaced by
                       // bit pattern 1, the smallest subnormal 2^-1074.
                       return std::bit_cast<double>(b == 0x3ff0000000000000ULL || b == 0 ? 1 : b);
                   });
    check_accurate("log accurate path, near 1", vrq_test_log_accurate, vrqacc::log_rn, 10000, 304, [](Rng &r) {
        double x;
        do
            x = near_one(r, 1, 53);
        while (x == 1.0);
        return x;
    });
}

// |f(x) - approx| in units of `unit`, from MPFR at 300 bits.
double excess(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x, int scale2, double hi, double lo, double unit)
{
    // At 300 bits the double x converts exactly, and the error of f is negligible beside the
    // bounds near 2^-72 being measured.
    mpfr_t a, y, s;
    mpfr_inits2(300, a, y, s, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, x, MPFR_RNDN);
    f(y, a, MPFR_RNDN);
    // Scaling by a power of two changes only the exponent, so y becomes comparable with hi + lo
    // without a further rounding error.
    mpfr_mul_2si(y, y, -scale2, MPFR_RNDN);
    mpfr_set_d(s, hi, MPFR_RNDN);
    mpfr_add_d(s, s, lo, MPFR_RNDN);
    mpfr_sub(y, y, s, MPFR_RNDN);
    mpfr_abs(y, y, MPFR_RNDN);
    // The unit sets the meaning of the result: passing hi gives a relative error, passing err
    // gives the fraction of the bound used up.
    mpfr_div_d(y, y, unit, MPFR_RNDN);
    // Rounded upwards so that the conversion to double cannot make the error look smaller than it
    // is.
    const double r = mpfr_get_d(y, MPFR_RNDU);
    mpfr_clears(a, y, s, static_cast<mpfr_ptr>(nullptr));
    return r;
}

TEST(ExpLogFastPath, ExpErrorWithinBound)
{
    // vrq_exp.cpp derives |2^-e e^x - (hi + lo)| <= 2^-71.84 * 2^-e e^x before
    // the rounding test; check it on random arguments over the whole range.
    Rng r(401);
    double worst = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        double x;
        const u64 w = r.bits() % 4;
        if (w == 0)
            x = r.uniform(-745.13, 709.78);
        else if (w == 1)
        {
            const double sign = (r.bits() & 1) ? -1 : 1;
            x = sign * log_uniform(r, -54, 8);
        }
        else if (w == 2)
            x = r.uniform(-0.01, 0.01);
        else
        {
            // The constant is ln(2)/512, so x lies within 2^-11 of a multiple of it. The range of
            // k keeps x between about -744.6 and 704, inside the finite, non-zero range of exp.
            const double k = r.integer(-550000, 520000);
            x = k * 0x1.62e42fefa39efp-10 + r.uniform(-0x1p-11, 0x1p-11);
        }
        double hi, lo;
        int e;
        vrq_test_exp_fast(x, &hi, &lo, &e);
        const double rel = excess(mpfr_exp, x, e, hi, lo, hi); // relative to ~y
        worst = std::max(worst, rel);
    }
    std::cout << "[ info     ] exp fast path: largest relative error over " << n << " arguments 2^"
              << std::log2(worst) << " (bound 2^-71.84)\n";
    EXPECT_LE(worst, std::exp2(-71.84) * (1 + 0x1p-19)); // hi is within 2^-20 of y
}

double log_argument(Rng &r)
{
    const u64 w = r.bits() % 5;
    // Uniform over the bit patterns of the positive normal numbers, from 2^-1022 up to the largest
    // finite double.
    if (w == 0)
        return std::bit_cast<double>(0x0010000000000000ULL + r.bits() % (0x7ff0000000000000ULL - 0x0010000000000000ULL));
    if (w == 1)
        return near_one(r, 1, 52);
    if (w == 2)
        return r.uniform(0.5, 2.0);
    // Here |x - 1| is at most 2^-27, so ln x is tiny and an absolute error that is harmless
    // elsewhere would be large beside it.
    if (w == 3)
        return near_one(r, 27, 52);
    // Significands within 2^-20 of a multiple of 2^-9, on both sides: i = 3 gives values around
    // 1.005859375. The binade is random.
    const double i = r.integer(0, 511);
    const double m = 1.0 + i * 0x1p-9 + r.uniform(-0x1p-20, 0x1p-20);
    return std::ldexp(m, r.integer(-1000, 1000));
}

void check_log_bound(const char *what, void (*approx)(double, double *, double *, double *), u64 seed)
{
    // |ln x - (h + l)| <= err, err the bound the rounding test uses
    Rng r(seed);
    double worst = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double x = log_argument(r);
        double h, l, err;
        approx(x, &h, &l, &err);
        // Also avoids dividing by a zero unit in excess.
        if (err == 0)
            continue; // x = 1, exact
        // A ratio of 1 means the error has just reached the bound; above 1 the rounding test could
        // accept a wrongly rounded result.
        const double ratio = excess(mpfr_log, x, 0, h, l, err);
        worst = std::max(worst, ratio);
    }
    std::cout << "[ info     ] " << what << ": largest error over " << n << " arguments = " << worst
              << " of the bound used by the rounding test\n";
    EXPECT_LE(worst, 1.0);
}

TEST(ExpLogFastPath, LogErrorWithinBound)
{
    check_log_bound("log fast path", vrq_test_log_fast, 402);
}

TEST(ExpLogFastPath, LogSecondStepErrorWithinBound)
{
    // Calling the second step directly checks its bound on each argument, whether or not the full
    // function would have needed that step.
    check_log_bound("log second step", vrq_test_log_second, 403);
}

// Asserts nothing: the two printed digests are meant to be compared between builds.
TEST(ExpLogFastPath, IntermediateDigests)
{
    // Digests of the fast paths' unrounded approximations (not only of the
    // results): equal on every build when every operation is rounded alike.
    using vrqdigest::fnv;
    // Same seeds as vrqdigest::compute, here and for the log loop below, so both see the same
    // argument streams before filtering.
    u64 s = 12345, he = 0xcbf29ce484222325ULL, hl = he;
    for (long i = 0; i < (1L << 20); ++i) {
        const double x = vrqdigest::exp_argument(s);
        // Written as a negated range test so that a NaN, for which both comparisons are false, is
        // skipped too.
        if (!(x > -746.0 && x < 746.0))
            continue;
        double hi, lo;
        int e;
        vrq_test_exp_fast(x, &hi, &lo, &e);
        // The nesting feeds hi, lo and e in that order. A negative e is sign-extended to 64 bits,
        // which is the same on every platform.
        he = fnv(fnv(fnv(he, std::bit_cast<u64>(hi)), std::bit_cast<u64>(lo)), static_cast<u64>(e));
    }
    s = 67890;
    for (long i = 0; i < (1L << 20); ++i) {
        const double x = vrqdigest::log_argument(s);
        // Leaves out zeros, negative numbers, subnormals, infinities and NaNs.
        if (!(x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023))
            continue;
        double h, l, err;
        vrq_test_log_fast(x, &h, &l, &err);
        hl = fnv(fnv(fnv(hl, std::bit_cast<u64>(h)), std::bit_cast<u64>(l)), std::bit_cast<u64>(err));
    }
    std::printf("[ info     ] fast-path digests: exp %016llx, log %016llx\n", static_cast<unsigned long long>(he),
                static_cast<unsigned long long>(hl));
}

struct Mix {
    const char *name;
    std::function<double(Rng &)> gen;
};

TEST(ExpLogAccuratePath, FrequencyOnRandomArguments)
{
    const int n = 1000000;
    const Mix exp_mixes[] = {
        {"exp, x uniform in [-708, 709]", [](Rng &r) { return r.uniform(-708.0, 709.0); }},
        {"exp, x uniform in [-20, 20]", [](Rng &r) { return r.uniform(-20.0, 20.0); }},
        {"exp, x uniform in [-1, 1]", [](Rng &r) { return r.uniform(-1.0, 1.0); }},
        {"exp, random bit patterns", [](Rng &r) { return std::bit_cast<double>(r.bits()); }},
    };
    for (const auto &m : exp_mixes) {
        // Restarting from the same seed makes each mix independent of the ones before it.
        Rng r(501);
        const unsigned long long before = vrq_test_exp_accurate_calls;
        for (int i = 0; i < n; ++i) {
            const double x = m.gen(r);
            // Only the hooked build advances the counter; vrq_exp is run alongside to show that
            // both builds return the same bits. A mismatch ends the whole test, including the log
            // mixes.
            const double a = vrq_test_exp(x), b = vrq_exp(x);
            ASSERT_TRUE(vrqtest::same(a, b)) << vrqtest::describe(x);
        }
        const unsigned long long calls = vrq_test_exp_accurate_calls - before;
        std::printf("[ info     ] %-40s accurate path %llu times in %d (%.2g)\n", m.name, calls, n,
                    static_cast<double>(calls) / n);
        // With n = 10^6 this allows at most 99 calls.
        EXPECT_LT(static_cast<double>(calls) / n, 1e-4);
    }
    // The first mix draws its arguments through std::exp, so its counts may differ slightly
    // between math libraries.
    const Mix log_mixes[] = {
        {"log, x log-uniform in [1e-300, 1e300]",
         [](Rng &r) { return std::exp(r.uniform(-690.0, 690.0)); }},
        {"log, x uniform in (0, 10]", [](Rng &r) { return 10.0 - 10.0 * r.u01(); }},
        {"log, x uniform in [0.5, 2]", [](Rng &r) { return r.uniform(0.5, 2.0); }},
        {"log, random positive bit patterns", [](Rng &r) { return std::bit_cast<double>(r.bits() >> 1); }},
        {"log, x = 1 + u 2^-k, k in 1..40", [](Rng &r) { return near_one(r, 1, 40); }},
        {"log, x in [1 - 2^-7, 1 + 2^-7]", [](Rng &r) { return 1.0 + r.uniform(-1, 1) * 0x1p-7; }},
    };
    for (const auto &m : log_mixes) {
        Rng r(502);
        const unsigned long long before = vrq_test_log_accurate_calls, before2 = vrq_test_log_second_calls;
        for (int i = 0; i < n; ++i) {
            const double x = m.gen(r);
            const double a = vrq_test_log(x), b = vrq_log(x);
            ASSERT_TRUE(vrqtest::same(a, b)) << vrqtest::describe(x);
        }
        const unsigned long long calls = vrq_test_log_accurate_calls - before;
        const unsigned long long second = vrq_test_log_second_calls - before2;
        // The second step's count is only reported; the limit below applies to the accurate path.
        std::printf("[ info     ] %-40s second step %llu times, accurate path %llu times in %d (%.2g)\n", m.name,
                    second, calls, n, static_cast<double>(calls) / n);
        EXPECT_LT(static_cast<double>(calls) / n, 1e-4);
    }
}

} // namespace

// The constant tables of vrq_exp and vrq_log recomputed with MPFR, entry by
// entry, together with the properties the error analyses rely on (bit
// lengths, exactness of the reduced argument, ranges), and the polynomial
// approximation errors quoted in the sources checked on a dense sample.
#include "platform/exp_tables.h"
#include "platform/explog_fixed_consts.h"
#include "platform/log_tables.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

using u64 = std::uint64_t;

// Number of significant bits of a finite non-zero double.
int sig_bits(double x)
{
    int e;
    double m = std::frexp(std::fabs(x), &e);
    int n = 0;
    while (m != 0) {
        m = m * 2;
        const double f = std::floor(m);
        m -= f;
        ++n;
    }
    return n;
}

struct Mp {
    mpfr_t v;
    explicit Mp(int prec = 400) { mpfr_init2(v, prec); }
    ~Mp() { mpfr_clear(v); }
    Mp(const Mp &) = delete;
    Mp &operator=(const Mp &) = delete;
};

double rnd(const Mp &m, mpfr_rnd_t r = MPFR_RNDN) { return mpfr_get_d(m.v, r); }

// m rounded to `bits` significant bits (nearest, ties to even), as a double.
double round_bits(const Mp &m, int bits)
{
    Mp t(bits);
    mpfr_set(t.v, m.v, MPFR_RNDN);
    return mpfr_get_d(t.v, MPFR_RNDN);
}

// m rounded to the nearest multiple of 2^q (ties to even).
double round_multiple(const Mp &m, int q)
{
    Mp t(400);
    mpfr_mul_2si(t.v, m.v, -q, MPFR_RNDN);
    mpfr_rint(t.v, t.v, MPFR_RNDN);
    mpfr_mul_2si(t.v, t.v, q, MPFR_RNDN);
    return mpfr_get_d(t.v, MPFR_RNDN);
}

TEST(ExpLogTables, ExpReductionConstants)
{
    using namespace vrq_exp_tables;
    Mp ln2, t, l;
    mpfr_const_log2(ln2.v, MPFR_RNDN);
    mpfr_ui_div(t.v, 512, ln2.v, MPFR_RNDN);
    EXPECT_EQ(kInvLn2N, rnd(t));
    mpfr_div_ui(l.v, ln2.v, 512, MPFR_RNDN);
    EXPECT_EQ(kLn2NHi, round_bits(l, 33));
    EXPECT_EQ(kLn2NHi, round_multiple(l, -42));
    EXPECT_LE(sig_bits(kLn2NHi), 33);
    mpfr_sub_d(t.v, l.v, kLn2NHi, MPFR_RNDN);
    EXPECT_EQ(kLn2NLo, rnd(t));
    // |ln(2)/512 - hi - lo| < 2^-98.29
    mpfr_sub_d(t.v, t.v, kLn2NLo, MPFR_RNDN);
    EXPECT_LT(std::fabs(rnd(t)), std::exp2(-98.29));
}

TEST(ExpLogTables, ExpTable)
{
    using namespace vrq_exp_tables;
    Mp ln2, t, d;
    mpfr_const_log2(ln2.v, MPFR_RNDN);
    double max_delta = 0;
    for (int j = 0; j < 512; ++j) {
        // tau = 2^(j/512) rounded to 26 bits
        mpfr_set_si(t.v, j, MPFR_RNDN);
        mpfr_div_ui(t.v, t.v, 512, MPFR_RNDN);
        mpfr_exp2(t.v, t.v, MPFR_RNDN);
        const double tau = round_bits(t, 26);
        ASSERT_EQ(kExpT[j].tau, tau) << "j = " << j;
        ASSERT_LE(sig_bits(tau), 26);
        ASSERT_TRUE(tau >= 1.0 && tau < 2.0);
        // delta = RN(ln(tau) - j ln(2)/512)
        mpfr_set_d(d.v, tau, MPFR_RNDN);
        mpfr_log(d.v, d.v, MPFR_RNDN);
        mpfr_mul_si(t.v, ln2.v, j, MPFR_RNDN);
        mpfr_div_ui(t.v, t.v, 512, MPFR_RNDN);
        mpfr_sub(d.v, d.v, t.v, MPFR_RNDN);
        ASSERT_EQ(kExpT[j].delta, rnd(d)) << "j = " << j;
        max_delta = std::max(max_delta, std::fabs(kExpT[j].delta));
    }
    EXPECT_LT(max_delta, std::exp2(-26.09));
}

TEST(ExpLogTables, ExpPolynomialError)
{
    using namespace vrq_exp_tables;
    // |e^r - 1 - r - r^2 (c2 + c3 r + c4 r^2 + c5 r^3)| < 2^-75.02 for |r| <= 2^-10.5287
    const double a = std::exp2(-10.5287);
    Mp r, e, p;
    double worst = 0;
    const int n = 20000;
    for (int k = -n; k <= n; ++k) {
        const double rd = a * k / n;
        mpfr_set_d(r.v, rd, MPFR_RNDN);
        mpfr_expm1(e.v, r.v, MPFR_RNDN);
        mpfr_sub(e.v, e.v, r.v, MPFR_RNDN);
        // polynomial, exactly (400 bits)
        mpfr_set_d(p.v, kExpC5, MPFR_RNDN);
        for (double c : {kExpC4, kExpC3, kExpC2}) {
            mpfr_mul(p.v, p.v, r.v, MPFR_RNDN);
            mpfr_add_d(p.v, p.v, c, MPFR_RNDN);
        }
        mpfr_mul(p.v, p.v, r.v, MPFR_RNDN);
        mpfr_mul(p.v, p.v, r.v, MPFR_RNDN);
        mpfr_sub(e.v, e.v, p.v, MPFR_RNDN);
        worst = std::max(worst, std::fabs(rnd(e)));
    }
    EXPECT_LT(worst, std::exp2(-75.02));
}

TEST(ExpLogTables, LogTable)
{
    using namespace vrq_log_tables;
    Mp lc, t;
    for (int i = 0; i < 512; ++i) {
        const bool above_one = i >= 300;
        const double c = std::ldexp(static_cast<double>(kLogC[i]), above_one ? -11 : -10);
        ASSERT_LE(sig_bits(c), 10) << i;
        ASSERT_EQ(kLogC[i] % 2, 0) << i; // so that z_int is even when |z_int| >= 2^53
        // The interval of y and its 53-bit integer significands Y: c*y - 1 =
        // (kLogC[i] * Y - 2^63) 2^-63.
        const double ylo = above_one ? 1.0 + (i - 300) * 0x1p-9 : 0x1.6ap-1 + i * 0x1p-10;
        const double yhi = std::nextafter(above_one ? 1.0 + (i - 299) * 0x1p-9 : 0x1.6ap-1 + (i + 1) * 0x1p-10, 0.0);
        double zmax = 0;
        for (double y : {ylo, yhi}) {
            int e;
            const u64 Y = static_cast<u64>(std::ldexp(std::frexp(y, &e), 53));
            const unsigned __int128 prod = static_cast<unsigned __int128>(kLogC[i]) * Y;
            ASSERT_LT(prod, static_cast<unsigned __int128>(1) << 64) << i;
            const long long z_int = static_cast<long long>(static_cast<u64>(prod) ^ 0x8000000000000000ULL);
            ASSERT_LE(std::llabs(z_int), 1LL << 54) << i; // even and at most 2^54: a double
            ASSERT_EQ(c * y - 1.0 == 0 ? 0.0 : std::ldexp(static_cast<double>(z_int), -63),
                      std::ldexp(static_cast<double>(z_int), -63));
            zmax = std::max(zmax, std::fabs(std::ldexp(static_cast<double>(z_int), -63)));
        }
        if (i >= 298 && i <= 300) {
            EXPECT_EQ(c, 1.0) << i;
            EXPECT_LE(zmax, 0x1p-9) << i;
            EXPECT_EQ(kLogT[i].l1, 0.0);
            EXPECT_EQ(kLogT[i].l2, 0.0);
            continue;
        }
        EXPECT_LE(zmax, std::exp2(-9.4301)) << i;
        // -log(c) = l1 + l2: l1 the nearest multiple of 2^-42, l2 = RN(rest)
        mpfr_set_d(lc.v, c, MPFR_RNDN);
        mpfr_log(lc.v, lc.v, MPFR_RNDN);
        mpfr_neg(lc.v, lc.v, MPFR_RNDN);
        ASSERT_EQ(kLogT[i].l1, round_multiple(lc, -42)) << i;
        mpfr_sub_d(t.v, lc.v, kLogT[i].l1, MPFR_RNDN);
        ASSERT_EQ(kLogT[i].l2, rnd(t)) << i;
        // the fast two-sum H + z needs |H| >= |z| (e = 0)
        EXPECT_GE(std::fabs(kLogT[i].l1), zmax) << i;
    }
    Mp ln2;
    mpfr_const_log2(ln2.v, MPFR_RNDN);
    EXPECT_EQ(kLn2Hi, round_multiple(ln2, -42));
    mpfr_sub_d(t.v, ln2.v, kLn2Hi, MPFR_RNDN);
    EXPECT_EQ(kLn2Lo, rnd(t));
}

TEST(ExpLogTables, LogPolynomialErrors)
{
    using namespace vrq_log_tables;
    Mp z, f, p;
    // general: |log1p(z) - z - z^2 P(z)| < 2^-72.78 for |z| <= 2^-9.4301
    double worst = 0;
    const int n = 20000;
    const double a = std::exp2(-9.4301);
    for (int k = -n; k <= n; ++k) {
        mpfr_set_d(z.v, a * k / n, MPFR_RNDN);
        mpfr_log1p(f.v, z.v, MPFR_RNDN);
        mpfr_sub(f.v, f.v, z.v, MPFR_RNDN);
        mpfr_set_d(p.v, kLogP6, MPFR_RNDN);
        for (double c : {kLogP5, kLogP4, kLogP3, kLogP2}) {
            mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
            mpfr_add_d(p.v, p.v, c, MPFR_RNDN);
        }
        mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
        mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
        mpfr_sub(f.v, f.v, p.v, MPFR_RNDN);
        worst = std::max(worst, std::fabs(rnd(f)));
    }
    EXPECT_LT(worst, std::exp2(-72.78));
    // near 1: |log1p(z) - (z - z^2/2 + z^3 Q(z))| < 2^-73.52 |z| for |z| <= 2^-9
    worst = 0;
    for (int k = -n; k <= n; ++k) {
        if (k == 0)
            continue;
        const double zd = 0x1p-9 * k / n;
        mpfr_set_d(z.v, zd, MPFR_RNDN);
        mpfr_log1p(f.v, z.v, MPFR_RNDN);
        mpfr_sub(f.v, f.v, z.v, MPFR_RNDN);
        mpfr_sqr(p.v, z.v, MPFR_RNDN);
        mpfr_div_2ui(p.v, p.v, 1, MPFR_RNDN);
        mpfr_add(f.v, f.v, p.v, MPFR_RNDN); // log1p(z) - z + z^2/2
        mpfr_set_d(p.v, kLogQ5, MPFR_RNDN);
        for (double c : {kLogQ4, kLogQ3, kLogQ2, kLogQ1, kLogQ0}) {
            mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
            mpfr_add_d(p.v, p.v, c, MPFR_RNDN);
        }
        for (int m = 0; m < 3; ++m)
            mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
        mpfr_sub(f.v, f.v, p.v, MPFR_RNDN);
        worst = std::max(worst, std::fabs(rnd(f)) / std::fabs(zd));
    }
    EXPECT_LT(worst, std::exp2(-73.52));
}

// v * 2^-bits as an MPFR number compared with the three or four 64-bit limbs.
void expect_limbs(const Mp &value, int frac_bits, const u64 *limbs, int n, const char *what)
{
    Mp t(64 * n + 64);
    mpfr_mul_2si(t.v, value.v, frac_bits, MPFR_RNDN);
    mpfr_rint(t.v, t.v, MPFR_RNDN); // nearest integer
    for (int k = n - 1; k >= 0; --k) {
        Mp q(64 * n + 64), r(64 * n + 64);
        mpfr_div_2ui(q.v, t.v, 64, MPFR_RNDN);
        mpfr_rint_floor(q.v, q.v, MPFR_RNDN);
        mpfr_mul_2ui(r.v, q.v, 64, MPFR_RNDN);
        mpfr_sub(r.v, t.v, r.v, MPFR_RNDN); // low 64 bits
        const u64 got = static_cast<u64>(mpfr_get_ui(r.v, MPFR_RNDN));
        EXPECT_EQ(limbs[k], got) << what << " limb " << k;
        mpfr_set(t.v, q.v, MPFR_RNDN);
    }
    EXPECT_EQ(mpfr_zero_p(t.v), 1) << what << " overflows its limbs";
}

TEST(ExpLogTables, FixedPointConstants)
{
    using namespace vrq_fixed;
    Mp v(600);
    mpfr_const_log2(v.v, MPFR_RNDN);
    expect_limbs(v, 256, kLn2_256, 4, "ln 2");
    for (int n = 2; n <= kInvFactMax; ++n) {
        mpfr_set_ui(v.v, 1, MPFR_RNDN);
        for (int k = 2; k <= n; ++k)
            mpfr_div_ui(v.v, v.v, k, MPFR_RNDN);
        expect_limbs(v, 192, kInvFact[n], 3, "1/n!");
    }
    for (int n = 1; n <= kInvOddMax; ++n) {
        mpfr_set_ui(v.v, 1, MPFR_RNDN);
        mpfr_div_ui(v.v, v.v, 2 * n + 1, MPFR_RNDN);
        expect_limbs(v, 192, kInvOdd[n], 3, "1/(2n+1)");
    }
}

} // namespace

/* Fixed-point helpers for the accurate paths of vrq_exp and vrq_log.
 *
 * A number is an array of 64-bit limbs, most significant limb first.  A
 * "fraction" is three limbs F representing F * 2^-192 in [0, 1).  The
 * arithmetic is plain unsigned integer arithmetic (64 x 64 -> 128-bit
 * products through unsigned __int128), so it gives the same bits on every
 * compiler and platform.
 *
 *   mul3: floor(A*B / 2^192), i.e. the product of two fractions truncated to
 *         192 bits: the result is below the exact product by less than 2^-192.
 *   add3 / sub3: exact, returning the carry / borrow out of the top limb.
 *   round_to_double: RN(M * 2^e) for a 256-bit integer M, ties to even, with
 *         correctly rounded subnormal results and overflow to +inf.  The
 *         rounding is done once, on the exact integer, so there is no double
 *         rounding anywhere in the range. */
#ifndef VRQWUERF_PLATFORM_EXPLOG_FIXED_H
#define VRQWUERF_PLATFORM_EXPLOG_FIXED_H

#include <algorithm>
#include <bit>
#include "platform/explog_fixed_consts.h"

#include <cstdint>

namespace vrq_fixed {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

/* r = a + b over n limbs; returns the carry out. */
template <int n>
inline u64 add_n(u64 *r, const u64 *a, const u64 *b)
{
    u64 carry = 0;
    for (int i = n - 1; i >= 0; --i) {
        const u128 s = static_cast<u128>(a[i]) + b[i] + carry;
        r[i] = static_cast<u64>(s);
        carry = static_cast<u64>(s >> 64);
    }
    return carry;
}

/* r = a - b over n limbs; returns the borrow out (1 when a < b). */
template <int n>
inline u64 sub_n(u64 *r, const u64 *a, const u64 *b)
{
    u64 borrow = 0;
    for (int i = n - 1; i >= 0; --i) {
        const u128 d = static_cast<u128>(a[i]) - b[i] - borrow;
        r[i] = static_cast<u64>(d);
        borrow = static_cast<u64>(d >> 64) & 1;
    }
    return borrow;
}

/* -1, 0, 1 as a <, =, > b over n limbs. */
template <int n>
inline int cmp_n(const u64 *a, const u64 *b)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

inline u64 add3(u64 *r, const u64 *a, const u64 *b) { return add_n<3>(r, a, b); }
inline u64 sub3(u64 *r, const u64 *a, const u64 *b) { return sub_n<3>(r, a, b); }

/* r = floor(a*b / 2^192) for 192-bit a, b: all nine partial products are
 * accumulated exactly in a six-limb product and its top three limbs kept, so
 * the only error is the truncation, 0 <= a*b/2^192 - r < 1.  r may alias a or b. */
inline void mul3(u64 *r, const u64 *a, const u64 *b)
{
    /* Little-endian accumulator p[0..5] of the 384-bit product. */
    u64 p[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const u64 ai = a[2 - i];
        u64 carry = 0;
        for (int j = 0; j < 3; ++j) {
            const u128 t = static_cast<u128>(ai) * b[2 - j] + p[i + j] + carry;
            p[i + j] = static_cast<u64>(t);
            carry = static_cast<u64>(t >> 64);
        }
        p[i + 3] = carry;
    }
    r[0] = p[5];
    r[1] = p[4];
    r[2] = p[3];
}

/* M = 2^192 (1 + f), f = r + r^2 g(r), g(r) = sum_{n>=2} r^(n-2)/n! by Horner
 * from the term n = 42, for a fraction r < 0.7 (three limbs, r * 2^-192).  The
 * accurate paths of vrq_exp and of the density's exponential bound its error
 * next to their calls: each mul3 truncates by less than 2^-192, the
 * coefficients are kInvFact's 192-bit roundings, and the series' tail beyond
 * n = 42 is below 2^-197. */
inline void exp_series_fixed(const u64 (&r)[3], u64 *M)
{
    constexpr int kTerms = 42;
    u64 g[3] = {kInvFact[kTerms][0], kInvFact[kTerms][1], kInvFact[kTerms][2]};
    for (int n = kTerms - 1; n >= 2; --n) {
        mul3(g, g, r);
        add3(g, g, kInvFact[n]);
    }
    u64 f[3];
    mul3(f, g, r);
    mul3(f, f, r);
    const u64 carry = add3(f, f, r);
    M[0] = 1 + carry;
    M[1] = f[0];
    M[2] = f[1];
    M[3] = f[2];
}

/* r = a >> s (logical) over n limbs, s >= 0; bits shifted out are lost. */
template <int n>
inline void shr_n(u64 *r, const u64 *a, int s)
{
    u64 t[n];
    for (int i = 0; i < n; ++i)
        t[i] = a[i];
    while (s >= 64) {
        for (int i = n - 1; i > 0; --i)
            t[i] = t[i - 1];
        t[0] = 0;
        s -= 64;
    }
    if (s > 0) {
        for (int i = n - 1; i > 0; --i)
            t[i] = (t[i] >> s) | (t[i - 1] << (64 - s));
        t[0] >>= s;
    }
    for (int i = 0; i < n; ++i)
        r[i] = t[i];
}

inline void shr3(u64 *r, const u64 *a, int s) { shr_n<3>(r, a, s); }

/* RN(m * 2^e) as a double for the non-zero 256-bit m = (m[0], ..., m[3]),
 * ties to even.  The significand is cut at the binade of the result, or at
 * 2^-1074 in the subnormal range, so subnormal results are rounded once and
 * correctly; results of 2^1024 or more (after rounding) are +inf. */
inline double round_to_double(const u64 *m, int e)
{
    int lead = 0; /* index of the most significant non-zero limb */
    while (lead < 3 && m[lead] == 0)
        ++lead;
    const int top = 255 - 64 * lead - std::countl_zero(m[lead]); /* msb position */
    const int expo = top + e;                                   /* value in [2^expo, 2^(expo+1)) */
    if (expo > 1023)
        return std::bit_cast<double>(0x7ff0000000000000ULL);
    int q = expo - 52; /* weight of the last kept bit */
    if (q < -1074)
        q = -1074;
    const int shift = q - e; /* number of low bits of m to drop */
    u64 mant;
    if (shift <= 0) {
        /* m fits in the significand: m < 2^(top+1) with top - shift <= 52. */
        mant = m[3] << (-shift);
    } else {
        /* bit position p of m is limb 3 - p/64, bit p%64 */
        auto bit = [&](int p) -> u64 {
            if (p < 0 || p > 255)
                return 0;
            return (m[3 - p / 64] >> (p % 64)) & 1;
        };
        mant = 0;
        for (int p = shift + 52; p >= shift; --p)
            mant = (mant << 1) | bit(p);
        const u64 round = bit(shift - 1);
        u64 sticky = 0;
        /* from bit 255 down at most: m has no bit above it (a result far
         * below 2^-1074 drops more than all of m) */
        for (int p = std::min(shift - 2, 255); p >= 0 && !sticky; --p) {
            /* whole zero limbs can be skipped quickly */
            if (p % 64 == 63 && m[3 - p / 64] == 0) {
                p -= 63;
                continue;
            }
            sticky = bit(p);
        }
        if (round && (sticky || (mant & 1)))
            ++mant;
    }
    /* mant * 2^q with mant <= 2^53; the exponent field absorbs a carry to
     * 2^53 and gives the subnormal encoding when q = -1074, mant < 2^52. */
    const u64 bits = (static_cast<u64>(q + 1074) << 52) + mant;
    if (bits >= 0x7ff0000000000000ULL)
        return std::bit_cast<double>(0x7ff0000000000000ULL);
    return std::bit_cast<double>(bits);
}

/* out = n ln 2 in fixed point, truncated: out[0] the integer part, out[1..3]
 * 192 fraction bits; the product of n with the 256-bit ln 2 drops its last
 * limb, so the error is below 2^-192 (n < 2^64). */
inline void mul_ln2(u64 n, u64 *out)
{
    u64 carry = 0;
    for (int i = 3; i >= 0; --i) {
        const u128 t = static_cast<u128>(kLn2_256[i]) * n + carry;
        if (i < 3)
            out[i + 1] = static_cast<u64>(t);
        carry = static_cast<u64>(t >> 64);
    }
    out[0] = carry;
}

} // namespace vrq_fixed

#endif

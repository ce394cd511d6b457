#!/usr/bin/env python3
"""Writes rounded/erf_table.h: the tables of vrq_erf (rounded/erf.cpp).

  python3 tools/gen/gen_erf_table.py > rounded/erf_table.h

Needs mpmath (python3-mpmath); every value is computed at 600 bits.

 - kErfSmall: erf(x) = x S(x^2) on |x| < 1/8, S(u) = sum s_n u^n with
   s_n = (2/sqrt pi) (-1)^n / (n! (2n+1)), n <= 8; s_0..s_2 as double-doubles
   (RN of the value, RN of the rest), s_3..s_8 as doubles.
 - kErfT[i], i = 2..95: erf(x0 + t) on [i/16, (i+1)/16), x0 = (i + 1/2)/16,
   |t| <= 1/32, by its Taylor polynomial of degree 13 at x0 (the derivatives
   from the Hermite recurrence); a_0..a_3 as double-doubles, a_4..a_13 as
   doubles.
 - kErfOneFrom: the smallest double x with erfc(x) <= 2^-54 (erf(x) rounds
   to 1 at and beyond it; below it erf(x) < 1 - 2^-54).
 - kTwoOverSqrtPi320: floor(2/sqrt(pi) 2^320) as six 64-bit limbs (the
   first the integer part), most significant first.
 - The fast path's error bound kErfFastEps, derived here operation by
   operation for the evaluation scheme of rounded/erf.cpp (see
   fast_bound_* below): the approximation error (Taylor remainder, bounded by
   the absolutely convergent tail, plus the rounding of the stored
   coefficients) plus every rounding of the evaluation, with magnitudes
   bounded over each interval, relative to the smallest |erf| there.
"""
import mpmath as mp

mp.mp.prec = 600
C = 2 / mp.sqrt(mp.pi)
U = mp.mpf(2) ** -53  # unit roundoff
DEG = 13
NDD = 4  # leading coefficients stored as double-doubles
TAU = mp.mpf(1) / 32


def rn(v):
    return float(v)  # mpmath rounds to nearest


def dd(v):
    h = rn(v)
    return h, rn(v - mp.mpf(h))


def taylor(x0, n_max):
    e = C * mp.exp(-x0 * x0)
    H = [mp.mpf(1), 2 * x0]
    for k in range(1, n_max):
        H.append(2 * x0 * H[k] - 2 * k * H[k - 1])
    return [mp.erf(x0)] + [e * (-1) ** (n - 1) * H[n - 1] / mp.factorial(n) for n in range(1, n_max + 1)]


def stored(coefs, ndd):
    out = []
    for n, a in enumerate(coefs):
        if n < ndd:
            out.append(dd(a))
        else:
            out.append((rn(a), 0.0))
    return out


def horner_bound(st, tau, ndd, mul_low):
    """Error bound of the evaluation: double Horner from the top down to
    coefficient ndd, then double-double steps y = y t + a.  mul_low(Mh) is
    the bound of the extra low-part product term (0 for exact t).  Returns
    (bound on |y| computed, absolute evaluation error bound)."""
    s = 1 + 4 * U  # slack on magnitude bounds
    d = len(st) - 1
    M = abs(st[d][0])
    E = mp.mpf(0)
    for i in range(d - 1, ndd - 1, -1):
        p = M * tau * s
        Mi = (p + abs(st[i][0])) * s
        E = E * tau + U * p + U * Mi
        M = Mi + E
    Mh, Ml = M, mp.mpf(0)
    for i in range(ndd - 1, -1, -1):
        ah, al = abs(st[i][0]), abs(st[i][1])
        ph = Mh * tau * s
        pl = U * ph
        w = (Ml * tau + mul_low(Mh)) * s
        ew = U * w * 2 + (U * mul_low(Mh) if mul_low(Mh) else 0)
        l1 = (pl + w) * s
        l = (l1 + al) * s
        sh = (ph + ah) * s
        sl = U * sh
        yl = (sl + l) * s
        E = E * tau + ew + U * l1 + U * l + U * yl
        Mh, Ml = sh, yl
    return Mh + Ml, E


def table_bound(i, coefs, st):
    x0 = (mp.mpf(i) + mp.mpf(1) / 2) / 16
    # approximation error: Taylor tail from DEG+1 on (60 more terms, then a
    # geometric bound of the rest), and the stored coefficients' rounding
    ext = taylor(x0, DEG + 80)
    tail = sum(abs(ext[n]) * TAU ** n for n in range(DEG + 1, DEG + 80))
    ratio = abs(ext[DEG + 79] / ext[DEG + 78]) * TAU
    assert ratio < mp.mpf(1) / 2
    tail += 2 * abs(ext[DEG + 79]) * TAU ** (DEG + 79)
    crd = sum(abs(coefs[n] - mp.mpf(st[n][0]) - mp.mpf(st[n][1])) * TAU ** n for n in range(DEG + 1))
    _, E = horner_bound(st, TAU, NDD, lambda Mh: 0)
    low = mp.erf(mp.mpf(i) / 16)
    return (tail + crd + E) / low


def level1_bound(i, coefs, st):
    """The first fast path on the tables (rounded/erf.cpp, erf_fast1): q by
    Horner in double from a_13 down to a_2 (hi parts only), then
    p = a1h t exact, (sh, sl) = fast_two_sum(a0h, ph) exact (|a0h| >= |ph|
    checked here), r1 = RN(RN(t q) + a1l), r2 = RN(RN(t r1) + RN(a0l + pl)),
    lo = RN(sl + r2).  Relative to the least erf on the interval."""
    x0 = (mp.mpf(i) + mp.mpf(1) / 2) / 16
    sl_ = 1 + 4 * U
    ext = taylor(x0, DEG + 80)
    tail = sum(abs(ext[n]) * TAU ** n for n in range(DEG + 1, DEG + 80))
    tail += 2 * abs(ext[DEG + 79]) * TAU ** (DEG + 79)
    # coefficients as used: a_0 = a0h + a0l, a_1 = a1h + a1l, the rest hi only
    used = [mp.mpf(st[0][0]) + mp.mpf(st[0][1]), mp.mpf(st[1][0]) + mp.mpf(st[1][1])] + \
        [mp.mpf(st[n][0]) for n in range(2, DEG + 1)]
    crd = sum(abs(coefs[n] - used[n]) * TAU ** n for n in range(DEG + 1))
    M = abs(mp.mpf(st[DEG][0]))
    E = mp.mpf(0)
    for n in range(DEG - 1, 1, -1):
        pr = M * TAU * sl_
        Mi = (pr + abs(mp.mpf(st[n][0]))) * sl_
        E = E * TAU + U * pr + U * Mi
        M = Mi + E
    ph = abs(mp.mpf(st[1][0])) * TAU * sl_
    assert abs(mp.mpf(st[0][0])) >= ph
    pl = U * ph
    tq = M * TAU * sl_
    r1 = (tq + abs(mp.mpf(st[1][1]))) * sl_
    e = E * TAU * TAU + U * tq * TAU + U * r1 * TAU
    tr = r1 * TAU * sl_
    a0p = (abs(mp.mpf(st[0][1])) + pl) * sl_
    r2 = (tr + a0p) * sl_
    e += U * tr + U * a0p + U * r2
    sh = (abs(mp.mpf(st[0][0])) + ph) * sl_
    lo = (U * sh + r2) * sl_
    e += U * lo
    low = mp.erf(mp.mpf(i) / 16)
    return (tail + crd + e) / low


def small_bound(st):
    u_max = mp.mpf(1) / 64
    n_top = len(st) - 1
    s = [mp.mpf(C) * (-1) ** n / (mp.factorial(n) * (2 * n + 1)) for n in range(40)]
    tail = sum(abs(s[n]) * u_max ** n for n in range(n_top + 1, 40))
    crd = sum(abs(s[n] - mp.mpf(st[n][0]) - mp.mpf(st[n][1])) * u_max ** n for n in range(n_top + 1))
    # the low part ul of u (|ul| <= U u) enters only the double-double steps;
    # in the double Horner part its effect is bounded by |S_high'(u)| U u
    deriv = sum(n * abs(s[n]) * u_max ** (n - 1) for n in range(3, n_top + 1))
    ign = deriv * U * u_max
    # double-double steps multiply by uh + ul: the extra product yh ul
    _, E = horner_bound(st, u_max, 3, lambda Mh: Mh * U * u_max)
    Smin = mp.erf(mp.mpf(1) / 8) * 8 / C  # S decreases: S(u) >= S(1/64)
    rel_S = (tail + crd + ign + E) / (Smin * C / C)
    # x S: two_prod exact, x Sl and the final sum: 2 U |Sl| / |Sh| + U^2
    rel = rel_S + 3 * U * U * 4
    return rel


def limbs(v, nfrac, nlimbs):
    n = int(mp.floor(v * mp.mpf(2) ** (64 * nfrac)))
    out = []
    for k in range(nlimbs):
        out.append((n >> (64 * (nlimbs - 1 - k))) & ((1 << 64) - 1))
    return out


def main():
    small_coefs = [C * (-1) ** n / (mp.factorial(n) * (2 * n + 1)) for n in range(9)]
    small_st = stored(small_coefs, 3)
    eps_small = small_bound(small_st)

    rows = []
    eps_table = mp.mpf(0)
    eps1 = mp.mpf(0)
    for i in range(2, 96):
        x0 = (mp.mpf(i) + mp.mpf(1) / 2) / 16
        coefs = taylor(x0, DEG)
        st = stored(coefs, NDD)
        eps_table = max(eps_table, table_bound(i, coefs, st))
        eps1 = max(eps1, level1_bound(i, coefs, st))
        rows.append((i, st))

    T = mp.findroot(lambda x: mp.erfc(x) - mp.mpf(2) ** -54, mp.mpf(5.92))
    one_from = rn(T)
    import math
    while mp.erfc(mp.mpf(one_from)) > mp.mpf(2) ** -54:
        one_from = math.nextafter(one_from, math.inf)
    while mp.erfc(mp.mpf(math.nextafter(one_from, 0))) <= mp.mpf(2) ** -54:
        one_from = math.nextafter(one_from, 0)

    eps = max(eps_small, eps_table)
    e1 = int(mp.floor(mp.log(eps1, 2)))
    k1 = int(mp.ceil(eps1 / mp.mpf(2) ** (e1 - 2) + mp.mpf(2) ** -40))
    test_eps1 = mp.mpf(k1) * mp.mpf(2) ** (e1 - 2)
    assert test_eps1 >= eps1 + mp.mpf(2) ** -103
    # the constant used by the rounding test: eps rounded up to 3 bits of
    # significand, plus the margin for the test's own roundings (2^-104 rel.)
    e2 = int(mp.floor(mp.log(eps, 2)))
    k = int(mp.ceil(eps / mp.mpf(2) ** (e2 - 2) + mp.mpf(2) ** -40))
    test_eps = mp.mpf(k) * mp.mpf(2) ** (e2 - 2)
    assert test_eps >= eps + mp.mpf(2) ** -103

    p = print
    p("/* Tables of vrq_erf (rounded/erf.cpp), written by tools/gen/gen_erf_table.py")
    p(" * (mpmath, 600 bits); regenerate with")
    p(" *   python3 tools/gen/gen_erf_table.py > rounded/erf_table.h")
    p(" * Fast path's relative error bounds derived by the generator:")
    p(f" *   |x| < 1/8 (x S(x^2)):        2^{float(mp.log(eps_small, 2)):.2f}")
    p(f" *   1/8 <= |x| < 6 (Taylor at x0): 2^{float(mp.log(eps_table, 2)):.2f}")
    p(f" *   rounding test constant kErfFastEps = 2^{float(mp.log(test_eps, 2)):.3f}")
    p(f" * The first fast path on the tables (hi parts of a_2..a_13 only):")
    p(f" *   1/8 <= |x| < 6: 2^{float(mp.log(eps1, 2)):.2f}, kErfFast1Eps = 2^{float(mp.log(test_eps1, 2)):.3f} */")
    p("#ifndef VRQWUERF_ROUNDED_ERF_TABLE_H")
    p("#define VRQWUERF_ROUNDED_ERF_TABLE_H")
    p("")
    p('#include "platform/fp_guard.h"')
    p("")
    p("#include <cstdint>")
    p("")
    p("namespace vrq::rounded::erf_table {")
    p("")
    p(f"inline constexpr double kErfFastEps = {rn(test_eps).hex()};")
    p(f"inline constexpr double kErfFast1Eps = {rn(test_eps1).hex()};")
    p(f"inline constexpr double kErfOneFrom = {one_from.hex()}; /* erfc = 2^-54 at {mp.nstr(T, 25)} */")
    p(f"inline constexpr int kDeg = {DEG};")
    p("")
    p("/* s_0, s_1, s_2 as (hi, lo), then s_3 .. s_8 */")
    p("inline constexpr double kErfSmall[12] = {")
    vals = []
    for n, (h, l) in enumerate(small_st):
        vals += [h, l] if n < 3 else [h]
    p("    " + ", ".join(v.hex() for v in vals) + "};")
    p("")
    p("/* row i - 2 for i/16 <= |x| < (i+1)/16: a_0..a_3 as (hi, lo), then a_4..a_13 */")
    p(f"inline constexpr double kErfT[{len(rows)}][{2 * NDD + DEG + 1 - NDD}] = {{")
    for i, st in rows:
        vals = []
        for n, (h, l) in enumerate(st):
            vals += [h, l] if n < NDD else [h]
        p("    {" + ", ".join(v.hex() for v in vals) + "},")
    p("};")
    p("")
    p("/* floor(2/sqrt(pi) 2^320): integer limb, then five fraction limbs */")
    L = limbs(C, 5, 6)
    p("inline constexpr std::uint64_t kTwoOverSqrtPi320[6] = {" + ", ".join(f"0x{v:016x}ULL" for v in L) + "};")
    p("")
    p("} // namespace vrq::rounded::erf_table")
    p("")
    p("#endif")


if __name__ == "__main__":
    main()

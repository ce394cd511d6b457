#!/usr/bin/env python3
"""Writes rounded/erfc_table.h: the tables of the erfc core (rounded/erfc.cpp).

  python3 tools/gen/gen_erfc_table.py > rounded/erfc_table.h

Needs mpmath (python3-mpmath); every value is computed at 800 bits.

The core writes erfc(z) = e^-(1 + z^2) G(z) with G(z) = e^(1 + z^2) erfc(z)
= e F(z), F(z) = e^(z^2) erfc(z), for 0 <= z < 28.  F is smooth and slowly
varying (F ~ 1/(z sqrt pi) for large z); its derivatives follow from
F' = 2 z F - 2/sqrt(pi):  F^(n+1) = 2 z F^(n) + 2 n F^(n-1), so the Taylor
coefficients a_n = F^(n)(x0)/n! at a node x0 satisfy
a_1 = 2 x0 a_0 - 2/sqrt(pi),  a_(n+1) = (2 x0 a_n + 2 a_(n-1))/(n + 1).

 - kErfcT: the fast path's rows.  The intervals: width 1/16 on [0, 2), then
   16 intervals in each binade [2, 4), [4, 8), [8, 16), and width 1 on
   [16, 28); x0 the centre of each, |t| <= h (half the width), except on
   [0, 1/16): x0 = 0, |t| <= 1/16 (z0 - x0 must be exact, Sterbenz's lemma
   needs z0 >= x0/2).  The Taylor
   polynomial of G at x0 of degree DEG, a_0..a_3 as double-doubles (RN of
   the value, RN of the rest), a_4..a_DEG as doubles.
 - The fast path's relative error bound on G, derived here operation by
   operation for the evaluation scheme of rounded/erfc.cpp (erfc_g_fast):
   the approximation error (Taylor remainder, bounded by its convergent
   tail, plus the stored coefficients' rounding), every rounding of the
   evaluation (a fused mul-add counted as two roundings), and the first-order
   correction for the low part tl of the reduced argument (|tl| <= 2^-53 h),
   with magnitudes bounded over each interval, relative to the least G there.
 - The same bound for a first, cheaper evaluation of the same polynomials
   (degree 11, a_2..a_11 in double, level1_row), tried before the double-double one;
   each row carries both bounds of the whole fast path (total()), so the
   rounding test is as sharp as the row allows.
 - kErfcNodeF: F(i/8), i = 0..219, truncated to 320 fraction bits (six
   64-bit limbs, the first the integer part): the accurate path's nodes.
   Its bound: the recurrence and Horner's scheme in fixed point (one unit
   of 2^-320 per truncation, the errors propagated through the same linear
   recurrence), the argument's error and the truncated Taylor tail, relative
   to the least F within 1/16 of the node.
 - The thresholds: kErfcZeroFrom (erfc(z) < 2^-1075 at and beyond it: +0),
   kErfcTwoBelow (erfc(z) < 2^-53 for z >= it: erfc(-z) rounds to 2),
   kCdfZeroBelow (|x| at and beyond which Phi(-|x|) < 2^-1075),
   kCdfOneFrom (Phi(x) > 1 - 2^-54 from it on: rounds to 1).
 - kInvSqrt2: 1/sqrt(2) as four doubles (each RN of the rest).
"""
import math
import mpmath as mp

mp.mp.prec = 800
C = 2 / mp.sqrt(mp.pi)
U = mp.mpf(2) ** -53
DEG = 15
DEG1 = 11  # the first, cheaper level's degree
NDD = 4
E1 = mp.e


def rn(v):
    return float(v)


def dd(v):
    h = rn(v)
    return h, rn(v - mp.mpf(h))


def F(z):
    return mp.exp(z * z) * mp.erfc(z)


def taylor_F(x0, n_max):
    a = [F(x0)]
    a.append(2 * x0 * a[0] - C)
    for n in range(1, n_max):
        a.append((2 * x0 * a[n] + 2 * a[n - 1]) / (n + 1))
    return a


def rows():
    out = []
    for i in range(32):
        out.append((mp.mpf(i) / 16, mp.mpf(1) / 16))
    for k in range(1, 4):
        w = mp.mpf(2) ** (k - 4)
        for j in range(16):
            out.append((mp.mpf(2) ** k + j * w, w))
    for j in range(12):
        out.append((mp.mpf(16) + j, mp.mpf(1)))
    return out


def horner_bound(st, tau, ndd):
    """Double Horner from the top down to coefficient ndd, then double-double
    steps y = y t + a (t a double).  Returns (bound on |y|, absolute error)."""
    s = 1 + 4 * U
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
        w = Ml * tau * s
        ew = U * w
        l1 = (pl + w) * s
        l = (l1 + al) * s
        sh = (ph + ah) * s
        sl = U * sh
        yl = (sl + l) * s
        E = E * tau + ew + U * l1 + U * l + U * yl
        Mh, Ml = sh, yl
    return Mh, Ml, E


def fast_row(lo_end, w):
    h = w / 2
    x0 = lo_end + h
    if lo_end == 0:  # row 0 is centred at 0, so that t = z0 - x0 is exact
        h, x0 = w, mp.mpf(0)
    tau = h * (1 + mp.mpf(2) ** -40)  # th = RN(t + z1) may pass h by 2^-47
    a = [E1 * c for c in taylor_F(x0, DEG + 90)]
    st = [dd(a[n]) if n < NDD else (rn(a[n]), 0.0) for n in range(DEG + 1)]
    tail = sum(abs(a[n]) * tau ** n for n in range(DEG + 1, DEG + 89))
    assert abs(a[DEG + 89] / a[DEG + 88]) * tau < mp.mpf(1) / 2
    tail += 2 * abs(a[DEG + 89]) * tau ** (DEG + 89)
    crd = sum(abs(a[n] - mp.mpf(st[n][0]) - mp.mpf(st[n][1])) * tau ** n for n in range(DEG + 1))
    Mh, Ml, E = horner_bound(st, tau, NDD)
    # correction tl D, D ~ P'(th) by Horner in double on c_3 = 4 a4h (exact),
    # c_2 = RN(3 a3h), c_1 = 2 a2h (exact), c_0 = a1h: omitted terms n >= 5
    # of P' and the low parts, D's roundings (each mul-add as two), the
    # second-order term, the product's and the final sum's roundings.
    tl = U * tau
    s = 1 + 4 * U
    c = [abs(mp.mpf(st[1][0])), 2 * abs(mp.mpf(st[2][0])), 3 * abs(mp.mpf(st[3][0])) * s, 4 * abs(mp.mpf(st[4][0]))]
    Dm = c[3]
    eD = mp.mpf(0)
    for k in (2, 1, 0):
        pr = Dm * tau * s
        Dn = (pr + c[k]) * s
        eD = eD * tau + U * pr + U * Dn
        Dm = Dn + eD
    eD += U * 3 * abs(mp.mpf(st[3][0])) * tau ** 2  # RN(3 a3h)
    eD += sum(n * abs(a[n]) * tau ** (n - 1) for n in range(5, DEG + 60))
    eD += abs(mp.mpf(st[1][1])) + 2 * abs(mp.mpf(st[2][1])) * tau + 3 * abs(mp.mpf(st[3][1])) * tau ** 2
    eD += 4 * abs(a[4] - mp.mpf(st[4][0])) * tau ** 3
    second = tl * tl * sum(n * (n - 1) * abs(a[n]) * tau ** (n - 2) for n in range(2, DEG + 60))
    cm = tl * Dm * s
    ecorr = tl * eD + second + U * cm + U * (Ml + cm) * s
    gmin = E1 * F(lo_end + w)
    return x0, st, (tail + crd + E + ecorr) / gmin


def level1_row(lo_end, w, st):
    """The first, cheaper evaluation of G (rounded/erfc.cpp, g_eval1): the
    polynomial cut at degree DEG1, q by Horner in double from a_DEG1 down to
    a_2 (hi parts), p = a1h th exact,
    (sh, sl) = fast_two_sum(a0h, ph) exact (|a0h| >= |ph| checked),
    r1 = RN(RN(th q) + a1l), c0 = RN(RN(a0l + pl) + RN(tl a1h)),
    r2 = RN(RN(th r1) + c0), lo = RN(sl + r2).  Relative to the least G."""
    h = w / 2
    x0 = lo_end + h
    if lo_end == 0:
        h, x0 = w, mp.mpf(0)
    tau = h * (1 + mp.mpf(2) ** -40)
    s = 1 + 4 * U
    a = [E1 * c for c in taylor_F(x0, DEG + 90)]
    tail = sum(abs(a[n]) * tau ** n for n in range(DEG1 + 1, DEG + 89))
    tail += 2 * abs(a[DEG + 89]) * tau ** (DEG + 89)
    used = [mp.mpf(st[0][0]) + mp.mpf(st[0][1]), mp.mpf(st[1][0]) + mp.mpf(st[1][1])] + \
        [mp.mpf(st[n][0]) for n in range(2, DEG1 + 1)]
    crd = sum(abs(a[n] - used[n]) * tau ** n for n in range(DEG1 + 1))
    M = abs(mp.mpf(st[DEG1][0]))
    E = mp.mpf(0)
    for n in range(DEG1 - 1, 1, -1):
        pr = M * tau * s
        Mi = (pr + abs(mp.mpf(st[n][0]))) * s
        E = E * tau + U * pr + U * Mi
        M = Mi + E
    ph = abs(mp.mpf(st[1][0])) * tau * s
    assert abs(mp.mpf(st[0][0])) >= ph
    pl = U * ph
    tl = U * tau
    tq = M * tau * s
    r1 = (tq + abs(mp.mpf(st[1][1]))) * s
    e = E * tau * tau + U * tq * tau + U * r1 * tau
    tr = r1 * tau * s
    ta = tl * abs(mp.mpf(st[1][0])) * s
    a0p = (abs(mp.mpf(st[0][1])) + pl) * s
    c0 = (a0p + ta) * s
    r2 = (tr + c0) * s
    e += U * tr + U * a0p + U * ta + U * c0 + U * r2
    # the low part tl enters through a1h only: the rest of P'(th), a1l, the
    # second-order term
    e += tl * (sum(n * abs(a[n]) * tau ** (n - 1) for n in range(2, DEG + 60)) + abs(mp.mpf(st[1][1])))
    e += tl * tl * sum(n * (n - 1) * abs(a[n]) * tau ** (n - 2) for n in range(2, DEG + 60))
    sh = (abs(mp.mpf(st[0][0])) + ph) * s
    lo = (U * sh + r2) * s
    e += U * lo
    gmin = E1 * F(lo_end + w)
    return (tail + crd + e) / gmin


def node_bound(i, n_terms):
    """The accurate path at node z_i = i/8, |t| <= 1/16 + 2^-90 (the node is
    chosen from a double approximation of z)."""
    zi = mp.mpf(i) / 8
    h = mp.mpf(1) / 16 + mp.mpf(2) ** -90
    a = taylor_F(zi, n_terms + 80)
    tail = sum(abs(a[n]) * h ** n for n in range(n_terms + 1, n_terms + 79))
    assert abs(a[n_terms + 79] / a[n_terms + 78]) * h < mp.mpf(1) / 2
    tail += 2 * abs(a[n_terms + 79]) * h ** (n_terms + 79)
    # recurrence errors in units of 2^-320: a_0 truncated (1); a_1 =
    # (i a_0) >> 2 (1) - 2/sqrt(pi) truncated (1); a_(n+1) = ((i a_n) >> 2
    # (1) + 2 a_(n-1)) / (n+1) (1)
    two_z = mp.mpf(i) / 4
    d = [mp.mpf(1), two_z * 1 + 2]
    for n in range(1, n_terms):
        d.append((two_z * d[n] + 1 + 2 * d[n - 1]) / (n + 1) + 1)
    # Horner y_n = trunc(y_(n+1) t) + a_n, t within 8 units of z - z_i
    dt = mp.mpf(8)
    e = d[n_terms]
    ymax = abs(a[n_terms]) + e * mp.mpf(2) ** -320
    for n in range(n_terms - 1, -1, -1):
        e = e * h + ymax * dt + 1 + d[n]
        ymax = ymax * h + abs(a[n]) + e * mp.mpf(2) ** -320
    ev = e * mp.mpf(2) ** -320
    fmin = F(zi + h)
    return (ev + tail) / fmin, max(abs(x) for x in a[:n_terms + 1])


def total(eps_g):
    """The whole fast path's relative error bound with G's bound eps_g
    (rounded/erfc.cpp, erfc_fast): e^-(1 + z^2) by exp_neg_fast (2^-71.82
    relative), G, the product and its renormalisation (three roundings of
    at most 2^-73.7 each: 2^-72.1), the argument 1 + z^2 (2^-93.7) and, for
    Phi, z = x/sqrt(2) within 2^-104 relative (2^-93.4): below 2^-92
    together; products of these errors; the margin for the rounding test's
    own roundings (2^-100); then rounded up."""
    t = (mp.mpf(2) ** -71.82 + eps_g + mp.mpf(2) ** -72.1 + mp.mpf(2) ** -92) * (1 + mp.mpf(2) ** -20) + mp.mpf(2) ** -100
    return t * (1 + mp.mpf(2) ** -20)


def limbs(v, nfrac, nlimbs):
    n = int(mp.floor(v * mp.mpf(2) ** (64 * nfrac)))
    return [(n >> (64 * (nlimbs - 1 - k))) & ((1 << 64) - 1) for k in range(nlimbs)]


def first_double_where(pred, guess):
    """The smallest double z >= 0 with pred(z) true, pred monotone (false then true)."""
    lo, hi = mp.mpf(guess) - 1, mp.mpf(guess) + 1
    assert not pred(lo) and pred(hi)
    for _ in range(80):
        mid = (lo + hi) / 2
        if pred(mid):
            hi = mid
        else:
            lo = mid
    z = rn(hi)
    while not pred(mp.mpf(z)):
        z = math.nextafter(z, math.inf)
    while pred(mp.mpf(math.nextafter(z, 0))):
        z = math.nextafter(z, 0)
    return z


N_ACC = 44


def main():
    fast = []
    eps_g = mp.mpf(0)
    eps_g1 = mp.mpf(0)
    for lo_end, w in rows():
        x0, st, b = fast_row(lo_end, w)
        b1 = level1_row(lo_end, w, st)
        eps_g = max(eps_g, b)
        eps_g1 = max(eps_g1, b1)
        fast.append((lo_end, w, x0, st, total(b1), total(b)))
    acc = mp.mpf(0)
    amax = mp.mpf(0)
    for i in range(0, 220):
        b, am = node_bound(i, N_ACC)
        acc = max(acc, b)
        amax = max(amax, am)
    assert amax < 2 ** 50

    half_subnormal = mp.mpf(2) ** -1075
    zero_from = first_double_where(lambda z: mp.erfc(z) < half_subnormal, mp.mpf('27.2'))
    two_below = first_double_where(lambda z: mp.erfc(z) < mp.mpf(2) ** -53, mp.mpf('5.86'))
    cdf_zero = first_double_where(lambda x: mp.erfc(x / mp.sqrt(2)) / 2 < half_subnormal, mp.mpf('38.5'))
    cdf_one = first_double_where(lambda x: mp.erfc(x / mp.sqrt(2)) < mp.mpf(2) ** -53, mp.mpf('8.29'))
    r = 1 / mp.sqrt(2)
    k = []
    for _ in range(4):
        k.append(rn(r))
        r -= mp.mpf(k[-1])

    p = print
    p("/* Tables of the erfc core (rounded/erfc.cpp), written by tools/gen/gen_erfc_table.py")
    p(" * (mpmath, 800 bits); regenerate with")
    p(" *   python3 tools/gen/gen_erfc_table.py > rounded/erfc_table.h")
    p(" * Bounds derived by the generator:")
    p(f" *   fast path, G(z) = e^(1+z^2) erfc(z) on [0, 28) (Taylor of degree {DEG}): relative 2^{float(mp.log(eps_g, 2)):.2f}")
    p(f" *   accurate path, F(z) = e^(z^2) erfc(z) ({N_ACC + 1} Taylor terms at i/8, fixed point): relative 2^{float(mp.log(acc, 2)):.2f}")
    p(" */")
    p("#ifndef VRQWUERF_ROUNDED_ERFC_TABLE_H")
    p("#define VRQWUERF_ROUNDED_ERFC_TABLE_H")
    p("")
    p('#include "platform/fp_guard.h"')
    p("")
    p("#include <cstdint>")
    p("")
    p("namespace vrq::rounded::erfc_table {")
    p("")
    p(f"/* relative error bound of the fast path's G (2^{float(mp.log(eps_g, 2)):.3f}), rounded up */")
    p(f"inline constexpr double kErfcGErr = {rn(eps_g * (1 + mp.mpf(2) ** -20)).hex()};")
    tot = total(eps_g)
    tot1 = total(eps_g1)
    p(f"/* the fast path's relative error bounds with the rounding test's margin, the largest")
    p(f" * over the rows (each row carries its own): double-double G (2^{float(mp.log(eps_g, 2)):.3f}):")
    p(f" * 2^{float(mp.log(tot, 2)):.3f}; the first, cheaper G (2^{float(mp.log(eps_g1, 2)):.3f}): 2^{float(mp.log(tot1, 2)):.3f} */")
    p(f"inline constexpr double kErfcFastEps = {rn(tot).hex()};")
    p(f"inline constexpr double kErfcFast1Eps = {rn(tot1).hex()};")
    p(f"inline constexpr int kDeg = {DEG};")
    p(f"inline constexpr int kAccTerms = {N_ACC}; /* a_0 .. a_{N_ACC} */")
    p(f"/* erfc(z) < 2^-1075 for z at or above (erfc of its predecessor above) */")
    p(f"inline constexpr double kErfcZeroFrom = {zero_from.hex()};")
    p(f"/* erfc(z) < 2^-53 for z at or above: erfc(-z) rounds to 2 */")
    p(f"inline constexpr double kErfcTwoFrom = {two_below.hex()};")
    p(f"/* Phi(x) < 2^-1075 for x <= -kCdfZeroFrom: +0 */")
    p(f"inline constexpr double kCdfZeroFrom = {cdf_zero.hex()};")
    p(f"/* 1 - Phi(x) < 2^-54 for x >= kCdfOneFrom: 1 */")
    p(f"inline constexpr double kCdfOneFrom = {cdf_one.hex()};")
    p("/* 1/sqrt(2) = k0 + k1 + k2 + k3 within 2^-212 relative */")
    p("inline constexpr double kInvSqrt2[4] = {" + ", ".join(v.hex() for v in k) + "};")
    p("")
    p("/* rows: [0, 2) width 1/16 (0..31), [2, 4) width 1/8 (32..47), [4, 8) width 1/4")
    p(" * (48..63), [8, 16) width 1/2 (64..79), [16, 28) width 1 (80..91); centred,")
    p(" * except row 0 (the polynomial at 0); then the row's error bounds of the whole")
    p(" * fast path (kErfcFast1Eps, kErfcFastEps for this row); a_0..a_3 as")
    p(" * (hi, lo), then a_4..a_15, of the Taylor polynomial of G at the centre */")
    p(f"inline constexpr double kErfcT[{len(fast)}][{2 * NDD + DEG + 1 - NDD + 2}] = {{")
    for lo_end, w, x0, st, t1, t2 in fast:
        vals = []
        for n, (hh, ll) in enumerate(st):
            vals += [hh, ll] if n < NDD else [hh]
        vals += [rn(t1), rn(t2)]
        p("    {" + ", ".join(v.hex() for v in vals) + "},")
    p("};")
    p("")
    p("/* floor(F(i/8) 2^320), i = 0..219: integer limb, then five fraction limbs */")
    p("inline constexpr std::uint64_t kErfcNodeF[220][6] = {")
    for i in range(220):
        L = limbs(F(mp.mpf(i) / 8), 5, 6)
        p("    {" + ", ".join(f"0x{v:016x}ULL" for v in L) + "},")
    p("};")
    p("")
    p("} // namespace vrq::rounded::erfc_table")
    p("")
    p("#endif")


main()

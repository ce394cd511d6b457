#!/usr/bin/env python3
"""Writes rounded/erfc_central_bound.h: the bounds of the erfc core's
central level (rounded/erfc_core.h, erfc_central), which evaluates
erfc(z) = 1 - erf(z) or 2 - erfc(z) = 1 + erf(z) on the rows of vrq_erf's
table (rounded/erf_table.h, left as it is) without an exponential.

  python3 tools/gen/gen_erfc_central_bound.py > rounded/erfc_central_bound.h

Needs mpmath (python3-mpmath); imports tools/gen/gen_erf_table.py for the
table's coefficients (the same values it writes) and works at 600 bits.

For the row i (i/16 <= z0 < (i+1)/16, i = 2..95, x0 = (i + 1/2)/16, t = z0 -
x0 exact, |t| <= 1/32, z = z0 + z1 with |z1| <= 2^-52 z0), the operations
modelled, each rounding counted (a multiply-add as two roundings, which
covers the fused one):
  q  = Horner in double on the hi parts a_13 .. a_2 (as erf_fast1)
  p  = a_1h t exact (two_prod)
  r1 = RN(t q + a_1l)
  l  = RN(a_0l + p.lo)
  [z1: dv = a_1h + t (2 a_2h + t (3 a_3h + t 4 a_4h)), l = RN(z1 dv + l)]
  r2 = RN(t r1 + l)                  erf(z) ~ a_0h + p.hi + r2
  erfc:      (ch, cl) = fast_two_sum(1, -a_0h), (sh, sl) =
             fast_two_sum(ch, -p.hi) (|ch| >= |p.hi| checked here),
             hi = sh, lo = RN(RN(sl + cl) - r2)
  2 - erfc:  (eh, el) = fast_two_sum(a_0h, p.hi), (fh, fl) =
             fast_two_sum(1, eh), hi = fh, lo = RN(fl + RN(el + r2))
The absolute error of hi + lo: the Taylor remainder (the convergent tail
of the series at 1/32), the stored coefficients' rounding (a_2..a_13 used
by their hi parts), the Horner chain's roundings (as level1_bound of
gen_erf_table.py), the roundings above with the magnitudes bounded over
the row, and for z1 the derivative's truncation (terms n >= 5 of P'),
its coefficients' and roundings' errors and z1^2 max|P''|/2.  Relative to
the least hi on the row (the least value, erfc((i+1)/16 (1 + 2^-50)) or 1 +
erf(i/16), less |lo| and the error), with the rounding test's own roundings
(RN(lo -+ err): U (|lo| + err)), the argument's error for Phi (2^-104
relative in z: below 2^-92 relative in erfc for z < 6) and the factor
(1 + 2^-48) for the rounding of err = hi eps (test_eps): the row's eps,
rounded up.
"""
import math
import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_erf_table as ge  # noqa: E402

mp.mp.prec = 600
U = ge.U
TAU = ge.TAU
DEG = ge.DEG
S = 1 + 4 * U  # slack on magnitude bounds


def row_bounds(i):
    x0 = (mp.mpf(i) + mp.mpf(1) / 2) / 16
    coefs = ge.taylor(x0, DEG)
    st = ge.stored(coefs, ge.NDD)
    ext = ge.taylor(x0, DEG + 80)
    tail = sum(abs(ext[n]) * TAU ** n for n in range(DEG + 1, DEG + 80))
    assert abs(ext[DEG + 79] / ext[DEG + 78]) * TAU < mp.mpf(1) / 2
    tail += 2 * abs(ext[DEG + 79]) * TAU ** (DEG + 79)
    h = [mp.mpf(st[n][0]) for n in range(DEG + 1)]
    lo_ = [mp.mpf(st[n][1]) for n in range(DEG + 1)]
    used = [h[0] + lo_[0], h[1] + lo_[1]] + h[2:]
    crd = sum(abs(coefs[n] - used[n]) * TAU ** n for n in range(DEG + 1))
    # Horner on a_13 .. a_2 (hi parts)
    M = abs(h[DEG])
    E = mp.mpf(0)
    for n in range(DEG - 1, 1, -1):
        pr = M * TAU * S
        Mi = (pr + abs(h[n])) * S
        E = E * TAU + U * pr + U * Mi
        M = Mi + E
    ph = abs(h[1]) * TAU * S
    pl = U * ph
    tq = M * TAU * S
    r1 = (tq + abs(lo_[1])) * S
    e = E * TAU * TAU + U * tq * TAU + U * r1 * TAU
    l0 = (abs(lo_[0]) + pl) * S
    e += U * l0
    # z1 through the derivative
    zmax = mp.mpf(2) ** -52 * (mp.mpf(i) + 1) / 16
    D = (abs(h[1]) + TAU * S * ((2 * abs(h[2])) * S + TAU * S * ((3 * abs(h[3])) * S + TAU * S * 4 * abs(h[4])))) * S
    dtrunc = sum(n * abs(ext[n]) * TAU ** (n - 1) for n in range(5, DEG + 80))
    dcoef = sum(n * abs(ext[n] - h[n]) * TAU ** (n - 1) for n in range(1, 5))
    dround = 10 * U * D  # 3 U (3 a3h, 2 a2h exact) + 3 multiply-adds, two roundings each
    P2 = sum(n * (n - 1) * abs(ext[n]) * (TAU * 2) ** (n - 2) for n in range(2, DEG + 80))
    ez1 = zmax * (dtrunc + dcoef + dround) + U * zmax * D + zmax ** 2 * P2 / 2
    l1 = (l0 + zmax * D) * S
    ez1 += U * l1
    tr = r1 * TAU * S
    r2 = (tr + l1) * S
    e += U * tr + U * r2
    base = tail + crd + e
    # erfc = 1 - erf
    ch = abs(1 - h[0])
    usable = ch * (1 - 2 * U) >= ph  # fast_two_sum's condition; else the row is not used for erfc
    cl = U if h[0] < mp.mpf(1) / 2 else mp.mpf(0)
    sl = U * (ch + ph) * S
    scl = (sl + cl) * S
    L = (scl + r2) * S
    ec = base + ez1 + U * scl + U * L
    emin = mp.erfc((mp.mpf(i) + 1) / 16 * (1 + mp.mpf(2) ** -50))
    emax = mp.erfc(mp.mpf(i) / 16 * (1 - mp.mpf(2) ** -50))
    eps_c = test_eps(ec, L, emin, emax) if usable else mp.mpf(1)
    # 2 - erfc = 1 + erf
    el = U * (h[0] + ph) * S
    er = (el + r2) * S
    fl = U * 2
    L2 = (fl + er) * S
    e2 = base + ez1 + U * er + U * L2
    eps_p = test_eps(e2, L2, 1 + mp.erf(mp.mpf(i) / 16), mp.mpf(2))
    return eps_c, eps_p


def test_eps(e, L, vmin, vmax):
    """The rounding test's constant for hi + lo within e (absolute) of a
    value V in [vmin, vmax], |lo| <= L: err = RN(hi eps) must cover e, V's
    share of Phi's argument error (2^-92 relative) and the test's own
    roundings RN(lo -+ err) (U (L + err), err <= 2^-49 vmax); hi >= V - L -
    e >= vmin - L - e, and RN(hi eps) >= hi eps (1 - U)."""
    need = e + vmax * mp.mpf(2) ** -92 + U * (L + vmax * mp.mpf(2) ** -49)
    hmin = vmin - L - e
    if hmin < vmin / 2:  # lo too large against the value: the row is not used
        return mp.mpf(1)
    return need / hmin * (1 + mp.mpf(2) ** -48)


def small_bounds():
    """z0 < 1/8 (erfc_central's first branch): erf(z) = z S(z^2) on
    kErfSmall, S(u) = sum s_n u^n, n <= 8.  Operations: u = RN(z0^2), q =
    Horner in double on s_8h .. s_1h, p = s_0h z0 exact (two_prod), w =
    RN(z0 u), r = RN(w q), l = RN(z0 s_0l + r), [z1: dv = RN(u RN(3 s_1h) +
    s_0h), l = RN(z1 dv + l)], m = RN(p.lo + l); erf ~ p.hi + m.  erfc:
    (sh, sl) = fast_two_sum(1, -p.hi), lo = RN(sl - m); 2 - erfc: (sh, sl)
    = fast_two_sum(1, p.hi), lo = RN(sl + m).  Absolute errors against the
    least erfc (erfc(1/8 (1 + 2^-50)) > 0.859) or 1."""
    C = ge.C
    Z = mp.mpf(1) / 8 * (1 + mp.mpf(2) ** -50)
    um = Z * Z * S
    sn = [C * (-1) ** n / (mp.factorial(n) * (2 * n + 1)) for n in range(60)]
    st = ge.stored(sn[:9], 3)
    h = [mp.mpf(v[0]) for v in st]
    lo_ = [mp.mpf(v[1]) for v in st]
    tail = sum(abs(sn[n]) * Z ** (2 * n + 1) for n in range(9, 60))
    crd = abs(sn[0] - h[0] - lo_[0]) * Z + sum(abs(sn[n] - h[n]) * Z ** (2 * n + 1) for n in range(1, 9))
    # q = s_1h + u (s_2h + ...): Horner from s_8h down to s_1h
    M = abs(h[8])
    E = mp.mpf(0)
    for n in range(7, 0, -1):
        pr = M * um * S
        Mi = (pr + abs(h[n])) * S
        E = E * um + U * pr + U * Mi
        M = Mi + E
    dq = sum(n * abs(h[n]) * um ** (n - 2) for n in range(2, 9))  # |dq/du| (n - 1 times u^(n-2), bounded above)
    e = Z * um * E  # q's roundings
    e += Z * (U * um) * dq * um  # u's rounding through q's higher terms
    e += Z * (U * um) * M  # u's rounding in z0 u q
    w = Z * um * S
    e += U * w * M  # w's rounding
    r = w * M * S
    e += U * r  # r's rounding
    pl = U * abs(h[0]) * Z * S
    l0 = (Z * abs(lo_[0]) + r) * S
    e += U * l0 * 2  # z0 s_0l and the sum (two roundings)
    zmax = mp.mpf(2) ** -52 * Z
    D = (abs(h[0]) + um * 3 * abs(h[1]) * S) * S
    dtrunc = sum((2 * n + 1) * abs(sn[n]) * um ** n for n in range(2, 60)) + \
        abs(sn[0] - h[0]) + 3 * abs(sn[1] - h[1]) * um
    dround = 6 * U * D
    P2 = sum((2 * n + 1) * (2 * n) * abs(sn[n]) * (2 * Z) ** (2 * n - 1) for n in range(1, 60))
    ez1 = zmax * (dtrunc + dround) + U * zmax * D + zmax ** 2 * P2 / 2
    l1 = (l0 + zmax * D) * S
    ez1 += U * l1
    m = (pl + l1) * S
    e += U * m
    base = tail + crd + e + ez1
    L = (U + m) * S
    e = base + U * L
    return [test_eps(e, L, mp.erfc(Z), mp.mpf(1)), test_eps(e, L, mp.mpf(1), 1 + mp.erf(Z))]


def up(v):
    d = float(v)
    if mp.mpf(d) < v:
        d = math.nextafter(d, math.inf)
    return d


def main():
    rows = [row_bounds(i) for i in range(2, 96)]
    p = print
    p("/* Bounds of the erfc core's central level (rounded/erfc_core.h,")
    p(" * erfc_central), written by tools/gen/gen_erfc_central_bound.py")
    p(" * (mpmath, 600 bits, over the rows of rounded/erf_table.h); regenerate with")
    p(" *   python3 tools/gen/gen_erfc_central_bound.py > rounded/erfc_central_bound.h")
    p(" * Relative error bounds of hi + lo, the rounding test's margin included,")
    p(" * per row i/16 <= z0 < (i+1)/16:")
    for k, (c, q) in enumerate(rows):
        i = k + 2
        if i % 4 == 2 or i == 95:
            p(f" *   i = {i:2d} (z0 from {i / 16:.4f}): erfc 2^{float(mp.log(c, 2)):.2f}, 2 - erfc 2^{float(mp.log(q, 2)):.2f}")
    p(f" *   z0 < 1/8 (x S(x^2) on kErfSmall): erfc 2^{float(mp.log(small_bounds()[0], 2)):.2f}, 2 - erfc 2^{float(mp.log(small_bounds()[1], 2)):.2f}")
    p(" */")
    p("#ifndef VRQWUERF_ROUNDED_ERFC_CENTRAL_BOUND_H")
    p("#define VRQWUERF_ROUNDED_ERFC_CENTRAL_BOUND_H")
    p("")
    p('#include "platform/fp_guard.h"')
    p("")
    p("namespace vrq::rounded::erfc_central_bound {")
    p("")
    sc, sp = small_bounds()
    p(f"/* z0 < 1/8 (kErfSmall): erfc 2^{float(mp.log(sc, 2)):.2f}, 2 - erfc 2^{float(mp.log(sp, 2)):.2f} */")
    p(f"inline constexpr double kSmallEps[2] = {{{up(sc).hex()}, {up(sp).hex()}}};")
    p("")
    p("/* row i - 2 (as kErfT): the bound for erfc (1 - erf), then for 2 - erfc (1 + erf) */")
    p(f"inline constexpr double kEps[{len(rows)}][2] = {{")
    for c, q in rows:
        p(f"    {{{up(c).hex()}, {up(q).hex()}}},")
    p("};")
    p("")
    p("} // namespace vrq::rounded::erfc_central_bound")
    p("")
    p("#endif")


if __name__ == "__main__":
    main()

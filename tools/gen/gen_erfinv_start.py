#!/usr/bin/env python3
"""The starting polynomials of the inverse functions (rounded/quantile_core.h,
kStartPoly, kStartMid): erfinv(y) ~ y P(y^2) on |y| <= 3/4, P of degree 17
in u = y^2, interpolating erfinv(sqrt u)/sqrt u at the 18 Chebyshev nodes of
[0, 9/16]; on [3/4, 7/8] and [7/8, 15/16] polynomials of degree 16 in
y - centre interpolating erfinv at 17 Chebyshev nodes (mpmath at 200 bits),
the coefficients rounded to doubles.  Prints them and the largest relative
error (coefficients as doubles, evaluated exactly) over 2001 points of each
interval.  The refinement checks the size of its own correction, so the
starts' accuracy (about 2^-46) enters no bound."""
import mpmath as mp

mp.mp.prec = 200
Y_MAX, DEG = mp.mpf(3) / 4, 17


def g(u):
    y = mp.sqrt(u)
    return mp.sqrt(mp.pi) / 2 if u == 0 else mp.erfinv(y) / y


def main():
    u_max = Y_MAX ** 2
    n = DEG + 1
    nodes = [u_max / 2 * (1 + mp.cos(mp.pi * (k + mp.mpf(1) / 2) / n)) for k in range(n)]
    a = mp.matrix([[x ** j for j in range(n)] for x in nodes])
    c = mp.lu_solve(a, mp.matrix([g(x) for x in nodes]))
    cf = [float(c[j]) for j in range(n)]
    worst = mp.mpf(0)
    for i in range(1, 2001):
        y = Y_MAX * i / 2000
        p = mp.mpf(0)
        for j in reversed(range(n)):
            p = p * y * y + cf[j]
        worst = max(worst, abs(p * y / mp.erfinv(y) - 1))
    print("/* largest relative error 2^%.2f */" % float(mp.log(worst, 2)))
    print(", ".join(x.hex() for x in cf))
    for lo, hi in ((mp.mpf(3) / 4, mp.mpf(7) / 8), (mp.mpf(7) / 8, mp.mpf(15) / 16)):
        c, h, n = (lo + hi) / 2, (hi - lo) / 2, 17
        nodes = [c + h * mp.cos(mp.pi * (k + mp.mpf(1) / 2) / n) for k in range(n)]
        a = mp.matrix([[(x - c) ** j for j in range(n)] for x in nodes])
        co = mp.lu_solve(a, mp.matrix([mp.erfinv(x) for x in nodes]))
        cf = [float(co[j]) for j in range(n)]
        worst = mp.mpf(0)
        for i in range(2001):
            y = lo + (hi - lo) * i / 2000
            p = mp.mpf(0)
            for j in reversed(range(n)):
                p = p * (y - c) + cf[j]
            worst = max(worst, abs(p / mp.erfinv(y) - 1))
        print("/* centre %s: largest relative error 2^%.2f */" % (float(c), float(mp.log(worst, 2))))
        print(", ".join(x.hex() for x in cf))


if __name__ == "__main__":
    main()

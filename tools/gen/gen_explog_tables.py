#!/usr/bin/env python3
"""Generates the constant tables of platform/vrq_exp.cpp and platform/vrq_log.cpp.

Run with Python 3 and mpmath (working precision 600 bits):
    python3 tools/gen/gen_explog_tables.py exp   > platform/exp_tables.h
    python3 tools/gen/gen_explog_tables.py log   > platform/log_tables.h
    python3 tools/gen/gen_explog_tables.py fixed > platform/explog_fixed_consts.h
The test explog_tables_test recomputes every entry with MPFR and checks it.
With the argument "check" it prints the error bounds quoted in the sources.
"""
import sys
from fractions import Fraction
import mpmath
from mpmath import mp, mpf

mp.prec = 600


def exact(v):
    """mpf -> Fraction (exact)."""
    v = mpmath.mpf(v)
    m, e = v.man_exp          # the mantissa comes without the sign
    q = Fraction(m) * (Fraction(2) ** e) if e >= 0 else Fraction(m, 2 ** (-e))
    return -q if v < 0 else q


def round_bits(q, bits):
    """Rounds the rational q to `bits` significant bits, ties to even."""
    q = Fraction(q)
    if q == 0:
        return Fraction(0)
    s = -1 if q < 0 else 1
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    # a in [2^e, 2^(e+1)); quantum 2^(e-bits+1)
    qe = e - bits + 1
    scaled = a / (Fraction(2) ** qe)
    n = scaled.numerator // scaled.denominator
    rem = scaled - n
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and n % 2 == 1):
        n += 1
    return s * Fraction(n) * Fraction(2) ** qe


def round_multiple(q, quantum):
    """Rounds q to the nearest integer multiple of quantum (ties to even)."""
    s = Fraction(q) / quantum
    n = s.numerator // s.denominator
    rem = s - n
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and n % 2 == 1):
        n += 1
    return n * quantum


def rn(q):
    return round_bits(q, 53)


def hexf(q):
    """C99 hex-float literal of a rational that is exactly a double."""
    f = float(q)
    assert Fraction(f) == q, (q, f)
    return f.hex()


def nbits(q):
    """Number of significant bits of a dyadic rational."""
    q = abs(Fraction(q))
    if q == 0:
        return 0
    d = q.denominator
    assert d & (d - 1) == 0
    n = q.numerator
    while n % 2 == 0 and n > 0:
        n //= 2
    return n.bit_length()


LN2 = mpmath.log(2)

# ----------------------------------------------------------------- exp ----
EXP_N = 512


def exp_consts():
    out = {}
    inv = rn(exact(EXP_N / LN2))
    L = exact(LN2 / EXP_N)
    L1 = round_bits(L, 33)
    L2 = rn(L - L1)
    out['inv'] = inv
    out['L1'] = L1
    out['L2'] = L2
    out['L3err'] = abs(L - L1 - L2)
    T = []
    for j in range(EXP_N):
        t = exact(mpmath.power(2, mpf(j) / EXP_N))
        tau = round_bits(t, 26)
        assert nbits(tau) <= 26 and 1 <= tau < 2
        d = exact(mpmath.log(mpf(tau.numerator) / tau.denominator)) - j * exact(LN2) / EXP_N
        dr = rn(d)
        T.append((tau, dr, abs(d - dr), abs(d)))
    out['T'] = T
    # |r| bound: half a step (with the slack of the rounded k) plus max |delta|
    out['a'] = L / 2 * (1 + Fraction(1, 2 ** 30)) + max(t[3] for t in T)
    return out


def exp_poly(a):
    # near-minimax fit of (exp(r) - 1 - r)/r^2 by c2 + c3 r + c4 r^2 + c5 r^3
    def g(r):
        return mpmath.nsum(lambda n: r ** n / mpmath.factorial(n + 2), [0, mpmath.inf])
    am = mpf(a.numerator) / a.denominator
    return [rn(exact(c)) for c in cheb_interp(g, am, 3)]


def exp_poly_error(coefs, a):
    """max |exp(r)-1-r - r^2*(c2 + c3 r + ...)| on [-a, a] (sampled)."""
    worst = mpf(0)
    cs = [mpf(c.numerator) / c.denominator for c in coefs]
    for k in range(-10000, 10001):
        r = mpf(a.numerator) / a.denominator * k / 10000
        p = mpf(0)
        for c in reversed(cs):
            p = p * r + c
        err = abs(mpmath.expm1(r) - r - r * r * p)
        worst = max(worst, err)
    return worst * mpf(1.02)  # margin for the sampling


# ----------------------------------------------------------------- log ----
LOG_N = 512
LOG_OFF = Fraction(724, 1024)   # 0x1.6ap-1, a multiple of 2^-10 just below sqrt(2)/2
LOG_ONE = 300                   # index of the interval [1, 1 + 2^-9)


def log_interval(i):
    """The interval of reduced arguments z with table index i, and their grid."""
    if i < LOG_ONE:
        return Fraction(724 + i, 1024), Fraction(725 + i, 1024), Fraction(1, 2 ** 53)
    return Fraction(512 + i - LOG_ONE, 512), Fraction(513 + i - LOG_ONE, 512), Fraction(1, 2 ** 52)


def log_inverse_table():
    rows = []
    for i in range(LOG_N):
        lo, hi, gy = log_interval(i)
        ylo = lo
        yhi = hi - gy
        if i in (LOG_ONE - 2, LOG_ONE - 1, LOG_ONE):
            best = Fraction(1)
        else:
            mid = (lo + hi) / 2
            inv = 1 / mid
            best = None
            bestv = None
            for quantum_exp in (9, 10):
                qn = Fraction(1, 2 ** quantum_exp)
                base = round_multiple(inv, qn)
                for d in range(-4, 5):
                    c = base + d * qn
                    if nbits(c) > 10:
                        continue
                    g = gy * Fraction(1, 2 ** (9 if c >= 1 else 10))
                    zmax = max(abs(c * ylo - 1), abs(c * yhi - 1))
                    if zmax >= (2 ** 53) * g:
                        continue
                    if bestv is None or zmax < bestv:
                        best, bestv = c, zmax
            assert best is not None, i
        c = best
        assert nbits(c) <= 10
        g = gy * Fraction(1, 2 ** (9 if c >= 1 else 10))
        if c == 1:
            g = gy
        zmin = min(c * ylo - 1, c * yhi - 1)
        zmax = max(c * ylo - 1, c * yhi - 1)
        assert max(abs(zmin), abs(zmax)) < (2 ** 53) * g
        lc = -exact(mpmath.log(mpf(c.numerator) / c.denominator))
        l1 = round_multiple(lc, Fraction(1, 2 ** 42))
        l2 = rn(lc - l1)
        rows.append(dict(i=i, c=c, l1=l1, l2=l2, zmin=zmin, zmax=zmax,
                         l3=abs(lc - l1 - l2), ylo=ylo, yhi=yhi))
    return rows


def cheb_interp(g, a, deg):
    """Coefficients (ascending) of the polynomial of degree deg interpolating g
    at the deg+1 Chebyshev nodes of [-a, a]: close to the minimax polynomial."""
    nodes = [a * mpmath.cos(mpmath.pi * (2 * k + 1) / (2 * (deg + 1))) for k in range(deg + 1)]
    A = mpmath.matrix([[t ** j for j in range(deg + 1)] for t in nodes])
    b = mpmath.matrix([g(t) for t in nodes])
    return list(mpmath.lu_solve(A, b))


def log_general_coefs(zmax):
    # (log1p(z) - z)/z^2 ~ c2 + c3 z + ... + c6 z^4, near-minimax.
    def g(z):
        return -mpmath.nsum(lambda n: (-z) ** n / (n + 2), [0, mpmath.inf])
    zm = mpf(zmax.numerator) / zmax.denominator
    return [rn(exact(p)) for p in cheb_interp(g, zm, 4)]


def log_general_error(coefs, zmax):
    cs = [mpf(c.numerator) / c.denominator for c in coefs]
    zm = mpf(zmax.numerator) / zmax.denominator
    worst = mpf(0)
    for k in range(-10000, 10001):
        z = zm * k / 10000
        p = mpf(0)
        for c in reversed(cs):
            p = p * z + c
        worst = max(worst, abs(mpmath.log1p(z) - z - z * z * p))
    return worst * mpf(1.02)  # margin for the sampling


def log_poly_coefs(zmax, deg_q):
    # q(z) ~ (log1p(z) - z + z^2/2)/z^3, near-minimax of degree deg_q.
    def g(z):
        # sum_{n>=0} (-z)^n/(n+3), summed directly (no cancellation at z ~ 0)
        return mpmath.nsum(lambda n: (-z) ** n / (n + 3), [0, mpmath.inf])
    zm = mpf(zmax.numerator) / zmax.denominator
    return [rn(exact(p)) for p in cheb_interp(g, zm, deg_q)]


def log_poly_error(coefs, zmax, relative):
    cs = [mpf(c.numerator) / c.denominator for c in coefs]
    zm = mpf(zmax.numerator) / zmax.denominator
    worst = mpf(0)
    for k in range(-10000, 10001):
        z = zm * k / 10000
        if z == 0:
            continue
        p = mpf(0)
        for c in reversed(cs):
            p = p * z + c
        err = abs(mpmath.log1p(z) - (z - z * z / 2 + z ** 3 * p))
        if relative:
            err /= abs(z)
        worst = max(worst, err)
    return worst * mpf(1.02)  # margin for the sampling


def limbs(q, nlimbs, frac_bits, mode='nearest'):
    """Fixed-point rational -> list of 64-bit limbs, most significant first."""
    v = Fraction(q) * (2 ** frac_bits)
    n = v.numerator // v.denominator
    if mode == 'nearest':
        rem = v - n
        if rem >= Fraction(1, 2):
            n += 1
    assert 0 <= n < 2 ** (64 * nlimbs)
    return [(n >> (64 * (nlimbs - 1 - k))) & (2 ** 64 - 1) for k in range(nlimbs)]


def fmt_limbs(ls):
    return '{' + ', '.join('0x%016xULL' % v for v in ls) + '}'


def log2f(q):
    """log2 of a positive rational or mpf, rounded up to 2 decimals (so that
    2^log2f(q) is an upper bound of q)."""
    if not isinstance(q, Fraction):
        q = exact(q)
    v = mpmath.log(mpf(q.numerator) / q.denominator, 2)
    return float(mpmath.ceil(v * 100) / 100)


def domain(q):
    """(D, v): v = log2(q) rounded up to 4 decimals and D = 2^v >= q, a
    fitting domain that contains [-q, q] and can be quoted exactly."""
    if not isinstance(q, Fraction):
        q = exact(q)
    v = mpmath.ceil(mpmath.log(mpf(q.numerator) / q.denominator, 2) * 10000) / 10000
    return exact(mpmath.power(2, v)), float(v)


def emit_exp():
    c = exp_consts()
    A, av = domain(c['a'])
    poly = exp_poly(A)
    print('// Generated by tools/gen/gen_explog_tables.py exp; do not edit by hand.')
    print('// Checked entry by entry against MPFR by tests/platform/explog_tables_test.cpp.')
    print('#ifndef VRQWUERF_PLATFORM_EXP_TABLES_H')
    print('#define VRQWUERF_PLATFORM_EXP_TABLES_H')
    print()
    print('namespace vrq_exp_tables {')
    print()
    print('// 512/ln 2 rounded to nearest.')
    print('constexpr double kInvLn2N = %s;' % hexf(c['inv']))
    print('// ln(2)/512 = kLn2NHi + kLn2NLo + d, kLn2NHi a 33-bit multiple of 2^-42')
    print('// (so k*kLn2NHi is exact for |k| < 2^20), kLn2NLo = RN(ln(2)/512 - kLn2NHi),')
    print('// |d| < 2^%.2f.' % log2f(c['L3err']))
    print('constexpr double kLn2NHi = %s;' % hexf(c['L1']))
    print('constexpr double kLn2NLo = %s;' % hexf(c['L2']))
    print('// e^r - 1 - r ~ r^2 (kExpC2 + kExpC3 r + kExpC4 r^2 + kExpC5 r^3) for')
    print('// |r| <= 2^%.4f: Chebyshev-node fit, error below 2^%.2f.'
          % (av, log2f(exp_poly_error(poly, A))))
    for n, p in zip(range(2, 6), poly):
        print('constexpr double kExpC%d = %s;' % (n, hexf(p)))
    print()
    print('// kExpT[j] = {tau, delta}, j = 0..511: tau is 2^(j/512) rounded to 26')
    print('// significant bits (tau*m is exact for m of 27 bits, and tau + tau*m for m a')
    print('// multiple of 2^-27), delta = RN(ln(tau) - j ln(2)/512), so that')
    print('// e^x = 2^e tau e^(x - k ln(2)/512 - delta) with k = 512 e + j.')
    print('// |delta| < 2^%.2f, error of delta < 2^%.2f.'
          % (log2f(max(t[3] for t in c['T'])), log2f(max(t[2] for t in c['T']))))
    print('struct ExpEntry { double tau, delta; };')
    print('alignas(16) constexpr ExpEntry kExpT[%d] = {' % EXP_N)
    for tau, d, _, _ in c['T']:
        print('    {%s, %s},' % (hexf(tau), hexf(d)))
    print('};')
    print()
    print('} // namespace vrq_exp_tables')
    print()
    print('#endif')


def emit_log():
    rows = log_inverse_table()
    zmax_all = max(max(abs(r['zmin']), abs(r['zmax'])) for r in rows)
    zmax_gen = max(max(abs(r['zmin']), abs(r['zmax'])) for r in rows if r['c'] != 1)
    zfit, zv = domain(zmax_gen)
    gen = log_general_coefs(zfit)
    poly = log_poly_coefs(Fraction(1, 512), 5)
    LN2e = exact(LN2)
    ln2h = round_multiple(LN2e, Fraction(1, 2 ** 42))
    ln2l = rn(LN2e - ln2h)
    print('// Generated by tools/gen/gen_explog_tables.py log; do not edit by hand.')
    print('// Checked entry by entry against MPFR by tests/platform/explog_tables_test.cpp.')
    print('#ifndef VRQWUERF_PLATFORM_LOG_TABLES_H')
    print('#define VRQWUERF_PLATFORM_LOG_TABLES_H')
    print()
    print('namespace vrq_log_tables {')
    print()
    print('// ln 2 = kLn2Hi + kLn2Lo + d: kLn2Hi is ln 2 rounded to a multiple of 2^-42')
    print('// (so e*kLn2Hi is exact for |e| < 2^11), kLn2Lo = RN(ln 2 - kLn2Hi),')
    d = abs(LN2e - ln2h - ln2l)
    print('// |d| < 2^%.2f.' % log2f(d))
    print('constexpr double kLn2Hi = %s;' % hexf(ln2h))
    print('constexpr double kLn2Lo = %s;' % hexf(ln2l))
    print('// log1p(z) - z ~ z^2 (kLogP2 + kLogP3 z + ... + kLogP6 z^4) for |z| <= 2^%.4f'
          % zv)
    print('// (the table entries with c != 1): Chebyshev-node fit, absolute error below')
    print('// 2^%.2f.' % log2f(log_general_error(gen, zfit)))
    for n, p in enumerate(gen):
        print('constexpr double kLogP%d = %s;' % (n + 2, hexf(p)))
    print('// log1p(z) ~ z - z^2/2 + z^3 (kLogQ0 + kLogQ1 z + ... + kLogQ5 z^5) for')
    print('// |z| <= 2^-9 (the entries with c = 1): Chebyshev-node fit of')
    print('// (log1p(z) - z + z^2/2)/z^3, error relative to z below 2^%.2f (absolute'
          % log2f(log_poly_error(poly, Fraction(1, 512), True)))
    print('// below 2^%.2f).' % log2f(log_poly_error(poly, Fraction(1, 512), False)))
    for n, p in enumerate(poly):
        print('constexpr double kLogQ%d = %s;' % (n, hexf(p)))
    print()
    print('// The reduction y -> c*y - 1 for y in [0x1.6ap-1, 0x1.6ap+0).  Entry i covers')
    print('// y in [0x1.6ap-1 + i*2^-10, 0x1.6ap-1 + (i+1)*2^-10) for i < %d and' % LOG_ONE)
    print('// y in [1 + (i-%d)*2^-9, 1 + (i-%d+1)*2^-9) for i >= %d, so that i is the' % (LOG_ONE, LOG_ONE, LOG_ONE))
    print('// top 9 bits of the significand field of y minus those of 0x1.6ap-1, mod 512.')
    print('// For entry i:')
    print('//  - c has at most 10 significant bits and is chosen so that c*y - 1 is')
    print('//    a double for every double y of the interval (c = 1 for i = %d..%d);' % (LOG_ONE - 2, LOG_ONE))
    print('//    |c*y - 1| <= 2^-9 where c = 1, <= 2^%.4f elsewhere;' % zv)
    print('//  - kLogC[i] = c 2^11 for i >= %d (y in [1, 2)) and c 2^10 for i < %d' % (LOG_ONE, LOG_ONE))
    print('//    (y in [1/2, 1)), an integer, so that c*y = kLogC[i] * Y * 2^-63 for the')
    print('//    53-bit integer significand Y of y;')
    print('//  - kLogT[i] = {l1, l2}: -log(c) = l1 + l2 + d with l1 a multiple of 2^-42,')
    d3 = max(r['l3'] for r in rows)
    print('//    l2 = RN(-log(c) - l1), |d| < 2^%.1f.' % log2f(d3))
    print('constexpr unsigned short kLogC[%d] = {' % LOG_N)
    line = '   '
    for r in rows:
        cr = r['c'] * (2 ** 11 if r['i'] >= LOG_ONE else 2 ** 10)
        assert cr.denominator == 1 and 0 < cr < 2 ** 16
        item = ' %d,' % cr.numerator
        if len(line) + len(item) > 80:
            print(line)
            line = '   '
        line += item
    print(line)
    print('};')
    print('struct LogEntry { double l1, l2; };')
    print('alignas(16) constexpr LogEntry kLogT[%d] = {' % LOG_N)
    for r in rows:
        print('    {%s, %s},' % (hexf(r['l1']), hexf(r['l2'])))
    print('};')
    print()
    print('} // namespace vrq_log_tables')
    print()
    print('#endif')


def emit_fixed():
    print('// Generated by tools/gen/gen_explog_tables.py fixed; do not edit by hand.')
    print('// Checked against MPFR by tests/platform/explog_tables_test.cpp.')
    print('#ifndef VRQWUERF_PLATFORM_EXPLOG_FIXED_CONSTS_H')
    print('#define VRQWUERF_PLATFORM_EXPLOG_FIXED_CONSTS_H')
    print()
    print('#include <cstdint>')
    print()
    print('namespace vrq_fixed {')
    print()
    print('// ln 2 * 2^256 rounded to nearest, most significant limb first.')
    print('constexpr std::uint64_t kLn2_256[4] = %s;' % fmt_limbs(limbs(exact(LN2), 4, 256)))
    print()
    print('// 1/n! * 2^192 rounded to nearest, n = 0..%d (entries 0 and 1 unused).' % 46)
    print('constexpr int kInvFactMax = 46;')
    print('constexpr std::uint64_t kInvFact[kInvFactMax + 1][3] = {')
    for n in range(0, 47):
        if n < 2:
            print('    {0, 0, 0},')
        else:
            print('    %s,' % fmt_limbs(limbs(Fraction(1, mpmath.factorial(n).__int__()), 3, 192)))
    print('};')
    print()
    print('// 1/(2n+1) * 2^192 rounded to nearest, n = 0..%d (entry 0 unused).' % 50)
    print('constexpr int kInvOddMax = 50;')
    print('constexpr std::uint64_t kInvOdd[kInvOddMax + 1][3] = {')
    for n in range(0, 51):
        if n == 0:
            print('    {0, 0, 0},')
        else:
            print('    %s,' % fmt_limbs(limbs(Fraction(1, 2 * n + 1), 3, 192)))
    print('};')
    print()
    print('} // namespace vrq_fixed')
    print()
    print('#endif')


def check():
    """Prints the quantities the error analyses in vrq_exp.cpp / vrq_log.cpp use."""
    c = exp_consts()
    A, av = domain(c['a'])
    print('exp: |r| <= a = 2^%.6f, fit domain 2^%.4f' % (float(mpmath.log(float(c['a']), 2)), av))
    print('exp: L1 bits', nbits(c['L1']), 'L1', hexf(c['L1']), 'L2', hexf(c['L2']),
          'L3err 2^%.2f' % log2f(c['L3err']))
    print('exp: max |delta| 2^%.2f, its error 2^%.2f'
          % (log2f(max(t[3] for t in c['T'])), log2f(max(t[2] for t in c['T']))))
    poly = exp_poly(A)
    print('exp: poly', [hexf(p) for p in poly], 'err 2^%.2f' % log2f(exp_poly_error(poly, A)))
    rows = log_inverse_table()
    zmax_gen = max(max(abs(r['zmin']), abs(r['zmax'])) for r in rows if r['c'] != 1)
    zfit, zv = domain(zmax_gen)
    print('log: |z| <= 2^-9 (c = 1), <= 2^%.4f otherwise' % zv)
    worst = min(abs(float(r['l1'])) / float(max(abs(r['zmin']), abs(r['zmax'])))
                for r in rows if r['c'] != 1)
    print('log: min |l1|/zmax over c != 1:', worst)
    print('log: min |l1| over c != 1:', min(abs(float(r['l1'])) for r in rows if r['c'] != 1))
    print('log: max |l1|', max(abs(float(r['l1'])) for r in rows))
    print('log: max l3 2^%.2f' % log2f(max(r['l3'] for r in rows)))
    print('log: max |l2| 2^%.2f' % log2f(max(abs(r['l2']) for r in rows)))
    gen = log_general_coefs(zfit)
    print('log: general poly err 2^%.2f' % log2f(log_general_error(gen, zfit)))
    poly = log_poly_coefs(Fraction(1, 512), 5)
    print('log: near-1 q rel err 2^%.2f' % log2f(log_poly_error(poly, Fraction(1, 512), True)))
    print('log: near-1 q abs err 2^%.2f' % log2f(log_poly_error(poly, Fraction(1, 512), False)))
    n1 = [r for r in rows if r['c'] == 1]
    print('log: c=1 rows', [(r['i'], float(r['zmin']), float(r['zmax'])) for r in n1])


if __name__ == '__main__':
    what = sys.argv[1] if len(sys.argv) > 1 else 'check'
    {'exp': emit_exp, 'log': emit_log, 'fixed': emit_fixed, 'check': check}[what]()

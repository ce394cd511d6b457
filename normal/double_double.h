/* Double-double arithmetic for the kernel's own routines (internal).
 *
 * A value is the unevaluated sum hi + lo of two doubles with |lo| at most
 * half an ulp of hi.  Every step is a fixed sequence of rounded double
 * operations without fused multiply-add: Knuth's two_sum, Dekker's
 * fast_two_sum, Veltkamp's split by 2^27 + 1 and Dekker's exact product
 * (T. J. Dekker, "A floating-point technique for extending the available
 * precision", Numer. Math. 18 (1971) 224-242; D. E. Knuth, TAOCP vol. 2,
 * 4.2.2).  two_prod is exact when neither operand exceeds 2^996 in
 * magnitude and the product's low part does not underflow.
 *
 * The array interface's lanes take the same steps from batch/lanes_dd.h,
 * written once over vectors and packs; this plain-double form stays the
 * kernel's own, since the kernel is built without the vector library. */
#ifndef VRQWUERF_NORMAL_DOUBLE_DOUBLE_H
#define VRQWUERF_NORMAL_DOUBLE_DOUBLE_H

#include "normal/constants.h"
#include "platform/fp_guard.h"

namespace vrq::dd {

struct DD {
    double hi;
    double lo;
};

/* 2^27 + 1: Veltkamp's splitting factor for 53-bit significands. */
inline constexpr double kSplitter = 134217729.0;

/* a + b = s + e exactly (any order of magnitudes). */
inline DD two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

/* a + b = s + e exactly, for |a| >= |b| or a = 0. */
inline DD fast_two_sum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

/* a = hi + lo with hi holding the upper 26 bits. */
inline DD split(double a)
{
    const double c = kSplitter * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

/* a * b = p + e exactly (see the header comment for the range). */
inline DD two_prod(double a, double b)
{
    const double p = a * b;
    const DD as = split(a);
    const DD bs = split(b);
    const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

/* x + y for double-double x and double y; relative error about 2^-104. */
inline DD add(DD x, double y)
{
    const DD s = two_sum(x.hi, y);
    return fast_two_sum(s.hi, s.lo + x.lo);
}

/* x + y for double-double x and y; relative error about 2^-104 unless the
 * sum cancels (then the absolute error is about 2^-104 |x|). */
inline DD add(DD x, DD y)
{
    const DD s = two_sum(x.hi, y.hi);
    const DD t = two_sum(x.lo, y.lo);
    const DD u = fast_two_sum(s.hi, s.lo + t.hi);
    return fast_two_sum(u.hi, u.lo + t.lo);
}

inline DD neg(DD x) { return {-x.hi, -x.lo}; }

/* x * y for double-double x and double y. */
inline DD mul(DD x, double y)
{
    const DD p = two_prod(x.hi, y);
    return fast_two_sum(p.hi, p.lo + x.lo * y);
}

/* x * y for double-double x and y (the lo * lo term dropped). */
inline DD mul(DD x, DD y)
{
    const DD p = two_prod(x.hi, y.hi);
    return fast_two_sum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

/* Constants as double-doubles: hi is the kernel's double nearest the value
 * (normal/constants.h), lo the double nearest the remainder (mpmath, 60
 * digits). */
inline constexpr DD kLn2 = {vrq::kLn2, 0x1.abc9e3b39803fp-56};
inline constexpr DD kLnSqrt2Pi = {vrq::kLogSqrt2Pi, -0x1.65b5a1b7ff5dfp-55};
inline constexpr DD kInvSqrt2 = {vrq::kInvSqrt2, -0x1.bdd3413b26456p-55};
inline constexpr DD kInvSqrt2Pi = {vrq::kInvSqrt2Pi, -0x1.cbc0d30ebfd15p-56};

/* x^2 / 2 exactly, as x * (x / 2), for 2^-510 <= |x| <= 2^511 (outside,
 * the low part may be inexact or the high part infinite). */
inline DD half_square(double x)
{
    return two_prod(x, 0.5 * x);
}

} // namespace vrq::dd

#endif

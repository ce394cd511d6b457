/* Double-double arithmetic on the lanes (internal; compiled once per target
 * through batch_simd.h): normal/double_double.h's two_sum, fast_two_sum,
 * split, two_prod, add, neg, mul and half_square as dd_two_sum ... 
 * dd_half_square, written once over the operations of batch/lanes_pack.h,
 * so that each takes plain vectors and packs of K vectors alike (an operand
 * that is a plain vector, such as a constant, serves every member of a
 * pack).  Each is the scalar helper's sequence of rounded operations in
 * every lane, in its order (no fused multiply-add), so every lane gives the
 * scalar helpers' bits.  The kernel keeps its plain-double form in
 * normal/double_double.h: it is compiled without the vector library.
 *
 * References: T. J. Dekker, Numer. Math. 18 (1971) 224-242; D. E. Knuth,
 * TAOCP vol. 2, 4.2.2 (as in normal/double_double.h). */
#ifndef VRQWUERF_BATCH_LANES_DD_H
#define VRQWUERF_BATCH_LANES_DD_H

#include "batch/lanes.h"
#include "batch/lanes_pack.h"
#include "normal/double_double.h"

#include <stddef.h>

#include <type_traits>

namespace vrq::batch::HWY_NAMESPACE {

/* hi + lo in every lane (T: a vector or a pack). */
template <class T>
struct DDOf {
    T hi;
    T lo;
};
using VDD = DDOf<V>;
template <size_t K>
using PDD = DDOf<PV<K>>;

/* The double-double of an operation on A and B: of packs of K if either is
 * a pack of K, else of vectors. */
template <class A, class B>
using DDFor = DDOf<std::conditional_t<pk::pack_size<A, B>() == 0, V, PV<(pk::pack_size<A, B>() > 0 ? pk::pack_size<A, B>() : 1)>>>;

inline VDD dd_const(Df d, vrq::dd::DD c) { return {hn::Set(d, c.hi), hn::Set(d, c.lo)}; }

template <class A, class B>
HWY_INLINE DDFor<A, B> dd_two_sum(const A &a, const B &b)
{
    const auto s = pk::Add(a, b);
    const auto bb = pk::Sub(s, a);
    const auto e = pk::Add(pk::Sub(a, pk::Sub(s, bb)), pk::Sub(b, bb));
    return {s, e};
}

template <class A, class B>
HWY_INLINE DDFor<A, B> dd_fast_two_sum(const A &a, const B &b)
{
    const auto s = pk::Add(a, b);
    return {s, pk::Sub(b, pk::Sub(s, a))};
}

template <class A>
HWY_INLINE DDOf<A> dd_split(Df d, const A &a)
{
    const A c = pk::Mul(hn::Set(d, vrq::dd::kSplitter), a);
    const A hi = pk::Sub(c, pk::Sub(c, a));
    return {hi, pk::Sub(a, hi)};
}

template <class A, class B>
HWY_INLINE DDFor<A, B> dd_two_prod(Df d, const A &a, const B &b)
{
    const auto p = pk::Mul(a, b);
    const DDOf<A> as = dd_split(d, a);
    const DDOf<B> bs = dd_split(d, b);
    const auto e = pk::Add(pk::Add(pk::Add(pk::Sub(pk::Mul(as.hi, bs.hi), p), pk::Mul(as.hi, bs.lo)),
                                   pk::Mul(as.lo, bs.hi)),
                           pk::Mul(as.lo, bs.lo));
    return {p, e};
}

/* x + y, x a double-double, y a double. */
template <class X, class Y>
HWY_INLINE DDFor<X, Y> dd_add(const DDOf<X> &x, const Y &y)
{
    const DDFor<X, Y> s = dd_two_sum(x.hi, y);
    return dd_fast_two_sum(s.hi, pk::Add(s.lo, x.lo));
}

/* x + y, both double-doubles. */
template <class X, class Y>
HWY_INLINE DDFor<X, Y> dd_add(const DDOf<X> &x, const DDOf<Y> &y)
{
    const DDFor<X, Y> s = dd_two_sum(x.hi, y.hi);
    const DDFor<X, Y> t = dd_two_sum(x.lo, y.lo);
    const DDFor<X, Y> u = dd_fast_two_sum(s.hi, pk::Add(s.lo, t.hi));
    return dd_fast_two_sum(u.hi, pk::Add(u.lo, t.lo));
}

template <class X>
HWY_INLINE DDOf<X> dd_neg(const DDOf<X> &x)
{
    return {pk::Neg(x.hi), pk::Neg(x.lo)};
}

/* x * y, x a double-double, y a double. */
template <class X, class Y>
HWY_INLINE DDFor<X, Y> dd_mul(Df d, const DDOf<X> &x, const Y &y)
{
    const DDFor<X, Y> p = dd_two_prod(d, x.hi, y);
    return dd_fast_two_sum(p.hi, pk::Add(p.lo, pk::Mul(x.lo, y)));
}

/* x * y, both double-doubles (the lo * lo term dropped). */
template <class X, class Y>
HWY_INLINE DDFor<X, Y> dd_mul(Df d, const DDOf<X> &x, const DDOf<Y> &y)
{
    const DDFor<X, Y> p = dd_two_prod(d, x.hi, y.hi);
    return dd_fast_two_sum(p.hi, pk::Add(p.lo, pk::Add(pk::Mul(x.hi, y.lo), pk::Mul(x.lo, y.hi))));
}

/* x^2 / 2 as x * (x / 2). */
template <class X>
HWY_INLINE DDOf<X> dd_half_square(Df d, const X &x)
{
    return dd_two_prod(d, x, pk::Mul(hn::Set(d, 0.5), x));
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

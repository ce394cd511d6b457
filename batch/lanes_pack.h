/* Packs: K independent vectors carried through one chain together, step by
 * step (internal; compiled once per target through batch_simd.h).
 *
 * The lane chains are long and serial (an exponential, two Horner chains, a
 * division): one vector at a time leaves the CPU waiting on each step's
 * latency.  A pack Pack<T, K> holds K vectors, and every operation below applies
 * the Highway operation of the same name to each of them in turn, so that a
 * routine written once over packs issues K independent chains interleaved op
 * by op.  Each vector still sees exactly the operations, operands and order
 * of the single-vector chain: the bits do not depend on K.
 *
 * An operand that is a plain vector, a tag or a pointer is used as is for
 * every member of the pack (constants from hn::Set, Highway's tags).  The
 * pack type itself is batch/lanes.h's. */
#ifndef VRQWUERF_BATCH_LANES_PACK_H
#define VRQWUERF_BATCH_LANES_PACK_H

#include "batch/lanes.h"

#include <hwy/highway.h>

#include <stddef.h>

namespace vrq::batch::HWY_NAMESPACE {

namespace pk {

/* K of a pack type, 0 for any other type. */
template <class T>
constexpr size_t pack_size_of(const T * /*type*/)
{
    return 0;
}
template <class T, size_t K>
constexpr size_t pack_size_of(const Pack<T, K> * /*type*/)
{
    return K;
}
template <class... A>
constexpr size_t pack_size()
{
    size_t k = 0;
    ((k = pack_size_of(static_cast<const A *>(nullptr)) > k ? pack_size_of(static_cast<const A *>(nullptr)) : k), ...);
    return k;
}

/* Member k of a pack; anything else as it is. */
template <class T, size_t K>
HWY_INLINE const T &pick(const Pack<T, K> &p, size_t k)
{
    return p.v[k];
}
template <class T>
HWY_INLINE const T &pick(const T &x, size_t /*k*/)
{
    return x;
}

/* f applied member by member; with no pack among the operands, f itself
 * (so a routine written over packs also runs on plain vectors). */
template <class F, class... A>
HWY_INLINE auto zip(F f, const A &...a)
{
    constexpr size_t K = pack_size<A...>();
    if constexpr (K == 0) {
        return f(a...);
    } else {
        using R = decltype(f(pick(a, 0)...));
        Pack<R, K> r;
        for (size_t k = 0; k < K; ++k)
            r.v[k] = f(pick(a, k)...);
        return r;
    }
}

#define VRQ_PACK_OP(Name)                                                                              \
    template <class... A>                                                                              \
    HWY_INLINE auto Name(const A &...a)                                                                \
    {                                                                                                  \
        return zip([](const auto &...x) __attribute__((always_inline)) { return hn::Name(x...); }, a...); \
    }
VRQ_PACK_OP(Add)
VRQ_PACK_OP(Sub)
VRQ_PACK_OP(Mul)
VRQ_PACK_OP(Div)
/* fused: only the correctly rounded family's lanes use them, and only on
 * targets whose MulAdd is one instruction (batch/lanes_rounded.h) */
VRQ_PACK_OP(MulAdd)
VRQ_PACK_OP(MulSub)
VRQ_PACK_OP(Neg)
VRQ_PACK_OP(Abs)
VRQ_PACK_OP(And)
VRQ_PACK_OP(Or)
VRQ_PACK_OP(AndNot)
VRQ_PACK_OP(Not)
VRQ_PACK_OP(Eq)
VRQ_PACK_OP(Lt)
VRQ_PACK_OP(Le)
VRQ_PACK_OP(Gt)
VRQ_PACK_OP(Ge)
VRQ_PACK_OP(IfThenElse)
VRQ_PACK_OP(IfThenElseZero)
VRQ_PACK_OP(IfThenZeroElse)
VRQ_PACK_OP(BitCast)
VRQ_PACK_OP(RebindMask)
VRQ_PACK_OP(VecFromMask)
VRQ_PACK_OP(GatherIndex)
#undef VRQ_PACK_OP

template <int kBits, class T, size_t K>
HWY_INLINE Pack<T, K> ShiftLeft(const Pack<T, K> &a)
{
    return zip([](const T &x) { return hn::ShiftLeft<kBits>(x); }, a);
}
template <int kBits, class T, size_t K>
HWY_INLINE Pack<T, K> ShiftRight(const Pack<T, K> &a)
{
    return zip([](const T &x) { return hn::ShiftRight<kBits>(x); }, a);
}

/* v in every member. */
template <size_t K, class T>
HWY_INLINE Pack<T, K> Splat(const T &v)
{
    Pack<T, K> r;
    for (size_t k = 0; k < K; ++k)
        r.v[k] = v;
    return r;
}

} // namespace pk

/* Vectors per pack, by target, as measured with bench/batch on a CPU with
 * full-width AVX-512 (AVX2: 16 registers of 4 lanes; AVX-512: 32 of 8):
 *  - kPack, the loops of one pack after another (erf, erfc, Phi): more
 *    independent chains help AVX2; with 8 lanes a second vector gained
 *    nothing overall;
 *  - kStagePack, the second of the erf family's two stages (its Horner
 *    chains and divisions without the exponential);
 *  - kQlogPack, nd_quantile_log: four on AVX2 (faster in the tails than one
 *    or two), two on AVX-512 (1.2x to 1.3x faster than one). */
#if HWY_TARGET == HWY_AVX3
constexpr size_t kPack = 1;
constexpr size_t kStagePack = 4;
constexpr size_t kQlogPack = 2;
#elif HWY_TARGET == HWY_AVX2
constexpr size_t kPack = 4;
constexpr size_t kStagePack = 8;
constexpr size_t kQlogPack = 4;
#else
constexpr size_t kPack = 2;
constexpr size_t kStagePack = 4;
constexpr size_t kQlogPack = 2;
#endif

} // namespace vrq::batch::HWY_NAMESPACE

#endif

/* log_lanes: ln x on the lanes, the correctly rounded logarithm's fast path
 * with its rounding test per lane (internal; compiled once per target
 * through batch_simd.h).
 *
 * Method.  platform/vrq_log.cpp's log_reduce and log_fast, step for step,
 * with the same error bounds (platform/log_fast_consts.h) and the same
 * rounding test: every lane computes the value vrq_log's fast path computes,
 * so where both ends of h + l -+ err round to the same double that double is
 * vrq_log's result.  The three branches of log_fast (c != 1; c = 1 with
 * e != 0; x within 2^-9 of 1) are masks; a branch no lane takes is not
 * evaluated.  ok is false where vrq_log would leave its fast path: x zero,
 * negative, subnormal, infinite or NaN, or the rounding test fails (on
 * random arguments between never and once in 10^4, a few times in 10^3 for
 * x within 2^-7 of 1); those lanes take the scalar vrq_log.
 *
 * The reduction z = c y - 1.  vrq_log forms it as the 64-bit integer product
 * kLogC[i] Y - 2^63 (Y the 53-bit significand), which is exact, and
 * converts it.  Here it is formed exactly in doubles, which every target
 * does at the same cost: with y = Y 2^-52 in [1, 2) and c = kLogC[i] 2^-11
 * (at most 16 bits, kLogC being 16-bit), y = yh + yl with yh the top 26
 * bits of y (a mask on its bits) and yl the other 27 (exact difference);
 * c yh (at most 42 bits) and c yl (at most 43) are exact products;
 * c yh - 1 is exact (c y lies within 2^-9 of 1 and c yl < 2^-24, so
 * c yh is in [1/2, 2]: Sterbenz); and the sum (c yh - 1) + c yl is the
 * double c y - 1 (the table's c makes c y - 1 a double for every y of its
 * interval), so it is exact.  Zero comes out +0 both ways.
 *
 * Accuracy: that of vrq_log (correctly rounded); the bit identity with
 * vrq_log is tested on every target (tests/batch).
 * References: platform/vrq_log.cpp (method and error bounds). */
#ifndef VRQWUERF_BATCH_LANES_LOG_H
#define VRQWUERF_BATCH_LANES_LOG_H

#include "batch/lanes.h"
#include "platform/log_fast_consts.h"
#include "platform/log_tables.h"

namespace vrq::batch {

/* The reduction's c = kLogC[i] 2^-11 as doubles (kLogC as vrq_log reads it,
 * converted exactly), for the vector lanes' table reads. */
struct LogCTable {
    double c[512];
};
constexpr LogCTable make_log_c()
{
    LogCTable t{};
    for (int i = 0; i < 512; ++i)
        t.c[i] = static_cast<double>(vrq_log_tables::kLogC[i]) * 0x1p-11;
    return t;
}
alignas(64) inline constexpr LogCTable kLogCd = make_log_c();

} // namespace vrq::batch

namespace vrq::batch::HWY_NAMESPACE {

using DU = hn::RebindToUnsigned<Df>;
using VU = hn::Vec<DU>;

/* log_reduce's results on the lanes: the entry i, e + 1024 and e (as a
 * double), the table's l1 and l2 for the entry, z = c y - 1. */
struct LogReduced {
    VI i;
    VU ebias;
    V e;
    V l1;
    V l2;
    V z;
};

/* The value h + l of log_fast with its error bound err, per lane. */
struct LogValue {
    V h;
    V l;
    V err;
};

/* log_reduce on the lanes of a positive normal x (other lanes give
 * harmless values that the rounding test's mask discards). */
HWY_INLINE LogReduced log_reduce_lanes(Df d, V x)
{
    using namespace vrq_log_tables;
    using namespace log_fast_consts;
    const DI di;
    const DU du;
    const VU ix = hn::BitCast(du, x);
    const VU tmp = hn::Sub(ix, hn::Set(du, kOff));
    const VU idx = hn::And(hn::ShiftRight<43>(tmp), hn::Set(du, 511));
    /* e = tmp >> 52 (arithmetic); tmp + 2^62 is in [0, 2^63) for positive
     * normal x, so its logical shift is e + 1024 */
    const VU ebias = hn::ShiftRight<52>(hn::Add(tmp, hn::Set(du, 0x4000000000000000ULL)));
    /* (2^52 + e + 1024) - (2^52 + 1024), both exact: e as a double */
    const V ed = hn::Sub(hn::BitCast(d, hn::Or(ebias, hn::Set(du, 0x4330000000000000ULL))),
                         hn::Set(d, 0x1p52 + 1024.0));
    const VU ybits = hn::Or(hn::And(ix, hn::Set(du, 0x000fffffffffffffULL)),
                            hn::Set(du, 0x3ff0000000000000ULL));
    const V y = hn::BitCast(d, ybits);
    const V yh = hn::BitCast(d, hn::And(ybits, hn::Set(du, ~0x7ffffffULL)));
    const V yl = hn::Sub(y, yh);

    const VI ii = hn::BitCast(di, idx);
    /* The entries read lane by lane: faster than the gather instruction on
     * the x86 targets measured (AVX-512 included); NEON has no gather. */
    alignas(64) int64_t is[kMaxLanes];
    alignas(64) double cs[kMaxLanes];
    alignas(64) double l1s[kMaxLanes];
    alignas(64) double l2s[kMaxLanes];
    hn::Store(ii, di, is);
    for (size_t k = 0; k < hn::Lanes(d); ++k) {
        cs[k] = kLogCd.c[is[k]];
        l1s[k] = kLogT[is[k]].l1;
        l2s[k] = kLogT[is[k]].l2;
    }
    const V c = hn::Load(d, cs);
    const V z = hn::Add(hn::Sub(hn::Mul(c, yh), hn::Set(d, 1.0)), hn::Mul(c, yl));
    return {ii, ebias, ed, hn::Load(d, l1s), hn::Load(d, l2s), z};
}

/* log_fast for c != 1. */
HWY_INLINE LogValue log_fast_general(Df d, const LogReduced &r, V z2)
{
    using namespace vrq_log_tables;
    using namespace log_fast_consts;
    const V z = r.z;
    const V H = hn::Add(hn::Mul(r.e, hn::Set(d, kLn2Hi)), r.l1); /* exact */
    const V p = hn::Mul(
        z2, hn::Add(hn::Add(hn::Set(d, kLogP2), hn::Mul(z, hn::Set(d, kLogP3))),
                    hn::Mul(z2, hn::Add(hn::Add(hn::Set(d, kLogP4), hn::Mul(z, hn::Set(d, kLogP5))),
                                        hn::Mul(z2, hn::Set(d, kLogP6))))));
    const V h = hn::Add(H, z);
    const V l = hn::Add(hn::Add(hn::Add(hn::Sub(H, h), z), hn::Add(r.l2, hn::Mul(r.e, hn::Set(d, kLn2Lo)))), p);
    return {h, l, hn::Set(d, kErrAbs)};
}

/* log_fast for c = 1 into the lanes of c_one of f: e != 0, and within it
 * e = 0 (x within 2^-9 of 1, z = x - 1). */
HWY_INLINE void log_fast_c_one(Df d, const LogReduced &r, V z2, M c_one, LogValue &f)
{
    using namespace vrq_log_tables;
    using namespace log_fast_consts;
    const DU du;
    const V z = r.z;
    const V q = hn::Add(
        hn::Add(hn::Set(d, kLogQ0), hn::Mul(z, hn::Set(d, kLogQ1))),
        hn::Mul(z2, hn::Add(hn::Add(hn::Set(d, kLogQ2), hn::Mul(z, hn::Set(d, kLogQ3))),
                            hn::Mul(z2, hn::Add(hn::Set(d, kLogQ4), hn::Mul(z, hn::Set(d, kLogQ5)))))));
    const V half = hn::Set(d, -0.5);
    /* e != 0 */
    const V H1 = hn::Mul(r.e, hn::Set(d, kLn2Hi));
    const V p1 = hn::Mul(z2, hn::Add(half, hn::Mul(z, q)));
    const V h1 = hn::Add(H1, z);
    const V l1e = hn::Add(hn::Add(hn::Add(hn::Sub(H1, h1), z), hn::Mul(r.e, hn::Set(d, kLn2Lo))), p1);
    f.h = hn::IfThenElse(c_one, h1, f.h);
    f.l = hn::IfThenElse(c_one, l1e, f.l);
    f.err = hn::IfThenElse(c_one, hn::Set(d, kErrAbsOne), f.err);
    /* e = 0 */
    const M near_one = hn::And(c_one, hn::RebindMask(d, hn::Eq(r.ebias, hn::Set(du, 1024))));
    if (any_lane(d, near_one)) {
        const V w = hn::Mul(z, hn::Set(d, 0x1p27));
        const V zh = hn::Sub(hn::Add(z, w), w);
        const V zl = hn::Sub(z, zh);
        const V a = hn::Mul(half, hn::Mul(zh, zh));
        const V b = hn::Mul(half, hn::Mul(zl, hn::Add(z, zh)));
        const V tail = hn::Mul(hn::Mul(z2, z), q);
        const V h0 = hn::Add(z, a);
        const V l0 = hn::Add(hn::Add(hn::Sub(z, h0), a), hn::Add(b, tail));
        f.h = hn::IfThenElse(near_one, h0, f.h);
        f.l = hn::IfThenElse(near_one, l0, f.l);
        f.err = hn::IfThenElse(near_one, hn::Mul(hn::Abs(h0), hn::Set(d, kErrRel)), f.err);
    }
}

HWY_INLINE V log_lanes(Df d, V x, M &ok)
{
    using namespace vrq_log_tables;
    using namespace log_fast_consts;
    const DI di;
    /* positive normal x: bits in [0x0010000000000000, 0x7ff0000000000000) */
    const VI ixs = hn::BitCast(di, x);
    const auto normal = hn::And(hn::Gt(ixs, hn::Set(di, 0x000fffffffffffffLL)),
                                hn::Lt(ixs, hn::Set(di, 0x7ff0000000000000LL)));
    const LogReduced r = log_reduce_lanes(d, x);
    const V z2 = hn::Mul(r.z, r.z);
    LogValue f = log_fast_general(d, r, z2);
    /* c = 1: entries kLogOne-2 .. kLogOne */
    const M c_one = hn::RebindMask(d, hn::And(hn::Gt(r.i, hn::Set(di, int64_t{kLogOne} - 3)),
                                              hn::Lt(r.i, hn::Set(di, int64_t{kLogOne} + 1))));
    if (any_lane(d, c_one))
        log_fast_c_one(d, r, z2, c_one, f);
    /* the rounding test */
    const V u = hn::Add(f.h, hn::Sub(f.l, f.err));
    const V v = hn::Add(f.h, hn::Add(f.l, f.err));
    ok = hn::And(hn::RebindMask(d, normal), hn::Eq(u, v));
    return u;
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif

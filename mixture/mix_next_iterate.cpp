/* mix_next_iterate: the mixture quantile solver's next trial position.
 *
 * Tails: one Newton step for log F = t (left tail, from LEFT, slope f/F =
 * exp(log f - log F)) or for log(1 - F) = t (right tail, from RIGHT, slope
 * -f/(1 - F)), kept from passing the fixed end at the outermost location.
 *
 * Interior: the cubic Hermite model of log F on [x0, x1] = [LEFT, RIGHT]
 * with values G0, G1 and slopes D0, D1 there.  Scaled by H = h^2 it reads
 *   N(o) = (r^3 D1 + s^3 D0)/3 + lambda + s^2 (r/2 - s/6) gamma,
 *   N'(o) = D1 r^2 + D0 s^2 + r gamma s,      r = o - x0, s = o - x1,
 * with gamma = 6 ((G0 - G1)/h + (D1 + D0)/3), lambda = H (G1 - D1 h/3), and
 * N(o) = t H is solved by Newton's method.  The start is the end on the far
 * side of the model's lower turning point (x0 when the model has none),
 * so that the iteration does not cross an extremum; if it leaves the
 * bracket it restarts once from the other end.  Relative step tolerance
 * 1e-7 (magnitude floored at 0.001), at most 30 steps from each end; the
 * answer is clamped into [LOWER, UPPER].  Powers are repeated products,
 * products are formed left to right.  The tolerances are part of the
 * solver's fixed design (see mix_quantile.cpp for what is known of them). */
#include "platform/fp_guard.h"
#include "mixture/mix_internal.h"
#include <vrqwuerf/platform.h>

namespace {
constexpr double kThird = 0.3333333333333333;
constexpr double kSixth = 0.16666666666666666;
constexpr double kStepTolerance = 1e-7; /* relative, on the inner Newton step */
constexpr double kMagnitudeFloor = 0.001;
constexpr int kInnerSteps = 30;          /* from each starting end */

/* The scaled cubic model and its derivative at o. */
struct Cubic {
    double x0, x1, d0, d1, gamma, lambda;

    double value(double o) const
    {
        const double r = o - x0;
        const double s = o - x1;
        const double r3 = (r * r) * r;
        const double s3 = (s * s) * s;
        return ((r3 * d1 + s3 * d0) * kThird + lambda) +
               ((s * s) * (0.5 * r - kSixth * s)) * gamma;
    }
    double slope(double o) const
    {
        const double r = o - x0;
        const double s = o - x1;
        return (d1 * (r * r) + d0 * (s * s)) + (r * gamma) * s;
    }
};

int interior(const NormalMixture *m, double x[5], const double g[5], const double d[5])
{
    const double t = m->target;
    const double x0 = x[MIX_LEFT];
    const double x1 = x[MIX_RIGHT];
    const double g0 = g[MIX_LEFT];
    const double g1 = g[MIX_RIGHT];
    const double d0 = d[MIX_LEFT];
    const double d1 = d[MIX_RIGHT];

    const double h = x1 - x0;
    const double hh = h * h;
    const double th = t * hh;
    const double gamma = ((g0 - g1) / h + (d1 + d0) * kThird) * 6.0;
    const double lambda = hh * (g1 - (kThird * d1) * h);
    const Cubic n{x0, x1, d0, d1, gamma, lambda};

    bool from_x0 = true;
    const double delta = gamma * gamma - (4.0 * d1) * d0;
    if (delta > 0.0) {
        const double root = vrq_sqrt(delta);
        const double tau1 = ((-gamma - root) * 0.5) / d1;
        const double tau2 = ((root - gamma) * 0.5) / d1;
        const double o1 = (x0 - x1 * tau1) / (1.0 - tau1);
        const double o2 = (x0 - x1 * tau2) / (1.0 - tau2);
        const double c = o1 < o2 ? o1 : o2;
        from_x0 = n.value(c) > th;
    }
    double o = from_x0 ? x0 : x1;

    bool restarted = false;
    int steps = 1;
    for (;;) {
        const double u = (n.value(o) - th) / n.slope(o);
        o = o - u;
        const double mag = __builtin_fabs(o);
        /* max(|o|, 0.001) as std::max: a NaN magnitude stays NaN. */
        const double floored = mag < kMagnitudeFloor ? kMagnitudeFloor : mag;
        if (!(__builtin_fabs(u) >= floored * kStepTolerance))
            break;
        if ((o - x0) * (o - x1) > 0.0) {
            if (restarted)
                return 1;
            restarted = true;
            from_x0 = !from_x0;
            o = from_x0 ? x0 : x1;
            steps = 1;
            continue;
        }
        if (steps == kInnerSteps)
            break;
        ++steps;
    }

    const double lo = x[MIX_LOWER];
    const double hi = x[MIX_UPPER];
    if (!(o > lo))
        o = lo;
    if (!(o < hi))
        o = hi;
    x[MIX_TRIAL] = o;
    return 0;
}
}

int mix_next_iterate(const NormalMixture *m, double x[5], const double g[5],
                     const double d[5])
{
    const double t = m->target;
    if (m->state == MIX_INTERIOR)
        return interior(m, x, g, d);
    if (m->state == MIX_LEFT_TAIL) {
        const double next = vrq_exp(g[MIX_LEFT] - d[MIX_LEFT]) * (t - g[MIX_LEFT]) + x[MIX_LEFT];
        x[MIX_TRIAL] = next < x[MIX_RIGHT] ? next : x[MIX_RIGHT];
        return 0;
    }
    const double next = x[MIX_RIGHT] - vrq_exp(g[MIX_RIGHT] - d[MIX_RIGHT]) * (t - g[MIX_RIGHT]);
    x[MIX_TRIAL] = next > x[MIX_LEFT] ? next : x[MIX_LEFT];
    return 0;
}

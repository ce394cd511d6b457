// The largest relative error seen over a grid, and where: the record the
// MPFR accuracy tests of the two-argument routines (tests/normal,
// tests/inverse_gaussian) print and hold to a bound.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace vrqtest {

// The i-th of n points from lo to hi, evenly spaced in log.
inline double log_spaced(double lo, double hi, int i, int n)
{
    return lo * std::pow(hi / lo, static_cast<double>(i) / (n - 1));
}

// The largest relative error seen, and where; the error is taken relative
// to `scale`, |truth| unless given.
struct Worst {
    const char *what;
    double error = 0.0;
    double x = 0.0, y = 0.0;
    void see(double got, double truth, double at_x, double at_y, double scale = 0.0)
    {
        const double e = std::fabs(got - truth) / (scale > 0.0 ? scale : std::fabs(truth));
        if (!(e <= error)) {
            error = e;
            x = at_x;
            y = at_y;
        }
    }
    void report(double bound) const
    {
        std::printf("%-44s max relative error %.3g (at %.17g, %.17g), bound %.3g\n", what, error, x,
                    y, bound);
        EXPECT_LE(error, bound) << what << " at " << x << ", " << y;
    }
};

} // namespace vrqtest

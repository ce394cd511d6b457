// An expected double result in a table of cases: a bit pattern, or any NaN
// (a NaN's sign and payload are not promised); check() compares bit for bit.
#pragma once

#include "support/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vrqtest {

/* The special doubles the tables of edge cases use. */
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kMax = std::numeric_limits<double>::max();
inline constexpr double kTiny = std::numeric_limits<double>::denorm_min();

struct Expect {
    bool nan;
    double value;
};
constexpr Expect is(double v) { return {false, v}; }
inline constexpr Expect any_nan{true, 0.0};

inline void check(const Expect &e, double got, const std::string &what)
{
    if (e.nan)
        EXPECT_TRUE(std::isnan(got)) << what << " gave " << got;
    else
        EXPECT_EQ(hex_of(got), hex_of(e.value)) << what << " gave " << got;
}

} // namespace vrqtest

// Widens MPFR's exponent range to its limits before a test program's first
// test: a GoogleTest environment, registered once per program by including
// this header (an inline variable is initialised once however many files
// include it).
#pragma once

#include "support/mpfr_oracle.h"

#include <gtest/gtest.h>

namespace vrqacc {

class WidenedRangeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { widen_exponent_range(); }
};

inline ::testing::Environment *const kWidenedRange =
    ::testing::AddGlobalTestEnvironment(new WidenedRangeEnvironment);

} // namespace vrqacc

#include <vrqwuerf/kernel.h>
#include <gtest/gtest.h>
TEST(NormalEdges, Placeholder) { EXPECT_EQ(nd_cdf(0.0), 0.5); }

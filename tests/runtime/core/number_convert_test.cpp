// The narrowing conversions: the 32-bit limits, the float range's edges on both sides, the
// infinities and NaN, for the two double-to-float rules side by side.
#include "runtime/core/number_convert.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(NumberConvert, SaturateToInt32KeepsTheRangeAndStopsAtItsEnds) {
  const struct {
    int64_t in;
    int32_t out;
  } cases[] = {
      {0, 0},
      {-1, -1},
      {INT32_MAX, INT32_MAX},
      {INT32_MIN, INT32_MIN},
      {int64_t{INT32_MAX} + 1, INT32_MAX},
      {int64_t{INT32_MIN} - 1, INT32_MIN},
      {INT64_MAX, INT32_MAX},
      {INT64_MIN, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(saturate_to_int32(c.in), c.out) << c.in;
}

TEST(NumberConvert, DoubleToFloatGoesToInfinityOrStopsAtTheLargestFloat) {
  const double inf = std::numeric_limits<double>::infinity();
  const float finf = std::numeric_limits<float>::infinity();
  // Just above the largest float: rounding alone would give the largest float.
  const double above = std::nextafter(static_cast<double>(FLT_MAX), inf);
  const struct {
    double in;
    float to_infinity, saturating;
  } cases[] = {
      {0.0, 0.0f, 0.0f},           {-1.5, -1.5f, -1.5f},           {0.1, 0.1f, 0.1f},
      {FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}, {above, finf, FLT_MAX},
      {-above, -finf, -FLT_MAX},   {1e300, finf, FLT_MAX},         {inf, finf, FLT_MAX},
      {-inf, -finf, -FLT_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(double_to_float(c.in), c.to_infinity) << c.in;
    EXPECT_EQ(double_to_float_saturating(c.in), c.saturating) << c.in;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(double_to_float(nan)));
  EXPECT_TRUE(std::isnan(double_to_float_saturating(nan)));
}

}  // namespace

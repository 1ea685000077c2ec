// Maths commands: degree trigonometry with clamping, remainders, absolute value, boxes.
#include "runtime/core/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Arguments are in degrees. The exact comparisons repeat the command's own factor 57.2957795, so
// the results must match bit for bit, not merely closely.
TEST(Maths, TrigonometryInDegrees) {
  EXPECT_NEAR(cmd_sin(90), 1.0, 1e-12);
  EXPECT_NEAR(cmd_cos(180), -1.0, 1e-12);
  EXPECT_NEAR(cmd_tan(45), 1.0, 1e-8);
  EXPECT_EQ(cmd_sin(30), std::sin(30 / 57.2957795));
  EXPECT_NEAR(cmd_atan2(1, 1), 45.0, 1e-6);
  // atan2 of (0, -1) must give +180, not -180.
  EXPECT_NEAR(cmd_atan2(0, -1), 180.0, 1e-6);
  EXPECT_EQ(cmd_atan2(-2, 3), std::atan2(-2.0, 3.0) * 57.2957795);
}

// Arguments outside [-1, 1], even HUGE_VAL, are clamped to the nearest end instead of giving NaN.
TEST(Maths, InverseFunctionsClampOutsideTheirDomain) {
  // clang-format off
  const double cases[][3] = {
      // x, asin, acos
      {1.0, 90.0, 0.0},     {1.5, 90.0, 0.0},   {-1.0, -90.0, 180.0},
      {-2.0, -90.0, 180.0}, {HUGE_VAL, 90.0, 0.0},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(cmd_asin(c[0]), c[1]) << c[0];
    EXPECT_EQ(cmd_acos(c[0]), c[2]) << c[0];
  }
  EXPECT_EQ(cmd_asin(0.5), std::asin(0.5) * 57.2957795);
  EXPECT_EQ(cmd_acos(0.5), std::acos(0.5) * 57.2957795);
  EXPECT_NEAR(cmd_acos(0.5), 60.0, 1e-6);
}

TEST(Maths, PowersRootsAndAbsoluteValue) {
  EXPECT_EQ(cmd_pow(2, 10), 1024.0);
  EXPECT_EQ(cmd_pow(9, 0.5), 3.0);
  EXPECT_EQ(cmd_sqrt(2), std::sqrt(2.0));
  EXPECT_TRUE(std::isnan(cmd_sqrt(-1)));
  EXPECT_EQ(cmd_abs(-3.5), 3.5);
  EXPECT_EQ(cmd_abs(2.0), 2.0);
  EXPECT_TRUE(std::signbit(cmd_abs(-0.0)));  // negative zero is not below zero
  EXPECT_EQ(cmd_abs(-HUGE_VAL), HUGE_VAL);
}

// Both operands are truncated to int32 before the remainder, so 7.9 % 3.9 is 7 % 3 = 1. Values
// past the range saturate: 1e20 acts as INT32_MAX, and -1e20 % 10 is INT32_MIN % 10 = -8. A zero
// divisor (0.5 truncates to zero) and NaN give 0, as does INT32_MIN % -1. The sign follows the
// dividend.
TEST(Maths, IntegerRemainder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // clang-format off
  const double cases[][3] = {
      {7, 3, 1},          {-7, 3, -1},        {7, -3, 1},     {7, 0, 0},
      {7, 0.5, 0},        {7.9, 3.9, 1},      {-7.9, 2, -1},  {1e20, 7, 2147483647 % 7},
      {-1e20, -1, 0},     {-2147483648.0, -1, 0}, {nan, 3, 0},    {7, nan, 0},
      {-1e20, 10, -8},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(cmd_int_mod(c[0], c[1]), c[2]) << c[0] << " % " << c[1];
}

// Each box is a position and a size on each axis, and a negative size extends back from the
// position. Touching counts as a hit: (20, 20, -10, -10) covers 10 to 20 and meets the first box
// at its corner (10, 10), while sizes of -5 cover only 15 to 20 and miss.
TEST(Maths, BoxCollision) {
  struct Case {
    double box[8];
    double hit;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 0, 10, 10, 10, 0, 5, 5}, 1.0},      // edges touch
      {{0, 0, 10, 10, 10, 10, 5, 5}, 1.0},     // corners touch
      {{0, 0, 10, 10, 10.5, 0, 5, 5}, 0.0},
      {{0, 0, 10, 10, 2, 10.5, 5, 5}, 0.0},    // apart on y only
      {{10, 10, -10, -10, 10, 0, 5, 5}, 1.0},  // same area as (0, 0, 10, 10)
      {{10, 10, -10, -10, 10.5, 0, 5, 5}, 0.0},
      {{0, 0, 10, 10, 3, 3, 1, 1}, 1.0},       // inside
      {{5, 5, 1, 1, 0, 0, 10, 10}, 1.0},
      {{0, 0, 10, 10, 20, 20, -5, -5}, 0.0},
      {{0, 0, 10, 10, 20, 20, -10, -10}, 1.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    const double* b = c.box;
    EXPECT_EQ(cmd_box_collision(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]), c.hit)
        << b[0] << "," << b[1] << "," << b[2] << "," << b[3] << " / " << b[4] << "," << b[5] << ","
        << b[6] << "," << b[7];
  }
}

// Logarithm, exponential and power: worked figures (powers of one half, zero and one as base
// or exponent, ln e), the constants, random comparisons with long-double references within the
// error the algorithms allow, and the ends of the range.
#include "gl/sll_power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

long double value_of(sll a) { return std::ldexp(static_cast<long double>(a), -32); }
sll raw_of(long double v) { return static_cast<sll>(std::ldexp(v, 32)); }
// n raw units as a value.
long double units(long double n) { return std::ldexp(n, -32); }

// Each at most two raw units below its value (e^-0.5 is one unit below the rounded-down one).
TEST(SllPower, ConstantsAreTheirValues) {
  const struct {
    sll constant;
    long double value;
  } cases[] = {{SLL_E, std::exp(1.0L)},
               {SLL_INV_E, std::exp(-1.0L)},
               {SLL_E_HALF, std::exp(0.5L)},
               {SLL_INV_E_HALF, std::exp(-0.5L)}};
  for (const auto& c : cases) {
    const long double below = std::ldexp(c.value, 32) - static_cast<long double>(c.constant);
    EXPECT_GE(below, 0.0L) << c.constant;
    EXPECT_LT(below, 2.0L) << c.constant;
  }
}

TEST(SllPower, WorkedFigures) {
  const long double tolerance = units(4) * 4;  // a few units of 2^-30
  EXPECT_NEAR(value_of(sllPow(SLL_ONE / 2, SLL_ONE)), 0.5L, tolerance);
  EXPECT_NEAR(value_of(sllPow(SLL_ONE / 2, SLL_TWO)), 0.25L, tolerance);
  EXPECT_EQ(sllPow(0, sllFromInt(3)), 0);
  EXPECT_EQ(sllPow(0, 0), SLL_ONE);
  EXPECT_EQ(sllPow(sllFromInt(7), 0), SLL_ONE);
  EXPECT_EQ(sllExp(0), SLL_ONE);
  EXPECT_EQ(sllLog(SLL_ONE), 0);
  EXPECT_NEAR(value_of(sllLog(SLL_E)), 1.0L, units(8));
}

// ln x: a few units over most of the range; below 1 the reduction's products lose up to
// about one raw unit of x each, so the error grows as 1 / x.
TEST(SllPower, LogFollowsTheReference) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> exponent(-31.9, 30.9);
  for (int k = 0; k < 20000; ++k) {
    const sll x = raw_of(std::exp2(static_cast<long double>(exponent(random))));
    const long double expected = std::log(value_of(x));
    const long double bound = units(64) + 1.0L / static_cast<long double>(x);
    ASSERT_NEAR(value_of(sllLog(x)), expected, bound) << x;
  }
}

// e^p within 2^-28 relative and a few units absolute, up to the end of the range.
TEST(SllPower, ExpFollowsTheReference) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> argument(-24.0, 21.48);
  for (int k = 0; k < 20000; ++k) {
    const sll p = raw_of(argument(random));
    const long double expected = std::exp(value_of(p));
    ASSERT_NEAR(value_of(sllExp(p)), expected, units(16) + std::ldexp(expected, -28)) << p;
  }
  // Halves round upwards: e^0.5 is e^1 x e^-0.5, not the series at +0.5.
  EXPECT_NEAR(value_of(sllExp(SLL_ONE / 2)), std::exp(0.5L), units(16));
  EXPECT_NEAR(value_of(sllExp(-SLL_ONE / 2)), std::exp(-0.5L), units(16));
}

// Cosines raised to the shininesses and spot exponents lighting uses.
TEST(SllPower, PowOfCosinesFollowsTheReference) {
  std::mt19937_64 random(13);
  std::uniform_int_distribution<sll> base(1, SLL_ONE);
  std::uniform_int_distribution<sll> power(1, sllFromInt(128));
  for (int k = 0; k < 20000; ++k) {
    const sll x = base(random), y = power(random);
    const long double expected = std::pow(value_of(x), value_of(y));
    ASSERT_NEAR(value_of(sllPow(x, y)), expected, units(8 + 4 * value_of(y))) << x << " " << y;
  }
}

TEST(SllPower, EndsOfTheRangeStayDefined) {
  // e^p past 2^31 saturates instead of wrapping; far below it reaches 0, never below.
  for (sll p : {raw_of(21.49L), sllFromInt(22), sllFromInt(40), INT64_MAX}) {
    EXPECT_EQ(sllExp(p), INT64_MAX) << p;
  }
  EXPECT_NEAR(value_of(sllExp(raw_of(21.48L))), std::exp(21.48L),
              std::ldexp(std::exp(21.48L), -28));
  for (sll p : {sllFromInt(-40), INT64_MIN, INT64_MIN + 1}) EXPECT_EQ(sllExp(p), 0) << p;
  // The log of the largest value, of one raw unit, and of nothing above zero.
  EXPECT_NEAR(value_of(sllLog(INT64_MAX)), 31 * std::log(2.0L), units(64));
  EXPECT_LT(sllLog(1), sllFromInt(-21));
  EXPECT_EQ(sllLog(0), INT64_MIN);
  EXPECT_EQ(sllLog(-SLL_ONE), INT64_MIN);
  // A base below zero has no real power: 0, as for zero.
  EXPECT_EQ(sllPow(-SLL_ONE / 2, SLL_TWO), 0);
  // Huge exponents wrap inside the product but end in a defined value.
  EXPECT_EQ(sllPow(SLL_ONE / 2, INT64_MAX), 0);
  EXPECT_EQ(sllPow(SLL_TWO, sllFromInt(40)), INT64_MAX);
}

}  // namespace

// The fixed-point number: conversions, the exact figures of multiply, reciprocal, division,
// square root, sine and cosine, random products against an exact reference, and random
// comparisons with long-double references within the error the algorithms allow.
#include "gl/sll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>

#include "runtime/core/int128.h"

namespace {

constexpr sll kRawOne = 1;

long double value_of(sll a) { return std::ldexp(static_cast<long double>(a), -32); }

TEST(SllConversion, FromFloatTruncatesTowardZeroAndSaturates) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float f;
    sll raw;
  } cases[] = {
      {1.0f, SLL_ONE},
      {-0.5f, -(sll{1} << 31)},
      {0.1f, 429496736},  // 0.1f is 13421773 x 2^-27: exact after scaling
      {-0.1f, -429496736},
      {1e-10f, 0},   // 0.43 raw units
      {-1e-10f, 0},  // toward zero, not down to -1 raw
      {-2147483648.0f, INT64_MIN},
      {2147483648.0f, INT64_MAX},  // 2^31 is just outside the range
      {3e9f, INT64_MAX},
      {-3e9f, INT64_MIN},
      {inf, INT64_MAX},
      {-inf, INT64_MIN},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sllFromFloat(c.f), c.raw) << c.f;
}

TEST(SllConversion, FromFloatIsTheDoubleProductTruncated) {
  // The definition in double precision, against the conversion for floats of every kind: random
  // bit patterns (subnormals, infinities and NaNs among them) and the powers of two around the
  // range's ends.
  auto defined = [](float f) -> sll {
    const double d = static_cast<double>(f) * 4294967296.0;
    if (!(d == d)) return 0;
    if (d >= 9223372036854775808.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<sll>(d);
  };
  std::mt19937 rng(31);
  for (int i = 0; i < 1 << 18; ++i) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    ASSERT_EQ(sllFromFloat(f), defined(f)) << std::hex << bits;
  }
  for (int e = -160; e <= 40; ++e) {
    for (float m : {1.0f, -1.0f, 1.9999999f, -1.9999999f}) {
      const float f = std::ldexp(m, e);
      ASSERT_EQ(sllFromFloat(f), defined(f)) << f;
    }
  }
}

TEST(SllConversion, FromIntAndBackToFloatAndDouble) {
  EXPECT_EQ(sllFromInt(1), SLL_ONE);
  EXPECT_EQ(sllFromInt(-3), sllRaw(-3, 0));
  EXPECT_EQ(sllFromInt(INT32_MIN), INT64_MIN);
  EXPECT_EQ(sllToFloat(SLL_ONE), 1.0f);
  EXPECT_EQ(sllToFloat(-(SLL_ONE >> 1)), -0.5f);
  EXPECT_EQ(sllToDouble(kRawOne), std::ldexp(1.0, -32));
  EXPECT_EQ(sllToDouble(INT64_MIN), -2147483648.0);

  // More than 53 significant bits are cut, not rounded: 2^60 + 255 raw keeps 2^60.
  const sll wide = (sll{1} << 60) + 255;
  EXPECT_EQ(sllToDouble(wide), 268435456.0);
  EXPECT_EQ(sllToDouble(-wide), -268435456.0);
  // The float is rounded from the cut double: 2^62 + 2^38 + 1 raw is above a tie, but the cut
  // makes it an exact tie, which rounds to the even 2^30.
  EXPECT_EQ(sllToFloat((sll{1} << 62) + (sll{1} << 38) + 1), 1073741824.0f);
  EXPECT_EQ(sllToFloat((sll{1} << 32) + (1 << 8) + 1), 1.0f + std::ldexp(1.0f, -23));
}

TEST(SllArithmetic, MultiplyFloorsAndWraps) {
  const struct {
    sll a, b, product;
  } cases[] = {
      {-kRawOne, SLL_TWO, -2},
      {SLL_ONE + 1, SLL_ONE, SLL_ONE + 1},
      {-kRawOne, kRawOne, -1},  // toward minus infinity
      {kRawOne, kRawOne, 0},
      {sllFromInt(-3), SLL_ONE >> 1, sllRaw(-2, 0x80000000u)},
      {sllFromInt(65536), sllFromInt(65536), 0},  // 2^32 wraps to 0
      // The viewport mapping of a 320 x 240 screen: (w - 0.5) x 1/2 and the depth range.
      {sllFromInt(320) - (SLL_ONE >> 1), sllInverse(SLL_TWO), 0x9FBFFFFEC0},
      {sllFromInt(240) - (SLL_ONE >> 1), sllInverse(SLL_TWO), 0x77BFFFFF10},
      {-(sllFromInt(240) - (SLL_ONE >> 1)), sllInverse(SLL_TWO), -0x77BFFFFF11},  // floored
      {sllFromInt(1 << 30) - (SLL_ONE >> 1), sllInverse(SLL_TWO), 0x1FFFFFFF80000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sllMul(c.a, c.b), c.product) << c.a << " x " << c.b;
    EXPECT_EQ(sllMul(c.b, c.a), c.product) << "commutes";
  }
  // The negated product of 239.5 is the viewport's y scale 0xFFFFFF88_400000F0.
  EXPECT_EQ(sllNeg(sllMul(sllFromInt(240) - (SLL_ONE >> 1), sllInverse(SLL_TWO))),
            static_cast<sll>(0xFFFFFF88400000F0u));
  EXPECT_EQ(sllAdd(INT64_MAX, 1), INT64_MIN);
  EXPECT_EQ(sllNeg(INT64_MIN), INT64_MIN);
  EXPECT_EQ(sllHalf(-3), -2);
}

TEST(SllArithmetic, ReciprocalAndDivisionFigures) {
  const struct {
    sll v, inverse;
  } cases[] = {
      {0, -64},                // the estimate -1 raw doubled six times
      {SLL_ONE, SLL_ONE - 1},  // one unit short
      {sllFromInt(-4), -(SLL_ONE >> 2) + 1},
      {sllFromInt(256), (sll{1} << 24) - 1},
      {SLL_TWO, 0x7FFFFFFF},
      {sllFromInt(1024), 0x3FFFFF},
      // From 2^28 on, the estimate 2^(64 - n) - 1 is a few raw units, below half the
      // reciprocal, and the floored steps stall: 1/2^30 is 4 raw units, the result 1.
      {sllFromInt(1 << 28), 15},
      {sllFromInt(1 << 30), 1},
      {INT64_MAX, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(sllInverse(c.v), c.inverse) << c.v;

  // A quotient by 0 is tiny and of the opposite sign.
  EXPECT_EQ(sllDivide(SLL_ONE, 0), -64);
  EXPECT_EQ(sllDivide(-SLL_ONE, 0), 64);
  EXPECT_EQ(sllDivide(sllFromInt(320), sllFromInt(320)), SLL_ONE - 256);
  // Texture resampling steps: w x 256 - 1 in 16.16 for w = 32 and 64.
  EXPECT_EQ(sllHigh(sllMul(sllFromInt(32 * 65536), sllInverse(sllFromInt(256)))), 8191);
  EXPECT_EQ(sllHigh(sllMul(sllFromInt(64 * 65536), sllInverse(sllFromInt(256)))), 16383);
  // Shininess keys: q / 128 x 1024, one less for multiples of 1/8.
  for (auto [q, key] : {std::pair<int32_t, int32_t>{10, 79}, {128, 1023}, {0, 0}}) {
    EXPECT_EQ(sllHigh(sllMul(sllMul(sllFromInt(q), sllInverse(sllFromInt(128))), sllFromInt(1024))),
              key);
  }
  // The most negative value has no negation: it is taken as its neighbour.
  EXPECT_EQ(sllInverse(INT64_MIN), sllInverse(INT64_MIN + 1));
  EXPECT_LT(sllInverse(INT64_MIN), 0);
}

TEST(SllArithmetic, SquareRootFigures) {
  const struct {
    sll v, root;
  } cases[] = {
      {sllFromInt(-3), sllFromInt(-3)},
      {0, 0},
      {SLL_ONE, SLL_ONE},
      {sllFromInt(4), SLL_TWO},  // scaling alone
      {sllFromInt(16), sllFromInt(4)},
      {SLL_ONE >> 2, SLL_ONE >> 1},
      {kRawOne, sll{1} << 16},  // 2^-32 scales to exactly 1.0
  };
  for (const auto& c : cases) EXPECT_EQ(sllSqrt(c.v), c.root) << c.v;
  EXPECT_NEAR(static_cast<double>(value_of(sllSqrt(SLL_TWO))), 1.41421356, 1e-8);
}

// Angle in degrees converted as the rotation op does: a x pi / 180.
sll radians(int32_t degrees) {
  return sllDivide(sllMul(sllFromInt(degrees), SLL_PI), sllFromInt(180));
}

TEST(SllTrigonometry, SeriesFigures) {
  EXPECT_EQ(sllSin(0), 0);
  EXPECT_EQ(sllCos(0), SLL_ONE);
  // 90 degrees: the sine exactly 1.0, the cosine 120 raw units instead of 0.
  EXPECT_EQ(sllSin(radians(90)), SLL_ONE);
  EXPECT_EQ(sllCos(radians(90)), 120);
  EXPECT_EQ(sllSin(radians(-90)), -SLL_ONE);
  EXPECT_EQ(sllCos(SLL_PI), -SLL_ONE);
  EXPECT_EQ(sllSin(SLL_PI), 0);
}

TEST(SllTrigonometry, ReductionPicksTheNearestQuadrant) {
  // Reduced by n x pi/2, sin x is the series of quadrant n AND 3 at x - n x pi/2, so each angle
  // equals an angle of quadrant 0 bit for bit.
  const sll quarter = SLL_HALF_PI >> 1;
  const struct {
    sll x;
    int32_t n;
  } cases[] = {
      {quarter + 1000, 1},                                                 // just above pi/4
      {quarter - 1000, 0},   {-quarter - 1000, -1},                        // quadrant 3
      {sllFromInt(3), 2},    {sllFromInt(-3), -2},  {sllFromInt(-5), -3},  // quadrant 1
      {sllFromInt(100), 64},
  };
  for (const auto& c : cases) {
    const sll r = c.x - sllMul(sllFromInt(c.n), SLL_HALF_PI);
    const sll s = sllSin(r), co = sllCos(r);
    const sll sines[4] = {s, co, -s, -co};
    const sll cosines[4] = {co, -s, -co, s};
    EXPECT_EQ(sllSin(c.x), sines[c.n & 3]) << c.x;
    EXPECT_EQ(sllCos(c.x), cosines[c.n & 3]) << c.x;
  }
}

// Random raw values whose magnitude spans many binary orders, between 2^lo and 2^hi raw.
class SpreadValues {
 public:
  SpreadValues(int lo, int hi) : bits_(lo, hi) {}
  sll operator()(std::mt19937_64& rng) {
    const int bits = bits_(rng);
    const sll magnitude = static_cast<sll>((rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1)));
    return rng() & 1 ? -magnitude : magnitude;
  }

 private:
  std::uniform_int_distribution<int> bits_;
};

// floor(a x b / 2^32) modulo 2^64, by another route than sllMul: bits 32 to 95 of the whole
// 128-bit product.
sll product_reference(sll a, sll b) { return (Int128(a) * b >> 32).low64(); }

TEST(SllArithmetic, RandomProductsAreTheFloorOfTheExactProduct) {
  std::mt19937_64 rng(20240101);
  SpreadValues values(1, 63);
  for (int i = 0; i < 20000; ++i) {
    const sll a = values(rng), b = values(rng);
    ASSERT_EQ(sllMul(a, b), product_reference(a, b)) << a << " x " << b;
  }
  // The reference itself, on products known to the bit.
  EXPECT_EQ(product_reference(-kRawOne, kRawOne), -1);
  EXPECT_EQ(product_reference(sllFromInt(-3), SLL_ONE >> 1), sllRaw(-2, 0x80000000u));
  EXPECT_EQ(product_reference(INT64_MIN, INT64_MIN), 0);
  EXPECT_EQ(product_reference(INT64_MAX, INT64_MAX), static_cast<sll>(0xFFFFFFFF00000000u));
}

TEST(SllArithmetic, RandomReciprocalsAndQuotientsAreWithinRounding) {
  // Six Newton steps from at least half the reciprocal converge far below one raw unit; what
  // is left is the rounding of the products, which the reciprocal's own size amplifies:
  // |error| <= 2 (|1/v| + 1) raw units, and the quotient adds |a| times that and one unit.
  // (Divisors of up to 60 bits: beyond, the reciprocal is a few raw units; see the figures.)
  std::mt19937_64 rng(77);
  SpreadValues divisors(4, 60), dividends(1, 50);
  for (int i = 0; i < 20000; ++i) {
    const sll v = divisors(rng);
    const long double reference = 1.0L / value_of(v);
    const long double tolerance = 2 * (std::fabs(reference) + 1);
    const long double got = static_cast<long double>(sllInverse(v));
    ASSERT_NEAR(got, reference * 4294967296.0L, tolerance) << v;

    const sll a = dividends(rng);
    const long double quotient = value_of(a) / value_of(v);
    if (std::fabs(quotient) >= 2147483647.0L) continue;
    const long double q_tolerance = std::fabs(value_of(a)) * tolerance + 1;
    ASSERT_NEAR(static_cast<long double>(sllDivide(a, v)), quotient * 4294967296.0L, q_tolerance)
        << a << " / " << v;
  }
}

TEST(SllArithmetic, ReciprocalsSideBySideAreTheReciprocalsOneByOne) {
  // Runs of every length up to the largest, of values where the steps stall or the sign and the
  // neighbour of the most negative value matter, and of random values of every size.
  constexpr size_t kMax = 32;
  std::mt19937_64 rng(5150);
  SpreadValues values(1, 63);
  const sll edges[] = {
      0,         1,         -1,           SLL_ONE, -SLL_ONE, SLL_TWO, sllFromInt(1 << 30),
      INT64_MAX, INT64_MIN, INT64_MIN + 1};
  for (int round = 0; round < 2000; ++round) {
    const int n = round % static_cast<int>(kMax + 1);
    sll v[kMax], expected[kMax];
    for (int k = 0; k < n; ++k) {
      v[k] = rng() % 4 == 0 ? edges[rng() % std::size(edges)] : values(rng);
      expected[k] = sllInverse(v[k]);
    }
    sllInverses<kMax>(v, n);
    for (int k = 0; k < n; ++k) ASSERT_EQ(v[k], expected[k]) << round << ", " << k;
  }
}

TEST(SllArithmetic, RandomSquareRootsAreWithinRounding) {
  // Four steps in [0.5, 2) leave an error below 2^-40; rounding adds a few raw units, scaled by
  // the power of two taken out: |error| <= 4 (sqrt(v) + 1) raw units.
  std::mt19937_64 rng(5);
  SpreadValues values(1, 63);
  for (int i = 0; i < 20000; ++i) {
    sll v = values(rng);
    if (v < 0) v = -v;
    const long double reference = std::sqrt(value_of(v));
    ASSERT_NEAR(static_cast<long double>(sllSqrt(v)), reference * 4294967296.0L,
                4 * (reference + 1))
        << v;
  }
}

TEST(SllTrigonometry, RandomAnglesAreWithinTheSeriesError) {
  std::mt19937_64 rng(9);
  std::uniform_int_distribution<sll> angles(-sllFromInt(1000), sllFromInt(1000));
  for (int i = 0; i < 20000; ++i) {
    const sll x = angles(rng);
    // The reduction's pi/2 is short by about 6e-11, times |n| up to 640; the series adds a few
    // units.
    const long double tolerance = 1e-9L + std::fabs(value_of(x)) * 1e-9L;
    ASSERT_NEAR(value_of(sllSin(x)), std::sin(value_of(x)), tolerance) << x;
    ASSERT_NEAR(value_of(sllCos(x)), std::cos(value_of(x)), tolerance) << x;
  }
}

}  // namespace

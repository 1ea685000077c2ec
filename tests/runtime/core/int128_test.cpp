// The portable 128-bit integer: products known to the bit, the quotient against its defining
// inequality, and (where the compiler has a 128-bit type of its own) random operations compared
// with that type.
#include "runtime/core/int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

constexpr uint64_t kOnes = ~uint64_t{0};

TEST(Int128, ProductsOfExtremeValuesAreExact) {
  const struct {
    Int128 product, high_and_low;
  } cases[] = {
      {Int128(-1) * Int128(-1), Int128::from_bits(0, 1)},
      {Int128(-3) * Int128(5), Int128::from_bits(kOnes, static_cast<uint64_t>(-15))},
      {Int128(int64_t{1} << 32) * Int128(int64_t{1} << 32), Int128::from_bits(1, 0)},
      {Int128(INT64_MIN) * Int128(-1), Int128::from_bits(0, uint64_t{1} << 63)},
      {Int128(INT64_MIN) * Int128(INT64_MIN), Int128::from_bits(uint64_t{1} << 62, 0)},
      {Int128(INT64_MAX) * Int128(INT64_MAX), Int128::from_bits(kOnes >> 2, 1)},
      {Int128(INT64_MIN) * Int128(INT64_MAX), Int128::from_bits(0xC000000000000000u, uint64_t{1} << 63)},
      {Int128::product(kOnes, kOnes), Int128::from_bits(kOnes - 1, 1)},
      {Int128::from_unsigned(kOnes) * Int128::from_unsigned(2), Int128::from_bits(1, kOnes - 1)},
      // Beyond 128 bits the product wraps.
      {Int128::from_bits(uint64_t{1} << 63, 0) * Int128(2), Int128()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.product.high_bits(), c.high_and_low.high_bits());
    EXPECT_EQ(c.product.low_bits(), c.high_and_low.low_bits());
  }
}

TEST(Int128, ShiftsComparisonsAndRange) {
  const Int128 minus_one(-1);
  EXPECT_EQ(minus_one >> 100, minus_one);
  EXPECT_EQ(Int128(-5) >> 1, Int128(-3));
  EXPECT_EQ(Int128::from_bits(0x8000000000000001u, 0) >> 64, Int128::from_bits(kOnes, 0x8000000000000001u));
  EXPECT_EQ(Int128(1) << 127 >> 127, minus_one);
  EXPECT_EQ(Int128(3) << 64, Int128::from_bits(3, 0));
  EXPECT_LT(Int128::from_bits(uint64_t{1} << 63, 0), Int128(INT64_MIN));
  EXPECT_LT(minus_one, Int128(0));
  EXPECT_GT(Int128::from_unsigned(kOnes), Int128(INT64_MAX));
  EXPECT_TRUE(Int128(INT64_MIN).fits_int64());
  EXPECT_FALSE((Int128(INT64_MIN) - 1).fits_int64());
  EXPECT_FALSE((Int128(INT64_MAX) + 1).fits_int64());
  EXPECT_EQ((Int128(INT64_MAX) + 1).low64(), INT64_MIN);
}

TEST(Int128, QuotientsAreFloors) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t d = rng() >> (rng() % 64) | 1;
    // n below d x 2^64, so that the quotient fits.
    const Int128 n = Int128::product(d, rng()) + Int128::from_unsigned(rng() % d);
    const uint64_t q = int128_quotient(n, d);
    const Int128 below = Int128::product(q, d);
    ASSERT_LE(below, n) << i;
    ASSERT_LT(n - below, Int128::from_unsigned(d)) << i;
  }
  EXPECT_EQ(int128_quotient(Int128::from_bits(4, 0), 8), uint64_t{1} << 63);
  EXPECT_EQ(int128_quotient(Int128::product(kOnes, kOnes), kOnes), kOnes);
  EXPECT_EQ(int128_quotient(Int128(99), 10), 9u);
}

#ifdef __SIZEOF_INT128__
__extension__ using Native = __int128;
__extension__ using NativeUnsigned = unsigned __int128;

Native native(Int128 v) {
  return static_cast<Native>((static_cast<NativeUnsigned>(v.high_bits()) << 64) | v.low_bits());
}

TEST(Int128, RandomOperationsMatchTheCompilersOwnType) {
  std::mt19937_64 rng(20240101);
  auto value = [&rng]() {
    // Values of every width, signs mixed, half of them 64-bit ones sign-extended.
    const uint64_t low = rng() >> (rng() % 64);
    if (rng() & 1) return Int128(static_cast<int64_t>(rng() & 1 ? low : 0 - low));
    return Int128::from_bits(rng() >> (rng() % 64) ^ (rng() & 1 ? kOnes : 0), low);
  };
  for (int i = 0; i < 100000; ++i) {
    const Int128 a = value(), b = value();
    const int n = static_cast<int>(rng() % 128);
    const NativeUnsigned ua = static_cast<NativeUnsigned>(native(a));
    const NativeUnsigned ub = static_cast<NativeUnsigned>(native(b));
    ASSERT_EQ(native(a + b), static_cast<Native>(ua + ub)) << i;
    ASSERT_EQ(native(a - b), static_cast<Native>(ua - ub)) << i;
    ASSERT_EQ(native(-a), static_cast<Native>(0 - ua)) << i;
    ASSERT_EQ(native(a * b), static_cast<Native>(ua * ub)) << i;
    ASSERT_EQ(native(a >> n), native(a) >> n) << i << " >> " << n;
    ASSERT_EQ(native(a << n), static_cast<Native>(ua << n)) << i << " << " << n;
    ASSERT_EQ(a < b, native(a) < native(b)) << i;
    ASSERT_EQ(a == b, native(a) == native(b)) << i;
    ASSERT_EQ(a.fits_int64(), native(a) >= INT64_MIN && native(a) <= INT64_MAX) << i;
    const uint64_t x = rng() >> (rng() % 64), y = rng() >> (rng() % 64);
    ASSERT_EQ(native(Int128::product(x, y)),
              static_cast<Native>(static_cast<NativeUnsigned>(x) * y)) << i;
  }
}
#endif

}  // namespace

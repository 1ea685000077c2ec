// The 128-bit integers: products known to the bit and the quotient against its defining
// inequality, for the portable type and for Int128 (the native one where the compiler has a
// 128-bit type of its own); and, where it has one, random operations of the portable type
// compared with that type and with NativeInt128.
#include "runtime/core/int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

// All 64 bits set: the largest uint64_t, and also the high word of a negative value's sign
// extension.
constexpr uint64_t kOnes = ~uint64_t{0};

// Every TYPED_TEST below runs once with PortableInt128 and once with Int128, so both types must
// offer the same constructors, from_bits, from_unsigned, product and operators.
template <typename T>
class Int128Types : public ::testing::Test {};
using Types = ::testing::Types<PortableInt128, Int128>;
TYPED_TEST_SUITE(Int128Types, Types);

// Each expected value is written as its two 64-bit halves. For example, INT64_MAX squared is 2^126
// - 2^64 + 1, so its high word is 2^62 - 1 (kOnes >> 2) and its low word is 1. INT64_MIN times
// INT64_MAX is -2^126 + 2^63, whose high word is 0xC000000000000000 and whose low word is 2^63.
TYPED_TEST(Int128Types, ProductsOfExtremeValuesAreExact) {
  using Int128 = TypeParam;
  const struct {
    Int128 product, high_and_low;
  } cases[] = {
      {Int128(-1) * Int128(-1), Int128::from_bits(0, 1)},
      {Int128(-3) * Int128(5), Int128::from_bits(kOnes, static_cast<uint64_t>(-15))},
      {Int128(int64_t{1} << 32) * Int128(int64_t{1} << 32), Int128::from_bits(1, 0)},
      {Int128(INT64_MIN) * Int128(-1), Int128::from_bits(0, uint64_t{1} << 63)},
      {Int128(INT64_MIN) * Int128(INT64_MIN), Int128::from_bits(uint64_t{1} << 62, 0)},
      {Int128(INT64_MAX) * Int128(INT64_MAX), Int128::from_bits(kOnes >> 2, 1)},
      {Int128(INT64_MIN) * Int128(INT64_MAX),
       Int128::from_bits(0xC000000000000000u, uint64_t{1} << 63)},
      {Int128::product(kOnes, kOnes), Int128::from_bits(kOnes - 1, 1)},
      {Int128::from_unsigned(kOnes) * Int128::from_unsigned(2), Int128::from_bits(1, kOnes - 1)},
      // Beyond 128 bits the product wraps.
      {Int128::from_bits(uint64_t{1} << 63, 0) * Int128(2), Int128()},
  };
  // The halves are compared one at a time, so a failure shows which half differs.
  for (const auto& c : cases) {
    EXPECT_EQ(c.product.high_bits(), c.high_and_low.high_bits());
    EXPECT_EQ(c.product.low_bits(), c.high_and_low.low_bits());
  }
}

// Right shifts are arithmetic: the sign bit fills the vacated bits. So -1 stays -1 for any count,
// and -5 >> 1 floors -2.5 to -3.
TYPED_TEST(Int128Types, ShiftsComparisonsAndRange) {
  using Int128 = TypeParam;
  const Int128 minus_one(-1);
  EXPECT_EQ(minus_one >> 100, minus_one);
  EXPECT_EQ(Int128(-5) >> 1, Int128(-3));
  // A shift by exactly 64 moves the high word into the low one and fills the high word with ones,
  // because the value is negative.
  EXPECT_EQ(Int128::from_bits(0x8000000000000001u, 0) >> 64,
            Int128::from_bits(kOnes, 0x8000000000000001u));
  // 1 << 127 lands in the sign bit, so shifting it back arithmetically gives all ones, which is
  // -1.
  EXPECT_EQ(Int128(1) << 127 >> 127, minus_one);
  EXPECT_EQ(Int128(3) << 64, Int128::from_bits(3, 0));
  // from_bits(2^63, 0) is -2^127, the smallest value, so it orders below INT64_MIN.
  EXPECT_LT(Int128::from_bits(uint64_t{1} << 63, 0), Int128(INT64_MIN));
  EXPECT_LT(minus_one, Int128(0));
  EXPECT_GT(Int128::from_unsigned(kOnes), Int128(INT64_MAX));
  EXPECT_TRUE(Int128(INT64_MIN).fits_int64());
  // fits_int64 is exact at both ends: one step past INT64_MIN or INT64_MAX no longer fits.
  EXPECT_FALSE((Int128(INT64_MIN) - 1).fits_int64());
  EXPECT_FALSE((Int128(INT64_MAX) + 1).fits_int64());
  // low64 reads the low word as signed, so 2^63 comes out as INT64_MIN.
  EXPECT_EQ((Int128(INT64_MAX) + 1).low64(), INT64_MIN);
}

// Checks the floor property q*d <= n < q*d + d on random inputs instead of on known answers.
TYPED_TEST(Int128Types, QuotientsAreFloors) {
  using Int128 = TypeParam;
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Shifting by a random amount gives divisors of every width; or-ing 1 (>> binds tighter than
    // |) keeps d odd and never zero.
    const uint64_t d = rng() >> (rng() % 64) | 1;
    // n below d x 2^64, so that the quotient fits.
    const Int128 n = Int128::product(d, rng()) + Int128::from_unsigned(rng() % d);
    // The right quotient is the random factor drawn for n, and the two assertions below pin it
    // down without naming it.
    const uint64_t q = int128_quotient(n, d);
    const Int128 below = Int128::product(q, d);
    ASSERT_LE(below, n) << i;
    ASSERT_LT(n - below, Int128::from_unsigned(d)) << i;
  }
  // 4 x 2^64 / 8 is 2^63. (2^64 - 1)^2 / (2^64 - 1) is the largest quotient that still fits. 99 /
  // 10 floors to 9.
  EXPECT_EQ(int128_quotient(Int128::from_bits(4, 0), 8), uint64_t{1} << 63);
  EXPECT_EQ(int128_quotient(Int128::product(kOnes, kOnes), kOnes), kOnes);
  EXPECT_EQ(int128_quotient(Int128(99), 10), 9u);
}

// product_shift32 returns bits 32 to 95 of the exact 128-bit product as an int64, shifted
// arithmetically. So 3 x 2^31 = 1.5 x 2^32 gives 1, and -3 x 2^31 floors to -2. For INT64_MAX
// squared, 2^126 - 2^64 + 1 shifted right by 32 is 2^94 - 2^32, whose low 64 bits read as -2^32.
TEST(Int128, ProductShift32IsTheMiddleOfTheExactProduct) {
  const struct {
    int64_t a, b, expected;
  } cases[] = {
      {int64_t{1} << 32, int64_t{1} << 32, int64_t{1} << 32},
      {-1, 1, -1},
      {-1, -1, 0},
      {3, int64_t{1} << 31, 1},
      {-3, int64_t{1} << 31, -2},
      // Beyond 64 bits the result wraps: 2^63 x 2^32 / 2^32 = 2^63.
      {INT64_MIN, -(int64_t{1} << 32), INT64_MIN},
      {INT64_MAX, INT64_MAX, -(int64_t{1} << 32)},
  };
  // The portable static, the Int128 free function and its chained and side-by-side forms must all
  // agree on every case.
  for (const auto& c : cases) {
    EXPECT_EQ(PortableInt128::product_shift32(c.a, c.b), c.expected) << c.a << " x " << c.b;
    EXPECT_EQ(int128_product_shift32(c.a, c.b), c.expected) << c.a << " x " << c.b;
    EXPECT_EQ(int128_product_shift32_chained(c.a, c.b), c.expected) << c.a << " x " << c.b;
    EXPECT_EQ(int128_product_shift32_side_by_side(c.a, c.b), c.expected) << c.a << " x " << c.b;
  }
}

#ifdef __SIZEOF_INT128__
// __extension__ keeps pedantic builds from warning about the compiler's own 128-bit types.
__extension__ using Native = __int128;
__extension__ using NativeUnsigned = unsigned __int128;

// Builds the compiler's value from the two halves through the unsigned type, so the final cast to
// signed only reinterprets the bits.
Native native(PortableInt128 v) {
  return static_cast<Native>((static_cast<NativeUnsigned>(v.high_bits()) << 64) | v.low_bits());
}

TEST(Int128, RandomOperationsMatchTheCompilersOwnType) {
  std::mt19937_64 rng(20240101);
  auto value = [&rng]() {
    // Values of every width, signs mixed, half of them 64-bit ones sign-extended.
    const uint64_t low = rng() >> (rng() % 64);
    // 0 - low negates in unsigned arithmetic and wraps instead of overflowing; the cast then
    // yields the negative int64.
    if (rng() & 1) return PortableInt128(static_cast<int64_t>(rng() & 1 ? low : 0 - low));
    // The high word is complemented half the time, so wide negative values are drawn as often as
    // wide positive ones.
    return PortableInt128::from_bits(rng() >> (rng() % 64) ^ (rng() & 1 ? kOnes : 0), low);
  };
  for (int i = 0; i < 100000; ++i) {
    const PortableInt128 a = value(), b = value();
    const int n = static_cast<int>(rng() % 128);
    // The reference sums, products and left shifts use the unsigned type, where wrapping is
    // defined; signed overflow of the native type would be undefined.
    const NativeUnsigned ua = static_cast<NativeUnsigned>(native(a));
    const NativeUnsigned ub = static_cast<NativeUnsigned>(native(b));
    ASSERT_EQ(native(a + b), static_cast<Native>(ua + ub)) << i;
    ASSERT_EQ(native(a - b), static_cast<Native>(ua - ub)) << i;
    ASSERT_EQ(native(-a), static_cast<Native>(0 - ua)) << i;
    ASSERT_EQ(native(a * b), static_cast<Native>(ua * ub)) << i;
    // The reference right shift is the native signed one, so the portable shift must fill with the
    // sign bit to match.
    ASSERT_EQ(native(a >> n), native(a) >> n) << i << " >> " << n;
    ASSERT_EQ(native(a << n), static_cast<Native>(ua << n)) << i << " << " << n;
    ASSERT_EQ(a < b, native(a) < native(b)) << i;
    ASSERT_EQ(a == b, native(a) == native(b)) << i;
    ASSERT_EQ(a.fits_int64(), native(a) >= INT64_MIN && native(a) <= INT64_MAX) << i;
    const uint64_t x = rng() >> (rng() % 64), y = rng() >> (rng() % 64);
    // product takes two unsigned 64-bit words and must give their full 128-bit product, with no
    // sign involved.
    ASSERT_EQ(native(PortableInt128::product(x, y)),
              static_cast<Native>(static_cast<NativeUnsigned>(x) * y))
        << i;
  }
}

// The same helper for the native wrapper, which hands out its value directly.
Native native(NativeInt128 v) { return v.value(); }

// Every operation of NativeInt128 runs on the same inputs as PortableInt128 and must give
// identical bits.
TEST(Int128, TheNativeTypeGivesThePortableOnesBits) {
  std::mt19937_64 rng(20240102);
  // Fills both types from one draw, so each pair holds the same value.
  auto value = [&rng](PortableInt128* portable, NativeInt128* own) {
    const uint64_t low = rng() >> (rng() % 64);
    if (rng() & 1) {
      const auto v = static_cast<int64_t>(rng() & 1 ? low : 0 - low);
      *portable = PortableInt128(v);
      *own = NativeInt128(v);
      return;
    }
    const uint64_t high = rng() >> (rng() % 64) ^ (rng() & 1 ? kOnes : 0);
    *portable = PortableInt128::from_bits(high, low);
    *own = NativeInt128::from_bits(high, low);
  };
  for (int i = 0; i < 50000; ++i) {
    PortableInt128 a, b;
    NativeInt128 na, nb;
    value(&a, &na);
    value(&b, &nb);
    const int n = static_cast<int>(rng() % 128);
    ASSERT_EQ(native(na), native(a)) << i;
    ASSERT_EQ(native(na + nb), native(a + b)) << i;
    ASSERT_EQ(native(na - nb), native(a - b)) << i;
    ASSERT_EQ(native(-na), native(-a)) << i;
    ASSERT_EQ(native(na * nb), native(a * b)) << i;
    ASSERT_EQ(native(na >> n), native(a >> n)) << i << " >> " << n;
    ASSERT_EQ(native(na << n), native(a << n)) << i << " << " << n;
    ASSERT_EQ(na < nb, a < b) << i;
    ASSERT_EQ(na <= nb, a <= b) << i;
    ASSERT_EQ(na == nb, a == b) << i;
    ASSERT_EQ(na.fits_int64(), a.fits_int64()) << i;
    ASSERT_EQ(na.negative(), a.negative()) << i;
    ASSERT_EQ(na.high_bits(), a.high_bits()) << i;
    ASSERT_EQ(na.low64(), a.low64()) << i;
    const uint64_t x = rng() >> (rng() % 64), y = rng() >> (rng() % 64);
    ASSERT_EQ(native(NativeInt128::product(x, y)), native(PortableInt128::product(x, y))) << i;
    const auto sx = static_cast<int64_t>(rng() & 1 ? x : 0 - x);
    const auto sy = static_cast<int64_t>(rng() & 1 ? y : 0 - y);
    // The expected middle is the exact signed product (a 64 x 64 product always fits in 128 bits),
    // shifted right by 32 and then cut to its low 64 bits.
    const auto middle = static_cast<int64_t>(
        static_cast<uint64_t>(static_cast<NativeUnsigned>(static_cast<Native>(sx) * sy >> 32)));
    ASSERT_EQ(PortableInt128::product_shift32(sx, sy), middle) << i;
    ASSERT_EQ(NativeInt128::product_shift32(sx, sy), middle) << i;
    ASSERT_EQ(NativeInt128::product_shift32_chained(sx, sy), middle) << i;
    ASSERT_EQ(NativeInt128::product_shift32_side_by_side(sx, sy), middle) << i;
    // Compared only when the dividend is non-negative, the divisor is nonzero and the dividend's
    // high word is below the divisor, so that the quotient fits in 64 bits.
    if (!a.negative() && b.high_bits() == 0 && b.low_bits() != 0 && a.high_bits() < b.low_bits()) {
      ASSERT_EQ(int128_quotient(na, b.low_bits()), int128_quotient(a, b.low_bits())) << i;
    }
  }
}
#endif

}  // namespace

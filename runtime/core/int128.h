// A 128-bit two's-complement integer with wrapping arithmetic, for exact products of 64-bit values
// and the sums and differences of such products. Built from 64-bit halves and 32-bit pieces, the
// same code on every target: 32-bit ARM has no 128-bit type, and every build computes the same
// bits. Signed comparisons and shifts; a product of two 64-bit values (signed or not) is exact.
#pragma once

#include <cstdint>

class Int128 {
 public:
  constexpr Int128() : high_(0), low_(0) {}
  // The 64-bit value, sign-extended (implicit, as integers widen).
  constexpr Int128(int64_t v)
      : high_(v < 0 ? ~uint64_t{0} : 0), low_(static_cast<uint64_t>(v)) {}

  // The value whose upper and lower 64 bits are given.
  static constexpr Int128 from_bits(uint64_t high, uint64_t low) { return Int128(high, low); }
  // The unsigned 64-bit value, zero-extended.
  static constexpr Int128 from_unsigned(uint64_t v) { return Int128(0, v); }

  constexpr uint64_t high_bits() const { return high_; }
  constexpr uint64_t low_bits() const { return low_; }
  // The lower 64 bits as a signed value (the value itself when it fits).
  constexpr int64_t low64() const { return static_cast<int64_t>(low_); }
  // Whether the value lies in the range of int64_t.
  constexpr bool fits_int64() const { return high_ == (low_ >> 63 != 0 ? ~uint64_t{0} : 0); }
  constexpr bool negative() const { return high_ >> 63 != 0; }

  friend constexpr Int128 operator+(Int128 a, Int128 b) {
    const uint64_t low = a.low_ + b.low_;
    return Int128(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr Int128 operator-(Int128 a, Int128 b) {
    return Int128(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  friend constexpr Int128 operator-(Int128 a) { return Int128() - a; }

  // The product modulo 2^128 (exact when it fits, as for any two 64-bit values).
  friend constexpr Int128 operator*(Int128 a, Int128 b) {
    const Int128 low = product(a.low_, b.low_);
    return Int128(low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_);
  }

  // Arithmetic shift right by n (0 to 127) bits: rounds toward minus infinity.
  friend constexpr Int128 operator>>(Int128 a, int n) {
    const uint64_t fill = a.negative() ? ~uint64_t{0} : 0;
    if (n == 0) return a;
    if (n < 64) return Int128((a.high_ >> n) | (fill << (64 - n)), (a.low_ >> n) | (a.high_ << (64 - n)));
    if (n == 64) return Int128(fill, a.high_);
    return Int128(fill, (a.high_ >> (n - 64)) | (fill << (128 - n)));
  }
  // Shift left by n (0 to 127) bits, wrapping.
  friend constexpr Int128 operator<<(Int128 a, int n) {
    if (n == 0) return a;
    if (n < 64) return Int128((a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n);
    return Int128(a.low_ << (n - 64), 0);
  }

  friend constexpr bool operator==(Int128 a, Int128 b) {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr bool operator!=(Int128 a, Int128 b) { return !(a == b); }
  friend constexpr bool operator<(Int128 a, Int128 b) {
    // Flipping the sign bit orders two's-complement values as unsigned ones.
    const uint64_t ah = a.high_ ^ (uint64_t{1} << 63), bh = b.high_ ^ (uint64_t{1} << 63);
    return ah < bh || (ah == bh && a.low_ < b.low_);
  }
  friend constexpr bool operator>(Int128 a, Int128 b) { return b < a; }
  friend constexpr bool operator<=(Int128 a, Int128 b) { return !(b < a); }
  friend constexpr bool operator>=(Int128 a, Int128 b) { return !(a < b); }

  // The exact product of two unsigned 64-bit values (as bits: above 2^127 it reads negative).
  static constexpr Int128 product(uint64_t a, uint64_t b) {
    const uint64_t mask = 0xFFFFFFFFu;
    const uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Below 3 x 2^32: no carry is lost.
    const uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    return Int128(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & mask));
  }

 private:
  constexpr Int128(uint64_t high, uint64_t low) : high_(high), low_(low) {}

  uint64_t high_;
  uint64_t low_;
};

// floor(n / d) for n >= 0 and d > 0 whose quotient fits 64 bits (n < d x 2^64), by long division
// one bit at a time where n needs more than 64 bits.
constexpr uint64_t int128_quotient(Int128 n, uint64_t d) {
  uint64_t remainder = n.high_bits();
  if (remainder == 0) return n.low_bits() / d;
  uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    // The remainder is below d, so doubling it overflows at most into one carry bit.
    const bool carry = remainder >> 63 != 0;
    remainder = (remainder << 1) | ((n.low_bits() >> bit) & 1);
    if (carry || remainder >= d) {
      remainder -= d;
      quotient |= uint64_t{1} << bit;
    }
  }
  return quotient;
}

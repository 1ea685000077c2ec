// A 128-bit two's-complement integer with wrapping arithmetic, for exact products of 64-bit values
// and the sums and differences of such products: signed comparisons and shifts; a product of two
// 64-bit values (signed or not) is exact.
//
// Two implementations with the same interface and the same bits: PortableInt128, built from
// 64-bit halves and 32-bit pieces, which every target can compile (32-bit ARM has no 128-bit
// type), and, where the compiler has a 128-bit integer of its own, NativeInt128 on that type.
// Int128 names the native one where there is one and the portable one elsewhere; this header is
// the only place that chooses. The portable one is compiled everywhere, so that the tests compare
// the two wherever both exist.
#pragma once

#include <cstdint>

class PortableInt128 {
 public:
  constexpr PortableInt128() : high_(0), low_(0) {}
  // The 64-bit value, sign-extended (implicit, as integers widen).
  constexpr PortableInt128(int64_t v)
      : high_(v < 0 ? ~uint64_t{0} : 0), low_(static_cast<uint64_t>(v)) {}

  // The value whose upper and lower 64 bits are given.
  static constexpr PortableInt128 from_bits(uint64_t high, uint64_t low) {
    return PortableInt128(high, low);
  }
  // The unsigned 64-bit value, zero-extended.
  static constexpr PortableInt128 from_unsigned(uint64_t v) { return PortableInt128(0, v); }

  constexpr uint64_t high_bits() const { return high_; }
  constexpr uint64_t low_bits() const { return low_; }
  // The lower 64 bits as a signed value (the value itself when it fits).
  constexpr int64_t low64() const { return static_cast<int64_t>(low_); }
  // Whether the value lies in the range of int64_t.
  constexpr bool fits_int64() const { return high_ == (low_ >> 63 != 0 ? ~uint64_t{0} : 0); }
  constexpr bool negative() const { return high_ >> 63 != 0; }

  friend constexpr PortableInt128 operator+(PortableInt128 a, PortableInt128 b) {
    const uint64_t low = a.low_ + b.low_;
    return PortableInt128(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr PortableInt128 operator-(PortableInt128 a, PortableInt128 b) {
    return PortableInt128(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  friend constexpr PortableInt128 operator-(PortableInt128 a) { return PortableInt128() - a; }

  // The product modulo 2^128 (exact when it fits, as for any two 64-bit values).
  friend constexpr PortableInt128 operator*(PortableInt128 a, PortableInt128 b) {
    const PortableInt128 low = product(a.low_, b.low_);
    return PortableInt128(low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_);
  }

  // Arithmetic shift right by n (0 to 127) bits: rounds toward minus infinity.
  friend constexpr PortableInt128 operator>>(PortableInt128 a, int n) {
    const uint64_t fill = a.negative() ? ~uint64_t{0} : 0;
    if (n == 0) return a;
    if (n < 64) {
      return PortableInt128((a.high_ >> n) | (fill << (64 - n)),
                            (a.low_ >> n) | (a.high_ << (64 - n)));
    }
    if (n == 64) return PortableInt128(fill, a.high_);
    return PortableInt128(fill, (a.high_ >> (n - 64)) | (fill << (128 - n)));
  }
  // Shift left by n (0 to 127) bits, wrapping.
  friend constexpr PortableInt128 operator<<(PortableInt128 a, int n) {
    if (n == 0) return a;
    if (n < 64) return PortableInt128((a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n);
    return PortableInt128(a.low_ << (n - 64), 0);
  }

  friend constexpr bool operator==(PortableInt128 a, PortableInt128 b) {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr bool operator!=(PortableInt128 a, PortableInt128 b) { return !(a == b); }
  friend constexpr bool operator<(PortableInt128 a, PortableInt128 b) {
    // Flipping the sign bit orders two's-complement values as unsigned ones.
    const uint64_t ah = a.high_ ^ (uint64_t{1} << 63), bh = b.high_ ^ (uint64_t{1} << 63);
    return ah < bh || (ah == bh && a.low_ < b.low_);
  }
  friend constexpr bool operator>(PortableInt128 a, PortableInt128 b) { return b < a; }
  friend constexpr bool operator<=(PortableInt128 a, PortableInt128 b) { return !(b < a); }
  friend constexpr bool operator>=(PortableInt128 a, PortableInt128 b) { return !(a < b); }

  // The exact product of two unsigned 64-bit values (as bits: above 2^127 it reads negative).
  static constexpr PortableInt128 product(uint64_t a, uint64_t b) {
    const uint64_t mask = 0xFFFFFFFFu;
    const uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Below 3 x 2^32: no carry is lost.
    const uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    return PortableInt128(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
                          (middle << 32) | (p00 & mask));
  }

  // Bits 32 to 95 of the exact product of two 64-bit values: floor(a b / 2^32), wrapping modulo
  // 2^64. Formed from the 32-bit halves (a = ah 2^32 + al, ah signed): floor(a b / 2^32) =
  // ah bh 2^32 + ah bl + al bh + floor(al bl / 2^32), each term exact in 64 bits.
  static constexpr int64_t product_shift32(int64_t a, int64_t b) {
    const int64_t ah = a >> 32;
    const int64_t bh = b >> 32;
    const uint64_t al = static_cast<uint32_t>(a);
    const uint64_t bl = static_cast<uint32_t>(b);
    const uint64_t high = static_cast<uint64_t>(ah * bh) << 32;
    const uint64_t cross = static_cast<uint64_t>(ah * static_cast<int64_t>(bl)) +
                           static_cast<uint64_t>(static_cast<int64_t>(al) * bh);
    return static_cast<int64_t>(high + cross + ((al * bl) >> 32));
  }
  static constexpr int64_t product_shift32_chained(int64_t a, int64_t b) {
    return product_shift32(a, b);
  }
  static constexpr int64_t product_shift32_side_by_side(int64_t a, int64_t b) {
    return product_shift32(a, b);
  }

 private:
  constexpr PortableInt128(uint64_t high, uint64_t low) : high_(high), low_(low) {}

  uint64_t high_;
  uint64_t low_;
};

// floor(n / d) for n >= 0 and d > 0 whose quotient fits 64 bits (n < d x 2^64), by long division
// one bit at a time where n needs more than 64 bits.
constexpr uint64_t int128_quotient(PortableInt128 n, uint64_t d) {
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

#ifdef __SIZEOF_INT128__

// The compiler's own 128-bit integer behind PortableInt128's interface. Wrapping operations go
// through the unsigned type; the right shift of the signed type is arithmetic.
class NativeInt128 {
 public:
  __extension__ using Value = __int128;
  __extension__ using Unsigned = unsigned __int128;

  constexpr NativeInt128() : v_(0) {}
  constexpr NativeInt128(int64_t v) : v_(v) {}

  static constexpr NativeInt128 from_bits(uint64_t high, uint64_t low) {
    return NativeInt128(static_cast<Value>((static_cast<Unsigned>(high) << 64) | low), 0);
  }
  static constexpr NativeInt128 from_unsigned(uint64_t v) {
    return NativeInt128(static_cast<Value>(v), 0);
  }

  constexpr uint64_t high_bits() const {
    return static_cast<uint64_t>(static_cast<Unsigned>(v_) >> 64);
  }
  constexpr uint64_t low_bits() const { return static_cast<uint64_t>(v_); }
  constexpr int64_t low64() const { return static_cast<int64_t>(static_cast<uint64_t>(v_)); }
  constexpr bool fits_int64() const { return v_ >= INT64_MIN && v_ <= INT64_MAX; }
  constexpr bool negative() const { return v_ < 0; }

  friend constexpr NativeInt128 operator+(NativeInt128 a, NativeInt128 b) {
    return wrap(static_cast<Unsigned>(a.v_) + static_cast<Unsigned>(b.v_));
  }
  friend constexpr NativeInt128 operator-(NativeInt128 a, NativeInt128 b) {
    return wrap(static_cast<Unsigned>(a.v_) - static_cast<Unsigned>(b.v_));
  }
  friend constexpr NativeInt128 operator-(NativeInt128 a) {
    return wrap(0 - static_cast<Unsigned>(a.v_));
  }
  friend constexpr NativeInt128 operator*(NativeInt128 a, NativeInt128 b) {
    return wrap(static_cast<Unsigned>(a.v_) * static_cast<Unsigned>(b.v_));
  }
  friend constexpr NativeInt128 operator>>(NativeInt128 a, int n) {
    return NativeInt128(a.v_ >> n, 0);
  }
  friend constexpr NativeInt128 operator<<(NativeInt128 a, int n) {
    return wrap(static_cast<Unsigned>(a.v_) << n);
  }

  friend constexpr bool operator==(NativeInt128 a, NativeInt128 b) { return a.v_ == b.v_; }
  friend constexpr bool operator!=(NativeInt128 a, NativeInt128 b) { return a.v_ != b.v_; }
  friend constexpr bool operator<(NativeInt128 a, NativeInt128 b) { return a.v_ < b.v_; }
  friend constexpr bool operator>(NativeInt128 a, NativeInt128 b) { return a.v_ > b.v_; }
  friend constexpr bool operator<=(NativeInt128 a, NativeInt128 b) { return a.v_ <= b.v_; }
  friend constexpr bool operator>=(NativeInt128 a, NativeInt128 b) { return a.v_ >= b.v_; }

  static constexpr NativeInt128 product(uint64_t a, uint64_t b) {
    return wrap(static_cast<Unsigned>(a) * b);
  }
  static constexpr int64_t product_shift32(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<Value>(a) * b >> 32));
  }
  // The same as one widening multiplication however the compiler could split it, for chains of
  // dependent products. The empty asm statements hide what it could know of the operands' signs:
  // knowing them (a loop-invariant factor, say) it splits the product into three.
  static int64_t product_shift32_chained(int64_t a, int64_t b) {
    asm("" : "+r"(a), "+r"(b));
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<Value>(a) * b >> 32));
  }
  // The same for many such chains side by side: the middle 64 bits are put together from the
  // halves by two shifts and an or, which the last empty asm statement keeps apart. The compiler
  // would join them into one double shift, which costs more where the products' throughput
  // rather than one chain's latency decides.
  static int64_t product_shift32_side_by_side(int64_t a, int64_t b) {
    asm("" : "+r"(a), "+r"(b));
    const auto p = static_cast<Unsigned>(static_cast<Value>(a) * b);
    uint64_t high = static_cast<uint64_t>(p >> 64) << 32;
    const uint64_t low = static_cast<uint64_t>(p) >> 32;
    asm("" : "+r"(high));
    return static_cast<int64_t>(high | low);
  }

  constexpr Value value() const { return v_; }

 private:
  // The second argument only tells this constructor from the one of int64_t.
  constexpr NativeInt128(Value v, int) : v_(v) {}
  static constexpr NativeInt128 wrap(Unsigned u) { return NativeInt128(static_cast<Value>(u), 0); }

  Value v_;
};

constexpr uint64_t int128_quotient(NativeInt128 n, uint64_t d) {
  return static_cast<uint64_t>(static_cast<NativeInt128::Unsigned>(n.value()) / d);
}

using Int128 = NativeInt128;

#else

using Int128 = PortableInt128;

#endif

// |v|.
constexpr Int128 int128_magnitude(Int128 v) { return v.negative() ? -v : v; }

// Bits 32 to 95 of the exact product a b: floor(a b / 2^32), wrapping modulo 2^64.
constexpr int64_t int128_product_shift32(int64_t a, int64_t b) {
  return Int128::product_shift32(a, b);
}
// The same bits, formed for a chain of products each waiting for the one before (see
// NativeInt128::product_shift32_chained).
inline int64_t int128_product_shift32_chained(int64_t a, int64_t b) {
  return Int128::product_shift32_chained(a, b);
}
// The same bits, formed for many such chains side by side (see
// NativeInt128::product_shift32_side_by_side).
inline int64_t int128_product_shift32_side_by_side(int64_t a, int64_t b) {
  return Int128::product_shift32_side_by_side(a, b);
}

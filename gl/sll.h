// The renderer's number: `sll`, a signed 64-bit fixed-point value with 32 fraction bits (raw /
// 2^32), with its conversions and arithmetic. Every result is defined to the bit, rounding
// included: the matrix stacks, lighting and rasterisers all build on these exact values.
// Wrapping arithmetic goes through unsigned types; products are formed exactly (96 bits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/core/int128.h"

using sll = int64_t;

// Raw value with the given high (integer) and low (fraction) words.
constexpr sll sllRaw(int32_t high, uint32_t low) {
  return static_cast<sll>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

constexpr sll SLL_ONE = sllRaw(1, 0);
constexpr sll SLL_TWO = sllRaw(2, 0);
constexpr sll SLL_HALF_PI = sllRaw(1, 0x921FB544u);
constexpr sll SLL_PI = sllRaw(3, 0x243F6A88u);
constexpr sll SLL_TWO_OVER_PI = sllRaw(0, 0xA2F9836Eu);
// floor(2^32 / k) for the sine series.
constexpr sll SLL_INV_156 = 0x1A41A41;
constexpr sll SLL_INV_110 = 0x253C825;
constexpr sll SLL_INV_72 = 0x38E38E3;
constexpr sll SLL_INV_42 = 0x6186186;
constexpr sll SLL_INV_20 = 0xCCCCCCC;
constexpr sll SLL_INV_6 = 0x2AAAAAAA;
// floor(2^32 / k) for the cosine series (its last factor, 1/2, is a shift).
constexpr sll SLL_INV_132 = 32537631;
constexpr sll SLL_INV_90 = 47721858;
constexpr sll SLL_INV_56 = 76695844;
constexpr sll SLL_INV_30 = 143165576;
constexpr sll SLL_INV_12 = 357913941;

// Plain 64-bit addition, subtraction and negation, wrapping.
constexpr sll sllAdd(sll a, sll b) {
  return static_cast<sll>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr sll sllSub(sll a, sll b) {
  return static_cast<sll>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
constexpr sll sllNeg(sll a) { return static_cast<sll>(0 - static_cast<uint64_t>(a)); }
// Halving: an arithmetic shift right by one bit (rounds toward minus infinity).
// |a| as an unsigned value (exact for every a).
constexpr uint64_t sllMagnitude(sll a) {
  return a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
}

constexpr sll sllHalf(sll a) { return a >> 1; }
// Shift left by n bits, wrapping.
constexpr sll sllShiftLeft(sll a, int n) { return static_cast<sll>(static_cast<uint64_t>(a) << n); }
// The integer part (high word), rounded toward minus infinity.
constexpr int32_t sllHigh(sll a) { return static_cast<int32_t>(a >> 32); }

// The integer in the high word, zero low word.
constexpr sll sllFromInt(int32_t i) { return sllShiftLeft(static_cast<sll>(i), 32); }

// The float widened to double, scaled by 2^32 and truncated toward zero; values beyond the
// range saturate at its ends and NaN gives 0. A float times 2^32 is exact in single precision as
// well (it only moves the exponent, and no float is large enough to overflow), so the product is
// formed there: the same value, one conversion fewer.
inline sll sllFromFloat(float f) {
  const float p = f * 4294967296.0f;
  // Inside the range (NaN is not) the conversion truncates; -2^63 itself converts exactly.
  if (p > -9223372036854775808.0f && p < 9223372036854775808.0f) return static_cast<sll>(p);
  if (!(p == p)) return 0;
  return p > 0 ? INT64_MAX : INT64_MIN;
}

// The raw value as double scaled by 2^-32, its magnitude cut (not rounded) to 53 significant bits.
inline double sllToDouble(sll a) {
  const bool negative = a < 0;
  uint64_t m = negative ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  const int bits = m != 0 ? 64 - __builtin_clzll(m) : 0;
  if (bits > 53) m &= ~((uint64_t{1} << (bits - 53)) - 1);
  const double d = static_cast<double>(m) * (1.0 / 4294967296.0);
  return negative ? -d : d;
}

// sllToDouble rounded to float.
inline float sllToFloat(sll a) { return static_cast<float>(sllToDouble(a)); }

// Bits 32 to 95 of the exact product: floor(a x b / 2^32), wrapping modulo 2^64 (formed as
// runtime/core/int128.h forms it on the target: the compiler's 128-bit product where it has one,
// 32-bit halves elsewhere; the bits are the same).
inline sll sllMul(sll a, sll b) { return int128_product_shift32(a, b); }

// 1 / v by six Newton steps from a power-of-two estimate never above the true reciprocal; the
// reciprocal of 0 is -64 raw. The most negative value is taken as the one next to it.
inline sll sllInverse(sll v) {
  if (v == INT64_MIN) v = INT64_MIN + 1;
  const bool negative = v < 0;
  if (negative) v = -v;
  // All ones shifted right once per significant bit of v.
  const uint64_t estimate =
      v != 0 ? ~uint64_t{0} >> (64 - __builtin_clzll(static_cast<uint64_t>(v))) : ~uint64_t{0};
  sll x = static_cast<sll>(estimate);
  // Every product waits for the one before: sllMul's products, formed for such a chain.
  for (int step = 0; step < 6; ++step) {
    x = int128_product_shift32_chained(x, sllSub(SLL_TWO, int128_product_shift32_chained(v, x)));
  }
  return negative ? sllNeg(x) : x;
}

// sllInverse of each of the n values v[0] to v[n - 1] (n at most kMax), in place: the same
// steps, each taken for all of them before the next, so that the products of different values,
// which do not wait for each other, run side by side (formed for that).
template <size_t kMax>
inline void sllInverses(sll* v, int n) {
  sll m[kMax];
  for (int k = 0; k < n; ++k) {
    const sll a = v[k] == INT64_MIN ? INT64_MIN + 1 : v[k];
    m[k] = a < 0 ? -a : a;
  }
  sll x[kMax];
  for (int k = 0; k < n; ++k) {
    // sllInverse's estimate: all ones shifted right once per significant bit.
    const auto bits = static_cast<uint64_t>(m[k]);
    x[k] =
        static_cast<sll>(bits != 0 ? ~uint64_t{0} >> (64 - __builtin_clzll(bits)) : ~uint64_t{0});
  }
  for (int step = 0; step < 6; ++step) {
    for (int k = 0; k < n; ++k) {
      x[k] = int128_product_shift32_side_by_side(
          x[k], sllSub(SLL_TWO, int128_product_shift32_side_by_side(m[k], x[k])));
    }
  }
  for (int k = 0; k < n; ++k) v[k] = v[k] < 0 ? sllNeg(x[k]) : x[k];
}

// a / b: one reciprocal and one product (there is no other division).
inline sll sllDivide(sll a, sll b) { return sllMul(a, sllInverse(b)); }

// Square root: the argument scaled into [0.5, 2) by powers of four, four iterations there.
// Values <= 0 and exactly 1.0 are their own result.
inline sll sllSqrt(sll v) {
  if (v <= 0 || v == SLL_ONE) return v;
  sll factor = SLL_ONE;
  if (sllHigh(v) > 1) {
    while (sllHigh(v) > 1) {
      factor = sllShiftLeft(factor, 1);
      v >>= 2;
    }
  } else {
    while (v <= 0x7FFFFFFF) {
      v = sllShiftLeft(v, 2);
      factor >>= 1;
    }
  }
  if (v == SLL_ONE) return factor;
  sll x = SLL_ONE;
  for (int step = 0; step < 4; ++step) {
    x = sllSub(x, sllHalf(sllSub(x, sllMul(v, sllInverse(x)))));
  }
  return sllMul(factor, x);
}

namespace sll_detail {

// x reduced by the nearest multiple n of pi/2: the remainder r, its square and n's quadrant.
struct Reduced {
  sll r;
  sll r2;
  uint32_t quadrant;
};

inline Reduced sllReduce(sll x) {
  const int32_t n = sllHigh(sllAdd(sllMul(x, SLL_TWO_OVER_PI), 0x80000000));
  const sll r = sllSub(x, sllMul(sllFromInt(n), SLL_HALF_PI));
  return {r, sllMul(r, r), static_cast<uint32_t>(n) & 3u};
}

// The last product of the sine series, S = r - (this).
constexpr sll kSineFactors[5] = {SLL_INV_156, SLL_INV_110, SLL_INV_72, SLL_INV_42, SLL_INV_20};
constexpr sll kCosineFactors[5] = {SLL_INV_132, SLL_INV_90, SLL_INV_56, SLL_INV_30, SLL_INV_12};

inline sll sllSineTail(const Reduced& q) {
  sll s = q.r;
  for (sll k : kSineFactors) {
    s = sllSub(q.r, sllMul(sllMul(q.r2, s), k));
  }
  return sllMul(sllMul(q.r2, s), SLL_INV_6);
}

// The last term of the cosine series, C = 1.0 - (this).
inline sll sllCosineTail(const Reduced& q) {
  sll c = SLL_ONE;
  for (sll k : kCosineFactors) {
    c = sllSub(SLL_ONE, sllMul(sllMul(q.r2, c), k));
  }
  return sllHalf(sllMul(q.r2, c));
}

}  // namespace sll_detail

// Sine of x radians: reduction by pi/2, then the sine or cosine series by quadrant.
inline sll sllSin(sll x) {
  using namespace sll_detail;
  const Reduced q = sllReduce(x);
  switch (q.quadrant) {
    case 0: return sllSub(q.r, sllSineTail(q));
    case 1: return sllSub(SLL_ONE, sllCosineTail(q));
    case 2: return sllSub(sllSineTail(q), q.r);
    default: return sllSub(sllCosineTail(q), SLL_ONE);
  }
}

// Cosine of x radians, reduced and evaluated as sllSin is.
inline sll sllCos(sll x) {
  using namespace sll_detail;
  const Reduced q = sllReduce(x);
  switch (q.quadrant) {
    case 0: return sllSub(SLL_ONE, sllCosineTail(q));
    case 1: return sllSub(sllSineTail(q), q.r);
    case 2: return sllSub(sllCosineTail(q), SLL_ONE);
    default: return sllSub(q.r, sllSineTail(q));
  }
}

// Logarithm, exponential and power (see sll_power.h).
#include "gl/sll_power.h"

#include "runtime/core/int128.h"

namespace {

// floor(2^32 / k) for the exponential series.
constexpr sll kInv11 = 0x1745D174;
constexpr sll kInv10 = 0x19999999;
constexpr sll kInv9 = 0x1C71C71C;
constexpr sll kInv7 = 0x24924924;
constexpr sll kInv6 = 0x2AAAAAAA;
constexpr sll kInv5 = 0x33333333;
constexpr sll kInv3 = 0x55555555;

// f / k for the series terms k = 11 down to 1: a product with the reciprocal, or a shift
// where k is a power of two.
sll divide_by_term(sll f, int k) {
  switch (k) {
    case 11: return sllMul(f, kInv11);
    case 10: return sllMul(f, kInv10);
    case 9: return sllMul(f, kInv9);
    case 8: return f >> 3;
    case 7: return sllMul(f, kInv7);
    case 6: return sllMul(f, kInv6);
    case 5: return sllMul(f, kInv5);
    case 4: return f >> 2;
    case 3: return sllMul(f, kInv3);
    case 2: return f >> 1;
    default: return f;
  }
}

// e^f for small f (|f| <= 0.5) by the nested series 1 + f(1 + f/2(1 + f/3(...))).
sll exp_series(sll f) {
  sll t = SLL_ONE;
  for (int k = 11; k >= 1; --k) t = sllAdd(SLL_ONE, sllMul(t, divide_by_term(f, k)));
  return t;
}

// a x b for a, b >= 0, saturating at the largest value instead of wrapping.
sll mul_saturating(sll a, sll b) {
  const Int128 product = Int128(a) * b >> 32;
  return product > INT64_MAX ? INT64_MAX : product.low64();
}

}  // namespace

sll sllLog(sll x) {
  if (x <= 0) return INT64_MIN;
  int32_t k = 0;
  while (x <= SLL_INV_E_HALF) {
    x = sllMul(x, SLL_E);
    --k;
  }
  while (x > SLL_E_HALF) {
    x = sllMul(x, SLL_INV_E);
    ++k;
  }
  sll r = sllFromInt(k);
  sll z = x;
  for (int step = 0; step < 3; ++step) {
    // (z - 1)(z - 3) / 2 is close to -ln z near 1; z is then moved towards 1 by e^y.
    const sll y = sllMul(sllSub(z, SLL_ONE), sllHalf(sllSub(z, sllFromInt(3))));
    r = sllSub(r, y);
    if (step < 2) z = sllMul(z, exp_series(y));
  }
  return r;
}

sll sllExp(sll p) {
  // The nearest integer, halves upwards; in 64 bits, as the largest high word rounds past it.
  int64_t n = sllHigh(p);
  if ((static_cast<uint64_t>(p) & 0xFFFFFFFFu) >= 0x80000000u) ++n;
  const sll f = sllSub(p, sllShiftLeft(static_cast<sll>(n), 32));
  sll t = exp_series(f);
  // e^22 is past the range: only the powers below can be formed.
  if (n >= 22) return INT64_MAX;
  sll base = n >= 0 ? SLL_E : SLL_INV_E;
  uint64_t count = n >= 0 ? static_cast<uint64_t>(n) : 0 - static_cast<uint64_t>(n);
  while (count != 0) {
    if (count & 1u) t = mul_saturating(t, base);
    base = sllMul(base, base);
    count >>= 1;
  }
  return t;
}

sll sllPow(sll x, sll y) {
  if (y == 0) return SLL_ONE;
  if (x <= 0) return 0;
  return sllExp(sllMul(y, sllLog(x)));
}

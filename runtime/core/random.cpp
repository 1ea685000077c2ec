// ISAAC random numbers and the random-integer command. Pure 32-bit integer arithmetic (the
// handheld has no floating-point unit); unsigned words wrap as the algorithm requires.
#include "runtime/core/random.h"

#include "runtime/core/number.h"

// As a global it starts all zero, which the first seeding relies on when it adds in the results
// block.
IsaacContext isaac_context;

namespace {

// The eight working words of the initialisation.
struct IsaacMix {
  uint32_t h[8];

  void Mix() {
    // clang-format off
    h[0] ^= h[1] << 11; h[3] += h[0]; h[1] += h[2];
    h[1] ^= h[2] >> 2;  h[4] += h[1]; h[2] += h[3];
    h[2] ^= h[3] << 8;  h[5] += h[2]; h[3] += h[4];
    h[3] ^= h[4] >> 16; h[6] += h[3]; h[4] += h[5];
    h[4] ^= h[5] << 10; h[7] += h[4]; h[5] += h[6];
    h[5] ^= h[6] >> 4;  h[0] += h[5]; h[6] += h[7];
    h[6] ^= h[7] << 8;  h[1] += h[6]; h[7] += h[0];
    h[7] ^= h[0] >> 9;  h[2] += h[7]; h[0] += h[1];
    // clang-format on
  }

  void StoreInto(uint32_t* words) const {
    for (int n = 0; n < 8; ++n) words[n] = h[n];
  }

  void AddFrom(const uint32_t* words) {
    for (int n = 0; n < 8; ++n) h[n] += words[n];
  }
};

}  // namespace

uint32_t isaac_generate() {
  IsaacContext& ctx = isaac_context;
  ctx.c += 1;
  ctx.b += ctx.c;
  for (int i = 0; i < 256; ++i) {
    uint32_t x = ctx.memory[i];
    // The shift of a follows the position in a four-step cycle: left 13, right 6, left 2, right
    // 16.
    switch (i & 3) {
      case 0: ctx.a ^= ctx.a << 13; break;
      case 1: ctx.a ^= ctx.a >> 6; break;
      case 2: ctx.a ^= ctx.a << 2; break;
      default: ctx.a ^= ctx.a >> 16; break;
    }
    // The word half the table away is added into the accumulator on every step.
    ctx.a += ctx.memory[(i + 128) & 255];
    // Bits 2 to 9 of the old word choose which state word feeds the new one.
    uint32_t y = ctx.memory[(x >> 2) & 255] + ctx.a + ctx.b;
    ctx.memory[i] = y;
    // The new result comes from the state word picked by bits 10 to 17 of y, plus the old word.
    ctx.b = ctx.memory[(y >> 10) & 255] + x;
    ctx.results[i] = ctx.b;
  }
  return ctx.results[0];
}

uint32_t isaac_seed(uint32_t seed) {
  IsaacContext& ctx = isaac_context;
  ctx.a = ctx.b = ctx.c = 0;
  IsaacMix mix;
  for (uint32_t& word : mix.h) word = 0x9e3779b9u;
  // The seed is added before each of 32 mixes, and each mix fills 8 words, so all 256 state words
  // are set.
  for (int k = 0; k < 32; ++k) {
    mix.h[0] += seed;
    mix.Mix();
    mix.StoreInto(ctx.memory + 8 * k);
  }
  for (int round = 0; round < 4; ++round) mix.Mix();
  for (int k = 0; k < 32; ++k) {
    // Folding in the previous results block means seeding again with the same seed after numbers
    // were drawn gives a different state.
    mix.AddFrom(ctx.results + 8 * k);
    mix.Mix();
    mix.StoreInto(ctx.memory + 8 * k);
  }
  // A further pass over the state it has just written spreads each word's effect through all the
  // others.
  for (int k = 0; k < 32; ++k) {
    mix.AddFrom(ctx.memory + 8 * k);
    mix.Mix();
    mix.StoreInto(ctx.memory + 8 * k);
  }
  uint32_t first = isaac_generate();
  ctx.count = 256;
  return first;
}

double cmd_random_int(double n) {
  uint32_t r = isaac_generate();
  uint32_t bound = to_uint32(n);
  // bound + 1 would wrap to 0 here, so the raw word is returned rather than dividing by zero; n =
  // 6 gives r % 7, from 0 to 6.
  if (bound == UINT32_MAX) return r;
  return r % (bound + 1u);
}

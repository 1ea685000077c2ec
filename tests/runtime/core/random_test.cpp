// ISAAC random numbers, against a reference written here from the published algorithm.
#include "runtime/core/random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The published ISAAC, in its classic shape (separate words a to h, mix as a macro-like step).
class ReferenceIsaac {
 public:
  // rsl holds the latest block of 256 results, mem the internal state, and aa, bb and cc the three
  // running words.
  uint32_t rsl[256] = {};
  uint32_t mem[256] = {};
  uint32_t aa = 0, bb = 0, cc = 0;

  // One generation: cc counts blocks and is added to bb before the loop, then every word of mem is
  // replaced and a result written to the same slot of rsl.
  void Step() {
    cc = cc + 1;
    bb = bb + cc;
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t x = mem[i];
      // The shift applied to aa cycles through four forms according to i % 4.
      if (i % 4 == 0)
        aa = aa ^ (aa << 13);
      else if (i % 4 == 1)
        aa = aa ^ (aa >> 6);
      else if (i % 4 == 2)
        aa = aa ^ (aa << 2);
      else
        aa = aa ^ (aa >> 16);
      // Reads the word half a table away; from i = 128 on, that word was already replaced earlier
      // in this step.
      aa = mem[(i + 128) % 256] + aa;
      uint32_t y = mem[(x >> 2) % 256] + aa + bb;
      mem[i] = y;
      bb = mem[(y >> 10) % 256] + x;
      rsl[i] = bb;
    }
  }

  // Mixes eight words in place. Each line uses results of the previous ones, so the order of the
  // lines cannot change.
  static void Mix(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e, uint32_t& f,
                  uint32_t& g, uint32_t& h) {
    a ^= b << 11;
    d += a;
    b += c;
    b ^= c >> 2;
    e += b;
    c += d;
    c ^= d << 8;
    f += c;
    d += e;
    d ^= e >> 16;
    g += d;
    e += f;
    e ^= f << 10;
    h += e;
    f += g;
    f ^= g >> 4;
    a += f;
    g += h;
    g ^= h << 8;
    b += g;
    h += a;
    h ^= a >> 9;
    c += h;
    a += b;
  }

  // The two initialisation passes over rsl and then mem, from the working words given.
  void InitPasses(uint32_t w[8]) {
    for (int pass = 0; pass < 2; ++pass) {
      // The first pass folds the seed array rsl into the words, and the second folds in the mem
      // written by the first.
      const uint32_t* from = pass == 0 ? rsl : mem;
      for (int i = 0; i < 256; i += 8) {
        for (int n = 0; n < 8; ++n) w[n] += from[i + n];
        Mix(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
        for (int n = 0; n < 8; ++n) mem[i + n] = w[n];
      }
    }
  }

  // The published randinit(flag TRUE) with the current rsl as seed array.
  void PublishedInit() {
    aa = bb = cc = 0;
    uint32_t w[8];
    for (uint32_t& v : w) v = 0x9e3779b9u;
    for (int n = 0; n < 4; ++n) Mix(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    InitPasses(w);
    Step();
  }

  // The engine's seeding: the seed stirred in 32 times before the published passes.
  uint32_t EngineSeed(uint32_t seed) {
    aa = bb = cc = 0;
    uint32_t w[8];
    for (uint32_t& v : w) v = 0x9e3779b9u;
    // Seeding writes all 256 words of mem, 8 per round, adding the seed again each round. The
    // first pass then still reads rsl, so results left there change the outcome.
    for (int k = 0; k < 32; ++k) {
      w[0] += seed;
      Mix(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
      for (int n = 0; n < 8; ++n) mem[8 * k + n] = w[n];
    }
    for (int n = 0; n < 4; ++n) Mix(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    InitPasses(w);
    Step();
    // Returns the first result of the block made by seeding, which the engine's seed call must
    // also return.
    return rsl[0];
  }
};

// Zeroes the engine's global state so that each case starts from the same blank context.
void ResetEngineContext() { std::memset(&isaac_context, 0, sizeof isaac_context); }

}  // namespace

TEST(Random, ReferenceMatchesThePublishedVector) {
  // The published test program: zero seed array, randinit, then the printed block.
  ReferenceIsaac ref;
  ref.PublishedInit();
  // The expected words come from the block after the one initialisation makes.
  ref.Step();
  EXPECT_EQ(ref.rsl[0], 0xf650e4c8u);
  EXPECT_EQ(ref.rsl[1], 0xe448e96du);
  EXPECT_EQ(ref.rsl[2], 0x98db2fb4u);
}

TEST(Random, SeedAndGenerateFollowTheReference) {
  for (uint32_t seed : {2147483647u, 0u, 1u, 0xdeadbeefu}) {
    SCOPED_TRACE(seed);
    ResetEngineContext();
    ReferenceIsaac ref;
    EXPECT_EQ(isaac_seed(seed), ref.EngineSeed(seed));
    // After seeding, the engine's count is expected to be 256.
    EXPECT_EQ(isaac_context.count, 256);
    EXPECT_EQ(0, std::memcmp(isaac_context.memory, ref.mem, sizeof ref.mem));
    EXPECT_EQ(0, std::memcmp(isaac_context.results, ref.rsl, sizeof ref.rsl));
    // Each isaac_generate call must match rsl[0] of a fresh reference step, so every call produces
    // a whole new block.
    for (int n = 0; n < 5; ++n) {
      ref.Step();
      EXPECT_EQ(isaac_generate(), ref.rsl[0]);
    }
    EXPECT_EQ(0, std::memcmp(isaac_context.results, ref.rsl, sizeof ref.rsl));
    EXPECT_EQ(isaac_context.a, ref.aa);
    EXPECT_EQ(isaac_context.b, ref.bb);
    EXPECT_EQ(isaac_context.c, ref.cc);
  }
}

TEST(Random, ReseedingStirsInTheLastBlock) {
  ResetEngineContext();
  isaac_seed(5);
  isaac_generate();
  ReferenceIsaac ref;
  // The engine's last block is handed to the reference as rsl, because reseeding folds the
  // previous results in.
  std::memcpy(ref.rsl, isaac_context.results, sizeof ref.rsl);
  EXPECT_EQ(isaac_seed(5), ref.EngineSeed(5));
}

TEST(Random, SaturatedClockSeedGivesTheSameSequenceEveryStart) {
  std::vector<double> runs[2];
  for (auto& run : runs) {
    ResetEngineContext();  // a new process
    isaac_seed(2147483647u);
    // Each result is a word modulo n + 1, as checked against the reference below.
    for (int n = 0; n < 20; ++n) run.push_back(cmd_random_int(1000000));
  }
  EXPECT_EQ(runs[0], runs[1]);

  ReferenceIsaac ref;
  ref.EngineSeed(2147483647u);
  for (int n = 0; n < 20; ++n) {
    ref.Step();
    EXPECT_EQ(runs[0][n], ref.rsl[0] % 1000001u) << n;
  }
}

TEST(Random, RandomIntBounds) {
  ResetEngineContext();
  isaac_seed(2147483647u);
  ReferenceIsaac ref;
  ref.EngineSeed(2147483647u);
  struct Case {
    double n;
    uint64_t modulus;  // 0: the word itself
  };
  // n below 1 gives modulus 1, so the result is always 0; n is truncated, so 1.9 acts as 1. From
  // 4294967295 up, n + 1 is 2^32 or more, and the word is returned whole.
  const Case cases[] = {
      {0, 1},   {-5, 1}, {1, 2}, {1.9, 2}, {6, 7}, {4294967294.0, 4294967295u}, {4294967295.0, 0},
      {1e30, 0}};
  for (const Case& c : cases) {
    // Each call uses exactly one word, so the reference steps once per call.
    for (int n = 0; n < 50; ++n) {
      ref.Step();
      uint32_t word = ref.rsl[0];
      double expected = c.modulus == 0 ? word : static_cast<double>(word % c.modulus);
      ASSERT_EQ(cmd_random_int(c.n), expected) << c.n;
    }
  }
}

TEST(Random, SmallBoundsStayInRange) {
  ResetEngineContext();
  isaac_seed(42);
  bool seen[2] = {false, false};
  for (int n = 0; n < 200; ++n) {
    EXPECT_EQ(cmd_random_int(0), 0.0);
    EXPECT_EQ(cmd_random_int(-5), 0.0);
    double r = cmd_random_int(1);
    ASSERT_TRUE(r == 0.0 || r == 1.0);
    seen[static_cast<int>(r)] = true;
  }
  // Across 200 draws with bound 1, both 0 and 1 must appear.
  EXPECT_TRUE(seen[0] && seen[1]);
}

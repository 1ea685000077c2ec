// BlockTable: first values without blocks, blocks made on first writable use, stable entries,
// destruction of what was made.
#include "runtime/core/block_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records its construction and destruction by number, in order.
std::vector<int>* g_log = nullptr;
int g_next = 0;

struct Logged {
  Logged() : id(g_next++) {
    if (g_log != nullptr) g_log->push_back(id);
  }
  ~Logged() {
    if (g_log != nullptr) g_log->push_back(-1 - id);
  }
  int id;
  std::string text = "first";
};

}  // namespace

TEST(BlockTable, ReadsTheFirstValueWithoutMakingABlock) {
  BlockTable<int32_t, 64, 16> zeros;
  BlockTable<int32_t, 64, 16, FirstIs<int32_t, -1>> none;
  const auto& z = zeros;
  const auto& n = none;
  for (int32_t i : {0, 15, 16, 63}) {
    EXPECT_EQ(z[i], 0) << i;
    EXPECT_EQ(n[i], -1) << i;
  }
  for (int32_t b = 0; b < 4; ++b) EXPECT_FALSE(zeros.BlockMade(b) || none.BlockMade(b)) << b;
}

TEST(BlockTable, WritableIndexMakesOnlyItsBlockWithFirstValues) {
  BlockTable<int32_t, 64, 16, FirstIs<int32_t, -1>> t;
  t[37] = 5;
  EXPECT_TRUE(t.BlockMade(2));
  EXPECT_FALSE(t.BlockMade(0) || t.BlockMade(1) || t.BlockMade(3));
  const auto& c = t;
  EXPECT_EQ(c[37], 5);
  for (int32_t i = 32; i < 48; ++i) {
    if (i != 37) {
      EXPECT_EQ(c[i], -1) << i;
    }
  }
  EXPECT_EQ(c[31], -1);
  EXPECT_EQ(c[48], -1);
}

TEST(BlockTable, EntriesStayInPlaceWhenOtherBlocksAreMade) {
  BlockTable<Logged, 8, 2> t;
  Logged& first = t[1];
  first.text = "kept";
  for (int32_t i = 0; i < 8; ++i) t[i];
  EXPECT_EQ(&t[1], &first);
  EXPECT_EQ(t[1].text, "kept");
  EXPECT_EQ(t[0].text, "first");
}

TEST(BlockTable, DestroysTheMadeEntriesFromTheLastToTheFirst) {
  std::vector<int> log;
  g_log = &log;
  {
    using Table = BlockTable<Logged, 8, 2>;
    Table t;
    EXPECT_EQ(static_cast<const Table&>(t)[5].text, "first");
    // The shared first value is no entry of the table: numbering starts after it.
    log.clear();
    g_next = 0;
    t[5];  // block 2: entries 0 and 1
    t[0];  // block 0: entries 2 and 3
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(t[4].id, 0);
    EXPECT_EQ(t[1].id, 3);
    log.clear();
  }
  // Block 2's entries (slots 5, 4), then block 0's (slots 1, 0).
  EXPECT_EQ(log, (std::vector<int>{-2, -1, -4, -3}));
  g_log = nullptr;
}

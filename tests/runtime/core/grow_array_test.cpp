// GrowArray: growth steps, deep copies on growth, exact copies.
#include "runtime/core/grow_array.h"

#include <gtest/gtest.h>

#include <string>

TEST(GrowArray, GrowsByFirstAllocationThenByGrowth) {
  GrowArray<std::string> list;  // 128 / 512
  EXPECT_EQ(list.capacity, 0);
  EXPECT_EQ(list.items, nullptr);
  ASSERT_TRUE(list.Append("first"));
  EXPECT_EQ(list.capacity, 512);
  for (int n = 1; n < 512; ++n) ASSERT_TRUE(list.Append(std::to_string(n)));
  EXPECT_EQ(list.capacity, 512);
  ASSERT_TRUE(list.Append("513th"));
  EXPECT_EQ(list.capacity, 640);
  EXPECT_EQ(list.used, 513);
  // The elements were carried over into the new storage.
  EXPECT_EQ(list[0], "first");
  EXPECT_EQ(list[511], "511");
  EXPECT_EQ(list[512], "513th");
}

TEST(GrowArray, SmallStepsOfTheSettingsParser) {
  GrowArray<int> list(32, 8);
  for (int n = 0; n < 8; ++n) list.Append(n);
  EXPECT_EQ(list.capacity, 8);
  list.Append(8);
  EXPECT_EQ(list.capacity, 40);
  for (int n = 9; n < 41; ++n) list.Append(n);
  EXPECT_EQ(list.capacity, 72);
  for (int n = 0; n < 41; ++n) EXPECT_EQ(list[n], n);
}

TEST(GrowArray, CopiesHoldExactlyTheElementsInUse) {
  GrowArray<std::string> source(32, 8);
  source.Append("a");
  source.Append("b");
  source.Append("c");

  GrowArray<std::string> built(source);
  EXPECT_EQ(built.used, 3);
  EXPECT_EQ(built.capacity, 3);
  EXPECT_EQ(built.growth, 32);
  EXPECT_NE(built.items, source.items);
  EXPECT_EQ(built[2], "c");

  GrowArray<std::string> assigned;  // keeps its own 128 / 512 steps
  assigned.Append("old");
  assigned = source;
  EXPECT_EQ(assigned.used, 3);
  EXPECT_EQ(assigned.capacity, 3);
  EXPECT_EQ(assigned.growth, 128);
  EXPECT_EQ(assigned[0], "a");
  source[0] = "changed";
  EXPECT_EQ(assigned[0], "a");
  // Full after the exact copy: the next append grows by the list's own growth.
  assigned.Append("d");
  EXPECT_EQ(assigned.capacity, 131);

  // Assigned to itself (through a reference, which compilers do not warn about).
  const auto& itself = assigned;
  assigned = itself;
  EXPECT_EQ(assigned.used, 4);
  EXPECT_EQ(assigned[3], "d");
}

TEST(GrowArray, ClearKeepsStorageReleaseFreesIt) {
  GrowArray<int> list(4, 4);
  for (int n = 0; n < 5; ++n) list.Append(n);
  EXPECT_FALSE(list.Reallocate(3));  // below the count in use
  EXPECT_EQ(list.capacity, 8);
  list.Clear();
  EXPECT_EQ(list.used, 0);
  EXPECT_EQ(list.capacity, 8);
  list.Release();
  EXPECT_EQ(list.capacity, 0);
  EXPECT_EQ(list.items, nullptr);
  list.Append(7);
  EXPECT_EQ(list.capacity, 4);
}

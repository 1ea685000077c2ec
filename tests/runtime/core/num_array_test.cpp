// NumArray: dimensioning, storage reuse, checked access with its runtime errors (observed in a
// child process through the test end handler), list assignment, copies, re-dimensioning.
#include "runtime/core/num_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// One Dimension call: its four arguments, plus the expected sizes, dimension count, capacity,
// strides and whether the storage is the inline one.
struct ShapeCase {
  double a, b, c, d;
  int32_t dim0, dim1, dim2, dim3, dim_count, capacity;
  int32_t stride1, stride2, stride3;
  bool inline_storage;
};

// Writes the element's offset + 1 into every element, through At.
void FillWithOffsets(NumArray& array, int32_t n0, int32_t n1) {
  // Each value encodes its indices, and 0 marks an element that was never written.
  for (int32_t i = 0; i < n0; ++i)
    for (int32_t j = 0; j < n1; ++j) *array.At(i, j, 0, 0) = 10 * i + j + 1;
}

}  // namespace

// A dim_count of -1 marks an array that was never dimensioned; At on such an array ends the
// program with error 8.
TEST(NumArray, NewArrayHasNoStorage) {
  NumArray array;
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.capacity, 0);
  EXPECT_EQ(array.dim0, 0);
  EXPECT_EQ(array.dim_count, -1);
}

// Capacity is the element count rounded up to the next multiple of 8 strictly above it: 5 gives 8,
// 8 gives 16, 100 gives 104 and 120 gives 128. Capacities up to 16 stay inline. Each stride is the
// product of the lower sizes as given, so 3 by -2 has stride2 -6. The dimension count is the
// position of the last nonzero argument, with a minimum of 1.
TEST(NumArray, DimensionSetsSizesStridesAndStorage) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // clang-format off
  const ShapeCase cases[] = {
      {5, 0, 0, 0, 5, 0, 0, 0, 1, 8, 5, 0, 0, true},
      {3, 4, 0, 0, 3, 4, 0, 0, 2, 16, 3, 12, 0, true},
      {8, 0, 0, 0, 8, 0, 0, 0, 1, 16, 8, 0, 0, true},
      {10, 10, 0, 0, 10, 10, 0, 0, 2, 104, 10, 100, 0, false},
      {0, 0, 0, 0, 0, 0, 0, 0, 1, 8, 0, 0, 0, true},
      {2, 3, 4, 5, 2, 3, 4, 5, 4, 128, 2, 6, 24, false},
      {2, 0, 3, 0, 2, 0, 3, 0, 3, 8, 2, 0, 0, true},       // b below 1 counts as 1
      {2.9, 3.5, 0, 0, 2, 3, 0, 0, 2, 16, 2, 6, 0, true},  // count = int(2.9 * 3.5) = 10
      {0.5, 4, 0, 0, 0, 4, 0, 0, 2, 8, 0, 0, 0, true},
      {nan, 0, 0, 0, 0, 0, 0, 0, 1, 8, 0, 0, 0, true},
      {100, nan, 0, 0, 100, 0, 0, 0, 2, 104, 100, 0, 0, false},  // NaN counts as 0
      {3, -2, 0, 0, 3, -2, 0, 0, 2, 8, 3, -6, 0, true},
  };
  // clang-format on
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c) + " " +
                 std::to_string(c.d));
    NumArray array;
    array.Dimension(c.a, c.b, c.c, c.d);
    EXPECT_EQ(array.dim0, c.dim0);
    EXPECT_EQ(array.dim1, c.dim1);
    EXPECT_EQ(array.dim2, c.dim2);
    EXPECT_EQ(array.dim3, c.dim3);
    EXPECT_EQ(array.dim_count, c.dim_count);
    EXPECT_EQ(array.capacity, c.capacity);
    EXPECT_EQ(array.stride1, c.stride1);
    EXPECT_EQ(array.stride2, c.stride2);
    EXPECT_EQ(array.stride3, c.stride3);
    EXPECT_EQ(array.IsInline(), c.inline_storage);
    // Every slot up to the capacity is zeroed, not only the elements in use.
    for (int32_t n = 0; n < array.capacity; ++n) EXPECT_EQ(array.data[n], 0.0);
  }
}

TEST(NumArray, ElementLayoutFirstIndexFastest) {
  NumArray array;
  array.Dimension(3, 4, 0, 0);
  // In a 3 by 4 array, the offset of (2, 3) is 2 + 3 x 3 = 11.
  EXPECT_EQ(array.At(2, 3, 0, 0), array.data + 11);
  EXPECT_EQ(array.At(1, 0, 0, 0), array.data + 1);
  array.Dimension(2, 3, 4, 5);
  EXPECT_EQ(array.At(1, 2, 3, 4), array.data + 1 + 2 * 2 + 3 * 6 + 4 * 24);
}

// A count that fits the existing capacity keeps the same block. Here 5 fits in the 104 slots left
// by 10 by 10, and all 104 slots are zeroed, including the old element at offset 99.
TEST(NumArray, RedimensioningReusesAndZeroesStorage) {
  NumArray array;
  array.Dimension(10, 10, 0, 0);
  double* storage = array.data;
  *array.At(9, 9, 0, 0) = 4.0;
  array.Dimension(5, 0, 0, 0);
  EXPECT_EQ(array.data, storage);
  EXPECT_EQ(array.capacity, 104);
  for (int32_t n = 0; n < 104; ++n) ASSERT_EQ(storage[n], 0.0);
  // A size below 1 gives the storage back and goes inline.
  array.Dimension(0, 0, 0, 0);
  EXPECT_TRUE(array.IsInline());
  EXPECT_EQ(array.capacity, 8);
}

using ArrayAction = std::function<void()>;

// One runtime error: a label, the action run in the child process and the error number expected.
struct ErrorCase {
  const char* what;
  ArrayAction action;
  int code;
};

// Codes seen: 8 for an array with no elements; 9 for an index out of range, which includes any
// nonzero index in an unused dimension and any index when a size is negative; and 7 when the
// requested size is too large.
TEST(NumArrayDeathTest, RuntimeErrorsEndTheProgram) {
  // clang-format off
  const ErrorCase cases[] = {
      {"never dimensioned", [] { NumArray a; a.At(0, 0, 0, 0); }, 8},
      {"dimensioned to 0", [] { NumArray a; a.Dimension(0, 0, 0, 0); a.At(0, 0, 0, 0); }, 8},
      {"past dim0", [] { NumArray a; a.Dimension(5, 0, 0, 0); a.At(5, 0, 0, 0); }, 9},
      {"negative", [] { NumArray a; a.Dimension(5, 0, 0, 0); a.At(-1, 0, 0, 0); }, 9},
      {"negative unused", [] { NumArray a; a.Dimension(5, 0, 0, 0); a.At(0, 0, -1, 0); }, 9},
      {"unused dimension", [] { NumArray a; a.Dimension(5, 0, 0, 0); a.At(0, 1, 0, 0); }, 9},
      {"past dim1", [] { NumArray a; a.Dimension(3, 4, 0, 0); a.At(0, 4, 0, 0); }, 9},
      {"past dim2", [] { NumArray a; a.Dimension(2, 2, 3, 2); a.At(1, 1, 3, 1); }, 9},
      {"past dim3", [] { NumArray a; a.Dimension(2, 2, 3, 2); a.At(1, 1, 2, 2); }, 9},
      {"negative size", [] { NumArray a; a.Dimension(3, -2, 0, 0); a.At(0, 0, 0, 0); }, 9},
      {"huge product", [] { NumArray a; a.Dimension(1e6, 1e6, 0, 0); }, 7},
      {"past int32", [] { NumArray a; a.Dimension(2147483640.0, 0, 0, 0); }, 7},
      {"four huge", [] { NumArray a; a.Dimension(60000, 60000, 60000, 60000); }, 7},
      {"infinite", [] { NumArray a; a.Dimension(HUGE_VAL, 0, 0, 0); }, 7},
      {"redimension huge", [] { NumArray a; a.Dimension(4, 0, 0, 0); a.Redimension(1e12, 1, 1, 1); }, 7},
  };
  // clang-format on
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // EXPECT_EXIT runs each action in a child process, which must exit with status 64 plus the
    // error number and print the matching end_program message on stderr.
    EXPECT_EXIT(c.action(), testing::ExitedWithCode(64 + c.code),
                "end_program: error " + std::to_string(c.code));
  }
}

TEST(NumArray, LastElementOfEveryDimensionIsReachable) {
  NumArray array;
  array.Dimension(2, 3, 4, 5);
  *array.At(1, 2, 3, 4) = 7.0;
  // The last element of 2 by 3 by 4 by 5 lies at offset 1 + 2x2 + 3x6 + 4x24 = 119, the 120th
  // slot.
  EXPECT_EQ(array.data[119], 7.0);
}

TEST(NumArray, AssignListDimensionsAndStores) {
  const double values[] = {1.5, -2.0, 3.25};
  NumArray array;
  // AssignList gives the array one dimension of the list's length and stores the values in order.
  array.AssignList(3, values);
  EXPECT_EQ(array.dim0, 3);
  EXPECT_EQ(array.dim_count, 1);
  EXPECT_EQ(*array.At(0, 0, 0, 0), 1.5);
  EXPECT_EQ(*array.At(2, 0, 0, 0), 3.25);
}

TEST(NumArray, CopyFromTakesShapeAndElements) {
  NumArray source;
  source.Dimension(10, 3, 0, 0);
  FillWithOffsets(source, 10, 3);
  NumArray copy;
  copy.Dimension(2, 0, 0, 0);
  // CopyFrom replaces the target's own 2-element shape with the source's shape and takes storage
  // of its own.
  copy.CopyFrom(source);
  EXPECT_EQ(copy.dim0, 10);
  EXPECT_EQ(copy.dim1, 3);
  EXPECT_EQ(copy.dim_count, 2);
  EXPECT_NE(copy.data, source.data);
  for (int32_t i = 0; i < 10; ++i)
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(*copy.At(i, j, 0, 0), 10 * i + j + 1);

  // Copying an array into itself must leave its shape and elements unchanged: (9, 2) still holds
  // 10x9 + 2 + 1 = 93.
  copy.CopyFrom(copy);
  EXPECT_EQ(*copy.At(9, 2, 0, 0), 93.0);
  EXPECT_EQ(copy.dim0, 10);
}

TEST(NumArray, RedimensionKeepsCommonElements) {
  NumArray array;
  array.Dimension(3, 3, 0, 0);
  FillWithOffsets(array, 3, 3);
  // Elements keep their indices, not their offsets: stride1 goes from 3 to 2, so (1, 0) moves from
  // offset 3 to offset 2. Indices that exist only in the new shape (j = 3 and 4) read 0, and row 2
  // is dropped.
  array.Redimension(2, 5, 0, 0);
  EXPECT_EQ(array.dim0, 2);
  EXPECT_EQ(array.dim1, 5);
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t j = 0; j < 5; ++j)
      EXPECT_EQ(*array.At(i, j, 0, 0), j < 3 ? 10 * i + j + 1 : 0.0) << i << "," << j;

  NumArray list;
  const double values[] = {1, 2, 3, 4, 5};
  list.AssignList(5, values);
  list.Redimension(2, 0, 0, 0);
  EXPECT_EQ(list.dim0, 2);
  EXPECT_EQ(*list.At(0, 0, 0, 0), 1.0);
  EXPECT_EQ(*list.At(1, 0, 0, 0), 2.0);
}

TEST(NumArray, RedimensionBetweenOwnedStoragesTakesTheNewOne) {
  NumArray array;
  array.Dimension(10, 10, 0, 0);
  FillWithOffsets(array, 10, 10);
  // 20 by 6 is 120 elements, which needs 128 slots, more than the 104 owned. The array therefore
  // moves to new owned storage with stride1 20, and rows 10 to 19 read 0.
  array.Redimension(20, 6, 0, 0);
  EXPECT_FALSE(array.IsInline());
  EXPECT_EQ(array.capacity, 128);
  EXPECT_EQ(array.stride1, 20);
  for (int32_t i = 0; i < 20; ++i)
    for (int32_t j = 0; j < 6; ++j)
      ASSERT_EQ(*array.At(i, j, 0, 0), i < 10 ? 10 * i + j + 1 : 0.0) << i << "," << j;

  // From inline storage into a bigger, owned one, and three dimensions down to one.
  NumArray cube;
  // 2 by 2 by 2 is 8 elements in inline storage, while 30 elements need 32 owned slots. Only index
  // (1, 0, 0) exists in both shapes, so 5 survives and (1, 1, 1) is dropped.
  cube.Dimension(2, 2, 2, 0);
  *cube.At(1, 0, 0, 0) = 5.0;
  *cube.At(1, 1, 1, 0) = 6.0;
  cube.Redimension(30, 0, 0, 0);
  EXPECT_EQ(cube.dim_count, 1);
  EXPECT_FALSE(cube.IsInline());
  EXPECT_EQ(*cube.At(1, 0, 0, 0), 5.0);
  EXPECT_EQ(*cube.At(29, 0, 0, 0), 0.0);

  // An array never dimensioned keeps nothing.
  NumArray fresh;
  // With no earlier shape, Redimension acts like Dimension and every element reads 0.
  fresh.Redimension(4, 0, 0, 0);
  EXPECT_EQ(fresh.dim0, 4);
  EXPECT_EQ(*fresh.At(3, 0, 0, 0), 0.0);
}

TEST(NumArray, RedimensionKeepsFourDimensionalElements) {
  NumArray array;
  array.Dimension(2, 2, 2, 2);
  // Filled by raw offset, so element (i, j, k, l) holds 1 + i + 2j + 4k + 8l. After the change to
  // 3 by 2 by 1 by 2 only k = 0 survives, which gives 1 + i + 2j + 8l for i below 2.
  for (int32_t n = 0; n < 16; ++n) array.data[n] = n + 1;
  array.Redimension(3, 2, 1, 2);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 2; ++j)
      for (int32_t l = 0; l < 2; ++l)
        EXPECT_EQ(*array.At(i, j, 0, l), i < 2 ? 1 + i + 2 * j + 8 * l : 0.0);
}

TEST(NumArray, ArrayBound) {
  NumArray array;
  array.Dimension(3, 4, 0, 0);
  // The dimension number is 0-based and truncated: 0 and 1 give 3 and 4, and 1.9 acts as 1.
  // Unused, negative or too-large numbers give 0.
  const double expected[][2] = {{0, 3}, {1, 4}, {2, 0}, {3, 0}, {7, 0}, {-1, 0}, {1.9, 4}};
  for (const auto& e : expected) EXPECT_EQ(cmd_array_bound(array, e[0]), e[1]) << e[0];
}

// StringArray: dimensioning to empty strings, storage reuse, checked access and its errors.
#include "runtime/core/string_array.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringArray, DimensionGivesEmptyStrings) {
  StringArray array;
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.dim_count, -1);
  // 3 x 2 = 6 elements get storage for 8, and the second index steps by stride1 = dim0 = 3, so
  // At(2, 1, 0, 0) is data + 2 + 1 * 3 = data + 5.
  array.Dimension(3, 2, 0, 0);
  EXPECT_EQ(array.dim0, 3);
  EXPECT_EQ(array.dim1, 2);
  EXPECT_EQ(array.dim_count, 2);
  EXPECT_EQ(array.capacity, 8);
  EXPECT_EQ(array.stride1, 3);
  EXPECT_EQ(array.At(2, 1, 0, 0), array.data + 5);
  for (int32_t n = 0; n < array.capacity; ++n) EXPECT_EQ(array.data[n].Length(), 0);
}

TEST(StringArray, SmallerDimensionReusesStorageAndEmptiesItsElements) {
  StringArray array;
  array.Dimension(20, 0, 0, 0);
  ASSERT_EQ(array.capacity, 24);
  RtString* storage = array.data;
  for (int32_t i = 0; i < 20; ++i) array.At(i, 0, 0, 0)->AssignInt(i);
  // Redimensioning to 5 elements keeps the 24-slot storage; 5 elements get a storage count of 8,
  // so only data[0] to data[7] are emptied.
  array.Dimension(5, 0, 0, 0);
  EXPECT_EQ(array.data, storage);
  EXPECT_EQ(array.capacity, 24);
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(array.data[n].Length(), 0) << n;
  // Elements past the new storage count keep their text.
  EXPECT_STREQ(array.data[8].CStr(), "8");
  EXPECT_STREQ(array.data[19].CStr(), "19");
  // Below 1 frees everything and starts again with 8 empty strings.
  array.Dimension(0, 0, 0, 0);
  EXPECT_EQ(array.capacity, 8);
  EXPECT_EQ(array.dim0, 0);
}

TEST(StringArrayDeathTest, RuntimeErrorsEndTheProgram) {
  struct Case {
    const char* what;
    void (*action)();
    int code;
  };
  // clang-format off
  const Case cases[] = {
      {"never dimensioned", [] { StringArray a; a.At(0, 0, 0, 0); }, 8},
      {"dimensioned to 0", [] { StringArray a; a.Dimension(0, 0, 0, 0); a.At(0, 0, 0, 0); }, 8},
      {"past dim0", [] { StringArray a; a.Dimension(4, 0, 0, 0); a.At(4, 0, 0, 0); }, 9},
      {"negative", [] { StringArray a; a.Dimension(4, 0, 0, 0); a.At(0, -1, 0, 0); }, 9},
      {"unused dimension", [] { StringArray a; a.Dimension(4, 0, 0, 0); a.At(0, 0, 1, 0); }, 9},
      {"past dim1", [] { StringArray a; a.Dimension(4, 2, 0, 0); a.At(3, 2, 0, 0); }, 9},
      {"huge", [] { StringArray a; a.Dimension(1e5, 1e5, 1e5, 0); }, 7},
      {"past int32", [] { StringArray a; a.Dimension(4294967296.0, 0, 0, 0); }, 7},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs in a child process that must exit with 64 plus the error code and print the
    // matching end_program message: 8 when the array has no elements, 9 for an index that equals
    // its dimension, is negative or lies in a dimension never given, and 7 for a size of 1e5 cubed
    // or 2^32 in one dimension.
    EXPECT_EXIT(c.action(), testing::ExitedWithCode(64 + c.code),
                "end_program: error " + std::to_string(c.code));
  }
}

// StringArray: the language's array of strings, one to four dimensions, with the same sizes,
// strides and index rules as NumArray but no storage inside the record.
//
// Storage that cannot be had ends the program with runtime error 7, use before dimensioning
// with error 8, an index out of range with error 9.
#pragma once

#include <cstdint>

#include "runtime/core/rt_string.h"

class StringArray {
 public:
  // No storage, all sizes 0, dim_count -1.
  StringArray() = default;
  ~StringArray();
  StringArray(const StringArray&) = delete;
  StringArray& operator=(const StringArray&) = delete;

  // Sets the dimensions from the requested sizes; the elements in use become empty strings.
  void Dimension(double a, double b, double c, double d);
  // Address of element (i, j, k, l) after the index checks; 0 for dimensions not in use.
  RtString* At(int32_t i, int32_t j, int32_t k, int32_t l);

  // Owned element array (new[], a count word in front); null before the first dimensioning.
  RtString* data = nullptr;
  // dim0, dim0 * dim1, dim0 * dim1 * dim2.
  int32_t stride1 = 0, stride2 = 0, stride3 = 0;
  // Sizes of the four dimensions; dim0 0 means not dimensioned, an unused dimension is 0.
  int32_t dim0 = 0, dim1 = 0, dim2 = 0, dim3 = 0;
  // Number of dimensions, 1 to 4 (-1 before the first dimensioning).
  int32_t dim_count = -1;
  // Elements allocated.
  int32_t capacity = 0;
};

// Shape rules shared by NumArray and StringArray (internal to runtime/core): the element count
// and storage of requested sizes, the sizes and strides they give, and the checked index.
//
// Sizes and offsets are computed in 64 bits; the storage must fit the int32 capacity field.
#pragma once

#include <cstdint>

#include "runtime/core/number.h"
#include "runtime/core/number_convert.h"

// The result of the element count rule for sizes a, b, c, d.
struct ArrayStorage {
  // Integer part of a' * B * C * D (a' is 0 below 1; B, C, D are 1 below 1).
  int64_t count;
  // count rounded down to a multiple of 8, plus 8; -1 when that does not fit an int32.
  int64_t needed;
};

// True for sizes below 1 and for NaN (a NaN size counts as 0).
inline bool below_one(double size) { return !(size >= 1.0); }

// The element count rule.
ArrayStorage array_storage(double a, double b, double c, double d);

// Stores the error code and ends the program.
[[noreturn]] void array_error(double code);

// Sets dim_count, the sizes and the strides of an array for the requested sizes.
template <typename Array>
void apply_array_shape(Array& array, double a, double b, double c, double d) {
  array.dim_count = d != 0.0 ? 4 : c != 0.0 ? 3 : b != 0.0 ? 2 : 1;
  array.dim0 = below_one(a) ? 0 : to_int32(a);
  array.dim1 = to_int32(b);
  array.dim2 = to_int32(c);
  array.dim3 = to_int32(d);
  // Negative sizes make every index of their dimension out of range; the strides then only
  // need to stay defined, hence the saturation.
  int64_t s2 = static_cast<int64_t>(array.dim0) * array.dim1;
  array.stride1 = array.dim0;
  array.stride2 = saturate_to_int32(s2);
  array.stride3 = saturate_to_int32(static_cast<int64_t>(array.stride2) * array.dim2);
}

// True when index lies inside a dimension of this size; a dimension of size 0 is not in use
// and takes only index 0.
inline bool index_in_dimension(int32_t index, int32_t size) {
  return size == 0 ? index == 0 : index < size;
}

// Offset of element (i, j, k, l) after the index checks: error 8 when dim0 is 0, error 9 for a
// negative index, a missing storage or an index out of range. Errors end the program.
template <typename Array>
int64_t array_checked_offset(const Array& array, int32_t i, int32_t j, int32_t k, int32_t l) {
  if (array.dim0 == 0) array_error(8.0);
  if (i < 0 || j < 0 || k < 0 || l < 0 || array.data == nullptr) array_error(9.0);
  if (!index_in_dimension(i, array.dim0) || !index_in_dimension(j, array.dim1) ||
      !index_in_dimension(k, array.dim2) || !index_in_dimension(l, array.dim3)) {
    array_error(9.0);
  }
  int64_t offset = static_cast<int64_t>(i) + static_cast<int64_t>(j) * array.stride1 +
                   static_cast<int64_t>(k) * array.stride2 +
                   static_cast<int64_t>(l) * array.stride3;
  if (offset < 0 || offset >= array.capacity) array_error(9.0);
  return offset;
}

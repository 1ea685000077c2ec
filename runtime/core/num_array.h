// NumArray: the language's numeric array of doubles, one to four dimensions, with storage for
// up to 16 elements inside the record.
//
// Element (i, j, k, l) lies at data + i + j * stride1 + k * stride2 + l * stride3 (the first
// index varies fastest). Storage is allocated in steps of 8 elements and reused when the array
// is dimensioned again to a size that fits. Use before dimensioning ends the program with
// runtime error 8, an index out of range with error 9, storage that cannot be had with error 7.
#pragma once

#include <cstdint>

class NumArray {
 public:
  // No storage, all sizes 0, dim_count -1.
  NumArray() = default;
  ~NumArray();
  NumArray(const NumArray&) = delete;
  NumArray& operator=(const NumArray&) = delete;

  // Sets the dimensions from the requested sizes; every element becomes 0.
  void Dimension(double a, double b, double c, double d);
  // Address of element (i, j, k, l) after the index checks; 0 for dimensions not in use.
  double* At(int32_t i, int32_t j, int32_t k, int32_t l);
  // Dimensions to n and stores values[0 .. n-1].
  void AssignList(int32_t n, const double* values);
  // Takes the other array's dimensions and elements; onto itself it does nothing.
  void CopyFrom(const NumArray& other);
  // Changes the dimensions, keeping the elements whose indices exist in both shapes.
  void Redimension(double a, double b, double c, double d);

  // True while the elements live in inline_store.
  bool IsInline() const { return data == inline_store; }

  // Element storage: inline_store while capacity is at most 16, else an owned array.
  double* data = nullptr;
  // Storage inside the record.
  double inline_store[16] = {};
  // dim0, dim0 * dim1, dim0 * dim1 * dim2.
  int32_t stride1 = 0, stride2 = 0, stride3 = 0;
  // Sizes of the four dimensions; dim0 0 means not dimensioned, an unused dimension is 0.
  int32_t dim0 = 0, dim1 = 0, dim2 = 0, dim3 = 0;
  // Number of dimensions, 1 to 4 (-1 before the first dimensioning).
  int32_t dim_count = -1;
  // Elements allocated.
  int32_t capacity = 0;

 private:
  void FreeStorage();
};

// Size of dimension 0 to 3 of the array; 0 for any other dimension number.
double cmd_array_bound(const NumArray& array, double dimension);

// NumArray: dimensioning, checked access, list assignment, copy and re-dimensioning.
#include "runtime/core/num_array.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "runtime/core/array_shape.h"
#include "runtime/core/number.h"

NumArray::~NumArray() { FreeStorage(); }

// Only heap storage is freed, since inline_store belongs to the record; capacity 0 makes the next
// Dimension choose storage again.
void NumArray::FreeStorage() {
  if (data != nullptr && data != inline_store) std::free(data);
  data = nullptr;
  capacity = 0;
}

void NumArray::Dimension(double a, double b, double c, double d) {
  ArrayStorage s = array_storage(a, b, c, d);
  // A negative needed count means the request cannot be met, so storage is released before error
  // 7.
  if (s.needed < 0) {
    FreeStorage();
    array_error(7.0);
  }
  bool zeroed = false;
  // Otherwise the old block is reused and only cleared: capacity 20 with a request for 12 keeps
  // the same storage.
  if (below_one(a) || s.needed > capacity) {
    FreeStorage();
    // Requests up to 16 elements live inside the record, with capacity set to exactly the need, so
    // growing from 8 to 12 switches inline to inline.
    if (s.needed <= 16) {
      data = inline_store;
    } else {
      // Fresh storage comes zeroed, so a large array costs no pass over its pages here.
      data = static_cast<double*>(std::calloc(static_cast<std::size_t>(s.needed), sizeof(double)));
      zeroed = true;
    }
    if (data == nullptr) array_error(7.0);
    capacity = static_cast<int32_t>(s.needed);
  }
  // Reused or inline storage still holds old values, so all capacity elements are cleared, not
  // only the needed ones.
  if (!zeroed) {
    for (int32_t n = 0; n < capacity; ++n) data[n] = 0.0;
  }
  apply_array_shape(*this, a, b, c, d);
}

double* NumArray::At(int32_t i, int32_t j, int32_t k, int32_t l) {
  return data + array_checked_offset(*this, i, j, k, l);
}

void NumArray::AssignList(int32_t n, const double* values) {
  // Dimensioning first clears every old element, so the list replaces the whole array.
  Dimension(n, 0, 0, 0);
  for (int32_t i = 0; i < n; ++i) *At(i, 0, 0, 0) = values[i];
}

void NumArray::CopyFrom(const NumArray& other) {
  // Without this return, Dimension would clear the source before it is read.
  if (&other == this) return;
  Dimension(other.dim0, other.dim1, other.dim2, other.dim3);
  int64_t count = array_storage(other.dim0, other.dim1, other.dim2, other.dim3).count;
  // Clamping to both capacities keeps memcpy inside both arrays' storage.
  if (count > other.capacity) count = other.capacity;
  if (count > capacity) count = capacity;
  if (other.data != nullptr && count > 0) {
    std::memcpy(data, other.data, static_cast<std::size_t>(count) * sizeof(double));
  }
}

void NumArray::Redimension(double a, double b, double c, double d) {
  // The new shape is built apart, so the old elements stay readable while they are copied.
  NumArray fresh;
  fresh.Dimension(a, b, c, d);
  // The copy bounds come from both arrays' integer sizes: the smaller of each pair.
  int32_t m0 = fresh.dim0 < dim0 ? fresh.dim0 : dim0;
  int32_t m1 = fresh.dim1 < dim1 ? fresh.dim1 : dim1;
  int32_t m2 = fresh.dim2 < dim2 ? fresh.dim2 : dim2;
  int32_t m3 = fresh.dim3 < dim3 ? fresh.dim3 : dim3;
  // dim_count is -1 before the first dimensioning, so an array never dimensioned copies nothing.
  if (dim_count > 0 && m0 > 0) {
    for (int32_t i = 0; i < m0; ++i) {
      // A smaller size of 0 means that dimension is unused and its index stays 0: old 5 by 3 to
      // new 4 copies (i, 0) for i below 4.
      if (m1 == 0) {
        *fresh.At(i, 0, 0, 0) = *At(i, 0, 0, 0);
        continue;
      }
      for (int32_t j = 0; j < m1; ++j) {
        if (m2 == 0) {
          *fresh.At(i, j, 0, 0) = *At(i, j, 0, 0);
          continue;
        }
        for (int32_t k = 0; k < m2; ++k) {
          if (m3 == 0) {
            *fresh.At(i, j, k, 0) = *At(i, j, k, 0);
            continue;
          }
          for (int32_t l = 0; l < m3; ++l) *fresh.At(i, j, k, l) = *At(i, j, k, l);
        }
      }
    }
  }
  // Inline storage cannot be handed over because it lies inside the record, so it is copied
  // instead.
  if (IsInline() || fresh.IsInline()) {
    CopyFrom(fresh);
    return;
  }
  FreeStorage();
  data = fresh.data;
  capacity = fresh.capacity;
  stride1 = fresh.stride1;
  stride2 = fresh.stride2;
  stride3 = fresh.stride3;
  dim0 = fresh.dim0;
  dim1 = fresh.dim1;
  dim2 = fresh.dim2;
  dim3 = fresh.dim3;
  dim_count = fresh.dim_count;
  // Clearing fresh's pointer stops its destructor from freeing the buffer this array now owns.
  fresh.data = nullptr;
  fresh.capacity = 0;
}

double cmd_array_bound(const NumArray& array, double dimension) {
  // The dimension number is truncated, so 1.7 reads dim1.
  switch (to_int32(dimension)) {
    case 0: return array.dim0;
    case 1: return array.dim1;
    case 2: return array.dim2;
    case 3: return array.dim3;
    default: return 0.0;
  }
}

// StringArray: dimensioning and checked access.
#include "runtime/core/string_array.h"

#include <cstddef>
#include <new>

#include "runtime/core/array_shape.h"

StringArray::~StringArray() { delete[] data; }

void StringArray::Dimension(double a, double b, double c, double d) {
  ArrayStorage s = array_storage(a, b, c, d);
  if (s.needed < 0) {
    delete[] data;
    data = nullptr;
    capacity = 0;
    array_error(7.0);
  }
  // Reallocates when a is below one or the storage is too small; otherwise the old storage is
  // reused and only the needed elements are emptied.
  if (below_one(a) || capacity < s.needed) {
    delete[] data;
    data = nullptr;
    capacity = 0;
    // A count whose bytes would exceed SIZE_MAX leaves data null, which reports error 7.
    if (static_cast<uint64_t>(s.needed) <= SIZE_MAX / sizeof(RtString)) {
      data = new (std::nothrow) RtString[static_cast<std::size_t>(s.needed)];
    }
    if (data == nullptr) array_error(7.0);
    capacity = static_cast<int32_t>(s.needed);
  } else {
    // Elements beyond the new storage count keep their text.
    RtString empty;
    for (int64_t n = 0; n < s.needed; ++n) data[n] = empty;
  }
  // Sizes and strides are set only after the storage exists.
  apply_array_shape(*this, a, b, c, d);
}

RtString* StringArray::At(int32_t i, int32_t j, int32_t k, int32_t l) {
  return data + array_checked_offset(*this, i, j, k, l);
}

// GrowArray: the engine's growable list of elements.
//
// The list keeps an owned element array (allocated with new[], so with a count word in front),
// the number of elements in use and the number allocated. When full it grows by
// `first_allocation` elements the first time and by `growth` after that; growing allocates a new
// array, constructs every element empty, copies the elements in use into it and frees the old one.
// It never shrinks by itself; owners remove elements themselves (for example by moving the last
// element into the gap). Elements must be default-constructible and copy-assignable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

template <typename T>
class GrowArray {
 public:
  // An empty list with the given growth steps; the engine's own lists use 128 and 512.
  explicit GrowArray(int32_t growth_step = 128, int32_t first = 512)
      : items(nullptr), used(0), capacity(0), growth(growth_step), first_allocation(first) {}

  // A copy holding exactly the other list's elements (capacity = its count), with its growth steps.
  GrowArray(const GrowArray& other)
      : items(nullptr),
        used(0),
        capacity(0),
        growth(other.growth),
        first_allocation(other.first_allocation) {
    CopyElements(other);
  }

  // Replaces the elements by exact copies of the other list's (capacity = its count); the growth
  // steps of this list stay as they are.
  GrowArray& operator=(const GrowArray& other) {
    if (this != &other) {
      Release();
      CopyElements(other);
    }
    return *this;
  }

  ~GrowArray() { Release(); }

  // Adds a copy of item at index `used`, growing first when the list is full. False (and nothing
  // added) when the list cannot grow.
  bool Append(const T& item) {
    if (used >= capacity) {
      int64_t step = capacity == 0 ? first_allocation : growth;
      if (step < 1) step = 1;
      if (!Reallocate(static_cast<int64_t>(capacity) + step)) return false;
    }
    items[used] = item;
    ++used;
    return true;
  }

  // Replaces the storage by storage for exactly n elements (n >= used), copying the elements in
  // use. False, with the list unchanged, when n does not fit or cannot be allocated.
  bool Reallocate(int64_t n) {
    if (n < used || n > INT32_MAX) return false;
    T* fresh = nullptr;
    if (n > 0) {
      fresh = new (std::nothrow) T[static_cast<std::size_t>(n)];
      if (fresh == nullptr) return false;
      for (int32_t i = 0; i < used; ++i) fresh[i] = items[i];
    }
    delete[] items;
    items = fresh;
    capacity = static_cast<int32_t>(n);
    return true;
  }

  // used := 0; the storage and the elements' contents stay for reuse.
  void Clear() { used = 0; }

  // Destroys every element and frees the storage: count and capacity become 0.
  void Release() {
    delete[] items;
    items = nullptr;
    used = 0;
    capacity = 0;
  }

  // Element access; i must lie below `used`.
  T& operator[](int32_t i) { return items[i]; }
  const T& operator[](int32_t i) const { return items[i]; }

  // Number of elements in use.
  int32_t Count() const { return used; }

  // Owned element array (null while nothing is allocated).
  T* items;
  // Elements in use.
  int32_t used;
  // Elements allocated.
  int32_t capacity;
  // Elements added by every growth after the first.
  int32_t growth;
  // Elements allocated by the first growth.
  int32_t first_allocation;

 private:
  void CopyElements(const GrowArray& other) {
    if (other.used == 0) return;
    const std::size_t count = static_cast<std::size_t>(other.used);
    items = new (std::nothrow) T[count];
    if (items == nullptr) return;
    for (int32_t i = 0; i < other.used; ++i) items[i] = other.items[i];
    used = other.used;
    capacity = other.used;
  }
};

// StaticSlot: storage for a global object whose construction and destruction the engine's
// static construction does explicitly, in its fixed order, instead of the linker's order.
// The storage itself is constant-initialised and has no destructor of its own.
#pragma once

#include <new>

template <typename T>
union StaticSlot {
  char unused;
  T object;

  constexpr StaticSlot() : unused(0) {}
  ~StaticSlot() {}

  // Builds the object in place.
  void Construct() { new (&object) T(); }
  // Ends the object's life.
  void Destroy() { object.~T(); }
};

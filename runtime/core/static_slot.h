// StaticSlot: storage for a global object whose construction and destruction the engine's
// static construction does explicitly, in its fixed order, instead of the linker's order.
// The storage itself is constant-initialised and has no destructor of its own.
#pragma once

#include <cstdlib>
#include <new>

template <typename T>
struct StaticSlot {
  union {
    char unused;
    T object;
  };
  // Whether the object is alive.
  bool built;

  constexpr StaticSlot() : unused(0), built(false) {}
  ~StaticSlot() {}

  // Builds the object in place.
  void Construct() {
    new (&object) T();
    built = true;
  }
  // Ends the object's life.
  void Destroy() {
    object.~T();
    built = false;
  }
  // The first time only: builds the object and registers its exit handler (atexit) at once.
  void ConstructOnce(void (*exit_handler)()) {
    if (built) return;
    Construct();
    std::atexit(exit_handler);
  }
  // Ends the object's life when it is alive.
  void DestroyOnce() {
    if (built) Destroy();
  }
};

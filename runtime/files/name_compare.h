// Letter-case-blind name comparison for file lookups (ASCII letters only, no locale).
// Internal to runtime/files.
#pragma once

#include <cstddef>

// ASCII lower case of one byte.
inline unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// True when the two terminated names are equal with ASCII letter case ignored.
inline bool names_equal_nocase(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && ascii_lower(*x) == ascii_lower(*y)) {
    ++x;
    ++y;
  }
  return ascii_lower(*x) == ascii_lower(*y);
}

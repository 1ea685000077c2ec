// Routines over character data: hexadecimal digits of bytes, slash conversion and searches
// for characters of a set.
#include <cstring>

#include "runtime/core/string_commands.h"

// Works on raw character data: hex_digits writes two uppercase hexadecimal digits per byte, high
// nibble first, so bytes 0x1F 0xA0 give "1FA0"; slashes_to_forward changes every backslash of a
// string in place; the two searches return a pointer to the first character that is, or is not, in
// a set, or nullptr.
RtString hex_digits(const void* data, int32_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  RtString result;
  if (n <= 0) return result;
  // Computed in 64 bits, so twice the largest int32 still fits the uint32 buffer request.
  uint64_t count = static_cast<uint64_t>(n) * 2;
  char* out = result.Buffer(static_cast<uint32_t>(count));
  if (out == nullptr) return result;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (int32_t i = 0; i < n; ++i) {
    out[2 * static_cast<uint64_t>(i)] = kDigits[bytes[i] >> 4];
    out[2 * static_cast<uint64_t>(i) + 1] = kDigits[bytes[i] & 0x0F];
  }
  out[count] = 0;
  result.Recount();
  return result;
}

void slashes_to_forward(RtString& s) {
  for (uint32_t i = 0; i < static_cast<uint32_t>(s.Length()); ++i) {
    if (s.CharAt(i) == '\\') s.SetCharAt(i, '/');
  }
}

const char* find_first_in_set(const char* text, const char* set) {
  // Empty text or an empty set gives nullptr, as does text with no character of the set.
  if (text[0] == 0 || set[0] == 0) return nullptr;
  return std::strpbrk(text, set);
}

const char* find_first_not_in_set(const char* text, const char* set) {
  if (text[0] == 0) return nullptr;
  // strspn skips the leading run of set characters; if it reaches the terminator, every character
  // was in the set and nullptr is returned.
  const char* p = text + std::strspn(text, set);
  return *p != 0 ? p : nullptr;
}

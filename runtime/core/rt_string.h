// RtString: the language's string type, and the conversions between numbers and text.
//
// Characters are always followed by a NUL. An empty string points at one shared static empty
// buffer that is never written or freed (capacity 0); an owned buffer grows in steps of 512
// bytes and never shrinks. Copies always duplicate the characters.
#pragma once

#include <cstdint>
#include <cstring>

class RtString {
 public:
  // The empty string: the shared empty buffer, capacity 0, length 0.
  RtString();
  // FromString: a copy of the other string's characters.
  RtString(const RtString& other);
  RtString(RtString&& other) noexcept;
  // FromCString.
  explicit RtString(const char* text);
  ~RtString();

  // Named constructors.
  static RtString FromString(const RtString& other);
  static RtString FromCString(const char* text);
  static RtString FromInt(int32_t value);
  static RtString FromDouble(double value);
  static RtString FromFloat(float value);

  // Assign.
  RtString& operator=(const RtString& other);
  RtString& operator=(RtString&& other) noexcept;

  RtString& Assign(const RtString& other);
  RtString& AssignCString(const char* text);
  // Frees an owned buffer, then allocates exactly strlen + 1 bytes.
  RtString& AssignCStringExact(const char* text);
  RtString& AssignInt(int32_t value);
  RtString& AssignDouble(double value);
  RtString& AssignFloat(float value);
  RtString& Append(const RtString& other);
  // Inline while the text fits the buffer (the common short append); AppendGrowing otherwise.
  RtString& AppendCString(const char* text);

  // The growth rule: when n >= capacity, capacity := (n rounded down to 512) + 512.
  // When the buffer cannot be allocated the string is left as it was.
  void Reserve(uint32_t n);
  // Reserve(n); true when the buffer now holds n characters and the terminator.
  bool TryReserve(uint32_t n);
  // Reserve(n) and return the buffer for the caller to fill; then call Recount.
  // Null when the buffer could not be allocated.
  char* Buffer(uint32_t n);
  // length := position of the first NUL, counted no further than capacity.
  void Recount();
  // Writes a NUL at pos (inside an owned buffer only) and recounts.
  void Truncate(uint32_t pos);
  // Drops trailing characters whose code is below 32.
  void TrimTrailingControl();

  // The text; a constant empty C string while the length is 0.
  const char* CStr() const;
  int32_t Length() const { return static_cast<int32_t>(length_); }
  // 1.0 when lengths and texts are equal, else 0.0.
  double Equals(const RtString& other) const;
  // 1.0 when strcmp of the texts is 0, else 0.0.
  double EqualsCString(const char* text) const;
  // strcmp of the two texts: negative, 0 or positive.
  int32_t CompareCString(const char* text) const;
  // strtod of the text.
  double ToNumber() const;

  // Raw fields, for code that works on the buffer directly.
  char* Data() const { return data_; }
  uint32_t Capacity() const { return capacity_; }
  // Character at pos, 0 when pos is outside the text.
  unsigned char CharAt(uint32_t pos) const;
  // Overwrites the character at pos inside the text (ignored outside it); the length stays.
  RtString& SetCharAt(uint32_t pos, unsigned char c);

 private:
  // The growth rule for a count of n characters, keeping the old characters. With old_buffer,
  // the replaced owned buffer is handed back in *old_buffer (null when there is none) for the
  // caller to free once it no longer reads from it; without it, the buffer is resized in place
  // where the allocator can. False, with nothing changed, when n cannot be held.
  bool Grow(uint64_t n, char** old_buffer);
  // Puts the length and its terminator after characters were written into the buffer.
  void SetLength(uint32_t n);
  // AppendCString of the n characters of text when they do not fit the buffer as it is.
  RtString& AppendGrowing(const char* text, uint64_t n);

  char* data_;
  uint32_t capacity_;
  uint32_t length_;
};

inline RtString& RtString::AppendCString(const char* text) {
  const uint64_t n = std::strlen(text);
  const uint64_t total = static_cast<uint64_t>(length_) + n;
  if (total >= capacity_) return AppendGrowing(text, n);
  // Room enough: text stays valid even when it lies inside this buffer.
  std::memmove(data_ + length_, text, static_cast<size_t>(n));
  length_ = static_cast<uint32_t>(total);
  data_[total] = 0;
  return *this;
}

// The number-to-text rule: "%-#.*g" with the precision, a leading "0." loses its 0, then
// trailing zeros and a trailing point are removed (not in exponent form). Returns buffer,
// which must hold at least kFormatNumberRoom + the precision bytes (a negative precision
// counts as 6 here). Negative zero is printed as zero.
char* format_number(double value, int precision, char* buffer);
// Bytes that format_number needs beyond the precision.
constexpr int kFormatNumberRoom = 16;

// Length of RtString::FromDouble(value), as a double.
double number_text_length(double value);

// The language's fixed-decimals format: "%<width>.<decimals>f" of value (negative decimals
// count as 0); the result is as long as the printed text needs, empty when it cannot be
// printed or allocated.
RtString cmd_format_fixed(double width, double decimals, double value);

// RtString: ownership, the growth rule, copies, appends and accessors.
//
// The number forms (FromInt, FromDouble, AssignDouble ...) live in number_text.cpp.
#include "runtime/core/rt_string.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The shared empty buffer: one NUL, never written or freed.
char g_empty_buffer[1] = {0};

// Returned by CStr while the length is 0.
const char kEmptyText[1] = {0};

// Buffers grow in steps of this many bytes.
constexpr uint64_t kGrowStep = 512;

// True when p points into the size bytes at base (compared as addresses, so unrelated
// pointers compare safely).
bool points_into(const char* p, const char* base, uint64_t size) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  uintptr_t b = reinterpret_cast<uintptr_t>(base);
  return a >= b && a - b < size;
}

}  // namespace

RtString::RtString() : data_(g_empty_buffer), capacity_(0), length_(0) {}

RtString::RtString(const RtString& other) : RtString() { Assign(other); }

RtString::RtString(RtString&& other) noexcept
    : data_(other.data_), capacity_(other.capacity_), length_(other.length_) {
  other.data_ = g_empty_buffer;
  other.capacity_ = 0;
  other.length_ = 0;
}

RtString::RtString(const char* text) : RtString() { AssignCString(text); }

RtString::~RtString() {
  if (capacity_ != 0) std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

RtString RtString::FromString(const RtString& other) { return RtString(other); }

RtString RtString::FromCString(const char* text) { return RtString(text); }

RtString& RtString::operator=(const RtString& other) { return Assign(other); }

RtString& RtString::operator=(RtString&& other) noexcept {
  if (this == &other) return *this;
  if (capacity_ != 0) std::free(data_);
  data_ = other.data_;
  capacity_ = other.capacity_;
  length_ = other.length_;
  other.data_ = g_empty_buffer;
  other.capacity_ = 0;
  other.length_ = 0;
  return *this;
}

bool RtString::Grow(uint64_t n, char** old_buffer) {
  if (old_buffer != nullptr) *old_buffer = nullptr;
  if (n < capacity_) return true;
  uint64_t size = (n / kGrowStep) * kGrowStep + kGrowStep;
  if (size > UINT32_MAX) return false;
  char* fresh;
  if (capacity_ == 0) {
    fresh = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (fresh == nullptr) return false;
    fresh[0] = 0;
  } else if (old_buffer == nullptr) {
    // Extended in place where the allocator can; either way the whole old buffer is kept, so
    // that text written through Buffer before a Recount survives.
    fresh = static_cast<char*>(std::realloc(data_, static_cast<size_t>(size)));
    if (fresh == nullptr) return false;
  } else {
    fresh = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (fresh == nullptr) return false;
    std::memcpy(fresh, data_, capacity_);
    *old_buffer = data_;
  }
  data_ = fresh;
  capacity_ = static_cast<uint32_t>(size);
  return true;
}

void RtString::SetLength(uint32_t n) {
  length_ = n;
  data_[n] = 0;
}

void RtString::Reserve(uint32_t n) { TryReserve(n); }

bool RtString::TryReserve(uint32_t n) { return Grow(n, nullptr); }

char* RtString::Buffer(uint32_t n) {
  if (!TryReserve(n)) return nullptr;
  return data_;
}

void RtString::Recount() {
  if (capacity_ == 0) {
    length_ = 0;
    return;
  }
  const void* end = std::memchr(data_, 0, capacity_);
  if (end == nullptr) {
    // A buffer filled to the last byte: the last byte becomes the terminator.
    SetLength(capacity_ - 1);
  } else {
    length_ = static_cast<uint32_t>(static_cast<const char*>(end) - data_);
  }
}

void RtString::Truncate(uint32_t pos) {
  if (pos >= capacity_) return;
  data_[pos] = 0;
  Recount();
}

void RtString::TrimTrailingControl() {
  while (length_ > 0 && static_cast<unsigned char>(data_[length_ - 1]) < 32) {
    data_[length_ - 1] = 0;
    --length_;
  }
}

RtString& RtString::Assign(const RtString& other) {
  if (this == &other) {
    Reserve(length_);
    return *this;
  }
  uint32_t n = other.length_;
  // other is a different string, so its buffer is not the one replaced.
  if (!Grow(n, nullptr)) return *this;
  std::memcpy(data_, other.data_, n);
  SetLength(n);
  return *this;
}

RtString& RtString::AssignCString(const char* text) {
  uint64_t n = std::strlen(text);
  if (n >= UINT32_MAX) return *this;
  // text may lie inside this string's own buffer; the old buffer is freed after the copy.
  bool inside = capacity_ != 0 && points_into(text, data_, capacity_);
  uint64_t offset = inside ? static_cast<uint64_t>(text - data_) : 0;
  char* old = nullptr;
  if (!Grow(n, inside ? &old : nullptr)) return *this;
  if (inside && old != nullptr) text = old + offset;
  std::memmove(data_, text, static_cast<size_t>(n));
  SetLength(static_cast<uint32_t>(n));
  std::free(old);
  return *this;
}

RtString& RtString::AssignCStringExact(const char* text) {
  size_t n = std::strlen(text);
  if (n >= UINT32_MAX) return *this;
  char* fresh = static_cast<char*>(std::malloc(n + 1));
  if (fresh == nullptr) return *this;
  // Copied before the old buffer goes, since text may lie inside it.
  std::memcpy(fresh, text, n);
  fresh[n] = 0;
  if (capacity_ != 0) std::free(data_);
  data_ = fresh;
  capacity_ = static_cast<uint32_t>(n + 1);
  length_ = static_cast<uint32_t>(n);
  return *this;
}

RtString& RtString::Append(const RtString& other) {
  uint32_t n = other.length_;
  uint64_t total = static_cast<uint64_t>(length_) + n;
  if (total >= UINT32_MAX) return *this;
  const char* source = other.data_;
  char* old = nullptr;
  // Appending a string to itself reads from the replaced buffer, which is kept alive for it.
  if (!Grow(total, &other == this ? &old : nullptr)) return *this;
  if (&other == this && old != nullptr) source = old;
  std::memmove(data_ + length_, source, n);
  SetLength(static_cast<uint32_t>(total));
  std::free(old);
  return *this;
}

RtString& RtString::AppendGrowing(const char* text, uint64_t n) {
  uint64_t total = static_cast<uint64_t>(length_) + n;
  if (total >= UINT32_MAX) return *this;
  bool inside = capacity_ != 0 && points_into(text, data_, capacity_);
  uint64_t offset = inside ? static_cast<uint64_t>(text - data_) : 0;
  char* old = nullptr;
  if (!Grow(total, inside ? &old : nullptr)) return *this;
  if (inside && old != nullptr) text = old + offset;
  std::memmove(data_ + length_, text, static_cast<size_t>(n));
  SetLength(static_cast<uint32_t>(total));
  std::free(old);
  return *this;
}

const char* RtString::CStr() const { return length_ != 0 ? data_ : kEmptyText; }

double RtString::Equals(const RtString& other) const {
  if (length_ != other.length_) return 0.0;
  return std::strcmp(CStr(), other.CStr()) == 0 ? 1.0 : 0.0;
}

double RtString::EqualsCString(const char* text) const {
  return std::strcmp(CStr(), text) == 0 ? 1.0 : 0.0;
}

int32_t RtString::CompareCString(const char* text) const { return std::strcmp(CStr(), text); }

double RtString::ToNumber() const { return std::strtod(CStr(), nullptr); }

unsigned char RtString::CharAt(uint32_t pos) const {
  if (pos >= length_) return 0;
  return static_cast<unsigned char>(data_[pos]);
}

RtString& RtString::SetCharAt(uint32_t pos, unsigned char c) {
  if (pos < length_) data_[pos] = static_cast<char>(c);
  return *this;
}

// Reading text files whole and splitting them into lines, for the settings-file reader and the
// line-file cache. Internal to runtime/files.
//
// A line ends at the first LF; a CR just before that LF is not part of it. Lines are never cut
// at a buffer size, whatever their length.
#pragma once

#include <cstdint>
#include <cstdio>

class RtString;

// Largest settings file or line file that is read.
constexpr uint64_t kMaxTextFileBytes = uint64_t{64} << 20;

// Reads the rest of the stream into one malloc'd buffer with a NUL after its last byte, in as
// few reads as the size allows. False when a read failed or memory ran out; *text then holds
// what was read (or is null). False with *text null when the stream holds more than limit
// bytes. The caller frees *text.
bool read_whole_stream(std::FILE* stream, uint64_t limit, char** text, uint64_t* size);

// Walks the lines of text[0, size), which must be followed by a NUL (as read_whole_stream
// leaves it). Each line is terminated in place where its line end was.
class TextLines {
 public:
  TextLines(char* text, uint64_t size) : next_(text), end_(text + size) {}

  // The next line and its length up to its line end (bytes after a NUL inside it included);
  // false after the last line. A text ending with LF has no empty line after it.
  bool Next(char** line, uint64_t* length);
  // The bytes after the lines taken so far, and their number.
  char* Rest() const { return next_; }
  uint64_t RestSize() const { return static_cast<uint64_t>(end_ - next_); }

 private:
  char* next_;
  char* end_;
};

// to := the first length bytes of text, up to the first NUL among them. False, with to
// unchanged, when the text cannot be stored.
bool store_text(RtString& to, const char* text, uint64_t length);

// Bytes of lines as they were read, kept so that a write-back gives the lines the program did not
// change back as they were read (the bytes of a line that its text string does not hold, from a
// NUL inside it on; or whole lines).
class KeptBytes {
 public:
  KeptBytes() = default;
  // A copy that cannot be allocated is empty.
  KeptBytes(const KeptBytes& other);
  KeptBytes& operator=(const KeptBytes& other);
  KeptBytes(KeptBytes&& other) noexcept;
  KeptBytes& operator=(KeptBytes&& other) noexcept;
  ~KeptBytes();

  // Holds a copy of the size bytes at data (nothing for 0); false, empty, when the copy cannot
  // be allocated.
  bool Assign(const char* data, uint64_t size);
  // Appends a copy of the size bytes at data; false, unchanged, when they cannot be stored.
  bool Append(const char* data, uint64_t size);
  void Clear();
  char* data() const { return data_; }
  uint64_t size() const { return size_; }
  // Writes the bytes into the stream; false when the write fails.
  bool WriteTo(std::FILE* stream) const;

 private:
  char* data_ = nullptr;
  uint64_t size_ = 0;
};

// The answer of a web server as the download takes it in, one read at a time: the header is
// skipped by counting line feeds (so its end may fall anywhere in a read, or between two), and
// everything after it goes to the file. A "Content-Length" field of the header is noted, so that
// a body cut short of it can be told from a whole one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The most bytes a header may have, its last line feed included: a download whose answer has
// not ended its header within them fails.
constexpr uint64_t kHttpHeaderLimit = 64 * 1024;

class HttpBodyWriter {
 public:
  // Writes the body to file; with a null file the body is taken in and dropped.
  explicit HttpBodyWriter(FILE* file);

  // Takes the next read. While the header lasts, each line feed counts one, a carriage return
  // leaves the count and any other byte sets it back to 0; the second consecutive line feed
  // ends the header (CR LF and LF-only lines alike), and the rest of the read from the byte
  // after it is written. After the header every read is written whole, as one item.
  void Take(const uint8_t* data, size_t size);

  // Whether the empty line that ends the header has been seen.
  bool header_ended() const { return header_ended_; }
  // Whether the header, as far as it has been taken, is longer than kHttpHeaderLimit bytes.
  bool header_too_long() const { return header_bytes_ > kHttpHeaderLimit; }
  // Whether every write of the body was complete (true while nothing had to be written).
  bool written() const { return written_; }
  // Whether a header line announced the body's length: the field name "Content-Length" in any
  // letter case, ":", then decimal digits, with blanks (space, tab, carriage return) around
  // them. The first such line counts; a value past 64 bits is no announcement.
  bool has_content_length() const { return has_content_length_; }
  // The length announced (0 without an announcement).
  uint64_t content_length() const { return content_length_; }
  // Bytes of the body taken so far.
  uint64_t body_bytes() const { return body_bytes_; }
  // Whether the body holds at least the bytes announced (always, without an announcement).
  bool body_complete() const { return !has_content_length_ || body_bytes_ >= content_length_; }

 private:
  // Where the header line being taken stands in the Content-Length field's form.
  enum class Field : uint8_t { kName, kBeforeValue, kValue, kAfterValue, kOther };

  // Takes one byte of a header line (its line feed excluded).
  void TakeFieldByte(uint8_t byte);
  // The end of a header line.
  void EndField();
  void Write(const uint8_t* data, size_t size);

  FILE* file_;
  int32_t line_feeds_ = 0;
  // Bytes taken while the header lasted, its last line feed included.
  uint64_t header_bytes_ = 0;
  bool header_ended_ = false;
  bool written_ = true;
  Field field_ = Field::kName;
  // Characters of the field name matched so far on this line.
  uint32_t name_matched_ = 0;
  uint64_t value_ = 0;
  bool has_content_length_ = false;
  uint64_t content_length_ = 0;
  uint64_t body_bytes_ = 0;
};

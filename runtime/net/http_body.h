// The answer of a web server as the download takes it in, one read at a time: the header is
// skipped by counting line feeds (so its end may fall anywhere in a read, or between two), and
// everything after it goes to the file.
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

 private:
  void Write(const uint8_t* data, size_t size);

  FILE* file_;
  int32_t line_feeds_ = 0;
  // Bytes taken while the header lasted, its last line feed included.
  uint64_t header_bytes_ = 0;
  bool header_ended_ = false;
  bool written_ = true;
};

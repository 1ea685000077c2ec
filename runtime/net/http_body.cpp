// The header skipping and body writing of the web download.
#include "runtime/net/http_body.h"

HttpBodyWriter::HttpBodyWriter(FILE* file) : file_(file) {}

void HttpBodyWriter::Take(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (!header_ended_ && at < size) {
    const uint8_t byte = data[at++];
    ++header_bytes_;
    if (byte == '\n') {
      header_ended_ = ++line_feeds_ == 2;
    } else if (byte != '\r') {
      line_feeds_ = 0;
    }
  }
  if (header_ended_ && at < size) Write(data + at, size - at);
}

void HttpBodyWriter::Write(const uint8_t* data, size_t size) {
  if (file_ == nullptr) return;
  if (std::fwrite(data, size, 1, file_) != 1) written_ = false;
}

// Fuzzes the web download's header skipping over server answers cut into reads at random
// places: whatever the cuts, the saved body must be exactly the bytes after the first line
// feed that is followed, past any carriage returns, by another line feed, and nothing without
// such an empty line; and the Content-Length noted must be the one the header's first line of
// that form gives, found by a parse of whole lines.
//
// Input: one byte seeding the cuts, then the answer. The cuts come from a fixed generator, so
// an input always gives the same reads: mostly short ones, some up to a full read.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/net/http_body.h"
#include "runtime/net/http_download.h"

namespace {

// The body as the empty line defines it, found by a search of its own.
bool reference_body(const uint8_t* data, size_t size, std::string* body) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != '\n') continue;
    size_t j = i + 1;
    while (j < size && data[j] == '\r') ++j;
    if (j < size && data[j] == '\n') {
      body->assign(reinterpret_cast<const char*>(data) + j + 1, size - j - 1);
      return true;
    }
  }
  return false;
}

// The Content-Length of one header line (without its line feed): the name in any letter case,
// ":", digits with blanks around them, the value within 64 bits.
bool length_of_line(const std::string& line, uint64_t* length) {
  const std::string name = "content-length:";
  if (line.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
  }
  const std::string blanks = " \t\r";
  const size_t first = line.find_first_not_of(blanks, name.size());
  if (first == std::string::npos) return false;
  const size_t last = line.find_last_not_of(blanks);
  uint64_t value = 0;
  for (size_t i = first; i <= last; ++i) {
    const char c = line[i];
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *length = value;
  return true;
}

// The first Content-Length among the whole lines of the header (the lines before its end, or
// every line ended by a line feed when it has none).
bool reference_length(const uint8_t* data, size_t size, uint64_t* length) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  for (;;) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    if (length_of_line(text.substr(at, end - at), length)) return true;
    at = end + 1;
    // The empty line that ends the header: past carriage returns, another line feed.
    const size_t next = text.find_first_not_of('\r', at);
    if (next != std::string::npos && text[next] == '\n') return false;
  }
}

struct Saved {
  std::string body;
  bool ended;
  bool has_length;
  uint64_t length;
  uint64_t body_bytes;
};

// Feeds the answer in reads of the given lengths (cycling the generator) and returns what
// was saved and noted.
Saved save(const uint8_t* data, size_t size, uint32_t seed, bool whole) {
  char* saved = nullptr;
  size_t saved_size = 0;
  FILE* file = open_memstream(&saved, &saved_size);
  if (file == nullptr) std::abort();
  HttpBodyWriter body(file);
  uint32_t state = seed * 2654435761u + 1u;
  size_t at = 0;
  while (at < size) {
    state = state * 1664525u + 1013904223u;
    size_t length =
        (state >> 8) % 8 == 0 ? (state >> 12) % kHttpReadSize + 1 : (state >> 12) % 8 + 1;
    if (whole || length > size - at) length = size - at;
    body.Take(data + at, length);
    at += length;
  }
  if (!body.written()) std::abort();
  std::fclose(file);
  Saved result = {std::string(saved, saved_size), body.header_ended(), body.has_content_length(),
                  body.content_length(), body.body_bytes()};
  std::free(saved);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t seed = data[0];
  const uint8_t* answer = data + 1;
  const size_t answer_size = size - 1;
  std::string expected;
  const bool expected_end = reference_body(answer, answer_size, &expected);
  uint64_t expected_length = 0;
  const bool expected_has_length = reference_length(answer, answer_size, &expected_length);
  for (bool whole : {true, false}) {
    const Saved saved = save(answer, answer_size, seed, whole);
    if (saved.ended != expected_end) std::abort();
    if (saved.body != (expected_end ? expected : std::string())) std::abort();
    if (saved.body_bytes != saved.body.size()) std::abort();
    if (saved.has_length != expected_has_length) std::abort();
    if (saved.length != (expected_has_length ? expected_length : 0)) std::abort();
  }
  return 0;
}

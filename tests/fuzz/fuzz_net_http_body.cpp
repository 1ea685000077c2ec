// Fuzzes the web download's header skipping over server answers cut into reads at random
// places: whatever the cuts, the saved body must be exactly the bytes after the first line
// feed that is followed, past any carriage returns, by another line feed, and nothing without
// such an empty line.
//
// Input: one byte seeding the cuts, then the answer. The cuts come from a fixed generator, so
// an input always gives the same reads: mostly short ones, some up to a full read.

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

// Feeds the answer in reads of the given lengths (cycling the generator) and returns what
// was saved; *ended receives whether the header ended.
std::string save(const uint8_t* data, size_t size, uint32_t seed, bool whole, bool* ended) {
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
  *ended = body.header_ended();
  std::fclose(file);
  std::string result(saved, saved_size);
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
  for (bool whole : {true, false}) {
    bool ended = false;
    const std::string saved = save(answer, answer_size, seed, whole, &ended);
    if (ended != expected_end) std::abort();
    if (saved != (expected_end ? expected : std::string())) std::abort();
  }
  return 0;
}

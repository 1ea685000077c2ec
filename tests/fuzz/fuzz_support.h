// Shared pieces of the fuzzers: quiet standard output (the readers trace misses there; libFuzzer
// reports on standard error), one input file per process, removed at exit, and the input read
// as a stream of values.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_support {

// Sends standard output to /dev/null.
inline void silence_stdout() {
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
  }
}

// The path of this process's input file: prefix + pid + suffix.
inline std::string& input_path() {
  static std::string path;
  return path;
}

inline void remove_input_file() { std::remove(input_path().c_str()); }

// Chooses the input file's name and removes the file when the process ends.
inline void set_input_file(const std::string& prefix, const std::string& suffix) {
  input_path() = prefix + std::to_string(getpid()) + suffix;
  std::atexit(remove_input_file);
}

// Writes the bytes as the whole input file; false when it cannot be written.
inline bool write_input_file(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(input_path().c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// The input as a stream of values, read from the front; zeros once it is used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Four bytes, the first the most significant.
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = w << 8 | byte();
    return w;
  }
  uint64_t wide() { return uint64_t{word()} << 32 | word(); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace fuzz_support

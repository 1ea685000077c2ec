// Shared pieces of the file-reading fuzzers: quiet standard output (the readers trace misses
// there; libFuzzer reports on standard error) and one input file per process, removed at exit.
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

}  // namespace fuzz_support

// Fuzzes the line-file loader and the file-channel readers over arbitrary file bytes (no line
// ends, NUL bytes, huge lines, truncated values): nothing may crash or read out of bounds,
// every cached line must be what the line rule makes of the bytes, and every channel read that
// the bytes left in the file can satisfy must succeed and give the value those bytes encode. A
// runtime error that ends the program is a finding: this end handler aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/engine_link.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/line_file.h"
#include "tests/fuzz/fuzz_support.h"

int32_t debug_output = 0;

void end_program() { std::abort(); }

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The line rule read directly: up to each LF, a CR before it dropped, cut at a NUL, control
// characters at the end trimmed, "NO_DATA" when nothing is left; at most 256 lines.
std::vector<std::string> expected_lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < size && lines.size() < static_cast<size_t>(kLineFileLines)) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    size_t stop = end;
    if (end < size && stop > start && data[stop - 1] == '\r') --stop;
    std::string line(reinterpret_cast<const char*>(data) + start, stop - start);
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 32) line.pop_back();
    lines.push_back(line.empty() ? "NO_DATA" : line);
    start = end + 1;
  }
  return lines;
}

uint32_t le(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void fuzz_line_file(const uint8_t* data, size_t size) {
  // Naming another file first makes the next read load the input again.
  line_file_cache.Switch("");
  const std::vector<std::string> lines = expected_lines(data, size);
  const char* name = fuzz_support::input_path().c_str();
  // The lines the file has, and one after them (the rest are as empty).
  const int count = static_cast<int>(lines.size());
  const int checked = count < kLineFileLines ? count + 1 : kLineFileLines;
  for (int i = 0; i < checked; ++i) {
    RtString out;
    check(line_file_get(name, static_cast<uint32_t>(i), out) == 0.0);
    const std::string want = i < static_cast<int>(lines.size()) ? lines[i] : "NO_DATA";
    check(out.EqualsCString(want.c_str()) != 0.0);
  }
  check(line_file_cache.changed == 0);
}

void fuzz_channels(const uint8_t* data, size_t size) {
  check(cmd_file_open(0, RtString(fuzz_support::input_path().c_str()), 1) == 1.0);
  size_t at = 0;
  // End-of-file questions do not move on; the bound ends a run of them.
  for (size_t op = 0; at < size && op < 2 * size + 16; ++op) {
    const size_t left = size - at;
    const uint8_t choice = data[op % size] % 7;
    double value = 0;
    RtString text;
    switch (choice) {
      case 0: {
        cmd_file_read_line(0, text);
        const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(data + at, '\n', left));
        const size_t end = lf != nullptr ? static_cast<size_t>(lf - data) : size;
        size_t stop = end;
        if (lf != nullptr && stop > at && data[stop - 1] == '\r') --stop;
        std::string want(reinterpret_cast<const char*>(data) + at, stop - at);
        want = want.substr(0, want.find('\0'));
        check(text.EqualsCString(want.c_str()) != 0.0);
        at = lf != nullptr ? end + 1 : size;
        break;
      }
      case 1:
        cmd_file_read_byte(0, value);
        check(value == data[at]);
        at += 1;
        break;
      case 2:
        if (left < 2) return;
        cmd_file_read_word(0, value);
        check(value == le(data + at, 2));
        at += 2;
        break;
      case 3:
        if (left < 4) return;
        cmd_file_read_long(0, value);
        check(value == le(data + at, 4));
        at += 4;
        break;
      case 4: {
        if (left < 8) return;
        cmd_file_read_double(0, value);
        const uint64_t bits = static_cast<uint64_t>(le(data + at, 4)) << 32 | le(data + at + 4, 4);
        uint64_t got = 0;
        std::memcpy(&got, &value, sizeof got);
        check(got == bits);
        at += 8;
        break;
      }
      case 5: {
        const size_t count = 1 + data[op % size] % (left < 64 ? left : 64);
        cmd_file_read_string(0, text, static_cast<double>(count));
        std::string want(reinterpret_cast<const char*>(data) + at, count);
        check(text.EqualsCString(want.substr(0, want.find('\0')).c_str()) != 0.0);
        at += count;
        break;
      }
      default: check(cmd_file_end_of_file(0) == 0.0); break;
    }
  }
  cmd_file_close(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::silence_stdout();
  fuzz_support::set_input_file("/tmp/zt_fuzz_lines_", ".txt");
  init_line_file_cache();
  init_file_channels();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_support::write_input_file(data, size)) return 0;
  fuzz_line_file(data, size);
  if (size > 0) fuzz_channels(data, size);
  return 0;
}

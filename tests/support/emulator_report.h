// The line that user-mode QEMU writes on a program's standard error when the program dies from
// a signal that dumps core ("qemu: uncaught target signal 6 (Aborted) - core dumped"), where the
// handheld build's tests run under emulation. Tests that read a dying child's standard error
// remove it, so that they compare only what the program itself wrote.
#pragma once

#include <string>

inline std::string without_emulator_report(std::string text) {
  const std::string marker = "qemu: uncaught target signal ";
  size_t start = 0;
  while ((start = text.find(marker, start)) != std::string::npos) {
    if (start != 0 && text[start - 1] != '\n') {
      start += marker.size();
      continue;
    }
    const size_t end = text.find('\n', start);
    text.erase(start, end == std::string::npos ? std::string::npos : end + 1 - start);
  }
  return text;
}

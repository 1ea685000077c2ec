// Captured standard output and standard error (captured_output.h).
#include "tests/support/captured_output.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// One stream under capture: the descriptor, its own file while captured, and the file that
// receives its output.
struct Capture {
  int fd;
  const char* name;
  int saved = -1;
  std::FILE* file = nullptr;
};

Capture stdout_capture{STDOUT_FILENO, "standard output"};
Capture stderr_capture{STDERR_FILENO, "standard error"};

[[noreturn]] void capture_failed(const Capture& capture, const char* what) {
  std::fprintf(stderr, "captured_output: %s %s\n", what, capture.name);
  std::abort();
}

void start(Capture& capture) {
  if (capture.file != nullptr) capture_failed(capture, "a second capture of");
  capture.file = std::tmpfile();
  if (capture.file == nullptr) capture_failed(capture, "no temporary file to capture");
  // What stdio holds so far belongs before the capture.
  std::fflush(nullptr);
  capture.saved = dup(capture.fd);
  if (capture.saved < 0 || dup2(fileno(capture.file), capture.fd) < 0) {
    capture_failed(capture, "cannot redirect");
  }
}

std::string finish(Capture& capture) {
  if (capture.file == nullptr) capture_failed(capture, "no capture of");
  std::fflush(nullptr);
  if (dup2(capture.saved, capture.fd) < 0) capture_failed(capture, "cannot restore");
  close(capture.saved);
  capture.saved = -1;
  // The descriptor shared the file's offset: read from the start.
  std::string text;
  std::rewind(capture.file);
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, capture.file)) > 0) text.append(buffer, n);
  std::fclose(capture.file);
  capture.file = nullptr;
  return text;
}

}  // namespace

void capture_stdout() { start(stdout_capture); }

std::string captured_stdout() { return finish(stdout_capture); }

std::string stdout_of(const std::function<void()>& body) {
  capture_stdout();
  body();
  return captured_stdout();
}

void capture_stderr() { start(stderr_capture); }

std::string captured_stderr() { return finish(stderr_capture); }

// Shared pieces of the renderer's tests: upper memory on fresh host-model hardware, a context on
// an ordinary test buffer, the allocator's table as a snapshot, a way to leave exactly n free
// blocks, and a child process that reports how it ended and what it wrote on standard error.
#pragma once

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "upper/upper_memory.h"
#include "gl/gl_context.h"
#include "gl/gl_display_context.h"
#include "platform/host/host_model_test_access.h"
#include "tests/support/emulator_report.h"

namespace gl_test {

// The allocator's table, one word per block.
using BlockTable = std::vector<int32_t>;

inline BlockTable block_table() {
  return BlockTable(upper_block_table, upper_block_table + UPPER_BLOCK_COUNT);
}

// Blocks held by allocated runs (the reserved runs included).
inline int64_t blocks_in_use() {
  int64_t total = 0;
  for (int32_t b = 0; b < UPPER_BLOCK_COUNT; ++b) total += upper_block_table[b];
  return total;
}

// Allocates every block of the window except one run of n free blocks; returns the runs taken.
inline std::vector<void*> leave_free_blocks(uint32_t n) {
  testing::internal::CaptureStdout();
  void* hole = n > 0 ? UpperMalloc(n * 1024u) : nullptr;
  std::vector<void*> taken;
  for (uint32_t blocks = UPPER_BLOCK_COUNT; blocks > 0; blocks /= 2) {
    while (void* p = UpperMalloc(blocks * 1024u)) taken.push_back(p);
  }
  if (hole != nullptr) UpperFree(hole);
  testing::internal::GetCapturedStdout();
  return taken;
}

// Upper memory mapped on fresh hardware for each test, closed afterwards.
class UpperMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test that failed half-way may have left a context behind in a window that is now gone.
    gl_current_context = nullptr;
    gl_render_target = nullptr;
    gl_render_target_count = 0;
    HostModelConfig config;
    config.vsync = HostVsyncMode::kInstant;
    host_model_reset(config);
    testing::internal::CaptureStdout();
    UpperInit();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(upper_base, nullptr);
  }
  void TearDown() override { UpperClose(); }
};

// A context on a one-surface render target drawing into an ordinary kWidth x kHeight buffer.
class ContextTest : public UpperMemoryTest {
 protected:
  static constexpr int32_t kWidth = 40;
  static constexpr int32_t kHeight = 30;

  void SetUp() override {
    UpperMemoryTest::SetUp();
    before = block_table();
    uint16_t* buffers[1] = {frame.data()};
    target = glCreateRenderTarget(kWidth, kHeight, buffers, 1);
    ASSERT_NE(target, nullptr);
    glMakeRenderTargetCurrent(target, 0);
    c = gl_current_context;
    ASSERT_NE(c, nullptr);
  }
  void TearDown() override {
    if (target != nullptr) glDeleteRenderTarget(target);
    UpperMemoryTest::TearDown();
  }

  std::vector<uint16_t> frame = std::vector<uint16_t>(kWidth * kHeight, 0x5A5A);
  BlockTable before;
  RenderTarget* target = nullptr;
  GLContext* c = nullptr;
};

// How a child process ended.
struct ChildEnd {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended it
  std::string error_output;
};

// Runs body in a child process whose standard error is collected; the child registers an exit
// handler that writes "exit handler ran\n", and ends with status 0 when body returns.
inline ChildEnd run_in_child(const std::function<void()>& body) {
  ChildEnd end;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return end;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::atexit([] { std::fputs("exit handler ran\n", stderr); });
    body();
    std::exit(0);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) end.error_output.append(buffer, n);
  close(pipe_fds[0]);
  end.error_output = without_emulator_report(end.error_output);
  int status = 0;
  waitpid(pid, &status, 0);
  end.exited = WIFEXITED(status);
  end.status = end.exited ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  return end;
}

// The system library's assertion message for a failed check.
inline std::string assertion_message(const std::string& expression, const std::string& file,
                                     int line, const std::string& function) {
  return std::string(program_invocation_short_name) + ": " + file + ":" + std::to_string(line) +
         ": " + function + ": Assertion `" + expression + "' failed.\n";
}

}  // namespace gl_test

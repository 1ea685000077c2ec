// Shared pieces of the renderer's tests: upper memory on fresh host-model hardware, a context on
// an ordinary test buffer, the allocator's table as a snapshot, a way to leave exactly n free
// blocks, a child process that reports how it ended and what it wrote on standard error, the
// ops a piece of code issues, glDrawArrays run directly or from a list, pictures for render
// targets and a fixture drawing into one, a vertex as the pipeline leaves it, and pictures saved
// as PNG files in the build folder.
#pragma once

#include <GL/gl.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_display_context.h"
#include "gl/gl_display_lists.h"
#include "gl/gl_vertex_stages.h"
#include "tests/support/captured_output.h"
#include "tests/support/emulator_report.h"
#include "tests/support/host_display.h"
#include "tests/support/png_file_writer.h"
#include "tests/support/test_folder.h"
#include "upper/upper_memory.h"

namespace gl_test {

// The allocator's table, one word per block.
using BlockTable = std::vector<int32_t>;

inline BlockTable block_table() {
  return BlockTable(upper_block_table, upper_block_table + kUpperBlockCount);
}

// Blocks held by allocated runs (the reserved runs included).
inline int64_t blocks_in_use() {
  int64_t total = 0;
  for (int32_t b = 0; b < kUpperBlockCount; ++b) total += upper_block_table[b];
  return total;
}

// Allocates every block of the window except one run of n free blocks; returns the runs taken.
inline std::vector<void*> leave_free_blocks(uint32_t n) {
  capture_stdout();
  void* hole = n > 0 ? UpperMalloc(n * 1024u) : nullptr;
  std::vector<void*> taken;
  for (uint32_t blocks = kUpperBlockCount; blocks > 0; blocks /= 2) {
    while (void* p = UpperMalloc(blocks * 1024u)) taken.push_back(p);
  }
  if (hole != nullptr) UpperFree(hole);
  captured_stdout();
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
    reset_host_model_instant_vsync();
    capture_stdout();
    UpperInit();
    captured_stdout();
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

// The cells of one issued op.
using OpCells = std::vector<GLParam>;

// The ops the body issues, as a list compiled without executing records them (the body must
// not itself compile a list).
inline std::vector<OpCells> recorded_ops(const std::function<void()>& body) {
  constexpr GLuint kList = kListCount - 1;
  glNewList(kList, GL_COMPILE);
  body();
  glEndList();
  std::vector<OpCells> ops;
  const GLParam* p = gl_current_context->list_table[kList]->first_block->cells;
  for (;;) {
    const int32_t op = p[0].op;
    if (op == kOpEndList) break;
    if (op == kOpNextBuffer) {
      p = static_cast<const GLParamBlock*>(p[1].p)->cells;
      continue;
    }
    ops.emplace_back(p, p + gl_op_sizes[op]);
    p += gl_op_sizes[op];
  }
  glDeleteLists(kList, 1);
  return ops;
}

// glDrawArrays as an application's call runs it, or compiled into list 3 and called (which
// issues one element op after the other).
inline void draw_arrays(bool listed, GLenum mode, GLint first, GLsizei count) {
  if (listed) {
    glNewList(3, GL_COMPILE);
    glDrawArrays(mode, first, count);
    glEndList();
    glCallList(3);
  } else {
    glDrawArrays(mode, first, count);
  }
}

// The op numbers of recorded ops.
inline std::vector<int32_t> op_numbers(const std::vector<OpCells>& ops) {
  std::vector<int32_t> numbers;
  for (const OpCells& op : ops) numbers.push_back(op[0].op);
  return numbers;
}

// The printed row of one op (its name and cells as glPrintOp writes them), without the line end.
inline std::string printed(const OpCells& op) {
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  glPrintOp(stream, op.data());
  std::fclose(stream);
  std::string row(text, size);
  std::free(text);
  if (!row.empty() && row.back() == '\n') row.pop_back();
  return row;
}

// The printed rows of the ops the body issues (recorded as recorded_ops does), so that a test
// can compare what code issues with what the GL calls it writes itself issue.
inline std::vector<std::string> printed_ops(const std::function<void()>& body) {
  std::vector<std::string> rows;
  for (const OpCells& op : recorded_ops(body)) rows.push_back(printed(op));
  return rows;
}

// A width x height RGB565 picture for a render target, rows width pixels apart, followed by
// kGuardPixels that are no part of it: every pixel starts as `fill`, and the guard must keep it.
struct TargetPicture {
  static constexpr int32_t kGuardPixels = 16;

  TargetPicture(int32_t w, int32_t h, uint16_t f)
      : width(w), height(h), fill(f), pixels(static_cast<size_t>(w) * h + kGuardPixels, f) {}

  // The picture with every pixel set to pixel and the guard as it was.
  std::vector<uint16_t> filled(uint16_t pixel) const {
    std::vector<uint16_t> expected(pixels.size(), fill);
    std::fill(expected.begin(), expected.end() - kGuardPixels, pixel);
    return expected;
  }

  // A one-surface render target drawing into the picture, made current; null when it could
  // not be made.
  RenderTarget* open_target() {
    uint16_t* buffers[1] = {pixels.data()};
    RenderTarget* target = glCreateRenderTarget(width, height, buffers, 1);
    if (target != nullptr) glMakeRenderTargetCurrent(target, 0);
    return target;
  }

  int32_t width, height;
  uint16_t fill;
  std::vector<uint16_t> pixels;
};

// Upper memory and a one-surface render target drawing into a TargetPicture of its own (width x
// height pixels, each `fill` at first), made current; c is its context.
class PictureTargetTest : public UpperMemoryTest {
 protected:
  PictureTargetTest(int32_t width, int32_t height, uint16_t fill) : picture(width, height, fill) {}

  void SetUp() override {
    UpperMemoryTest::SetUp();
    target = picture.open_target();
    ASSERT_NE(target, nullptr);
    c = gl_current_context;
  }
  void TearDown() override {
    if (target != nullptr) glDeleteRenderTarget(target);
    UpperMemoryTest::TearDown();
  }

  TargetPicture picture;
  RenderTarget* target = nullptr;
  GLContext* c = nullptr;
};

// A vertex as the pipeline leaves it: its clip coordinates, colour and edge flag, its clip code
// and, inside the view volume, its raster point (the viewport mapping as last derived).
inline GLPipelineVertex pipeline_vertex(GLContext* c, const SllVec4& clip, const SllVec4& color) {
  GLPipelineVertex v{};
  v.clip_pos = clip;
  v.color = color;
  v.edge_flag = 1;
  v.outcode = glClipCode(v.clip_pos);
  if (v.outcode == 0) glTransformToWindow(c, &v);
  return v;
}

// Writes an RGB565 picture (rows `stride` pixels apart) as an 8-bit RGB PNG named name.png in
// the build's test folder, for a look at what a test compared; false when it could not.
inline bool save_picture(const std::string& name, const uint16_t* pixels, int32_t width,
                         int32_t height, int32_t stride) {
  const std::string folder = std::string(ZT_TEST_TMP) + "/gl-pictures";
  if (!make_folders(folder)) return false;
  PngFields png;
  png.width = static_cast<uint32_t>(width);
  png.height = static_cast<uint32_t>(height);
  for (int32_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = pixels[static_cast<size_t>(y) * stride + x];
      const uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
      row[x * 3] = static_cast<uint8_t>((r << 3) | (r >> 2));
      row[x * 3 + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
      row[x * 3 + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
    png.rows.push_back(row);
  }
  return write_png(folder + "/" + name + ".png", png);
}

}  // namespace gl_test

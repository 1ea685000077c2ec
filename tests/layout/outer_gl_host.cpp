// The host of a GL 1.1 program built by an outer CMake project that adds the tree with
// add_subdirectory and links zt_gl alone (outer_project_test.cmake): it maps upper memory,
// makes a context current on a picture of its own, runs the program (tests/gl/gl11_program.c)
// and checks the frames it draws. Prints "drawn" and ends with status 0 when all is well.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gl/gl_display_context.h"
#include "upper/upper_memory.h"

extern "C" {
int gl11_setup(int width, int height);
void gl11_draw_frame(int frame);
void gl11_teardown(void);
}

int main() {
  constexpr int32_t kWidth = 16, kHeight = 8;
  UpperInit();
  if (upper_base == nullptr) return 2;
  std::vector<uint16_t> picture(kWidth * kHeight, 0x1234);
  uint16_t* buffers[1] = {picture.data()};
  RenderTarget* target = glCreateRenderTarget(kWidth, kHeight, buffers, 1);
  if (target == nullptr) return 3;
  glMakeRenderTargetCurrent(target, 0);
  const int failed = gl11_setup(kWidth, kHeight);
  if (failed != 0) {
    std::printf("check %d of the program failed\n", failed);
    return 4;
  }
  const uint16_t expected[] = {0xF800, 0x7BEF, 0xFFFF};  // red, the list's grey, white
  for (int frame = 0; frame < 3; ++frame) {
    gl11_draw_frame(frame);
    for (uint16_t pixel : picture) {
      if (pixel != expected[frame]) {
        std::printf("frame %d: pixel 0x%04X, not 0x%04X\n", frame, pixel, expected[frame]);
        return 5;
      }
    }
  }
  gl11_teardown();
  glDeleteRenderTarget(target);
  UpperClose();
  std::puts("drawn");
  return 0;
}

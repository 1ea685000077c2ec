// Test support of the 2D renderer tests.
#include "tests/gfx2d/render2d_test_support.h"

#include <stdlib.h>

#include <new>
#include <string>

#include "gfx2d/renderer_clock.h"
#include "tests/support/host_display.h"
#include "tests/support/test_folder.h"

// Shared state of the scripted clock: read_scripted advances it, use_scripted_clock resets it, and
// tests can check readings to count how often the renderer asked for the time.
ScriptedClock scripted_clock;

namespace {

// Each reading splits now_us into whole seconds and the remaining microseconds, then moves the
// clock on by step_us; for example, now_us 2500000 reads as 2 s and 500000 us.
ClockReading read_scripted() {
  ClockReading r;
  r.seconds = scripted_clock.now_us / 1000000;
  r.microseconds = scripted_clock.now_us % 1000000;
  scripted_clock.now_us += scripted_clock.step_us;
  ++scripted_clock.readings;
  return r;
}

}  // namespace

void use_scripted_clock(double ms, int64_t step_us) {
  // The cast truncates toward zero, so 1.5 ms gives 1500 us and 0.0004 ms gives 0.
  scripted_clock.now_us = static_cast<int64_t>(ms * 1000.0);
  scripted_clock.step_us = step_us;
  scripted_clock.readings = 0;
  set_renderer_clock_source(read_scripted);
}

void use_real_clock() { set_renderer_clock_source(nullptr); }

// The renderer is built once and kept for the whole process, so state left by one test carries
// into the next. The host model's vsync is reset only before that first construction. A failed
// allocation returns nullptr and the next call tries again.
OpenGLRainbows* test_renderer() {
  static OpenGLRainbows* made = nullptr;
  if (made == nullptr) {
    reset_host_model_instant_vsync();
    made = new (std::nothrow) OpenGLRainbows();
    if (made == nullptr) return nullptr;
    renderer_2d = made;
    made->InitScreen(0, kTestScreenW, kTestScreenH, 0, 60, 0);
  }
  return made;
}

std::vector<uint16_t> frame_at(uint32_t phys) {
  std::vector<uint16_t> out(kTestScreenW * kTestScreenH);
  // Pixels are two bytes each in row-major order with kTestScreenW per row, so pixel i sits at
  // phys + 2 * i.
  for (size_t i = 0; i < out.size(); ++i) out[i] = host_model_pixel(phys + 2 * i);
  return out;
}

std::vector<uint16_t> shown_frame() {
  std::vector<uint16_t> out(kTestScreenW * kTestScreenH);
  // An empty result means the host model reported no shown frame.
  if (!host_model_shown_frame(out.data())) out.clear();
  return out;
}

void fill_back(uint16_t colour) {
  for (uint32_t i = 0; i < kTestScreenW * kTestScreenH; ++i) {
    host_model_set_pixel(back_phys + 2 * i, colour);
  }
}

::testing::AssertionResult frames_equal(const std::vector<uint16_t>& got,
                                        const std::vector<uint16_t>& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
  }
  int wrong = 0;
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (size_t i = 0; i < got.size(); ++i) {
    // wrong keeps counting past six, so the message describes only the first six pixels but ends
    // with the full total. An index becomes (x, y) as i % 320 and i / 320; for example, 645 is (5,
    // 2).
    if (got[i] != want[i] && ++wrong <= 6) {
      failure << "(" << i % kTestScreenW << ", " << i / kTestScreenW << "): got 0x" << std::hex
              << got[i] << " want 0x" << want[i] << std::dec << "; ";
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return failure << wrong << " pixels differ";
}

std::string render2d_temp_dir() { return make_test_folder("render2d"); }

void Render2D::SetUp() {
  r = test_renderer();
  // ASSERT_NE returns from SetUp on failure, so nothing below runs without a renderer.
  ASSERT_NE(r, nullptr);
  use_real_clock();
  r->ClearScreenSurface(0);
  r->ClearScreenSurface(1);
  r->SetViewport(0, 0, 0, 0);
  r->SetFrameRateLimit(60);
  display.SetAlphaMode(0);
  r->LoadBuiltinFont(0);
  current_font = 0;
  frame_steps = 0;
  scene_flag_clears = 0;
  fill_back(0);
}

// This stops a scripted clock set by one test from reaching later tests through the shared
// renderer.
void Render2D::TearDown() { use_real_clock(); }

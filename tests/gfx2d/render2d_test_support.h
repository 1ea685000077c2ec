// The 2D renderer on the host model for tests: one renderer per process with its screen set
// up on fresh modelled hardware, a scripted renderer clock, and pictures read back from the
// modelled frame buffers. The frame step and the 3D scene's flag are the stand-ins of
// tests/support/frame_step_stub.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/gp2x_display.h"
#include "gfx2d/opengl_rainbows.h"
#include "platform/host/host_model_test_access.h"
#include "tests/support/frame_step_stub.h"

constexpr int32_t kTestScreenW = 320;
constexpr int32_t kTestScreenH = 240;

// The clock the tests drive: microseconds now, and how far every reading moves it on.
struct ScriptedClock {
  int64_t now_us = 0;
  int64_t step_us = 0;
  int64_t readings = 0;
};
extern ScriptedClock scripted_clock;
// Sets the scripted clock to ms (whole microseconds) with the given advance per reading and
// installs it as the renderer's clock source.
void use_scripted_clock(double ms, int64_t step_us);
// The real clock again.
void use_real_clock();

// The renderer, created and set up once per process (320 x 240, 60 frames per second).
OpenGLRainbows* test_renderer();

// Pixels of a frame buffer at a physical address, and of the shown frame.
std::vector<uint16_t> frame_at(uint32_t phys);
std::vector<uint16_t> shown_frame();
inline std::vector<uint16_t> back_frame() { return frame_at(back_phys); }

// Fills the back buffer without side effects.
void fill_back(uint16_t colour);

// Compares two frames; reports the first few differences.
::testing::AssertionResult frames_equal(const std::vector<uint16_t>& got,
                                        const std::vector<uint16_t>& want);

// A fresh folder for files under the build tree.
std::string render2d_temp_dir();

// Resets the renderer between tests: no background, no sprites used by tests, full viewport,
// plain drawing, font 0 built in and current, real clock, counters 0.
class Render2D : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  OpenGLRainbows* r = nullptr;
};

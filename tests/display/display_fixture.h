// A display opened on fresh host-model hardware (vertical sync instant), closed again after the
// test, with helpers that read the frame buffers through the model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/gp2x_display.h"
#include "platform/host/host_model_test_access.h"
#include "tests/support/captured_output.h"
#include "tests/support/host_display.h"
#include "upper/upper_memory.h"

constexpr uint32_t kShownAtOpen = 0x3101000u;
constexpr uint32_t kBackAtOpen = 0x3381000u;
constexpr int kW = 320;
constexpr int kH = 240;

// A 320 x 240 RGB565 picture.
using Frame = std::vector<uint16_t>;

// The frame buffer at a physical address, read through the model.
inline Frame frame_at(uint32_t phys) {
  Frame f(kW * kH);
  for (int i = 0; i < kW * kH; ++i) f[i] = host_model_pixel(phys + 2u * static_cast<uint32_t>(i));
  return f;
}

// Physical address of pixel (x, y) of a frame buffer.
inline uint32_t pixel_phys(uint32_t buffer, int x, int y) {
  return buffer + static_cast<uint32_t>(y) * 640u + static_cast<uint32_t>(x) * 2u;
}

// Fills a frame buffer through the model (no side effects).
inline void paint(uint32_t buffer, uint16_t value) {
  for (int i = 0; i < kW * kH; ++i)
    host_model_set_pixel(buffer + 2u * static_cast<uint32_t>(i), value);
}

// The model's frame buffer at a physical address as the processor sees it.
inline uint16_t* buffer_at(uint32_t phys) {
  return reinterpret_cast<uint16_t*>(host_model_memory(phys, 153600));
}

// Positions where two frames differ, as "x,y" texts (empty when equal), for readable failures.
inline std::vector<std::string> differences(const Frame& got, const Frame& want) {
  std::vector<std::string> out;
  for (int i = 0; i < kW * kH && out.size() < 8; ++i) {
    if (got[i] != want[i]) {
      out.push_back(std::to_string(i % kW) + "," + std::to_string(i / kW) + " got " +
                    std::to_string(got[i]) + " want " + std::to_string(want[i]));
    }
  }
  return out;
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_host_model_instant_vsync();
    paint(kBackAtOpen, 0x1234);
    capture_stdout();
    display.Open(0, kW, kH, 0);
    open_output = captured_stdout();
    // The alpha mode outlives an open; start every test with plain drawing.
    display.SetAlphaMode(0);
  }
  void TearDown() override {
    display.Close();
    UpperClose();
  }

  std::string open_output;
};

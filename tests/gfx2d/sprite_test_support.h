// Sprite surfaces on the host model: the display opened once per process on fresh modelled
// hardware, a clean back buffer and blit log per test, and pictures read back from the
// modelled frame buffer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "display/gp2x_display.h"
#include "gfx2d/sprite_surface.h"
#include "platform/host/host_model_test_access.h"
#include "tests/support/host_display.h"
#include "upper/upper_memory.h"

constexpr int32_t kScreenW = 320;
constexpr int32_t kScreenH = 240;

inline void open_display_once() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  reset_host_model_instant_vsync();
  display.Open(0, kScreenW, kScreenH, 0);
}

// The back-buffer pixel at screen coordinates, read from the model's memory.
inline uint16_t screen_pixel(int32_t x, int32_t y) {
  return host_model_pixel(back_phys + static_cast<uint32_t>(y * kScreenW + x) * 2);
}

inline void fill_screen(uint16_t colour) {
  for (int32_t y = 0; y < kScreenH; ++y) {
    for (int32_t x = 0; x < kScreenW; ++x) {
      host_model_set_pixel(back_phys + static_cast<uint32_t>(y * kScreenW + x) * 2, colour);
    }
  }
}

// A width x height surface whose pixel (x, y) is `pattern(x, y)` (RGB565), built directly in
// upper memory so that the drawing tests do not depend on the image conversion.
template <typename Pattern>
void make_surface(SpriteSurface* s, int32_t w, int32_t h, Pattern pattern) {
  s->Release();
  s->pixels = static_cast<uint16_t*>(glMemAlloc(static_cast<uint32_t>(w * h * 2)));
  s->row_has_key = static_cast<uint8_t*>(glMemAlloc(static_cast<uint32_t>(h)));
  ASSERT_NE(s->pixels, nullptr);
  ASSERT_NE(s->row_has_key, nullptr);
  s->width = w;
  s->height = h;
  s->key_blit = 0;
  for (int32_t y = 0; y < h; ++y) {
    s->row_has_key[y] = 0;
    for (int32_t x = 0; x < w; ++x) {
      const uint16_t p = pattern(x, y);
      s->pixels[y * w + x] = p;
      if (p == s->color_key) {
        s->row_has_key[y] = 1;
        s->key_blit = 1;
      }
    }
  }
}

// A distinct colour per source position (never the key, never the background 0x0001).
inline uint16_t coded(int32_t x, int32_t y) { return static_cast<uint16_t>(0x2000 + (y << 6) + x); }

class SpriteScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    open_display_once();
    display.SetViewport(0, 0, kScreenW, kScreenH);
    display.SetAlphaMode(0);
    fill_screen(kBackground);
    host_model_clear_blit_log();
  }

  // Every screen pixel equals `expected(x, y)`; reports the first few differences.
  template <typename Expected>
  void expect_screen(Expected expected) {
    int wrong = 0;
    for (int32_t y = 0; y < kScreenH; ++y) {
      for (int32_t x = 0; x < kScreenW; ++x) {
        const uint16_t want = expected(x, y);
        const uint16_t got = screen_pixel(x, y);
        if (want != got && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): got 0x" << std::hex << got
                        << ", want 0x" << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  static constexpr uint16_t kBackground = 0x0001;
};

// The blend and add pixel writers filling a 64 x 64 rectangle and the whole screen, next to
// SDL 1.2 blending a solid RGB565 surface of the same size onto an RGB565 screen surface with
// per-surface alpha. SDL 1.2 has no additive mode, so the add writer is set against the same
// alpha blit (the same read-modify-write of every pixel). Alpha 128 is SDL's special case;
// 200 takes its general path. Each pair in alternating rounds on CPU time (bench/ratio_report.h).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "display/gp2x_display.h"
#include "tests/support/host_display.h"
#include "upper/upper_memory.h"

namespace {

constexpr uint16_t kColour = 0xFD20;  // orange

void open_display() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  reset_host_model_instant_vsync();
  display.Open(0, 320, 240, 0);
}

// The display's fill of a w x h rectangle in the alpha mode.
std::function<void()> display_fill(int16_t alpha, int32_t w, int32_t h) {
  return [=] {
    open_display();
    display.SetAlphaMode(alpha);
    display.FillRect(0, 0, w, h, kColour);
    display.SetAlphaMode(0);
    benchmark::ClobberMemory();
  };
}

// SDL's blit of a solid w x h surface with per-surface alpha onto the screen surface.
std::function<void()> sdl_alpha_blit(int alpha, int w, int h) {
  return [=, screen = static_cast<SDL_Surface*>(nullptr),
          solid = static_cast<SDL_Surface*>(nullptr)]() mutable {
    if (screen == nullptr) {
      screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
      solid = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
      if (screen == nullptr || solid == nullptr) std::abort();
      SDL_FillRect(screen, nullptr, 0x0841);
      SDL_FillRect(solid, nullptr, kColour);
      SDL_SetAlpha(solid, SDL_SRCALPHA, static_cast<Uint8>(alpha));
    }
    SDL_Rect at = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_BlitSurface(solid, nullptr, screen, &at);
    benchmark::ClobberMemory();
  };
}

// Blend and add of alpha 128 and 200, on 64 x 64 and on the whole screen. The engine blends
// with -alpha / 256 of the colour: -128 matches SDL's alpha 128, -200 its 200.
std::vector<bench_ratio::Comparison> comparisons() {
  std::vector<bench_ratio::Comparison> list;
  for (int alpha : {128, 200}) {
    for (const char* mode : {"blend", "add"}) {
      const bool blend = mode[0] == 'b';
      for (int w : {64, 320}) {
        const int h = w == 64 ? 64 : 240;
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const std::string name = std::string(mode) + "_" + std::to_string(alpha);
        list.emplace_back("Fill/" + name + "/" + size,
                          std::string(mode) + " " + std::to_string(alpha) + ", " + size +
                              " / SDL alpha " + std::to_string(alpha),
                          display_fill(static_cast<int16_t>(blend ? -alpha : alpha), w, h),
                          sdl_alpha_blit(alpha, w, h));
      }
    }
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  static std::vector<bench_ratio::Comparison> list = comparisons();
  return bench_ratio::Main(argc, argv, list);
}

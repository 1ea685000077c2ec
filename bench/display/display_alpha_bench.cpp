// The blend and add pixel writers filling a 64 x 64 rectangle and the whole screen, next to
// SDL 1.2 blending a solid RGB565 surface of the same size onto an RGB565 screen surface with
// per-surface alpha. SDL 1.2 has no additive mode, so the add writer is set against the same
// alpha blit (the same read-modify-write of every pixel). Alpha 128 is SDL's special case;
// 200 takes its general path.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>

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

void BM_DisplayFill(benchmark::State& state, int16_t alpha) {
  open_display();
  const int32_t w = static_cast<int32_t>(state.range(0));
  const int32_t h = static_cast<int32_t>(state.range(1));
  display.SetAlphaMode(alpha);
  for (auto _ : state) {
    display.FillRect(0, 0, w, h, kColour);
    benchmark::ClobberMemory();
  }
  display.SetAlphaMode(0);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_SdlAlphaBlit(benchmark::State& state, int alpha) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  SDL_Surface* screen =
      SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
  SDL_Surface* solid = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
  if (screen == nullptr || solid == nullptr) {
    state.SkipWithError("SDL surface");
    return;
  }
  SDL_FillRect(screen, nullptr, 0x0841);
  SDL_FillRect(solid, nullptr, kColour);
  SDL_SetAlpha(solid, SDL_SRCALPHA, static_cast<Uint8>(alpha));
  for (auto _ : state) {
    SDL_Rect at = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_BlitSurface(solid, nullptr, screen, &at);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(solid);
  SDL_FreeSurface(screen);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({64, 64});
  b->Args({320, 240});
}

BENCHMARK_CAPTURE(BM_DisplayFill, blend_128, -128)->Apply(sizes);
BENCHMARK_CAPTURE(BM_DisplayFill, add_128, 128)->Apply(sizes);
BENCHMARK_CAPTURE(BM_SdlAlphaBlit, alpha_128, 128)->Apply(sizes);
BENCHMARK_CAPTURE(BM_DisplayFill, blend_200, -200)->Apply(sizes);
BENCHMARK_CAPTURE(BM_DisplayFill, add_200, 200)->Apply(sizes);
BENCHMARK_CAPTURE(BM_SdlAlphaBlit, alpha_200, 200)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();

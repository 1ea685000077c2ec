// The 2D renderer's costs against SDL 1.2, in one run:
// - a 40-character line printed with the built-in font (keyed blitter copies on the host
//   model) against SDL blitting the same 40 keyed 8 x 8 glyph surfaces (run-length encoded)
//   onto an RGB565 surface, in alternating rounds on CPU time (bench/ratio_report.h);
// - frame pacing at 60 frames per second on the real clock: the interval between presented
//   frames, its mean, standard deviation and worst deviation from 16.667 ms, against a loop
//   paced with SDL_GetTicks and SDL_Delay.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <new>
#include <vector>

#include "bench/ratio_report.h"
#include "display/gp2x_display.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/renderer_clock.h"
#include "platform/host/host_model_test_access.h"
#include "tests/support/host_display.h"

namespace {

const char kLine[] = "The quick brown fox jumps over 123456789";  // 40 characters
static_assert(sizeof(kLine) == 41, "a 40-character line");

OpenGLRainbows* bench_renderer() {
  static OpenGLRainbows* r = nullptr;
  if (r == nullptr) {
    reset_host_model_instant_vsync();
    r = new (std::nothrow) OpenGLRainbows();
    renderer_2d = r;
    r->InitScreen(0, 320, 240, 0, 60, 0);
    r->LoadBuiltinFont(0);
  }
  return r;
}

// The line printed with the built-in font.
void print_line_builtin_font() {
  static int64_t lines = 0;
  OpenGLRainbows* r = bench_renderer();
  r->PrintText(0, kLine, 4.0f, 100.0f);
  benchmark::ClobberMemory();
  // The model logs every blit; keep the log from growing without bound.
  if (++lines % 1024 == 0) host_model_clear_blit_log();
}

// The same glyphs as the renderer's font 0, as keyed RGB565 SDL surfaces, run-length encoded
// (SDL_RLEACCEL) as SDL programs set up keyed surfaces, blitted one by one.
void print_line_sdl_keyed_blits() {
  static SDL_Surface* screen = nullptr;
  static std::vector<SDL_Surface*> glyphs;
  if (screen == nullptr) {
    OpenGLRainbows* r = bench_renderer();
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
    for (int i = 0; i < 40; ++i) {
      const SpriteSurface& g = r->fonts[0].glyphs[static_cast<unsigned char>(kLine[i])];
      SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 16, 0xF800, 0x07E0, 0x001F, 0);
      SDL_LockSurface(s);
      for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 8; ++x) row[x] = g.pixels[y * 8 + x];
      }
      SDL_UnlockSurface(s);
      SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, g.color_key);
      glyphs.push_back(s);
    }
  }
  for (int i = 0; i < 40; ++i) {
    SDL_Rect at{static_cast<Sint16>(4 + 8 * i), 100, 8, 8};
    SDL_BlitSurface(glyphs[i], nullptr, screen, &at);
  }
  benchmark::ClobberMemory();
}

// Interval statistics of a run of frame times in milliseconds.
void report_intervals(benchmark::State& state, const std::vector<double>& times) {
  const double period = 1000.0 / 60.0;
  double sum = 0.0, worst = 0.0;
  std::vector<double> gaps;
  for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  for (double g : gaps) {
    sum += g;
    worst = std::fmax(worst, std::fabs(g - period));
  }
  const double mean = sum / static_cast<double>(gaps.size());
  double var = 0.0;
  for (double g : gaps) var += (g - mean) * (g - mean);
  state.counters["mean_ms"] = mean;
  state.counters["stddev_ms"] = std::sqrt(var / static_cast<double>(gaps.size()));
  state.counters["worst_dev_ms"] = worst;
}

constexpr int kFrames = 120;

void BM_Pacing60_Renderer(benchmark::State& state) {
  OpenGLRainbows* r = bench_renderer();
  r->SetFrameRateLimit(60);
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    r->next_frame_time = r->NowMs();
    for (int i = 0; i < kFrames; ++i) {
      r->ShowScreen();
      times.push_back(renderer_clock_ms());
    }
  }
  report_intervals(state, times);
}
BENCHMARK(BM_Pacing60_Renderer)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Pacing60_SdlDelay(benchmark::State& state) {
  SDL_Init(SDL_INIT_TIMER);
  OpenGLRainbows* r = bench_renderer();
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    double deadline = SDL_GetTicks();
    for (int i = 0; i < kFrames; ++i) {
      display.Flip();
      display.ClearBackBuffer();
      deadline += 1000.0 / 60.0;
      const double now = SDL_GetTicks();
      if (deadline > now) SDL_Delay(static_cast<Uint32>(deadline - now));
      times.push_back(renderer_clock_ms());
    }
  }
  static_cast<void>(r);
  report_intervals(state, times);
  SDL_Quit();
}
BENCHMARK(BM_Pacing60_SdlDelay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"PrintLine", "40-character font line / 40 SDL keyed RLE blits", print_line_builtin_font,
     print_line_sdl_keyed_blits, 2.0},
})

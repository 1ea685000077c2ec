// Loading a 320 x 240 PNG and BMP with the engine's readers, next to libpng's simplified API
// (decoding to RGBA, the same output) and SDL 1.2's SDL_LoadBMP (which keeps the file's own
// pixels, so it does less work); and drawing a 32 x 32 sprite, keyed and alpha-blended, next to
// SDL_BlitSurface between RGB565 surfaces with a colour key (and per-surface alpha) doing the
// same work. The engine's keyed draw runs on the host model's blitter.
//
// glibc returns freed blocks of a few hundred KB to the system at once and faults them in
// again on the next load; in a virtual machine those page faults cost more than the decoding.
// The run keeps freed memory (M_TRIM_THRESHOLD, M_MMAP_THRESHOLD) so that every side is timed
// on its own work; set ZT_BENCH_MALLOC_DEFAULTS to see the other figures.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/keep_freed_memory.h"
#include "bench/ratio_report.h"
#include "display/gp2x_display.h"
#include "gfx2d/rgba_image.h"
#include "gfx2d/sprite_surface.h"
#include "platform/host/host_model_test_access.h"
#include "tests/support/host_display.h"
#include "tests/support/test_folder.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr int kSprite = 32;

uint8_t shade(int x, int y, int c) {
  return static_cast<uint8_t>((x * (c + 3) + y * (7 - c)) & 0xFF);
}

std::string bench_dir;

void remove_bench_files() {
  if (!bench_dir.empty()) remove_test_folder(bench_dir);
}

std::string folder() {
  if (bench_dir.empty()) {
    bench_dir = make_short_test_folder("gfx2d-bench");
    if (bench_dir.empty()) std::abort();
    std::atexit(remove_bench_files);
  }
  return bench_dir;
}

// A 320 x 240 RGB picture written once as PNG (by libpng).
const std::string& png_path() {
  static std::string path;
  if (!path.empty()) return path;
  path = folder() + "/picture.png";
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (f == nullptr || setjmp(png_jmpbuf(png))) std::abort();
  png_init_io(png, f);
  png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(kW * 3);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = shade(x, y, c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return path;
}

// The same picture as a BMP of 8 (a 256-entry palette of the picture's shades), 24 or 32 bits
// per pixel, written once each.
const std::string& bmp_path(int bits) {
  static std::string paths[33];
  std::string& path = paths[bits];
  if (!path.empty()) return path;
  path = folder() + "/picture" + std::to_string(bits) + ".bmp";
  const uint32_t palette_bytes = bits == 8 ? 1024 : 0;
  const uint32_t row = (static_cast<uint32_t>(bits / 8) * kW + 3) & ~3u;
  std::vector<uint8_t> file(54 + palette_bytes + row * kH, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<uint32_t>(file.size()), 4);
  put(10, 54 + palette_bytes, 4);
  put(14, 40, 4);
  put(18, kW, 4);
  put(22, kH, 4);
  put(26, 1, 2);
  put(28, static_cast<uint32_t>(bits), 2);
  for (uint32_t i = 0; i < palette_bytes / 4; ++i) {
    file[54 + i * 4 + 0] = shade(static_cast<int>(i), 0, 2);
    file[54 + i * 4 + 1] = shade(static_cast<int>(i), 0, 1);
    file[54 + i * 4 + 2] = shade(static_cast<int>(i), 0, 0);
  }
  for (int k = 0; k < kH; ++k) {
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &file[54 + palette_bytes + k * row + x * (bits / 8)];
      if (bits == 8) {
        p[0] = shade(x, kH - 1 - k, 1);
        continue;
      }
      p[0] = shade(x, kH - 1 - k, 2);
      p[1] = shade(x, kH - 1 - k, 1);
      p[2] = shade(x, kH - 1 - k, 0);
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  return path;
}

// One load of each kind, as each side's unit of work.
void engine_load_png() {
  RgbaImage image;
  if (image.LoadPng(png_path().c_str(), kNoColorKey) != 1) std::abort();
  benchmark::DoNotOptimize(image.rgba);
}

void libpng_simplified_load_png() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png_path().c_str())) std::abort();
  image.format = PNG_FORMAT_RGBA;
  // Allocated per load, as the engine's reader allocates its image.
  auto* pixels = new uint8_t[PNG_IMAGE_SIZE(image)];
  if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) std::abort();
  benchmark::DoNotOptimize(pixels);
  delete[] pixels;
}

void engine_load_bmp(int bits) {
  RgbaImage image;
  if (image.LoadBmp(bmp_path(bits).c_str(), kNoColorKey) != 1) std::abort();
  benchmark::DoNotOptimize(image.rgba);
}

void sdl_load_bmp(int bits) {
  SDL_Surface* s = SDL_LoadBMP(bmp_path(bits).c_str());
  if (s == nullptr) std::abort();
  benchmark::DoNotOptimize(s);
  SDL_FreeSurface(s);
}

void open_display() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  reset_host_model_instant_vsync();
  display.Open(0, kW, kH, 0);
}

// A sprite with a key-coloured border ring and corner cut, opaque elsewhere.
bool sprite_key(int x, int y) {
  return x < 2 || y < 2 || x >= kSprite - 2 || y >= kSprite - 2 || x + y < 8;
}

uint16_t sprite_colour(int x, int y) { return static_cast<uint16_t>(0x4208 + x * 33 + y * 2048); }

void build_sprite(SpriteSurface* s) {
  RgbaImage image;
  image.width = kSprite;
  image.height = kSprite;
  image.rgba.reset(new uint8_t[kSprite * kSprite * 4]);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      const uint16_t p = sprite_colour(x, y);
      uint8_t* d = &image.rgba[(y * kSprite + x) * 4];
      d[0] = static_cast<uint8_t>((p >> 11) << 3);
      d[1] = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
      d[2] = static_cast<uint8_t>((p & 0x1F) << 3);
      d[3] = sprite_key(x, y) ? 0 : 255;
    }
  }
  s->FromRgba(image);
}

// The engine's draw of the sprite in the alpha mode, at a place that moves with every draw.
std::function<void()> engine_sprite_draw(int16_t alpha) {
  return [alpha, s = std::shared_ptr<SpriteSurface>(), i = 0]() mutable {
    if (s == nullptr) {
      open_display();
      s = std::make_shared<SpriteSurface>();
      build_sprite(s.get());
    }
    display.SetAlphaMode(alpha);
    s->Draw(11 + (i & 63), 7 + ((i >> 6) & 127));  // odd and even x alike
    display.SetAlphaMode(0);
    // The model logs every blit; keep the log short (clearing it is constant time).
    if ((++i & 0xFFFF) == 0) host_model_clear_blit_log();
    benchmark::ClobberMemory();
  };
}

// SDL's blit of the same sprite between RGB565 surfaces, with its colour key and, for alpha
// above 0, per-surface alpha. Colour-keyed surfaces are run-length encoded (SDL_RLEACCEL), as
// SDL programs set them up for blits of keyed sprites.
std::function<void()> sdl_sprite_blit(int alpha) {
  return [alpha, screen = static_cast<SDL_Surface*>(nullptr),
          sprite = static_cast<SDL_Surface*>(nullptr), i = 0]() mutable {
    if (screen == nullptr) {
      screen = SDL_CreateRGBSurface(SDL_SWSURFACE, kW, kH, 16, 0xF800, 0x07E0, 0x001F, 0);
      sprite = SDL_CreateRGBSurface(SDL_SWSURFACE, kSprite, kSprite, 16, 0xF800, 0x07E0, 0x001F, 0);
      if (screen == nullptr || sprite == nullptr) std::abort();
      SDL_FillRect(screen, nullptr, 0x0841);
      auto* px = static_cast<uint16_t*>(sprite->pixels);
      for (int y = 0; y < kSprite; ++y) {
        for (int x = 0; x < kSprite; ++x) {
          px[y * (sprite->pitch / 2) + x] =
              sprite_key(x, y) ? kDefaultColorKey : sprite_colour(x, y);
        }
      }
      SDL_SetColorKey(sprite, SDL_SRCCOLORKEY | SDL_RLEACCEL, kDefaultColorKey);
      if (alpha > 0) SDL_SetAlpha(sprite, SDL_SRCALPHA, static_cast<Uint8>(alpha));
    }
    SDL_Rect at = {static_cast<Sint16>(11 + (i & 63)), static_cast<Sint16>(7 + ((i >> 6) & 127)),
                   kSprite, kSprite};
    SDL_BlitSurface(sprite, nullptr, screen, &at);
    ++i;
    benchmark::ClobberMemory();
  };
}

// Runs before main: keeps freed memory unless ZT_BENCH_MALLOC_DEFAULTS is set.
const bool malloc_kept = keep_freed_memory();

}  // namespace

// The engine blends with -alpha / 256 of the sprite: -128 matches SDL's alpha 128, -200 its 200.
ZT_BENCH_MAIN_WITH_RATIOS({
    {"BmpLoad/24bit", "BMP 320x240 24-bit load / SDL_LoadBMP", [] { engine_load_bmp(24); },
     [] { sdl_load_bmp(24); }, 1.1},
    {"BmpLoad/8bit", "BMP 320x240 8-bit load / SDL_LoadBMP", [] { engine_load_bmp(8); },
     [] { sdl_load_bmp(8); }},
    {"BmpLoad/32bit", "BMP 320x240 32-bit load / SDL_LoadBMP", [] { engine_load_bmp(32); },
     [] { sdl_load_bmp(32); }},
    {"PngLoad", "PNG 320x240 load / libpng simplified", engine_load_png,
     libpng_simplified_load_png},
    {"SpriteDraw/keyed", "keyed 32x32 sprite / SDL keyed RLE blit", engine_sprite_draw(0),
     sdl_sprite_blit(0), 1.0},
    {"SpriteDraw/blend_128", "blended sprite 128 / SDL alpha 128", engine_sprite_draw(-128),
     sdl_sprite_blit(128)},
    {"SpriteDraw/blend_200", "blended sprite 200 / SDL alpha 200", engine_sprite_draw(-200),
     sdl_sprite_blit(200)},
})

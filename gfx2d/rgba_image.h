// RgbaImage: a decoded picture, 8-bit R, G, B, A per pixel, rows top first, and its two
// readers: BMP (8, 24 and 32 bits per pixel) and PNG (through libpng, png_reader.h).
//
// Every picture the engine loads passes through here before it becomes a SpriteSurface or a
// font. A key colour given as a script colour (0xBBGGRR) turns matching pixels into (0, 0, 0, 0);
// -1 means no key.
#pragma once

#include <cstdint>
#include <memory>

// No key colour: every pixel stays as decoded.
constexpr int32_t kNoColorKey = -1;

// Size limits of the readers: each side 1 to kImageMaxSide, at most kImageMaxPixels pixels.
constexpr int32_t kImageMaxSide = 16384;
constexpr int64_t kImageMaxPixels = 16 * 1024 * 1024;

// A decoded image. It owns its bytes: they go with the image (or with Clear, or with the next
// load into it). Its users keep it on the stack; it moves but is not copied.
struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  // width x height x 4 bytes (R, G, B, A), or null when empty.
  std::unique_ptr<uint8_t[]> rgba;

  // Reads a BMP file (found with fopen_case; only a regular file is read). 1 and the image
  // filled, or 0 and the image emptied (old bytes freed, sizes 0).
  int LoadBmp(const char* name, int32_t key);
  // Reads a PNG file (opened by its plain path; only a regular file is read). Results as
  // LoadBmp.
  int LoadPng(const char* name, int32_t key);
  // Frees the bytes and sets both sizes to 0.
  void Clear();
  // Becomes the 128 x 64 image of the built-in 5 x 6 font (builtin_font.cpp); empty when the
  // bytes cannot be allocated.
  void MakeBuiltinFont();
};

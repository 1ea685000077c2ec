// The host model's screenshots read back for whole-program tests: a 320 x 240 PNG as 0xRRGGBB
// pixels, a colour as the screenshot shows it after the frame buffer's RGB565, and the pixels of
// one colour in a rectangle.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr int kScreenshotWidth = 320;
constexpr int kScreenshotHeight = 240;

// The 8-bit RGB pixels of the PNG file, row by row; empty when it is not a 320 x 240 picture.
inline std::vector<uint32_t> read_screenshot(const std::string& path) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  if (image.width != kScreenshotWidth || image.height != kScreenshotHeight) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint8_t> rgb(kScreenshotWidth * kScreenshotHeight * 3);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    pixels.push_back((uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
  }
  return pixels;
}

// 0xRRGGBB as RGB565 keeps it and the screenshot widens it back.
inline uint32_t through_565(uint32_t rgb) {
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// The pixels of the colour in a rectangle of a screenshot (inclusive corners).
inline int64_t count_in(const std::vector<uint32_t>& shot, int x0, int y0, int x1, int y1,
                        uint32_t colour) {
  int64_t n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) n += shot[y * kScreenshotWidth + x] == colour;
  }
  return n;
}

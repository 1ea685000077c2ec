// PNG files written by libpng's own writer from raw rows, for tests that read PNG files or
// save a picture they compared.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A PNG written by libpng from raw rows (already packed for the bit depth and colour type).
struct PngFields {
  uint32_t width = 1;
  uint32_t height = 1;
  int bit_depth = 8;
  int color_type = PNG_COLOR_TYPE_RGB;
  std::vector<png_color> palette;
  std::vector<uint8_t> trans;  // palette alpha values (palette images)
  bool trans_color = false;    // a tRNS colour for gray or RGB images
  png_color_16 trans_value{};
  std::vector<std::vector<uint8_t>> rows;
  bool interlace = false;
};

inline bool write_png(const std::string& path, const PngFields& f) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, f.width, f.height, f.bit_depth, f.color_type,
               f.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!f.palette.empty()) {
    png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
  }
  if (!f.trans.empty()) {
    png_set_tRNS(png, info, f.trans.data(), static_cast<int>(f.trans.size()), nullptr);
  }
  if (f.trans_color) png_set_tRNS(png, info, nullptr, 0, &f.trans_value);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const std::vector<uint8_t>& r : f.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// Test fixtures for the image readers, written byte by byte by the tests: BMP files from their
// header fields and rows, PNG files through libpng's own writer, and a temporary folder.
#pragma once

#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/png_file_writer.h"
#include "tests/support/test_folder.h"

using Bytes = std::vector<uint8_t>;

// An 8-bit RGBA colour.
struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline void put_le(Bytes* out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The fields of a BMP file; rows are stored as given (already in file order and padded).
struct BmpFields {
  uint16_t magic = 0x4D42;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint32_t info_size = 40;
  Bytes palette;             // 4 bytes per entry, B G R unused
  std::vector<Bytes> rows;   // file rows, first stored first
  int64_t data_offset = -1;  // -1: right after the palette
};

inline Bytes make_bmp(const BmpFields& f) {
  const size_t header = 14 + f.info_size;
  Bytes out(header, 0);
  put_le(&out, 0, f.magic, 2);
  out.insert(out.end(), f.palette.begin(), f.palette.end());
  const uint32_t offset =
      f.data_offset >= 0 ? static_cast<uint32_t>(f.data_offset) : static_cast<uint32_t>(out.size());
  if (out.size() < offset) out.resize(offset, 0);
  for (const Bytes& row : f.rows) out.insert(out.end(), row.begin(), row.end());
  put_le(&out, 2, static_cast<uint32_t>(out.size()), 4);
  put_le(&out, 10, offset, 4);
  put_le(&out, 14, f.info_size, 4);
  put_le(&out, 18, static_cast<uint32_t>(f.width), 4);
  put_le(&out, 22, static_cast<uint32_t>(f.height), 4);
  put_le(&out, 26, 1, 2);
  put_le(&out, 28, f.bits, 2);
  return out;
}

// A bottom-up (or top-down) BMP of 24 or 32 bits from pixels given top row first.
inline BmpFields bmp_from_pixels(int32_t w, int32_t h, uint16_t bits, const std::vector<Rgba>& px,
                                 bool top_down) {
  BmpFields f;
  f.width = w;
  f.height = top_down ? -h : h;
  f.bits = bits;
  const size_t row_size = (static_cast<size_t>(w) * (bits / 8) + 3) & ~size_t{3};
  for (int32_t k = 0; k < h; ++k) {
    const int32_t image_row = top_down ? k : h - 1 - k;
    Bytes row(row_size, 0xEE);  // padding bytes must not matter
    for (int32_t x = 0; x < w; ++x) {
      const Rgba& p = px[static_cast<size_t>(image_row * w + x)];
      uint8_t* d = &row[static_cast<size_t>(x) * (bits / 8)];
      d[0] = p.b;
      d[1] = p.g;
      d[2] = p.r;
      if (bits == 32) d[3] = 0x11;  // the fourth byte is not alpha
    }
    f.rows.push_back(row);
  }
  return f;
}

inline bool write_file(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline Bytes read_file(const std::string& path) {
  Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return out;
}

// A fresh temporary folder under the build tree.
inline std::string make_temp_dir() { return make_test_folder("gfx2d"); }

// The pixel at (x, y) of a decoded image.
template <typename Image>
Rgba pixel_at(const Image& image, int32_t x, int32_t y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

// The BMP reader: uncompressed files of 8 (palette), 24 and 32 bits per pixel, bottom-up or
// top-down, decoded into an RgbaImage. Every size and offset from the file is checked against
// what was read before it is used; any failure leaves the image empty. The pixel data is read
// in one pass, blocks of whole rows converted as they arrive.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "gfx2d/rgba_image.h"
#include "runtime/core/byte_order.h"
#include "runtime/files/fopen_case.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kMinInfoHeaderSize = 40;

// Bytes from the current position to the end of the stream, or -1.
int64_t bytes_left(FILE* f) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f);
  if (end < 0 || std::fseek(f, here, SEEK_SET) != 0) return -1;
  return static_cast<int64_t>(end) - here;
}

// What the headers say, once checked.
struct BmpLayout {
  int32_t width;
  int32_t height;
  bool top_down;
  uint32_t bits;
  uint64_t row_size;
  // The palette (8 bits only): entries of 4 bytes B, G, R, unused.
  const uint8_t* palette;
  uint32_t palette_entries;
};

// Checks the information header (and palette) read from the file; false refuses the file.
bool parse_info(const uint8_t* info, uint32_t info_bytes, BmpLayout* out) {
  if (info_bytes < kMinInfoHeaderSize) return false;
  uint32_t header_size = read_u32_le(info);
  if (header_size < kMinInfoHeaderSize || header_size > info_bytes) return false;
  int64_t width = read_i32_le(info + 4);
  int64_t raw_height = read_i32_le(info + 8);
  int64_t height = raw_height < 0 ? -raw_height : raw_height;
  uint32_t bits = read_u16_le(info + 14);
  if (bits != 8 && bits != 24 && bits != 32) return false;
  if (width < 1 || width > kImageMaxSide || height < 1 || height > kImageMaxSide) return false;
  if (width * height > kImageMaxPixels) return false;
  out->width = static_cast<int32_t>(width);
  out->height = static_cast<int32_t>(height);
  out->top_down = raw_height < 0;
  out->bits = bits;
  out->row_size = (static_cast<uint64_t>(bits / 8) * static_cast<uint64_t>(width) + 3) & ~3ull;
  out->palette = info + header_size;
  uint32_t palette_bytes = info_bytes - header_size;
  out->palette_entries = palette_bytes / 4 > 256 ? 256 : palette_bytes / 4;
  return true;
}

// Bytes of pixel data read at a time: whole rows, as many as fit (at least one).
constexpr uint64_t kReadBlock = 64 * 1024;

// Bytes of the file from `position` to its end: from the file's size when it is a regular
// file, else by seeking; -1 when unknown.
int64_t bytes_after(FILE* f, uint64_t position) {
  struct stat info;
  if (fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    return size >= position ? static_cast<int64_t>(size - position) : 0;
  }
  return bytes_left(f);
}

// The conversion of one file row into image pixels, by depth. Entries: palette (8 bits only)
// as R, G, B, A per index.
using RowConverter = void (*)(const uint8_t* src, uint8_t* dst, int32_t width,
                              const uint8_t (*palette)[4]);

void convert_palette_row(const uint8_t* src, uint8_t* dst, int32_t width,
                         const uint8_t (*palette)[4]) {
  for (int32_t x = 0; x < width; ++x, dst += 4) std::memcpy(dst, palette[src[x]], 4);
}

// B, G, R (and a fourth byte that is ignored) per pixel, `step` bytes apart.
template <int step>
void convert_bgr_row(const uint8_t* src, uint8_t* dst, int32_t width, const uint8_t (*)[4]) {
  for (int32_t x = 0; x < width; ++x, src += step, dst += 4) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
    dst[3] = 255;
  }
}

// Pixels of a converted row whose R | G << 8 | B << 16 equals the key become (0, 0, 0, 0).
void key_row(uint8_t* row, int32_t width, uint32_t key_bits) {
  for (int32_t x = 0; x < width; ++x, row += 4) {
    const uint32_t color = static_cast<uint32_t>(row[0]) | static_cast<uint32_t>(row[1]) << 8 |
                           static_cast<uint32_t>(row[2]) << 16;
    if (color == key_bits) std::memset(row, 0, 4);
  }
}

// Reads the pixel data (the stream stands at its start) and converts it into rgba, a block of
// whole rows at a time. False when a read fails or the row buffer cannot be had.
bool read_rows(FILE* f, const BmpLayout& l, int32_t key, uint8_t* rgba) {
  const bool keyed = key != kNoColorKey;
  const uint32_t key_bits = static_cast<uint32_t>(key);
  // Entries past the stored palette read opaque black. A palette entry equal to the key is
  // keyed once here instead of at every pixel.
  uint8_t palette[256][4] = {};
  for (uint32_t i = 0; i < 256; ++i) {
    if (i < l.palette_entries) {
      palette[i][0] = l.palette[i * 4 + 2];
      palette[i][1] = l.palette[i * 4 + 1];
      palette[i][2] = l.palette[i * 4 + 0];
    }
    palette[i][3] = 255;
    if (keyed) key_row(palette[i], 1, key_bits);
  }
  const RowConverter convert = l.bits == 8    ? convert_palette_row
                               : l.bits == 24 ? convert_bgr_row<3>
                                              : convert_bgr_row<4>;
  const bool key_rows = keyed && l.bits != 8;

  const uint64_t rows_per_read = l.row_size >= kReadBlock ? 1 : kReadBlock / l.row_size;
  const uint64_t block_rows = rows_per_read < static_cast<uint64_t>(l.height)
                                  ? rows_per_read
                                  : static_cast<uint64_t>(l.height);
  uint8_t* block = new (std::nothrow) uint8_t[block_rows * l.row_size];
  if (block == nullptr) return false;
  const uint64_t image_row_bytes = static_cast<uint64_t>(l.width) * 4;
  bool ok = true;
  for (uint64_t first = 0; ok && first < static_cast<uint64_t>(l.height); first += block_rows) {
    const uint64_t rows = std::min<uint64_t>(block_rows, static_cast<uint64_t>(l.height) - first);
    if (std::fread(block, 1, static_cast<size_t>(rows * l.row_size), f) != rows * l.row_size) {
      ok = false;
      break;
    }
    for (uint64_t k = 0; k < rows; ++k) {
      const uint64_t file_row = first + k;
      const uint64_t image_row =
          l.top_down ? file_row : static_cast<uint64_t>(l.height) - 1 - file_row;
      uint8_t* dst = rgba + image_row * image_row_bytes;
      convert(block + k * l.row_size, dst, l.width, palette);
      if (key_rows) key_row(dst, l.width, key_bits);
    }
  }
  delete[] block;
  return ok;
}

}  // namespace

void RgbaImage::Clear() {
  rgba.reset();
  width = 0;
  height = 0;
}

int RgbaImage::LoadBmp(const char* name, int32_t key) {
  FILE* f = name != nullptr ? fopen_case_regular(name) : nullptr;
  uint8_t* info = nullptr;
  std::unique_ptr<uint8_t[]> pixels;
  BmpLayout layout{};
  bool ok = false;
  do {
    if (f == nullptr) break;
    uint8_t header[kFileHeaderSize];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) break;
    if (read_u16_le(header) != 0x4D42) break;
    uint32_t data_offset = read_u32_le(header + 10);
    if (data_offset < kFileHeaderSize + kMinInfoHeaderSize) break;
    uint32_t info_bytes = data_offset - kFileHeaderSize;
    int64_t left = bytes_after(f, kFileHeaderSize);
    if (left < 0 || static_cast<uint64_t>(left) < info_bytes) break;
    info = new (std::nothrow) uint8_t[info_bytes];
    if (info == nullptr || std::fread(info, 1, info_bytes, f) != info_bytes) break;
    if (!parse_info(info, info_bytes, &layout)) break;
    uint64_t data_bytes = layout.row_size * static_cast<uint64_t>(layout.height);
    if (static_cast<uint64_t>(left) - info_bytes < data_bytes) break;
    pixels.reset(new (std::nothrow) uint8_t[static_cast<uint64_t>(layout.width) *
                                            static_cast<uint64_t>(layout.height) * 4]);
    if (pixels == nullptr) break;
    ok = read_rows(f, layout, key, pixels.get());
  } while (false);
  if (f != nullptr) std::fclose(f);

  Clear();
  if (ok) {
    width = layout.width;
    height = layout.height;
    rgba = std::move(pixels);
  }
  delete[] info;
  return ok ? 1 : 0;
}

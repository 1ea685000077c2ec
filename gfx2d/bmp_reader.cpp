// The BMP reader: uncompressed files of 8 (palette), 24 and 32 bits per pixel, bottom-up or
// top-down, decoded into an RgbaImage. Every size and offset from the file is checked against
// what was read before it is used; any failure leaves the image empty.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gfx2d/rgba_image.h"
#include "runtime/files/fopen_case.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kMinInfoHeaderSize = 40;

uint32_t read_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t read_u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int32_t read_i32(const uint8_t* p) {
  uint32_t v = read_u32(p);
  return v <= 0x7FFFFFFFu ? static_cast<int32_t>(v)
                          : static_cast<int32_t>(static_cast<int64_t>(v) - 0x100000000LL);
}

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
  uint32_t header_size = read_u32(info);
  if (header_size < kMinInfoHeaderSize || header_size > info_bytes) return false;
  int64_t width = read_i32(info + 4);
  int64_t raw_height = read_i32(info + 8);
  int64_t height = raw_height < 0 ? -raw_height : raw_height;
  uint32_t bits = read_u16(info + 14);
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

// One pixel: the key test, then R, G, B, A.
inline void put_pixel(uint8_t* dst, uint8_t r, uint8_t g, uint8_t b, bool keyed,
                      uint32_t key_bits) {
  const uint32_t color = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 |
                         static_cast<uint32_t>(b) << 16;
  if (keyed && color == key_bits) {
    dst[0] = dst[1] = dst[2] = dst[3] = 0;
  } else {
    dst[0] = r;
    dst[1] = g;
    dst[2] = b;
    dst[3] = 255;
  }
}

void decode_rows(const BmpLayout& l, const uint8_t* data, int32_t key, uint8_t* rgba) {
  const bool keyed = key != kNoColorKey;
  const uint32_t key_bits = static_cast<uint32_t>(key);
  // Entries past the stored palette read opaque black.
  uint8_t palette[256][3] = {};
  for (uint32_t i = 0; i < l.palette_entries; ++i) {
    palette[i][0] = l.palette[i * 4 + 2];
    palette[i][1] = l.palette[i * 4 + 1];
    palette[i][2] = l.palette[i * 4 + 0];
  }
  const uint32_t step = l.bits / 8;
  for (int32_t i = 0; i < l.height; ++i) {
    const int64_t file_row = l.top_down ? i : l.height - 1 - i;
    const uint8_t* src = data + static_cast<uint64_t>(file_row) * l.row_size;
    uint8_t* dst = rgba + static_cast<uint64_t>(i) * static_cast<uint64_t>(l.width) * 4;
    if (step == 1) {
      for (int32_t x = 0; x < l.width; ++x, dst += 4) {
        const uint8_t* e = palette[src[x]];
        put_pixel(dst, e[0], e[1], e[2], keyed, key_bits);
      }
    } else {
      for (int32_t x = 0; x < l.width; ++x, dst += 4, src += step) {
        put_pixel(dst, src[2], src[1], src[0], keyed, key_bits);
      }
    }
  }
}

}  // namespace

void RgbaImage::Clear() {
  delete[] rgba;
  rgba = nullptr;
  width = 0;
  height = 0;
}

int RgbaImage::LoadBmp(const char* name, int32_t key) {
  FILE* f = name != nullptr ? fopen_case(name, "rb") : nullptr;
  uint8_t* info = nullptr;
  uint8_t* data = nullptr;
  uint8_t* pixels = nullptr;
  BmpLayout layout{};
  bool ok = false;
  do {
    if (f == nullptr) break;
    uint8_t header[kFileHeaderSize];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) break;
    if (read_u16(header) != 0x4D42) break;
    uint32_t data_offset = read_u32(header + 10);
    if (data_offset < kFileHeaderSize + kMinInfoHeaderSize) break;
    uint32_t info_bytes = data_offset - kFileHeaderSize;
    int64_t left = bytes_left(f);
    if (left < 0 || static_cast<uint64_t>(left) < info_bytes) break;
    info = new (std::nothrow) uint8_t[info_bytes];
    if (info == nullptr || std::fread(info, 1, info_bytes, f) != info_bytes) break;
    if (!parse_info(info, info_bytes, &layout)) break;
    uint64_t data_bytes = layout.row_size * static_cast<uint64_t>(layout.height);
    if (static_cast<uint64_t>(left) - info_bytes < data_bytes) break;
    data = new (std::nothrow) uint8_t[data_bytes];
    if (data == nullptr || std::fread(data, 1, data_bytes, f) != data_bytes) break;
    pixels = new (std::nothrow)
        uint8_t[static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.height) * 4];
    if (pixels == nullptr) break;
    ok = true;
  } while (false);
  if (f != nullptr) std::fclose(f);

  Clear();
  if (ok) {
    decode_rows(layout, data, key, pixels);
    width = layout.width;
    height = layout.height;
    rgba = pixels;
  } else {
    delete[] pixels;
  }
  delete[] info;
  delete[] data;
  return ok ? 1 : 0;
}

// SpriteSurface::SaveBmp: the surface as an uncompressed 24-bit BMP file, rows bottom-up and
// padded to 4 bytes, RGB565 widened by shifting (the low bits of each component are 0).
#include <cstdio>
#include <cstring>
#include <new>

#include "gfx2d/sprite_surface.h"
#include "runtime/core/byte_order.h"
#include "runtime/files/fopen_case.h"

int SpriteSurface::SaveBmp(const char* name) const {
  if (name == nullptr) return 0;
  // A surface without pixels has nothing to write.
  if (pixels == nullptr || width <= 0 || height <= 0) return 0;
  const uint64_t row_size = (static_cast<uint64_t>(width) * 3 + 3) & ~3ull;
  const uint64_t data_size = row_size * static_cast<uint64_t>(height);
  if (54 + data_size > 0xFFFFFFFFull) return 0;
  uint8_t* row = new (std::nothrow) uint8_t[row_size];
  if (row == nullptr) return 0;

  FILE* f = fopen_case(name, "wb");
  if (f == nullptr) f = std::fopen(name, "wbe");
  if (f == nullptr) {
    std::printf("can't write to file: %s\n", name);
    std::printf("can't open out file %s\n", name);
    delete[] row;
    return 0;
  }
  uint8_t header[54] = {};
  header[0] = 'B';
  header[1] = 'M';
  write_u32_le(header + 2, static_cast<uint32_t>(54 + data_size));
  write_u32_le(header + 10, 54);
  write_u32_le(header + 14, 40);
  write_u32_le(header + 18, static_cast<uint32_t>(width));
  write_u32_le(header + 22, static_cast<uint32_t>(height));
  write_u16_le(header + 26, 1);
  write_u16_le(header + 28, 24);
  write_u32_le(header + 38, 10000);
  write_u32_le(header + 42, 10000);
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;

  std::memset(row, 0, static_cast<size_t>(row_size));
  for (int32_t k = 0; ok && k < height; ++k) {
    const uint16_t* src =
        pixels + static_cast<uint64_t>(height - 1 - k) * static_cast<uint64_t>(width);
    uint8_t* dst = row;
    for (int32_t x = 0; x < width; ++x, dst += 3) {
      const uint16_t p = src[x];
      dst[0] = static_cast<uint8_t>((p & 0x1F) << 3);
      dst[1] = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
      dst[2] = static_cast<uint8_t>((p >> 11) << 3);
    }
    ok = std::fwrite(row, 1, static_cast<size_t>(row_size), f) == row_size;
  }
  delete[] row;
  // A short write (a full disk) is a failure, not a saved picture.
  if (std::fclose(f) != 0) ok = false;
  return ok ? 1 : 0;
}

// The PNG reader and writer on libpng, and RgbaImage::LoadPng on top of the reader.
//
// libpng reports errors by a long jump back into the function that armed it; the jump is armed
// around every libpng call that can fail, so a corrupt file closes the reader and reports 0.
#include "gfx2d/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "gfx2d/rgba_image.h"
#include "runtime/files/fopen_case.h"

namespace {

// The open reader.
FILE* png_reader_file = nullptr;
// Shared by open_png_file, read_png_rows and close_png_file; both are non-null only between a
// successful open and the next close, and read_png_rows treats a null reader as nothing open.
png_structp png_reader = nullptr;
png_infop png_reader_info = nullptr;

}  // namespace

// The info structure is handed to libpng only when it exists, and every pointer is reset
// afterwards, so a second call, or a call with nothing open, does nothing.
void close_png_file() {
  if (png_reader != nullptr) {
    png_destroy_read_struct(&png_reader, png_reader_info != nullptr ? &png_reader_info : nullptr,
                            nullptr);
  }
  png_reader = nullptr;
  png_reader_info = nullptr;
  if (png_reader_file != nullptr) std::fclose(png_reader_file);
  png_reader_file = nullptr;
}

// Any earlier reader is closed first, so at most one file is ever open.
int open_png_file(const char* name, int32_t* width, int32_t* height, size_t* row_bytes,
                  int32_t* channels) {
  close_png_file();
  if (name == nullptr) return 0;
  // Only a regular file is read; no open waits (a FIFO without a writer does not block).
  png_reader_file = keep_if_regular(fopen_no_wait(name, "rb"));
  if (png_reader_file == nullptr) return 0;
  png_reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png_reader == nullptr) {
    close_png_file();
    return 0;
  }
  png_reader_info = png_create_info_struct(png_reader);
  if (png_reader_info == nullptr) {
    close_png_file();
    return 0;
  }
  // The error jump is armed only after both structures exist and before the first libpng call that
  // can fail; a corrupt header lands here, closes everything and reports 0.
  if (setjmp(png_jmpbuf(png_reader))) {
    close_png_file();
    return 0;
  }
  // A header wider or taller than kImageMaxSide makes libpng raise an error, which comes back
  // through the jump above.
  png_set_user_limits(png_reader, kImageMaxSide, kImageMaxSide);
  png_init_io(png_reader, png_reader_file);
  png_read_info(png_reader, png_reader_info);

  int color_type = png_get_color_type(png_reader, png_reader_info);
  int depth = png_get_bit_depth(png_reader, png_reader_info);
  // These requests change only the decoded rows: a palette image becomes RGB, gray below 8 bits
  // becomes 8-bit, a tRNS chunk adds an alpha channel and 16-bit samples become 8-bit. For
  // example, a palette image with tRNS decodes to 4 channels.
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_expand(png_reader);
  if (color_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png_reader);
  if (png_get_valid(png_reader, png_reader_info, PNG_INFO_tRNS)) png_set_expand(png_reader);
  if (depth == 16) png_set_strip_16(png_reader);
  if (depth < 8) png_set_packing(png_reader);
  // After this call the channel count, depth and type read below describe the transformed rows
  // rather than the file.
  png_read_update_info(png_reader, png_reader_info);

  int n = png_get_channels(png_reader, png_reader_info);
  int new_depth = png_get_bit_depth(png_reader, png_reader_info);
  int new_type = png_get_color_type(png_reader, png_reader_info);
  png_uint_32 w = png_get_image_width(png_reader, png_reader_info);
  png_uint_32 h = png_get_image_height(png_reader, png_reader_info);
  // Gray with alpha decodes to 2 channels and is refused here.
  if (n != 1 && n != 3 && n != 4) {
    close_png_file();
    return 0;
  }
  if (new_depth != 8) {
    std::printf("File %s has bit depth %d.\n", name, new_depth);
    std::puts("Only bit depth of 8 is supported.");
    close_png_file();
    return 0;
  }
  if (new_type != PNG_COLOR_TYPE_GRAY && new_type != PNG_COLOR_TYPE_RGB &&
      new_type != PNG_COLOR_TYPE_RGB_ALPHA) {
    std::printf("File %s has unsupported color type.\n", name);
    std::puts("Types GRAY, RGB and RGB_ALPHA are supported.");
    close_png_file();
    return 0;
  }
  // The product is taken in 64 bits, so two large 32-bit sides cannot wrap to a small pixel count
  // that passes the limit.
  if (h == 0 || w == 0 || static_cast<uint64_t>(w) * h > static_cast<uint64_t>(kImageMaxPixels)) {
    close_png_file();
    return 0;
  }
  size_t bytes = png_get_rowbytes(png_reader, png_reader_info);
  // The conversion in LoadPng reads w × n bytes from each row, so a shorter row is refused.
  if (bytes < static_cast<size_t>(w) * static_cast<size_t>(n)) {
    close_png_file();
    return 0;
  }
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  *row_bytes = bytes;
  *channels = n;
  return 1;
}

// Precondition: a successful open_png_file; rows must hold one pointer per image row and buffer
// must hold height × row bytes.
int read_png_rows(uint8_t* buffer, uint8_t** rows) {
  if (png_reader == nullptr) return 0;
  png_uint_32 h = png_get_image_height(png_reader, png_reader_info);
  size_t bytes = png_get_rowbytes(png_reader, png_reader_info);
  for (png_uint_32 i = 0; i < h; ++i) rows[i] = buffer + static_cast<size_t>(i) * bytes;
  // The jump is armed again because the one armed in open_png_file ended when that function
  // returned.
  if (setjmp(png_jmpbuf(png_reader))) {
    close_png_file();
    return 0;
  }
  png_read_image(png_reader, rows);
  return 1;
}

namespace {

// The part of write_png_rgba that libpng may leave by its error jump; the structures and the
// file are released by the caller either way.
bool write_png_image(png_structp png, png_infop info, FILE* f, png_bytep* rows,
                     png_colorp palette_buffer_slot[1], const uint32_t* pixels, int32_t width,
                     int32_t height) {
  // Any libpng error after this point returns false; the caller still frees the palette through
  // palette_buffer_slot, which is filled as soon as the palette is allocated.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // 1,024 zeroed bytes cover the 256 three-byte palette entries passed to png_set_PLTE.
  png_colorp palette = static_cast<png_colorp>(png_malloc(png, 1024));
  palette_buffer_slot[0] = palette;
  std::memset(palette, 0, 1024);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  png_set_packing(png);
  png_color_16 background{};
  background.red = 255;
  background.green = 255;
  background.blue = 255;
  png_set_bKGD(png, info, &background);
  // The pixels sit in memory as B, G, R, A; this swap writes them to the file as R, G, B, A.
  png_set_bgr(png);
  // The row pointers point straight into the caller's pixels, width × 4 bytes apart, so no pixel
  // data is copied.
  for (int32_t y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels)) +
              static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
  }
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

int write_png_rgba(const char* name, const uint32_t* pixels, int32_t width, int32_t height) {
  if (name == nullptr || pixels == nullptr || width <= 0 || height <= 0) return 0;
  FILE* f = std::fopen(name, "wbe");
  if (f == nullptr) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  png_bytep* rows = new (std::nothrow) png_bytep[static_cast<size_t>(height)];
  if (png == nullptr || info == nullptr || rows == nullptr) {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    delete[] rows;
    std::fclose(f);
    return 0;
  }
  png_colorp palette[1] = {nullptr};
  bool ok = write_png_image(png, info, f, rows, palette, pixels, width, height);
  // The palette is freed through png before png_destroy_write_struct releases png.
  if (palette[0] != nullptr) png_free(png, palette[0]);
  png_destroy_write_struct(&png, &info);
  delete[] rows;
  // A failing close, such as a flush that cannot complete, turns a written image into 0.
  if (std::fclose(f) != 0) ok = false;
  return ok ? 1 : 0;
}

int RgbaImage::LoadPng(const char* name, int32_t key) {
  int32_t w = 0, h = 0, channels = 0;
  size_t row_bytes = 0;
  if (open_png_file(name, &w, &h, &row_bytes, &channels) == 0) {
    Clear();
    return 0;
  }
  uint8_t** rows = new (std::nothrow) uint8_t*[static_cast<size_t>(h)];
  uint8_t* buffer = new (std::nothrow) uint8_t[row_bytes * static_cast<size_t>(h) + 72];
  // The trailing () zero-fills the pixels, so a keyed pixel that is skipped stays (0, 0, 0, 0).
  std::unique_ptr<uint8_t[]> pixels(
      new (std::nothrow) uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h) * 4]());
  bool ok =
      rows != nullptr && buffer != nullptr && pixels != nullptr && read_png_rows(buffer, rows) == 1;
  // After a failed read the reader is already closed, and this second close does nothing.
  close_png_file();
  // The old image is dropped in every case, so a failed load leaves the image empty.
  Clear();
  if (ok) {
    const uint32_t key_bits = static_cast<uint32_t>(key);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = buffer + static_cast<size_t>(y) * row_bytes;
      uint8_t* dst = pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
      for (int32_t x = 0; x < w; ++x, dst += 4) {
        if (channels == 4) {
          // An RGBA source keeps its own alpha; the colour key is not applied.
          std::memcpy(dst, src + static_cast<size_t>(x) * 4, 4);
        } else if (channels == 3) {
          const uint8_t* p = src + static_cast<size_t>(x) * 3;
          // Packed as R | G << 8 | B << 16, which is the key's 0xBBGGRR form: R = 0xFF, G = 0, B =
          // 0x80 gives 0x8000FF and matches the key 0x8000FF.
          uint32_t color = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                           static_cast<uint32_t>(p[2]) << 16;
          if (key != kNoColorKey && color == key_bits) continue;  // stays (0, 0, 0, 0)
          dst[0] = p[0];
          dst[1] = p[1];
          dst[2] = p[2];
          dst[3] = 255;
        } else {
          // Gray is copied to R, G and B and made opaque; the key is not applied.
          dst[0] = dst[1] = dst[2] = src[x];
          dst[3] = 255;
        }
      }
    }
    // The size and pixels change only on success, so they always describe the same image.
    width = w;
    height = h;
    rgba = std::move(pixels);
  }
  delete[] rows;
  delete[] buffer;
  return ok ? 1 : 0;
}

// GP2X_SCREENSHOT: at every scan-out change the model writes the frame now shown as a 320 x 240
// 8-bit RGB PNG (RGB565 widened by bit replication), to a temporary file in the same folder that
// is then renamed over the target, so a reader never sees a half-written picture.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/host_model.h"
#include "platform/host/model_state.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

uint8_t rgb_rows[kHeight][kWidth * 3];
png_bytep row_pointers[kHeight];

void widen_frame(const uint8_t* frame) {
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) {
      uint16_t c;
      std::memcpy(&c, frame + (size_t(y) * kWidth + size_t(x)) * 2, 2);
      uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
      uint8_t* out = &rgb_rows[y][x * 3];
      out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
      out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
      out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
    row_pointers[y] = rgb_rows[y];
  }
}

// Writes rgb_rows as a PNG to `file`; false on any libpng error.
bool encode(FILE* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Written at every flip: the fastest compression keeps the cost per frame small.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, row_pointers);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void report_once(HostModel& model, const char* what, const std::string& path) {
  if (!model.reported_screenshot) {
    model.reported_screenshot = true;
    std::fprintf(stderr, "gp2x host model: GP2X_SCREENSHOT: %s \"%s\"; no screenshot written\n",
                 what, path.c_str());
  }
}

}  // namespace

void host_write_screenshot() {
  HostModel& model = host_model();
  const std::string& path = model.config.screenshot;
  if (path.empty()) {
    return;
  }
  const uint8_t* frame = host_model_memory(model.shown_address, kFrameBufferSize);
  if (frame == nullptr) {
    report_once(model, "the shown frame lies outside upper memory for", path);
    return;
  }
  widen_frame(frame);
  std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
  FILE* file = std::fopen(temporary.c_str(), "wbe");
  if (file == nullptr) {
    report_once(model, "cannot create a file beside", path);
    return;
  }
  bool written = encode(file);
  written = (std::fflush(file) == 0) && written;
  written = (std::fclose(file) == 0) && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    report_once(model, "cannot write", path);
    return;
  }
  model.counters.screenshots++;
}

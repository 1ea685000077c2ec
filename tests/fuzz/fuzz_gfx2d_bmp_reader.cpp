// Fuzzes the BMP reader over arbitrary file bytes: it must never crash or read out of bounds,
// and an accepted image must have a size within the reader's limits.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx2d/rgba_image.h"

namespace {

std::string image_path;

void remove_image_file() { std::remove(image_path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
  }
  image_path = "/tmp/zt_fuzz_bmp_" + std::to_string(getpid()) + ".bmp";
  std::atexit(remove_image_file);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(image_path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  RgbaImage image;
  // The key of sprites, then none, so that both pixel roads run.
  const int32_t key = size > 0 && (data[size - 1] & 1) ? 0x8000FF : kNoColorKey;
  if (image.LoadBmp(image_path.c_str(), key) == 1) {
    if (image.width < 1 || image.height < 1 || image.width > kImageMaxSide ||
        image.height > kImageMaxSide || image.rgba == nullptr) {
      std::abort();
    }
    // Touch the last byte so that a short allocation shows.
    volatile uint8_t last = image.rgba[static_cast<size_t>(image.width) * image.height * 4 - 1];
    (void)last;
  } else if (image.rgba != nullptr || image.width != 0 || image.height != 0) {
    std::abort();
  }
  image.Clear();
  return 0;
}

// Fuzzes the BMP reader over arbitrary file bytes: it must never crash or read out of bounds,
// and an accepted image must have a size within the reader's limits.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx2d/rgba_image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::silence_stdout();
  fuzz_support::set_input_file("/tmp/zt_fuzz_bmp_", ".bmp");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_support::write_input_file(data, size)) return 0;
  RgbaImage image;
  // The key of sprites, then none, so that both pixel roads run.
  const int32_t key = size > 0 && (data[size - 1] & 1) ? 0x8000FF : kNoColorKey;
  if (image.LoadBmp(fuzz_support::input_path().c_str(), key) == 1) {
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

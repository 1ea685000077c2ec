// Fuzzes the BMP reader over arbitrary file bytes: it must never crash or read out of bounds,
// and an accepted image must have a size within the reader's limits.

#include <cstdint>

#include "gfx2d/rgba_image.h"
#include "tests/fuzz/fuzz_image_check.h"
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
  const int result = image.LoadBmp(fuzz_support::input_path().c_str(), key);
  fuzz_support::check_loaded_image(image, result);
  return 0;
}

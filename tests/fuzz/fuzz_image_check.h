// The check both image-reader fuzzers make after a load: an accepted image has a size within
// the readers' limits and all of its bytes, a refused one is empty. Any breach aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gfx2d/rgba_image.h"

namespace fuzz_support {

// Aborts unless `image` is what a load that answered `result` may leave.
inline void check_loaded_image(const RgbaImage& image, int result) {
  if (result == 1) {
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
}

}  // namespace fuzz_support

// The built-in 5 x 6 font as the tests expect it, kept apart from the code under test: the
// glyph words copied from the font table, and the 128 x 64 font picture built from them.
#pragma once

#include <cstdint>
#include <vector>

// The font's words, copied here so that the expected picture does not come from the code
// under test.
constexpr uint32_t kReferenceFontWords[96] = {
    0x00000000, 0x08021080, 0x00002940, 0x15F57D40, 0x08E619C4, 0x14222140, 0x0ED114E0, 0x00001080,
    0x08210880, 0x04421040, 0x09575480, 0x08471080, 0x04400000, 0x00070000, 0x08000000, 0x04222100,
    0x00E5294E, 0x004210C4, 0x00E1390E, 0x00E4390E, 0x0084394A, 0x00E4384E, 0x00E5384E, 0x0042210E,
    0x00E5394E, 0x00E4394E, 0x00020080, 0x00220080, 0x00820888, 0x000701C0, 0x00222082, 0x0040310E,
    0x00E0B526, 0x00A5394E, 0x00E5194E, 0x00E5094E, 0x00E52946, 0x00E1384E, 0x0021384E, 0x00E5284E,
    0x00A5394A, 0x00E2108E, 0x00E5210C, 0x00A5194A, 0x00E10842, 0x015AD6BF, 0x00A5294E, 0x00E5294E,
    0x0021394E, 0x00F294A7, 0x00A5194E, 0x00E4384E, 0x0042108E, 0x00E5294A, 0x0045294A, 0x01FAD6B5,
    0x00A5114A, 0x0042394A, 0x00E1110E, 0x00610846, 0x01041041, 0x00621086, 0x00000144, 0x00E00000,
    0x00000082, 0x00E53000, 0x00E53842, 0x00E13800, 0x00E53908, 0x08273800, 0x00423888, 0x08873800,
    0x00A51842, 0x00421004, 0x04421004, 0x00A32842, 0x00421084, 0x015ABC00, 0x00A51800, 0x00E53800,
    0x04E51800, 0x10E53000, 0x00253800, 0x00E409C0, 0x00C23884, 0x00C52800, 0x00452800, 0x00EAD400,
    0x00A22800, 0x1C872800, 0x00E121C0, 0x00821888, 0x00421084, 0x00223082, 0x0002A800, 0x3F18C63F,
};

// A pixel of the font picture: transparent, the white glyph, or its near-black outline.
enum FontPixel { kClear, kWhite, kOutline };

// The expected 128 x 64 font picture: a white mask from the words, then outlines around it
// inside each 8 x 8 cell (the eighth column excluded).
inline std::vector<FontPixel> expected_font() {
  std::vector<FontPixel> img(128 * 64, kClear);
  for (int code = 32; code < 128; ++code) {
    const int left = (code % 16) * 8, top = (code / 16) * 8;
    for (int bit = 0; bit < 30; ++bit) {
      if (kReferenceFontWords[code - 32] & (1u << bit)) {
        img[(top + 1 + bit / 5) * 128 + left + 1 + bit % 5] = kWhite;
      }
    }
    for (int y = top; y < top + 8; ++y) {
      for (int x = left; x < left + 7; ++x) {
        if (img[y * 128 + x] == kWhite) continue;
        const bool near = (x > left && img[y * 128 + x - 1] == kWhite) ||
                          (x < left + 7 && img[y * 128 + x + 1] == kWhite) ||
                          (y > top && img[(y - 1) * 128 + x] == kWhite) ||
                          (y < top + 7 && img[(y + 1) * 128 + x] == kWhite);
        if (near) img[y * 128 + x] = kOutline;
      }
    }
  }
  return img;
}

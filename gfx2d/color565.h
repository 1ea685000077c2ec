// Colour conversions between script colours (0xBBGGRR, red in the low byte) and the display's
// RGB565 (red in bits 11-15, green in 5-10, blue in 0-4).
#pragma once

#include <cstdint>

// The script colour that image loading turns transparent for sprites.
constexpr uint32_t kSpriteKeyColor = 0x8000FF;
// Its RGB565 form: the default colour key of every SpriteSurface.
constexpr uint16_t kDefaultColorKey = 0xF810;

// RGB565 of a script colour: the top 5, 6 and 5 bits of red, green and blue.
constexpr uint16_t color_to_rgb565(uint32_t color) {
  return static_cast<uint16_t>(((color >> 5) & 0x07E0u) | ((color >> 19) & 0x001Fu) |
                               ((color << 8) & 0xF800u));
}

// Script colour of an RGB565 value; the low bits of each component are 0.
constexpr uint32_t rgb565_to_color(uint16_t pixel) {
  return (static_cast<uint32_t>(pixel >> 11) << 3) |
         (static_cast<uint32_t>((pixel >> 5) & 0x3F) << 2) << 8 |
         (static_cast<uint32_t>(pixel & 0x1F) << 3) << 16;
}

static_assert(color_to_rgb565(kSpriteKeyColor) == kDefaultColorKey, "sprite key colour");
static_assert(rgb565_to_color(0xFFFF) == 0xF8FCF8, "white read back");

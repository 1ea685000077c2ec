// The arithmetic of the blend and add pixel writers, shared by the writers themselves and the
// rectangle loops that inline them; for the display's own files only. Components stay in place
// in the RGB565 word (red 0xF800, green 0x07E0, blue 0x001F); products are unsigned.
#pragma once

#include <cstdint>

namespace pixel_math {

constexpr uint32_t kRedMask = 0xF800u;
constexpr uint32_t kGreenMask = 0x07E0u;
constexpr uint32_t kBlueMask = 0x001Fu;

inline uint32_t blend_component(uint32_t src, uint32_t dst, uint32_t m, uint32_t src_weight,
                                uint32_t dst_weight) {
  return ((((src & m) * src_weight) >> 8) + (((dst & m) * dst_weight) >> 8)) & m;
}

inline uint32_t add_component(uint32_t src, uint32_t dst, uint32_t m, uint32_t a) {
  const uint32_t sum = (dst & m) + (((src & m) * a) >> 8);
  return sum > m ? m : (sum & m);
}

// colour over dst for an alpha mode a < 0: the source weighs -a / 256, dst (256 + a) / 256.
inline uint16_t blend(uint16_t colour, uint16_t dst, int32_t a) {
  const uint32_t sw = static_cast<uint32_t>(-a);
  const uint32_t dw = static_cast<uint32_t>(256 + a);
  return static_cast<uint16_t>(blend_component(colour, dst, kRedMask, sw, dw) |
                               blend_component(colour, dst, kGreenMask, sw, dw) |
                               blend_component(colour, dst, kBlueMask, sw, dw));
}

// dst plus colour x a / 256 for an alpha mode a > 0, saturating each component.
inline uint16_t add(uint16_t colour, uint16_t dst, int32_t a) {
  const uint32_t w = static_cast<uint32_t>(a);
  return static_cast<uint16_t>(add_component(colour, dst, kRedMask, w) |
                               add_component(colour, dst, kGreenMask, w) |
                               add_component(colour, dst, kBlueMask, w));
}

// blend with the colour's share worked out once, for many pixels of one colour. The red and green
// products are taken on the components themselves ((c << 11) x w >> 8 is c x w << 3, exactly),
// so every step fits 16 bits (the weights are 1..255); the figures are those of blend.
struct BlendRow {
  uint16_t red, green, blue, dst_weight;
  BlendRow(uint16_t colour, int32_t a)
      : red(static_cast<uint16_t>((colour >> 11) * static_cast<uint32_t>(-a))),
        green(static_cast<uint16_t>((((colour >> 5) & 63u) * static_cast<uint32_t>(-a)) >> 3)),
        blue(static_cast<uint16_t>(((colour & 31u) * static_cast<uint32_t>(-a)) >> 8)),
        dst_weight(static_cast<uint16_t>(256 + a)) {}
  uint16_t operator()(uint16_t dst) const {
    const uint16_t r = static_cast<uint16_t>(red + static_cast<uint16_t>((dst >> 11) * dst_weight));
    const uint16_t g = static_cast<uint16_t>(((dst >> 5) & 63u) * dst_weight);
    const uint16_t b = static_cast<uint16_t>((dst & 31u) * dst_weight);
    return static_cast<uint16_t>((static_cast<uint16_t>(r << 3) & kRedMask) |
                                 ((green + (g >> 3)) & kGreenMask) |
                                 ((blue + (b >> 8)) & kBlueMask));
  }
};

// add with the colour's share worked out once; the figures are those of add. Red is summed with
// 16-bit saturation: any sum past 0xF800 gives 0xF800 either way.
struct AddRow {
  uint16_t red, green, blue;
  AddRow(uint16_t colour, int32_t a)
      : red(static_cast<uint16_t>(((colour & kRedMask) * static_cast<uint32_t>(a)) >> 8)),
        green(static_cast<uint16_t>(((colour & kGreenMask) * static_cast<uint32_t>(a)) >> 8)),
        blue(static_cast<uint16_t>(((colour & kBlueMask) * static_cast<uint32_t>(a)) >> 8)) {}
  uint16_t operator()(uint16_t dst) const {
    const uint16_t dr = static_cast<uint16_t>(dst & kRedMask);
    uint16_t r = static_cast<uint16_t>(dr + red);
    if (r < dr) r = 0xFFFF;
    const uint16_t g = static_cast<uint16_t>((dst & kGreenMask) + green);
    const uint16_t b = static_cast<uint16_t>((dst & kBlueMask) + blue);
    return static_cast<uint16_t>((r > kRedMask ? kRedMask : (r & kRedMask)) |
                                 (g > kGreenMask ? kGreenMask : (g & kGreenMask)) |
                                 (b > kBlueMask ? kBlueMask : (b & kBlueMask)));
  }
};

}  // namespace pixel_math

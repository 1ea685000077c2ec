// SpriteSurface: an RGB565 picture in upper memory that the blitter copies straight into the
// back buffer. Sprites, screen surfaces and font glyphs are sprite surfaces.
//
// A surface is built from a decoded RgbaImage (transparent pixels become the colour key), drawn
// plain, keyed, in an alpha mode, scaled or rotated, tested for pixel-exact collision, grabbed
// from the screen, saved as a 24-bit BMP file and uploaded as a 256 x 256 GL texture.
#pragma once

#include <cstdint>

#include "gfx2d/color565.h"
#include "gfx2d/rgba_image.h"

// A rectangle of an image, inclusive corners.
struct ImageRect {
  int32_t x0, x1, y0, y1;
};

class SpriteSurface {
 public:
  // Empty: no texture, sizes 0, no buffers, key_blit 0, colour key 0xF810.
  SpriteSurface() = default;
  // Releases the buffers (the GL texture is not deleted).
  ~SpriteSurface();
  SpriteSurface(const SpriteSurface&) = delete;
  SpriteSurface& operator=(const SpriteSurface&) = delete;

  // Frees pixels and row flags and zeroes every field but color_key; the surface stays usable.
  void Release();
  // Deletes the GL texture when there is one and forgets its name.
  void FreeTexture();
  // Builds the surface from the image, or from rect of it (rect's x1 and y1 are clamped to the
  // image in the caller's record). "Out of memory" and an empty surface when upper memory is full.
  void FromRgba(const RgbaImage& image, ImageRect* rect = nullptr);
  // Reads the file as BMP and, failing that, as PNG, with the sprite key colour, then FromRgba.
  void Load(const char* name, ImageRect* rect = nullptr);

  // Draws with the top-left corner at (x, y) in viewport coordinates: one blitter copy (keyed
  // when key_blit is set) in plain mode, pixel by pixel through pixel_write in an alpha mode.
  void Draw(int32_t x, int32_t y) const;
  // Draws stretched onto the rectangle between the two corners (right and bottom exclusive).
  void DrawScaled(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  // Blitter copy to the back buffer at (0, 0), at most 320 x 240 pixels.
  void CopyToScreen() const;
  // 1 when this surface at (x, y) and other at (other_x, other_y) share a pixel that is not the
  // colour key in either, else 0.
  int Collides(int32_t x, int32_t y, const SpriteSurface& other, int32_t other_x,
               int32_t other_y) const;
  // Builds a copy rotated by angle degrees into target (1.42 x the larger side on each side).
  void RotoZoom(float angle, SpriteSurface* target) const;

  // Copies the back-buffer rectangle from (x1, y1), |x2 - x1| x |y2 - y1| pixels, viewport
  // coordinates; what lies outside the viewport becomes the colour key.
  void GrabFromScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Copies the whole back buffer.
  void GrabWholeScreen();
  // Deep copy of other's pixels, row flags and key_blit (not its colour key or texture).
  void CopyFrom(const SpriteSurface& other);
  // Mirrors the pixels about the main diagonal; width and height swap.
  void Transpose();
  // A 14 x 14 blue test picture with white diagonal strokes.
  void MakeTestImage();
  // Writes a 24-bit BMP file; 1 when written, 0 when it cannot be (messages on standard output).
  int SaveBmp(const char* name) const;
  // A new GL texture holding the surface resampled to 256 x 256 (flipped vertically), or 0.
  uint32_t UploadTexture();

  // GL texture name, 0 = none.
  uint32_t texture = 0;
  // Size in pixels; 0 when empty.
  int32_t width = 0;
  int32_t height = 0;
  // width x height RGB565 pixels, rows top first, in upper memory; null when empty.
  uint16_t* pixels = nullptr;
  // One byte per row in upper memory: 1 when the row holds the colour key.
  uint8_t* row_has_key = nullptr;
  // 1 when any pixel is the colour key: blitter draws use the keyed copy.
  uint8_t key_blit = 0;
  // The transparent RGB565 value.
  uint16_t color_key = kDefaultColorKey;
};

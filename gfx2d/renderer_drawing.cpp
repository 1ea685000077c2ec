// OpenGLRainbows: the sprite bank, the screen surfaces, the fonts, and pixels, lines and
// rectangles. Slot numbers outside the tables are ignored.
#include <GL/gl.h>

#include <cmath>
#include <initializer_list>

#include "display/gp2x_display.h"
#include "gfx2d/color565.h"
#include "gfx2d/opengl_rainbows.h"
#include "runtime/core/number.h"
#include "runtime/core/number_convert.h"

namespace {

bool sprite_slot_ok(int32_t slot) { return slot >= 0 && slot < kSpriteSlots; }
bool screen_ok(int32_t n) { return n >= 0 && n < kScreenSurfaces; }
bool font_ok(int32_t n) { return n >= 0 && n < kFontSlots; }

// Reads a file with the BMP reader and, failing that, the PNG reader.
bool read_image(RgbaImage* image, const char* name, int32_t key) {
  // The PNG reader is tried only when the BMP reader returns 0, so a file either reader accepts
  // loads.
  return image->LoadBmp(name, key) != 0 || image->LoadPng(name, key) != 0;
}

}  // namespace

// ---- Sprites ----

int OpenGLRainbows::LoadSprite(int32_t slot, const char* name, uint32_t key) {
  if (!sprite_slot_ok(slot)) return 0;
  // Clearing first means a failed load leaves the slot empty, with sizes -1 and no textures,
  // rather than holding the old picture.
  ClearSprite(slot);
  RgbaImage image;
  if (!read_image(&image, name, static_cast<int32_t>(key))) return 0;
  if (image.rgba == nullptr || image.width <= 0 || image.height <= 0) return 0;
  sprites[slot].FromRgba(image);
  if (sprites[slot].pixels == nullptr) return 0;  // out of upper memory: the slot stays empty
  // Image and sprite sizes both take the converted surface's sizes here, while GrabSprite takes
  // them from the requested rectangle.
  image_widths[slot] = sprite_widths[slot] = sprites[slot].width;
  image_heights[slot] = sprite_heights[slot] = sprites[slot].height;
  return 1;
}

namespace {

// Deletes the slot's GL texture names (only once GL is ready) and sets them to 0.
void delete_slot_textures(OpenGLRainbows& r, int32_t slot) {
  if (!r.gl_ready) return;
  for (int32_t* name : {&r.texture_names[slot].first, &r.texture_names[slot].second}) {
    if (*name != 0) {
      // The names are kept as int32 and are turned back into GL's unsigned names for the delete.
      const unsigned int handle = static_cast<unsigned int>(*name);
      glDeleteTextures(1, &handle);
    }
    *name = 0;
  }
}

}  // namespace

void OpenGLRainbows::ClearSprite(int32_t slot) {
  if (!sprite_slot_ok(slot)) return;
  delete_slot_textures(*this, slot);
  // A size of -1 marks a slot without an image, and AddPolygonVertex then leaves the texture
  // positions at 0.
  image_widths[slot] = -1;
  image_heights[slot] = -1;
  sprite_widths[slot] = 0;
  sprite_heights[slot] = 0;
  sprites[slot].Release();
}

void OpenGLRainbows::ClearAllSprites() {
  // A block that none of the slot tables has made holds empty slots only, which ClearSprite
  // would leave as they are: it is passed over rather than made.
  for (int32_t b = 0; b < kSpriteSlots / kSpriteBlockSlots; ++b) {
    if (!texture_names.BlockMade(b) && !image_widths.BlockMade(b) && !image_heights.BlockMade(b) &&
        !sprite_widths.BlockMade(b) && !sprite_heights.BlockMade(b) && !sprites.BlockMade(b)) {
      continue;
    }
    for (int32_t i = b * kSpriteBlockSlots; i < (b + 1) * kSpriteBlockSlots; ++i) ClearSprite(i);
  }
  // Screen surfaces are released with the sprites, but fonts are left as they are.
  for (SpriteSurface& screen : screens) screen.Release();
}

void OpenGLRainbows::DrawSprite(int32_t slot, float x, float y) {
  if (!sprite_slot_ok(slot)) return;
  sprites[slot].Draw(to_int32(x), to_int32(y));
}

void OpenGLRainbows::DrawSpriteStretched(int32_t slot, float x, float y, float width,
                                         float height) {
  if (!sprite_slot_ok(slot)) return;
  // DrawScaled orders the corners, so a negative size draws to the other side: x 10 and width -4
  // cover columns 6 to 10.
  sprites[slot].DrawScaled(to_int32(x), to_int32(y), to_int32(x + width), to_int32(y + height));
}

void OpenGLRainbows::DrawSpriteRotoZoom(int32_t slot, float x, float y, float angle, float zoom) {
  if (!sprite_slot_ok(slot)) return;
  const SpriteSurface& s = sprites[slot];
  SpriteSurface r;
  s.RotoZoom(angle, &r);
  if (zoom == 1.0f) {
    // Zoom 1 centres the rotated surface on the original's place: a 32-wide sprite that rotates to
    // 46 wide at x 100 gets left 100 - 7 = 93, and 64 bits keep the subtraction from overflowing.
    const int64_t left = int64_t{to_int32(x)} - (int64_t{r.width} - s.width) / 2;
    const int64_t top = int64_t{to_int32(y)} - (int64_t{r.height} - s.height) / 2;
    r.Draw(saturate_to_int32(left), saturate_to_int32(top));
    return;
  }
  const float rw = static_cast<float>(r.width), rh = static_cast<float>(r.height);
  const float sw = static_cast<float>(s.width), sh = static_cast<float>(s.height);
  // The absolute value keeps the drawn size positive for a negative zoom.
  const float w = std::fabs(zoom * rw);
  const float h = std::fabs(zoom * rh);
  const float fx = x - (w - rw) / 2.0f;
  const float fy = y - (h - rh) / 2.0f;
  // With zoom 2, a 32-wide sprite that rotates to 46 wide and x 100, this gives w 92, fx 77, left
  // 77 - 28 = 49 and right 77 + 92 = 169.
  const int32_t left = to_int32(fx - zoom * (rw - sw));
  const int32_t top = to_int32(fy - zoom * (rh - sh));
  const int64_t right = int64_t{to_int32(fx)} + to_int32(w);
  const int64_t bottom = int64_t{to_int32(fy)} + to_int32(h);
  r.DrawScaled(left, top, saturate_to_int32(right), saturate_to_int32(bottom));
}

int OpenGLRainbows::SpriteCollision(int32_t slot1, int32_t slot2, int32_t x1, int32_t y1,
                                    int32_t x2, int32_t y2) {
  if (!sprite_slot_ok(slot1) || !sprite_slot_ok(slot2)) return 0;
  // The result is 1 as soon as one overlapping pixel is opaque in both surfaces, with each
  // surface's own colour key counted as see-through.
  return sprites[slot1].Collides(x1, y1, sprites[slot2], x2, y2);
}

void OpenGLRainbows::GrabSprite(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!sprite_slot_ok(slot)) return;
  // The slot's textures show the picture being replaced: the next bind uploads the new one.
  delete_slot_textures(*this, slot);
  // The far corner is summed in 64 bits and saturated, so x + width cannot wrap around.
  sprites[slot].GrabFromScreen(x, y, saturate_to_int32(int64_t{x} + width),
                               saturate_to_int32(int64_t{y} + height));
  // The sizes record the requested rectangle, whatever the grab allocated.
  image_widths[slot] = sprite_widths[slot] = width;
  image_heights[slot] = sprite_heights[slot] = height;
}

// Both outputs are always written, and a slot outside the table reports 0 x 0.
void OpenGLRainbows::GetSpriteSize(int32_t slot, int32_t* width, int32_t* height) const {
  *width = sprite_slot_ok(slot) ? sprites[slot].width : 0;
  *height = sprite_slot_ok(slot) ? sprites[slot].height : 0;
}

int OpenGLRainbows::SaveSpriteBmp(int32_t slot, const char* name) {
  if (!sprite_slot_ok(slot)) return 0;
  return sprites[slot].SaveBmp(name);
}

// ---- Screen surfaces ----

int OpenGLRainbows::LoadScreenSurface(int32_t n, const char* name) {
  if (!screen_ok(n)) return 0;
  RgbaImage image;
  // Screen surfaces load without a key colour, so every decoded pixel is kept.
  if (!read_image(&image, name, kNoColorKey)) return 0;
  screens[n].FromRgba(image);
  // The result is 1 only when the conversion produced pixels.
  return screens[n].pixels != nullptr ? 1 : 0;
}

void OpenGLRainbows::DrawScreenSurface(int32_t n) {
  if (screen_ok(n)) screens[n].Draw(0, 0);
}

void OpenGLRainbows::GrabScreenSurface(int32_t n) {
  if (!screen_ok(n)) return;
  // GrabFromScreen fills whatever lies outside the viewport with the colour key.
  screens[n].GrabFromScreen(0, 0, display.width(), display.height());
}

void OpenGLRainbows::ClearScreenSurface(int32_t n) {
  if (screen_ok(n)) screens[n].Release();
}

int OpenGLRainbows::SaveScreenBmp(const char* name) {
  SpriteSurface shot;
  // The shot is a temporary surface that lives only long enough to be written out.
  shot.GrabFromScreen(0, 0, display.width(), display.height());
  return shot.SaveBmp(name);
}

// ---- Fonts ----

int OpenGLRainbows::LoadFont(int32_t n, const char* name) {
  if (!font_ok(n)) return 0;
  return fonts[n].Load(name);
}

void OpenGLRainbows::LoadBuiltinFont(int32_t n) {
  if (!font_ok(n)) return;
  RgbaImage image;
  image.MakeBuiltinFont();
  fonts[n].FromImage(image);
}

void OpenGLRainbows::PrintText(int32_t n, const char* text, float x, float y) {
  if (font_ok(n)) fonts[n].Print(text, to_int32(x), to_int32(y));
}

void OpenGLRainbows::GetFontSize(int32_t n, int32_t* width, int32_t* height) const {
  *width = font_ok(n) ? fonts[n].glyph_width : 0;
  *height = font_ok(n) ? fonts[n].glyph_height : 0;
}

// ---- Pixels, lines, rectangles ----

void OpenGLRainbows::SetPixel(float x, float y, uint32_t color) {
  // The viewport offset is added before the bounds test, so the test is against the whole display:
  // with viewport_x 10, x -3 writes display column 7.
  const int64_t px = int64_t{to_int32(x)} + display.viewport_x();
  const int64_t py = int64_t{to_int32(y)} + display.viewport_y();
  if (display.back_buffer() == nullptr || px < 0 || py < 0 || px >= display.width() ||
      py >= display.height()) {
    return;
  }
  // The back buffer is row-major with the display width as its stride.
  display.WritePixel(display.back_buffer() + py * display.width() + px, color_to_rgb565(color));
}

uint32_t OpenGLRainbows::GetPixel(int32_t x, int32_t y) const {
  // The display answers 0 off the screen, which reads back as 0.
  return rgb565_to_color(display.GetPixel(x, y));
}

void OpenGLRainbows::DrawLine(float x1, float y1, float x2, float y2, uint32_t color) {
  display.DrawLine(to_int32(x1), to_int32(y1), to_int32(x2), to_int32(y2), color_to_rgb565(color));
}

void OpenGLRainbows::FillRect(float x1, float y1, float x2, float y2, uint32_t color) {
  // The corners are inclusive, so the sizes add 1: x1 2 and x2 5 fill 4 columns.
  display.FillRect(to_int32(x1), to_int32(y1), to_int32(x2 - x1 + 1.0f), to_int32(y2 - y1 + 1.0f),
                   color_to_rgb565(color));
}

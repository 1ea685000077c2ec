// The 2D drawing commands: screen, alpha mode, viewport, sprites, pixels, lines and rectangles.
#include "gfx2d/commands_2d.h"

#include <algorithm>
#include <cmath>

#include "display/gp2x_display.h"
#include "gfx2d/commands_2d_convert.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/renderer_gl_bridge.h"
#include "gfx2d/scene_link.h"

// Both the background surface and the back buffer are cleared, so the screen is black until
// something is drawn again; without a renderer neither is touched.
void cmd_clear_screen() {
  if (renderer_2d == nullptr) return;
  renderer_2d->ClearScreenSurface(0);
  display.ClearBackBuffer();
}

void cmd_set_alpha_mode(double value) {
  if (renderer_2d == nullptr) return;
  // NaN is taken as 0: it would pass every comparison below and end up as the colour factor.
  const float v = std::isnan(value) ? 0.0f : double_to_float(value);
  float factor = 1.0f;
  if (v == 0.0f) {
    display.SetAlphaMode(0);
  } else {
    // Clamped to the display's range before it is narrowed to 16 bits.
    int32_t a = to_int32(v * 255.0f);
    a = std::min(255, std::max(-255, a));
    // A small nonzero value such as 0.001 gives 0.255, which truncates to 0 and would mean plain
    // drawing; forcing it to 1 (or -1 when negative) keeps the mode the sign asked for.
    if (v < 0.0f && a >= -1) a = -1;
    if (v > 0.0f && a < 1) a = 1;
    display.SetAlphaMode(static_cast<int16_t>(a));
    // The colour factor is |v| capped at 1: -0.4 gives 0.4 and 2.0 gives 1.0.
    factor = std::fabs(v);
    if (factor > 1.0f) factor = 1.0f;
  }
  // The factor goes to both the 2D renderer and the GL colour, so sprite drawing and polygon
  // drawing are tinted alike.
  renderer_2d->color_factor = factor;
  renderer_gl_color(factor);
}

void cmd_set_viewport(double x, double y, double w, double h) {
  if (renderer_2d == nullptr) return;
  // The 3D scene's frame flag is cleared before the viewport changes, as the header documents for
  // this command.
  scene_clear_frame_flag();
  renderer_2d->SetViewport(to_int32(x), to_int32(y), to_int32(w), to_int32(h));
}

void cmd_draw_sprite(double slot, double x, double y) {
  if (renderer_2d != nullptr) {
    renderer_2d->DrawSprite(to_int32(slot), double_to_float(x), double_to_float(y));
  }
}

void cmd_stretch_sprite(double slot, double x, double y, double width, double height) {
  if (renderer_2d == nullptr) return;
  renderer_2d->DrawSpriteStretched(to_int32(slot), double_to_float(x), double_to_float(y),
                                   double_to_float(width), double_to_float(height));
}

void cmd_rotate_sprite(double slot, double x, double y, double angle) {
  if (renderer_2d == nullptr) return;
  renderer_2d->DrawSpriteRotoZoom(to_int32(slot), double_to_float(x), double_to_float(y),
                                  double_to_float(angle), 1.0f);
}

void cmd_rotozoom_sprite(double slot, double x, double y, double angle, double zoom) {
  if (renderer_2d == nullptr) return;
  renderer_2d->DrawSpriteRotoZoom(to_int32(slot), double_to_float(x), double_to_float(y),
                                  double_to_float(angle), double_to_float(zoom));
}

void cmd_zoom_sprite(double slot, double x, double y, double fx, double fy) {
  if (renderer_2d == nullptr) return;
  const int32_t s = to_int32(slot);
  // The slot is checked here because the size arrays are indexed directly. The other sprite
  // commands hand the slot to the renderer unchecked.
  if (s < 0 || s >= kSpriteSlots) return;
  const double w = renderer_2d->sprite_widths[s];
  const double h = renderer_2d->sprite_heights[s];
  // The sizes are made absolute, so a negative factor scales without mirroring.
  const double zw = std::fabs(w * fx);
  const double zh = std::fabs(h * fy);
  // The position moves by half the growth, which keeps the centre fixed. For example, a 32-wide
  // sprite at fx = 2 becomes 64 wide and is drawn 16 pixels further left.
  renderer_2d->DrawSpriteStretched(s, double_to_float(x - (zw - w) / 2.0),
                                   double_to_float(y - (zh - h) / 2.0), double_to_float(zw),
                                   double_to_float(zh));
}

void cmd_grab_sprite(double slot, double x, double y, double width, double height) {
  if (renderer_2d == nullptr) return;
  renderer_2d->GrabSprite(to_int32(slot), to_int32(x), to_int32(y), to_int32(width),
                          to_int32(height));
}

void cmd_grab_background() {
  if (renderer_2d != nullptr) renderer_2d->GrabScreenSurface(0);
}

int32_t sprite_gl_texture(int32_t slot) {
  if (renderer_2d == nullptr || slot < 0 || slot >= kSpriteSlots) return 0;
  // Only the first texture name of the slot's pair is returned.
  return renderer_2d->texture_names[slot].first;
}

double cmd_sprite_collision(double slot1, double x1, double y1, double slot2, double x2,
                            double y2) {
  if (renderer_2d == nullptr) return 0.0;
  // The renderer takes both slots first and then the two positions. A nonzero result becomes 1.0.
  return truth(renderer_2d->SpriteCollision(to_int32(slot1), to_int32(slot2), to_int32(x1),
                                            to_int32(y1), to_int32(x2), to_int32(y2)) != 0);
}

void cmd_get_sprite_size(double slot, double& width, double& height) {
  int32_t w = 0, h = 0;
  // Both outputs stay 0 when there is no renderer.
  if (renderer_2d != nullptr) renderer_2d->GetSpriteSize(to_int32(slot), &w, &h);
  width = w;
  height = h;
}

void cmd_draw_line(double x1, double y1, double x2, double y2, double color) {
  if (renderer_2d == nullptr) return;
  renderer_2d->DrawLine(double_to_float(x1), double_to_float(y1), double_to_float(x2),
                        double_to_float(y2), to_uint32(color));
}

void cmd_set_pixel(double x, double y, double color) {
  if (renderer_2d != nullptr) {
    renderer_2d->SetPixel(double_to_float(x), double_to_float(y), to_uint32(color));
  }
}

double cmd_get_pixel(double x, double y) {
  if (renderer_2d == nullptr) return 0.0;
  return static_cast<double>(renderer_2d->GetPixel(to_int32(x), to_int32(y)));
}

void cmd_fill_rect(double x1, double y1, double x2, double y2, double color) {
  if (renderer_2d == nullptr) return;
  const float ax = double_to_float(x1), ay = double_to_float(y1), bx = double_to_float(x2),
              by = double_to_float(y2);
  // The corners are ordered before the call, so (10, 5) and (2, 8) become (2, 5) to (10, 8).
  renderer_2d->FillRect(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by),
                        to_uint32(color));
}

// The 3D commands that draw through the 2D renderer's GL bridge: a camera-facing sprite and
// text at a 3D point.
#include "engine3d/commands_3d.h"
#include "engine3d/commands_3d_convert.h"
#include "engine3d/rainbows3d.h"
#include "gfx2d/opengl_rainbows.h"
#include "runtime/core/number.h"

void cmd_draw_sprite_3d(double slot, double x, double y, double z, double size) {
  if (scene_3d == nullptr || renderer_2d == nullptr) return;
  const int32_t s = to_int32(slot);
  if (s < 0 || s > kLastSpriteSlot) return;
  // The billboard is drawn with counter-clockwise faces in front; the program's own cull mode
  // comes back afterwards.
  scene_3d->SetCullMode(-1);
  renderer_2d->DrawSpriteBillboard(s, double_to_float(x), double_to_float(y), double_to_float(z),
                                   double_to_float(size));
  scene_3d->SetCullMode(static_cast<int8_t>(sprite_cull_mode));
}

void cmd_print_3d(const RtString& text, double x, double y, double z, double size) {
  if (renderer_2d == nullptr) return;
  renderer_2d->DrawText3D(current_font, text.CStr(), double_to_float(x), double_to_float(y),
                          double_to_float(z), double_to_float(size));
}

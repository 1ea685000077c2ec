// The 2D commands that read or write files or text: sprite and font loads, backgrounds and
// the background fade, screen and sprite saves, the print commands and the font choice.
#include "display/gp2x_display.h"
#include "gfx2d/color565.h"
#include "gfx2d/commands_2d.h"
#include "gfx2d/commands_2d_convert.h"
#include "gfx2d/engine_link.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/renderer_clock.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/media_lookup.h"

namespace {

// Looks name up (plain file, then the media pack) and leaves the readable path in *path.
// False when nothing of that name is found.
bool resolve_command_file(const RtString& name, RtString* path) {
  *path = name;
  // The path starts as the given name and the lookup rewrites it in place to the file that can be
  // read.
  return resolve_media_name(path) == MediaLookup::kFound;
}

}  // namespace

void cmd_load_sprite(double slot, const RtString& name) {
  if (renderer_2d == nullptr) return;
  const int32_t s = to_int32(slot);
  // The slot is cleared before the lookup, so a name that is not found leaves the slot empty
  // instead of keeping the old sprite.
  renderer_2d->ClearSprite(s);
  RtString path;
  if (!resolve_command_file(name, &path)) return;
  // Pixels of the colour 0x8000FF become transparent.
  renderer_2d->LoadSprite(s, path.CStr(), kSpriteKeyColor);
}

void cmd_save_sprite_bmp(double slot, const RtString& name) {
  if (renderer_2d != nullptr) renderer_2d->SaveSpriteBmp(to_int32(slot), name.CStr());
}

void cmd_save_screen_bmp(const RtString& name) {
  if (renderer_2d != nullptr) renderer_2d->SaveScreenBmp(name.CStr());
}

void cmd_set_font(double n) { current_font = clamp_font(n); }

void cmd_load_font(double n, const RtString& name) {
  if (renderer_2d == nullptr) return;
  const int32_t f = clamp_font(n);
  // The font becomes current even when the load fails below.
  current_font = f;
  RtString path;
  // When the lookup fails or LoadFont returns 0, the font slot receives the built-in font instead.
  if (resolve_command_file(name, &path) && renderer_2d->LoadFont(f, path.CStr()) != 0) return;
  renderer_2d->LoadBuiltinFont(f);
}

void cmd_get_font_size(double& width, double& height) {
  int32_t w = 0, h = 0;
  if (renderer_2d != nullptr) renderer_2d->GetFontSize(current_font, &w, &h);
  width = w;
  height = h;
}

void cmd_print_text(const RtString& text, double x, double y) {
  if (renderer_2d == nullptr) return;
  renderer_2d->PrintText(current_font, text.CStr(), double_to_float(x), double_to_float(y));
}

void cmd_print_number(double number, double x, double y) {
  // The number is printed through its RtString text form.
  cmd_print_text(RtString::FromDouble(number), x, y);
}

void cmd_load_background(const RtString& name) {
  if (renderer_2d == nullptr) return;
  RtString path;
  // The background is drawn only when the file was found and loaded. Otherwise both the background
  // and the back buffer are cleared.
  if (resolve_command_file(name, &path) && renderer_2d->LoadScreenSurface(0, path.CStr()) != 0) {
    renderer_2d->DrawScreenSurface(0);
    return;
  }
  renderer_2d->ClearScreenSurface(0);
  display.ClearBackBuffer();
}

void cmd_blend_background(const RtString& name) {
  if (renderer_2d == nullptr) return;
  RtString path;
  if (!resolve_command_file(name, &path)) return;
  renderer_2d->GrabScreenSurface(0);
  renderer_2d->LoadScreenSurface(1, path.CStr());
  renderer_2d->ClearScreenSurface(0);
  display.ClearBackBuffer();

  // The fade ends 1500 ms after this point.
  const double end = renderer_clock_ms() + 1500.0;
  float a = 0.9f;
  do {
    // The old surface is blended at -a and the new one added at 1 - a. For example, with 750 ms
    // left, a = 0.5 and both are drawn at half strength.
    cmd_set_alpha_mode(-a);
    renderer_2d->DrawScreenSurface(0);
    cmd_set_alpha_mode(1.0f - a);
    renderer_2d->DrawScreenSurface(1);
    show_frame();
    // a is the fraction of the 1500 ms still left. The loop stops once it reaches 0 or below, or
    // climbs to 1 or above.
    a = double_to_float((end - renderer_clock_ms()) / 1500.0);
  } while (a < 1.0f && a > 0.0f);

  // After the loop the mode is back to plain drawing and the new image is shown at full strength.
  cmd_set_alpha_mode(0.0);
  renderer_2d->DrawScreenSurface(1);
  show_frame();
  renderer_2d->ClearScreenSurface(1);
  // Surface 1 is released and the file is loaded again into surface 0, which makes it the
  // background.
  renderer_2d->LoadScreenSurface(0, path.CStr());
}

// Engine start: every engine object created through its module pointer, the program's own
// directory, the media packs, the first frames and the fonts, in the fixed order.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/engine_end_handler.h"
#include "engine3d/rainbows3d.h"
#include "gfx2d/commands_2d.h"
#include "gfx2d/engine_link.h"
#include "gfx2d/opengl_rainbows.h"
#include "runtime/core/number.h"
#include "runtime/core/random.h"
#include "runtime/files/media_pack.h"
#include "runtime/input/input_device.h"
#include "runtime/net/net_game.h"
#include "runtime/sound/sample_slot.h"
#include "runtime/sound/sound_device.h"

namespace {

void set_frame_timers() {
  const double now = renderer_clock_ms();
  start_time = now;
  frame_time = now;
  previous_frame_time = now;
}

}  // namespace

int32_t engine_init(uintptr_t instance_handle, const char* name) {
  // This is registered first, so an exit during the rest of start still runs the end handler.
  register_end_handler();

  // The renderer comes first: Rainbows3D is built on it, and the later steps call it.
  renderer_2d = new OpenGLRainbows();
  renderer_2d->InitScreen(static_cast<intptr_t>(instance_handle), screen_width, screen_height, 0,
                          frames_per_second, screen_option);

  application_name.AssignCString(name);

  input_device = new InputDevice();
  sound_device = new SoundDevice();
  sample_slots = new SampleSlot[kSampleSlotCount];

  net_game = create_net_game();

  scene_3d = new Rainbows3D(renderer_2d);

  isaac_seed(static_cast<uint32_t>(to_int32(renderer_clock_ms())));

  if (start_renderer_active != 0) {
    renderer_2d->SetActive();
  } else {
    renderer_2d->ClearActive();
  }

  input_device->Open(platform_handle, instance_handle, input_option != 0);

  current_font = 0;

  const RtString directory = program_directory();
  change_directory(directory);

  // The same directory serves as both media-pack paths; when create_media_packs returns false,
  // they are not set.
  if (create_media_packs()) set_media_packs(directory, directory);

  cmd_clear_screen();
  set_frame_timers();

  renderer_2d->ShowScreen();
  renderer_2d->SetViewport(0, 0, 0, 0);

  double width = 0.0;
  double height = 0.0;
  cmd_get_screen_size(width, height);

  cmd_load_font(0, RtString());
  cmd_load_font(0, RtString("smalfont.bmp"));

  double glyph_width = 0.0;
  double glyph_height = 0.0;
  cmd_get_font_size(glyph_width, glyph_height);
  // "Loading..." has 10 characters, so this centres it: on a 320 x 240 screen with 8 x 8 glyphs,
  // it starts at (120, 116).
  cmd_print_text(RtString("Loading..."), (width - 10.0 * glyph_width) * 0.5,
                 (height - glyph_height) * 0.5);
  // show_frame also polls input, so the quit combination can end the program during start.
  show_frame();

  // The timers are set again after the first frame, so start_time and the frame timing count from
  // the end of start, not from the font loading.
  set_frame_timers();
  std::puts("Init OK");
  return 0;
}

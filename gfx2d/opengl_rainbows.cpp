// OpenGLRainbows: construction and destruction, the screen set-up, the frame (flip, new back
// buffer, frame pacing, the frame step's reset of the drawing state), the viewport and the
// active flag; the renderer's globals.
#include "gfx2d/opengl_rainbows.h"

#include <GL/gl.h>

#include <cmath>

#include "display/gp2x_display.h"
#include "gfx2d/renderer_gl_bridge.h"

OpenGLRainbows* renderer_2d = nullptr;
int32_t current_font = 0;

// The slot tables start empty by themselves (image sizes -1 and the rest 0 in every block).
OpenGLRainbows::OpenGLRainbows() = default;

OpenGLRainbows::~OpenGLRainbows() {
  // Every slot cleared (GL names deleted when GL is ready), then the screen surfaces released.
  ClearAllSprites();
  // The fonts, screens and sprites are then destroyed, each array from its last element.
}

int OpenGLRainbows::InitScreen(intptr_t unused, int32_t width, int32_t height, int32_t flag,
                               int32_t fps, int32_t option) {
  static_cast<void>(unused);
  SetFrameRateLimit(fps);
  screen_width = width;
  screen_height = height;
  screen_flag = flag;
  screen_option = option;
  active = 0;
  display.Open(0, width, height, 0);
  next_frame_time = NowMs();
  renderer_gl_find_extensions();
  SetViewport(0, 0, 0, 0);
  gl_ready = 1;
  return 1;
}

double OpenGLRainbows::NowMs() const {
  return clock_ms_since(read_renderer_clock_source(), time_base);
}

double OpenGLRainbows::ShowScreen() {
  display.Flip();
  // A background without pixels (grabbed wholly off the screen) counts as none.
  if (screens[0].height != 0 && screens[0].pixels != nullptr) {
    screens[0].CopyToScreen();
  } else {
    display.ClearBackBuffer();
  }
  const double t0 = NowMs();
  // A deadline more than two periods ahead means the clock stepped backwards: pace from now.
  if (next_frame_time - t0 > 2.0 * frame_period) next_frame_time = t0 + frame_period;
  double t = t0;
  while (!(t > next_frame_time)) t = NowMs();
  next_frame_time += frame_period;
  if (frame_period > 0.0 && t > next_frame_time) {
    // Skip the missed periods at once: the deadline moves to the first grid point at or after
    // t. A period too small for the deadline's precision lands on t itself.
    next_frame_time += std::ceil((t - next_frame_time) / frame_period) * frame_period;
    if (t > next_frame_time) next_frame_time += frame_period;
    if (t > next_frame_time) next_frame_time = t;
  }
  return t - t0 + 1.0;
}

void OpenGLRainbows::PresentFrame() {
  ShowScreen();
  display.SetAlphaMode(0);
  color_factor = 1.0f;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  DrawScreenSurface(0);
  SetViewport(0, 0, 0, 0);
}

void OpenGLRainbows::SetFrameRateLimit(int32_t fps) {
  frame_period = fps <= 0 ? 2.0 : 1000.0 / static_cast<double>(fps);
}

void OpenGLRainbows::ResetTimer() { time_base = read_renderer_clock_source(); }

void OpenGLRainbows::ResetScreenSize(int32_t width, int32_t height) {
  screen_width = width;
  screen_height = height;
  SetViewport(0, 0, 0, 0);
}

void OpenGLRainbows::SetScreenMode(int32_t, int32_t, int32_t, int32_t) {}

int OpenGLRainbows::PollEvents() { return 1; }

int OpenGLRainbows::SetActive() {
  active = 1;
  return 1;
}

int OpenGLRainbows::ClearActive() {
  active = 0;
  return 1;
}

void OpenGLRainbows::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The display's own size: the frame buffer's. GetSize would swap it for a rotated display.
  if (w <= 0 || h <= 0) {
    w = display.width();
    h = display.height();
  }
  view_x = x;
  view_y = y;
  view_width = w;
  view_height = h;
  display.SetViewport(x, y, w, h);
}

// draw_demo: a small program on the engine that draws a few frames of sprites, text and GL
// polygons, then ends through the end handler as every program does.
//
// It builds its two sprites by drawing them and grabbing them from the screen (a ball with a
// transparent background, a checkerboard), then draws each frame: a background, a smooth
// coloured hexagon and a turning quad textured with the checkerboard through the GL renderer,
// then the sprites and the text; GL drawing goes to the back buffer as the 2D drawing does.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/engine.h"
#include "gfx2d/commands_2d.h"
#include "runtime/core/rt_string.h"

namespace {

constexpr int kFrames = 9;
constexpr int kBallSlot = 1;
constexpr int kCheckerSlot = 2;
constexpr int kBallSize = 24;
constexpr int kCheckerSize = 32;
// Script colours, 0xBBGGRR.
constexpr double kKeyColour = 0x8000FF;
constexpr double kNight = 0x402010;
constexpr double kWhite = 0xFFFFFF;
constexpr double kYellow = 0x00E0FF;
constexpr double kOrange = 0x0080FF;
constexpr double kDeepBlue = 0x802000;
constexpr double kPi = 3.14159265358979;

__attribute__((constructor(101))) void init_static_objects() { init_engine_globals(); }

// A round ball on the transparent colour, with a highlight, grabbed into its slot.
void make_ball() {
  cmd_fill_rect(0, 0, kBallSize - 1, kBallSize - 1, kKeyColour);
  const double r = kBallSize / 2.0 - 1.0;
  for (int y = 0; y < kBallSize; ++y) {
    const double dy = y + 0.5 - kBallSize / 2.0;
    if (std::fabs(dy) > r) continue;
    const double half = std::sqrt(r * r - dy * dy);
    cmd_draw_line(kBallSize / 2.0 - half, y, kBallSize / 2.0 + half, y, kYellow);
  }
  cmd_fill_rect(7, 6, 9, 8, kWhite);
  cmd_grab_sprite(kBallSlot, 0, 0, kBallSize, kBallSize);
}

// A checkerboard of 8-pixel cells with a white frame, grabbed into its slot.
void make_checker() {
  for (int cy = 0; cy < kCheckerSize; cy += 8) {
    for (int cx = 0; cx < kCheckerSize; cx += 8) {
      cmd_fill_rect(cx, cy, cx + 7, cy + 7, ((cx + cy) / 8) % 2 == 0 ? kOrange : kDeepBlue);
    }
  }
  cmd_draw_line(0, 0, kCheckerSize - 1, 0, kWhite);
  cmd_draw_line(0, kCheckerSize - 1, kCheckerSize - 1, kCheckerSize - 1, kWhite);
  cmd_draw_line(0, 0, 0, kCheckerSize - 1, kWhite);
  cmd_draw_line(kCheckerSize - 1, 0, kCheckerSize - 1, kCheckerSize - 1, kWhite);
  cmd_grab_sprite(kCheckerSlot, 0, 0, kCheckerSize, kCheckerSize);
}

// A hexagon as one fan from its white centre, each corner in its own colour.
void draw_hexagon(double cx, double cy, double radius) {
  const double corners[] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};
  cmd_begin_polygon(-1);
  cmd_polygon_vertex(cx, cy, 0, 0, kWhite);
  for (int i = 0; i <= 6; ++i) {
    const double a = kPi / 3.0 * i;
    cmd_polygon_vertex(cx + radius * std::cos(a), cy + radius * std::sin(a), 0, 0, corners[i % 6]);
  }
  cmd_end_polygon();
}

// A square turned by angle (radians) about its centre, textured with the checkerboard.
void draw_turning_quad(double cx, double cy, double half, double angle) {
  const double u[] = {0, kCheckerSize, kCheckerSize, 0};
  const double v[] = {0, 0, kCheckerSize, kCheckerSize};
  cmd_begin_polygon(kCheckerSlot);
  for (int i = 0; i < 4; ++i) {
    const double a = angle + kPi / 4.0 + kPi / 2.0 * i;
    const double r = half * std::sqrt(2.0);
    cmd_polygon_vertex(cx - r * std::cos(a), cy - r * std::sin(a), u[i], v[i], kWhite);
  }
  cmd_end_polygon();
}

void draw_frame(int frame) {
  cmd_fill_rect(0, 0, 319, 239, kNight);
  draw_hexagon(80, 140, 55);
  draw_turning_quad(230, 140, 45, frame * kPi / 24.0);
  for (int i = 0; i < 5; ++i) {
    const double x = 20 + i * 60 + frame * 2;
    const double y = 210 - std::fabs(std::sin((frame + i * 3) * 0.35)) * 20;
    cmd_draw_sprite(kBallSlot, x, y);
  }
  cmd_rotate_sprite(kCheckerSlot, 270, 24, frame * 10.0);
  cmd_print_text(RtString("Zintara drawing demo"), 8, 8);
  char line[32];
  std::snprintf(line, sizeof line, "frame %d of %d", frame + 1, kFrames);
  cmd_print_text(RtString(line), 8, 20);
  cmd_print_text(RtString("sprites, text and GL polygons"), 8, 32);
}

}  // namespace

int main(int argc, char** argv) {
  collect_command_line(argc, argv);
  screen_width = 320;
  screen_height = 240;
  frames_per_second = 60;
  start_renderer_active = 1;
  engine_init(0, "draw_demo");
  make_ball();
  make_checker();
  for (int frame = 0; frame < kFrames; ++frame) {
    draw_frame(frame);
    show_frame();
  }
  std::puts("drawn");
  end_program();
}

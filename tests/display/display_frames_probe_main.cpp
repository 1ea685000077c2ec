// A program that draws a 3D object on each of its frames: it opens the display and, for each of
// six frames, draws a green square in perspective through the GL and a red mark below it with the
// blitter, each at a column of the frame's own and without clearing anything, flips, and keeps
// the screenshot the flip wrote as <screenshot>.<frame>. The frames test reads the six pictures.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/gp2x_display.h"

namespace {

constexpr int kFrames = 6;

// Normalised device coordinates of a pixel centre of the 320 x 240 viewport.
float ndc_x(int px) { return (2.0f * static_cast<float>(px) + 1.0f) / 319.5f - 1.0f; }
float ndc_y(int py) { return 1.0f - (2.0f * static_cast<float>(py) + 1.0f) / 239.5f; }

// A vertex at depth 2 in front of the eye that lands on pixel (px, py): with the frustum below,
// eye x is 2 ndc x and eye y 1.5 ndc y there.
void vertex_at(int px, int py) { glVertex3f(2.0f * ndc_x(px), 1.5f * ndc_y(py), -2.0f); }

}  // namespace

int main() {
  const char* screenshot = std::getenv("GP2X_SCREENSHOT");
  if (screenshot == nullptr) return 2;
  init_display_globals();
  display.Open(0, 320, 240, 0);
  glMatrixMode(GL_PROJECTION);
  glFrustum(-1, 1, -0.75, 0.75, 1, 10);
  glMatrixMode(GL_MODELVIEW);
  glColor3f(0.0f, 1.0f, 0.0f);
  for (int frame = 1; frame <= kFrames; ++frame) {
    const int x = 50 * frame - 25;
    glBegin(GL_QUADS);
    vertex_at(x - 12, 92);
    vertex_at(x + 12, 92);
    vertex_at(x + 12, 68);
    vertex_at(x - 12, 68);
    glEnd();
    display.FillRect(x - 10, 170, 20, 20, 0xF800);
    display.Flip();
    const std::string kept = std::string(screenshot) + "." + std::to_string(frame);
    if (std::rename(screenshot, kept.c_str()) != 0) return 3;
  }
  std::printf("frames drawn\n");
  return 0;
}

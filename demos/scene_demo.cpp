// scene_demo: a small 3D program on the engine, driving the 3D scene the way a compiled
// program does. It writes its own scene into its folder (a checker image, a ground model, a
// pyramid whose apex moves between two frames, and a scene file naming them), loads it into a
// slot, builds a cube with the object builder, one normal a face, then renders a few frames
// (the number is its first argument, 25 without one) with an orbiting camera, a light, fog and
// face culling, the pyramid tweened between its frames and the cube turning, lit and untextured.
// It prints a line per frame and ends through the end handler, like every program of the
// engine.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine3d/rainbows3d.h"
#include "gfx2d/opengl_rainbows.h"

namespace {

__attribute__((constructor(101))) void init_static_objects() { init_engine_globals(); }

constexpr int32_t kSceneSlot = 1;
constexpr int32_t kCubeSlot = 2;
constexpr int kDefaultFrames = 25;

bool write_text(const char* path, const std::string& text) {
  FILE* f = std::fopen(path, "wbe");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// An 8 x 8 checker of two colours (0xRRGGBB) as a 24-bit BMP file.
bool write_checker(const char* path, uint32_t a, uint32_t b) {
  constexpr int kSide = 8;
  std::string bmp(54, '\0');
  const auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmp[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, 54 + kSide * kSide * 3, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, kSide, 4);
  put(22, kSide, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const uint32_t c = ((x / 2 + y / 2) % 2) != 0 ? a : b;
      bmp.push_back(static_cast<char>(c));
      bmp.push_back(static_cast<char>(c >> 8));
      bmp.push_back(static_cast<char>(c >> 16));
    }
  }
  return write_text(path, bmp);
}

// The demo's scene, written as text models and a scene file into the folder "demo-scene".
bool write_scene() {
  if (std::system("mkdir -p demo-scene") != 0) return false;
  // The ground: a 40 x 40 square in y = -2, two triangles, texture repeated 4 times.
  const std::string ground =
      "QMDA 1.0\n"
      "4  0 0  4 0  4 4  0 4\n"
      "2  255 255 255  3  0 0  1 1  2 2   255 255 255  3  0 0  2 2  3 3\n"
      "1  4  -20 -2 20  20 -2 20  20 -2 -20  -20 -2 -20\n";
  // The pyramid: four sides in four colours; frame 1 lifts the apex.
  const std::string pyramid =
      "QMDA 1.0\n"
      "1  0 0\n"
      "4  255 80 80  3  0 0  1 0  4 0   80 255 80  3  1 0  2 0  4 0\n"
      "   80 80 255  3  2 0  3 0  4 0   255 255 80  3  3 0  0 0  4 0\n"
      "2  5  -2 -2 2  2 -2 2  2 -2 -2  -2 -2 -2  0 2 0\n"
      "   5  -2 -2 2  2 -2 2  2 -2 -2  -2 -2 -2  0 6 0\n";
  const std::string scene =
      ";QMW demo scene\r\n"
      "[textures]\r\ncount = 1\r\n1 = checker.bmp\r\n"
      "[objects]\r\ncount = 2\r\n1 = ground.qmd\r\n1ta = 1\r\n2 = pyramid.qmd\r\n2ta = -1\r\n";
  return write_checker("demo-scene/checker.bmp", 0x3060C0, 0xE0E0E0) &&
         write_text("demo-scene/ground.qmd", ground) &&
         write_text("demo-scene/pyramid.qmd", pyramid) && write_text("demo-scene/scene.scn", scene);
}

// The frame set-up a program's "begin 3D" makes: depth cleared, the projection, no culling,
// no lights yet.
void begin_3d(Rainbows3D& scene) {
  scene.ClearZBuffer();
  scene.Begin3D(1.0f, 120.0f, 60.0f);
  scene.SetCullMode(0);
  scene.light_mask = 0;
  scene.special_light_on = 0;
}

void draw_frame(Rainbows3D& scene, OpenGLRainbows& renderer, int frame, int frames) {
  const float turn = static_cast<float>(frame) / static_cast<float>(frames);
  begin_3d(scene);
  const float angle = 6.2831853f * turn * 0.25f;
  scene.SetCamera(16.0f * std::sin(angle), 7.0f, 16.0f * std::cos(angle), 0, 0, 0);
  scene.SetLight(0, 0xFFFFFF, 10, 20, 10, 0, 0, 0, 120, 0);
  scene.SetFog(0x202020, 0, 10, 60);

  // The scene file's object with its own textures; the pyramid breathes between its frames.
  renderer.BindSpriteTexture(-1, -1, 0, nullptr);
  scene.SetCullMode(-1);
  scene.DrawObject(kSceneSlot, 0, 1, 0.5f + 0.5f * std::sin(6.2831853f * turn), 1);

  // The built cube beside the pyramid, lit and untextured: every corner of the built cube has
  // the texture coordinates 0, 0, so a texture would paint it in the one texel there, and a
  // texel replaces the lit colour. Its faces turn clockwise seen from outside, so culling keeps
  // the clockwise ones.
  scene.SetCullMode(1);
  scene.PushTransform();
  scene.Translate(7, 0, 0);
  scene.Rotate(360.0f * turn, 0, 1, 0);
  scene.DrawObject(kCubeSlot, 0, 0, 0, 0);
  scene.PopTransform();

  scene.DrawAxes(0, -2, 0);
  scene.SetStateFlag(0);
  renderer.SetViewport(0, 0, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  collect_command_line(argc, argv);
  const int frames = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : kDefaultFrames;
  screen_width = 320;
  screen_height = 240;
  start_renderer_active = 1;
  frames_per_second = 60;
  engine_init(0, "scene_demo");

  if (!write_scene()) {
    std::puts("scene_demo: cannot write the scene");
    end_program();
  }
  Rainbows3D& scene = *scene_3d;
  OpenGLRainbows& renderer = *renderer_2d;
  std::printf("scene loaded: %d\n", scene.LoadObject("demo-scene/scene.scn", kSceneSlot));
  // A normal for each face, not one shared by the faces that meet at a corner, so that the
  // faces take shades of their own and the edges show.
  scene.smoothing_mode = kSmoothingFlat;
  scene.BuildCube(kCubeSlot, 4.0f);
  scene.smoothing_mode = kSmoothingSmoothed;
  for (int frame = 0; frame < frames; ++frame) {
    draw_frame(scene, renderer, frame, frames);
    show_frame();
    std::printf("frame %d\n", frame + 1);
  }
  end_program();
  return 0;
}

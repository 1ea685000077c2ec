// The 3D demo program of scripts/demo as a black box: it writes its scene, loads it, renders
// the frames asked for and ends through the end handler, and the last frame the host model
// shows holds the textured ground and the objects, the cube with faces in shades of their own.
// The last frame is kept in the build folder as scene-demo-last-frame.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/screenshot_reader.h"

namespace {

constexpr int kWidth = kScreenshotWidth;
constexpr int kHeight = kScreenshotHeight;

TEST(SceneDemo, RendersItsSceneAndLeavesTheLastFrame) {
  TempFolder dir;
  copy_file(SCENE_DEMO_BINARY, dir.at("scene_demo"));
  const ProcessResult result = run_program({dir.at("scene_demo"), "4"}, dir.path(),
                                           {{"_", dir.at("scene_demo")},
                                            {"GP2X_VSYNC", "instant"},
                                            {"SDL_AUDIODRIVER", "dummy"},
                                            {"GP2X_SCREENSHOT", dir.at("scene.png")}});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines =
      lines_among(result.out, {"scene loaded: 1", "frame 4", "frame 5", "frame 6", "shutdown"});
  // Four frames asked for, four drawn, the last one (an even one) showing the 3D scene.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"scene loaded: 1", "frame 4", "shutdown", "shutdown"}));
  EXPECT_FALSE(read_file(dir.at("demo-scene/scene.scn")).empty());

  const std::vector<uint32_t> shot = read_screenshot(dir.at("scene.png"));
  ASSERT_EQ(shot.size(), static_cast<size_t>(kWidth * kHeight));
  // The ground's checker in both its colours covers a good part of the picture, and more than
  // those two and black is there (the pyramid, the cube, the axes).
  const int64_t blue = std::count(shot.begin(), shot.end(), through_565(0x3060C0));
  const int64_t light = std::count(shot.begin(), shot.end(), through_565(0xE0E0E0));
  EXPECT_GT(blue, kWidth * kHeight / 10);
  EXPECT_GT(light, kWidth * kHeight / 10);
  const int64_t others = std::count_if(shot.begin(), shot.end(), [&](uint32_t p) {
    return p != 0 && p != through_565(0x3060C0) && p != through_565(0xE0E0E0);
  });
  EXPECT_GT(others, 500);

  // The white cube, lit: its faces in view are grey in different shades (through RGB565 the
  // green of a grey may differ a little from its red and blue), none of them the checker's.
  int64_t shades[3] = {0, 0, 0};  // red below 100, to 200, above 200
  for (uint32_t p : shot) {
    const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF);
    const int b = static_cast<int>(p & 0xFF);
    if (p == 0 || p == through_565(0xE0E0E0) || r != b || std::abs(r - g) > 8) continue;
    ++shades[r < 100 ? 0 : r <= 200 ? 1 : 2];
  }
  EXPECT_GE(std::count_if(std::begin(shades), std::end(shades), [](int64_t n) { return n > 300; }),
            2)
      << shades[0] << " dark, " << shades[1] << " middle, " << shades[2] << " light";
  copy_file(dir.at("scene.png"), "scene-demo-last-frame.png");
}

}  // namespace

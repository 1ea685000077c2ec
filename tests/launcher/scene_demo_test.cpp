// The 3D demo program of scripts/demo as a black box: it writes its scene, loads it, renders
// its frames (an even count rounded up) and ends through the end handler, and the last frame
// the host model shows holds the textured ground and the objects.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The 8-bit RGB pixels of the PNG file; empty when it is not a 320 x 240 picture.
std::vector<uint32_t> read_picture(const std::string& path) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  if (image.width != kWidth || image.height != kHeight) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint8_t> rgb(kWidth * kHeight * 3);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    pixels.push_back((uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
  }
  return pixels;
}

// 0xRRGGBB as RGB565 keeps it and the screenshot widens it back.
uint32_t through_565(uint32_t rgb) {
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

TEST(SceneDemo, RendersItsSceneAndLeavesTheLastFrame) {
  TempFolder dir;
  copy_file(SCENE_DEMO_BINARY, dir.at("scene_demo"));
  const ProcessResult result = run_program(
      {dir.at("scene_demo"), "4"}, dir.path(),
      {{"_", dir.at("scene_demo")}, {"GP2X_VSYNC", "instant"}, {"SDL_AUDIODRIVER", "dummy"},
       {"GP2X_SCREENSHOT", dir.at("scene.png")}});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines =
      lines_among(result.out, {"scene loaded: 1", "frame 4", "frame 5", "frame 6", "shutdown"});
  // Four frames asked for, five drawn: the GL picture is shown by odd frames only.
  EXPECT_EQ(lines, (std::vector<std::string>{"scene loaded: 1", "frame 4", "frame 5", "shutdown",
                                             "shutdown"}));
  EXPECT_FALSE(read_file(dir.at("demo-scene/scene.scn")).empty());

  const std::vector<uint32_t> shot = read_picture(dir.at("scene.png"));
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
}

}  // namespace

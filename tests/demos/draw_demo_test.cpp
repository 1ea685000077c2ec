// The 2D demo program of scripts/demo as a black box: it draws its frames and ends through the
// end handler, and the last frame the host model shows holds the GL polygons (the smooth
// hexagon and the checkerboard quad) as well as the sprites and the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/screenshot_reader.h"

namespace {

TEST(DrawDemo, DrawsSpritesTextAndGlPolygonsIntoTheLastFrame) {
  TempFolder dir;
  copy_file(DRAW_DEMO_BINARY, dir.at("draw_demo"));
  const ProcessResult result = run_program({dir.at("draw_demo")}, dir.path(),
                                           {{"_", dir.at("draw_demo")},
                                            {"GP2X_VSYNC", "instant"},
                                            {"SDL_AUDIODRIVER", "dummy"},
                                            {"GP2X_SCREENSHOT", dir.at("last-frame.png")}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(lines_among(result.out, {"Init OK", "drawn", "shutdown"}),
            (std::vector<std::string>{"Init OK", "drawn", "shutdown", "shutdown"}));

  const std::vector<uint32_t> shot = read_screenshot(dir.at("last-frame.png"));
  ASSERT_EQ(shot.size(), static_cast<size_t>(kScreenshotWidth * kScreenshotHeight));
  // The hexagon about (80, 140): a smooth blend of many colours, near white at its centre.
  std::set<uint32_t> blend;
  for (int y = 100; y <= 180; ++y) {
    for (int x = 40; x <= 120; ++x) blend.insert(shot[y * kScreenshotWidth + x]);
  }
  EXPECT_GT(blend.size(), 200u);
  const uint32_t centre = shot[140 * kScreenshotWidth + 80];
  EXPECT_GE(std::min({centre >> 16, (centre >> 8) & 0xFF, centre & 0xFF}), 0xE0u) << centre;
  // The quad about (230, 140) shows both colours of the checkerboard sprite.
  EXPECT_GT(count_in(shot, 190, 100, 270, 180, through_565(0xFF8000)), 1000);
  EXPECT_GT(count_in(shot, 190, 100, 270, 180, through_565(0x002080)), 1000);
  // The balls along the bottom and the title's white text on the background.
  EXPECT_GT(count_in(shot, 0, 180, 319, 239, through_565(0xFFE000)), 1000);
  EXPECT_GT(count_in(shot, 8, 8, 200, 15, 0xFFFFFFu), 50);
  EXPECT_GT(count_in(shot, 0, 0, 319, 239, through_565(0x102040)), 20000);
}

}  // namespace

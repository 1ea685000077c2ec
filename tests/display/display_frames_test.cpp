// A program that draws a 3D object and a 2D mark on each of six frames (display_frames_probe), as
// a black box through the host model's screenshots: every shown frame has its own object and
// mark, and the buffer on the screen gets no drawing until it is the back buffer again, so a
// frame shows what was drawn in it and in every second frame before it, and nothing of the frame
// between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/screenshot_reader.h"

namespace {

constexpr int kFrames = 6;

TEST(DisplayFrames, EveryFrameShowsItsGlObjectAndNothingOfTheFrameBefore) {
  TempFolder dir;
  const ProcessResult result =
      run_program({ZT_FRAMES_PROBE}, dir.path(),
                  {{"GP2X_VSYNC", "instant"}, {"GP2X_SCREENSHOT", dir.at("shot.png")}});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("frames drawn"), std::string::npos) << result.out;
  const uint32_t green = through_565(0x00FF00), red = through_565(0xFF0000);
  for (int shown = 1; shown <= kFrames; ++shown) {
    const std::vector<uint32_t> shot = read_screenshot(dir.at("shot.png." + std::to_string(shown)));
    ASSERT_EQ(shot.size(), static_cast<size_t>(kScreenshotWidth * kScreenshotHeight)) << shown;
    for (int drawn = 1; drawn <= kFrames; ++drawn) {
      // Frame `drawn` drew its square round (x, 80) and its mark round (x, 180).
      const int x = 50 * drawn - 25;
      const bool in_this_buffer = drawn <= shown && drawn % 2 == shown % 2;
      EXPECT_EQ(shot[80 * kScreenshotWidth + x], in_this_buffer ? green : 0u)
          << "object of frame " << drawn << " in shown frame " << shown;
      EXPECT_EQ(shot[180 * kScreenshotWidth + x], in_this_buffer ? red : 0u)
          << "mark of frame " << drawn << " in shown frame " << shown;
    }
  }
}

}  // namespace

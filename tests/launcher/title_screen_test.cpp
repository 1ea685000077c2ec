// The launcher's title screen as the host model's screenshot leaves it, compared with pictures
// built here: the built-in 5 x 6 font drawn from its glyph words, and a "smalfont.bmp" written
// by the test whose every glyph cell is one solid colour.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx2d/builtin_font_table.h"
#include "tests/support/process_runner.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Picture {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(kWidth * kHeight * 3, 0);

  void set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

bool read_png(const std::string& path, Picture* picture) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  if (image.width != kWidth || image.height != kHeight) {
    png_image_free(&image);
    return false;
  }
  return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

// Whether the glyph of code has its white pixel at cell column cx, row cy: the word's bit
// (cy - 1) x 5 + (cx - 1) for the 5 x 6 area at columns 1..5, rows 1..6.
bool builtin_white(unsigned char code, int cx, int cy) {
  if (code < 32 || code > 127) return false;
  if (cx < 1 || cx > 5 || cy < 1 || cy > 6) return false;
  const uint32_t word = kBuiltinFontWords[code - 32];
  return ((word >> ((cy - 1) * 5 + (cx - 1))) & 1u) != 0;
}

void draw_builtin(Picture* picture, const std::string& text, int x, int y) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char code = static_cast<unsigned char>(text[i]);
    const int left = x + 8 * static_cast<int>(i);
    for (int cy = 0; cy < 8; ++cy) {
      for (int cx = 0; cx < 7; ++cx) {
        if (builtin_white(code, cx, cy)) {
          picture->set(left + cx, y + cy, 255, 255, 255);
        } else if (builtin_white(code, cx - 1, cy) || builtin_white(code, cx + 1, cy) ||
                   builtin_white(code, cx, cy - 1) || builtin_white(code, cx, cy + 1)) {
          // The outline (8, 8, 8) is RGB565 0x0841, which widens back to 8, 8, 8.
          picture->set(left + cx, y + cy, 8, 8, 8);
        }
      }
    }
  }
}

// An 8-bit value that RGB565 keeps exactly: a bits-wide value widened by bit replication.
uint8_t widened(int value, int bits) {
  return static_cast<uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// The solid colour of glyph cell g of the test font (never black, so never transparent).
void cell_colour(int g, uint8_t* r, uint8_t* gr, uint8_t* b) {
  *r = widened(g % 31 + 1, 5);
  *gr = widened((g / 31 + 1) * 8, 6);
  *b = widened(16, 5);
}

// A 128 x 64 24-bit BMP font: 16 x 8 cells of 8 x 8, each one colour.
std::string solid_font_bmp() {
  const int w = 128, h = 64;
  const uint32_t pixels = w * h * 3;
  std::string file;
  auto put16 = [&](uint32_t v) {
    file += static_cast<char>(v & 0xFF);
    file += static_cast<char>(v >> 8);
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  file += "BM";
  put32(54 + pixels);
  put32(0);
  put32(54);
  put32(40);
  put32(w);
  put32(h);
  put16(1);
  put16(24);
  put32(0);
  put32(pixels);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int row = h - 1; row >= 0; --row) {
    for (int x = 0; x < w; ++x) {
      uint8_t r, g, b;
      cell_colour((row / 8) * 16 + x / 8, &r, &g, &b);
      file += static_cast<char>(b);
      file += static_cast<char>(g);
      file += static_cast<char>(r);
    }
  }
  return file;
}

void draw_solid(Picture* picture, const std::string& text, int x, int y) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t r, g, b;
    cell_colour(static_cast<unsigned char>(text[i]) % 128, &r, &g, &b);
    for (int cy = 0; cy < 8; ++cy) {
      for (int cx = 0; cx < 8; ++cx)
        picture->set(x + 8 * static_cast<int>(i) + cx, y + cy, r, g, b);
    }
  }
}

// Runs the launcher with nothing to start and returns the picture it left.
Picture title_screen(const TempFolder& dir) {
  copy_file(LUMENTA_BINARY, dir.at("lumenta"));
  const ProcessResult result = run_program({dir.at("lumenta")}, dir.path(),
                                           {{"_", dir.at("lumenta")},
                                            {"GP2X_VSYNC", "instant"},
                                            {"SDL_AUDIODRIVER", "dummy"},
                                            {"GP2X_SCREENSHOT", dir.at("shot.png")}});
  EXPECT_EQ(result.status, 0);
  Picture picture;
  EXPECT_TRUE(read_png(dir.at("shot.png"), &picture));
  return picture;
}

int differences(const Picture& a, const Picture& b) {
  int count = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) {
      ++count;
    }
  }
  return count;
}

TEST(TitleScreen, BuiltInFontWithoutSmalfont) {
  TempFolder dir;
  const Picture shot = title_screen(dir);
  Picture expected;
  draw_builtin(&expected, "Lumenta v1.11", 1, 1);
  draw_builtin(&expected, "Powered by Zintara", 1, 10);
  EXPECT_EQ(differences(shot, expected), 0);
}

TEST(TitleScreen, SmalfontReplacesTheBuiltInFont) {
  TempFolder dir;
  write_file(dir.at("smalfont.bmp"), solid_font_bmp());
  const Picture shot = title_screen(dir);
  Picture expected;
  draw_solid(&expected, "Lumenta v1.11", 1, 1);
  draw_solid(&expected, "Powered by Zintara", 1, 10);
  EXPECT_EQ(differences(shot, expected), 0);
}

// Started from a folder of one's own with relative names, as a user types them
// (_=try/lumenta GP2X_SCREENSHOT=rel.png try/lumenta): the engine changes into try/ at start,
// yet every frame goes to the one file in the folder the process started in, which the title
// frame replaces last; nothing is written beside the program. The picture is kept in the build
// folder's pictures.
TEST(TitleScreen, RelativeScreenshotStaysInTheStartFolder) {
  TempFolder dir;
  ASSERT_TRUE(make_folders(dir.at("try")));
  copy_file(LUMENTA_BINARY, dir.at("try/lumenta"));
  const ProcessResult result = run_program({"try/lumenta"}, dir.path(),
                                           {{"_", "try/lumenta"},
                                            {"GP2X_VSYNC", "instant"},
                                            {"SDL_AUDIODRIVER", "dummy"},
                                            {"GP2X_SCREENSHOT", "rel.png"}});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err.find("GP2X_SCREENSHOT"), std::string::npos) << result.err;
  struct stat info;
  EXPECT_NE(stat(dir.at("try/rel.png").c_str(), &info), 0) << "a frame went beside the program";
  Picture shot;
  ASSERT_TRUE(read_png(dir.at("rel.png"), &shot));
  Picture expected;
  draw_builtin(&expected, "Lumenta v1.11", 1, 1);
  draw_builtin(&expected, "Powered by Zintara", 1, 10);
  EXPECT_EQ(differences(shot, expected), 0);

  const char* build = std::getenv("ZT_BUILD_DIR");
  const std::string pictures = build != nullptr ? std::string(build) + "/pictures" : "pictures";
  ASSERT_TRUE(make_folders(pictures));
  copy_file(dir.at("rel.png"), pictures + "/launcher_relative_screenshot.png");
}

}  // namespace

// GP2X_SCREENSHOT: the frame shown at each scan-out change, written as a PNG and read back here
// with libpng against colours worked out by hand.
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/platform/host_test_support.h"
#include "tests/support/captured_output.h"

namespace {

// Holds a decoded PNG. Pixels are kept only when the file is 8-bit RGB; for any other format rgb
// stays empty, while width, height, colour type and bit depth still describe the file.
struct Picture {
  uint32_t width = 0, height = 0;
  int colour_type = -1, bit_depth = 0;
  std::vector<uint8_t> rgb;  // width * height * 3

  // Rows are stored one after another at three bytes per pixel, so in a 320-wide picture (5, 6)
  // starts at (6 * 320 + 5) * 3 = 5775. There is no bounds check, so callers check width and
  // height first.
  const uint8_t* at(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Reads the whole file with no transforms, so the test sees the colour type and depth exactly as
// written. Returns false when the file cannot be opened or libpng fails. A readable PNG in another
// format returns true with empty rgb.
bool read_png(const std::string& path, Picture* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a read error by jumping back here, so the read struct and the file are released
  // before returning false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->colour_type = png_get_color_type(png, info);
  out->bit_depth = png_get_bit_depth(png, info);
  // These row pointers belong to the read struct and are freed with it below, so the bytes are
  // copied out first.
  png_bytepp rows = png_get_rows(png, info);
  out->rgb.clear();
  // Copying width * 3 bytes per row gives the packed width * height * 3 layout that at() expects.
  if (out->colour_type == PNG_COLOR_TYPE_RGB && out->bit_depth == 8) {
    for (uint32_t y = 0; y < out->height; y++) {
      out->rgb.insert(out->rgb.end(), rows[y], rows[y] + out->width * 3);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

// Binary mode keeps "\r\n" as written. Returns true only when every byte was written and the close
// succeeded.
bool write_text(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_text(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// Frames are 320 pixels wide at two bytes per pixel, so (5, 6) lies at frame + 2 * (6 * 320 + 5) =
// frame + 3850.
void put(uint32_t frame, uint32_t x, uint32_t y, uint16_t colour) {
  host_model_set_pixel(frame + 2 * (y * 320 + x), colour);
}

// Returns every name in dir except "." and "..", in readdir's order.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") {
      names.push_back(n);
    }
  }
  closedir(d);
  return names;
}

TEST(HostScreenshot, ShownFrameIsWrittenAtEveryFlip) {
  std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  HostModelConfig config;
  config.screenshot = dir + "/shot.png";
  MappedModel m(config);

  put(kPhysFrameBuffer0, 0, 0, 0xFFFF);
  put(kPhysFrameBuffer0, 1, 0, 0x0841);
  put(kPhysFrameBuffer0, 2, 0, 0xF800);
  put(kPhysFrameBuffer0, 3, 0, 0x07E0);
  put(kPhysFrameBuffer0, 4, 0, 0x001F);
  put(kPhysFrameBuffer0, 319, 239, 0x8410);  // r 16, g 32, b 16
  put(kPhysFrameBuffer1, 5, 6, 0x1234);      // r 2, g 17, b 20
  // This flip writes the file. Pixels put into buffer 0 before it appear in the picture; the one
  // put into buffer 1 does not, so (5, 6) reads black.
  m.show(kPhysFrameBuffer0);

  Picture pic;
  ASSERT_TRUE(read_png(config.screenshot, &pic));
  ASSERT_EQ(pic.width, 320u);
  ASSERT_EQ(pic.height, 240u);
  ASSERT_EQ(pic.colour_type, PNG_COLOR_TYPE_RGB);
  ASSERT_EQ(pic.bit_depth, 8);
  // Each RGB565 channel is widened by repeating its top bits. For 0x8410, red 16 gives 16 << 3 |
  // 16 >> 2 = 132 and green 32 gives 32 << 2 | 32 >> 4 = 130. For 0x0841, each channel gives 8.
  struct Expect {
    uint32_t x, y;
    uint8_t r, g, b;
  };
  // clang-format off
  const Expect first[] = {
      {0, 0, 255, 255, 255}, {1, 0, 8, 8, 8},       {2, 0, 255, 0, 0},     {3, 0, 0, 255, 0},
      {4, 0, 0, 0, 255},     {5, 0, 0, 0, 0},       {319, 239, 132, 130, 132},
      {5, 6, 0, 0, 0},
  };
  // clang-format on
  for (const Expect& e : first) {
    const uint8_t* p = pic.at(e.x, e.y);
    EXPECT_EQ(p[0], e.r) << e.x << "," << e.y;
    EXPECT_EQ(p[1], e.g) << e.x << "," << e.y;
    EXPECT_EQ(p[2], e.b) << e.x << "," << e.y;
  }
  // The only flip so far has written one screenshot.
  EXPECT_EQ(host_model_counters().screenshots, 1u);

  // The next flip replaces the file with the other buffer; no temporary file stays behind.
  m.show(kPhysFrameBuffer1);
  ASSERT_TRUE(read_png(config.screenshot, &pic));
  const uint8_t* p = pic.at(5, 6);
  EXPECT_EQ(p[0], 16);   // 2 -> 00010 000 | 00 = 16
  EXPECT_EQ(p[1], 69);   // 17 -> 010001 << 2 | 01 = 69
  EXPECT_EQ(p[2], 165);  // 20 -> 10100 << 3 | 101 = 165
  // Buffer 1 never set (0, 0), so after the flip to it that pixel is black.
  EXPECT_EQ(pic.at(0, 0)[0], 0);
  EXPECT_EQ(host_model_counters().screenshots, 2u);
  // A temporary file left beside the picture would show up here as a second name.
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"shot.png"});
}

// Both flips still count, but neither writes a screenshot. The first newline is the last
// character, so the two flips produce exactly one line of stderr.
TEST(HostScreenshot, UnwritablePathIsReportedOnce) {
  HostModelConfig config;
  config.screenshot = "/nonexistent-folder-of-the-model/shot.png";
  MappedModel m(config);
  capture_stderr();
  m.show(kPhysFrameBuffer0);
  m.show(kPhysFrameBuffer1);
  std::string err = captured_stderr();
  EXPECT_NE(err.find("GP2X_SCREENSHOT"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_EQ(host_model_counters().screenshots, 0u);
  EXPECT_EQ(host_model_counters().flips, 2u);
}

// What GP2X_SCREENSHOT may replace: a path where nothing exists yet, or a PNG file (the picture
// of an earlier run). Anything else there (the program's settings file, other data, a FIFO, a
// folder) is refused with one message when the controls are read, and stays as it was.
TEST(HostScreenshot, OnlyNewPathsAndPngFilesAreReplaced) {
  // Each name that must be refused is set up: a settings file, an empty file and a non-PNG file
  // with .png names, a FIFO, a folder, and a symlink to the settings file.
  const std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  const std::string settings = "[button]\r\nnone=./game.gpe\r\n";
  ASSERT_TRUE(write_text(dir + "/lumenta.ini", settings));
  ASSERT_TRUE(write_text(dir + "/empty.png", ""));
  ASSERT_TRUE(write_text(dir + "/renamed.png", "not a picture"));
  ASSERT_EQ(mkfifo((dir + "/fifo.png").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir + "/folder.png").c_str(), 0755), 0);
  ASSERT_EQ(symlink("lumenta.ini", (dir + "/link.png").c_str()), 0);
  {
    // A model run in its own scope first writes old.png, so that case starts with a real PNG from
    // an earlier run.
    HostModelConfig earlier;
    earlier.screenshot = dir + "/old.png";
    MappedModel m(earlier);
    m.show(kPhysFrameBuffer0);
  }
  struct Case {
    const char* name;
    bool replaced;
  };
  // clang-format off
  const Case cases[] = {
      {"new.png", true},       {"old.png", true},      {"lumenta.ini", false},
      {"link.png", false},     {"empty.png", false},   {"renamed.png", false},
      {"fifo.png", false},     {"folder.png", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    // The environment is cleared before and after each case, so GP2X_SCREENSHOT cannot carry into
    // the next case or into other tests.
    clear_controls();
    setenv("GP2X_SCREENSHOT", path.c_str(), 1);
    capture_stderr();
    // The path is read from the environment here, and a refused path produces its message at this
    // point.
    HostModelConfig config = host_model_config_from_environment();
    MappedModel m(config);
    m.show(kPhysFrameBuffer0);
    m.show(kPhysFrameBuffer1);
    const std::string err = captured_stderr();
    clear_controls();
    Picture pic;
    if (c.replaced) {
      // A replaced path prints nothing, gets both flips, and ends up as a PNG that can be read
      // back.
      EXPECT_EQ(err, "") << c.name;
      EXPECT_EQ(host_model_counters().screenshots, 2u) << c.name;
      EXPECT_TRUE(read_png(path, &pic)) << c.name;
    } else {
      // A refused path gives one line that quotes the path and writes no screenshot.
      EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << ": " << err;
      EXPECT_NE(err.find("GP2X_SCREENSHOT=\"" + path + "\""), std::string::npos) << err;
      EXPECT_EQ(host_model_counters().screenshots, 0u) << c.name;
    }
  }
  // lstat inspects the link itself rather than the settings file it points to, so each refused
  // path is shown to keep its content or kind.
  EXPECT_EQ(read_text(dir + "/lumenta.ini"), settings);
  EXPECT_EQ(read_text(dir + "/empty.png"), "");
  EXPECT_EQ(read_text(dir + "/renamed.png"), "not a picture");
  struct stat info;
  ASSERT_EQ(lstat((dir + "/fifo.png").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(lstat((dir + "/folder.png").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  ASSERT_EQ(lstat((dir + "/link.png").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// With the default configuration a flip writes no picture.
TEST(HostScreenshot, NothingWrittenWhenUnset) {
  MappedModel m;
  m.show(kPhysFrameBuffer0);
  EXPECT_EQ(host_model_counters().screenshots, 0u);
}

}  // namespace

// The PNG reader on libpng: colour types and bit depths, transparency, the key colour, the
// refused kinds, corrupt and oversized files, and the RGBA writer read back.
#include "gfx2d/png_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "gfx2d/rgba_image.h"
#include "image_fixtures.h"
#include "tests/support/captured_output.h"

namespace {

// Each test gets a fresh temporary folder and writes every PNG to the same path there, overwriting
// the last one, and loads into one RgbaImage that is reused across the loads of a test. The reader
// functions take no handle, so they keep their open reader between calls; TearDown clears the
// image and closes that reader so no test leaves it open for the next.
class PngReader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    path_ = dir_ + "/image.png";
  }
  void TearDown() override {
    image_.Clear();
    close_png_file();
  }

  // Writes f over the fixed path and then loads it, returning LoadPng's 1 or 0; the write is only
  // an EXPECT, so a failed write still goes on to the load.
  int load(const PngFields& f, int32_t key = kNoColorKey) {
    EXPECT_TRUE(write_png(path_, f));
    return image_.LoadPng(path_.c_str(), key);
  }

  // Channel count open_png_file reports, or 0 when it refuses the file.
  int channels_of(const PngFields& f) {
    EXPECT_TRUE(write_png(path_, f));
    int32_t w = 0, h = 0, n = 0;
    size_t row = 0;
    // open_png_file fills width, height, row bytes and channel count. The reader is closed
    // straight after, so the next load starts with none open, and n is used only when the open
    // succeeded.
    int ok = open_png_file(path_.c_str(), &w, &h, &row, &n);
    close_png_file();
    return ok ? n : 0;
  }

  std::string dir_, path_;
  RgbaImage image_;
};

// A 2 x 2 8-bit RGB image whose first pixel, 255, 0, 128, equals the key colour 0x8000FF, so the
// key tests can aim at that pixel alone.
PngFields rgb_2x2() {
  PngFields f;
  f.width = 2;
  f.height = 2;
  f.rows = {Bytes{255, 0, 128, 1, 2, 3}, Bytes{4, 5, 6, 250, 251, 252}};
  return f;
}

TEST_F(PngReader, RgbPixelsAndKey) {
  ASSERT_EQ(load(rgb_2x2()), 1);
  ASSERT_EQ(image_.width, 2);
  ASSERT_EQ(image_.height, 2);
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{255, 0, 128, 255}));
  EXPECT_EQ(pixel_at(image_, 1, 0), (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(pixel_at(image_, 0, 1), (Rgba{4, 5, 6, 255}));
  EXPECT_EQ(pixel_at(image_, 1, 1), (Rgba{250, 251, 252, 255}));
  // With the key, only pixel (0, 0) changes, and all four of its channels become 0 rather than
  // just its alpha; pixel (1, 0) stays opaque.
  ASSERT_EQ(load(rgb_2x2(), 0x8000FF), 1);
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(image_, 1, 0), (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(channels_of(rgb_2x2()), 3);
}

TEST_F(PngReader, RgbaKeepsItsAlphaAndIgnoresTheKey) {
  PngFields f;
  f.width = 2;
  f.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  f.rows = {Bytes{255, 0, 128, 255, 9, 8, 7, 0x40}};
  ASSERT_EQ(load(f, 0x8000FF), 1);
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{255, 0, 128, 255}));
  EXPECT_EQ(pixel_at(image_, 1, 0), (Rgba{9, 8, 7, 0x40}));
  EXPECT_EQ(channels_of(f), 4);
}

// 0x24 is binary 00 10 01 00; read as 2-bit fields from the high end it gives indices 0, 2, 1, and
// then an unused pad field.
TEST_F(PngReader, PaletteExpandsToRgbAndItsTransparencyToAlpha) {
  PngFields f;
  f.width = 3;
  f.color_type = PNG_COLOR_TYPE_PALETTE;
  f.bit_depth = 2;
  f.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  f.rows = {Bytes{0x24}};  // indices 0, 2, 1 packed in 2 bits
  ASSERT_EQ(load(f), 1);
  EXPECT_EQ(channels_of(f), 3);
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(pixel_at(image_, 1, 0), (Rgba{70, 80, 90, 255}));
  EXPECT_EQ(pixel_at(image_, 2, 0), (Rgba{40, 50, 60, 255}));

  // Two transparency entries: index 0 keeps alpha 255 and index 1 gets 0, so pixel 2, which uses
  // index 1, turns transparent and the reader reports 4 channels instead of 3.
  f.trans = {255, 0};  // entry 1 transparent, entry 2 opaque by default
  ASSERT_EQ(load(f), 1);
  EXPECT_EQ(channels_of(f), 4);
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(pixel_at(image_, 2, 0), (Rgba{40, 50, 60, 0}));
}

TEST_F(PngReader, GrayDepthsExpandToEightBits) {
  struct Case {
    int depth;
    Bytes row;
    std::vector<uint8_t> expected;
  };
  // Samples scale up to 8 bits: at depth 2, 0x1B is 00 01 10 11, or 0, 1, 2, 3, and times 85 that
  // gives 0, 85, 170, 255; at depth 4, 0x0F 0x70 gives 0, 15, 7, and times 17 that gives 0, 255,
  // 119.
  for (const Case& c :
       {Case{1, {0x80}, {255, 0}}, Case{2, {0x1B}, {0, 85, 170, 255}},
        Case{4, {0x0F, 0x70}, {0, 255, 119}}, Case{8, {0, 77, 255}, {0, 77, 255}}}) {
    SCOPED_TRACE(c.depth);
    PngFields f;
    f.width = static_cast<uint32_t>(c.expected.size());
    f.color_type = PNG_COLOR_TYPE_GRAY;
    f.bit_depth = c.depth;
    f.rows = {c.row};
    EXPECT_EQ(channels_of(f), 1);
    // Key 0 would match the black samples here if it applied, yet they stay opaque.
    ASSERT_EQ(load(f, 0), 1);  // the key applies to RGB images only
    for (size_t x = 0; x < c.expected.size(); ++x) {
      const uint8_t g = c.expected[x];
      EXPECT_EQ(pixel_at(image_, static_cast<int32_t>(x), 0), (Rgba{g, g, g, 255}));
    }
  }
}

// Only the high byte of each 16-bit sample is kept: 0x1234 gives 0x12, 0xABCD gives 0xAB and
// 0xFF01 gives 0xFF.
TEST_F(PngReader, SixteenBitSamplesAreStripped) {
  PngFields f;
  f.width = 1;
  f.bit_depth = 16;
  f.rows = {Bytes{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x01}};
  ASSERT_EQ(load(f), 1);
  EXPECT_EQ(channels_of(f), 3);
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{0x12, 0xAB, 0xFF, 255}));
}

// The file's own transparency colour 1, 2, 3 clears only the alpha of the pixel that matches it
// and keeps its RGB, whereas the key colour zeroes all four channels.
TEST_F(PngReader, RgbTransparencyColourBecomesAlpha) {
  PngFields f = rgb_2x2();
  f.trans_color = true;
  f.trans_value.red = 1;
  f.trans_value.green = 2;
  f.trans_value.blue = 3;
  ASSERT_EQ(load(f), 1);
  EXPECT_EQ(pixel_at(image_, 1, 0), (Rgba{1, 2, 3, 0}));
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{255, 0, 128, 255}));
}

// Each pixel holds y * 9 + x, so (8, 8) must read 80 and (3, 5) must read 48 once the Adam7 passes
// are put back in place.
TEST_F(PngReader, InterlacedImageReadsWhole) {
  PngFields f;
  f.width = 9;
  f.height = 9;
  f.color_type = PNG_COLOR_TYPE_GRAY;
  f.interlace = true;
  for (uint8_t y = 0; y < 9; ++y) {
    Bytes row;
    for (uint8_t x = 0; x < 9; ++x) row.push_back(static_cast<uint8_t>(y * 9 + x));
    f.rows.push_back(row);
  }
  ASSERT_EQ(load(f), 1);
  EXPECT_EQ(pixel_at(image_, 8, 8).r, 80);
  EXPECT_EQ(pixel_at(image_, 3, 5).r, 48);
}

TEST_F(PngReader, GrayWithAlphaIsRefusedSilently) {
  PngFields f;
  f.width = 1;
  f.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
  f.rows = {Bytes{10, 20}};
  // Standard output is captured so the test can check that the refusal prints nothing.
  capture_stdout();
  EXPECT_EQ(load(f), 0);
  EXPECT_EQ(captured_stdout(), "");
  EXPECT_EQ(image_.rgba, nullptr);

  // A gray image with a transparency colour becomes gray with alpha, and is refused too.
  PngFields g;
  g.width = 1;
  g.color_type = PNG_COLOR_TYPE_GRAY;
  g.rows = {Bytes{10}};
  g.trans_color = true;
  g.trans_value.gray = 10;
  EXPECT_EQ(load(g), 0);
}

// A PNG file assembled chunk by chunk, so that the header can claim what libpng's writer would
// refuse to write.
Bytes chunk(const char* type, const Bytes& data) {
  Bytes out(4, 0);
  put_le(&out, 0, 0, 4);
  const uint32_t n = static_cast<uint32_t>(data.size());
  // The chunk length is stored big-endian, followed by the type and data; the CRC from zlib's
  // crc32 covers the type and data only, as PNG requires, and is also stored big-endian.
  out = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
         static_cast<uint8_t>(n)};
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(crc >> s));
  return out;
}

// Writes the signature, an IHDR with the given size, depth and colour type and with compression,
// filter and interlace all 0, one IDAT and an IEND. Nothing is checked, so the header can break
// PNG's rules.
Bytes raw_png(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, const Bytes& idat_data) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr = {static_cast<uint8_t>(w >> 24),
                static_cast<uint8_t>(w >> 16),
                static_cast<uint8_t>(w >> 8),
                static_cast<uint8_t>(w),
                static_cast<uint8_t>(h >> 24),
                static_cast<uint8_t>(h >> 16),
                static_cast<uint8_t>(h >> 8),
                static_cast<uint8_t>(h),
                depth,
                type,
                0,
                0,
                0};
  for (const Bytes& c : {chunk("IHDR", ihdr), chunk("IDAT", idat_data), chunk("IEND", {})}) {
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// zlib stream of `n` zero bytes.
Bytes zeros_deflated(size_t n) {
  // Each 8-bit gray row needs a filter byte plus one byte per pixel, so zeros_deflated(2) is
  // exactly one row of a 1-pixel-wide image.
  Bytes raw(n, 0);
  uLongf size = compressBound(static_cast<uLong>(n));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(n), 9);
  out.resize(size);
  return out;
}

TEST_F(PngReader, CorruptAndOversizedFilesAreRefused) {
  Bytes good;
  ASSERT_TRUE(write_png(path_, rgb_2x2()));
  good = read_file(path_);
  ASSERT_GT(good.size(), 60u);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", Bytes{}});
  cases.push_back({"signature only", Bytes(good.begin(), good.begin() + 8)});
  cases.push_back({"cut in the image data", Bytes(good.begin(), good.end() - 20)});
  Bytes flipped = good;
  flipped[good.size() - 16] ^= 0x55;  // inside IDAT: a CRC or inflate error
  cases.push_back({"damaged image data", flipped});
  cases.push_back({"width 0", raw_png(0, 1, 8, 0, zeros_deflated(2))});
  // The IDAT holds a full row of 16386 bytes, the filter byte plus 16385 samples, so any refusal
  // comes from the width and not from missing data.
  cases.push_back({"width 16385", raw_png(16385, 1, 8, 0, zeros_deflated(16386))});
  cases.push_back({"height 20000", raw_png(1, 20000, 8, 0, zeros_deflated(4))});
  // 10000 x 10000 gray pixels claimed by a few bytes: refused before anything is allocated.
  cases.push_back({"100M pixels", raw_png(10000, 10000, 8, 0, zeros_deflated(1000))});
  // A deflate bomb: a small stream that inflates far past what a 4 x 4 image needs.
  cases.push_back({"inflates past the image", raw_png(4, 4, 8, 0, zeros_deflated(1 << 22))});
  // Colour type 2 is RGB: 64 rows of 1 + 64 * 3 bytes need 12352 bytes, but the stream holds only
  // 10.
  cases.push_back({"too little data", raw_png(64, 64, 8, 2, zeros_deflated(10))});
  // 7 is not a bit depth PNG allows.
  cases.push_back({"bad depth", raw_png(4, 4, 7, 0, zeros_deflated(20))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(path_, c.bytes));
    // The image is cleared before each load, so the null check after it reflects this case alone.
    image_.Clear();
    int result = image_.LoadPng(path_.c_str(), kNoColorKey);
    if (std::string(c.what) == "inflates past the image") {
      // libpng may stop at the image's end and accept it; it must never read more.
      if (result == 1) {
        EXPECT_EQ(image_.width, 4);
      }
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(image_.rgba, nullptr);
  }
  // The reader is usable again after every failure.
  EXPECT_EQ(load(rgb_2x2()), 1);
}

TEST_F(PngReader, MissingFileAndNullName) {
  EXPECT_EQ(image_.LoadPng((dir_ + "/none.png").c_str(), kNoColorKey), 0);
  // A null file name is refused with 0, the same as a missing file.
  EXPECT_EQ(image_.LoadPng(nullptr, kNoColorKey), 0);
  uint8_t buffer[4];
  uint8_t* rows[1];
  EXPECT_EQ(read_png_rows(buffer, rows), 0);  // no reader open
}

// write_png_rgba takes 0xAARRGGBB words and the reader returns R, G, B, A; for example, 0xFF102030
// reads back as 0x10, 0x20, 0x30, 0xFF.
TEST(PngWriter, RgbaWrittenFromBgraWordsReadsBack) {
  const std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/out.png";
  // 0xAARRGGBB words: bytes B, G, R, A in memory.
  const uint32_t pixels[6] = {0xFF102030, 0x80FFFFFF, 0x00000000,
                              0xFF0000FF, 0xFF00FF00, 0x7FFF0000};
  ASSERT_EQ(write_png_rgba(path.c_str(), pixels, 3, 2), 1);
  RgbaImage image;
  ASSERT_EQ(image.LoadPng(path.c_str(), kNoColorKey), 1);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(pixel_at(image, 0, 0), (Rgba{0x10, 0x20, 0x30, 0xFF}));
  EXPECT_EQ(pixel_at(image, 1, 0), (Rgba{0xFF, 0xFF, 0xFF, 0x80}));
  EXPECT_EQ(pixel_at(image, 2, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(image, 0, 1), (Rgba{0, 0, 0xFF, 0xFF}));
  EXPECT_EQ(pixel_at(image, 2, 1), (Rgba{0xFF, 0, 0, 0x7F}));
  // Both a path in a folder that does not exist and a width of 0 make the writer return 0.
  EXPECT_EQ(write_png_rgba((dir + "/no/such/dir.png").c_str(), pixels, 3, 2), 0);
  EXPECT_EQ(write_png_rgba(path.c_str(), pixels, 0, 2), 0);
}

}  // namespace

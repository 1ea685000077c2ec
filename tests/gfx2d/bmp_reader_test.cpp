// RgbaImage::LoadBmp: every depth and row order on small fixtures, the key colour, the palette
// rules, and hostile headers that must be refused with an empty image.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "gfx2d/rgba_image.h"
#include "image_fixtures.h"

namespace {

// Each test gets its own temporary directory. Every load writes the same file name there,
// replacing the previous file.
class BmpReader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    ASSERT_FALSE(dir_.empty());
  }
  // Releases the pixel buffer of whatever image the test left loaded.
  void TearDown() override { image_.Clear(); }

  // Writes the file and loads it with `key`.
  int load(const Bytes& bytes, int32_t key = kNoColorKey) {
    const std::string path = dir_ + "/image.bmp";
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and this helper returns
    // the load result.
    EXPECT_TRUE(write_file(path, bytes));
    return image_.LoadBmp(path.c_str(), key);
  }

  std::string dir_;
  RgbaImage image_;
};

// Six colours in row-major order for a 3 x 2 image. Their channels differ, so a swapped channel
// order or row order would show.
const std::vector<Rgba> kSix = {{1, 2, 3, 255},     {10, 20, 30, 255}, {200, 100, 50, 255},
                                {255, 0, 128, 255}, {0, 255, 0, 255},  {7, 8, 9, 255}};

// Each row is 12 bytes at both depths: at 24 bits, 3 pixels of 3 bytes are padded from 9 to 12,
// and at 32 bits they are 3 x 4 = 12. So every file is 54 + 2 x 12 = 78 bytes.
TEST_F(BmpReader, ReadsEachDepthAndRowOrder) {
  struct Case {
    uint16_t bits;
    bool top_down;
    size_t file_size;  // 54 + row size x 2
  };
  for (const Case& c : {Case{24, false, 54 + 12 * 2}, Case{24, true, 54 + 12 * 2},
                        Case{32, false, 54 + 12 * 2}, Case{32, true, 54 + 12 * 2}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, top_down " << c.top_down);
    Bytes file = make_bmp(bmp_from_pixels(3, 2, c.bits, kSix, c.top_down));
    EXPECT_EQ(file.size(), c.file_size);
    ASSERT_EQ(load(file), 1);
    ASSERT_EQ(image_.width, 3);
    ASSERT_EQ(image_.height, 2);
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(pixel_at(image_, x, y), kSix[y * 3 + x]);
    }
  }
}

TEST_F(BmpReader, NegativeHeightPutsTheFirstStoredRowOnTop) {
  BmpFields f;
  f.width = 1;
  f.height = -2;
  // Pixel bytes are stored blue, green, red, so 0, 0, 0xFF is red.
  f.rows = {Bytes{0, 0, 0xFF, 0}, Bytes{0xFF, 0, 0, 0}};  // red stored first, then blue
  ASSERT_EQ(load(make_bmp(f)), 1);
  EXPECT_EQ(image_.height, 2);
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(image_, 0, 1), (Rgba{0, 0, 255, 255}));
}

// Palette entries are 4 bytes each in blue, green, red, unused order, so the first entry is (30,
// 20, 10). The 5 index bytes are padded to 8, and the trailing 9s are padding that must never be
// read as pixels.
TEST_F(BmpReader, PaletteImageWithRowPaddingAndShortPalette) {
  // 5 x 1 at 8 bits: rows of 8 bytes; the palette holds 3 entries, index 200 lies past it.
  BmpFields f;
  f.width = 5;
  f.height = 1;
  f.bits = 8;
  f.palette = {10, 20, 30, 0, 40, 50, 60, 0, 0x80, 0x00, 0xFF, 0};
  f.rows = {Bytes{0, 1, 2, 200, 1, 9, 9, 9}};
  ASSERT_EQ(load(make_bmp(f)), 1);
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{30, 20, 10, 255}));
  EXPECT_EQ(pixel_at(image_, 1, 0), (Rgba{60, 50, 40, 255}));
  EXPECT_EQ(pixel_at(image_, 2, 0), (Rgba{255, 0, 128, 255}));
  EXPECT_EQ(pixel_at(image_, 3, 0), (Rgba{0, 0, 0, 255}));  // past the palette: opaque black
  EXPECT_EQ(pixel_at(image_, 4, 0), (Rgba{60, 50, 40, 255}));

  // With key 0 the black of the missing entry becomes transparent like any black.
  ASSERT_EQ(load(make_bmp(f), 0), 1);
  EXPECT_EQ(pixel_at(image_, 3, 0), (Rgba{0, 0, 0, 0}));
}

// With a 108-byte information header, the palette starts at 14 + 108 = 122. Index 1 then reads {
// 4, 5, 6 } as (6, 5, 4).
TEST_F(BmpReader, PaletteFollowsALongerInformationHeader) {
  BmpFields f;
  f.width = 2;
  f.height = 1;
  f.bits = 8;
  f.info_size = 108;
  f.palette = {1, 2, 3, 0, 4, 5, 6, 0};
  f.rows = {Bytes{1, 0, 0, 0}};
  ASSERT_EQ(load(make_bmp(f)), 1);
  EXPECT_EQ(pixel_at(image_, 0, 0), (Rgba{6, 5, 4, 255}));
  EXPECT_EQ(pixel_at(image_, 1, 0), (Rgba{3, 2, 1, 255}));
}

TEST_F(BmpReader, KeyColourBecomesTransparent) {
  Bytes file = make_bmp(bmp_from_pixels(3, 2, 24, kSix, false));
  // The key packs r | g << 8 | b << 16, so 0x8000FF is (255, 0, 128), kSix[3], which sits at pixel
  // (0, 1).
  ASSERT_EQ(load(file, 0x8000FF), 1);
  EXPECT_EQ(pixel_at(image_, 0, 1), (Rgba{0, 0, 0, 0}));  // (255, 0, 128)
  EXPECT_EQ(pixel_at(image_, 1, 1), (Rgba{0, 255, 0, 255}));
  // Reloading the same file without a key must bring that pixel back opaque.
  ASSERT_EQ(load(file, kNoColorKey), 1);
  EXPECT_EQ(pixel_at(image_, 0, 1), (Rgba{255, 0, 128, 255}));
}

TEST_F(BmpReader, NameIsFoundWhateverItsLetterCase) {
  ASSERT_TRUE(write_file(dir_ + "/Title.BMP", make_bmp(bmp_from_pixels(3, 2, 24, kSix, false))));
  // The file is stored as "Title.BMP" but asked for as "title.bmp".
  EXPECT_EQ(image_.LoadBmp((dir_ + "/title.bmp").c_str(), kNoColorKey), 1);
  EXPECT_EQ(image_.width, 3);
  EXPECT_EQ(image_.LoadBmp((dir_ + "/missing.bmp").c_str(), kNoColorKey), 0);
  EXPECT_EQ(image_.LoadBmp(nullptr, kNoColorKey), 0);
}

// Pictures tall enough that the pixel data arrives in several reads, of every depth and row
// order, with and without a key that many pixels match; every pixel compared.
TEST_F(BmpReader, TallImagesOfEachDepthMatchPixelByPixel) {
  // 101 one-byte pixels pad to 104-byte rows, and 700 rows make a file large enough to need
  // several reads. Key 0x30201 is colours[0].
  const int32_t w = 101, h = 700;
  const uint32_t key = 0x30201;  // R 1, G 2, B 3
  std::mt19937 rng(7);
  std::vector<Rgba> colours = {{1, 2, 3, 255}, {200, 100, 50, 255}, {0, 0, 0, 255}};
  // 3 fixed colours plus 253 random ones fill all 256 palette entries, so every index byte names
  // an entry.
  for (int i = 0; i < 253; ++i) {
    colours.push_back(Rgba{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                           static_cast<uint8_t>(rng()), 255});
  }
  std::vector<uint8_t> index(static_cast<size_t>(w) * h);
  // About a quarter of the indices are 0, so many pixels match the key.
  for (uint8_t& i : index) i = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng() % 256);
  std::vector<Rgba> pixels;
  for (uint8_t i : index) pixels.push_back(colours[i]);

  for (uint16_t bits : {8, 24, 32}) {
    for (bool top_down : {false, true}) {
      BmpFields f;
      if (bits == 8) {
        f.width = w;
        f.height = top_down ? -h : h;
        f.bits = 8;
        for (const Rgba& c : colours) f.palette.insert(f.palette.end(), {c.b, c.g, c.r, 0});
        for (int32_t k = 0; k < h; ++k) {
          // Bottom-up files store the last picture row first.
          const int32_t y = top_down ? k : h - 1 - k;
          Bytes row(index.begin() + y * w, index.begin() + (y + 1) * w);
          // Padding is 0xEE rather than 0, so reading padding as pixels would give wrong colours.
          row.resize(104, 0xEE);
          f.rows.push_back(row);
        }
      } else {
        f = bmp_from_pixels(w, h, bits, pixels, top_down);
      }
      const Bytes file = make_bmp(f);
      for (int32_t k : {kNoColorKey, static_cast<int32_t>(key)}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, top_down " << top_down << ", key " << k);
        ASSERT_EQ(load(file, k), 1);
        ASSERT_EQ(image_.width, w);
        ASSERT_EQ(image_.height, h);
        int wrong = 0;
        for (int32_t y = 0; y < h; ++y) {
          for (int32_t x = 0; x < w; ++x) {
            Rgba want = pixels[static_cast<size_t>(y) * w + x];
            // Expected transparency uses the same packing as the key, so a random colour that
            // happens to equal (1, 2, 3) is also expected clear.
            if (k != kNoColorKey &&
                (want.r | want.g << 8 | want.b << 16) == static_cast<int>(key)) {
              want = Rgba{0, 0, 0, 0};
            }
            // Every mismatch is counted, but only the first three are reported.
            if (!(pixel_at(image_, x, y) == want) && wrong++ < 3) {
              ADD_FAILURE() << "pixel " << x << "," << y;
            }
          }
        }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
}

// A valid 2 x 2 24-bit file, changed by one function per case.
Bytes good_file() {
  // 6-byte rows pad to 8, so the file is 54 + 2 x 8 = 70 bytes. The patched cases use the usual
  // BMP offsets: 0 signature, 10 pixel offset, 14 information header size, 18 width, 22 height, 28
  // bits per pixel.
  return make_bmp(bmp_from_pixels(
      2, 2, 24, {{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255}}, false));
}

TEST_F(BmpReader, RefusesHostileFilesWithAnEmptyImage) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  // Builds a fresh good file and overwrites n bytes at offset at with v, little-endian.
  auto patched = [](size_t at, uint32_t v, int n) {
    Bytes b = good_file();
    put_le(&b, at, v, n);
    return b;
  };
  cases.push_back({"empty file", Bytes{}});
  cases.push_back({"not BM", patched(0, 0x4142, 2)});
  const Bytes good = good_file();
  // 10 bytes stops inside the 14-byte file header, and 40 stops inside the information header that
  // ends at 54.
  cases.push_back({"header cut", Bytes(good.begin(), good.begin() + 10)});
  cases.push_back({"info header cut", Bytes(good.begin(), good.begin() + 40)});
  cases.push_back({"pixel rows cut", Bytes(good.begin(), good.end() - 1)});
  cases.push_back({"16 bits", patched(28, 16, 2)});
  cases.push_back({"4 bits", patched(28, 4, 2)});
  cases.push_back({"1 bit", patched(28, 1, 2)});
  cases.push_back({"0 bits", patched(28, 0, 2)});
  cases.push_back({"pixel offset below 54", patched(10, 30, 4)});
  cases.push_back({"pixel offset 0", patched(10, 0, 4)});
  cases.push_back({"pixel offset past the end", patched(10, 0xFFFFFFF0u, 4)});
  cases.push_back({"info header size 12", patched(14, 12, 4)});
  cases.push_back({"info header larger than the offset", patched(14, 500, 4)});
  cases.push_back({"width 0", patched(18, 0, 4)});
  cases.push_back({"height 0", patched(22, 0, 4)});
  cases.push_back({"negative width", patched(18, static_cast<uint32_t>(-2), 4)});
  // 0x80000000 is the most negative 32-bit height. Its magnitude has no positive int32_t value.
  cases.push_back({"smallest height", patched(22, 0x80000000u, 4)});
  // 16384 is the widest size LargestAcceptedSize loads, so 16385 is one past it.
  cases.push_back({"width 16385", patched(18, 16385, 4)});
  cases.push_back({"height -16385", patched(22, static_cast<uint32_t>(-16385), 4)});
  // One row more than the case below, which is refused for a file too small to hold its rows.
  cases.push_back({"16384 x 1025 pixels", [&] {
                     Bytes b = patched(18, 16384, 4);
                     put_le(&b, 22, 1025, 4);
                     return b;
                   }()});
  cases.push_back({"huge rows claimed by a small file", [&] {
                     Bytes b = patched(18, 16384, 4);
                     put_le(&b, 22, 1024, 4);
                     return b;
                   }()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(load(good_file()), 1);  // a loaded image must be emptied by the failure
    EXPECT_EQ(load(c.bytes), 0);
    EXPECT_EQ(image_.width, 0);
    EXPECT_EQ(image_.height, 0);
    // A refusal must leave the image fully empty, even though a good image was loaded just before.
    EXPECT_EQ(image_.rgba, nullptr);
  }
}

// A 16384-byte row is already a multiple of 4, so it needs no padding. The single palette entry {
// 9, 8, 7 } reads as (7, 8, 9).
TEST_F(BmpReader, LargestAcceptedSize) {
  BmpFields f;
  f.width = 16384;
  f.height = -1;
  f.bits = 8;
  f.palette = {9, 8, 7, 0};
  f.rows = {Bytes(16384, 0)};
  ASSERT_EQ(load(make_bmp(f)), 1);
  EXPECT_EQ(image_.width, 16384);
  EXPECT_EQ(pixel_at(image_, 16383, 0), (Rgba{7, 8, 9, 255}));
}

}  // namespace

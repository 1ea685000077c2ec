// SpriteSurface and the screen and files: grabs inside, across and outside the viewport, the
// BMP writer and its round trip, loading from files, colour read-back, and the GL texture
// upload and release.
#include <gtest/gtest.h>

#include "gfx2d/color565.h"
#include "gl/gl_textures.h"
#include "image_fixtures.h"
#include "sprite_test_support.h"
#include "tests/support/captured_output.h"

namespace {

using SpriteGrab = SpriteScreen;

uint16_t screen_pattern(int32_t x, int32_t y) {
  return static_cast<uint16_t>(0x0800 + x * 3 + y * 1024);
}

void paint_screen() {
  for (int32_t y = 0; y < kScreenH; ++y) {
    for (int32_t x = 0; x < kScreenW; ++x) {
      host_model_set_pixel(back_phys + static_cast<uint32_t>(y * kScreenW + x) * 2,
                           screen_pattern(x, y));
    }
  }
}

TEST_F(SpriteGrab, RectangleInsideTheViewport) {
  paint_screen();
  host_model_set_pixel(back_phys + (17 * kScreenW + 26) * 2, kDefaultColorKey);
  display.SetViewport(10, 5, 200, 100);
  const uint64_t flushes = host_model_counters().cache_flushes;
  SpriteSurface s;
  s.GrabFromScreen(15, 9, 10, 4);  // corners in any order: starts at the first, 5 x 5
  EXPECT_EQ(host_model_counters().cache_flushes, flushes + 1);
  ASSERT_NE(s.pixels, nullptr);
  ASSERT_EQ(s.width, 5);
  ASSERT_EQ(s.height, 5);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      const uint16_t want = x == 1 && y == 3 ? kDefaultColorKey : screen_pattern(25 + x, 14 + y);
      EXPECT_EQ(s.pixels[y * 5 + x], want) << x << "," << y;
    }
    EXPECT_EQ(s.row_has_key[y], y == 3 ? 1 : 0);
  }
  EXPECT_EQ(s.key_blit, 1);
}

TEST_F(SpriteGrab, HalfOutsideTheViewportFillsWithTheKey) {
  paint_screen();
  SpriteSurface s;
  s.GrabFromScreen(310, -2, 330, 3);  // 20 x 5, columns 10.. and rows 0..1 outside
  ASSERT_NE(s.pixels, nullptr);
  EXPECT_EQ(s.key_blit, 1);
  for (int32_t y = 0; y < 5; ++y) {
    EXPECT_EQ(s.row_has_key[y], 1);
    for (int32_t x = 0; x < 20; ++x) {
      const bool inside = 310 + x < kScreenW && y - 2 >= 0;
      EXPECT_EQ(s.pixels[y * 20 + x], inside ? screen_pattern(310 + x, y - 2) : kDefaultColorKey)
          << x << "," << y;
    }
  }
}

TEST_F(SpriteGrab, LeftOfAnOffsetViewportFillsWithTheKey) {
  paint_screen();
  display.SetViewport(10, 5, 200, 100);
  SpriteSurface s;
  s.GrabFromScreen(-3, 5, 4, 7);  // 7 x 2, the first 3 columns left of the viewport
  ASSERT_NE(s.pixels, nullptr);
  ASSERT_EQ(s.width, 7);
  ASSERT_EQ(s.height, 2);
  EXPECT_EQ(s.key_blit, 1);
  for (int32_t y = 0; y < 2; ++y) {
    EXPECT_EQ(s.row_has_key[y], 1);
    for (int32_t x = 0; x < 7; ++x) {
      const uint16_t want = x < 3 ? kDefaultColorKey : screen_pattern(10 + x - 3, 10 + y);
      EXPECT_EQ(s.pixels[y * 7 + x], want) << x << "," << y;
    }
  }
}

TEST_F(SpriteGrab, WhollyOutsideKeepsTheSizeButActsEmpty) {
  SpriteSurface s, other;
  make_surface(&other, 4, 4, coded);
  s.GrabFromScreen(400, 10, 410, 20);
  EXPECT_EQ(s.width, 10);
  EXPECT_EQ(s.height, 10);
  EXPECT_EQ(s.pixels, nullptr);
  s.Draw(0, 0);
  s.DrawScaled(0, 0, 10, 10);
  s.CopyToScreen();
  EXPECT_EQ(host_model_blit_log().size(), 0u);
  EXPECT_EQ(s.Collides(0, 0, other, 0, 0), 0);
  EXPECT_EQ(other.Collides(0, 0, s, 0, 0), 0);
  EXPECT_EQ(s.SaveBmp((make_temp_dir() + "/x.bmp").c_str()), 0);
  EXPECT_EQ(s.UploadTexture(), 0u);
  SpriteSurface copy;
  copy.CopyFrom(s);
  EXPECT_EQ(copy.pixels, nullptr);
  SpriteSurface turned;
  s.RotoZoom(45.0f, &turned);
  EXPECT_EQ(turned.pixels, nullptr);
  s.GrabFromScreen(INT32_MIN, 0, INT32_MAX, 10);  // sizes past 32 bits are not wrapped
  EXPECT_EQ(s.pixels, nullptr);
  // 4294836226 x 2147549185 pixels of 2 bytes wrap to 4 bytes in 64 bits: refused as too
  // large, never a 4-byte buffer filled with the key.
  capture_stdout();
  s.GrabFromScreen(INT32_MIN, INT32_MIN, 2147352578, 65537);
  EXPECT_NE(captured_stdout().find("Out of memory\n"), std::string::npos);
  EXPECT_EQ(s.pixels, nullptr);
  EXPECT_EQ(s.width, 0);
}

TEST_F(SpriteGrab, WholeScreenSaveAndLoadRoundTrip) {
  paint_screen();
  SpriteSurface whole;
  whole.GrabWholeScreen();
  ASSERT_EQ(whole.width, 320);
  ASSERT_EQ(whole.height, 240);
  EXPECT_EQ(whole.pixels[239 * 320 + 319], screen_pattern(319, 239));

  const std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/screen.bmp";
  ASSERT_EQ(whole.SaveBmp(path.c_str()), 1);
  EXPECT_EQ(read_file(path).size(), 54u + 960u * 240u);

  // Read back through the reader and the conversion: RGB565 survives the widening exactly.
  SpriteSurface loaded;
  loaded.Load(path.c_str());
  ASSERT_EQ(loaded.width, 320);
  ASSERT_EQ(loaded.height, 240);
  for (int32_t i = 0; i < 320 * 240; ++i) ASSERT_EQ(loaded.pixels[i], whole.pixels[i]) << i;

  // Drawn back onto a cleared screen it gives the same picture.
  fill_screen(0);
  loaded.Draw(0, 0);
  expect_screen(screen_pattern);
}

TEST_F(SpriteGrab, SmallBmpFileLayout) {
  SpriteSurface s;
  make_surface(&s, 3, 2, [](int32_t x, int32_t y) {
    const uint16_t top[3] = {0xF800, 0x07E0, 0x001F};
    const uint16_t bottom[3] = {0xFFFF, 0x0000, 0x8410};
    return y == 0 ? top[x] : bottom[x];
  });
  const std::string path = make_temp_dir() + "/small.bmp";
  ASSERT_EQ(s.SaveBmp(path.c_str()), 1);
  const Bytes f = read_file(path);
  ASSERT_EQ(f.size(), 78u);
  const Bytes header = {'B', 'M', 78,   0,    0, 0, 0,    0,    0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                        3,   0,   0,    0,    2, 0, 0,    0,    1, 0, 24, 0, 0, 0, 0,  0, 0, 0,
                        0,   0,   0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0};
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 54), header);
  // Bottom row first, B G R, padded to 12 bytes.
  const Bytes data = {0xF8, 0xFC, 0xF8, 0, 0,    0, 0x80, 0x80, 0x80, 0, 0, 0,
                      0,    0,    0xF8, 0, 0xFC, 0, 0xF8, 0,    0,    0, 0, 0};
  EXPECT_EQ(Bytes(f.begin() + 54, f.end()), data);
}

TEST_F(SpriteGrab, SaveFailureMessages) {
  SpriteSurface s;
  make_surface(&s, 2, 2, coded);
  const std::string path = make_temp_dir() + "/missing/dir/out.bmp";
  capture_stdout();
  EXPECT_EQ(s.SaveBmp(path.c_str()), 0);
  const std::string out = captured_stdout();
  EXPECT_NE(out.find("can't write to file: " + path + "\ncan't open out file " + path + "\n"),
            std::string::npos);
  EXPECT_EQ(s.SaveBmp(nullptr), 0);
}

TEST_F(SpriteGrab, LoadFallsBackToPngAndKeysTheSpriteColour) {
  const std::string dir = make_temp_dir();
  PngFields f;
  f.width = 2;
  f.rows = {Bytes{255, 0, 128, 8, 16, 24}};
  const std::string path = dir + "/sprite.png";
  ASSERT_TRUE(write_png(path, f));
  SpriteSurface s;
  s.Load(path.c_str());
  ASSERT_EQ(s.width, 2);
  EXPECT_EQ(s.pixels[0], kDefaultColorKey);
  EXPECT_EQ(s.pixels[1], (8 >> 3) << 11 | (16 >> 2) << 5 | (24 >> 3));
  EXPECT_EQ(s.key_blit, 1);
  s.Load((dir + "/none.png").c_str());
  EXPECT_EQ(s.pixels, nullptr);
  EXPECT_EQ(s.width, 0);
}

TEST_F(SpriteGrab, ColourReadBackOfDrawnPixels) {
  // What cmd_get_pixel reports for a pixel that a script colour drew.
  SpriteSurface s;
  make_surface(&s, 1, 1, [](int32_t, int32_t) { return color_to_rgb565(0xFFFFFF); });
  s.Draw(7, 8);
  EXPECT_EQ(rgb565_to_color(display.GetPixel(7, 8)), 16317688u);
  make_surface(&s, 1, 1, [](int32_t, int32_t) { return color_to_rgb565(0x3366CC); });
  s.Draw(7, 8);
  EXPECT_EQ(rgb565_to_color(display.GetPixel(7, 8)), 0x3064C8u);
}

using SpriteTexture = SpriteScreen;

TEST_F(SpriteTexture, OnePixelBecomesAWholeTexture) {
  SpriteSurface s;
  make_surface(&s, 1, 1, [](int32_t, int32_t) { return uint16_t{0xABCD}; });
  const uint32_t name = s.UploadTexture();
  ASSERT_NE(name, 0u);
  EXPECT_EQ(s.texture, name);
  GLTextureObject* t = gl_bound_texture();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->handle, static_cast<int32_t>(name));
  ASSERT_NE(t->images[0].pixels, nullptr);
  EXPECT_EQ(t->images[0].width, 256);
  EXPECT_EQ(t->images[0].height, 256);
  for (int32_t i = 0; i < 256 * 256; ++i) ASSERT_EQ(t->images[0].pixels[i], 0xABCD) << i;

  s.FreeTexture();
  EXPECT_EQ(s.texture, 0u);
  ASSERT_NE(gl_bound_texture(), nullptr);
  EXPECT_EQ(gl_bound_texture()->handle, 0);  // deleting the bound texture binds object 0
}

TEST_F(SpriteTexture, ResampledNearestAndFlipped) {
  SpriteSurface s;
  make_surface(&s, 3, 5, coded);
  s.key_blit = 1;
  s.pixels[0] = kDefaultColorKey;  // key pixels are uploaded as they are
  const uint32_t first = s.UploadTexture();
  ASSERT_NE(first, 0u);
  const GLTextureImage& img = gl_bound_texture()->images[0];
  for (int32_t i = 0; i < 256; ++i) {
    for (int32_t j = 0; j < 256; ++j) {
      const int32_t row = 5 - (i * 5) / 256 - 1, col = (j * 3) / 256;
      ASSERT_EQ(img.pixels[i * 256 + j], s.pixels[row * 3 + col]) << i << "," << j;
    }
  }
  EXPECT_EQ(img.pixels[255 * 256], kDefaultColorKey);
  // A second upload deletes the first texture and makes a new one.
  const uint32_t second = s.UploadTexture();
  EXPECT_NE(second, 0u);
  EXPECT_EQ(s.texture, second);
  s.FreeTexture();
  SpriteSurface empty;
  EXPECT_EQ(empty.UploadTexture(), 0u);
  EXPECT_EQ(empty.texture, 0u);
  // Release forgets the name without deleting the texture.
  const uint32_t kept = s.UploadTexture();
  s.Release();
  EXPECT_EQ(s.texture, 0u);
  glBindTexture(GL_TEXTURE_2D, kept);
  EXPECT_NE(gl_bound_texture()->images[0].pixels, nullptr);
  glDeleteTextures(1, &kept);
}

TEST_F(SpriteTexture, NeedsTheDisplaysGlContext) {
  SpriteSurface s;
  make_surface(&s, 2, 2, coded);
  display.Close();  // the GL context goes, and with it the texture store
  EXPECT_EQ(gl_bound_texture(), nullptr);
  EXPECT_EQ(s.UploadTexture(), 0u);
  EXPECT_EQ(s.texture, 0u);
  // Opening again maps upper memory afresh (every run free), so the old buffers are forgotten.
  display.Open(0, kScreenW, kScreenH, 0);
  s.pixels = nullptr;
  s.row_has_key = nullptr;
  make_surface(&s, 2, 2, coded);
  EXPECT_NE(s.UploadTexture(), 0u);
  s.FreeTexture();
}

}  // namespace

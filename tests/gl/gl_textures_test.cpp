// Texture objects and images: generated names, buckets shared by handles 256 apart, binding and
// deletion (the bound texture included, also while a list is compiled), the upload's resize and
// RGB565 conversion, the sizes and levels it refuses, memory running out, the parameters that
// change nothing, and the general converters and resizers.
#include "gl/gl_textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gl/gl_assert.h"
#include "tests/gl/gl_test_support.h"
#include "tests/support/captured_output.h"

namespace {

using GLTextures = gl_test::ContextTest;

// The handles in a bucket, from its head.
std::vector<int32_t> bucket(const GLContext* c, int b) {
  std::vector<int32_t> handles;
  for (const GLTextureObject* t = c->texture_buckets[b]; t != nullptr; t = t->next) {
    handles.push_back(t->handle);
  }
  return handles;
}

// A packed RGB source whose pixel (x, y) holds x in red and y in green (both below 256).
std::vector<uint8_t> coded_source(int32_t width, int32_t height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 8);
      p[1] = static_cast<uint8_t>(y * 4);
      p[2] = 0x80;
    }
  }
  return rgb;
}

TEST_F(GLTextures, NamesCountUpFromTheLargestHandle) {
  GLuint names[3] = {0, 0, 77};
  glGenTextures(2, names);
  EXPECT_EQ(names[0], 1u);
  EXPECT_EQ(names[1], 2u);
  EXPECT_EQ(names[2], 77u);
  glGenTextures(2, names);  // nothing reserved
  EXPECT_EQ(names[0], 1u);
  glBindTexture(GL_TEXTURE_2D, 7);
  glGenTextures(2, names);
  EXPECT_EQ(names[0], 8u);
  EXPECT_EQ(names[1], 9u);
  glGenTextures(0, names + 2);
  glGenTextures(-1, names + 2);
  EXPECT_EQ(names[2], 77u);
}

TEST_F(GLTextures, HandlesShareBucketsAndBindingFindsThem) {
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(bucket(c, 0), (std::vector<int32_t>{0}));
  ASSERT_NE(c->bound_texture, nullptr);
  EXPECT_EQ(c->bound_texture, c->texture_buckets[0]);

  glBindTexture(GL_TEXTURE_2D, 5);
  GLTextureObject* five = c->bound_texture;
  glBindTexture(GL_TEXTURE_2D, 261);
  GLTextureObject* other = c->bound_texture;
  EXPECT_EQ(bucket(c, 5), (std::vector<int32_t>{261, 5}));
  EXPECT_EQ(other->next, five);
  EXPECT_EQ(five->prev, other);
  glBindTexture(GL_TEXTURE_2D, 5);
  EXPECT_EQ(c->bound_texture, five);

  const GLuint doomed = 5;
  glDeleteTextures(1, &doomed);
  EXPECT_EQ(bucket(c, 5), (std::vector<int32_t>{261}));
  EXPECT_EQ(other->prev, nullptr);
  glBindTexture(GL_TEXTURE_2D, 261);
  EXPECT_EQ(c->bound_texture, other);
  EXPECT_EQ(bucket(c, 5), (std::vector<int32_t>{261}));
}

TEST_F(GLTextures, DeletingTheBoundTextureBindsObjectZero) {
  const std::vector<uint8_t> rgb = coded_source(256, 256);
  glBindTexture(GL_TEXTURE_2D, 3);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glTexImage2D(GL_TEXTURE_2D, 4, 3, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  c->zb->texture = c->bound_texture->images[0].pixels;  // as the rasteriser last set it
  const int64_t with_images = gl_test::blocks_in_use();
  const GLuint handles[4] = {0, 3, 3, 40};  // 0 and absent handles are skipped
  glDeleteTextures(4, handles);
  ASSERT_NE(c->bound_texture, nullptr);
  EXPECT_EQ(c->bound_texture->handle, 0);
  EXPECT_EQ(bucket(c, 3), std::vector<int32_t>{});
  EXPECT_EQ(bucket(c, 0), (std::vector<int32_t>{0}));
  EXPECT_EQ(c->zb->texture, nullptr);
  // The object and both of its images are freed.
  EXPECT_LT(gl_test::blocks_in_use(), with_images - 2 * 128);
  glDeleteTextures(0, handles + 1);
  glDeleteTextures(-3, handles + 1);
  glDeleteTextures(1, handles);
  EXPECT_EQ(bucket(c, 0), (std::vector<int32_t>{0}));
}

TEST_F(GLTextures, DeletionRebindsAtOnceWhileAListIsCompiled) {
  glBindTexture(GL_TEXTURE_2D, 9);
  glNewList(1, GL_COMPILE);
  const GLuint nine = 9;
  glDeleteTextures(1, &nine);
  // The bound object is gone now, so the binding cannot wait for the list.
  ASSERT_NE(c->bound_texture, nullptr);
  EXPECT_EQ(c->bound_texture->handle, 0);
  glBindTexture(GL_TEXTURE_2D, 12);  // compiled only
  EXPECT_EQ(c->bound_texture->handle, 0);
  glEndList();
  const GLParam* cells = c->list_table[1]->first_block->cells;
  EXPECT_EQ(cells[0].op, kOpBindTexture);
  EXPECT_EQ(cells[2].i, 0);
  EXPECT_EQ(cells[3].op, kOpBindTexture);
  EXPECT_EQ(cells[5].i, 12);
  glCallList(1);
  EXPECT_EQ(c->bound_texture->handle, 12);
}

TEST_F(GLTextures, ImagesAreResizedByNearestTexelTo256) {
  // Steps 32 x 256 - 1 = 8191 and 64 x 256 - 1 = 16383 in 16.16.
  const std::vector<uint8_t> rgb = coded_source(32, 64);
  glBindTexture(GL_TEXTURE_2D, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 32, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const GLTextureImage& image = c->bound_texture->images[0];
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.width, 256);
  EXPECT_EQ(image.height, 256);
  auto source_of = [&](int32_t i, int32_t j) {
    const int32_t row = (i * 16383) >> 16, column = (j * 8191) >> 16;
    const uint8_t* p = &rgb[(static_cast<size_t>(row) * 32 + column) * 3];
    return gl_rgb565_texel(p[0], p[1], p[2]);
  };
  for (int32_t i = 0; i < 256; ++i) {
    for (int32_t j = 0; j < 256; ++j) {
      ASSERT_EQ(image.pixels[i * 256 + j], source_of(i, j)) << i << "," << j;
    }
  }
  // Column 8 still takes source column 0, column 9 column 1; row 5 takes source row 1.
  EXPECT_EQ(image.pixels[8], gl_rgb565_texel(0, 0, 0x80));
  EXPECT_EQ(image.pixels[9], gl_rgb565_texel(8, 0, 0x80));
  EXPECT_EQ(image.pixels[4 * 256], gl_rgb565_texel(0, 0, 0x80));
  EXPECT_EQ(image.pixels[5 * 256], gl_rgb565_texel(0, 4, 0x80));
  EXPECT_EQ(image.pixels[255 * 256 + 255], gl_rgb565_texel(31 * 8, 63 * 4, 0x80));
  EXPECT_TRUE(gl_test::save_picture("texture-resized-32x64", image.pixels, 256, 256, 256));
}

TEST_F(GLTextures, A256ImageIsConvertedAsItIs) {
  std::vector<uint8_t> rgb(256 * 256 * 3);
  for (size_t k = 0; k < rgb.size(); ++k) rgb[k] = static_cast<uint8_t>(k * 7);
  std::memset(rgb.data(), 255, 3);
  std::memset(rgb.data() + 3, 200, 3);
  glBindTexture(GL_TEXTURE_2D, 2);
  // Components and border are not looked at.
  glTexImage2D(GL_TEXTURE_2D, 10, 4, 256, 256, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const GLTextureImage& image = c->bound_texture->images[10];
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.pixels[0], 0xFFFF);
  EXPECT_EQ(image.pixels[1], 0xCE59);
  for (int32_t k = 2; k < 256 * 256; ++k) {
    const uint8_t* p = &rgb[static_cast<size_t>(k) * 3];
    ASSERT_EQ(image.pixels[k], ((p[0] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[2] >> 3)) << k;
  }
}

TEST_F(GLTextures, ImagesAreReadInTheirFormatAndAnyOtherIsRefused) {
  // Pixels of 1 to 4 bytes in buffers of exactly the image's size on the heap (the sanitizers
  // and valgrind see any read past them), at 64 x 64 (resized, the step 64 x 256 - 1) and at
  // 256 x 256 (taken as it is). Byte b of pixel k holds 7 k + 50 b; alpha is never read.
  struct Format {
    GLenum format;
    int32_t bytes;
    const char* name;
  };
  const Format formats[] = {{GL_RGB, 3, "rgb"},
                            {GL_RGBA, 4, "rgba"},
                            {GL_LUMINANCE, 1, "luminance"},
                            {GL_LUMINANCE_ALPHA, 2, "luminance-alpha"}};
  glBindTexture(GL_TEXTURE_2D, 3);
  for (const Format& f : formats) {
    for (int32_t side : {64, 256}) {
      const auto count = static_cast<size_t>(side) * side;
      std::vector<uint8_t> pixels(count * f.bytes);
      for (size_t k = 0; k < count; ++k) {
        for (int32_t b = 0; b < f.bytes; ++b) {
          pixels[k * f.bytes + b] = static_cast<uint8_t>(7 * k + 50 * b);
        }
      }
      glTexImage2D(GL_TEXTURE_2D, 0, f.bytes, side, side, 0, f.format, GL_UNSIGNED_BYTE,
                   pixels.data());
      const uint16_t* texels = c->bound_texture->images[0].pixels;
      ASSERT_NE(texels, nullptr) << f.name;
      const int32_t step = side == 256 ? 65536 : side * 256 - 1;
      for (int32_t i = 0; i < 256; ++i) {
        for (int32_t j = 0; j < 256; ++j) {
          const int32_t k = ((i * step) >> 16) * side + ((j * step) >> 16);
          const uint8_t* p = &pixels[static_cast<size_t>(k) * f.bytes];
          const bool grey = f.bytes < 3;
          ASSERT_EQ(texels[i * 256 + j],
                    gl_rgb565_texel(p[0], grey ? p[0] : p[1], grey ? p[0] : p[2]))
              << f.name << " " << side << ": " << i << "," << j;
        }
      }
      gl_test::save_picture("texture-" + std::string(f.name) + "-" + std::to_string(side), texels,
                            256, 256, 256);
    }
  }
  // Any other format or type leaves the level as it was and reads nothing: one byte is given.
  // The level's texels are compared as well as its address: the allocator hands a freed level's
  // blocks to the next one, so a replaced level can come back at the same address.
  const uint16_t* kept = c->bound_texture->images[0].pixels;
  constexpr size_t kLevelTexels = 256 * 256;
  const std::vector<uint16_t> kept_texels(kept, kept + kLevelTexels);
  const std::vector<uint8_t> one_byte(1, 0xAB);
  const struct {
    GLenum format, type;
  } refused[] = {{GL_RGB, GL_FLOAT},           {GL_RGBA, GL_UNSIGNED_SHORT},
                 {GL_LUMINANCE, GL_BYTE},      {GL_RGB, GL_BITMAP},
                 {GL_ALPHA, GL_UNSIGNED_BYTE}, {GL_COLOR_INDEX, GL_UNSIGNED_BYTE},
                 {GL_RED, GL_UNSIGNED_BYTE},   {GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE}};
  const int64_t in_use = gl_test::blocks_in_use();
  for (const auto& r : refused) {
    for (const uint8_t* given : {one_byte.data(), static_cast<const uint8_t*>(nullptr)}) {
      glTexImage2D(GL_TEXTURE_2D, 0, 3, 16, 16, 0, r.format, r.type, given);
      const uint16_t* level = c->bound_texture->images[0].pixels;
      EXPECT_EQ(level, kept) << r.format << " " << r.type;
      EXPECT_EQ(std::vector<uint16_t>(level, level + kLevelTexels), kept_texels)
          << r.format << " " << r.type << (given != nullptr ? ", one byte" : ", null");
    }
  }
  EXPECT_EQ(gl_test::blocks_in_use(), in_use);
}

TEST_F(GLTextures, ASecondImageReplacesTheFirst) {
  const std::vector<uint8_t> rgb = coded_source(3, 5);
  glBindTexture(GL_TEXTURE_2D, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 3, 5, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const int64_t one_image = gl_test::blocks_in_use();
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 3, 5, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  EXPECT_EQ(gl_test::blocks_in_use(), one_image);  // the first buffer was freed
  // Null pixels give a black level.
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 3, 5, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  const GLTextureImage& image = c->bound_texture->images[0];
  ASSERT_NE(image.pixels, nullptr);
  for (int32_t k = 0; k < 256 * 256; ++k) ASSERT_EQ(image.pixels[k], 0) << k;
  EXPECT_EQ(gl_test::blocks_in_use(), one_image);
}

TEST_F(GLTextures, UploadsThatCannotBeStoredChangeNothing) {
  const std::vector<uint8_t> rgb = coded_source(4, 4);
  // No texture bound yet.
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  EXPECT_EQ(c->texture_buckets[0]->images[0].pixels, nullptr);
  glBindTexture(GL_TEXTURE_2D, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  GLTextureObject* t = c->bound_texture;
  uint16_t* const kept = t->images[0].pixels;
  ASSERT_NE(kept, nullptr);
  const int64_t in_use = gl_test::blocks_in_use();
  const struct {
    GLint level;
    GLsizei width, height;
  } refused[] = {{-1, 4, 4}, {11, 4, 4}, {0, 0, 4}, {0, 4, -1}, {0, 32768, 1}, {0, 1, 32768}};
  for (const auto& r : refused) {
    glTexImage2D(GL_TEXTURE_2D, r.level, 3, r.width, r.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 rgb.data());
  }
  EXPECT_EQ(t->images[0].pixels, kept);
  EXPECT_EQ(gl_test::blocks_in_use(), in_use);

  // Out of memory for the temporary image or for the texels: the old level stays.
  for (uint32_t free_blocks : {0u, 128u, 250u}) {
    const std::vector<void*> taken = gl_test::leave_free_blocks(free_blocks);
    capture_stdout();
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    captured_stdout();
    EXPECT_EQ(t->images[0].pixels, kept) << free_blocks;
    for (void* p : taken) UpperFree(p);
  }
  EXPECT_EQ(gl_test::blocks_in_use(), in_use);
  // The largest size is taken.
  const std::vector<uint8_t> wide = coded_source(32767, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 32767, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, wide.data());
  EXPECT_NE(t->images[0].pixels, kept);
}

TEST_F(GLTextures, EnvironmentParametersAndStorageChangeNothing) {
  glBindTexture(GL_TEXTURE_2D, 1);
  std::vector<uint8_t> before(sizeof(GLContext));
  std::memcpy(before.data(), c, sizeof(GLContext));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  EXPECT_EQ(std::memcmp(before.data(), c, sizeof(GLContext)), 0);
  glResetTextureState(c);
  EXPECT_EQ(c->bound_texture, nullptr);
  EXPECT_EQ(c->texture_2d_on, 0);
}

TEST_F(GLTextures, BindingChecksTargetAndHandle) {
  for (const auto& call : {+[] { glBindTexture(GL_TEXTURE_1D, 1); },
                           +[] { glBindTexture(GL_TEXTURE_2D, 0x80000000u); }}) {
    const gl_test::ChildEnd end = gl_test::run_in_child(call);
    EXPECT_EQ(end.status, SIGABRT);
    EXPECT_EQ(end.error_output,
              gl_test::assertion_message("target == GL_TEXTURE_2D && texture >= 0", kSourceTexture,
                                         119, "void glopBindTexture(GLContext*, GLParam*)"));
  }
}

TEST(GLImageHelpers, ConvertersPackEachPixel) {
  const uint8_t rgb[6] = {255, 255, 255, 0x12, 0x34, 0x56};
  uint16_t out565[2] = {};
  uint32_t out32[2] = {};
  glConvertRGB24ToRGB565(out565, rgb, 2, 1);
  glConvertRGB24ToRGB32(out32, rgb, 1, 2);
  EXPECT_EQ(out565[0], 0xFFFF);
  EXPECT_EQ(out565[1], (0x10 << 8) | (0x34 << 3) | (0x56 >> 3));
  EXPECT_EQ(out32[0], 0x00FFFFFFu);
  EXPECT_EQ(out32[1], 0x00123456u);
}

TEST(GLImageHelpers, ResizersSampleAndInterpolate) {
  // Two pixels, black and white, in one row.
  const uint8_t source[6] = {0, 0, 0, 200, 100, 250};
  std::vector<uint8_t> near(4 * 3), linear(4 * 3);
  glResizeImageNearest(near.data(), 4, 1, source, 2, 1);
  EXPECT_EQ(near, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 200, 100, 250, 200, 100, 250}));
  // Centres at -0.25 (clamped to 0), 0.25, 0.75 and 1.25 (clamped to 1).
  glResizeImageBilinear(linear.data(), 4, 1, source, 2, 1);
  EXPECT_EQ(linear, (std::vector<uint8_t>{0, 0, 0, 50, 25, 63, 150, 75, 188, 200, 100, 250}));
  // Shrinking two rows to one takes the row average.
  const uint8_t column[6] = {10, 20, 30, 30, 40, 50};
  uint8_t one[3] = {};
  glResizeImageBilinear(one, 1, 1, column, 1, 2);
  EXPECT_EQ(std::vector<uint8_t>(one, one + 3), (std::vector<uint8_t>{20, 30, 40}));
  uint8_t untouched[3] = {9, 9, 9};
  glResizeImageNearest(untouched, 0, 1, source, 2, 1);
  glResizeImageBilinear(untouched, 1, 1, source, 0, 1);
  EXPECT_EQ(untouched[0], 9);
}

}  // namespace

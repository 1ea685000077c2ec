// Shared pieces of the rasteriser tests: a surface over ordinary buffers with guard values before
// and after the picture and the depth buffer (and a padding pixel at the end of every row when the
// width is odd), and PNG output of a picture into the build folder.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gl/zbuffer.h"
#include "tests/gl/raster_model.h"
#include "tests/support/test_folder.h"

namespace raster_test {

constexpr uint16_t kPicturePattern = 0xA5A5;
constexpr uint16_t kDepthPattern = 0x5A5A;
constexpr int64_t kGuard = 64;  // guard values on each side of both buffers

using raster_model::Image;

// A surface drawing into guarded buffers; rows are line_size bytes as the surface opens them.
class GuardedSurface {
 public:
  GuardedSurface(int32_t width, int32_t height)
      : line_pixels_(((2 * width + 3) & ~3) / 2),
        picture_(static_cast<size_t>(line_pixels_) * height + 2 * kGuard, kPicturePattern),
        depth_(static_cast<size_t>(width) * height + 2 * kGuard, kDepthPattern) {
    zb_ = {};
    zb_.width = width;
    zb_.height = height;
    zb_.line_size = line_pixels_ * 2;
    zb_.mode = kZbModeRgb565;
    zb_.depth = depth_.data() + kGuard;
    zb_.picture = reinterpret_cast<uint8_t*>(picture_.data() + kGuard);
  }

  ZBufferSurface* zb() { return &zb_; }

  // Sets the visible pixels and depths to those of the image (padding and guards keep theirs).
  void load(const Image& image) {
    for (int32_t y = 0; y < zb_.height; ++y) {
      for (int32_t x = 0; x < zb_.width; ++x) {
        picture_[kGuard + y * line_pixels_ + x] = image.pixels[y * image.width + x];
        depth_[kGuard + y * zb_.width + x] = image.depth[y * image.width + x];
      }
    }
  }

  // The visible pixels and depths.
  Image image() const {
    Image out(zb_.width, zb_.height, 0, 0);
    for (int32_t y = 0; y < zb_.height; ++y) {
      for (int32_t x = 0; x < zb_.width; ++x) {
        out.pixel(x, y) = picture_[kGuard + y * line_pixels_ + x];
        out.z(x, y) = depth_[kGuard + y * zb_.width + x];
      }
    }
    return out;
  }

  // Whether everything outside the visible pixels and depths (guards and row padding) is intact.
  bool guards_intact() const {
    for (int64_t i = 0; i < static_cast<int64_t>(picture_.size()); ++i) {
      const int64_t at = i - kGuard;
      const bool visible =
          at >= 0 && at < int64_t{line_pixels_} * zb_.height && at % line_pixels_ < zb_.width;
      if (!visible && picture_[i] != kPicturePattern) return false;
    }
    for (int64_t i = 0; i < kGuard; ++i) {
      if (depth_[i] != kDepthPattern || depth_[depth_.size() - 1 - i] != kDepthPattern) {
        return false;
      }
    }
    return true;
  }

 private:
  int32_t line_pixels_;
  std::vector<uint16_t> picture_;
  std::vector<uint16_t> depth_;
  ZBufferSurface zb_;
};

// Writes the picture as an 8-bit RGB PNG named name.png into the build folder's test folder.
inline bool save_png(const Image& image, const std::string& name) {
  const std::string dir = std::string(ZT_TEST_TMP) + "/gl-raster";
  if (!make_folders(dir)) return false;
  std::vector<uint8_t> rgb;
  for (uint16_t p : image.pixels) {
    rgb.push_back(static_cast<uint8_t>((p >> 11) * 255 / 31));
    rgb.push_back(static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63));
    rgb.push_back(static_cast<uint8_t>((p & 31) * 255 / 31));
  }
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, (dir + "/" + name + ".png").c_str(), 0, rgb.data(), 0,
                                 nullptr) != 0;
}

}  // namespace raster_test

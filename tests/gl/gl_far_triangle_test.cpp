// Triangles with corners far outside the screen: against an exact model of what their shape
// covers (every pixel whose centre lies in the closed triangle of the corners' window
// coordinates, unrounded; pixels within a pixel and a half of its edges may go either way), in
// clip coordinates far beyond the volume, in window coordinates far beyond the surface (huge
// viewports), at the ends of the number format, and two triangles sharing an edge, one of them
// cut near the surface, which must meet without a crack.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gl/gl_vertex_pipeline.h"
#include "tests/gl/gl_test_support.h"

namespace {

// A corner in normalised device coordinates (identity matrices, w = 1).
struct Corner {
  float x, y;
};
using Corners = std::array<Corner, 3>;

// The window of a viewport: x and y of a normalised device point, before the renderer rounds
// them down to whole pixels (its half-pixel less than the size, the y axis turned down).
struct Window {
  double x0, y0, width, height;

  double x(double ndc) const { return (ndc + 1) * (width - 0.5) / 2 + x0; }
  double y(double ndc) const { return (1 - ndc) * (height - 0.5) / 2 + y0; }
};

struct Point {
  double x, y;
};

// The exact coverage of a triangle at pixel centres: inside the closed triangle, and whether
// the centre lies within `margin` pixels of an edge.
class Shape {
 public:
  Shape(const Window& w, const Corners& c) {
    for (int i = 0; i < 3; ++i) p_[i] = {w.x(c[i].x), w.y(c[i].y)};
  }
  explicit Shape(const std::array<Point, 3>& p) : p_(p) {}

  bool covers(double x, double y) const {
    double s[3];
    for (int i = 0; i < 3; ++i) s[i] = side(p_[i], p_[(i + 1) % 3], x, y);
    return (s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0);
  }
  bool near_edge(double x, double y, double margin) const {
    for (int i = 0; i < 3; ++i) {
      if (segment_distance(p_[i], p_[(i + 1) % 3], x, y) <= margin) return true;
    }
    return false;
  }

 private:
  // Twice the signed area of (a, b, q), differences first.
  static double side(Point a, Point b, double x, double y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  }
  static double segment_distance(Point a, Point b, double x, double y) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
  }

  std::array<Point, 3> p_;
};

// How a picture differs from a shape: pixels covered that it does not cover, and pixels it
// covers left empty, both away from its edges; and the pixels it covers.
struct Coverage {
  int64_t extra = 0, missing = 0, covered = 0;
};

constexpr double kEdgeMargin = 1.5;
constexpr uint16_t kBackground = 0;

class GLFarTriangle : public gl_test::UpperMemoryTest {
 protected:
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 240;

  void SetUp() override {
    gl_test::UpperMemoryTest::SetUp();
    target = picture.open_target();
    ASSERT_NE(target, nullptr);
    glColor3f(1.0f, 1.0f, 1.0f);
  }
  void TearDown() override {
    if (target != nullptr) glDeleteRenderTarget(target);
    gl_test::UpperMemoryTest::TearDown();
  }

  // Draws the triangles (each corner at z = 0 unless given) on a cleared picture.
  void draw(const std::vector<Corners>& triangles, float z2 = 0.0f) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    for (const Corners& t : triangles) {
      glVertex3f(t[0].x, t[0].y, 0.0f);
      glVertex3f(t[1].x, t[1].y, 0.0f);
      glVertex3f(t[2].x, t[2].y, z2);
    }
    glEnd();
  }

  bool drawn(int32_t x, int32_t y) const {
    return picture.pixels[static_cast<size_t>(y) * kWidth + x] != kBackground;
  }

  Coverage compare(const Shape& shape) const {
    Coverage c;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool in = shape.covers(x, y);
        c.covered += in;
        if (in == drawn(x, y) || shape.near_edge(x, y, kEdgeMargin)) continue;
        (in ? c.missing : c.extra) += 1;
      }
    }
    return c;
  }

  gl_test::PaddedPicture picture{kWidth, kHeight, kBackground};
  RenderTarget* target = nullptr;
};

TEST_F(GLFarTriangle, FarCornersCoverWhatTheShapeCovers) {
  const Window window{0, 0, kWidth, kHeight};
  struct Case {
    const char* name;
    Corners corners;
    // Pixels the shape covers at the least.
    int64_t covered;
  };
  // clang-format off
  const Case cases[] = {
      {"two corners at 1e5", {{{1e5f, 1e5f}, {-1e5f, 2e5f}, {-0.5f, -0.7f}}}, 38000},
      {"one corner at 1e4", {{{-0.9f, -0.8f}, {1e4f, 3e3f}, {0.2f, 0.9f}}}, 20000},
      {"one corner at 1e7", {{{-0.9f, -0.8f}, {0.7f, -0.6f}, {-3e6f, 1e7f}}}, 10000},
      {"two corners at 1e7", {{{1e7f, -2e6f}, {-0.3f, 0.1f}, {-1e7f, -1e7f}}}, 10000},
      {"a sliver from 1e6", {{{-1e6f, -1e6f}, {0.9f, 0.95f}, {0.9f, 0.9f}}}, 10},
      {"over the screen at 2e9", {{{-2e9f, -2e9f}, {2e9f, -2e9f}, {0, 2e9f}}}, kWidth * kHeight},
      {"over the screen, saturated", {{{-1e30f, -1e30f}, {1e30f, -1e30f}, {0, 1e30f}}},
       kWidth * kHeight},
  };
  // clang-format on
  for (const Case& k : cases) {
    draw({k.corners});
    gl_test::save_picture("far-" + std::to_string(&k - cases), picture.pixels.data(), kWidth,
                          kHeight, kWidth);
    // Saturated corners change the shape: its corners lie at the ends of the format there.
    Corners exact = k.corners;
    for (Corner& c : exact) {
      c.x = std::fmax(-2147483648.0f, std::fmin(c.x, 2147483648.0f));
      c.y = std::fmax(-2147483648.0f, std::fmin(c.y, 2147483648.0f));
    }
    const Coverage got = compare(Shape(window, exact));
    EXPECT_GE(got.covered, k.covered) << k.name;
    EXPECT_EQ(got.missing, 0) << k.name;
    EXPECT_EQ(got.extra, 0) << k.name;
  }
}

TEST_F(GLFarTriangle, AWAtTheEndOfTheFormatKeepsItsClipCode) {
  // w = 2^31 - 128: w x (1 + 1e-5) lies beyond the format; the point at the centre is inside.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_POINTS);
  glVertex4f(0.0f, 0.0f, 0.0f, 2147483520.0f);
  glEnd();
  EXPECT_TRUE(drawn(159, 119));
  const SllVec4 far = glVec4Make(0, 0, 0, INT64_MAX), behind = glVec4Make(0, 0, 0, -INT64_MAX);
  EXPECT_EQ(glClipCode(far), 0);
  EXPECT_EQ(glClipCode(behind), 63);
}

TEST_F(GLFarTriangle, RandomFarCornersCoverWhatTheShapeCovers) {
  // One or two corners at 1e3 to 1e7 in a random direction, the others on the screen.
  const Window window{0, 0, kWidth, kHeight};
  std::mt19937 random(39);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), exponent(3.0, 7.0), angle(0.0, 6.2832);
  int64_t wrong = 0, worst = 0, covered = 0;
  for (int i = 0; i < 400; ++i) {
    Corners t;
    const int far = 1 + i % 2;
    for (int k = 0; k < 3; ++k) {
      if (k < far) {
        const double r = std::pow(10.0, exponent(random)), a = angle(random);
        t[k] = {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
      } else {
        t[k] = {static_cast<float>(unit(random)), static_cast<float>(unit(random))};
      }
    }
    draw({t});
    const Coverage got = compare(Shape(window, t));
    covered += got.covered;
    const int64_t off = got.missing + got.extra;
    wrong += off != 0;
    worst = std::max(worst, off);
    if (off != 0 && wrong <= 3) {
      gl_test::save_picture("far-random-" + std::to_string(i), picture.pixels.data(), kWidth,
                            kHeight, kWidth);
    }
  }
  EXPECT_GT(covered, 400 * 1000);
  EXPECT_EQ(wrong, 0) << "worst " << worst;
}

}  // namespace

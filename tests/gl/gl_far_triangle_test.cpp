// Triangles with corners far outside the screen: against an exact model of what their shape
// covers (every pixel whose centre lies in the closed triangle of the corners' window
// coordinates, unrounded; pixels within a pixel and a half of its edges may go either way), in
// clip coordinates far beyond the volume, in window coordinates far beyond the surface (huge
// viewports), at the ends of the number format, and two triangles sharing an edge, one of them
// cut near the surface, which must meet without a crack.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gl/gl_vertex_stages.h"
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

// Random triangles' comparisons: how many were off the shape, by how much at worst, and the
// pixels the shapes covered.
struct Tally {
  int64_t wrong = 0, worst = 0, covered = 0;

  // True when the triangle was off.
  bool add(const Coverage& c) {
    covered += c.covered;
    const int64_t off = c.missing + c.extra;
    wrong += off != 0;
    worst = std::max(worst, off);
    return off != 0;
  }
};

constexpr double kEdgeMargin = 1.5;
constexpr uint16_t kBackground = 0;

class GLFarTriangle : public gl_test::PictureTargetTest {
 protected:
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 240;

  GLFarTriangle() : PictureTargetTest(kWidth, kHeight, kBackground) {}

  void SetUp() override {
    PictureTargetTest::SetUp();
    glColor3f(1.0f, 1.0f, 1.0f);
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

TEST_F(GLFarTriangle, ACornerFarBeyondTheFarPlaneLeavesOnlyWhatLiesBeforeIt) {
  // Corners a and b at z = 0, c at depth z: what is drawn is the part of the triangle where the
  // depth is at most 1, the strip along a-b up to the line where c's weight is 1 / z (at 1e30
  // the format's end, 2^31, stands for z). Nothing may be drawn beyond it.
  const Window window{0, 0, kWidth, kHeight};
  const Corners corners = {{{-0.6f, -0.5f}, {0.7f, -0.4f}, {0.1f, 0.8f}}};
  const Shape whole(window, corners);
  const Point a{window.x(corners[0].x), window.y(corners[0].y)};
  const Point b{window.x(corners[1].x), window.y(corners[1].y)};
  const Point c{window.x(corners[2].x), window.y(corners[2].y)};
  // c's weight at (x, y), and c's distance from a-b in pixels.
  const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  auto weight = [&](double x, double y) {
    return ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / area;
  };
  const double height = std::fabs(area) / std::hypot(b.x - a.x, b.y - a.y);
  for (float z : {1e30f, 1e12f, 1e3f, 4.0f, 1.25f}) {
    draw({corners}, z);
    const double limit = 1.0 / std::fmin(z, 2147483648.0f);
    int64_t extra = 0, missing = 0, covered = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const double k = weight(x, y);
        const bool in = whole.covers(x, y) && k <= limit;
        covered += in;
        if (in == drawn(x, y) || whole.near_edge(x, y, kEdgeMargin) ||
            std::fabs(k - limit) * height <= kEdgeMargin) {
          continue;
        }
        (in ? missing : extra) += 1;
      }
    }
    gl_test::save_picture("far-depth-" + std::to_string(static_cast<int>(std::log10(z))),
                          picture.pixels.data(), kWidth, kHeight, kWidth);
    EXPECT_EQ(extra, 0) << z;
    EXPECT_EQ(missing, 0) << z;
    if (z < 10) {
      EXPECT_GT(covered, 5000) << z;
    }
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
  Tally tally;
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
    if (tally.add(compare(Shape(window, t))) && tally.wrong <= 3) {
      gl_test::save_picture("far-random-" + std::to_string(i), picture.pixels.data(), kWidth,
                            kHeight, kWidth);
    }
  }
  EXPECT_GT(tally.covered, 400 * 1000);
  EXPECT_EQ(tally.wrong, 0) << "worst " << tally.worst;
}

TEST_F(GLFarTriangle, CornersFarAwayAreMappedToTheirExactPlace) {
  // glFrustum near 0.067, far 1e6: every depth beyond the far plane lies within the clip codes'
  // tolerance there. One corner at depth 1e6 to 1e9, where the reciprocal of w is too coarse to
  // place a point to a pixel: given near the right border (inside or just beyond it), its two
  // neighbours near the eye; and just beyond the border, its neighbours at depth 0.07 to 7e5, so
  // that the border cuts its edges far away.
  constexpr double kLeft = 0.0536, kBottom = 0.0402, kNearPlane = 0.067;
  glMatrixMode(GL_PROJECTION);
  glFrustum(-kLeft, kLeft, -kBottom, kBottom, kNearPlane, 1e6);
  glMatrixMode(GL_MODELVIEW);
  const Window window{0, 0, kWidth, kHeight};
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Tally given, cut;
  for (int i = 0; i < 200; ++i) {
    const bool cut_far = i % 2 != 0;
    // Each corner as normalised device x, y and an eye depth.
    double corners[3][3] = {
        {cut_far ? 1 + std::pow(10.0, -4.7 + 2 * unit(random)) : 0.9 + 0.2 * unit(random),
         1.8 * unit(random) - 0.9, std::pow(10.0, 6 + 3 * unit(random))}};
    for (int k = 1; k < 3; ++k) {
      corners[k][0] = 2 * unit(random) - 1;
      corners[k][1] = 2 * unit(random) - 1;
      corners[k][2] = 0.07 * std::pow(10.0, (cut_far ? 7 : 3) * unit(random));
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    std::array<Point, 3> at;
    for (int k = 0; k < 3; ++k) {
      const double depth = corners[k][2];
      const auto x = static_cast<float>(corners[k][0] * depth * kLeft / kNearPlane);
      const auto y = static_cast<float>(corners[k][1] * depth * kBottom / kNearPlane);
      const auto z = static_cast<float>(-depth);
      glVertex3f(x, y, z);
      at[k] = {window.x(x / -double{z} * kNearPlane / kLeft),
               window.y(y / -double{z} * kNearPlane / kBottom)};
    }
    glEnd();
    Tally& tally = cut_far ? cut : given;
    if (tally.add(compare(Shape(at))) && tally.wrong <= 2) {
      gl_test::save_picture(
          std::string("far-corner-") + (cut_far ? "cut-" : "given-") + std::to_string(i),
          picture.pixels.data(), kWidth, kHeight, kWidth);
    }
  }
  EXPECT_GT(given.covered, 100 * 1000);
  EXPECT_GT(cut.covered, 100 * 1000);
  EXPECT_EQ(given.wrong, 0) << "worst " << given.worst;
  EXPECT_EQ(cut.wrong, 0) << "worst " << cut.worst;
}

// Viewports far larger than the surface, so that corners inside the volume lie far off the
// surface in window coordinates: 2^20 pixels around the surface, and 2^31 - 1 beside it.
class GLHugeViewport : public GLFarTriangle {
 protected:
  static constexpr double kSize = 1048576.0;
  // The viewport of kSize square whose middle is the surface's middle.
  static constexpr Window kCentred{-(kSize - kWidth) / 2, -(kSize - kHeight) / 2, kSize, kSize};

  void set_viewport(const Window& w) {
    glViewport(static_cast<GLint>(w.x0), static_cast<GLint>(w.y0), static_cast<GLsizei>(w.width),
               static_cast<GLsizei>(w.height));
  }
  // The normalised device corner of window point (x, y) in the viewport.
  static Corner corner_at(const Window& w, double x, double y) {
    return {static_cast<float>((x - w.x0) * 2 / (w.width - 0.5) - 1),
            static_cast<float>(1 - (y - w.y0) * 2 / (w.height - 0.5))};
  }
};

TEST_F(GLHugeViewport, CornersFarOffTheSurfaceCoverWhatTheShapeCovers) {
  const Window beside{-2000000000.0, -2000000000.0, 2147483647.0, 2147483647.0};
  struct Case {
    const char* name;
    Window window;
    std::array<Point, 3> at;  // window coordinates
    int64_t covered;
  };
  // clang-format off
  const Case cases[] = {
      // Thin enough for the set-up's 32 bits, its upper corner 400000 rows above the surface.
      {"a sliver from far above", kCentred, {{{-3000, -400000}, {150, 239}, {158, 239}}}, 800},
      {"a sliver from far below", kCentred, {{{160, 0}, {170, 0}, {5000, 400000}}}, 1000},
      {"a sliver from far left", kCentred, {{{-400000, -300}, {319, 100}, {319, 108}}}, 1000},
      {"over the screen", kCentred, {{{-500000, -500000}, {500000, -500000}, {0, 500000}}},
       kWidth * kHeight},
      {"an edge across the screen", kCentred, {{{-390000, -290000}, {390000, 290000},
                                               {390000, -290000}}}, 30000},
      {"corners beyond 2^30", beside, {{{-1.9e9, -1.9e9}, {1.9e8, -1.9e9}, {1.9e8, 1.9e8}}},
       30000},
  };
  // clang-format on
  for (const Case& k : cases) {
    set_viewport(k.window);
    Corners corners;
    for (int i = 0; i < 3; ++i) corners[i] = corner_at(k.window, k.at[i].x, k.at[i].y);
    draw({corners});
    gl_test::save_picture("huge-viewport-" + std::to_string(&k - cases), picture.pixels.data(),
                          kWidth, kHeight, kWidth);
    const Coverage got = compare(Shape(k.window, corners));
    EXPECT_GE(got.covered, k.covered) << k.name;
    EXPECT_EQ(got.missing, 0) << k.name;
    EXPECT_EQ(got.extra, 0) << k.name;
  }
}

TEST_F(GLHugeViewport, RandomFarCornersCoverWhatTheShapeCovers) {
  // Corners anywhere in the volume of the viewport 2^20 pixels wide: some triangles fit the
  // set-up, most do not.
  set_viewport(kCentred);
  std::mt19937 random(3910);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), screen_x(0, kWidth), screen_y(0, kHeight);
  Tally tally;
  for (int i = 0; i < 200; ++i) {
    Corners t;
    for (int k = 0; k < 3; ++k) {
      // One corner on the surface in three, the others anywhere.
      t[k] = k == i % 3
                 ? corner_at(kCentred, screen_x(random), screen_y(random))
                 : Corner{static_cast<float>(unit(random)), static_cast<float>(unit(random))};
    }
    draw({t});
    tally.add(compare(Shape(kCentred, t)));
  }
  EXPECT_GT(tally.covered, 200 * 1000);
  EXPECT_EQ(tally.wrong, 0) << "worst " << tally.worst;
}

TEST_F(GLHugeViewport, TrianglesSharingAnEdgeMeetWithoutACrack) {
  // A huge triangle A B C and a small one A B D on the other side of their shared edge A B, which
  // crosses the surface: every pixel of the two together, away from their outline, is drawn. The
  // far end A lies far off the surface, or within a few thousand pixels of it.
  set_viewport(kCentred);
  std::mt19937 random(1039);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double pi = 3.14159265358979;
  int64_t cracks = 0, inside = 0;
  for (int i = 0; i < 60; ++i) {
    const Point b{20 + 280 * unit(random), 20 + 200 * unit(random)};
    const double angle = 2 * pi * unit(random);
    const double reach = i % 2 == 0 ? 1e4 + 4e5 * unit(random) : 300 + 3000 * unit(random);
    const Point a{b.x + reach * std::cos(angle), b.y + reach * std::sin(angle)};
    // Unit vectors along A B and to its left.
    const double ux = (b.x - a.x) / reach, uy = (b.y - a.y) / reach;
    const Point c{b.x - 2e5 * ux - 3e5 * uy, b.y - 2e5 * uy + 3e5 * ux};
    const double along = 60 * unit(random) - 30, aside = 5 + 35 * unit(random);
    const Point d{b.x + along * ux + aside * uy, b.y + along * uy - aside * ux};
    const Point corners[4] = {a, b, c, d};
    Corner ndc[4];
    Point snapped[4];
    for (int k = 0; k < 4; ++k) {
      ndc[k] = corner_at(kCentred, corners[k].x, corners[k].y);
      snapped[k] = {kCentred.x(ndc[k].x), kCentred.y(ndc[k].y)};
    }
    draw({{{ndc[0], ndc[1], ndc[2]}}, {{ndc[0], ndc[1], ndc[3]}}});
    const Shape big({snapped[0], snapped[1], snapped[2]});
    const Shape small({snapped[0], snapped[1], snapped[3]});
    // The outline: A C, C B, B D and D A.
    const Shape outline_ac({snapped[0], snapped[2], snapped[2]});
    const Shape outline_cb({snapped[2], snapped[1], snapped[1]});
    const Shape outline_bd({snapped[1], snapped[3], snapped[3]});
    const Shape outline_da({snapped[3], snapped[0], snapped[0]});
    int64_t here = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        if (!big.covers(x, y) && !small.covers(x, y)) continue;
        bool by_outline = false;
        for (const Shape* o : {&outline_ac, &outline_cb, &outline_bd, &outline_da}) {
          by_outline |= o->near_edge(x, y, kEdgeMargin);
        }
        if (by_outline) continue;
        ++inside;
        here += !drawn(x, y);
      }
    }
    if (here != 0 && cracks == 0) {
      gl_test::save_picture("huge-viewport-crack-" + std::to_string(i), picture.pixels.data(),
                            kWidth, kHeight, kWidth);
    }
    cracks += here;
  }
  EXPECT_GT(inside, 60 * 1000);
  EXPECT_EQ(cracks, 0);
}

}  // namespace

// Lines with ends far outside the view: against an exact model of the visible part of the line
// (the clip computed in long double from the same clip coordinates, mapped through the same
// viewport), every pixel drawn within a pixel and a half of it and every stretch of it drawn
// within a pixel; a line whose exact part is empty draws nothing. Ends reach the ends of the
// number format, lie behind the eye and beyond the far plane; lines come straight from the
// clipper and as GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP and the edges of polygons drawn as lines.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gl/gl_clip.h"
#include "gl/gl_vertex_stages.h"
#include "tests/gl/gl_test_support.h"

namespace {

constexpr sll kMax = INT64_MAX;
constexpr sll kMin = INT64_MIN;

long double value(sll v) { return static_cast<long double>(v) / 4294967296.0L; }

// v units, saturated at the format's ends.
sll units(long double v) {
  const long double raw = v * 4294967296.0L;
  if (raw >= 9223372036854775807.0L) return kMax;
  if (raw <= -9223372036854775808.0L) return kMin;
  return static_cast<sll>(std::llroundl(raw));
}

struct Point {
  long double x, y;
};

// A point in clip coordinates, unrounded.
struct Clip {
  long double v[4];
};

Clip unrounded(const SllVec4& p) { return {{value(p.x), value(p.y), value(p.z), value(p.w)}}; }

// How far p lies inside the plane (w - s k).
long double inside(const Clip& p, int plane) {
  return p.v[3] - (plane % 2 == 0 ? -1 : 1) * p.v[plane / 2];
}

Clip between(const Clip& a, const Clip& b, long double t) {
  Clip p{};
  for (int i = 0; i < 4; ++i) p.v[i] = a.v[i] + t * (b.v[i] - a.v[i]);
  return p;
}

// Window coordinates of a point inside the view (unrounded).
Point window(const GLContext* c, const Clip& p) {
  const GLViewport& vp = c->viewport;
  return {p.v[0] / p.v[3] * value(vp.scale.x) + value(vp.offset.x),
          p.v[1] / p.v[3] * value(vp.scale.y) + value(vp.offset.y)};
}

// The exact visible part of the line a-b in window coordinates, when there is one. A part
// shorter than a pixel, or a line missing the view by less than one, is `slight`: the model's own
// rounding (long double is double on some hosts and under valgrind) and the renderer's may take
// it either way, so it may be drawn or not.
struct Segment {
  bool visible = false;
  Point from{}, to{};
  bool slight = false;
};

long double length(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

Segment exact_segment(const GLContext* c, const SllVec4& a, const SllVec4& b) {
  const Clip p = unrounded(a), q = unrounded(b);
  long double t0 = 0, t1 = 1;
  for (int plane = 0; plane < 6; ++plane) {
    const long double fa = inside(p, plane), fb = inside(q, plane);
    if (fa < 0 && fb < 0) return {};
    if (fa < 0) t0 = std::max(t0, fa / (fa - fb));
    if (fb < 0) t1 = std::min(t1, fa / (fa - fb));
  }
  const Clip from = between(p, q, std::min(t0, t1)), to = between(p, q, std::max(t0, t1));
  if (t0 > t1) {
    if (from.v[3] <= 0 || to.v[3] <= 0) return {};
    const Point f = window(c, from), t = window(c, to);
    if (length(f, t) >= 1) return {};
    return {false, f, t, true};
  }
  const Point f = window(c, from), t = window(c, to);
  return {true, f, t, length(f, t) < 1};
}

// The edges of the exact part of the polygon inside the view (cut one plane after the other),
// which a polygon drawn as lines draws: its own edges' parts and the edges along the planes.
std::vector<Segment> exact_outline(const GLContext* c, const std::vector<SllVec4>& corners) {
  std::vector<Clip> polygon;
  for (const SllVec4& p : corners) polygon.push_back(unrounded(p));
  for (int plane = 0; plane < 6 && !polygon.empty(); ++plane) {
    std::vector<Clip> cut;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Clip& a = polygon[i];
      const Clip& b = polygon[(i + 1) % polygon.size()];
      const long double fa = inside(a, plane), fb = inside(b, plane);
      if (fa >= 0) cut.push_back(a);
      if ((fa < 0) != (fb < 0)) cut.push_back(between(a, b, fa / (fa - fb)));
    }
    polygon = cut;
  }
  std::vector<Segment> edges;
  for (size_t i = 0; i < polygon.size(); ++i) {
    edges.push_back({true, window(c, polygon[i]), window(c, polygon[(i + 1) % polygon.size()])});
  }
  return edges;
}

// Distance from (x, y) to the segment.
long double distance(const Segment& s, long double x, long double y) {
  const long double dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
  const long double length2 = dx * dx + dy * dy;
  long double t = length2 > 0 ? ((x - s.from.x) * dx + (y - s.from.y) * dy) / length2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(s.from.x + t * dx - x, s.from.y + t * dy - y);
}

// How a picture differs from a set of exact segments: pixels drawn farther than a pixel and a
// half from all of them, points of them on the surface with no pixel drawn within a pixel, and
// the pixels drawn.
struct Difference {
  int64_t stray = 0, missing = 0, drawn = 0;
};

class GLFarLine : public gl_test::PictureTargetTest {
 protected:
  static constexpr int32_t kWidth = 64;
  static constexpr int32_t kHeight = 48;

  GLFarLine() : PictureTargetTest(kWidth, kHeight, 0) {}

  void SetUp() override {
    PictureTargetTest::SetUp();
    glBegin(GL_POINTS);  // the viewport mapping
    glEnd();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // A vertex as the pipeline leaves it, red or green.
  GLPipelineVertex vertex(const SllVec4& clip, bool red) {
    return gl_test::pipeline_vertex(c, clip,
                                    glVec4Make(red ? SLL_ONE : 0, red ? 0 : SLL_ONE, 0, SLL_ONE));
  }

  bool drawn(int32_t x, int32_t y) const {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight &&
           picture.pixels[static_cast<size_t>(y) * kWidth + x] != 0;
  }

  Difference compare(const std::vector<Segment>& segments) const {
    Difference d;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        if (!drawn(x, y)) continue;
        ++d.drawn;
        long double nearest = INFINITY;
        for (const Segment& s : segments) {
          if (s.visible || s.slight) nearest = std::min(nearest, distance(s, x + 0.5L, y + 0.5L));
        }
        d.stray += nearest > 1.5L;
      }
    }
    for (const Segment& s : segments) {
      if (!s.visible || s.slight) continue;
      const int64_t steps = static_cast<int64_t>(std::min(length(s.from, s.to) * 4, 1e6L)) + 1;
      for (int64_t i = 0; i <= steps; ++i) {
        const long double t = static_cast<long double>(i) / steps;
        const long double px = s.from.x + t * (s.to.x - s.from.x);
        const long double py = s.from.y + t * (s.to.y - s.from.y);
        const auto x = static_cast<int32_t>(std::floor(px));
        const auto y = static_cast<int32_t>(std::floor(py));
        if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) near |= drawn(x + dx, y + dy);
        }
        d.missing += !near;
      }
    }
    return d;
  }
};

TEST_F(GLFarLine, FarEndsDrawTheExactVisiblePart) {
  struct Case {
    const char* name;
    SllVec4 a, b;
    // Pixels drawn at the least (0: none may be).
    int64_t drawn;
  };
  const SllVec4 near = glVec4Make(units(0.25), units(-0.3), 0, SLL_ONE);
  // clang-format off
  const Case cases[] = {
      {"x at 3e5", near, glVec4Make(units(3e5), units(1e5), 0, SLL_ONE), 20},
      {"x at 2e9", near, glVec4Make(units(2e9), units(7e8), 0, SLL_ONE), 20},
      {"x and y at the format's ends", near, glVec4Make(kMax, kMax / 3, 0, SLL_ONE), 20},
      {"x at the format's low end", near, glVec4Make(kMin, units(5e8), 0, SLL_ONE), 20},
      {"y at the format's low end", near, glVec4Make(units(-1e8), kMin, units(0.5), SLL_ONE), 10},
      {"beyond the far plane", glVec4Make(units(-0.8), units(0.6), 0, SLL_ONE),
       glVec4Make(units(3e3), units(-2e3), kMax, SLL_ONE), 1},
      {"huge w", near, glVec4Make(kMax, kMin, 0, kMax / 2), 20},
      {"saturated w, x beyond it", near, glVec4Make(kMin, units(3e8), 0, kMax), 20},
      {"far behind the eye", near, glVec4Make(units(1e9), units(-5e8), 0, units(-1e9)), 10},
      {"behind the eye at the format's ends", near, glVec4Make(kMin, kMax, kMin, kMin), 10},
      {"both ends far, through the view",
       glVec4Make(kMin, kMin / 2, 0, SLL_ONE), glVec4Make(kMax, kMax / 2 + units(0.3), 0, SLL_ONE),
       kWidth},
      {"both ends far, through the view with w",
       glVec4Make(units(-2e9), units(1e9), 0, units(1e9)),
       glVec4Make(units(2.4e9), units(-1.5e9), units(1e9), units(2e9)), 30},
      {"both ends far, passing beside the view",
       glVec4Make(units(-1073741823), units(-1073741820), 0, SLL_ONE),
       glVec4Make(units(1073741823), units(1073741826), 0, SLL_ONE), 0},
      {"both ends far, passing beside a corner",
       glVec4Make(kMin, kMax, 0, SLL_ONE), glVec4Make(kMax, kMin + units(9), 0, SLL_ONE), 0},
      {"both at the format's ends behind the eye",
       glVec4Make(kMin, kMin, kMax, kMin), glVec4Make(kMax, kMax, 0, units(-1)), 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    for (bool reversed : {false, true}) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      GLPipelineVertex p1 = vertex(reversed ? k.b : k.a, true);
      GLPipelineVertex p2 = vertex(reversed ? k.a : k.b, false);
      glDrawLine(c, &p1, &p2);
      const std::string name = std::string(k.name) + (reversed ? ", reversed" : "");
      gl_test::save_picture("far-line-" + std::to_string(&k - cases) + (reversed ? "r" : ""),
                            picture.pixels.data(), kWidth, kHeight, kWidth);
      const Segment exact = exact_segment(c, k.a, k.b);
      const Difference got = compare({exact});
      EXPECT_EQ(exact.visible || exact.slight, k.drawn > 0) << name;
      EXPECT_GE(got.drawn, k.drawn) << name;
      if (k.drawn == 0) {
        EXPECT_EQ(got.drawn, 0) << name;
      }
      EXPECT_EQ(got.stray, 0) << name;
      EXPECT_EQ(got.missing, 0) << name;
    }
  }
}

TEST_F(GLFarLine, EveryLinePrimitiveAndPolygonEdgesDrawTheirExactParts) {
  // Corners inside the view and far beyond it (saturating at the format's ends at 1e30), one
  // far beyond the far plane; identity matrices, so the clip coordinates are the corners.
  struct Corner {
    float x, y, z;
  };
  const Corner corners[6] = {{-0.7f, -0.6f, 0}, {3e9f, 1e9f, 0},      {0.4f, 0.8f, 0.2f},
                             {-1e30f, 2e5f, 0}, {0.9f, -0.2f, -0.3f}, {-2e9f, -3e9f, 4e9f}};
  SllVec4 clip[6];
  for (int i = 0; i < 6; ++i) {
    clip[i] = glVec4Make(sllFromFloat(corners[i].x), sllFromFloat(corners[i].y),
                         sllFromFloat(corners[i].z), SLL_ONE);
  }
  struct Case {
    const char* name;
    GLenum primitive;
    GLenum polygon_mode;
    // Lines between corners, or (none given) the outlines of the triangles.
    std::vector<std::pair<int, int>> edges;
  };
  // clang-format off
  const Case cases[] = {
      {"lines", GL_LINES, GL_FILL, {{0, 1}, {2, 3}, {4, 5}}},
      {"line strip", GL_LINE_STRIP, GL_FILL, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {"line loop", GL_LINE_LOOP, GL_FILL, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}},
      {"triangles as lines", GL_TRIANGLES, GL_LINE, {}},
  };
  // clang-format on
  for (const Case& k : cases) {
    for (bool depth : {false, true}) {
      depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
      glPolygonMode(GL_FRONT_AND_BACK, k.polygon_mode);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glBegin(k.primitive);
      for (int i = 0; i < 6; ++i) {
        glColor3f(i % 2 == 0 ? 1.0f : 0.0f, 1.0f, i % 3 == 0 ? 1.0f : 0.0f);
        glVertex3f(corners[i].x, corners[i].y, corners[i].z);
      }
      glEnd();
      const std::string name = std::string(k.name) + (depth ? ", depth-tested" : "");
      gl_test::save_picture("far-line-primitive-" + std::to_string(&k - cases) + (depth ? "d" : ""),
                            picture.pixels.data(), kWidth, kHeight, kWidth);
      std::vector<Segment> exact;
      for (const auto& e : k.edges)
        exact.push_back(exact_segment(c, clip[e.first], clip[e.second]));
      if (k.edges.empty()) {
        for (int t = 0; t < 6; t += 3) {
          for (const Segment& e : exact_outline(c, {clip[t], clip[t + 1], clip[t + 2]})) {
            exact.push_back(e);
          }
        }
      }
      const Difference got = compare(exact);
      EXPECT_GT(got.drawn, 100) << name;
      EXPECT_EQ(got.stray, 0) << name;
      EXPECT_EQ(got.missing, 0) << name;
    }
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// A coordinate of a random far end: any magnitude from 2^-4 to the format's ends (log-uniform),
// either sign, now and then the end of the format itself.
sll random_coordinate(std::mt19937_64* random) {
  const uint64_t bits = (*random)();
  const bool negative = (bits & 1) != 0;
  if (((bits >> 1) & 15) == 0) return negative ? kMin : kMax;
  const long double magnitude =
      std::ldexp(1.0L + ((bits >> 8) & 0xFFFF) / 65536.0L, static_cast<int>((bits >> 24) % 35) - 4);
  return units(negative ? -magnitude : magnitude);
}

TEST_F(GLFarLine, RandomFarLinesDrawTheExactVisiblePart) {
  // Two lines in three from a point inside the view (w = 1, or w in [0.5, 4]) to one anywhere
  // outside it; every third between two points anywhere outside it.
  std::mt19937_64 random(39);
  std::uniform_real_distribution<double> inside(-0.95, 0.95), scale(0.5, 4);
  auto outside = [&](bool unit_w) {
    SllVec4 v{};
    do {
      for (int i = 0; i < 4; ++i) v[i] = random_coordinate(&random);
      if (unit_w) v.w = SLL_ONE;
    } while (glClipCode(v) == 0);
    return v;
  };
  int64_t wrong = 0, shown = 0;
  constexpr int kLines = 3000;
  for (int n = 0; n < kLines; ++n) {
    const long double w = n % 2 == 0 ? 1.0L : scale(random);
    SllVec4 a = glVec4Make(units(inside(random) * w), units(inside(random) * w),
                           units(inside(random) * w), units(w));
    if (n % 3 == 2) a = outside(n % 4 == 1);
    // An end inside the view is drawn where the pipeline put it, so the far one lies outside.
    const SllVec4 b = outside(n % 4 == 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLPipelineVertex p1 = vertex(a, true);
    GLPipelineVertex p2 = vertex(b, false);
    glDrawLine(c, &p1, &p2);
    const Segment exact = exact_segment(c, a, b);
    const Difference got = compare({exact});
    shown += got.drawn > 0;
    const bool shows = got.drawn > 0;
    if (got.stray != 0 || got.missing != 0 || (shows != exact.visible && !exact.slight)) {
      ++wrong;
      gl_test::save_picture("far-line-random-" + std::to_string(n), picture.pixels.data(), kWidth,
                            kHeight, kWidth);
      ADD_FAILURE() << "line " << n << " to " << b.x << " " << b.y << " " << b.z << " " << b.w
                    << ": " << got.stray << " stray, " << got.missing << " missing, " << got.drawn
                    << " drawn";
    }
  }
  EXPECT_EQ(wrong, 0);
  // Those that start inside the view show.
  EXPECT_GT(shown, kLines * 2 / 3);
}

}  // namespace

// Clipping: the plane procedures, the worked triangle with its pieces, colours and edge flags,
// the cut with two vertices outside, pieces of a triangle beyond several planes and of one
// crossing the near plane against an independent coverage model, the worked line and the
// rejected ones, the colours of unlit cuts, lines in select mode, and hostile input (every
// plane, huge, degenerate and NaN coordinates, huge viewports) that must never crash or write
// outside the surface.
#include "gl/gl_clip.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gl/gl_vertex_stages.h"
#include "tests/gl/gl_test_support.h"
#include "tests/gl/pipeline_model.h"
#include "tests/gl/pipeline_test_support.h"

namespace {

using pipeline_test::drawn_triangles;
using raster_model::Image;

double value(sll v) { return static_cast<double>(v) / 4294967296.0; }

sll fixed(double v) { return static_cast<sll>(std::llround(v * 4294967296.0)); }

// Within a few hundred raw units (about 1e-7).
constexpr double kNear = 1e-7;

class GLClip : public gl_test::ContextTest {
 protected:
  void SetUp() override {
    gl_test::ContextTest::SetUp();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
};

TEST_F(GLClip, PlaneProceduresCutExactlyOntoTheirPlane) {
  struct Case {
    int plane;
    SllVec4 a, b;
    double t;
    double x, y, z, w;
  };
  const SllVec4 centre = glVec4Make(0, 0, 0, SLL_ONE);
  // clang-format off
  const Case cases[] = {
      {0, centre, glVec4Make(fixed(-3), fixed(1), fixed(2), SLL_ONE), 1.0 / 3, -1, 1.0 / 3,
       2.0 / 3, 1},
      {1, centre, glVec4Make(fixed(2), fixed(-1), 0, SLL_ONE), 0.5, 1, -0.5, 0, 1},
      {2, centre, glVec4Make(fixed(1), fixed(-4), 0, SLL_ONE), 0.25, 0.25, -1, 0, 1},
      {3, centre, glVec4Make(0, fixed(5), fixed(-1), SLL_ONE), 0.2, 0, 1, -0.2, 1},
      {4, centre, glVec4Make(0, 0, fixed(-3), fixed(2)), 0.5, 0, 0, -1.5, 1.5},
      {5, centre, glVec4Make(fixed(1), 0, fixed(4), 0), 0.2, 0.2, 0, 0.8, 0.8},
      // Parallel to the plane: t = 0, the first point with the coordinate forced onto the plane.
      {1, glVec4Make(fixed(0.5), 0, 0, SLL_ONE), glVec4Make(fixed(0.5), fixed(2), 0, SLL_ONE), 0,
       1, 0, 0, 1},
  };
  // clang-format on
  for (const Case& k : cases) {
    SllVec4 r{};
    const sll t = gl_clip_planes[k.plane](&r, &k.a, &k.b);
    EXPECT_NEAR(value(t), k.t, kNear) << "plane " << k.plane;
    EXPECT_NEAR(value(r.x), k.x, kNear) << "plane " << k.plane;
    EXPECT_NEAR(value(r.y), k.y, kNear) << "plane " << k.plane;
    EXPECT_NEAR(value(r.z), k.z, kNear) << "plane " << k.plane;
    EXPECT_NEAR(value(r.w), k.w, kNear) << "plane " << k.plane;
    // Exactly on the plane.
    const sll on_plane = k.plane % 2 == 0 ? sllNeg(r.w) : r.w;
    EXPECT_EQ(r[k.plane / 2], on_plane) << "plane " << k.plane;
  }
}

// The worked triangle: red, green beyond x = w, blue.
void issue_worked_triangle() {
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex3f(-0.5f, -0.5f, 0.0f);
  glColor3f(0.0f, 1.0f, 0.0f);
  glVertex3f(2.0f, -0.5f, 0.0f);
  glColor3f(0.0f, 0.0f, 1.0f);
  glVertex3f(-0.5f, 0.5f, 0.0f);
}

void expect_vertex(const GLPipelineVertex& v, double x, double y, double r, double g, double b,
                   int32_t edge_flag, const std::string& what) {
  EXPECT_NEAR(value(v.clip_pos.x), x, kNear) << what;
  EXPECT_NEAR(value(v.clip_pos.y), y, kNear) << what;
  EXPECT_EQ(v.clip_pos.w, SLL_ONE) << what;
  EXPECT_NEAR(value(v.color.x), r, kNear) << what;
  EXPECT_NEAR(value(v.color.y), g, kNear) << what;
  EXPECT_NEAR(value(v.color.z), b, kNear) << what;
  EXPECT_EQ(v.edge_flag, edge_flag) << what;
  EXPECT_EQ(v.outcode, 0) << what;
}

TEST_F(GLClip, OneVertexOutsideGivesTwoPiecesWithTheWorkedColorsAndFlags) {
  glViewport(0, 0, 320, 240);
  pipeline_test::begin_recording(c, GL_TRIANGLES);
  issue_worked_triangle();
  glEnd();
  const std::vector<pipeline_test::DrawnTriangle> smooth = drawn_triangles();
  ASSERT_EQ(smooth.size(), 2u);
  for (const pipeline_test::DrawnTriangle& t : smooth) EXPECT_TRUE(t.front);
  const auto& first = smooth[0].v;
  expect_vertex(first[0], 1, -0.1, 0, 0.6, 0.4, 1, "first cut");
  expect_vertex(first[1], -0.5, 0.5, 0, 0, 1, 1, "blue");
  expect_vertex(first[2], -0.5, -0.5, 1, 0, 0, 0, "red in the first piece");
  const auto& second = smooth[1].v;
  expect_vertex(second[0], 1, -0.5, 0.4, 0.6, 0, 1, "second cut");
  expect_vertex(second[1], 1, -0.1, 0, 0.6, 0.4, 0, "first cut again");
  expect_vertex(second[2], -0.5, -0.5, 1, 0, 0, 1, "red in the second piece");
  // The cut points are at x = w exactly; unlit, they take the rasteriser colour of their
  // interpolated colour (0, 0.6, 0.4), not the current colour's.
  EXPECT_EQ(first[0].clip_pos.x, SLL_ONE);
  EXPECT_EQ(first[0].raster.r, 1024);
  EXPECT_EQ(first[0].raster.g, 39219);
  EXPECT_EQ(first[0].raster.b, 26419);
  EXPECT_EQ(first[0].raster.x, 319);
  // The caller's vertex has its edge flag back.
  EXPECT_EQ(c->vertices[0].edge_flag, 1);

  // Flat shading: both cut points take the outside vertex's colour.
  glShadeModel(GL_FLAT);
  pipeline_test::begin_recording(c, GL_TRIANGLES);
  issue_worked_triangle();
  glEnd();
  ASSERT_EQ(drawn_triangles().size(), 2u);
  expect_vertex(drawn_triangles()[0].v[0], 1, -0.1, 0, 1, 0, 1, "first cut, flat");
  expect_vertex(drawn_triangles()[1].v[0], 1, -0.5, 0, 1, 0, 1, "second cut, flat");
}

TEST_F(GLClip, TwoVerticesOutsideGiveOnePieceWithInterpolatedTextureCoordinates) {
  glEnable(GL_TEXTURE_2D);
  pipeline_test::begin_recording(c, GL_TRIANGLES);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-0.5f, -0.5f, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glEdgeFlag(GL_FALSE);
  glVertex3f(2.0f, -0.5f, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(2.0f, 0.5f, 0.0f);
  glEnd();
  ASSERT_EQ(drawn_triangles().size(), 1u);
  const auto& v = drawn_triangles()[0].v;
  EXPECT_TRUE(drawn_triangles()[0].front);
  EXPECT_NEAR(value(v[0].clip_pos.x), -0.5, kNear);
  const double cut[2][4] = {{1, -0.5, 0.6, 0}, {1, 0.1, 0.6, 0.6}};  // x, y, s, t
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(value(v[1 + i].clip_pos.x), cut[i][0], kNear);
    EXPECT_NEAR(value(v[1 + i].clip_pos.y), cut[i][1], kNear);
    EXPECT_NEAR(value(v[1 + i].tex_coord.x), cut[i][2], kNear);
    EXPECT_NEAR(value(v[1 + i].tex_coord.y), cut[i][3], kNear);
  }
  // The inside corner keeps its flag, the cut edge is drawn, the last edge is the third
  // vertex's (an edge flag of 0 from the second vertex on).
  EXPECT_EQ(v[0].edge_flag, 1);
  EXPECT_EQ(v[1].edge_flag, 1);
  EXPECT_EQ(v[2].edge_flag, 0);
}

// Pixels whose centre the model covers: `covered`(column, row).
template <typename Covered>
Image coverage_model(int32_t width, int32_t height, uint16_t color, Covered covered) {
  Image image(width, height, 0, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (covered(x, y)) image.pixel(x, y) = color;
    }
  }
  return image;
}

// Pixels that differ between the picture and the model, except where the model's coverage
// changes within one pixel (the edges, where the rasteriser's floor and the centre test part).
int64_t differences_off_the_edges(const Image& got, Image want) {
  int64_t n = 0;
  for (int32_t y = 0; y < want.height; ++y) {
    for (int32_t x = 0; x < want.width; ++x) {
      if (got.pixels[y * want.width + x] == want.pixel(x, y)) continue;
      bool edge = false;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= want.width || ny >= want.height) continue;
          edge |= want.pixel(nx, ny) != want.pixel(x, y);
        }
      }
      n += !edge;
    }
  }
  return n;
}

// Whether (x, y) lies inside the triangle a, b, c of the plane (either winding).
bool inside(double x, double y, const double a[2], const double b[2], const double c[2]) {
  auto side = [&](const double p[2], const double q[2]) {
    return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
  };
  const double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
  return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

TEST_F(GLClip, TriangleBeyondSeveralPlanesIsCutIntoFrontFacingPieces) {
  const double corners[3][2] = {{-3, -0.5}, {3, -1.5}, {0, 3}};
  auto issue = [&] {
    for (const auto& p : corners) {
      glVertex3f(static_cast<float>(p[0]), static_cast<float>(p[1]), 0.0f);
    }
  };
  pipeline_test::begin_recording(c, GL_TRIANGLES);
  issue();
  glEnd();
  EXPECT_GT(drawn_triangles().size(), 3u);
  for (const pipeline_test::DrawnTriangle& t : drawn_triangles()) {
    EXPECT_TRUE(t.front);
    for (const GLPipelineVertex& v : t.v) EXPECT_EQ(v.outcode, 0);
  }

  glColor3f(1.0f, 0.0f, 0.0f);
  glBegin(GL_TRIANGLES);
  issue();
  glEnd();
  const Image got = pipeline_test::surface_image(c->zb);
  gl_test::save_picture("clip-several-planes", frame.data(), kWidth, kHeight, kWidth);
  const Image want = coverage_model(kWidth, kHeight, 0xF800, [&](int32_t x, int32_t y) {
    const double nx = (x + 0.5) / (kWidth - 0.5) * 2 - 1, ny = 1 - (y + 0.5) / (kHeight - 0.5) * 2;
    return inside(nx, ny, corners[0], corners[1], corners[2]);
  });
  EXPECT_EQ(differences_off_the_edges(got, want), 0);
}

TEST_F(GLClip, TriangleThroughTheNearPlaneShowsWhatLiesBeforeTheEye) {
  // A floor below the eye reaching behind it; near 1, far 10, 90 degrees of view.
  glMatrixMode(GL_PROJECTION);
  glFrustum(-1, 1, -1, 1, 1, 10);
  glMatrixMode(GL_MODELVIEW);
  const double floor_corners[3][3] = {{-4, -1, 3}, {4, -1, 3}, {0, -1, -6}};
  glColor3f(0.0f, 1.0f, 0.0f);
  glBegin(GL_TRIANGLES);
  for (const auto& p : floor_corners) {
    glVertex3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
  }
  glEnd();
  const Image got = pipeline_test::surface_image(c->zb);
  gl_test::save_picture("clip-near-plane", frame.data(), kWidth, kHeight, kWidth);
  // The ray through a pixel centre meets the floor y = -1 at distance 1 / -ny in z.
  const double xz[3][2] = {{-4, 3}, {4, 3}, {0, -6}};
  const Image want = coverage_model(kWidth, kHeight, 0x07E0, [&](int32_t x, int32_t y) {
    const double nx = (x + 0.5) / (kWidth - 0.5) * 2 - 1, ny = 1 - (y + 0.5) / (kHeight - 0.5) * 2;
    if (ny >= 0) return false;
    const double depth = 1 / -ny;  // eye distance along -z
    if (depth < 1 || depth > 10) return false;
    const double hit[2] = {nx * depth, -depth};
    return inside(hit[0], hit[1], xz[0], xz[1], xz[2]);
  });
  EXPECT_GT(std::count(want.pixels.begin(), want.pixels.end(), 0x07E0), 200);
  EXPECT_EQ(differences_off_the_edges(got, want), 0);
}

// A 320 x 240 surface of its own for the worked line, the unlit cuts and the huge triangles.
class GLClipLine : public gl_test::PictureTargetTest {
 protected:
  GLClipLine() : PictureTargetTest(320, 240, 0) {}

  void SetUp() override {
    PictureTargetTest::SetUp();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // A vertex at (x, y, z, 1) in the colour (r, g, b, 1) as the pipeline leaves it.
  GLPipelineVertex vertex(double x, double y, double z, double r, double g, double b) {
    return gl_test::pipeline_vertex(c, glVec4Make(fixed(x), fixed(y), fixed(z), SLL_ONE),
                                    glVec4Make(fixed(r), fixed(g), fixed(b), SLL_ONE));
  }
};

TEST_F(GLClipLine, WorkedLineEndsAtTheVolumeWithItsColorInterpolated) {
  glBegin(GL_POINTS);  // the viewport mapping
  glEnd();
  c->lighting_on = 1;
  GLPipelineVertex p1 = vertex(-0.5, -0.5, 0, 1, 0, 0);
  GLPipelineVertex p2 = vertex(2, 0.5, 0.5, 0, 0, 1);
  glDrawLine(c, &p1, &p2);
  Image want(320, 240, 0, 0);
  // Red at (79, 179); at t = 0.6 the colour is (0.4, 0, 0.6).
  raster_model::line(&want, pipeline_test::raster_point(79, 179, 0, 64512, 512, 1024),
                     pipeline_test::raster_point(319, 107, 0, 26419, 512, 39116), false, true, 0);
  // One entering through x = w at t = 0.5 (a hair below: blue 0.5 - 2^-32) and leaving through
  // y = -w at t = 6 / 11.
  GLPipelineVertex p3 = vertex(2, 0.2, 0, 1, 0, 0);
  GLPipelineVertex p4 = vertex(0, -2, 0, 0, 0, 1);
  glDrawLine(c, &p3, &p4);
  c->lighting_on = 0;
  raster_model::line(&want, pipeline_test::raster_point(319, 227, 0, 32768, 512, 32767),
                     pipeline_test::raster_point(304, 239, 0, 29882, 512, 35653), false, true, 0);
  const Image got = pipeline_test::surface_image(c->zb);
  gl_test::save_picture("clip-worked-line", picture.pixels.data(), 320, 240, 320);
  EXPECT_EQ(pipeline_test::differing_pixels(got, want), 0);
}

TEST_F(GLClipLine, UnlitCutsTakeTheColorInterpolatedAtTheCut) {
  // A vertex as issued with its colour: 0 red, 1 green, 2 blue. In the model, ends inside the
  // volume keep the rasteriser colour issued with them; a cut takes 1024 + floor(c x 63488) and
  // 512 + floor(c x 64512) of the colour interpolated there, as with lighting on.
  struct Corner {
    float x, y, z;
    int color;
  };
  const float colors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const RasterPoint red = pipeline_test::raster_point(79, 179, 0, 64512, 512, 1024);
  const RasterPoint blue = pipeline_test::raster_point(79, 59, 0, 1024, 512, 64512);
  // The worked triangle's cuts at x = w: (0, 0.6, 0.4) at t = 0.4 of green-blue and
  // (0.4, 0.6, 0) at t = 0.6 of green-red, in 1024 + c x 63488 and 512 + c x 64512.
  const RasterPoint cut_blue = pipeline_test::raster_point(319, 131, 0, 1024, 39219, 26419);
  const RasterPoint cut_red = pipeline_test::raster_point(319, 179, 0, 26419, 39219, 1024);
  struct Case {
    const char* name;
    GLenum primitive;
    std::vector<Corner> corners;
    // The model: smooth lines of two points, smooth triangles of three.
    std::vector<std::vector<RasterPoint>> pieces;
  };
  // clang-format off
  const Case cases[] = {
      // The red start is inside and stays red; the cut at t = 0.6 is (0.4, 0, 0.6).
      {"line leaving through x = w",
       GL_LINES,
       {{-0.5f, -0.5f, 0, 0}, {2, 0.5f, 0.5f, 2}},
       {{red, pipeline_test::raster_point(319, 107, 0, 26419, 512, 39116)}}},
      // In through x = w at t = 1/3, out through y = -w at t = 0.6.
      {"line through x = w and y = -w",
       GL_LINES,
       {{2, 0.5f, 0, 0}, {-1, -2, 0, 2}},
       {{pipeline_test::raster_point(319, 159, 0, 43349, 512, 22186),
         pipeline_test::raster_point(191, 239, 0, 26419, 512, 39116)}}},
      // The pieces in the order and winding the worked cut gives them.
      {"triangle with its green corner beyond x = w",
       GL_TRIANGLES,
       {{-0.5f, -0.5f, 0, 0}, {2, -0.5f, 0, 1}, {-0.5f, 0.5f, 0, 2}},
       {{cut_blue, blue, red}, {cut_red, cut_blue, red}}},
  };
  // clang-format on
  for (const Case& k : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(k.primitive);
    for (const Corner& v : k.corners) {
      glColor3fv(colors[v.color]);
      glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    Image want(320, 240, 0, 0);
    for (std::vector<RasterPoint> piece : k.pieces) {
      for (RasterPoint& p : piece) p.z = pipeline_test::kRasterZAtZero;
      if (piece.size() == 2) {
        raster_model::line(&want, piece[0], piece[1], false, true, 0);
      } else {
        raster_model::fill(&want, raster_model::Fill::kSmooth, piece, nullptr);
      }
    }
    const Image got = pipeline_test::surface_image(c->zb);
    gl_test::save_picture("clip-unlit-" + std::to_string(&k - cases), picture.pixels.data(), 320,
                          240, 320);
    EXPECT_EQ(pipeline_test::differing_pixels(got, want), 0) << k.name;
  }
}

// Triangles of viewports so large that their window coordinates or area are beyond the
// triangle set-up's 32-bit arithmetic, against the exact triangle of their raster points: every
// pixel it covers (those next to an edge aside) drawn, in the colour interpolated there within
// one level (smooth), the lowest corner's (flat) or the texture's.
TEST_F(GLClipLine, HugeTrianglesAreDrawnWhereTheyCoverTheSurface) {
  struct Case {
    const char* name;
    int32_t viewport[4];
    float corners[3][2];
    GLenum shading;
    bool textured;
    // Pixels the model covers at the least.
    int64_t covered;
  };
  constexpr int32_t kBig = 2147483647;
  // clang-format off
  const Case cases[] = {
      {"over the screen", {-40000, -40000, 80000, 80000}, {{-1, -1}, {1, -1}, {0, 1}},
       GL_SMOOTH, false, 320 * 240},
      {"over the screen, flat", {-40000, -40000, 80000, 80000}, {{-1, -1}, {1, -1}, {0, 1}},
       GL_FLAT, false, 320 * 240},
      {"over the screen, textured", {-40000, -40000, 80000, 80000}, {{-1, -1}, {1, -1}, {0, 1}},
       GL_SMOOTH, true, 320 * 240},
      // The edge from (-39000, -29250) to (39000, 29250) runs through the screen's corners.
      {"an edge across the screen",
       {-40000, -40000, 80000, 80000},
       {{39000.75f / 39999.75f, 38999.25f / 39999.75f},
        {-38999.25f / 39999.75f, 29249.25f / 39999.75f},
        {39000.75f / 39999.75f, -29250.75f / 39999.75f}},
       GL_SMOOTH, false, 320 * 240 / 2 - 400},
      // Corners 2e9 pixels off the screen, beyond 2^30.
      {"coordinates beyond 2^30", {-2000000000, -2000000000, kBig, kBig},
       {{-1, -1}, {1, -1}, {1, 1}}, GL_SMOOTH, false, 320 * 240},
  };
  // clang-format on
  const float colors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const uint8_t green_texels[12] = {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0};
  glBindTexture(GL_TEXTURE_2D, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, green_texels);
  for (const Case& k : cases) {
    glViewport(k.viewport[0], k.viewport[1], k.viewport[2], k.viewport[3]);
    glShadeModel(k.shading);
    k.textured ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    auto issue = [&] {
      for (int i = 0; i < 3; ++i) {
        glColor3fv(colors[i]);
        glTexCoord2f(k.corners[i][0], k.corners[i][1]);
        glVertex3f(k.corners[i][0], k.corners[i][1], 0.0f);
      }
    };
    pipeline_test::begin_recording(c, GL_TRIANGLES);
    issue();
    glEnd();
    ASSERT_EQ(pipeline_test::drawn_triangles().size(), 1u) << k.name;
    RasterPoint p[3];
    for (int i = 0; i < 3; ++i) p[i] = pipeline_test::drawn_triangles()[0].v[i].raster;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    issue();
    glEnd();
    const Image got = pipeline_test::surface_image(c->zb);
    gl_test::save_picture("clip-huge-" + std::to_string(&k - cases), picture.pixels.data(), 320,
                          240, 320);

    // Twice the signed area of (a, b, q), exact.
    auto side = [](const RasterPoint& a, const RasterPoint& b, int64_t x, int64_t y) {
      return Int128(int64_t{b.x} - a.x) * (y - a.y) - Int128(int64_t{b.y} - a.y) * (x - a.x);
    };
    auto covered = [&](int64_t x, int64_t y) {
      const Int128 s0 = side(p[0], p[1], x, y), s1 = side(p[1], p[2], x, y);
      const Int128 s2 = side(p[2], p[0], x, y);
      const Int128 zero(0);
      return (s0 >= zero && s1 >= zero && s2 >= zero) || (s0 <= zero && s1 <= zero && s2 <= zero);
    };
    auto as_double = [](Int128 v) {
      return static_cast<double>(static_cast<int64_t>(v.high_bits())) * 18446744073709551616.0 +
             static_cast<double>(v.low_bits());
    };
    // The lowest corner, of two on one row the later.
    const RasterPoint& lowest = p[2].y >= std::max(p[0].y, p[1].y) ? p[2]
                                : p[1].y >= p[0].y                 ? p[1]
                                                                   : p[0];
    int64_t model_covered = 0, wrong = 0;
    for (int32_t y = 0; y < 240; ++y) {
      for (int32_t x = 0; x < 320; ++x) {
        const bool in = covered(x, y);
        model_covered += in;
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) edge |= covered(x + dx, y + dy) != in;
        }
        if (edge) continue;
        const uint16_t pixel = got.pixels[y * 320 + x];
        if (!in) {
          wrong += pixel != 0;
          continue;
        }
        if (k.textured) {
          wrong += pixel != 0x07E0;
          continue;
        }
        if (k.shading == GL_FLAT) {
          wrong += pixel != zb_rgb565(lowest.r, lowest.g, lowest.b);
          continue;
        }
        // Barycentric weights of the pixel, and the colour's levels there.
        const double area = as_double(side(p[0], p[1], p[2].x, p[2].y));
        const double w0 = as_double(side(p[1], p[2], x, y)) / area;
        const double w1 = as_double(side(p[2], p[0], x, y)) / area;
        const double w2 = 1 - w0 - w1;
        const double r = w0 * p[0].r + w1 * p[1].r + w2 * p[2].r;
        const double g = w0 * p[0].g + w1 * p[1].g + w2 * p[2].g;
        const double b = w0 * p[0].b + w1 * p[1].b + w2 * p[2].b;
        const double want[3] = {r / 2048, g / 1024, b / 2048};
        for (int channel = 0; channel < 3; ++channel) {
          if (std::fabs(pipeline_model::channel(pixel, channel) + 0.5 - want[channel]) > 1) {
            ++wrong;
            break;
          }
        }
      }
    }
    EXPECT_GE(model_covered, k.covered) << k.name;
    EXPECT_EQ(wrong, 0) << k.name;
  }
}

TEST_F(GLClipLine, LinesOutsideAPlaneDrawNothing) {
  glBegin(GL_POINTS);
  glEnd();
  struct Case {
    double x1, y1, x2, y2;
  };
  // clang-format off
  const Case cases[] = {
      {-0.5, 1.5, 0.5, 2},  // both beyond y = w
      // Just beyond x = w along its whole length (which maps onto the last column), inside by
      // the clip codes' tolerance: the zero-denominator rule rejects it.
      {1.000005, -2, 1.000005, 2},
  };
  // clang-format on
  for (const Case& k : cases) {
    GLPipelineVertex p1 = vertex(k.x1, k.y1, 0, 1, 1, 1);
    GLPipelineVertex p2 = vertex(k.x2, k.y2, 0, 1, 1, 1);
    glDrawLine(c, &p1, &p2);
    EXPECT_EQ(
        pipeline_test::differing_pixels(pipeline_test::surface_image(c->zb), Image(320, 240, 0, 0)),
        0)
        << k.x1 << " " << k.y1;
  }
}

TEST_F(GLClipLine, PartlyVisibleLineInSelectModeRecordsAHitAndDrawsNothing) {
  GLuint buffer[8] = {};
  glSelectBuffer(8, buffer);
  glRenderMode(GL_SELECT);
  glBegin(GL_LINES);
  glVertex3f(-0.5f, -0.5f, 0.0f);
  glVertex3f(2.0f, 0.5f, 0.5f);
  glEnd();
  EXPECT_EQ(glRenderMode(GL_RENDER), 1);
  EXPECT_EQ(buffer[0], 0u);
  // Nearest end: z = 0 (raster 0x20001FFF); farthest: the cut at z = 0.3.
  EXPECT_EQ(buffer[1], ~0x20001FFFu);
  EXPECT_NEAR(static_cast<double>(~buffer[2]), 375817830.0, 2.0);
  EXPECT_EQ(
      pipeline_test::differing_pixels(pipeline_test::surface_image(c->zb), Image(320, 240, 0, 0)),
      0);
}

// A 41 x 31 surface (one padding pixel per row) inside a buffer with guard pixels before and
// after it.
class GLClipHostile : public gl_test::UpperMemoryTest {
 protected:
  static constexpr int32_t kWidth = 41;
  static constexpr int32_t kHeight = 31;
  // Rows lie exactly the width apart on a caller's picture.
  static constexpr int32_t kRowPixels = kWidth;
  static constexpr int32_t kGuard = 256;
  static constexpr uint16_t kPattern = 0xA55A;

  void SetUp() override {
    gl_test::UpperMemoryTest::SetUp();
    uint16_t* buffers[1] = {buffer.data() + kGuard};
    target = glCreateRenderTarget(kWidth, kHeight, buffers, 1);
    ASSERT_NE(target, nullptr);
    glMakeRenderTargetCurrent(target, 0);
    c = gl_current_context;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  }
  void TearDown() override {
    if (target != nullptr) glDeleteRenderTarget(target);
    gl_test::UpperMemoryTest::TearDown();
  }

  // Whether every pixel outside the surface's visible ones kept the pattern.
  bool outside_intact() const {
    for (size_t i = 0; i < buffer.size(); ++i) {
      const int64_t at = static_cast<int64_t>(i) - kGuard;
      const bool visible =
          at >= 0 && at < int64_t{kRowPixels} * kHeight && at % kRowPixels < kWidth;
      if (!visible && buffer[i] != kPattern) return false;
    }
    return true;
  }

  std::vector<uint16_t> buffer = std::vector<uint16_t>(2 * kGuard + kRowPixels * kHeight, kPattern);
  RenderTarget* target = nullptr;
  GLContext* c = nullptr;
};

TEST_F(GLClipHostile, NoInputCrashesOrWritesOutsideTheSurface) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Vertex {
    float x, y, z, w;
  };
  struct Case {
    const char* name;
    bool perspective;
    std::vector<Vertex> v;
  };
  // clang-format off
  const Case cases[] = {
      {"x min", false, {{-3, 0, 0, 1}, {0.5, -0.5, 0, 1}, {0.5, 0.5, 0, 1}}},
      {"x max", false, {{3, 0, 0, 1}, {-0.5, 0.5, 0, 1}, {-0.5, -0.5, 0, 1}}},
      {"y min", false, {{0, -3, 0, 1}, {0.5, 0.5, 0, 1}, {-0.5, 0.5, 0, 1}}},
      {"y max", false, {{0, 3, 0, 1}, {-0.5, -0.5, 0, 1}, {0.5, -0.5, 0, 1}}},
      {"z min", false, {{0, 0, -3, 1}, {0.5, 0.5, 0.5, 1}, {-0.5, 0.5, 0.5, 1}}},
      {"z max", false, {{0, 0, 3, 1}, {0.5, -0.5, 0, 1}, {-0.5, 0.5, 0, 1}}},
      {"every plane", false, {{-50, -40, -30, 1}, {60, -20, 40, 1}, {-5, 70, 20, 1}}},
      {"corners", false, {{-1, -1, -1, 1}, {1, -1, 1, 1}, {1, 1, -1, 1}}},
      {"near plane", true, {{-4, -1, 3, 1}, {4, -1, 3, 1}, {0, 1, -6, 1}}},
      {"behind the eye", true, {{-1, -1, 2, 1}, {1, -1, 2, 1}, {0, 1, 5, 1}}},
      {"at the eye", true, {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, -2, 1}}},
      {"on the eye plane", true, {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}},
      {"huge", false, {{1e30f, 1e30f, 0, 1}, {-1e30f, 0, 1e30f, 1}, {0, -1e30f, -1e30f, 1}}},
      {"largest floats", false, {{FLT_MAX, -FLT_MAX, FLT_MAX, 1}, {0, 0, 0, 1}, {-FLT_MAX, 0, 0, 1}}},
      {"huge, perspective", true, {{1e30f, 0, -1e30f, 1}, {0, 0.5f, -2, 1}, {-1e30f, 0, -3, 1}}},
      {"infinite", false, {{inf, 0, 0, 1}, {0, -inf, 0, 1}, {0, 0, inf, 1}}},
      {"NaN", false, {{nan, 0, 0, 1}, {0, nan, 0, 1}, {0.5, 0.5, nan, nan}}},
      {"NaN, perspective", true, {{nan, nan, nan, 1}, {0, 0, -2, 1}, {1, 1, -3, 1}}},
      {"one point", false, {{0.25, 0.25, 0, 1}, {0.25, 0.25, 0, 1}, {0.25, 0.25, 0, 1}}},
      {"on a line", false, {{-2, -2, 0, 1}, {0, 0, 0, 1}, {3, 3, 0, 1}}},
      {"tiny beyond a corner", false, {{1, 1, 0, 1}, {1.0001f, 1, 0, 1}, {1, 1.0001f, 0, 1}}},
  };
  // clang-format on
  struct Viewport {
    int32_t x, y, width, height;
  };
  const Viewport viewports[] = {{0, 0, kWidth, kHeight},
                                {-20, -15, 80, 60},
                                {-100000, -100000, 200000, 200000},
                                {0, 0, INT32_MAX, INT32_MAX},
                                {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}};
  const GLenum primitives[] = {GL_TRIANGLES, GL_LINE_LOOP, GL_POINTS, GL_POLYGON};
  // Texture for the textured mode.
  const uint8_t texels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  glBindTexture(GL_TEXTURE_2D, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  GLuint hits[64];
  glSelectBuffer(64, hits);
  int64_t drawn = 0;
  for (const Viewport& vp : viewports) {
    glViewport(vp.x, vp.y, vp.width, vp.height);
    for (const Case& k : cases) {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      if (k.perspective) glFrustum(-1, 1, -1, 1, 1, 10);
      glMatrixMode(GL_MODELVIEW);
      for (int mode = 0; mode < 6; ++mode) {
        glPolygonMode(GL_FRONT_AND_BACK, mode == 2 ? GL_LINE : mode == 3 ? GL_POINT : GL_FILL);
        mode == 1 ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        mode == 4 ? glShadeModel(GL_FLAT) : glShadeModel(GL_SMOOTH);
        mode == 5 ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        if (mode == 5) glRenderMode(GL_SELECT);
        for (GLenum primitive : primitives) {
          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
          glBegin(primitive);
          for (size_t i = 0; i < k.v.size(); ++i) {
            glColor3f(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
            glTexCoord2f(k.v[i].x, k.v[i].y);
            glVertex4f(k.v[i].x, k.v[i].y, k.v[i].z, k.v[i].w);
          }
          glEnd();
          for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) drawn += buffer[kGuard + y * kRowPixels + x] != 0;
          }
          ASSERT_TRUE(outside_intact()) << k.name << ", viewport " << vp.x << " " << vp.width
                                        << ", mode " << mode << ", primitive " << primitive;
        }
        if (mode == 5) glRenderMode(GL_RENDER);
      }
    }
  }
  // Plenty was drawn, so the cases reached the rasterisers.
  EXPECT_GT(drawn, 10000);
}

}  // namespace

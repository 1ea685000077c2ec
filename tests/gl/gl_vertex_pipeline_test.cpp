// The vertex pipeline: the viewport mapping and the window transform with their worked figures,
// the clip code, the order and facing in which every primitive type hands its triangles over,
// culling, the polygon modes and shading read per triangle, lines and points, selection, the
// state fixed at glBegin, texturing, the growing vertex buffer and the begin / end checks, and
// the cache of vertices given again.
#include "gl/gl_vertex_pipeline.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gl/gl_assert.h"
#include "gl/gl_textures.h"
#include "gl/gl_vertex_stages.h"
#include "tests/gl/gl_test_support.h"
#include "tests/gl/pipeline_test_support.h"
#include "tests/support/captured_output.h"

namespace {

using pipeline_test::drawn_triangles;
using pipeline_test::kRasterZAtZero;
using pipeline_test::raster_point;
using raster_model::Image;

constexpr uint16_t kRed565 = 0xF800;

// A pixel position of the 40 x 30 test surface.
struct Pixel {
  int32_t x, y;
};

class GLPipeline : public gl_test::ContextTest {
 protected:
  void SetUp() override {
    gl_test::ContextTest::SetUp();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // A vertex at the centre of pixel p (normalised device z = 0 with the identity matrices).
  static void vertex_at(Pixel p, float z = 0.0f) {
    glVertex3f(pipeline_test::ndc_x(p.x, kWidth), pipeline_test::ndc_y(p.y, kHeight), z);
  }

  // The model of what a vertex at p in the rasteriser colour (r, g, b) becomes.
  static RasterPoint point_at(Pixel p, int32_t r = 64512, int32_t g = 512, int32_t b = 1024) {
    return raster_point(p.x, p.y, kRasterZAtZero, r, g, b);
  }

  // An empty model picture, as glClear left the surface.
  static Image cleared() { return Image(kWidth, kHeight, 0, 0); }

  Image picture() const { return pipeline_test::surface_image(c->zb); }

  void save(const std::string& name) {
    gl_test::save_picture("pipeline-" + name, frame.data(), kWidth, kHeight, kWidth);
  }
};

// Pixel positions of a convex ring, anticlockwise in the GL sense (window y grows downwards).
std::vector<Pixel> ring(int n) {
  std::vector<Pixel> points;
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * M_PI * k / n;
    points.push_back({static_cast<int32_t>(std::lround(20 + 12 * std::cos(a))),
                      static_cast<int32_t>(std::lround(15 - 12 * std::sin(a)))});
  }
  return points;
}

// Top and bottom alternately, left to right: every triangle of a strip over it is anticlockwise.
const std::vector<Pixel> kZigzag = {{5, 5}, {5, 25}, {12, 5}, {12, 25}, {19, 5}, {19, 25}};

// Index of the vertex whose raster point lies at p.
int index_of(const std::vector<Pixel>& points, const RasterPoint& r) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].x == r.x && points[i].y == r.y) return static_cast<int>(i);
  }
  return -1;
}

TEST_F(GLPipeline, ViewportMappingHasTheRawValuesOfItsFormula) {
  glViewport(0, 0, 320, 240);
  EXPECT_EQ(c->viewport.changed, 1);
  glBegin(GL_POINTS);
  glEnd();
  const GLViewport& v = c->viewport;
  EXPECT_EQ(v.changed, 0);
  EXPECT_EQ(v.scale.x, sllRaw(0x9F, 0xBFFFFEC0));
  EXPECT_EQ(v.offset.x, sllRaw(0x9F, 0xBFFFFEC0));
  EXPECT_EQ(v.scale.y, sllRaw(static_cast<int32_t>(0xFFFFFF88), 0x400000F0));
  EXPECT_EQ(v.offset.y, sllRaw(0x77, 0xBFFFFF10));
  EXPECT_EQ(v.scale.z, sllRaw(static_cast<int32_t>(0xE0000000), 0x80000000));
  EXPECT_EQ(v.offset.z, sllRaw(0x20001FFF, 0x7FFFC000));
  // The viewport's corner only moves the offsets.
  glViewport(7, 11, 320, 240);
  glBegin(GL_POINTS);
  glEnd();
  EXPECT_EQ(v.scale.x, sllRaw(0x9F, 0xBFFFFEC0));
  EXPECT_EQ(v.offset.x, sllRaw(0x9F + 7, 0xBFFFFEC0));
  EXPECT_EQ(v.offset.y, sllRaw(0x77 + 11, 0xBFFFFF10));
}

TEST_F(GLPipeline, WindowTransformGivesTheWorkedFigures) {
  glViewport(0, 0, 320, 240);
  glBegin(GL_POINTS);
  glEnd();
  GLPipelineVertex v{};
  v.clip_pos =
      glVec4Make(sllFromFloat(0.5f), sllFromFloat(-0.5f), sllFromFloat(0.25f), sllFromFloat(2.0f));
  v.color = glVec4Make(sllFromFloat(0.25f), sllFromFloat(0.5f), SLL_ONE, SLL_ONE);
  v.tex_coord = glVec4Make(sllFromFloat(0.5f), sllFromFloat(0.25f), 0, SLL_ONE);
  c->lighting_on = 1;
  c->texture_2d_on = 1;
  glTransformToWindow(c, &v);
  EXPECT_EQ(v.raster.x, 199);
  EXPECT_EQ(v.raster.y, 149);
  EXPECT_EQ(v.raster.z, 469770239);
  EXPECT_EQ(v.raster.r, 16896);
  EXPECT_EQ(v.raster.g, 32768);
  EXPECT_EQ(v.raster.b, 64512);
  EXPECT_EQ(v.raster.s, 2097152);
  EXPECT_EQ(v.raster.t, 269484032);

  // Components beyond 1 saturate, below 0 stop at 0.
  v.color = glVec4Make(sllFromFloat(1.5f), sllFromFloat(-3.0f), sllFromFloat(1.0f), SLL_ONE);
  glTransformToWindow(c, &v);
  EXPECT_EQ(v.raster.r, 0xFFFF);
  EXPECT_EQ(v.raster.g, 0);
  EXPECT_EQ(v.raster.b, 64512);

  // Unlit too the raster colour is the vertex's own (a vertex clipping makes carries the colour
  // interpolated at its cut), whatever the current colour.
  c->lighting_on = 0;
  glColor3f(0.0f, 1.0f, 0.0f);
  glTransformToWindow(c, &v);
  EXPECT_EQ(v.raster.r, 0xFFFF);
  EXPECT_EQ(v.raster.g, 0);
  EXPECT_EQ(v.raster.b, 64512);
}

TEST_F(GLPipeline, VertexGoesThroughTheCombinedMatrixWithWTakenAsOne) {
  glViewport(0, 0, 320, 240);
  // The projection doubles every clip coordinate, w included.
  const GLfloat doubling[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2};
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(doubling);
  glBegin(GL_POLYGON);
  glVertex3f(0.25f, -0.25f, 0.125f);
  glVertex4f(0.25f, -0.25f, 0.125f, 2.0f);
  const GLPipelineVertex& a = c->vertices[0];
  const GLPipelineVertex& b = c->vertices[1];
  EXPECT_EQ(c->w_row_constant, 1);
  EXPECT_EQ(a.clip_pos.x, sllFromFloat(0.5f));
  EXPECT_EQ(a.clip_pos.y, sllFromFloat(-0.5f));
  EXPECT_EQ(a.clip_pos.z, sllFromFloat(0.25f));
  EXPECT_EQ(a.clip_pos.w, SLL_TWO);
  EXPECT_EQ(a.outcode, 0);
  EXPECT_EQ(a.raster.x, 199);
  EXPECT_EQ(a.raster.y, 149);
  EXPECT_EQ(a.raster.z, 469770239);
  // w = 2 is stored and otherwise makes no difference.
  EXPECT_EQ(b.object_pos.w, SLL_TWO);
  EXPECT_EQ(0, std::memcmp(&a.clip_pos, &b.clip_pos, sizeof a.clip_pos));
  EXPECT_EQ(0, std::memcmp(&a.raster, &b.raster, sizeof a.raster));
  glEnd();
}

TEST_F(GLPipeline, ClipCodeAllowsOneHundredThousandthBeyondW) {
  struct Case {
    double x, y, z, w;
    int32_t code;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0},
      {1.000005, -1.000005, 1.000005, 1, 0},  // within the tolerance
      {1.00002, 0, 0, 1, 2},
      {-1.00002, 0, 0, 1, 1},
      {0, 3, 0, 2, 8},
      {0, -3, 0, 2, 4},
      {0, 0, 2.5, 2, 32},
      {0, 0, -2.5, 2, 16},
      {5, 5, 5, 1, 2 | 8 | 32},
      {0.5, 0, 0, -1, 1 | 2 | 4 | 8 | 16 | 32},  // behind the eye nothing is inside
      {0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    const SllVec4 clip =
        glVec4Make(static_cast<sll>(k.x * 4294967296.0), static_cast<sll>(k.y * 4294967296.0),
                   static_cast<sll>(k.z * 4294967296.0), static_cast<sll>(k.w * 4294967296.0));
    EXPECT_EQ(glClipCode(clip), k.code) << k.x << " " << k.y << " " << k.z << " " << k.w;
  }
}

TEST_F(GLPipeline, EveryPrimitiveTypeHandsOverItsTrianglesInOrderAndFacing) {
  using Triples = std::vector<std::vector<int>>;
  struct Case {
    GLenum mode;
    std::vector<Pixel> points;
    Triples triangles;
  };
  const Case cases[] = {
      {GL_POINTS, ring(5), {}},
      {GL_LINES, ring(5), {}},
      {GL_LINE_LOOP, ring(5), {}},
      {GL_LINE_STRIP, ring(5), {}},
      // The seventh vertex is left over.
      {GL_TRIANGLES, ring(7), {{0, 1, 2}, {3, 4, 5}}},
      {GL_TRIANGLE_STRIP, kZigzag, {{0, 1, 2}, {2, 1, 3}, {3, 4, 2}, {5, 4, 3}}},
      {GL_TRIANGLE_FAN, ring(5), {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
      {GL_QUADS, ring(8), {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}},
      {GL_QUAD_STRIP, kZigzag, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 5, 4}}},
      {GL_POLYGON, ring(5), {{4, 0, 3}, {3, 0, 2}, {2, 0, 1}}},
      // Unlisted types collect their vertices and draw nothing.
      {10, ring(5), {}},
      {0x1234, ring(20), {}},
  };
  for (const Case& k : cases) {
    pipeline_test::begin_recording(c, k.mode);
    for (const Pixel& p : k.points) vertex_at(p);
    glEnd();
    Triples got;
    for (const pipeline_test::DrawnTriangle& t : drawn_triangles()) {
      got.push_back({index_of(k.points, t.v[0].raster), index_of(k.points, t.v[1].raster),
                     index_of(k.points, t.v[2].raster)});
      EXPECT_TRUE(t.front) << "mode " << k.mode;
    }
    EXPECT_EQ(got, k.triangles) << "mode " << k.mode;
  }
  EXPECT_EQ(c->in_begin, 0);
}

TEST_F(GLPipeline, QuadsMarkTheirDiagonalAsAnInnerEdge) {
  const std::vector<Pixel> square = {{5, 25}, {30, 25}, {30, 5}, {5, 5}};
  pipeline_test::begin_recording(c, GL_QUADS);
  for (const Pixel& p : square) vertex_at(p);
  glEnd();
  ASSERT_EQ(drawn_triangles().size(), 2u);
  const auto flags = [](const pipeline_test::DrawnTriangle& t) {
    return std::vector<int32_t>{t.v[0].edge_flag, t.v[1].edge_flag, t.v[2].edge_flag};
  };
  EXPECT_EQ(flags(drawn_triangles()[0]), (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(flags(drawn_triangles()[1]), (std::vector<int32_t>{0, 1, 1}));

  // In GL_LINE mode: the four sides and not the diagonal.
  glClear(GL_COLOR_BUFFER_BIT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor3f(1.0f, 0.0f, 0.0f);
  glBegin(GL_QUADS);
  for (const Pixel& p : square) vertex_at(p);
  glEnd();
  Image want = cleared();
  for (int i = 0; i < 4; ++i) {
    raster_model::line(&want, point_at(square[i]), point_at(square[(i + 1) % 4]), false, false,
                       kRed565);
  }
  save("quad-lines");
  EXPECT_EQ(pipeline_test::differing_pixels(picture(), want), 0);
}

TEST_F(GLPipeline, LineModeDrawsTheOutlineEdgesWhoseFlagIsSet) {
  struct Case {
    const char* name;
    GLenum primitive;
    std::vector<Pixel> corners;
    // The edge flag issued before each corner; the edge from corner i to the next is drawn when
    // flag i is set.
    std::vector<GLboolean> flags;
  };
  const std::vector<Pixel> square = {{5, 25}, {30, 25}, {30, 5}, {5, 5}};
  const std::vector<Pixel> hexagon = {{32, 15}, {26, 4}, {14, 4}, {8, 15}, {14, 26}, {26, 26}};
  const Case cases[] = {
      {"quad, third corner's edge inner", GL_QUADS, square, {1, 1, 0, 1}},
      {"quad, first corner's edge inner", GL_QUADS, square, {0, 1, 1, 1}},
      {"hexagon", GL_POLYGON, hexagon, {1, 1, 1, 1, 1, 1}},
      {"hexagon, two edges inner", GL_POLYGON, hexagon, {0, 1, 1, 0, 1, 1}},
      {"hexagon, last edge inner", GL_POLYGON, hexagon, {1, 1, 1, 1, 1, 0}},
  };
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor3f(1.0f, 0.0f, 0.0f);
  for (const Case& k : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(k.primitive);
    for (size_t i = 0; i < k.corners.size(); ++i) {
      glEdgeFlag(k.flags[i]);
      vertex_at(k.corners[i]);
    }
    glEnd();
    glEdgeFlag(GL_TRUE);
    Image want = cleared();
    for (size_t i = 0; i < k.corners.size(); ++i) {
      if (!k.flags[i]) continue;
      raster_model::line(&want, point_at(k.corners[i]),
                         point_at(k.corners[(i + 1) % k.corners.size()]), false, false, kRed565);
    }
    save(std::string("edge-flags-") + std::to_string(&k - cases));
    EXPECT_EQ(pipeline_test::differing_pixels(picture(), want), 0) << k.name;
  }
}

TEST_F(GLPipeline, QuadStripsInLineModeDrawEachQuadsOutlineAndNoDiagonal) {
  // Quad k of the strip is V0 = a(2k), V1 = a(2k + 1), V2 = a(2k + 2), V3 = a(2k + 3); its outline
  // is V0-V1, V1-V3, V3-V2 and V2-V0, each drawn when its first corner's flag is set (from the
  // halves (V0, V1, V2) and (V1, V3, V2), in the direction they draw them).
  const std::vector<Pixel> strip = {{5, 5}, {8, 25}, {16, 4}, {19, 26}, {30, 6}, {34, 24}};
  const std::vector<std::vector<GLboolean>> flag_cases = {
      {1, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 0, 1}, {0, 1, 1, 0, 1, 1}};
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor3f(1.0f, 0.0f, 0.0f);
  for (const std::vector<GLboolean>& flags : flag_cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUAD_STRIP);
    for (size_t i = 0; i < strip.size(); ++i) {
      glEdgeFlag(flags[i]);
      vertex_at(strip[i]);
    }
    glEnd();
    glEdgeFlag(GL_TRUE);
    Image want = cleared();
    for (size_t k = 0; k + 3 < strip.size(); k += 2) {
      const size_t v0 = k, v1 = k + 1, v2 = k + 2, v3 = k + 3;
      const size_t edges[4][2] = {{v0, v1}, {v2, v0}, {v1, v3}, {v3, v2}};
      for (const auto& e : edges) {
        if (!flags[e[0]]) continue;
        raster_model::line(&want, point_at(strip[e[0]]), point_at(strip[e[1]]), false, false,
                           kRed565);
      }
    }
    save("quad-strip-lines-" + std::to_string(&flags - flag_cases.data()));
    EXPECT_EQ(pipeline_test::differing_pixels(picture(), want), 0)
        << "case " << &flags - flag_cases.data();
  }
}

TEST_F(GLPipeline, IncompletePrimitivesDrawNothingAndLeaveNothingBehind) {
  pipeline_test::begin_recording(c, GL_TRIANGLES);
  vertex_at({5, 5});
  vertex_at({30, 5});
  glEnd();
  pipeline_test::begin_recording(c, GL_POLYGON);
  vertex_at({5, 5});
  vertex_at({30, 5});
  glEnd();
  EXPECT_TRUE(drawn_triangles().empty());
  const std::vector<Pixel> next = {{5, 25}, {30, 25}, {30, 5}};
  pipeline_test::begin_recording(c, GL_TRIANGLES);
  for (const Pixel& p : next) vertex_at(p);
  glEnd();
  ASSERT_EQ(drawn_triangles().size(), 1u);
  EXPECT_EQ(index_of(next, drawn_triangles()[0].v[0].raster), 0);
  EXPECT_EQ(index_of(next, drawn_triangles()[0].v[2].raster), 2);
}

TEST_F(GLPipeline, FacingAndCullingChooseTheDrawer) {
  // '+' the front drawer, '-' the back drawer, ' ' nothing.
  struct Case {
    bool cull;
    GLenum cull_face;
    GLenum front_face;
    bool anticlockwise;
    char drawn;
  };
  const Case cases[] = {
      {false, GL_BACK, GL_CCW, true, '+'},
      {false, GL_BACK, GL_CCW, false, '-'},
      {false, GL_BACK, GL_CW, true, '-'},
      {false, GL_BACK, GL_CW, false, '+'},
      {true, GL_BACK, GL_CCW, true, '+'},
      {true, GL_BACK, GL_CCW, false, ' '},
      {true, GL_BACK, GL_CW, false, '+'},
      {true, GL_BACK, GL_CW, true, ' '},
      {true, GL_FRONT, GL_CCW, true, ' '},
      {true, GL_FRONT, GL_CCW, false, '-'},
      {true, GL_FRONT, GL_CW, true, '-'},
      {true, GL_FRONT_AND_BACK, GL_CCW, true, ' '},
      {true, GL_FRONT_AND_BACK, GL_CCW, false, ' '},
  };
  const std::vector<Pixel> anticlockwise = {{5, 25}, {30, 25}, {30, 5}};
  for (const Case& k : cases) {
    k.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    glCullFace(k.cull_face);
    glFrontFace(k.front_face);
    pipeline_test::begin_recording(c, GL_TRIANGLES);
    for (int i = 0; i < 3; ++i) vertex_at(anticlockwise[k.anticlockwise ? i : 2 - i]);
    glEnd();
    const char got = drawn_triangles().empty() ? ' ' : drawn_triangles()[0].front ? '+' : '-';
    EXPECT_EQ(got, k.drawn) << k.cull << " " << k.cull_face << " " << k.front_face << " "
                            << k.anticlockwise;
  }
  // Zero window area draws nothing, whatever the culling.
  glDisable(GL_CULL_FACE);
  pipeline_test::begin_recording(c, GL_TRIANGLES);
  vertex_at({5, 5});
  vertex_at({10, 10});
  vertex_at({20, 20});
  glEnd();
  EXPECT_TRUE(drawn_triangles().empty());
}

TEST_F(GLPipeline, PolygonModesDrawEdgesAndCornersByTheirEdgeFlags) {
  glPolygonMode(GL_FRONT, GL_LINE);
  glPolygonMode(GL_BACK, GL_POINT);
  glColor3f(1.0f, 0.0f, 0.0f);
  // A front triangle whose second edge is an inner one, and a back triangle whose second
  // corner is.
  const std::vector<Pixel> front = {{2, 14}, {18, 14}, {18, 2}};
  const std::vector<Pixel> back = {{22, 2}, {38, 2}, {38, 27}};
  glBegin(GL_TRIANGLES);
  vertex_at(front[0]);
  glEdgeFlag(GL_FALSE);
  vertex_at(front[1]);
  glEdgeFlag(GL_TRUE);
  vertex_at(front[2]);
  vertex_at(back[0]);
  glEdgeFlag(GL_FALSE);
  vertex_at(back[1]);
  glEdgeFlag(GL_TRUE);
  vertex_at(back[2]);
  glEnd();
  Image want = cleared();
  raster_model::line(&want, point_at(front[0]), point_at(front[1]), false, false, kRed565);
  raster_model::line(&want, point_at(front[2]), point_at(front[0]), false, false, kRed565);
  raster_model::put(&want, back[0].x, back[0].y, kRasterZAtZero, kRed565);
  raster_model::put(&want, back[2].x, back[2].y, kRasterZAtZero, kRed565);
  save("polygon-modes");
  EXPECT_EQ(pipeline_test::differing_pixels(picture(), want), 0);
}

TEST_F(GLPipeline, ShadingIsReadByEveryTriangle) {
  const std::vector<Pixel> left = {{1, 28}, {19, 28}, {10, 1}};
  const std::vector<Pixel> right = {{21, 28}, {39, 28}, {30, 1}};
  const float colors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const RasterPoint raster[3] = {point_at({0, 0}, 64512, 512, 1024),
                                 point_at({0, 0}, 1024, 65024, 1024),
                                 point_at({0, 0}, 1024, 512, 64512)};
  Image want = cleared();
  glBegin(GL_TRIANGLES);
  for (int half = 0; half < 2; ++half) {
    const std::vector<Pixel>& points = half == 0 ? left : right;
    std::vector<RasterPoint> model;
    for (int i = 0; i < 3; ++i) {
      glColor3fv(colors[i]);
      vertex_at(points[i]);
      RasterPoint p = raster[i];
      p.x = points[i].x;
      p.y = points[i].y;
      model.push_back(p);
    }
    raster_model::fill(&want, half == 0 ? raster_model::Fill::kSmooth : raster_model::Fill::kFlat,
                       model, nullptr);
    // Inside the primitive: the next triangle is flat.
    glShadeModel(GL_FLAT);
  }
  glEnd();
  save("shading");
  EXPECT_EQ(pipeline_test::differing_pixels(picture(), want), 0);
}

TEST_F(GLPipeline, LineTypesDrawTheirSegments) {
  const std::vector<Pixel> p = {{5, 5}, {30, 5}, {30, 25}};
  struct Case {
    GLenum mode;
    int count;
    std::vector<std::pair<int, int>> segments;
  };
  const Case cases[] = {
      {GL_LINES, 3, {{0, 1}}},
      {GL_LINE_STRIP, 3, {{0, 1}, {1, 2}}},
      {GL_LINE_LOOP, 3, {{0, 1}, {1, 2}, {2, 0}}},
      {GL_LINE_LOOP, 2, {{0, 1}}},
      {GL_LINE_STRIP, 1, {}},
  };
  glColor3f(1.0f, 0.0f, 0.0f);
  for (const Case& k : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(k.mode);
    for (int i = 0; i < k.count; ++i) vertex_at(p[i]);
    glEnd();
    Image want = cleared();
    for (const auto& s : k.segments) {
      raster_model::line(&want, point_at(p[s.first]), point_at(p[s.second]), false, false, kRed565);
    }
    EXPECT_EQ(pipeline_test::differing_pixels(picture(), want), 0)
        << "mode " << k.mode << " with " << k.count;
  }
}

TEST_F(GLPipeline, LinesAreDepthTestedOnlyWithTheDepthTest) {
  // A green triangle near the eye, then a red line behind it.
  auto draw = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    vertex_at({0, 29}, -0.5f);
    vertex_at({39, 29}, -0.5f);
    vertex_at({20, 0}, -0.5f);
    glEnd();
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    vertex_at({10, 20}, 0.5f);
    vertex_at({30, 20}, 0.5f);
    glEnd();
    return picture().pixel(20, 20);
  };
  EXPECT_EQ(draw(), kRed565);
  glEnable(GL_DEPTH_TEST);
  EXPECT_EQ(draw(), 0x07E0);
}

TEST_F(GLPipeline, PointsOutsideTheVolumeDrawNothing) {
  glColor3f(1.0f, 0.0f, 0.0f);
  glBegin(GL_POINTS);
  vertex_at({3, 4});
  glVertex3f(0.0f, 0.0f, 1.5f);  // beyond the far plane
  glVertex3f(-1.2f, 0.0f, 0.0f);
  glEnd();
  Image want = cleared();
  raster_model::put(&want, 3, 4, kRasterZAtZero, kRed565);
  EXPECT_EQ(pipeline_test::differing_pixels(picture(), want), 0);
}

TEST_F(GLPipeline, SelectionRecordsVisiblePointsAndTrianglesOnly) {
  GLuint buffer[64] = {};
  glSelectBuffer(64, buffer);
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(1);
  // A point: its own depth at both ends, complemented.
  glBegin(GL_POINTS);
  vertex_at({3, 4});
  glEnd();
  glLoadName(2);
  // Outside, culled and degenerate primitives record nothing.
  glEnable(GL_CULL_FACE);
  glBegin(GL_POINTS);
  glVertex3f(2.0f, 0.0f, 0.0f);
  glEnd();
  glBegin(GL_TRIANGLES);
  vertex_at({30, 5});
  vertex_at({30, 25});
  vertex_at({5, 25});  // clockwise: culled
  vertex_at({5, 5});
  vertex_at({10, 10});
  vertex_at({15, 15});  // zero area
  glEnd();
  glLoadName(3);
  // A triangle over normalised device depths 0.5, 0 and -0.5.
  glBegin(GL_TRIANGLES);
  vertex_at({5, 25}, 0.5f);
  vertex_at({30, 25}, 0.0f);
  vertex_at({30, 5}, -0.5f);
  glEnd();
  EXPECT_EQ(glRenderMode(GL_RENDER), 2);
  // Raster depths: z = 0 gives 0x20001FFF, z = 0.5 gives 268443647, z = -0.5 gives 805314559.
  const std::vector<GLuint> want = {1, ~0x20001FFFu, ~0x20001FFFu, 1,
                                    1, ~805314559u,  ~268443647u,  3};
  EXPECT_EQ(std::vector<GLuint>(buffer, buffer + 8), want);
  // Nothing was drawn.
  EXPECT_EQ(pipeline_test::differing_pixels(picture(), cleared()), 0);
}

TEST_F(GLPipeline, MatricesAndPolygonModesTakeEffectAtTheNextBegin) {
  glColor3f(1.0f, 0.0f, 0.0f);
  glBegin(GL_POINTS);
  vertex_at({10, 10});
  // Ten pixels to the right, from the next glBegin on.
  glTranslatef(pipeline_test::ndc_x(20, kWidth) - pipeline_test::ndc_x(10, kWidth), 0.0f, 0.0f);
  glColor3f(0.0f, 1.0f, 0.0f);
  vertex_at({10, 10});
  glEnd();
  EXPECT_EQ(picture().pixel(10, 10), 0x07E0);
  EXPECT_EQ(picture().pixel(20, 10), 0);
  glBegin(GL_POINTS);
  vertex_at({10, 10});
  glEnd();
  EXPECT_EQ(picture().pixel(20, 10), 0x07E0);

  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_TRIANGLES);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  vertex_at({5, 25});
  vertex_at({30, 25});
  vertex_at({30, 5});
  glEnd();
  EXPECT_EQ(picture().pixel(25, 20), 0x07E0);  // still filled
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_TRIANGLES);
  vertex_at({5, 25});
  vertex_at({30, 25});
  vertex_at({30, 5});
  glEnd();
  EXPECT_EQ(picture().pixel(25, 20), 0);
  EXPECT_EQ(picture().pixel(30, 15), 0x07E0);
}

TEST_F(GLPipeline, TexturingNeedsAnImageAndFollowsTheTextureMatrix) {
  const std::vector<Pixel> corners = {{0, 29}, {39, 29}, {39, 0}, {0, 0}};
  const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  auto draw = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
      glTexCoord2fv(st[i]);
      vertex_at(corners[i]);
    }
    glEnd();
  };
  glColor3f(1.0f, 0.0f, 0.0f);
  glEnable(GL_TEXTURE_2D);
  // No texture bound, then a texture without an image: untextured.
  draw();
  EXPECT_EQ(pipeline_test::differing_pixels(picture(), cleared()), kWidth * kHeight);
  EXPECT_EQ(picture().pixel(20, 15), kRed565);
  glBindTexture(GL_TEXTURE_2D, 5);
  draw();
  EXPECT_EQ(picture().pixel(20, 15), kRed565);

  // Four texels: the quad shows them as four quarters (texture row 0 at t = 0).
  const uint8_t texels[] = {255, 255, 255, 0,   0,   255,  // white, blue
                            0,   255, 0,   255, 255, 0};   // green, yellow
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  draw();
  save("textured-quad");
  Image got = picture();
  EXPECT_EQ(got.pixel(5, 25), 0xFFFF);
  EXPECT_EQ(got.pixel(34, 25), 0x001F);
  EXPECT_EQ(got.pixel(5, 4), 0x07E0);
  EXPECT_EQ(got.pixel(34, 4), 0xFFE0);
  EXPECT_EQ(c->zb->texture, c->bound_texture->images[0].pixels);

  // The texture matrix applies from the next glBegin on, and only while it is not the identity.
  glMatrixMode(GL_TEXTURE);
  glScalef(2.0f, 2.0f, 1.0f);
  glBegin(GL_POLYGON);
  glTexCoord2f(0.25f, 0.125f);
  glVertex2f(0.0f, 0.0f);
  EXPECT_EQ(c->texture_matrix_active, 1);
  EXPECT_EQ(c->vertices[0].tex_coord.x, sllFromFloat(0.5f));
  EXPECT_EQ(c->vertices[0].tex_coord.y, sllFromFloat(0.25f));
  glEnd();
  glLoadIdentity();
  glBegin(GL_POLYGON);
  glEnd();
  EXPECT_EQ(c->texture_matrix_active, 0);
}

TEST_F(GLPipeline, PolygonsGrowTheVertexBufferOrDropVerticesWithoutMemory) {
  const std::vector<Pixel> points = ring(40);
  auto draw = [&](int n) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_POLYGON);
    for (const Pixel& p : points) vertex_at(p);
    glEnd();
    Image want = cleared();
    for (int i = n - 1; i >= 2; --i) {
      raster_model::fill(&want, raster_model::Fill::kSmooth,
                         {point_at(points[i]), point_at(points[0]), point_at(points[i - 1])},
                         nullptr);
    }
    return pipeline_test::differing_pixels(picture(), want);
  };
  glColor3f(1.0f, 0.0f, 0.0f);
  // Without memory the buffer keeps its 16 entries and later vertices are dropped.
  std::vector<void*> taken = gl_test::leave_free_blocks(0);
  capture_stdout();
  EXPECT_EQ(draw(16), 0);
  captured_stdout();
  EXPECT_EQ(c->vertex_capacity, 16);
  for (void* block : taken) UpperFree(block);
  EXPECT_EQ(draw(40), 0);
  EXPECT_EQ(c->vertex_capacity, 64);
  save("polygon-40");
}

TEST_F(GLPipeline, BeginAndEndOutOfTurnFailTheirChecks) {
  struct Case {
    std::function<void()> call;
    const char* expression;
    unsigned line;
    const char* function;
  };
  const Case cases[] = {
      {[] {
         glBegin(GL_TRIANGLES);
         glBegin(GL_TRIANGLES);
       },
       "c->in_begin == 0", 81, "void glopBegin(GLContext*, GLParam*)"},
      {[] { glVertex2f(0.0f, 0.0f); }, "c->in_begin != 0", 315,
       "void glopVertex(GLContext*, GLParam*)"},
      {[] { glEnd(); }, "c->in_begin == 1", 453, "void glopEnd(GLContext*, GLParam*)"},
  };
  for (const Case& k : cases) {
    const gl_test::ChildEnd end = gl_test::run_in_child(k.call);
    EXPECT_FALSE(end.exited) << k.function;
    EXPECT_EQ(end.status, SIGABRT) << k.function;
    EXPECT_EQ(end.error_output,
              gl_test::assertion_message(k.expression, kSourceVertex, k.line, k.function));
  }
}

}  // namespace

// A vertex given again by glVertex under the same state takes what the pipeline made of it the
// last time; the pictures, depths, current state and specular-table uses are those of the same
// vertices made one by one, which a display list's replay does.
class GLVertexCache : public gl_test::ContextTest {
 protected:
  void SetUp() override {
    gl_test::ContextTest::SetUp();
    glMatrixMode(GL_PROJECTION);
    glFrustum(-0.5, 0.5, -0.4, 0.4, 0.5, 4.0);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.0f, 0.0f, -1.5f);
    glRotatef(25.0f, 1.0f, 0.3f, 0.0f);
    const GLfloat light[4] = {0.2f, 0.4f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_LIGHT0);
    const GLfloat specular[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
    glEnable(GL_DEPTH_TEST);
    std::vector<uint8_t> texels(16 * 16 * 3);
    for (size_t k = 0; k < texels.size(); ++k) texels[k] = static_cast<uint8_t>(k * 53 % 241);
    glBindTexture(GL_TEXTURE_2D, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  }

  // A 4 x 4 grid of quads whose corners run out beyond the view, each corner given once per
  // quad it belongs to, with its normal, colour and texture coordinates; between two rows the
  // body runs.
  void grid(GLenum mode, const std::function<void(int)>& between) {
    auto corner = [](int i, int j) {
      const float x = -1.1f + 0.55f * static_cast<float>(i);
      const float y = -0.9f + 0.45f * static_cast<float>(j);
      glNormal3f(0.3f * x, 0.2f * y, 1.0f);
      glColor3f(0.5f + 0.2f * x, 0.5f - 0.2f * y, 0.7f);
      glTexCoord2f(x, y);
      glVertex3f(x, y, 0.3f * x * y);
    };
    glBegin(mode);
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) {
        corner(i, j);
        corner(i + 1, j);
        corner(i + 1, j + 1);
        if (mode == GL_QUADS) {
          corner(i, j + 1);
        } else {
          corner(i, j);
          corner(i + 1, j + 1);
          corner(i, j + 1);
        }
      }
      between(j);
    }
    glEnd();
  }

  struct Drawn {
    std::vector<uint16_t> picture, depth;
    SllVec4 color, normal, tex_coord;
    int32_t spec_uses;
    std::vector<int32_t> last_uses;
  };

  Drawn draw(GLenum mode, bool listed, const std::function<void(int)>& between) {
    std::fill(frame.begin(), frame.end(), 0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    if (listed) {
      glNewList(9, GL_COMPILE);
      grid(mode, between);
      glEndList();
      glCallList(9);
    } else {
      grid(mode, between);
    }
    Drawn d{frame,
            std::vector<uint16_t>(c->zb->depth, c->zb->depth + kWidth * kHeight),
            c->cur_color,
            c->cur_normal,
            c->cur_tex_coord,
            c->spec_use_counter,
            {}};
    for (const GLSpecularTable* t = c->spec_tables; t != nullptr; t = t->next) {
      d.last_uses.push_back(t->shininess_key);
      d.last_uses.push_back(t->last_use);
    }
    return d;
  }

  void expect_same(GLenum mode, const char* name, const std::function<void(int)>& between) {
    // Each pass starts from the same table uses.
    const int32_t counter = c->spec_use_counter;
    const Drawn listed = draw(mode, true, between);
    c->spec_use_counter = counter;
    for (GLSpecularTable* t = c->spec_tables; t != nullptr; t = t->next) t->last_use = 0;
    const Drawn listed_again = draw(mode, true, between);
    c->spec_use_counter = counter;
    for (GLSpecularTable* t = c->spec_tables; t != nullptr; t = t->next) t->last_use = 0;
    const Drawn direct = draw(mode, false, between);
    ASSERT_EQ(listed.picture, listed_again.picture) << name;
    EXPECT_EQ(direct.picture, listed_again.picture) << name << ", mode " << mode;
    EXPECT_EQ(direct.depth, listed_again.depth) << name << ", mode " << mode;
    auto same = [](const SllVec4& a, const SllVec4& b) {
      return std::memcmp(&a, &b, sizeof a) == 0;
    };
    EXPECT_TRUE(same(direct.color, listed_again.color)) << name;
    EXPECT_TRUE(same(direct.normal, listed_again.normal)) << name;
    EXPECT_TRUE(same(direct.tex_coord, listed_again.tex_coord)) << name;
    EXPECT_EQ(direct.spec_uses, listed_again.spec_uses) << name << ", mode " << mode;
    EXPECT_EQ(direct.last_uses, listed_again.last_uses) << name << ", mode " << mode;
    EXPECT_TRUE(std::any_of(listed.picture.begin(), listed.picture.end(), [](uint16_t p) {
      return p != 0;
    })) << name;
  }
};

TEST_F(GLVertexCache, AVertexGivenAgainDrawsWhatItDrewTheFirstTime) {
  const std::function<void(int)> nothing = [](int) {};
  for (GLenum mode : {GL_TRIANGLES, GL_QUADS}) {
    glEnable(GL_LIGHTING);
    expect_same(mode, "lit", nothing);
    glEnable(GL_TEXTURE_2D);
    expect_same(mode, "lit textured", nothing);
    glDisable(GL_TEXTURE_2D);
    // State changed inside the primitive, by an op and by the colour of colour material.
    expect_same(mode, "shininess between rows",
                [](int j) { glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10.0f + 20.0f * j); });
    expect_same(mode, "light between rows", [](int j) {
      const GLfloat diffuse[4] = {0.2f * static_cast<float>(j), 1.0f, 0.5f, 1.0f};
      glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    });
    glEnable(GL_COLOR_MATERIAL);
    expect_same(mode, "colour material", nothing);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    expect_same(mode, "unlit", nothing);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    expect_same(mode, "unlit lines", nothing);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
}

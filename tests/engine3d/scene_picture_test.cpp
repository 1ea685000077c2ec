// Pictures of the 3D scene through the whole renderer on the host model's display: objects
// loaded from text models and a scene file, and one built with the object builder, drawn by the
// scene at a known camera (Begin3D, SetCamera, the transform stack) at one frame and between two
// frames, with face culling, fog and a light, and the debug drawing's axes, box, line, point and
// wire sphere. Each picture is compared with an independent model
// written here: it chooses and mixes the frames as the drawing rules say, transforms the vertices
// with the exact fixed-point products and the window mapping of the GL, picks the faces culling
// keeps and fills them with the rasteriser model. Unlit pictures must match to the bit, depth
// included; the lit one is lit in double precision, so its colours may differ by the bounds
// stated there. Pictures and expected pictures are saved as PNG in the build folder.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/gp2x_display.h"
#include "engine3d/collision_geometry.h"
#include "engine3d/rainbows3d.h"
#include "gfx2d/opengl_rainbows.h"
#include "gl/gl_context.h"
#include "runtime/core/int128.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/engine3d/scene_test_support.h"
#include "tests/gl/gl_test_support.h"
#include "tests/gl/pipeline_model.h"
#include "tests/gl/pipeline_test_support.h"
#include "tests/gl/raster_model.h"
#include "tests/support/captured_output.h"
#include "tests/support/host_display.h"
#include "tests/support/png_file_writer.h"
#include "tests/support/test_folder.h"

namespace {

using pipeline_model::Matrix;
using pipeline_model::product;
using pipeline_model::raster_component;
using pipeline_model::Row;
using pipeline_model::row_times;
using pipeline_model::to_window;
using raster_model::Image;

constexpr int32_t kW = 320;
constexpr int32_t kH = 240;
// The camera of every picture: on the z axis, looking at the origin.
constexpr int32_t kEyeZ = 10;
constexpr float kNear = 1.0f, kFar = 100.0f, kFov = 60.0f;

// ---- The model ----

// The camera's view with the object moved by (tx, ty, tz): the look-at matrix of an eye on the
// z axis is the identity, so only the translations remain, and whole numbers are exact.
Matrix view(int32_t tx, int32_t ty, int32_t tz) {
  Matrix m{};
  for (int i = 0; i < 4; ++i) m[i][i] = SLL_ONE;
  m[0][3] = sllFromInt(tx);
  m[1][3] = sllFromInt(ty);
  m[2][3] = sllFromInt(tz - kEyeZ);
  return m;
}

// The vertices drawn for a mesh at frames a, b, factor f and tween, as the drawing rules choose
// and mix them: the picture is FA + (FB - FA) x factor, so factor 0 draws FA (going down at a
// whole position, FA is the frame at that position); positions and normals are mixed, every
// other field comes from FA. A factor that is not finite is 0; a position below 0 is 0.
std::vector<MeshVertex> drawn_vertices(const MeshObjectX& mesh, int32_t a, int32_t b, float f,
                                       bool tween) {
  int64_t first = a, second = b;
  float factor = std::isfinite(f) ? f : 0.0f;
  if (tween) {
    if (factor > 1.0f || factor < 0.0f) {
      factor = static_cast<float>(std::fabs(std::fmod(double{factor}, 1.0)));
    }
    const float pos =
        std::max(0.0f, static_cast<float>(a) + static_cast<float>(int64_t{b} - a) * factor);
    const int64_t i = static_cast<int64_t>(pos);
    if (a < b) {
      factor = 1.0f - (pos - static_cast<float>(i)), second = i, first = i + 1;
    } else if (b < a) {
      factor = pos - static_cast<float>(i), second = i + 1, first = i;
    } else {
      factor = 0.0f, second = a, first = b;
    }
  }
  const int64_t last = mesh.frames.used - 1;
  first = std::clamp<int64_t>(first, 0, last);
  second = std::clamp<int64_t>(second, 0, last);
  const GrowArray<MeshVertex>& fa = mesh.frames[static_cast<int32_t>(first)].render_vertices;
  const GrowArray<MeshVertex>& fb = mesh.frames[static_cast<int32_t>(second)].render_vertices;
  std::vector<MeshVertex> out;
  for (int32_t i = 0; i < std::min(fa.used, fb.used); ++i) {
    MeshVertex v = fa[i];
    if (factor != 0.0f) {
      v.position = {fa[i].position.x + (fb[i].position.x - fa[i].position.x) * factor,
                    fa[i].position.y + (fb[i].position.y - fa[i].position.y) * factor,
                    fa[i].position.z + (fb[i].position.z - fa[i].position.z) * factor};
      v.normal = {fa[i].normal.x + (fb[i].normal.x - fa[i].normal.x) * factor,
                  fa[i].normal.y + (fb[i].normal.y - fa[i].normal.y) * factor,
                  fa[i].normal.z + (fb[i].normal.z - fa[i].normal.z) * factor};
    }
    out.push_back(v);
  }
  return out;
}

// Which faces culling keeps: 0 all, -1 the anticlockwise ones (a negative area with window y
// downwards), 1 the clockwise ones.
bool kept(int cull, const RasterPoint& a, const RasterPoint& b, const RasterPoint& c) {
  const int64_t area =
      (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{c.x} - a.x) * (int64_t{b.y} - a.y);
  return cull == 0 || (cull < 0 ? area < 0 : area > 0);
}

// Fills the triangle list of raster points into the image, the faces culling keeps only.
void fill_list(Image* image, const std::vector<RasterPoint>& points, int cull,
               const uint16_t* texture) {
  const raster_model::Fill kind =
      texture != nullptr ? raster_model::Fill::kPerspective : raster_model::Fill::kSmooth;
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    if (kept(cull, points[i], points[i + 1], points[i + 2])) {
      raster_model::fill(image, kind, {points[i], points[i + 1], points[i + 2]}, texture);
    }
  }
}

// Raster points of unlit vertices under the combined matrix, coloured from the vertex colours
// (or white) and with texture coordinates when textured.
std::vector<RasterPoint> unlit_points(const std::vector<MeshVertex>& vertices, const Matrix& q,
                                      bool colours, bool textured) {
  std::vector<RasterPoint> points;
  for (const MeshVertex& v : vertices) {
    const sll x = sllFromFloat(v.position.x), y = sllFromFloat(v.position.y),
              z = sllFromFloat(v.position.z);
    Row clip{};
    for (int i = 0; i < 4; ++i) clip[i] = row_times(q[i], x, y, z, SLL_ONE);
    RasterPoint p = to_window(clip);
    const float r = colours ? v.red : 1.0f, g = colours ? v.green : 1.0f,
                b = colours ? v.blue : 1.0f;
    p.r = raster_component(r, 63488.0f, 1024.0f);
    p.g = raster_component(g, 64512.0f, 512.0f);
    p.b = raster_component(b, 63488.0f, 1024.0f);
    if (textured) {
      p.s = 8192 + ((Int128(sllFromFloat(v.u)) * Int128(int64_t{4177920})) >> 32).low64();
      p.t = 2097152 + ((Int128(sllFromFloat(v.v)) * Int128(int64_t{1069547520})) >> 32).low64();
    }
    points.push_back(p);
  }
  return points;
}

// ---- The models drawn ----

// A square of side 4 facing the camera (anticlockwise seen from it) in four frames: frame k
// moves it k units to the right and lifts its top right corner by k. Its two triangles are red
// and blue.
std::string square_frames() {
  std::string frames = "4";
  for (int k = 0; k < 4; ++k) {
    const int x = k - 4, y = -4;
    frames += "  4  " + std::to_string(x) + " " + std::to_string(y) + " 0  " +
              std::to_string(x + 4) + " " + std::to_string(y) + " 0  " + std::to_string(x + 4) +
              " " + std::to_string(y + 4 + k) + " 0  " + std::to_string(x) + " " +
              std::to_string(y + 4) + " 0";
  }
  return "QMDA 1.0\n4  0 0  1 0  1 1  0 1\n"
         "2  255 0 0  3  0 0  1 1  2 2   0 0 255  3  0 0  2 2  3 3\n" +
         frames + "\n";
}

// Two triangles side by side in one frame: the left one anticlockwise seen from the camera (a
// front face), the right one clockwise (a back face); yellow and cyan.
std::string two_facings() {
  return "QMDA 1.0\n1  0 0\n"
         "2  255 255 0  3  0 0  1 0  2 0   0 255 255  3  3 0  4 0  5 0\n"
         "1  6  -5 -2 1  -1 -2 1  -3 2 1   1 -2 1  3 2 1  5 -2 1\n";
}

class ScenePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_host_model_instant_vsync();
    capture_stdout();
    display.Open(0, kW, kH, 0);
    captured_stdout();
    c = gl_current_context;
    ASSERT_NE(c, nullptr);
    renderer = std::make_unique<OpenGLRainbows>();
    renderer->screen_width = kW;
    renderer->screen_height = kH;
    renderer->view_width = kW;
    renderer->view_height = kH;
    renderer->color_factor = 1.0f;
    renderer->bound_slot = renderer->bound_slot2 = -1;
    scene = std::make_unique<Rainbows3D>(renderer.get());
    building_slot = -1;
    folder = make_test_folder("scene-pictures");
    ASSERT_FALSE(folder.empty());
    here = std::make_unique<CurrentFolder>(folder);
    ASSERT_TRUE(here->ok());
  }
  void TearDown() override {
    here.reset();
    remove_test_folder(folder);
    scene.reset();
    renderer.reset();
    display.Close();
    UpperClose();
  }

  // A frame as a program begins it: the projection, the camera, a cleared picture and depth.
  void BeginFrame() {
    scene->Begin3D(kNear, kFar, kFov);
    scene->SetCamera(0, 0, static_cast<float>(kEyeZ), 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    model = Image(kW, kH, 0, 0);
  }

  // The projection the frame set up, checked against the frustum of the field of view (its
  // exact figures are the camera tests' matter); the model takes it as the GL holds it.
  Matrix Projection() {
    Matrix p{};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) p[i][j] = c->matrix_stack_ptr[1]->m[i][j];
    }
    const double t = std::tan(kFov * M_PI / 360.0), aspect = double{kW} / kH;
    const double expected[4][4] = {
        {1 / (aspect * t), 0, 0, 0},
        {0, 1 / t, 0, 0},
        {0, 0, -(kFar + kNear) / (kFar - kNear), -2 * kFar * kNear / (kFar - kNear)},
        {0, 0, -1, 0}};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(sllToFloat(p[i][j]), expected[i][j], 1e-5) << i << ", " << j;
      }
    }
    return p;
  }

  int Load(const std::string& name, int32_t slot) {
    int result = -1;
    stdout_of([&] { result = scene->LoadObject(name.c_str(), slot); });
    return result;
  }
  void Write(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ASSERT_EQ(std::fclose(f), 0);
    ASSERT_TRUE(written) << path;
  }
  MeshObjectX& Mesh(int32_t slot, int32_t n = 0) { return scene->object_slots[slot].meshes[n]; }

  // The picture the GL drew, saved with the model's under the name.
  Image Picture(const std::string& name) {
    Image got = pipeline_test::surface_image(c->zb);
    gl_test::save_picture("scene-" + name, got.pixels.data(), kW, kH, kW);
    gl_test::save_picture("scene-" + name + "-expected", model.pixels.data(), kW, kH, kW);
    return got;
  }

  // Pixels drawn (depth written) in the image.
  static int64_t Covered(const Image& image) {
    return std::count_if(image.depth.begin(), image.depth.end(), [](uint16_t d) { return d != 0; });
  }

  GLContext* c = nullptr;
  std::unique_ptr<OpenGLRainbows> renderer;
  std::unique_ptr<Rainbows3D> scene;
  Image model{1, 1, 0, 0};
  std::string folder;
  std::unique_ptr<CurrentFolder> here;
};

TEST_F(ScenePicture, AFrameAndATweenBetweenTwoFramesEqualTheModel) {
  Write("square.qmd", square_frames());
  ASSERT_EQ(Load("square.qmd", 3), 1);
  const MeshObjectX& mesh = Mesh(3);
  ASSERT_EQ(mesh.frames.used, 4);
  ASSERT_NE(mesh.has_colours, 0);

  struct Case {
    const char* name;
    int32_t a, b;
    float factor;
    uint8_t tween;
    int32_t tx;
  };
  // Frame 2 alone; halfway between frames 1 and 2 (tween 0 to 3 at 0.5); a factor beyond 1
  // taken modulo 1 (1.25 as 0.25), moved left by the transform stack; frame 0 mixed toward
  // frame 3 without tween; two tweens that draw frame 0, one at the position -0.5, one whose
  // factor is not a number; and tween from 2 down to 0 at factor 0, which lies on frame 2.
  const Case cases[] = {{"frame2", 2, 2, 0.0f, 0, 0},
                        {"tween-0-3-half", 0, 3, 0.5f, 1, 0},
                        {"tween-0-1-five-quarters", 0, 1, 1.25f, 1, -2},
                        {"mix-0-3-third", 0, 3, 1.0f / 3.0f, 0, 1},
                        {"tween-before-frame0", -1, 1, 0.25f, 1, 0},
                        {"tween-nan", 0, 3, NAN, 1, 0},
                        {"tween-2-0-start", 2, 0, 0.0f, 1, 0}};
  std::vector<uint16_t> frame2;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BeginFrame();
    scene->SetCullMode(-1);
    scene->PushTransform();
    scene->Translate(static_cast<float>(k.tx), 0, 0);
    scene->DrawObject(3, k.a, k.b, k.factor, k.tween);
    scene->PopTransform();

    const Matrix q = product(Projection(), view(k.tx, 0, 0));
    fill_list(&model,
              unlit_points(drawn_vertices(mesh, k.a, k.b, k.factor, k.tween != 0), q, true, false),
              -1, nullptr);
    const Image got = Picture(k.name);
    EXPECT_EQ(got.pixels, model.pixels);
    EXPECT_EQ(got.depth, model.depth);
    EXPECT_GT(Covered(model), 2000);
    if (k.a == 2 && k.b == 2) frame2 = got.pixels;
  }
  // The start of a tween is the frame it starts from.
  EXPECT_EQ(pipeline_test::surface_image(c->zb).pixels, frame2);

  // The halfway picture differs from both frames it lies between.
  BeginFrame();
  scene->DrawObject(3, 1, 1, 0, 0);
  const Image frame1 = Picture("frame1");
  BeginFrame();
  scene->DrawObject(3, 0, 3, 0.5f, 1);
  const Image half = Picture("tween-again");
  EXPECT_NE(half.pixels, frame1.pixels);

  // What the GL drew is what the display shows after the flip.
  display.Flip();
  std::vector<uint16_t> shown(kW * kH);
  ASSERT_TRUE(host_model_shown_frame(shown.data()));
  EXPECT_EQ(shown, half.pixels);
}

TEST_F(ScenePicture, CullModesKeepTheirFacesAndFogChangesNothing) {
  Write("facings.qmd", two_facings());
  ASSERT_EQ(Load("facings.qmd", 5), 1);
  std::vector<uint16_t> unfogged;
  for (int cull : {0, -1, 1}) {
    for (bool fog : {false, true}) {
      SCOPED_TRACE("cull " + std::to_string(cull) + (fog ? " fog" : ""));
      BeginFrame();
      scene->SetCullMode(static_cast<int8_t>(cull));
      // The GL takes the fog settings without applying them: the picture stays as it was.
      if (fog) scene->SetFog(0x808080, 0, 5, 12);
      scene->DrawObject(5, 0, 0, 0, 0);
      scene->SetFog(-1, 0, 0, 0);

      const Matrix q = product(Projection(), view(0, 0, 0));
      fill_list(&model, unlit_points(drawn_vertices(Mesh(5), 0, 0, 0, false), q, true, false), cull,
                nullptr);
      const Image got = Picture("cull" + std::to_string(cull + 1) + (fog ? "-fog" : ""));
      EXPECT_EQ(got.pixels, model.pixels);
      EXPECT_EQ(got.depth, model.depth);
      if (fog) {
        EXPECT_EQ(got.pixels, unfogged);
      } else {
        unfogged = got.pixels;
      }
      // Both faces without culling, one with either mode.
      EXPECT_GT(Covered(got), cull == 0 ? 4000 : 2000);
    }
  }
}

TEST_F(ScenePicture, SceneFileObjectsDrawWithTheirOwnTextures) {
  // A 4 x 4 image of four colour bands, and two squares: the left one textured with it, the
  // right one with texture number -1 (untextured, in its vertex colours).
  PngFields png;
  png.width = 4;
  png.height = 4;
  const uint8_t bands[4][3] = {{250, 40, 40}, {40, 200, 60}, {30, 60, 240}, {240, 220, 30}};
  for (int y = 0; y < 4; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < 4; ++x) row.insert(row.end(), bands[(x + y) % 4], bands[(x + y) % 4] + 3);
    png.rows.push_back(row);
  }
  ASSERT_TRUE(write_png("bands.png", png));
  const auto square = [](int x0) {
    const std::string a = std::to_string(x0), b = std::to_string(x0 + 4);
    return "QMDA 1.0\n4  0 0  1 0  1 1  0 1\n"
           "1  200 100 50  4  0 0  1 1  2 2  3 3\n"
           "1  4  " +
           a + " -3 0  " + b + " -3 0  " + b + " 1 0  " + a + " 1 0\n";
  };
  Write("left.qmd", square(-5));
  Write("right.qmd", square(1));
  Write("pair.scn",
        ";QMW pair\r\n[textures]\r\ncount = 1\r\n1 = bands.png\r\n"
        "[objects]\r\ncount = 2\r\n1 = left.qmd\r\n1ta = 1\r\n2 = right.qmd\r\n2ta = -1\r\n");
  ASSERT_EQ(Load("pair.scn", 7), 1);
  const ObjectSlot& slot = scene->object_slots[7];
  ASSERT_EQ(slot.gl_textures.used, 1);
  const GLTextureObject* texture = gl_peek_texture_object(static_cast<GLuint>(slot.gl_textures[0]));
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->images[0].width, 256);
  ASSERT_EQ(texture->images[0].height, 256);

  BeginFrame();
  scene->SetCullMode(-1);
  scene->DrawObject(7, 0, 0, 0, 0);
  const Matrix q = product(Projection(), view(0, 0, 0));
  fill_list(&model, unlit_points(drawn_vertices(Mesh(7, 0), 0, 0, 0, false), q, true, true), -1,
            texture->images[0].pixels);
  fill_list(&model, unlit_points(drawn_vertices(Mesh(7, 1), 0, 0, 0, false), q, true, false), -1,
            nullptr);
  const Image got = Picture("scene-file");
  EXPECT_EQ(got.pixels, model.pixels);
  EXPECT_EQ(got.depth, model.depth);
  // The textured square shows all four bands.
  for (const auto& band : bands) {
    const uint16_t texel =
        static_cast<uint16_t>(((band[0] & 0xF8) << 8) | ((band[1] & 0xFC) << 3) | (band[2] >> 3));
    EXPECT_GT(std::count(got.pixels.begin(), got.pixels.end(), texel), 100);
  }
  // The program's binding (none) is back and texturing is off after the draw.
  EXPECT_EQ(renderer->bound_slot, -1);
  EXPECT_EQ(c->texture_2d_on, 0);
}

TEST_F(ScenePicture, TheBuiltCubeIsClosedWithItsBackFacesCulled) {
  // A cube of edge 4 about (3, 3, -4), seen from the eye on the z axis: its front, left and
  // lower faces show. Its faces turn clockwise seen from outside, so cull mode 1 keeps them.
  scene->BuildCube(11, 4.0f);
  BeginFrame();
  scene->SetCullMode(1);
  scene->Translate(3, 3, -4);
  scene->DrawObject(11, 0, 0, 0, 0);
  const Matrix q = product(Projection(), view(3, 3, -4));
  fill_list(&model, unlit_points(drawn_vertices(Mesh(11), 0, 0, 0, false), q, true, false), 1,
            nullptr);
  const Image got = Picture("closed-cube");
  EXPECT_EQ(got.pixels, model.pixels);
  EXPECT_EQ(got.depth, model.depth);

  // Closed: every pixel well inside the outline of the eight corners is covered, and nothing
  // well outside it. The outline is their convex hull (monotone chain, anticlockwise).
  std::vector<std::array<double, 2>> points;
  for (int n = 0; n < 8; ++n) {
    Row clip{};
    const sll x = sllFromInt(n & 1 ? 2 : -2), y = sllFromInt(n & 2 ? 2 : -2),
              z = sllFromInt(n & 4 ? 2 : -2);
    for (int i = 0; i < 4; ++i) clip[i] = row_times(q[i], x, y, z, SLL_ONE);
    const RasterPoint w = to_window(clip);
    points.push_back({static_cast<double>(w.x), static_cast<double>(w.y)});
  }
  std::sort(points.begin(), points.end());
  const auto turn = [](const std::array<double, 2>& o, const std::array<double, 2>& a,
                       const std::array<double, 2>& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  std::vector<std::array<double, 2>> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const size_t start = hull.size();
    for (const auto& p : points) {
      while (hull.size() >= start + 2 && turn(hull[hull.size() - 2], hull.back(), p) <= 0) {
        hull.pop_back();
      }
      hull.push_back(p);
    }
    hull.pop_back();
    std::reverse(points.begin(), points.end());
  }
  ASSERT_GE(hull.size(), 4u);
  int64_t inside = 0;
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      // The least distance of the pixel's centre inside the hull's edges (negative outside).
      double least = 1e9;
      for (size_t i = 0; i < hull.size(); ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % hull.size()];
        const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
        least = std::min(least, turn(a, b, {x + 0.5, y + 0.5}) / length);
      }
      const bool covered = got.depth[y * kW + x] != 0;
      if (least > 1.5) {
        ++inside;
        EXPECT_TRUE(covered) << "open at " << x << ", " << y;
      } else if (least < -1.5) {
        EXPECT_FALSE(covered) << "drawn outside at " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(inside, 3000);
}

// The light of the lit picture: a directional light along (-1, -1, -2), colour 0x80C0FF.
constexpr double kLightColour[3] = {1.0, 192.0 / 255, 128.0 / 255};

TEST_F(ScenePicture, LitBuiltObjectMatchesTheModelWithinOneLevel) {
  // A four-sided pyramid of the object builder (smoothed normals), its apex toward the camera,
  // seen a little from the side through the transform stack. Its faces turn clockwise seen from
  // outside, the side the mesh's normals are built toward, so front faces are the clockwise
  // ones (cull mode 1).
  scene->StartObject(9, 0);
  const float apex[3] = {0, 0, 3};
  const float base[4][3] = {{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, 3, 0}};
  const uint32_t colours[4] = {0x3060E0, 0x40D040, 0xE08020, 0xC0C0C0};
  for (int side = 0; side < 4; ++side) {
    const float* p = base[side];
    const float* q = base[(side + 1) % 4];
    scene->AddVertex(q[0], q[1], q[2], 0, 0, colours[side]);
    scene->AddVertex(p[0], p[1], p[2], 0, 0, colours[side]);
    scene->AddVertex(apex[0], apex[1], apex[2], 0, 0, colours[side]);
  }
  scene->EndObject();
  const MeshObjectX& mesh = Mesh(9);
  ASSERT_EQ(mesh.frames.used, 1);

  BeginFrame();
  scene->SetLight(0, 0x80C0FF, 0, 0, 0, -1, -1, -2, 180, 0);
  scene->SetCullMode(1);
  scene->Translate(1, -1, 0);
  scene->DrawObject(9, 0, 0, 0, 0);

  // The model: eye space is the object moved by (1, -1, -10); the light's direction stays as
  // it is under a translation, and so do the normals. Ambient light: the light model's 0.2 on
  // the white that the frame set-up's colour gave the material (colour material tracks ambient
  // and diffuse until the light asks for diffuse only); diffuse: the vertex colour.
  const Matrix v = view(1, -1, 0), p = Projection();
  const double l_len = std::sqrt(6.0);
  const double light[3] = {1 / l_len, 1 / l_len, 2 / l_len};
  std::vector<RasterPoint> points;
  for (const MeshVertex& m : drawn_vertices(mesh, 0, 0, 0, false)) {
    const sll x = sllFromFloat(m.position.x), y = sllFromFloat(m.position.y),
              z = sllFromFloat(m.position.z);
    Row eye{}, clip{};
    for (int i = 0; i < 4; ++i) eye[i] = row_times(v[i], x, y, z, SLL_ONE);
    for (int i = 0; i < 4; ++i) clip[i] = row_times(p[i], eye[0], eye[1], eye[2], eye[3]);
    RasterPoint r = to_window(clip);
    const double dot =
        std::max(0.0, m.normal.x * light[0] + m.normal.y * light[1] + m.normal.z * light[2]);
    const double colour[3] = {m.red, m.green, m.blue};
    double lit[3];
    for (int i = 0; i < 3; ++i) lit[i] = std::min(1.0, 0.2 + dot * kLightColour[i] * colour[i]);
    r.r = 1024 + static_cast<int32_t>(std::floor(lit[0] * 63488));
    r.g = 512 + static_cast<int32_t>(std::floor(lit[1] * 64512));
    r.b = 1024 + static_cast<int32_t>(std::floor(lit[2] * 63488));
    points.push_back(r);
  }
  fill_list(&model, points, 1, nullptr);
  const Image got = Picture("lit-pyramid");
  // Coverage and depth are exact.
  EXPECT_EQ(got.depth, model.depth);
  EXPECT_GT(Covered(model), 5000);
  // Colours: no channel more than one level away; at most 2% of the pixels off at all.
  const pipeline_model::Difference off = pipeline_model::difference(got.pixels, model.pixels);
  EXPECT_LE(off.worst_levels, 1);
  EXPECT_LE(off.pixels, Covered(model) / 50);
  // The four sides are lit differently: at least four colours on the picture besides black.
  std::vector<uint16_t> seen;
  for (uint16_t px : got.pixels) {
    if (px != 0 && std::find(seen.begin(), seen.end(), px) == seen.end()) seen.push_back(px);
  }
  EXPECT_GE(seen.size(), 4u);
}

// The RGB565 pixel of a debug colour 0xBBGGRR as the GL draws lines and points in it.
uint16_t debug_pixel(uint32_t colour) {
  const float r = static_cast<float>(colour & 0xFF) / 255.0f;
  const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  const float b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  const int32_t rr = raster_component(r, 63488.0f, 1024.0f);
  const int32_t gg = raster_component(g, 64512.0f, 512.0f);
  const int32_t bb = raster_component(b, 63488.0f, 1024.0f);
  return static_cast<uint16_t>((rr & 0xF800) | ((gg >> 5) & 0x07E0) | ((bb >> 11) & 0x1F));
}

TEST_F(ScenePicture, DebugDrawingEqualsTheModel) {
  struct Segment {
    std::array<float, 3> from, to;
    uint32_t colour;
  };
  BeginFrame();
  const Matrix p = Projection();

  // The axes at (-10, -10, -60), 20 units long, under the camera's view whatever the stack
  // holds (a translation that must not move them).
  scene->Translate(30, 0, 0);
  scene->DrawAxes(-10, -10, -60);
  const std::array<std::array<float, 3>, 8> red = {{{0, 0, 0},
                                                    {1, 0, 0},
                                                    {0.75f, 0.25f, 0},
                                                    {0.75f, -0.25f, 0},
                                                    {1, 0, 0},
                                                    {0.75f, 0, 0.25f},
                                                    {0.75f, 0, -0.25f},
                                                    {1, 0, 0}}};
  std::vector<Segment> segments;
  // The green and blue strips are the red one with its axes turned: x -> y -> z -> x.
  for (int axis = 0; axis < 3; ++axis) {
    const uint32_t colour = axis == 0 ? 0x0000FF : axis == 1 ? 0x00FF00 : 0xFF0000;
    for (int i = 0; i + 1 < 8; ++i) {
      std::array<float, 3> a{}, b{};
      for (int k = 0; k < 3; ++k) {
        a[(k + axis) % 3] = red[i][k];
        b[(k + axis) % 3] = red[i + 1][k];
      }
      segments.push_back({a, b, colour});
    }
  }
  Matrix axes{};
  for (int i = 0; i < 3; ++i) axes[i][i] = sllFromInt(20);
  axes[3][3] = SLL_ONE;
  axes[0][3] = sllFromInt(-10);
  axes[1][3] = sllFromInt(-10);
  axes[2][3] = sllFromInt(-60 - kEyeZ);
  const Matrix qa = product(p, axes);
  const auto window = [](const Matrix& q, const std::array<float, 3>& v) {
    Row clip{};
    for (int i = 0; i < 4; ++i) {
      clip[i] =
          row_times(q[i], sllFromFloat(v[0]), sllFromFloat(v[1]), sllFromFloat(v[2]), SLL_ONE);
    }
    return to_window(clip);
  };
  for (const Segment& s : segments) {
    raster_model::line(&model, window(qa, s.from), window(qa, s.to), true, false,
                       debug_pixel(s.colour));
  }

  // A box, a line and a point under the camera's view.
  scene->DrawBox({2, 0, -5}, {1, 0, 0}, {0, 1.5f, 0}, {0, 0, 0.5f}, 0x00FFFF, 2);
  scene->DrawLine({-3, 3, -2}, {3, -2, -8}, 0xFF00FF, 3);
  scene->DrawPoint({0, 3, -1}, 0x0080FF, 40);
  const Matrix q = product(p, view(0, 0, 0));
  for (int from = 0; from < 8; ++from) {
    for (int bit = 0; bit < 3; ++bit) {
      const int to = from | (1 << bit);
      if (to == from) continue;
      const auto corner = [](int n) {
        return std::array<float, 3>{2.0f + ((n & 1) ? 1.0f : -1.0f), (n & 2) ? 1.5f : -1.5f,
                                    -5.0f + ((n & 4) ? 0.5f : -0.5f)};
      };
      raster_model::line(&model, window(q, corner(from)), window(q, corner(to)), true, false,
                         debug_pixel(0x00FFFF));
    }
  }
  raster_model::line(&model, window(q, {-3, 3, -2}), window(q, {3, -2, -8}), true, false,
                     debug_pixel(0xFF00FF));
  const RasterPoint point = window(q, {0, 3, -1});
  raster_model::put(&model, point.x, point.y, point.z, debug_pixel(0x0080FF));

  const Image got = Picture("debug-drawing");
  EXPECT_EQ(got.pixels, model.pixels);
  EXPECT_EQ(got.depth, model.depth);
  for (uint32_t colour : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0xFF00FFu, 0x0080FFu}) {
    EXPECT_GT(std::count(got.pixels.begin(), got.pixels.end(), debug_pixel(colour)), 0) << colour;
  }
}

TEST_F(ScenePicture, WireSphereFillsItsOutlineAndNoMore) {
  // A sphere of radius 1.5 on the line of sight, 15 units from the eye: its outline is the
  // circle of angular radius asin(0.1) about the picture's centre. Its loops are chords of the
  // sphere, so every pixel lies within the outline (with a pixel of slack), and the corners of
  // the loops lie on it, so the drawing reaches it.
  BeginFrame();
  scene->DrawDebugSphere({0, 0, -5}, 1.5f, 0x808080, 1);
  const Image got = Picture("wire-sphere");
  const double focal = (kH - 0.5) / 2 / std::tan(kFov * M_PI / 360.0);
  const double outline = focal * std::tan(std::asin(0.1));
  double farthest = 0;
  int64_t drawn = 0;
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const uint16_t px = got.pixels[y * kW + x];
      if (px == 0) continue;
      ++drawn;
      EXPECT_EQ(px, debug_pixel(0x808080)) << x << ", " << y;
      farthest = std::max(farthest, std::hypot(x - (kW - 0.5) / 2, y - (kH - 0.5) / 2));
    }
  }
  EXPECT_LE(farthest, outline + 1.5);
  EXPECT_GE(farthest, outline - 1.5);
  // Eighty loops of three chords: far more pixels than one ring round the outline.
  EXPECT_GT(drawn, static_cast<int64_t>(4 * outline * M_PI));
}

TEST_F(ScenePicture, TheCullKeepsWhatTheGlDrawsAtEveryAngle) {
  // A small cube swung round a pivot by a level-0 rotation of a huge angle (where the GL's
  // fixed-point angle wraps): drawn by the scene, it must cover what the same triangles cover
  // when handed to the GL directly under the same transform.
  scene->BuildCube(13, 1.0f);
  const GrowArray<MeshVertex>& triangles = Mesh(13).frames[0].render_vertices;
  BeginFrame();
  const auto covered = [&](const std::function<void()>& draw) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    return Covered(pipeline_test::surface_image(c->zb));
  };
  std::mt19937 random(94);
  std::uniform_real_distribution<float> huge(6e8f, 2.2e9f), unit(-1.0f, 1.0f);
  int visible = 0, hidden = 0;
  for (int n = 0; n < 1000; ++n) {
    const float angle = (n % 2 != 0 ? -1.0f : 1.0f) * (n < 990 ? huge(random) : 1e10f * n);
    const float ax = n % 3 == 0 ? 0.0f : unit(random), ay = 1.0f,
                az = n % 3 == 0 ? 0.0f : unit(random);
    scene->Translate(2 * unit(random), 2 * unit(random), -4);
    scene->Rotate(angle, ax, ay, az);
    scene->PushTransform();
    scene->Translate(11, 0, 0);
    const int64_t by_scene = covered([&] { scene->DrawObject(13, 0, 0, 0, 0); });
    const int64_t by_gl = covered([&] {
      scene->ApplyTransformStack();
      glBegin(GL_TRIANGLES);
      for (int32_t i = 0; i < triangles.used; ++i) {
        const Float3& p = triangles[i].position;
        glVertex3f(p.x, p.y, p.z);
      }
      glEnd();
    });
    scene->PopTransform();
    EXPECT_EQ(by_scene, by_gl) << "angle " << angle << " about " << ax << ", " << ay << ", " << az;
    (by_gl > 0 ? visible : hidden) += 1;
  }
  // Both roads are taken often.
  EXPECT_GT(visible, 200);
  EXPECT_GT(hidden, 200);
}

TEST_F(ScenePicture, ALowerViewRectangleIsDrawnWhereItLiesAndPickedThere) {
  // The view rectangle 160 x 80 at (40, 140), y from the top; a square far larger than the view
  // fills it.
  renderer->view_x = 40;
  renderer->view_y = 140;
  renderer->view_width = 160;
  renderer->view_height = 80;
  scene->StartObject(15, 0);
  for (const auto& [x, y] :
       {std::pair{-50, -50}, {50, -50}, {50, 50}, {-50, -50}, {50, 50}, {-50, 50}}) {
    scene->AddVertex(static_cast<float>(x), static_cast<float>(y), 0, 0, 0, 0xFFFFFF);
  }
  scene->EndObject();
  BeginFrame();
  scene->DrawObject(15, 0, 0, 0, 0);
  const Image got = Picture("lower-view");
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const bool in_view = x >= 40 && x < 200 && y >= 140 && y < 220;
      ASSERT_EQ(got.depth[y * kW + x] != 0, in_view) << x << ", " << y;
    }
  }

  // Picking finds a point where it is drawn.
  OpenGLRainbows* const saved = renderer_2d;
  renderer_2d = renderer.get();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene->DrawPoint({1.5f, -1, 2}, 0xFFFFFF, 1);
  float wx = 0, wy = 0, depth = 0;
  ASSERT_TRUE(project_world_point(1.5f, -1, 2, &wx, &wy, &depth));
  renderer_2d = saved;
  const Image point = Picture("lower-view-point");
  int64_t lit = 0;
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      if (point.depth[y * kW + x] == 0) continue;
      ++lit;
      EXPECT_NEAR(x + 0.5, wx, 1.0) << y;
      EXPECT_NEAR(y + 0.5, wy, 1.0) << x;
    }
  }
  EXPECT_EQ(lit, 1);
}

}  // namespace

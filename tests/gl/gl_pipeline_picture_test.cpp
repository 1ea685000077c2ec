// Whole pictures through the vertex pipeline on the host model's display: a textured and a lit,
// smooth-shaded mesh, each pierced by a flat square so that the depth test decides what shows,
// with back faces culled, drawn through the GL entry points
// into the display's back buffer, shown by a flip and compared with an independent model of the
// pipeline written here. The model follows the fixed-point transform and window mapping exactly
// and fills with the rasteriser model, so the textured picture and both depth buffers must match
// to the bit; it lights in double precision, so lit colours may differ by the bounds stated
// below. Shown frames and expected pictures are saved as PNG in the build folder.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/gp2x_display.h"
#include "gl/gl_context.h"
#include "runtime/core/int128.h"
#include "tests/gl/gl_test_support.h"
#include "tests/gl/pipeline_model.h"
#include "tests/gl/raster_model.h"
#include "tests/support/captured_output.h"
#include "tests/support/host_display.h"

namespace {

using pipeline_model::channel;
using pipeline_model::row_times;
using pipeline_model::to_window;
using raster_model::Image;

constexpr int32_t kW = 320;
constexpr int32_t kH = 240;
// Grid of (kGrid + 1)^2 vertices, 2 kGrid^2 triangles.
constexpr int kGrid = 24;

// A 4 x 4 matrix, row-major, in double.
struct Mat {
  double m[4][4];
};

Mat multiply(const Mat& a, const Mat& b) {
  Mat r{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    }
  }
  return r;
}

Mat identity() {
  Mat r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
  return r;
}

// The modelview of the scene: tilted back about x, turned about z, pushed away from the eye.
Mat modelview() {
  const double ax = -50 * M_PI / 180, az = 25 * M_PI / 180;
  Mat rx = identity(), rz = identity(), t = identity();
  rx.m[1][1] = std::cos(ax), rx.m[1][2] = -std::sin(ax);
  rx.m[2][1] = std::sin(ax), rx.m[2][2] = std::cos(ax);
  rz.m[0][0] = std::cos(az), rz.m[0][1] = -std::sin(az);
  rz.m[1][0] = std::sin(az), rz.m[1][1] = std::cos(az);
  t.m[1][3] = 0.2;
  t.m[2][3] = -3.4;
  return multiply(t, multiply(rz, rx));
}

// A frustum of 4:3, near 1, far 10.
Mat projection() {
  const double l = -0.5, r = 0.5, b = -0.375, t = 0.375, n = 1, f = 10;
  Mat p{};
  p.m[0][0] = 2 * n / (r - l);
  p.m[0][2] = (r + l) / (r - l);
  p.m[1][1] = 2 * n / (t - b);
  p.m[1][2] = (t + b) / (t - b);
  p.m[2][2] = -(f + n) / (f - n);
  p.m[2][3] = -2 * f * n / (f - n);
  p.m[3][2] = -1;
  return p;
}

// The matrix as the floats glLoadMatrixf takes (column order).
std::array<float, 16> columns(const Mat& m) {
  std::array<float, 16> out{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) out[4 * c + r] = static_cast<float>(m.m[r][c]);
  }
  return out;
}

// The matrix as the renderer holds it after glLoadMatrixf.
using Fixed = pipeline_model::Matrix;
Fixed fixed(const Mat& m) {
  Fixed out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[r][c] = sllFromFloat(static_cast<float>(m.m[r][c]));
  }
  return out;
}

// One mesh vertex as the program gives it.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float s, t;
  float r, g, b;
};

// A wavy sheet over [-1, 1]^2, z = 0.2 sin(3x) cos(2y), with its unit normals, texture
// coordinates over the sheet and a colour that varies across it.
std::vector<MeshVertex> sheet() {
  std::vector<MeshVertex> v;
  for (int j = 0; j <= kGrid; ++j) {
    for (int i = 0; i <= kGrid; ++i) {
      const double x = -1 + 2.0 * i / kGrid, y = -1 + 2.0 * j / kGrid;
      const double z = 0.2 * std::sin(3 * x) * std::cos(2 * y);
      const double dzdx = 0.6 * std::cos(3 * x) * std::cos(2 * y);
      const double dzdy = -0.4 * std::sin(3 * x) * std::sin(2 * y);
      const double len = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1);
      v.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                   static_cast<float>(-dzdx / len), static_cast<float>(-dzdy / len),
                   static_cast<float>(1 / len), static_cast<float>(i) / kGrid,
                   static_cast<float>(j) / kGrid, static_cast<float>(0.3 + 0.7 * i / kGrid),
                   static_cast<float>(0.9 - 0.5 * j / kGrid), 0.4f});
    }
  }
  return v;
}

int index(int i, int j) { return j * (kGrid + 1) + i; }

// A flat square at z = 0.02 through the middle of the sheet, anticlockwise like the sheet's
// triangles: the sheet's waves rise in front of it and sink behind it, so what shows of either
// is decided by the depth test. Normal +z, a light grey.
std::vector<MeshVertex> square() {
  const float corners[4][2] = {{-0.7f, -1.1f}, {0.7f, -1.1f}, {0.7f, 0.5f}, {-0.7f, 0.5f}};
  std::vector<MeshVertex> v;
  for (const auto& k : corners) v.push_back({k[0], k[1], 0.02f, 0, 0, 1, 0, 0, 0.7f, 0.7f, 0.7f});
  return v;
}

// The square's triangles as GL_QUADS hands them over.
const std::vector<std::array<int, 3>> kSquareTriangles = {{0, 1, 2}, {0, 2, 3}};

// ---- The model ----

// The triangles that survive culling of back faces (anticlockwise in the GL sense is front,
// which is a negative area with window y downwards), filled in order.
void fill_front_faces(Image* image, raster_model::Fill kind, const std::vector<RasterPoint>& points,
                      const std::vector<std::array<int, 3>>& triangles, const uint16_t* texture) {
  for (const auto& t : triangles) {
    const RasterPoint &a = points[t[0]], &b = points[t[1]], &c = points[t[2]];
    const int64_t area =
        (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{c.x} - a.x) * (int64_t{b.y} - a.y);
    if (area < 0) raster_model::fill(image, kind, {a, b, c}, texture);
  }
}

// Pixels drawn at all (depth above the cleared 0).
int64_t drawn(const Image& image) {
  int64_t n = 0;
  for (uint16_t d : image.depth) n += d != 0;
  return n;
}

// The scene itself must make the depth test decide: of the pixels the square covers on its
// own, a good part shows it and a good part shows the sheet in front of it.
void expect_square_partly_hidden(const Image& scene, const Image& square_alone) {
  int64_t covered = 0, shown = 0;
  for (size_t i = 0; i < scene.depth.size(); ++i) {
    if (square_alone.depth[i] == 0) continue;
    ++covered;
    shown += scene.depth[i] == square_alone.depth[i] && scene.pixels[i] == square_alone.pixels[i];
  }
  EXPECT_GT(covered, kW * kH / 10);
  EXPECT_GT(shown, covered / 5);
  EXPECT_LT(shown, covered * 4 / 5);
}

// ---- The test ----

class GLPipelinePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_host_model_instant_vsync();
    capture_stdout();
    display.Open(0, kW, kH, 0);
    captured_stdout();
    c = gl_current_context;
    ASSERT_NE(c, nullptr);
    const std::array<float, 16> p = columns(projection());
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(p.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The model starts from the cleared picture, depth 0.
    model = Image(kW, kH, 0, 0);
    for (int i = 0; i < kW * kH; ++i) model.pixels[i] = display.back_buffer()[i];
  }
  void TearDown() override {
    display.Close();
    UpperClose();
  }

  // Shows the frame and returns it as the display shows it, with the depth buffer it was drawn
  // with (the flip makes the next frame's surface current).
  Image shown(const std::string& name) {
    Image frame(kW, kH, 0, 0);
    for (int i = 0; i < kW * kH; ++i) frame.depth[i] = c->zb->depth[i];
    display.Flip();
    EXPECT_TRUE(host_model_shown_frame(frame.pixels.data()));
    gl_test::save_picture("mesh-" + name, frame.pixels.data(), kW, kH, kW);
    gl_test::save_picture("mesh-" + name + "-expected", model.pixels.data(), kW, kH, kW);
    return frame;
  }

  GLContext* c = nullptr;
  Image model{1, 1, 0, 0};
};

TEST_F(GLPipelinePicture, TexturedMeshEqualsTheModel) {
  // A 256 x 256 texture of checks with a gradient, stored texel for texel.
  std::vector<uint8_t> rgb(256 * 256 * 3);
  std::vector<uint16_t> texels(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const bool check = ((x / 32) + (y / 32)) % 2 == 0;
      const uint8_t r = check ? 240 : static_cast<uint8_t>(x);
      const uint8_t g = check ? 200 : 40;
      const uint8_t b = check ? static_cast<uint8_t>(y) : 90;
      uint8_t* px = &rgb[(y * 256 + x) * 3];
      px[0] = r, px[1] = g, px[2] = b;
      texels[y * 256 + x] = static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
    }
  }
  glBindTexture(GL_TEXTURE_2D, 3);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glEnable(GL_TEXTURE_2D);
  const Mat mv = modelview();
  const std::array<float, 16> m = columns(mv);
  glLoadMatrixf(m.data());

  const std::vector<MeshVertex> mesh = sheet();
  std::vector<std::array<int, 3>> triangles;
  for (int j = 0; j < kGrid; ++j) {
    for (int i = 0; i < kGrid; ++i) {
      triangles.push_back({index(i, j), index(i + 1, j), index(i + 1, j + 1)});
      triangles.push_back({index(i, j), index(i + 1, j + 1), index(i, j + 1)});
    }
  }
  glBegin(GL_TRIANGLES);
  for (const auto& t : triangles) {
    for (int k : t) {
      glTexCoord2f(mesh[k].s, mesh[k].t);
      glVertex3f(mesh[k].x, mesh[k].y, mesh[k].z);
    }
  }
  glEnd();
  // The square, untextured and flat.
  const std::vector<MeshVertex> flat = square();
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_FLAT);
  glColor3f(flat[0].r, flat[0].g, flat[0].b);
  glBegin(GL_QUADS);
  for (const MeshVertex& v : flat) glVertex3f(v.x, v.y, v.z);
  glEnd();

  // The model: one combined matrix, then the window mapping and the texture coordinates.
  const Fixed pm = pipeline_model::product(fixed(projection()), fixed(mv));
  auto window = [&](const MeshVertex& v) {
    const sll x = sllFromFloat(v.x), y = sllFromFloat(v.y), z = sllFromFloat(v.z);
    std::array<sll, 4> clip{};
    for (int i = 0; i < 4; ++i) clip[i] = row_times(pm[i], x, y, z, SLL_ONE);
    return to_window(clip);
  };
  std::vector<RasterPoint> points;
  for (const MeshVertex& v : mesh) {
    RasterPoint p = window(v);
    p.s = 8192 + (Int128(sllFromFloat(v.s)) * 4177920 >> 32).low64();
    p.t = 2097152 + (Int128(sllFromFloat(v.t)) * 1069547520 >> 32).low64();
    p.r = p.g = p.b = 0xFFFF;
    points.push_back(p);
  }
  // Unlit, the square's corners take the current colour's rasteriser components.
  std::vector<RasterPoint> corners;
  for (const MeshVertex& v : flat) {
    RasterPoint p = window(v);
    p.r = static_cast<int32_t>(v.r * 63488.0f + 1024.0f);
    p.g = static_cast<int32_t>(v.g * 64512.0f + 512.0f);
    p.b = static_cast<int32_t>(v.b * 63488.0f + 1024.0f);
    corners.push_back(p);
  }
  Image square_alone = model;
  fill_front_faces(&square_alone, raster_model::Fill::kFlat, corners, kSquareTriangles, nullptr);
  fill_front_faces(&model, raster_model::Fill::kPerspective, points, triangles, texels.data());
  fill_front_faces(&model, raster_model::Fill::kFlat, corners, kSquareTriangles, nullptr);

  const Image got = shown("textured");
  EXPECT_EQ(got.pixels, model.pixels);
  EXPECT_EQ(got.depth, model.depth);
  EXPECT_GT(drawn(model), kW * kH / 4);
  expect_square_partly_hidden(model, square_alone);
}

// The lights of the lit scene, in eye coordinates.
constexpr double kLight0Direction[3] = {1, 1, 2};
constexpr double kLight0Diffuse[3] = {0.8, 0.8, 0.8};
constexpr double kLight1Position[3] = {2, 1, 0};
constexpr double kLight1Diffuse[3] = {0.6, 0.4, 0.2};
constexpr double kModelAmbient = 0.2;

// The lit colour of a vertex in double: ambient of the light model plus the diffuse terms of
// a directional and a positional light, material ambient and diffuse from the colour.
std::array<double, 3> lit_color(const double eye[3], const double normal[3],
                                const double color[3]) {
  double d0[3], d1[3];
  const double l0 = std::sqrt(kLight0Direction[0] * kLight0Direction[0] +
                              kLight0Direction[1] * kLight0Direction[1] +
                              kLight0Direction[2] * kLight0Direction[2]);
  for (int i = 0; i < 3; ++i) d0[i] = kLight0Direction[i] / l0, d1[i] = kLight1Position[i] - eye[i];
  const double l1 = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
  for (double& x : d1) x /= l1;
  const double dot0 = normal[0] * d0[0] + normal[1] * d0[1] + normal[2] * d0[2];
  const double dot1 = normal[0] * d1[0] + normal[1] * d1[1] + normal[2] * d1[2];
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) {
    double v = color[i] * kModelAmbient;
    if (dot0 > 0) v += dot0 * kLight0Diffuse[i] * color[i];
    if (dot1 > 0) v += dot1 * kLight1Diffuse[i] * color[i];
    out[i] = v < 0 ? 0 : v > 1 ? 1 : v;
  }
  return out;
}

TEST_F(GLPipelinePicture, LitSmoothMeshMatchesTheModelWithinOneLevel) {
  const float light0[4] = {static_cast<float>(kLight0Direction[0]),
                           static_cast<float>(kLight0Direction[1]),
                           static_cast<float>(kLight0Direction[2]), 0.0f};
  const float diffuse0[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  const float light1[4] = {2.0f, 1.0f, 0.0f, 1.0f};
  const float diffuse1[4] = {0.6f, 0.4f, 0.2f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, light0);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
  glLightfv(GL_LIGHT1, GL_POSITION, light1);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT1);
  glEnable(GL_LIGHTING);
  glEnable(GL_NORMALIZE);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);
  const Mat mv = modelview();
  const std::array<float, 16> m = columns(mv);
  glLoadMatrixf(m.data());

  // Rows as triangle strips: top vertex, bottom vertex, left to right.
  const std::vector<MeshVertex> mesh = sheet();
  std::vector<std::vector<int>> strips;
  for (int j = 0; j < kGrid; ++j) {
    std::vector<int> strip;
    for (int i = 0; i <= kGrid; ++i) {
      strip.push_back(index(i, j + 1));
      strip.push_back(index(i, j));
    }
    strips.push_back(strip);
  }
  for (const std::vector<int>& strip : strips) {
    glBegin(GL_TRIANGLE_STRIP);
    for (int k : strip) {
      glColor3f(mesh[k].r, mesh[k].g, mesh[k].b);
      glNormal3f(mesh[k].nx, mesh[k].ny, mesh[k].nz);
      glVertex3f(mesh[k].x, mesh[k].y, mesh[k].z);
    }
    glEnd();
  }
  const std::vector<MeshVertex> flat = square();
  glBegin(GL_QUADS);
  for (const MeshVertex& v : flat) {
    glColor3f(v.r, v.g, v.b);
    glNormal3f(v.nx, v.ny, v.nz);
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();

  // The model: eye and clip coordinates through the two matrices, the colour in double.
  const Fixed q = fixed(mv), p = fixed(projection());
  auto lit_point = [&](const MeshVertex& v) {
    const sll x = sllFromFloat(v.x), y = sllFromFloat(v.y), z = sllFromFloat(v.z);
    std::array<sll, 4> eye{}, clip{};
    for (int i = 0; i < 4; ++i) eye[i] = row_times(q[i], x, y, z, SLL_ONE);
    for (int i = 0; i < 4; ++i) clip[i] = row_times(p[i], eye[0], eye[1], eye[2], eye[3]);
    RasterPoint r = to_window(clip);
    double e[3], n[3];
    const double object_normal[3] = {v.nx, v.ny, v.nz};
    const double object_pos[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
      e[i] = mv.m[i][3];
      n[i] = 0;
      for (int k = 0; k < 3; ++k) {
        e[i] += mv.m[i][k] * object_pos[k];
        n[i] += mv.m[i][k] * object_normal[k];  // a rotation: its own inverse transpose
      }
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& k : n) k /= length;
    const double color[3] = {v.r, v.g, v.b};
    const std::array<double, 3> lit = lit_color(e, n, color);
    r.r = 1024 + static_cast<int32_t>(std::floor(lit[0] * 63488));
    r.g = 512 + static_cast<int32_t>(std::floor(lit[1] * 64512));
    r.b = 1024 + static_cast<int32_t>(std::floor(lit[2] * 63488));
    return r;
  };
  std::vector<RasterPoint> points, corners;
  for (const MeshVertex& v : mesh) points.push_back(lit_point(v));
  for (const MeshVertex& v : flat) corners.push_back(lit_point(v));
  // A strip's triangles: its three slots form a ring; at an even vertex count the triangle is
  // taken from the last slot down, which keeps the facing.
  std::vector<std::array<int, 3>> triangles;
  for (const std::vector<int>& strip : strips) {
    int slot[3] = {};
    for (size_t k = 0; k < strip.size(); ++k) {
      slot[k % 3] = strip[k];
      if (k < 2) continue;
      if ((k + 1) % 2 == 0) {
        triangles.push_back({slot[2], slot[1], slot[0]});
      } else {
        triangles.push_back({slot[0], slot[1], slot[2]});
      }
    }
  }
  Image square_alone = model;
  fill_front_faces(&square_alone, raster_model::Fill::kSmooth, corners, kSquareTriangles, nullptr);
  fill_front_faces(&model, raster_model::Fill::kSmooth, points, triangles, nullptr);
  fill_front_faces(&model, raster_model::Fill::kSmooth, corners, kSquareTriangles, nullptr);

  const Image got = shown("lit");
  // Coverage and depth are exact.
  EXPECT_EQ(got.depth, model.depth);
  // Colours: no channel more than one level away; at most 2% of the pixels off at all.
  int64_t off = 0, worst = 0;
  for (int i = 0; i < kW * kH; ++i) {
    if (got.pixels[i] == model.pixels[i]) continue;
    ++off;
    for (int k = 0; k < 3; ++k) {
      worst = std::max<int64_t>(worst,
                                std::abs(channel(got.pixels[i], k) - channel(model.pixels[i], k)));
    }
  }
  EXPECT_LE(worst, 1);
  EXPECT_LE(off, kW * kH / 50);
  EXPECT_GT(drawn(model), kW * kH / 4);
  expect_square_partly_hidden(model, square_alone);
}

}  // namespace

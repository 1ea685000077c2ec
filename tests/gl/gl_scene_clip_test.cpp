// What an ordinary 3D game draws, clipped by several planes at once: a ground of a few large
// quads seen from a camera close above it, against an exact model of what the ground covers, and
// fans and spheres across the borders, whose triangles share cut edges and must meet without
// pinholes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/gl/gl_test_support.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr double kPi = 3.14159265358979323846;
// w of the clip-code test is widened by this factor: vertices that little beyond a plane are
// drawn as they are.
constexpr double kClipTolerance = 1.0 + 42949.0 / 4294967296.0;

// Whether a point of the window is covered: surely, surely not, or either way (its depth lies
// between a clip plane and the clip codes' tolerance beyond it).
enum class Cover { kOut, kIn, kEither };

// A camera `height` above a ground of 2 x 2 square quads of side `quad` (their corner 0.8666 and
// 0.572 quads from the point below the camera), turned by `yaw` degrees about the vertical and
// looking `pitch` degrees down, through glFrustum(-0.62, 0.62, -0.465, 0.465, near, far).
struct Ground {
  const char* name;
  double height, quad, near, far, pitch;
  double yaw = 0;

  static constexpr double kRight = 0.62, kTop = 0.465;

  // The corners of the grid, each one float wherever it is used.
  float grid_x(int i) const { return static_cast<float>((i - 0.8666) * quad); }
  float grid_z(int j) const { return static_cast<float>((j - 0.572) * quad); }

  void draw() const {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-kRight, kRight, -kTop, kTop, near, far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(static_cast<float>(pitch), 1, 0, 0);
    glRotatef(static_cast<float>(yaw), 0, 1, 0);
    glTranslatef(0, static_cast<float>(-height), 0);
    glBegin(GL_QUADS);
    for (int i = 0; i < 2; i++) {
      for (int j = 0; j < 2; j++) {
        glVertex3f(grid_x(i), 0, grid_z(j));
        glVertex3f(grid_x(i), 0, grid_z(j + 1));
        glVertex3f(grid_x(i + 1), 0, grid_z(j + 1));
        glVertex3f(grid_x(i + 1), 0, grid_z(j));
      }
    }
    glEnd();
  }
};

// The exact coverage of the ground at points of the window as the renderer maps it (x of a
// normalised device coordinate at (ndc + 1) (width - 0.5) / 2, y turned down): the eye ray
// through the point meets the ground within the quads, at an eye depth between the near and the
// far plane.
class GroundView {
 public:
  explicit GroundView(const Ground& g)
      : g_(g),
        cos_pitch_(std::cos(g.pitch * kPi / 180)),
        sin_pitch_(std::sin(g.pitch * kPi / 180)),
        cos_yaw_(std::cos(g.yaw * kPi / 180)),
        sin_yaw_(std::sin(g.yaw * kPi / 180)) {
    // The eye depths where the clip codes' z tests change (z_clip = (f + n) / (f - n) d -
    // 2 f n / (f - n), w_clip = d): the near and far plane widened by the tolerance.
    const double f = g.far, n = g.near;
    near_tolerated_ = 2 * f * n / ((f + n) + kClipTolerance * (f - n));
    const double beyond = (f + n) - kClipTolerance * (f - n);
    far_tolerated_ = beyond > 0 ? 2 * f * n / beyond : HUGE_VAL;
  }

  Cover at(double wx, double wy) const {
    const double nx = wx * 2 / (kWidth - 0.5) - 1, ny = 1 - wy * 2 / (kHeight - 0.5);
    // The ray at eye depth 1, turned back by the pitch (about x), then by the yaw (about y).
    const double ex = nx * Ground::kRight / g_.near, ey = ny * Ground::kTop / g_.near, ez = -1;
    const double py = cos_pitch_ * ey + sin_pitch_ * ez;
    const double pz = -sin_pitch_ * ey + cos_pitch_ * ez;
    const double dx = cos_yaw_ * ex - sin_yaw_ * pz, dz = sin_yaw_ * ex + cos_yaw_ * pz;
    if (py >= 0) return Cover::kOut;
    const double depth = g_.height / -py;
    const double x = depth * dx, z = depth * dz;
    if (x < g_.grid_x(0) || x > g_.grid_x(2) || z < g_.grid_z(0) || z > g_.grid_z(2)) {
      return Cover::kOut;
    }
    if (depth < near_tolerated_ || depth > far_tolerated_) return Cover::kOut;
    if (depth < g_.near || depth > g_.far) return Cover::kEither;
    return Cover::kIn;
  }

 private:
  const Ground& g_;
  double cos_pitch_, sin_pitch_, cos_yaw_, sin_yaw_;
  double near_tolerated_, far_tolerated_;
};

struct Coverage {
  int64_t missing = 0, extra = 0, covered = 0;
};

// The grounds are drawn in the context's own current colour, white, as a program that never
// sets one draws: no pixel of them may come out black.
class GLSceneClip : public gl_test::PictureTargetTest {
 protected:
  GLSceneClip() : PictureTargetTest(kWidth, kHeight, 0) {}

  bool drawn(int32_t x, int32_t y) const {
    return picture.pixels[static_cast<size_t>(y) * kWidth + x] != 0;
  }

  // The picture against the ground's exact coverage, to a pixel at its edges: a pixel counts
  // where the coverage at its centre and at the eight points a pixel away around it agree (the
  // ground's outline on the screen is convex, so no edge then passes within a pixel of it).
  Coverage compare(const Ground& g) const {
    const GroundView view(g);
    // The coverage at every pixel centre and one pixel beyond the surface.
    constexpr int32_t kRow = kWidth + 2;
    std::vector<Cover> at(static_cast<size_t>(kRow) * (kHeight + 2));
    for (int32_t y = -1; y <= kHeight; ++y) {
      for (int32_t x = -1; x <= kWidth; ++x) at[(y + 1) * kRow + x + 1] = view.at(x, y);
    }
    Coverage c;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const Cover centre = at[(y + 1) * kRow + x + 1];
        bool sure = centre != Cover::kEither;
        for (int32_t dy = 0; dy <= 2 && sure; ++dy) {
          for (int32_t dx = 0; dx <= 2; ++dx) sure &= at[(y + dy) * kRow + x + dx] == centre;
        }
        const bool in = centre == Cover::kIn;
        c.covered += in;
        if (sure && in != drawn(x, y)) (in ? c.missing : c.extra) += 1;
      }
    }
    return c;
  }
};

TEST_F(GLSceneClip, AGroundFromCloseAboveCoversWhatItsShapeCovers) {
  // Edges from behind the eye to far ahead are cut near w = 0 first and by the near and far
  // planes after; each scene turns through 24 yaws.
  // clang-format off
  const Ground grounds[] = {
      // name, camera height, quad side, near, far, pitch.
      {"quads of 1222", 1.1, 1222, 0.78, 564, 8},
      {"quads of 300", 1.1, 300, 0.78, 564, 8},
      {"quads of 100", 1.1, 100, 0.78, 564, 8},
      {"quads of 5000, near 0.1", 1.1, 5000, 0.1, 564, 8},
      {"quads of 31143, far 123", 0.419, 31143, 0.597, 123.5, 4.93},
      {"quads of 22545, steep", 5.79, 22545, 0.186, 10.8, 27.2},
      {"quads of 16319, far 728", 1.80, 16319, 0.161, 727.6, 4.63},
  };
  // clang-format on
  int failures = 0;
  for (const Ground& ground : grounds) {
    int64_t covered = 0;
    for (int32_t yaw = 3; yaw < 360; yaw += 15) {
      Ground g = ground;
      g.yaw = yaw;
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      g.draw();
      const Coverage got = compare(g);
      covered += got.covered;
      const std::string name =
          "ground-" + std::to_string(&ground - grounds) + "-yaw-" + std::to_string(yaw);
      const bool wrong = got.missing != 0 || got.extra != 0;
      if (yaw == 3 || (wrong && ++failures <= 4)) {
        gl_test::save_picture(name, picture.pixels.data(), kWidth, kHeight, kWidth);
      }
      EXPECT_EQ(got.missing, 0) << ground.name << ", yaw " << yaw << " (" << name << ".png)";
      EXPECT_EQ(got.extra, 0) << ground.name << ", yaw " << yaw << " (" << name << ".png)";
    }
    // The ground fills much of every view.
    EXPECT_GT(covered, 24 * 20000) << ground.name;
  }
}

// Rows and columns whose drawn pixels do not form one run: the gaps inside a convex shape.
int64_t gaps_in(const std::vector<uint16_t>& pixels) {
  int64_t gaps = 0;
  auto count = [&](int32_t lines, int32_t length, auto&& pixel) {
    for (int32_t i = 0; i < lines; ++i) {
      int32_t first = -1, last = -1, drawn = 0;
      for (int32_t k = 0; k < length; ++k) {
        if (pixel(i, k) == 0) continue;
        if (first < 0) first = k;
        last = k;
        ++drawn;
      }
      if (drawn != 0) gaps += last - first + 1 - drawn;
    }
  };
  count(kHeight, kWidth, [&](int32_t y, int32_t x) { return pixels[y * kWidth + x]; });
  count(kWidth, kHeight, [&](int32_t x, int32_t y) { return pixels[y * kWidth + x]; });
  return gaps;
}

TEST_F(GLSceneClip, TrianglesSharingACutEdgeMeetWithoutPinholes) {
  // Near 0.02, far 1e6: fans from a far centre to a ring across the left border, whose
  // neighbouring triangles run along their shared edge in opposite directions, and spheres across
  // the borders and the near plane. Each shape is convex on the screen, so every row and column
  // of it is one run of pixels.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.016, 0.016, -0.012, 0.012, 0.02, 1e6);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  std::mt19937 random(9);
  std::uniform_real_distribution<double> unit(0, 1);
  int64_t fan_gaps = 0, sphere_gaps = 0;
  // The picture's gaps added to the shape's; its first picture with gaps saved.
  auto add_gaps = [&](const char* shape, int i, int64_t* total) {
    const int64_t gaps = gaps_in(picture.pixels);
    if (gaps != 0 && *total == 0) {
      gl_test::save_picture(std::string("pinholes-") + shape + "-" + std::to_string(i),
                            picture.pixels.data(), kWidth, kHeight, kWidth);
    }
    *total += gaps;
  };
  for (int i = 0; i < 80; ++i) {
    // The centre on the screen at 5e4 to 1.5e5, the ring at 1 to 10 (x and y in normalised
    // device coordinates times the depth).
    const double far = 1e5 * (0.5 + unit(random));
    const double fx = 0.6 * unit(random) - 0.3, fy = 0.6 * unit(random) - 0.3;
    const double ring = 1 + 9 * unit(random);
    const double rx = 0.6 * unit(random) - 1.3, ry = 0.4 * unit(random) - 0.2;
    const double radius = 0.3 + 0.5 * unit(random);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(static_cast<float>(fx * 0.8 * far), static_cast<float>(fy * 0.6 * far),
               static_cast<float>(-far));
    for (int k = 0; k <= 12; ++k) {
      const double a = 2 * kPi * k / 12;
      glVertex3f(static_cast<float>((rx + radius * std::cos(a)) * 0.8 * ring),
                 static_cast<float>((ry + radius * std::sin(a)) * 0.6 * ring),
                 static_cast<float>(-ring));
    }
    glEnd();
    add_gaps("fan", i, &fan_gaps);
  }
  constexpr int kRings = 12, kSegments = 16;
  for (int i = 0; i < 150; ++i) {
    // Centred on the border ellipse at depth 3 to 30, of radius 0.3 to 1.8 times its depth.
    const double depth = std::pow(10, unit(random) + 0.5);
    const double radius = depth * 0.3 * (1 + 5 * unit(random));
    const double a = 2 * kPi * unit(random);
    const double cx = std::cos(a) * 0.8 * depth, cy = std::sin(a) * 0.6 * depth;
    std::vector<float> points;
    for (int r = 0; r <= kRings; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        const double theta = kPi * r / kRings, phi = 2 * kPi * s / kSegments;
        points.push_back(static_cast<float>(cx + radius * std::sin(theta) * std::cos(phi)));
        points.push_back(static_cast<float>(cy + radius * std::cos(theta)));
        points.push_back(static_cast<float>(-depth + radius * std::sin(theta) * std::sin(phi)));
      }
    }
    auto point = [&](int r, int s) { return &points[3 * (r * kSegments + s % kSegments)]; };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    for (int r = 0; r < kRings; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        for (const float* p : {point(r, s), point(r + 1, s), point(r + 1, s + 1), point(r, s),
                               point(r + 1, s + 1), point(r, s + 1)}) {
          glVertex3fv(p);
        }
      }
    }
    glEnd();
    add_gaps("sphere", i, &sphere_gaps);
  }
  gl_test::save_picture("pinholes-last-sphere", picture.pixels.data(), kWidth, kHeight, kWidth);
  EXPECT_EQ(fan_gaps, 0);
  EXPECT_EQ(sphere_gaps, 0);
}

}  // namespace

// Picking through the GL's matrices and viewport: projections checked against the same
// transform written here in double, round trips from world to window and back, a viewport
// below the full height, and the failures (zero clip w, a singular matrix) that leave the
// outputs alone.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/collision_geometry.h"
#include "tests/engine3d/scene_test_support.h"

namespace {

using scene_test::SceneTest;

class Picking : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    saved = renderer_2d;
    renderer_2d = renderer.get();  // screen height 240
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4, 0.4, -0.3, 0.3, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, -1, -6);
    glRotatef(20, 0, 1, 0);
  }
  void TearDown() override {
    renderer_2d = saved;
    SceneTest::TearDown();
  }
  OpenGLRainbows* saved = nullptr;
};

// The window position of a point, in double, from the GL's own matrices.
void model_projection(const float p[3], double out[3]) {
  float m[16], pr[16];
  GLint v[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  glGetFloatv(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, v);
  double eye[4], clip[4];
  for (int r = 0; r < 4; ++r) eye[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
  for (int r = 0; r < 4; ++r) {
    clip[r] = pr[r] * eye[0] + pr[4 + r] * eye[1] + pr[8 + r] * eye[2] + pr[12 + r] * eye[3];
  }
  out[0] = v[0] + (clip[0] / clip[3] + 1) * v[2] / 2;
  out[1] = v[1] + (1 - clip[1] / clip[3]) * v[3] / 2;
  out[2] = (clip[2] / clip[3] + 1) / 2;
}

TEST_F(Picking, ProjectsAndComesBack) {
  const float points[][3] = {{0, 0, 0}, {1, 1, 1}, {-2, 0.5f, 3}, {0.3f, -1.2f, -4}};
  for (const auto& p : points) {
    float wx, wy, depth;
    ASSERT_TRUE(project_world_point(p[0], p[1], p[2], &wx, &wy, &depth));
    double want[3];
    model_projection(p, want);
    EXPECT_NEAR(wx, want[0], 1e-3);
    EXPECT_NEAR(wy, want[1], 1e-3);
    EXPECT_NEAR(depth, want[2], 1e-6);
    // The window row counted from the bottom goes back in.
    float x, y, z;
    ASSERT_TRUE(unproject_screen_point(wx, 240 - wy, depth, &x, &y, &z));
    EXPECT_NEAR(x, p[0], 2e-3);
    EXPECT_NEAR(y, p[1], 2e-3);
    EXPECT_NEAR(z, p[2], 2e-3);
  }
}

TEST_F(Picking, RowsCountFromTheTopOfTheScreenInAPartialViewport) {
  // The lower half of the screen (its y counted from the top, as the GL counts it): the view's
  // centre is 60 rows above the bottom, row 180 from the top.
  glViewport(0, 120, 320, 120);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  float wx, wy, depth;
  ASSERT_TRUE(project_world_point(0, 0, 0, &wx, &wy, &depth));
  EXPECT_FLOAT_EQ(wx, 160);
  EXPECT_FLOAT_EQ(wy, 180);
  EXPECT_FLOAT_EQ(depth, 0.5f);
  float x = 9, y = 9, z = 9;
  ASSERT_TRUE(unproject_screen_point(160, 240 - 180, 0.5f, &x, &y, &z));
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, 0, 1e-6);
  EXPECT_NEAR(z, 0, 1e-6);
}

TEST_F(Picking, FailuresLeaveTheOutputs) {
  float a = 7, b = 8, c = 9;
  // A point in the eye's plane has clip w 0.
  glLoadIdentity();
  EXPECT_FALSE(project_world_point(1, 1, 0, &a, &b, &c));
  EXPECT_EQ(a, 7);
  // A modelview that flattens everything has no inverse.
  glScalef(1, 0, 1);
  EXPECT_FALSE(unproject_screen_point(10, 10, 0.5f, &a, &b, &c));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  EXPECT_EQ(c, 9);
  EXPECT_FALSE(project_world_point(NAN, 1, 1, &a, &b, &c));
  EXPECT_EQ(a, 7);
}

}  // namespace

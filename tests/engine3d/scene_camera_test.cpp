// The 3D frame set-up, camera, lights, fog and face culling: the GL calls each issues (the
// frame set-up's as a table of the op rows it must print, the others compared with the calls
// the test makes itself, in the order the scene must make them) and the matrices they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine3d/rainbows3d.h"
#include "engine3d/scene_maths.h"
#include "tests/engine3d/scene_test_support.h"

namespace {

using scene_test::enable_row;
using scene_test::printed_ops;
using scene_test::SceneTest;

using Strings = std::vector<std::string>;

std::vector<float> projection() {
  std::vector<float> m(16, 0.0f);
  glGetFloatv(GL_PROJECTION_MATRIX, m.data());
  return m;
}

// ---- Begin3D ----

using FrameSetUp = SceneTest;

TEST_F(FrameSetUp, IssuesTheViewportProjectionAndDefaultStateInOrder) {
  renderer->view_x = 10;
  renderer->view_y = 20;
  renderer->view_width = 100;
  renderer->view_height = 50;
  scene->PushTransform();
  scene->PushTransform();
  scene->state_flag = 1;
  const Strings got = printed_ops([&] { scene->Begin3D(2.0f, 500.0f, 45.0f); });
  // The op rows of the set-up, each the start of the row printed (the colour op carries the
  // raster colour after the four components). The depth and alpha functions and the read-back
  // of the modelview matrix make no op.
  const Strings want = {
      "glViewport \"10 20 100 50\"",  // the view rectangle, y from the top as the GL counts it
      "glMatrixMode \"5889\"",        // GL_PROJECTION
      "glLoadIdentity \"\"",
      // Half-height 2 x tan(22.5 degrees), aspect 100 / 50.
      "glFrustum \"-1.65685 1.65685 -0.828427 0.828427 2 500\"",
      "glMatrixMode \"5888\"",  // GL_MODELVIEW
      "glLoadIdentity \"\"",
      "glEnableDisable \"3553 0\"",  // no sprite slot: GL_TEXTURE_2D off,
      "glEnableDisable \"2903 1\"",  // GL_COLOR_MATERIAL on
      "glEnableDisable \"2929 1\"",  // GL_DEPTH_TEST
      "glEnableDisable \"2884 1\"",  // GL_CULL_FACE
      "glFrontFace \"0\"",           // GL_CCW
      "glEnableDisable \"3008 1\"",  // GL_ALPHA_TEST
      "glColor \"1 1 1 1",
      "glClearColor \"0 0 0 1\"",
      "glEnableDisable \"2912 0\"",   // GL_FOG
      "glEnableDisable \"2848 0\"",   // GL_LINE_SMOOTH
      "glEnableDisable \"2832 0\"",   // GL_POINT_SMOOTH
      "glEnableDisable \"2881 0\"",   // GL_POLYGON_SMOOTH
      "glEnableDisable \"2960 0\"",   // GL_STENCIL_TEST
      "glEnableDisable \"10753 0\"",  // GL_POLYGON_OFFSET_POINT
      "glEnableDisable \"3456 0\"",   // GL_AUTO_NORMAL
      "glEnableDisable \"2977 0\"",   // GL_NORMALIZE
      "glEnableDisable \"2896 0\"",   // GL_LIGHTING
      "glShadeModel \"7425\"",        // GL_SMOOTH
      "glEnableDisable \"2903 1\"",   // GL_COLOR_MATERIAL
      "glEnableDisable \"3024 1\"",   // GL_DITHER
      "glHint \"3152 4354\"",         // GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST
      "glHint \"3155 4354\"",         // GL_POLYGON_SMOOTH_HINT, GL_NICEST
      "glEnableDisable \"2929 1\"",   // GL_DEPTH_TEST again
      "glEnableDisable \"2884 0\"",   // cull mode 0: GL_CULL_FACE off
      "glPopMatrix \"\"",             // the two pushed levels
      "glPopMatrix \"\"",
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].compare(0, want[i].size(), want[i]), 0) << i << ": " << got[i];
  }
  EXPECT_EQ(scene->current_level, 0);
  EXPECT_EQ(scene->state_flag, 0);
  EXPECT_EQ(renderer->bound_slot, -1);
}

TEST_F(FrameSetUp, ResetsTheFrameStateAndKeepsTheLights) {
  scene->cull_mode = -1;
  scene->texture_offset_u = 0.5f;
  scene->texture_offset_v = 0.25f;
  scene->special_light_on = 1;
  scene->normals_flag = 1;
  scene->light_mask = 5;
  scene->camera_up[0] = 1.0f;
  scene->Begin3D(1.0f, 100.0f, 60.0f);
  EXPECT_EQ(scene->cull_mode, 0);
  EXPECT_EQ(scene->texture_offset_u, 0.0f);
  EXPECT_EQ(scene->texture_offset_v, 0.0f);
  EXPECT_EQ(scene->special_light_on, 0);
  EXPECT_EQ(scene->normals_flag, 0);
  EXPECT_EQ(scene->light_mask, 5);
  EXPECT_EQ(scene->near_plane, 1.0f);
  EXPECT_EQ(scene->far_plane, 100.0f);
  EXPECT_EQ(scene->camera_up[0], 0.0f);
  EXPECT_EQ(scene->camera_up[1], 1.0f);
  // The modelview matrix read back is the identity.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(scene->view_matrix[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST_F(FrameSetUp, ProjectionAndViewConeFollowTheFieldOfView) {
  struct Case {
    float fov;
    double view_cone;  // as the set-up must store it
    bool ortho;
  };
  const double pi = 3.14159265358979;
  // clang-format off
  const Case cases[] = {
      {45.0f, std::tan(100.0 * pi / 180.0), false},  // a negative factor
      {30.0f, std::tan(70.0 * pi / 180.0), false},
      {90.0f, std::tan(178.0 * pi / 180.0), false},  // fov + 5 beyond 89
      {-30.0f, std::tan(89.0 * pi / 180.0), true},
      {0.0f, std::tan(89.0 * pi / 180.0), true},
  };
  // clang-format on
  const float near = 2.0f, far = 300.0f, aspect = 320.0f / 240.0f;
  for (const Case& c : cases) {
    scene->Begin3D(near, far, c.fov);
    EXPECT_NEAR(scene->view_cone, c.view_cone, std::fabs(c.view_cone) * 1e-5) << c.fov;
    const std::vector<float> p = projection();
    const double t = std::tan(std::fabs(c.fov) * pi / 360.0);
    // A box of height 0 is no box: the GL keeps the projection as it was.
    if (c.fov == 0.0f) continue;
    if (c.ortho) {
      // A box of half-height near x tan(|fov| / 2) x 100.
      const double top = near * t * 100.0;
      EXPECT_NEAR(p[5], 1.0 / std::max(top, 1e-30), 1e-4) << c.fov;
      EXPECT_NEAR(p[10], -2.0 / (far - near), 1e-6);
      EXPECT_EQ(p[11], 0.0f);
      EXPECT_EQ(p[15], 1.0f);
      continue;
    }
    EXPECT_NEAR(p[0], 1.0 / (aspect * t), 1e-4) << c.fov;
    EXPECT_NEAR(p[5], 1.0 / t, 1e-4) << c.fov;
    EXPECT_NEAR(p[10], -(far + near) / (far - near), 1e-5);
    EXPECT_NEAR(p[14], -2.0 * far * near / (far - near), 1e-4);
    EXPECT_EQ(p[11], -1.0f);
  }
}

TEST(ProjectionTangent, TheSeriesIsTheTangentOfHalfTheFieldOfView) {
  // Close to the tangent up to a right angle (the series is made for that range).
  for (float fov : {1.0f, 30.0f, 45.0f, 60.0f, 90.0f, -45.0f, -90.0f}) {
    const double want = std::tan(std::fabs(fov) * 3.14159265358979 / 360.0);
    EXPECT_NEAR(half_angle_tangent(fov), want, want * 2e-6) << fov;
  }
  EXPECT_EQ(half_angle_tangent(0.0f), 0.0f);
}

// ---- Camera ----

using Camera = SceneTest;

// The eye-space point the current modelview matrix makes of p.
Float3 eye_point(Float3 p) {
  const std::vector<float> m = scene_test::modelview();
  return Float3{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

TEST_F(Camera, LooksFromTheEyeAtTheTargetWithTheUpVectorUp) {
  scene->Begin3D(1.0f, 100.0f, 60.0f);
  scene->SetCameraUp(0.0f, 1.0f, 0.5f);
  scene->SetCamera(3, 4, 5, 1, -1, 2);
  const Float3 eye = eye_point(Float3{3, 4, 5});
  const Float3 target = eye_point(Float3{1, -1, 2});
  const float distance = std::sqrt(4.0f + 25.0f + 9.0f);
  EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
  EXPECT_NEAR(eye.y, 0.0f, 1e-4f);
  EXPECT_NEAR(eye.z, 0.0f, 1e-4f);
  EXPECT_NEAR(target.x, 0.0f, 1e-4f);
  EXPECT_NEAR(target.y, 0.0f, 1e-4f);
  EXPECT_NEAR(target.z, -distance, 1e-4f);
  // The up vector from the eye stays in the upper half of the picture's vertical plane.
  const Float3 up = eye_point(Float3{3, 5, 5.5f});
  EXPECT_NEAR(up.x, 0.0f, 1e-4f);
  EXPECT_GT(up.y, 0.0f);
  const std::vector<float> m = scene_test::modelview();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(scene->view_matrix[i], m[i]) << i;
  EXPECT_EQ(scene->camera_eye[2], 5.0f);
  EXPECT_EQ(scene->camera_target[1], -1.0f);
}

TEST_F(Camera, ResetsTheLevelsAndLevelZeroButKeepsItsMatrices) {
  const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  scene->MultiplyMatrix(m);
  scene->Rotate(5, 1, 0, 0);
  scene->levels[0].scale[1] = 7.0f;
  scene->levels[0].translation[2] = 7.0f;
  scene->PushTransform();
  const Strings got = printed_ops([&] { scene->SetCamera(0, 0, 10, 0, 0, 0); });
  // The pushed level goes before the camera is set.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "glPopMatrix \"\"");
  EXPECT_EQ(got[1], "glLoadIdentity \"\"");
  EXPECT_EQ(scene->current_level, 0);
  const TransformLevel& level = scene->levels[0];
  EXPECT_EQ(level.rotation_count, 0);
  EXPECT_EQ(level.scale[1], 1.0f);
  EXPECT_EQ(level.translation[2], 0.0f);
  EXPECT_EQ(level.matrix_count, 1);
}

TEST_F(Camera, ACameraSetUnderPushedLevelsHoldsAfterThem) {
  scene->Begin3D(1.0f, 100.0f, 60.0f);
  scene->SetCamera(0, 0, 10, 0, 0, 0);
  for (int pushed : {1, 3}) {
    for (int i = 0; i < pushed; ++i) scene->PushTransform();
    scene->Translate(4, 0, 0);
    scene->SetCamera(5, 0, 0, 0, 0, 0);
    EXPECT_EQ(scene->current_level, 0);
    // The modelview holds the new camera, the one the debug axes are drawn under: the eye at
    // the origin looking along -z at the target 5 units away.
    const std::vector<float> m = scene_test::modelview();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], scene->view_matrix[i]) << pushed << " " << i;
    const Float3 eye = eye_point(Float3{5, 0, 0}), target = eye_point(Float3{0, 0, 0});
    EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-4f);
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(target.z, -5.0f, 1e-4f) << pushed;
    // And it stays the base of levels pushed later.
    scene->PushTransform();
    const Float3 later = eye_point(Float3{0, 0, 0});
    EXPECT_NEAR(later.z, -5.0f, 1e-4f) << pushed;
    scene->PopTransform();
    scene->SetCamera(0, 0, 10, 0, 0, 0);
  }
}

TEST_F(Camera, EyeOnTheTargetDegeneratesWithoutDividingByZero) {
  scene->SetCameraUp(0, 1, 0);
  scene->SetCamera(1, 2, 3, 1, 2, 3);
  for (float v : scene->view_matrix) EXPECT_TRUE(std::isfinite(v));
  // The rotation part is all zero; the translation moves the eye to the origin and the
  // degenerate rows zero it.
  EXPECT_EQ(scene->view_matrix[0], 0.0f);
  EXPECT_EQ(scene->view_matrix[15], 1.0f);
}

// ---- Lights ----

using Lights = SceneTest;

TEST_F(Lights, EachKindOfLightSetsItsGlLight) {
  struct Case {
    const char* what;
    int32_t n;
    Float3 p, d;
    float cutoff;
    std::function<void()> calls;  // after lighting, light and colour material are on
  };
  const GLenum light1 = GL_LIGHT0 + 1;
  const float red[4] = {1, 0, 0, 1}, black[4] = {0, 0, 0, 1};
  // clang-format off
  const std::vector<Case> cases = {
      {"spot light 9 is GL light 1", 9, {1, 2, 3}, {0, 0, -2}, 30.0f,
       [&] {
         const float p[4] = {1, 2, 3, 1}, d[4] = {0, 0, -1, 0};
         glLightf(light1, GL_SPOT_CUTOFF, 30.0f);
         glLightfv(light1, GL_POSITION, p);
         glLightfv(light1, GL_SPOT_DIRECTION, d);
         glLightfv(light1, GL_DIFFUSE, red);
         glLightfv(light1, GL_SPECULAR, red);
       }},
      {"directional light: the position is towards the light", 1, {5, 5, 5}, {0, -4, 0}, 180.0f,
       [&] {
         const float towards[4] = {0, 1, 0, 0};
         glLightf(light1, GL_SPOT_CUTOFF, 180.0f);
         glLightfv(light1, GL_POSITION, towards);
         glLightfv(light1, GL_DIFFUSE, red);
         glLightfv(light1, GL_SPECULAR, black);
       }},
      {"point light", 17, {1, 2, 3}, {0, 0, 0}, 120.0f,
       [&] {
         const float p[4] = {1, 2, 3, 1};
         glLightf(light1, GL_SPOT_CUTOFF, 180.0f);
         glLightfv(light1, GL_POSITION, p);
         glLightfv(light1, GL_DIFFUSE, red);
         glLightfv(light1, GL_SPECULAR, red);
       }},
      {"light at the eye", 1, {0, 0, 0}, {0, 0, 0}, 30.0f,
       [&] {
         const float eye[4] = {0, 0, 1, 0};
         glPushMatrix();
         glLoadIdentity();
         glLightfv(light1, GL_POSITION, eye);
         glPopMatrix();
         glLightfv(light1, GL_DIFFUSE, red);
         glLightfv(light1, GL_SPECULAR, black);
         glLightf(light1, GL_SPOT_CUTOFF, 180.0f);
       }},
  };
  // clang-format on
  for (const Case& c : cases) {
    scene->light_mask = 0;
    const Strings got = printed_ops([&] {
      scene->SetLight(c.n, 0x0000FF, c.p.x, c.p.y, c.p.z, c.d.x, c.d.y, c.d.z, c.cutoff, 0);
    });
    const Strings want = printed_ops([&] {
      glEnable(GL_LIGHTING);
      glEnable(light1);
      glEnable(GL_COLOR_MATERIAL);
      glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      c.calls();
    });
    EXPECT_EQ(got, want) << c.what;
    EXPECT_EQ(scene->light_mask, 2) << c.what;
  }
}

TEST_F(Lights, DebugDrawsThePlaceAndForSpotsTheDirection) {
  const Strings spot = printed_ops([&] { scene->SetLight(0, 0xFFFFFF, 1, 2, 3, 0, 0, 4, 45, 1); });
  const Strings point = printed_ops([&] { scene->SetLight(0, 0xFFFFFF, 1, 2, 3, 0, 0, 4, 91, 1); });
  const Strings eye = printed_ops([&] { scene->SetDefaultLight(0, 0xFFFFFF); });
  const Strings point_marks = printed_ops([&] { scene->DrawPoint(Float3{1, 2, 3}, 0x80C8FF, 40); });
  Strings spot_marks = point_marks;
  for (const std::string& r : printed_ops([&] {
         scene->DrawLine(Float3{1, 2, 3}, Float3{1, 2, 503}, 0x6CAAE1, 3);
       })) {
    spot_marks.push_back(r);
  }
  ASSERT_GE(spot.size(), spot_marks.size());
  EXPECT_EQ(Strings(spot.end() - spot_marks.size(), spot.end()), spot_marks);
  ASSERT_GE(point.size(), point_marks.size());
  EXPECT_EQ(Strings(point.end() - point_marks.size(), point.end()), point_marks);
  EXPECT_NE(point[point.size() - point_marks.size() - 1].find("glLight"), std::string::npos);
  // The eye light draws nothing.
  EXPECT_TRUE(scene_test::only(eye, {"glBegin", "glVertex"}).empty());
}

TEST_F(Lights, CutOffZeroSwitchesTheLightOffAndTheLastOneSwitchesLightingOff) {
  scene->SetLight(2, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 180, 0);
  scene->SetLight(3, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 180, 0);
  EXPECT_EQ(scene->light_mask, 12);
  EXPECT_EQ(printed_ops([&] { scene->SetLight(2, 0, 0, 0, 0, 0, 0, 0, 0, 1); }),
            Strings{enable_row(GL_LIGHT0 + 2, 0)});
  // A negative cut-off counts as 0: the last light goes off, and lighting with it.
  EXPECT_EQ(printed_ops([&] { scene->SetLight(11, 0, 0, 0, 0, 0, 0, 0, -15.0f, 1); }),
            (Strings{enable_row(GL_LIGHT0 + 3, 0), enable_row(GL_LIGHTING, 0)}));
  EXPECT_EQ(scene->light_mask, 0);
}

TEST_F(Lights, NegativeNumbersSetTheSpecialLightWithoutGl) {
  struct Case {
    int32_t n;
    float cutoff;
    uint8_t on, mode, flag;
  };
  for (const Case& c : {Case{-1, 10, 1, 1, 0}, Case{-2, 0, 0, 2, 0}, Case{-3, 10, 1, 3, 1},
                        Case{-3, 0, 0, 3, 0}, Case{-7, 1, 1, 2, 0}, Case{-1, -5, 0, 1, 0}}) {
    scene->state_flag = 0;
    EXPECT_TRUE(printed_ops([&] {
                  scene->SetLight(c.n, 0xFF8000, 1, 2, 3, 4, 5, 6, c.cutoff, 1);
                }).empty());
    EXPECT_EQ(scene->special_light_on, c.on) << c.n;
    EXPECT_EQ(scene->special_light_mode, c.mode) << c.n;
    EXPECT_EQ(scene->state_flag, c.flag) << c.n;
  }
  EXPECT_EQ(scene->special_light_position[2], 3.0f);
  EXPECT_EQ(scene->special_light_color[0], 0.0f);
  EXPECT_NEAR(scene->special_light_color[1], 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(scene->special_light_color[2], 1.0f);
}

// ---- Fog and culling ----

using FogAndCulling = SceneTest;

TEST_F(FogAndCulling, FogSwitchesOnAndOffAndLinearFogFallsBackToThePlanes) {
  EXPECT_EQ(printed_ops([&] { scene->SetFog(-1, 0, 1, 2); }), Strings{enable_row(GL_FOG, 0)});
  EXPECT_EQ(printed_ops([&] { scene->SetFog(0x102030, 1, 0.5f, 0); }),
            Strings{enable_row(GL_FOG, 1)});
  struct Case {
    float a, b;
    FogRange want;
  };
  for (const Case& c :
       {Case{3, 9, {3, 9}}, Case{3, 0, {3, 0}}, Case{0, 9, {0, 9}}, Case{0, 0, {2, 500}}}) {
    const FogRange got = linear_fog_range(c.a, c.b, 2.0f, 500.0f);
    EXPECT_EQ(got.start, c.want.start) << c.a << " " << c.b;
    EXPECT_EQ(got.end, c.want.end) << c.a << " " << c.b;
  }
}

TEST_F(FogAndCulling, CullModesSetTheFrontFaceAndCulling) {
  struct Case {
    int8_t mode;
    std::function<void()> calls;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {0, [] { glDisable(GL_CULL_FACE); }},
      {1, [] { glFrontFace(GL_CW); glEnable(GL_CULL_FACE); }},
      {-1, [] { glEnable(GL_CULL_FACE); glFrontFace(GL_CCW); }},
      {5, [] {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(printed_ops([&] { scene->SetCullMode(c.mode); }), printed_ops(c.calls))
        << int{c.mode};
    EXPECT_EQ(scene->cull_mode, c.mode);
  }
}

}  // namespace

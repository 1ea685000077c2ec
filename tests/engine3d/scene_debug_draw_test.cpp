// Debug drawing: axes, lines, points, wire boxes and wire spheres as the GL calls they issue,
// the geometry they send and the state they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/rainbows3d.h"
#include "tests/engine3d/scene_test_support.h"

namespace {

using scene_test::printed_ops;
using scene_test::SceneTest;
using Strings = std::vector<std::string>;

using DebugDrawing = SceneTest;

// The points of the glVertex rows, in order.
std::vector<Float3> vertices_of(const Strings& rows) {
  std::vector<Float3> points;
  for (const std::string& r : rows) {
    float x, y, z, w;
    // Only rows that match the printed glVertex form with all four numbers are kept, so every
    // other op row is skipped; the fourth component is read and then dropped.
    if (std::sscanf(r.c_str(), "glVertex \"%f %f %f %f\"", &x, &y, &z, &w) == 4) {
      points.push_back(Float3{x, y, z});
    }
  }
  return points;
}

float distance(Float3 a, Float3 b) {
  // This is the plain Euclidean distance. Callers compare it against a small tolerance because the
  // printed vertex rows round their floats.
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

TEST_F(DebugDrawing, AxesAreThreeArrowedStripsUnderTheViewMatrix) {
  // Indices 0, 5, 10 and 15 are the diagonal of the column-major 4x4, so the view matrix is 2 on
  // the diagonal and 0 elsewhere. Index 12 then sets an x translation of 7, which makes the matrix
  // recognisable in the loaded row.
  for (int i = 0; i < 16; ++i) scene->view_matrix[i] = static_cast<float>(i % 5 == 0 ? 2 : 0);
  scene->view_matrix[12] = 7.0f;
  // A pushed level with a large translation would show up as an extra glTranslatef if DrawAxes
  // replayed the stack. The level is popped at the end of the test to undo it.
  scene->PushTransform();
  scene->Translate(100, 100, 100);  // the stack is not used
  const Strings got = printed_ops([&] { scene->DrawAxes(1, 2, 3); });
  const Strings want = printed_ops([&] {
    glPushMatrix();
    glLoadMatrixf(scene->view_matrix);
    glTranslatef(1, 2, 3);
    // The arrows are unit strips scaled by 20, so each axis is 20 units long, its head starts at
    // 0.75 (15 units) and its barbs stand 0.25 (5 units) off the shaft.
    glScalef(20, 20, 20);
    glColor3f(1, 0, 0);
    glBegin(GL_LINE_STRIP);
    // Each strip has 8 points: origin to tip, two barbs in one plane back to the tip, then two
    // barbs in the other plane back to the tip.
    for (const auto& p : {Float3{0, 0, 0},
                          {1, 0, 0},
                          {0.75f, 0.25f, 0},
                          {0.75f, -0.25f, 0},
                          {1, 0, 0},
                          {0.75f, 0, 0.25f},
                          {0.75f, 0, -0.25f},
                          {1, 0, 0}}) {
      glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glColor3f(0, 1, 0);
    glBegin(GL_LINE_STRIP);
    for (const auto& p : {Float3{0, 0, 0},
                          {0, 1, 0},
                          {0, 0.75f, 0.25f},
                          {0, 0.75f, -0.25f},
                          {0, 1, 0},
                          {0.25f, 0.75f, 0},
                          {-0.25f, 0.75f, 0},
                          {0, 1, 0}}) {
      glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glColor3f(0, 0, 1);
    glBegin(GL_LINE_STRIP);
    for (const auto& p : {Float3{0, 0, 0},
                          {0, 0, 1},
                          {0.25f, 0, 0.75f},
                          {-0.25f, 0, 0.75f},
                          {0, 0, 1},
                          {0, 0.25f, 0.75f},
                          {0, -0.25f, 0.75f},
                          {0, 0, 1}}) {
      glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glPopMatrix();
  });
  EXPECT_EQ(got, want);
  scene->PopTransform();
}

TEST_F(DebugDrawing, LinesAndPointsAreUntexturedAndLeaveTheColourFactor) {
  renderer->color_factor = 0.5f;
  // Bound slot -1 means no texture is bound, so no GL_TEXTURE_2D toggling is expected. Slot 4 is
  // bound, so texturing is switched off around the primitive and back on afterwards.
  for (int32_t bound : {-1, 4}) {
    renderer->bound_slot = bound;
    const bool textured = bound >= 0;
    EXPECT_EQ(printed_ops([&] {
                scene->DrawLine(Float3{1, 2, 3}, Float3{4, 5, 6}, 0x336699, 2.5f);
              }),
              printed_ops([&] {
                glPushMatrix();
                glEnable(GL_COLOR_MATERIAL);
                // The low byte of the colour is red: 0x336699 gives red 0x99, green 0x66, blue
                // 0x33. Likewise 0x0000FF below gives pure red.
                glColor3f(0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f);
                glEnable(GL_LINE_SMOOTH);
                if (textured) glDisable(GL_TEXTURE_2D);
                glBegin(GL_LINES);
                glVertex3f(1, 2, 3);
                glVertex3f(4, 5, 6);
                glEnd();
                glDisable(GL_LINE_SMOOTH);
                glDisable(GL_COLOR_MATERIAL);
                if (textured) glEnable(GL_TEXTURE_2D);
                // The colour factor comes back as a grey of 0.5 in all four channels. For lines
                // this happens after colour material is disabled; for points it happens before.
                glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
                glPopMatrix();
              }))
        << bound;
    EXPECT_EQ(printed_ops([&] {
                scene->DrawPoint(Float3{1, 2, 3}, 0x0000FF, 9.0f);
              }),
              printed_ops([&] {
                glPushMatrix();
                glEnable(GL_COLOR_MATERIAL);
                glColor3f(1, 0, 0);
                glEnable(GL_POINT_SMOOTH);
                if (textured) glDisable(GL_TEXTURE_2D);
                glBegin(GL_POINTS);
                glVertex3f(1, 2, 3);
                glEnd();
                glDisable(GL_POINT_SMOOTH);
                if (textured) glEnable(GL_TEXTURE_2D);
                glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
                glDisable(GL_COLOR_MATERIAL);
                glPopMatrix();
              }))
        << bound;
  }
}

TEST_F(DebugDrawing, BoxesAreTheTwelveEdgesBetweenTheirCorners) {
  struct Case {
    Float3 c, a1, a2, a3;
  };
  // The cases are an axis-aligned box with unequal half-sizes, a box turned 45 degrees in the xy
  // plane, and a flat box whose zero second axis makes pairs of corners coincide.
  for (const Case& k : {Case{{1, 2, 3}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}},
                        Case{{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0.5f}},
                        Case{{5, 5, 5}, {2, 0, 0}, {0, 0, 0}, {0, 0, 1}}}) {  // flat
    const Strings rows = printed_ops([&] { scene->DrawBox(k.c, k.a1, k.a2, k.a3, 0xFFFFFF, 3); });
    // The last row resets the colour to white, and exactly one row switches GL_BLEND.
    EXPECT_EQ(rows.back(), printed_ops([] { glColor3f(1, 1, 1); })[0]);
    EXPECT_EQ(scene_test::only(rows, {"glEnableDisable \"3042"}).size(), 1u);  // GL_BLEND off
    const std::vector<Float3> v = vertices_of(rows);
    // A box has 12 edges, and each is sent as one pair of vertices, giving 24.
    ASSERT_EQ(v.size(), 24u);
    // Every edge joins two corners whose signs differ in exactly one half-axis, and each such
    // pair appears once.
    const auto corner = [&](int s1, int s2, int s3) {
      return Float3{k.c.x + s1 * k.a1.x + s2 * k.a2.x + s3 * k.a3.x,
                    k.c.y + s1 * k.a1.y + s2 * k.a2.y + s3 * k.a3.y,
                    k.c.z + s1 * k.a1.z + s2 * k.a2.z + s3 * k.a3.z};
    };
    std::vector<std::pair<Float3, Float3>> want;
    // For each axis the two other signs take all four combinations while this axis's sign goes
    // from -1 to 1. That gives 4 parallel edges per axis and 12 in all.
    for (int axis = 0; axis < 3; ++axis) {
      for (int a : {-1, 1}) {
        for (int b : {-1, 1}) {
          int s[3];
          s[axis] = -1;
          s[(axis + 1) % 3] = a;
          s[(axis + 2) % 3] = b;
          const Float3 from = corner(s[0], s[1], s[2]);
          s[axis] = 1;
          want.emplace_back(from, corner(s[0], s[1], s[2]));
        }
      }
    }
    for (const auto& [from, to] : want) {
      int found = 0;
      // Vertices are taken in consecutive pairs as the line segments, and either direction
      // matches. Only at least one hit is required because in the flat case coinciding edges are
      // found more than once.
      for (size_t i = 0; i < v.size(); i += 2) {
        if ((distance(v[i], from) < 1e-4f && distance(v[i + 1], to) < 1e-4f) ||
            (distance(v[i], to) < 1e-4f && distance(v[i + 1], from) < 1e-4f)) {
          ++found;
        }
      }
      EXPECT_GE(found, 1) << from.x << " " << from.y << " " << from.z;
    }
  }
}

TEST_F(DebugDrawing, SpheresAreEightyLoopsOnTheSphere) {
  const Float3 c{1, -2, 3};
  const float r = 2.5f;
  const Strings rows = printed_ops([&] { scene->DrawDebugSphere(c, r, 0x00FF00, 2); });
  // 20 pushed matrices with 4 loops each give 80 loops. At 3 vertices per loop that is the 240
  // vertices checked below.
  EXPECT_EQ(scene_test::only(rows, {"glBegin \"2\""}).size(), 80u);  // GL_LINE_LOOP
  EXPECT_EQ(scene_test::only(rows, {"glPushMatrix"}).size(), 20u);
  EXPECT_EQ(rows.back(), printed_ops([] { glColor3f(1, 1, 1); })[0]);
  const std::vector<Float3> v = vertices_of(rows);
  ASSERT_EQ(v.size(), 240u);
  // Every vertex must lie on the sphere of radius r around c, to within 1e-3.
  for (const Float3& p : v) EXPECT_NEAR(distance(p, c), r, 1e-3f);
  // The first face (0, 4, 1) split once: its first loop starts at vertex 0 of the base mesh.
  EXPECT_NEAR(v[0].x, c.x - r * 0.525731f, 1e-4f);
  EXPECT_NEAR(v[0].z, c.z + r * 0.850651f, 1e-4f);
}

TEST_F(DebugDrawing, EveryDrawLeavesTheModelviewAsItFoundIt) {
  // The camera and the extra translation make the modelview distinct from identity. Any draw that
  // loaded a matrix without restoring it, or left a push unbalanced, would change the matrix read
  // back.
  scene->SetCamera(3, 4, 5, 0, 0, 0);
  glTranslatef(1, 2, 3);
  const std::vector<float> before = scene_test::modelview();
  scene->DrawAxes(1, 1, 1);
  scene->DrawLine(Float3{0, 0, 0}, Float3{1, 1, 1}, 0xFF, 1);
  scene->DrawPoint(Float3{0, 0, 0}, 0xFF, 1);
  scene->DrawBox(Float3{0, 0, 0}, Float3{1, 0, 0}, Float3{0, 1, 0}, Float3{0, 0, 1}, 0xFF, 1);
  scene->DrawDebugSphere(Float3{0, 0, 0}, 1, 0xFF, 1);
  EXPECT_EQ(scene_test::modelview(), before);
}

TEST_F(DebugDrawing, GroupsBeginTheirPrimitive) {
  // Groups -1, -2 and -3 begin triangles, strips and fans. Groups -4 and 0 must issue no call at
  // all.
  EXPECT_EQ(printed_ops([&] {
              scene->BeginGroup(-1);
              scene->BeginGroup(-2);
              scene->BeginGroup(-3);
              scene->BeginGroup(-4);
              scene->BeginGroup(0);
            }),
            printed_ops([] {
              glBegin(GL_TRIANGLES);
              glBegin(GL_TRIANGLE_STRIP);
              glBegin(GL_TRIANGLE_FAN);
            }));
}

}  // namespace

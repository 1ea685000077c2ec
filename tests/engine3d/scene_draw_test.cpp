// Object drawing: the frames chosen and mixed, the GL calls of a draw (compared with the calls
// the test makes itself), the work array, textures of sprite slots and of scene files, the
// special light, the view cull swept along the frustum's edges, and the vertex-buffer and
// second-unit paths of a GL that has the multitexture entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine3d/rainbows3d.h"
#include "engine3d/scene_frames.h"
#include "gfx2d/gl_extensions.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/engine3d/scene_test_support.h"

namespace {

using mesh_test::add_packed_frame;
using mesh_test::packed;
using scene_test::printed_ops;
using scene_test::SceneTest;
using Strings = std::vector<std::string>;

// ---- Frame choice ----

TEST(FrameChoice, TweenFindsTheTwoFramesAroundThePositionAndClamps) {
  struct Case {
    int32_t a, b;
    float factor;
    uint8_t tween;
    int32_t count;
    FrameChoice want;
  };
  const Case cases[] = {
      {2, 5, 0.3f, 0, 10, {2, 5, 0.3f}},     // without tween as given
      {0, 3, 0.5f, 1, 10, {2, 1, 0.5f}},     // pos 1.5: halfway between frames 1 and 2
      {0, 3, 0.25f, 1, 10, {1, 0, 0.25f}},   // pos 0.75: three quarters of frame 1
      {0, 3, 1.25f, 1, 10, {1, 0, 0.25f}},   // beyond 1: the fraction
      {0, 3, -0.25f, 1, 10, {1, 0, 0.25f}},  // below 0: the fraction's size
      {0, 3, 1.0f, 1, 10, {4, 3, 1.0f}},     // pos 3: all of frame 3
      {3, 0, 0.1f, 1, 10, {2, 3, 0.7f}},     // going down: pos 2.7
      {2, 0, 0.0f, 1, 10, {2, 3, 0.0f}},     // pos 2: frame 2 itself
      {4, 4, 0.6f, 1, 10, {4, 4, 0.0f}},     // one frame
      {12, 40, 0.0f, 0, 10, {9, 9, 0.0f}},   // past the count: the last frame
      {-3, -1, 0.0f, 0, 10, {0, 0, 0.0f}},   // negative: frame 0
      // The widest spans: pos 0 (in 64 bits, no overflow), clamped to the frames there are.
      {INT32_MIN, INT32_MAX, 0.5f, 1, 3, {1, 0, 1.0f}},
      {INT32_MAX, INT32_MIN, 0.5f, 1, 3, {0, 1, 0.0f}},
      // Positions before frame 0 draw frame 0 with weights in 0..1: pos -0.5 going up, -2
      // going up, -1 going down.
      {-1, 1, 0.25f, 1, 4, {1, 0, 1.0f}},
      {-3, -1, 0.5f, 1, 4, {1, 0, 1.0f}},
      {1, -3, 0.5f, 1, 4, {0, 1, 0.0f}},
      // A factor that is not a number, or infinite, is 0, with tween or without.
      {0, 3, NAN, 1, 10, {1, 0, 1.0f}},
      {0, 3, INFINITY, 1, 10, {1, 0, 1.0f}},
      {3, 0, -INFINITY, 1, 10, {3, 4, 0.0f}},
      {2, 5, NAN, 0, 10, {2, 5, 0.0f}},
      {2, 5, INFINITY, 0, 10, {2, 5, 0.0f}},
  };
  for (const Case& c : cases) {
    const FrameChoice got = choose_frames(c.a, c.b, c.factor, c.tween, c.count);
    EXPECT_EQ(got.first, c.want.first) << c.a << " " << c.b << " " << c.factor;
    EXPECT_EQ(got.second, c.want.second) << c.a << " " << c.b << " " << c.factor;
    EXPECT_NEAR(got.factor, c.want.factor, 1e-6f) << c.a << " " << c.b << " " << c.factor;
  }
}

// ---- Drawing ----

// A mesh of one triangle per frame: frame k is (0, 0, z), (4, 0, z), (0, 4, z) with z the
// k-th depth, texture coordinates (0, 0), (1, 0), (0, -1) and the colour.
void triangle_frames(MeshObjectX& mesh, const std::vector<uint8_t>& depths,
                     uint32_t colour = kColourWhite) {
  mesh.colours.Append(colour);
  for (uint8_t z : depths)
    add_packed_frame(mesh, {packed(0, 0, z, 0), packed(4, 0, z, 0), packed(0, 4, z, 0)});
  for (float u : {0.0f, 1.0f, 0.0f}) mesh.tex_u.Append(u);
  for (float v : {0.0f, 0.0f, 1.0f}) mesh.tex_v.Append(v);
  mesh.BuildArrays();
  mesh.ComputeFrameBounds();
}

class Drawing : public SceneTest {
 protected:
  // Puts n meshes into the slot (as loading would) and returns the first.
  MeshObjectX& Meshes(int32_t slot, int32_t n) {
    ObjectSlot& s = scene->object_slots[slot];
    EXPECT_TRUE(s.ResizeMeshes(n));
    s.meshes.used = n;
    s.loaded = 1;
    return s.meshes[0];
  }
  // The rows of one draw of the slot.
  Strings Draw(int32_t slot, int32_t a = 0, int32_t b = 0, float f = 0.0f, uint8_t tween = 0) {
    return printed_ops([&] { scene->DrawObject(slot, a, b, f, tween); });
  }
};

// The calls of a plain draw of count records at base, with what lies between the vertex
// pointer and colour material (texture and colour arrays) and before the draw (normals).
Strings plain_draw(const void* base, int32_t count, const std::function<void()>& arrays,
                   const std::function<void()>& normals) {
  return printed_ops([&] {
    glColor4f(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 88, base);
    arrays();
    glEnable(GL_COLOR_MATERIAL);
    glPushMatrix();
    glTranslatef(0, 0, 0);
    glScalef(1, 1, 1);
    normals();
    glDrawArrays(GL_TRIANGLES, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glPopMatrix();
    glColor4f(1, 1, 1, 1);
  });
}

const auto kNothing = [] {};

TEST_F(Drawing, OneFrameDrawsStraightFromTheFramesRenderArray) {
  scene->BuildCube(1, 2.0f);
  const MeshObjectX& cube = scene->object_slots[1].meshes[0];
  const char* base = reinterpret_cast<const char*>(cube.frames[0].render_vertices.items);
  // Built vertices keep white as 0xFDFDFD, a colour of its own: the colour array is given.
  ASSERT_EQ(cube.has_colours, 1);
  EXPECT_EQ(Draw(1), plain_draw(
                         base, 36,
                         [&] {
                           glEnableClientState(GL_COLOR_ARRAY);
                           glColorPointer(3, GL_FLOAT, 88, base + 76);
                         },
                         kNothing));
}

TEST_F(Drawing, BuiltObjectsDrawTheirFirstMeshWithTheProgramsBinding) {
  MeshObjectX& first = Meshes(2, 2);
  triangle_frames(first, {0}, 0x0000FF);
  triangle_frames(scene->object_slots[2].meshes[1], {9});
  renderer->bound_slot = 5;
  renderer->texture_names[5].first = 77;
  const void* base = first.frames[0].render_vertices.items;
  EXPECT_EQ(Draw(2), plain_draw(
                         base, 3,
                         [&] {
                           glBindTexture(GL_TEXTURE_2D, 77);
                           glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                           glTexCoordPointer(2, GL_FLOAT, 88, static_cast<const char*>(base) + 24);
                           glEnableClientState(GL_COLOR_ARRAY);
                           glColorPointer(3, GL_FLOAT, 88, static_cast<const char*>(base) + 76);
                         },
                         kNothing));
  EXPECT_EQ(renderer->bound_slot, 5);
}

TEST_F(Drawing, NormalsGoWithALightOrTheNormalsFlagOnly) {
  MeshObjectX& mesh = Meshes(3, 1);
  triangle_frames(mesh, {0});
  const char* base = reinterpret_cast<const char*>(mesh.frames[0].render_vertices.items);
  const auto normals = [&] {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 88, base + 12);
  };
  EXPECT_EQ(Draw(3), plain_draw(base, 3, kNothing, kNothing));
  scene->light_mask = 4;
  EXPECT_EQ(Draw(3), plain_draw(base, 3, kNothing, normals));
  scene->light_mask = 0;
  scene->normals_flag = 1;
  EXPECT_EQ(Draw(3), plain_draw(base, 3, kNothing, normals));
}

TEST_F(Drawing, ColourFactorAndTransformStackFrameTheDraw) {
  MeshObjectX& mesh = Meshes(4, 1);
  triangle_frames(mesh, {0});
  renderer->color_factor = 0.5f;
  scene->Translate(1, 2, 3);
  scene->PushTransform();
  scene->Rotate(90, 0, 1, 0);
  const Strings rows = Draw(4);
  const Strings want_colour = printed_ops([] { glColor4f(0.5f, 0.5f, 0.5f, 0.5f); });
  EXPECT_EQ(rows.front(), want_colour[0]);
  EXPECT_EQ(rows.back(), want_colour[0]);
  const Strings replay = printed_ops([&] { scene->ApplyTransformStack(); });
  const Strings matrix_ops = scene_test::only(rows, {"glTranslate", "glRotate", "glScale"});
  EXPECT_EQ(matrix_ops, replay);
  EXPECT_EQ(scene_test::only(rows, {"glPushMatrix", "glPopMatrix"}).size(), 2u);
  scene->PopTransform();
}

TEST_F(Drawing, InBetweenFramesAreMixedIntoTheWorkArray) {
  MeshObjectX& mesh = Meshes(5, 1);
  triangle_frames(mesh, {0, 4, 8});
  // pos 0.25 between frames 0 and 1: depth 1; then pos 1.5 of 0 -> 3: depth 6.
  for (const auto& [a, b, f, depth] : {std::tuple<int, int, float, float>{0, 1, 0.25f, 1.0f},
                                       {0, 3, 0.5f, 6.0f},
                                       {2, 0, 0.25f, 6.0f}}) {
    const Strings rows = Draw(5, a, b, f, 1);
    ASSERT_EQ(mesh.work_vertices.used, 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(mesh.work_vertices[i].position.z, depth, 1e-5f) << a << b << f;
    EXPECT_EQ(mesh.work_vertices[1].position.x, 4.0f);
    EXPECT_EQ(rows[2],
              printed_ops([&] { glVertexPointer(3, GL_FLOAT, 88, mesh.work_vertices.items); })[0]);
  }
  // Without tween, factor 0 draws the first frame given, straight from its array.
  const Strings rows = Draw(5, 2, 0, 0.0f, 0);
  EXPECT_EQ(rows[2], printed_ops([&] {
              glVertexPointer(3, GL_FLOAT, 88, mesh.frames[2].render_vertices.items);
            })[0]);
}

TEST_F(Drawing, TextureOffsetsShiftTheFramesCoordinatesOncePerDraw) {
  MeshObjectX& mesh = Meshes(6, 1);
  triangle_frames(mesh, {0, 4});
  scene->SetTextureOffset(0.25f, -0.5f);
  for (uint8_t tween : {0, 1}) {
    for (int draw = 0; draw < 3; ++draw) {
      Draw(6, 0, 1, tween ? 0.5f : 0.0f, tween);
      EXPECT_EQ(mesh.work_vertices[1].u, 1.25f);
      EXPECT_EQ(mesh.work_vertices[2].v, -1.5f);
      EXPECT_EQ(mesh.frames[0].render_vertices[1].u, 1.0f);
    }
  }
}

TEST_F(Drawing, FramesOfDifferentLengthsDrawTheShortestCount) {
  MeshObjectX& mesh = Meshes(7, 1);
  triangle_frames(mesh, {0, 4});
  // A second triangle in frame 1 only: the render arrays are cut to the shorter frame, and
  // a work array grown by hand does not widen the draw either.
  mesh.work_vertices.Append(MeshVertex());
  const Strings rows = Draw(7, 0, 1, 0.5f, 0);
  EXPECT_EQ(scene_test::only(rows, {"glArrayElement"}).size(), 3u);
  // A mesh without frames, or whose frame 0 holds nothing, draws nothing.
  MeshObjectX& empty = Meshes(8, 1);
  EXPECT_TRUE(Draw(8).empty());
  empty.frames.Append(MeshFrame());
  EXPECT_TRUE(Draw(8).empty());
}

TEST_F(Drawing, TheSpecialLightBuildsNormalsAndModeThreeDrawsNothing) {
  MeshObjectX& mesh = Meshes(9, 1);
  triangle_frames(mesh, {0});
  mesh.normals_built = 0;
  scene->SetLight(-3, 0xFFFFFF, 0, 0, 10, 0, 0, 0, 1, 0);
  const Strings three = Draw(9);
  EXPECT_TRUE(scene_test::only(three, {"glBegin"}).empty());
  // The object matrix is read back under an identity.
  EXPECT_EQ(scene_test::only(three, {"glPushMatrix", "glLoadIdentity", "glPopMatrix"}).size(), 3u);
  EXPECT_EQ(mesh.normals_built, 1);

  mesh.normals_built = 0;
  scene->SetLight(-2, 0xFFFFFF, 0, 0, 10, 0, 0, 0, 1, 0);
  const Strings two = Draw(9);
  EXPECT_EQ(scene_test::only(two, {"glArrayElement"}).size(), 3u);
  EXPECT_EQ(scene_test::only(two, {"glVertexPointer"}),
            printed_ops([&] { glVertexPointer(3, GL_FLOAT, 88, mesh.work_vertices.items); }));
  EXPECT_EQ(mesh.normals_built, 1);
}

// ---- Scene-file slots: the slot's own textures ----

TEST_F(Drawing, SceneSlotsBindEachMeshsTextureAndRestoreTheProgramsBinding) {
  ObjectSlot& slot = scene->object_slots[10];
  Meshes(10, 3);
  slot.scene_textures = 1;
  for (int32_t i = 0; i < 3; ++i) triangle_frames(slot.meshes[i], {static_cast<uint8_t>(i)});
  for (int32_t name : {41, 42}) slot.gl_textures.Append(name);
  slot.meshes[0].texture_index_a = 1;
  slot.meshes[1].texture_index_a = 2;  // outside the list: untextured
  slot.meshes[2].texture_index_a = -1;
  renderer->bound_slot = 3;
  renderer->bound_slot2 = -1;
  renderer->texture_names[3].first = 90;
  const Strings rows = Draw(10);
  EXPECT_EQ(scene_test::only(rows, {"glBindTexture"}), printed_ops([] {
              glBindTexture(GL_TEXTURE_2D, 42);  // the bind of mesh 0
              glBindTexture(GL_TEXTURE_2D, 42);  // its draw
              glBindTexture(GL_TEXTURE_2D, 90);  // the program's slot again
            }));
  EXPECT_EQ(scene_test::only(rows, {"glBegin"}).size(), 3u);
  EXPECT_EQ(renderer->bound_slot, 3);
  EXPECT_EQ(renderer->bound_slot2, -1);

  // With no textures in the list every mesh is drawn untextured.
  slot.gl_textures.used = 0;
  const Strings bare = Draw(10);
  EXPECT_EQ(scene_test::only(bare, {"glBindTexture"}).size(), 1u);
  EXPECT_EQ(scene_test::only(bare, {"glTexCoordPointer"}).size(), 0u);
}

// ---- The view cull ----

class ViewCull : public Drawing {
 protected:
  void SetUp() override {
    Drawing::SetUp();
    // A small cube, 0.2 wide, about the origin of its slot.
    scene->BuildCube(20, 0.2f);
  }
  bool Drawn(int32_t slot = 20) { return !scene_test::only(Draw(slot), {"glBegin"}).empty(); }
};

TEST_F(ViewCull, ObjectsAlongTheFrustumsEdgesAreDrawn) {
  const float near = 1.0f, far = 1000.0f;
  for (float fov : {10.0f, 30.0f, 45.0f, 60.0f, 80.0f, 90.0f, 120.0f, 150.0f}) {
    scene->Begin3D(near, far, fov);
    scene->SetCamera(0, 0, 0, 0, 0, -1);
    // The frustum as the projection holds it: right / near and top / near.
    std::vector<float> p(16);
    glGetFloatv(GL_PROJECTION_MATRIX, p.data());
    const double t = 1.0 / p[5];
    const double aspect = p[5] / p[0];
    int drawn = 0, tried = 0;
    for (double depth : {1.5, 5.0, 60.0, 900.0}) {
      for (int sx = -1; sx <= 1; ++sx) {
        for (int sy = -1; sy <= 1; ++sy) {
          if (sx == 0 && sy == 0) continue;
          // Just inside the edge or corner: the cube's centre on the frustum's side.
          const double x = sx * aspect * t * depth, y = sy * t * depth;
          scene->Translate(static_cast<float>(x), static_cast<float>(y),
                           static_cast<float>(-depth));
          ++tried;
          if (Drawn()) {
            ++drawn;
          } else {
            ADD_FAILURE() << "fov " << fov << " hid the object at " << x << ", " << y << ", "
                          << -depth;
          }
        }
      }
    }
    EXPECT_EQ(drawn, tried);
  }
}

TEST_F(ViewCull, OnlyObjectsWhollyOutsideAreSkipped) {
  scene->Begin3D(1.0f, 1000.0f, 60.0f);
  scene->SetCamera(0, 0, 10, 0, 0, 0);
  struct Case {
    Float3 at;
    bool drawn;
  };
  const Case cases[] = {
      {{0, 0, 0}, true},
      {{0, 0, 30}, false},     // behind the camera
      {{400, 0, 0}, false},    // far to the side
      {{0, 0, 10.05f}, true},  // its sphere holds the camera, its centre behind it
  };
  for (const Case& c : cases) {
    scene->Translate(c.at.x, c.at.y, c.at.z);
    EXPECT_EQ(Drawn(), c.drawn) << c.at.x << " " << c.at.y << " " << c.at.z;
  }
}

TEST_F(ViewCull, TheWholeTransformAndTheCameraPlaceTheSphere) {
  // A small triangle 50 units along the object's own x axis.
  MeshObjectX& mesh = Meshes(21, 1);
  mesh.colours.Append(kColourWhite);
  add_packed_frame(mesh, {packed(49, 0, 0, 0), packed(51, 0, 0, 0), packed(50, 1, 0, 0)});
  mesh.BuildArrays();
  mesh.ComputeFrameBounds();
  scene->Begin3D(1.0f, 1000.0f, 30.0f);
  scene->SetCamera(0, 0, 0, 0, 0, -1);
  EXPECT_FALSE(Drawn(21));  // beside the camera
  scene->Rotate(90, 0, 1, 0);
  EXPECT_TRUE(Drawn(21));  // turned in front of it by level 0's rotation
  scene->PushTransform();
  scene->Rotate(180, 0, 1, 0);
  EXPECT_FALSE(Drawn(21));  // and behind it by level 1's
  scene->Scale(0.5f, 0.5f, 0.5f);
  EXPECT_TRUE(Drawn(21));  // level 1 only scales: in front, 25 units away
  scene->PopTransform();
  // The camera turned to look along +x sees the object without any transform.
  scene->SetCamera(0, 0, 0, 1, 0, 0);
  EXPECT_TRUE(Drawn(21));
}

TEST_F(ViewCull, TranslationsEndWhereTheGLsFixedPointRangeEnds) {
  // A triangle 2^31 units to the left of its slot's origin, 10 ahead of the camera (decoding
  // turns x and z round): moved 3e9 to the right, the GL moves it only to the end of its range,
  // 2^31, and draws it in front of the camera; so the cull must keep it.
  MeshObjectX& mesh = Meshes(21, 1);
  mesh.colours.Append(kColourWhite);
  add_packed_frame(mesh, {packed(0, 0, 0, 0), packed(0, 2, 0, 0), packed(0, 0, 2, 0)});
  mesh.frames[0].offset = Float3{2147483648.0f, 0.0f, 10.0f};
  mesh.BuildArrays();
  mesh.ComputeFrameBounds();
  scene->Begin3D(1.0f, 1000.0f, 30.0f);
  scene->SetCamera(0, 0, 0, 0, 0, -1);
  for (float x : {2147483648.0f, 3e9f, 1e30f}) {
    scene->Translate(x, 0, 0);
    EXPECT_TRUE(Drawn(21)) << x;
  }
  scene->Translate(-1e30f, 0, 0);
  EXPECT_FALSE(Drawn(21));
}

TEST_F(ViewCull, OrthographicViewsKeepWhatTheBoxHolds) {
  scene->Begin3D(-50.0f, 50.0f, -20.0f);
  scene->SetCamera(0, 0, 0, 0, 0, -1);
  // Half-height 100 x tan(10 degrees) x -50 ... the box reaches |near| x tan x 100 each way.
  const double top = 50.0 * std::tan(10.0 * 3.14159265358979 / 180.0) * 100.0;
  for (double y : {0.0, top * 0.99, -top * 0.99}) {
    for (double z : {-40.0, 0.0, 40.0}) {
      scene->Translate(0, static_cast<float>(y), static_cast<float>(z));
      EXPECT_TRUE(Drawn()) << y << " " << z;
    }
  }
  scene->Translate(0, static_cast<float>(top * 3.0), 0);
  EXPECT_FALSE(Drawn());
}

TEST_F(ViewCull, NothingIsCulledBeforeAFrameIsSetUp) {
  scene->Translate(0, 0, 500);
  EXPECT_TRUE(Drawn());
}

// ---- A GL with the multitexture entry points ----

Strings ext_calls;
std::string unit_text(GLenum unit) { return std::to_string(unit - kGlTexture0); }
void fake_active(GLenum unit) { ext_calls.push_back("active " + unit_text(unit)); }
void fake_client(GLenum unit) { ext_calls.push_back("client " + unit_text(unit)); }
void fake_gen(GLsizei n, GLuint* names) {
  static GLuint next = 500;
  for (GLsizei i = 0; i < n; ++i) names[i] = next++;
  ext_calls.push_back("gen " + std::to_string(names[0]));
}
void fake_delete(GLsizei, const GLuint* names) {
  ext_calls.push_back("delete " + std::to_string(names[0]));
}
void fake_bind(GLenum, GLuint name) { ext_calls.push_back("bind " + std::to_string(name)); }
void fake_data(GLenum, ptrdiff_t bytes, const void*, GLenum usage) {
  ext_calls.push_back("data " + std::to_string(bytes) +
                      (usage == kGlStaticDraw ? " static" : " stream"));
}
char mapped_bytes[4096];
void* fake_map(GLenum, GLenum) {
  ext_calls.push_back("map");
  return mapped_bytes;
}
GLboolean fake_unmap(GLenum) {
  ext_calls.push_back("unmap");
  return GL_TRUE;
}

class Multitexture : public Drawing {
 protected:
  void SetUp() override {
    Drawing::SetUp();
    saved_ = gl_ext_multitexture;
    gl_ext_multitexture =
        GlExtMultitexture{fake_active, fake_client, fake_gen,   fake_delete, fake_bind,
                          fake_data,   fake_map,    fake_unmap, nullptr};
    ext_calls.clear();
  }
  void TearDown() override {
    gl_ext_multitexture = saved_;
    Drawing::TearDown();
  }
  GlExtMultitexture saved_;
};

TEST_F(Multitexture, AStaticFrameFillsItsBufferOnceAndChangingOnesRefillTheirs) {
  MeshObjectX& mesh = Meshes(1, 1);
  triangle_frames(mesh, {0, 4});
  const Strings first = Draw(1);
  const Strings second = Draw(1);
  EXPECT_EQ(ext_calls, (Strings{"gen 500", "bind 500", "data 264 static", "bind 0", "active 1",
                                "active 0", "bind 500", "bind 0", "active 1", "active 0"}));
  // The arrays are offsets into the bound buffer.
  EXPECT_EQ(first[2], printed_ops([] { glVertexPointer(3, GL_FLOAT, 88, nullptr); })[0]);
  EXPECT_EQ(first, second);
  ext_calls.clear();
  Draw(1, 0, 1, 0.5f, 1);
  Draw(1, 0, 1, 0.5f, 1);
  EXPECT_EQ(ext_calls[0], "gen 501");
  EXPECT_EQ(ext_calls[2], "data 264 stream");
  EXPECT_EQ(Strings(ext_calls.begin() + 6, ext_calls.begin() + 9),
            (Strings{"bind 501", "map", "unmap"}));
  // Clearing the mesh deletes both buffers.
  ext_calls.clear();
  mesh.Clear(0);
  EXPECT_EQ(ext_calls, (Strings{"delete 500", "delete 501"}));
}

TEST_F(Multitexture, TheSecondSlotGoesToTheSecondUnit) {
  gl_ext_multitexture.bind_buffer = nullptr;  // no buffer objects
  MeshObjectX& mesh = Meshes(2, 1);
  triangle_frames(mesh, {0});
  renderer->bound_slot = 1;
  renderer->bound_slot2 = 2;
  renderer->texture_names[1].first = 11;
  renderer->texture_names[2].first = 22;
  const Strings rows = Draw(2);
  EXPECT_EQ(scene_test::only(rows, {"glBindTexture"}), printed_ops([] {
              glBindTexture(GL_TEXTURE_2D, 22);
              glBindTexture(GL_TEXTURE_2D, 11);
            }));
  EXPECT_EQ(scene_test::only(rows, {"glTexCoordPointer"}).size(), 2u);
  EXPECT_EQ(Strings(ext_calls.begin(), ext_calls.begin() + 4),
            (Strings{"active 1", "client 1", "active 0", "client 0"}));
}

TEST_F(Multitexture, BumpLightingWritesLightTermsAndCombinesThem) {
  gl_ext_multitexture.bind_buffer = nullptr;
  MeshObjectX& mesh = Meshes(3, 1);
  triangle_frames(mesh, {0});
  scene->SetLight(-1, 0xFFFFFF, 0, 0, 100, 0, 0, 0, 1, 0);
  const Strings rows = Draw(3);
  // A light far along +z over the triangle in the z = 0 plane: the normal term is about 1.
  ASSERT_EQ(mesh.work_vertices.used, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(std::fabs(mesh.work_vertices[i].light_term[2] - 0.5f), 0.5f, 0.01f) << i;
  }
  const char* base = reinterpret_cast<const char*>(mesh.work_vertices.items);
  EXPECT_EQ(scene_test::only(rows, {"glColorPointer"}),
            printed_ops([&] { glColorPointer(3, GL_FLOAT, 88, base + 32); }));
  EXPECT_EQ(scene_test::only(rows, {"glTexEnv"}).size(), 1u + 6u + 2u);
}

}  // namespace

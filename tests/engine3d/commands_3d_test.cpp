// The 3D commands on a scene and 2D renderer made current for them: every command over edge
// values of its arguments (NaN, infinities, slots outside the table, negative sizes) without a
// crash, then the argument conversions, the face queries, the load through a media pack, the
// collision commands with their debug shapes and the picking commands.
#include "engine3d/commands_3d.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine3d/rainbows3d.h"
#include "runtime/core/engine_link.h"
#include "runtime/files/media_pack.h"
#include "tests/engine3d/commands_3d_test_support.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/support/captured_output.h"
#include "tests/support/pack_writer.h"
#include "tests/support/test_folder.h"

namespace {

using scene_test::printed_ops;
using Strings = std::vector<std::string>;

class Commands3D : public scene_test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    debug_output = 0;
    scene->BuildCube(5, 2.0f);  // edge 2 about the origin
  }
  void TearDown() override {
    debug_output = 0;
    CommandsTest::TearDown();
  }
};

// The GL colours (r, g, b rounded to 0 or 1) of the glColor rows.
Strings colours_of(const Strings& rows) {
  Strings out;
  for (const std::string& r : rows) {
    float red, green, blue, alpha;
    if (std::sscanf(r.c_str(), "glColor \"%f %f %f %f", &red, &green, &blue, &alpha) == 4) {
      out.push_back(std::to_string(int(red + 0.5f)) + std::to_string(int(green + 0.5f)) +
                    std::to_string(int(blue + 0.5f)));
    }
  }
  return out;
}

TEST_F(Commands3D, EveryCommandTakesEdgeValues) {
  const double nan = std::nan(""), inf = INFINITY;
  const double values[] = {nan, inf, -inf, -1.0, 0.0, 0.5, 4095.0, 4096.0, 65536.0, -1e300, 1e300};
  NumArray array;
  array.Dimension(16, 0, 0, 0);
  const std::string folder = make_test_folder("commands3d");
  ASSERT_FALSE(folder.empty());
  CurrentFolder in_folder(folder);
  ASSERT_TRUE(in_folder.ok());
  for (int debug : {0, 1}) {
    debug_output = debug;
    for (double v : values) {
      for (int k = 0; k < 16; ++k) array.data[k] = v;
      NumArray face;
      double a = 1, b = 2, c = 3;
      RtString name("no-such-model.qmd");
      stdout_of([&] {
        cmd_begin_3d(v, v, v);
        cmd_set_camera(v, v, v, v, v, v);
        cmd_set_camera_up(v, v, v);
        cmd_set_cull_mode(v);
        cmd_set_fog(v, v, v, v);
        cmd_set_light(v, v, v, v, v, v, v, v, v);
        cmd_set_default_light(v, v);
        cmd_set_normals_flag(v);
        cmd_set_smoothing_mode(v);
        cmd_set_texture_offset(v, v);
        cmd_bind_textures(v, v);
        cmd_set_second_texture_mode(v);
        cmd_push_transform();
        cmd_translate(v, v, v);
        cmd_scale(v, v, v);
        cmd_rotate(v, v, v, v);
        cmd_multiply_matrix(array);
        cmd_draw_object(5, v);
        cmd_draw_object(v, 0);
        cmd_draw_object_tween(5, v, v, v, v);
        cmd_draw_object_tween(v, v, v, v, v);
        cmd_get_face_count(v);
        cmd_get_face(5, v, v, face);
        cmd_get_face(v, 0, 0, face);
        cmd_draw_axes(v, v, v);
        cmd_draw_line_3d(v, v, v, v, v, v, v, v);
        cmd_draw_point_3d(v, v, v, v, v);
        cmd_collide_sphere(5, v, v, v, v, v);
        cmd_collide_sphere(v, 0, 1, 0, 0, 0);
        cmd_collide_box(5, v, v, v, v, v, v);
        cmd_collide_box(v, 0, 0, 0, 0, 1, 1);
        cmd_collide_ray(5, v, v, v, v, v, v, v);
        cmd_collide_ray(v, 0, 0, 0, 0, 1, 0, 0);
        cmd_project_point(v, v, v, a, b, c);
        cmd_unproject_point(v, v, v, a, b, c);
        cmd_load_object(name, v);
        cmd_save_object(RtString("saved.qmd"), v);
        cmd_start_object(v);
        cmd_add_vertex(v, v, v, v, v, v);
        cmd_new_group();
        cmd_add_vertex(v, v, v, v, v, v);
        cmd_end_object();
        cmd_pop_transform();
        cmd_clear_depth();
        cmd_end_3d();
      });
      EXPECT_EQ(scene->current_level, 0);
      EXPECT_EQ(building_slot, -1);
      // The edge values never reach slot 5.
      EXPECT_EQ(cmd_get_face_count(5), 36.0);
    }
  }
  remove_test_folder(folder);
}

TEST_F(Commands3D, ArgumentConversions) {
  struct Cull {
    double value;
    int32_t mode;
  } culls[] = {{-0.5, -1}, {0.0, 0}, {-0.0, 0}, {2.0, 1}, {std::nan(""), -1}};
  for (const Cull& c : culls) {
    cmd_set_cull_mode(c.value);
    EXPECT_EQ(scene->cull_mode, c.mode) << c.value;
    EXPECT_EQ(sprite_cull_mode, c.mode);
  }
  for (auto [n, mode] : {std::pair{-1.0, -1}, {4.0, 1}, {5.9, 2}, {-4.0, -1}}) {
    cmd_set_smoothing_mode(n);
    EXPECT_EQ(scene->smoothing_mode, mode) << n;
  }
  // Colour -1 is black fog (the unsigned conversion gives 0); only 0xFFFFFFFF is fog off.
  const auto fog_rows = [](double colour) {
    return scene_test::only(printed_ops([&] { cmd_set_fog(colour, 0, 1, 2); }),
                            {"glEnableDisable"});
  };
  EXPECT_EQ(fog_rows(-1), Strings{scene_test::enable_row(GL_FOG, 1)});
  EXPECT_EQ(fog_rows(4294967295.0), Strings{scene_test::enable_row(GL_FOG, 0)});
  // A light's debug drawing follows debug_output.
  for (int debug : {0, 1}) {
    debug_output = debug;
    const Strings rows = printed_ops([] { cmd_set_light(1, 0xFFFFFF, 1, 2, 3, 0, 0, -1, 30); });
    EXPECT_EQ(scene_test::only(rows, {"glBegin"}).size(), debug != 0 ? 2u : 0u);
  }
  // cmd_begin_3d clears the lights, the special light and the sprites' cull mode.
  cmd_set_light(-1, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 1);
  cmd_set_cull_mode(1);
  ASSERT_NE(scene->light_mask, 0);
  ASSERT_EQ(scene->special_light_on, 1);
  cmd_begin_3d(1, 100, 45);
  EXPECT_EQ(scene->light_mask, 0);
  EXPECT_EQ(scene->special_light_on, 0);
  EXPECT_EQ(sprite_cull_mode, 0);
  EXPECT_EQ(scene->cull_mode, 0);
  // cmd_end_3d: the flag cleared, the full-screen viewport requested.
  scene->state_flag = 1;
  renderer->view_width = 10;
  cmd_end_3d();
  EXPECT_EQ(scene->state_flag, 0);
  EXPECT_EQ(renderer->view_x, 0);
  EXPECT_NE(renderer->view_width, 10);
  // Sprite slots above 65535 ignore the bind; -1 switches texturing off.
  renderer->bound_slot = 3;
  cmd_bind_textures(65536, 0);
  EXPECT_EQ(renderer->bound_slot, 3);
  cmd_bind_textures(-1, -1);
  EXPECT_EQ(renderer->bound_slot, -1);
}

TEST_F(Commands3D, TweenPositionsThatAreNotFiniteAreFrameZero) {
  // Four frames of one triangle at depths 0, 4, 8 and 12; a tween between them fills the work
  // array with the frames it mixes.
  MeshObjectX& mesh = *[&] {
    ObjectSlot& s = scene->object_slots[6];
    EXPECT_TRUE(s.ResizeMeshes(1));
    s.meshes.used = 1;
    s.loaded = 1;
    return &s.meshes[0];
  }();
  mesh.colours.Append(kColourWhite);
  for (uint8_t z : {0, 4, 8, 12}) {
    mesh_test::add_packed_frame(mesh, {mesh_test::packed(0, 0, z, 0), mesh_test::packed(4, 0, z, 0),
                                       mesh_test::packed(0, 4, z, 0)});
  }
  for (float u : {0.0f, 1.0f, 0.0f}) mesh.tex_u.Append(u);
  for (float v : {0.0f, 0.0f, 1.0f}) mesh.tex_v.Append(v);
  mesh.BuildArrays();
  mesh.ComputeFrameBounds();
  const auto depths = [&](double a, double b) {
    cmd_draw_object_tween(6, a, b, 0.5, 1);
    std::vector<float> z;
    for (int32_t i = 0; i < mesh.work_vertices.used; ++i) {
      z.push_back(mesh.work_vertices[i].position.z);
    }
    return z;
  };
  const double inf = INFINITY, nan = std::nan("");
  // From 0 to 3 at 0.5 is halfway between frames 1 and 2: depth 6.
  ASSERT_EQ(depths(0, 3), (std::vector<float>{6, 6, 6}));
  for (double p : {inf, -inf, nan}) {
    EXPECT_EQ(depths(p, 3), depths(0, 3)) << p;
    EXPECT_EQ(depths(3, p), depths(3, 0)) << p;
  }
  // A finite position beyond the range still saturates: past the frames, the last one, drawn
  // straight from its render array.
  const Strings rows = printed_ops([] { cmd_draw_object_tween(6, 1e12, 1e13, 0.5, 1); });
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(rows[2], printed_ops([&] {
              glVertexPointer(3, GL_FLOAT, 88, mesh.frames[3].render_vertices.items);
            })[0]);
}

TEST_F(Commands3D, MultiplyMatrixTakesOnlySixteenElementsInOneDimension) {
  NumArray square, flat, longer;
  square.Dimension(4, 4, 0, 0);
  flat.Dimension(16, 0, 0, 0);
  longer.Dimension(17, 0, 0, 0);
  for (int k = 0; k < 16; ++k) flat.data[k] = k + 0.5;
  cmd_multiply_matrix(square);
  cmd_multiply_matrix(longer);
  EXPECT_EQ(scene->levels[0].matrix_count, 0);
  cmd_multiply_matrix(flat);
  ASSERT_EQ(scene->levels[0].matrix_count, 1);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(scene->levels[0].matrices[0][k], k + 0.5f);
}

TEST_F(Commands3D, FacesCountRenderVerticesOverTheMeshes) {
  // Slot 6: a mesh of two triangles (6 render vertices), a mesh without frames, a mesh of one.
  ObjectSlot& s = scene->object_slots[6];
  ASSERT_TRUE(s.ResizeMeshes(3));
  s.meshes.used = 3;
  for (int m : {0, 2}) {
    ASSERT_TRUE(s.meshes[m].frames.Append(MeshFrame()));
    for (int k = 0; k < (m == 0 ? 6 : 3); ++k) {
      MeshVertex v;
      v.position = Float3{float(m * 100 + k), 1, 2};
      v.u = 0.25f;
      v.v = -0.5f;
      v.colour = 0x00FDFDFDu;
      v.normal = Float3{0, 0, 1};
      ASSERT_TRUE(s.meshes[m].frames[0].render_vertices.Append(v));
    }
  }
  EXPECT_EQ(cmd_get_face_count(6), 9.0);
  EXPECT_EQ(cmd_get_face_count(7), 0.0);
  NumArray face;
  cmd_get_face(6, 0, 4, face);
  ASSERT_EQ(face.dim0, 3);
  ASSERT_EQ(face.dim1, 9);
  const double row4[9] = {4, 1, 2, 0.25, -0.5, double(0x00FDFDFDu), 0, 0, 1};
  for (int col = 0; col < 9; ++col) {
    EXPECT_EQ(*face.At(0, col, 0, 0), row4[col]) << col;
    EXPECT_EQ(*face.At(2, col, 0, 0), 0.0) << col;  // past the mesh's end
  }
  EXPECT_EQ(*face.At(1, 0, 0, 0), 5.0);
  // Index 6 is the first vertex of the third mesh (the second holds none).
  cmd_get_face(6, 0, 6, face);
  EXPECT_EQ(*face.At(0, 0, 0, 0), 200.0);
  EXPECT_EQ(*face.At(2, 0, 0, 0), 202.0);
  // Beyond every mesh, at a negative index, in a frame no mesh has: all zero.
  for (auto [frame, index] : {std::pair{0.0, 9.0}, {0.0, -2.0}, {1.0, 0.0}}) {
    cmd_get_face(6, frame, index, face);
    for (int row = 0; row < 3; ++row) {
      if (frame == 0 && index == -2 && row == 2) continue;  // vertex 0
      EXPECT_EQ(*face.At(row, 0, 0, 0), 0.0) << frame << " " << index << " " << row;
    }
  }
  cmd_get_face(6, 0, -2, face);
  EXPECT_EQ(*face.At(2, 0, 0, 0), 0.0);
  EXPECT_EQ(*face.At(2, 1, 0, 0), 1.0);
}

TEST_F(Commands3D, LoadWritesTheResolvedPathIntoTheName) {
  const std::string folder = make_test_folder("load3d");
  ASSERT_FALSE(folder.empty());
  CurrentFolder in_folder(folder);
  ASSERT_TRUE(in_folder.ok());
  stdout_of([] { cmd_save_object(RtString("cube.qmd"), 5); });
  const std::vector<uint8_t> model = read_file("cube.qmd");
  ASSERT_FALSE(model.empty());
  // A plain file: the name stays as it is.
  RtString plain("cube.qmd");
  stdout_of([&] { cmd_load_object(plain, 8); });
  EXPECT_STREQ(plain.CStr(), "cube.qmd");
  EXPECT_EQ(cmd_get_face_count(8), 36.0);
  // Missing: nothing happens to the slot.
  RtString missing("gone.qmd");
  stdout_of([&] { cmd_load_object(missing, 8); });
  EXPECT_EQ(cmd_get_face_count(8), 36.0);

  // From a media pack: the string holds the unpacked file's path, with its length.
  PackWriter writer(false);
  writer.AddEntry("packed.qmd", model);
  ASSERT_TRUE(write_file("media.pak", writer.Finish()));
  MediaPack* const saved = media_packs[1];
  media_packs[1] = create_media_pack();
  ASSERT_NE(media_packs[1], nullptr);
  std::snprintf(media_packs[1]->pack_path, sizeof media_packs[1]->pack_path, "media.pak");
  RtString packed("packed.qmd");
  stdout_of([&] { cmd_load_object(packed, 9); });
  EXPECT_NE(std::string(packed.CStr()), "packed.qmd");
  EXPECT_EQ(packed.Length(), static_cast<int32_t>(std::strlen(packed.CStr())));
  EXPECT_EQ(cmd_get_face_count(9), 36.0);
  delete_media_pack(media_packs[1]);
  media_packs[1] = saved;
  remove_test_folder(folder);
}

TEST_F(Commands3D, CollisionCommandsAndTheirDebugShapes) {
  // The cube spans -1..1. The box's height is along y, its size along x and z.
  EXPECT_EQ(cmd_collide_box(5, 0, 0, 1.9, 0, 0.2, 2), 1.0);
  EXPECT_EQ(cmd_collide_box(5, 0, 0, 1.9, 0, 2, 0.2), 0.0);
  EXPECT_EQ(cmd_collide_box(5, 0, 1.9, 0, 0, 2, 0.2), 1.0);
  EXPECT_EQ(cmd_collide_sphere(5, 0, 0.5, 0, 0, 1.4), 1.0);
  EXPECT_EQ(cmd_collide_sphere(5, 0, 0.5, 0, 0, 1.6), 0.0);
  EXPECT_EQ(cmd_collide_sphere(5, 1, 5, 0, 0, 0), 0.0);  // no frame 1
  // The cube's faces lie where its quantised corners put them.
  float top = 0;
  for (int32_t k = 0; k < scene->object_slots[5].meshes[0].frames[0].render_vertices.used; ++k) {
    top = std::max(top, scene->object_slots[5].meshes[0].frames[0].render_vertices[k].position.z);
  }
  ASSERT_NEAR(top, 1.0f, 0.01f);
  EXPECT_FLOAT_EQ(cmd_collide_ray(5, 0, 0, 0, 5, 0, 0, -3), 5 - top);
  EXPECT_FLOAT_EQ(cmd_collide_ray(5, 0, 0, 0, 5, 0, 0, 1), top - 5);
  EXPECT_EQ(cmd_collide_ray(5, 0, 0, 3, 5, 0, 0, -1), 0.0);

  // Nothing is drawn without debug_output; with it, red (hit) or green (miss).
  EXPECT_TRUE(colours_of(printed_ops([] { cmd_collide_sphere(5, 0, 0.5, 0, 0, 1.4); })).empty());
  debug_output = 1;
  struct Case {
    std::function<void()> command;
    const char* colour;
  } cases[] = {
      {[] { cmd_collide_sphere(5, 0, 0.5, 0, 0, 1.4); }, "100"},
      {[] { cmd_collide_sphere(5, 0, 0.5, 0, 0, 1.6); }, "010"},
      {[] { cmd_collide_box(5, 0, 0, 1.9, 0, 0.2, 2); }, "100"},
      {[] { cmd_collide_box(5, 0, 0, 1.9, 0, 2, 0.2); }, "010"},
      {[] { cmd_collide_ray(5, 0, 0, 0, 5, 0, 0, -3); }, "100"},
      {[] { cmd_collide_ray(5, 0, 0, 0, 5, 0, 0, 1); }, "100"},
      {[] { cmd_collide_ray(5, 0, 0, 3, 5, 0, 0, -1); }, "010"},
  };
  for (const Case& c : cases) {
    const Strings colours = colours_of(printed_ops(c.command));
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.front(), c.colour);
  }
  // The widths (this GL draws every line 1 wide, so they show in no picture): a sphere or box
  // that touches 1 and one that does not 5, a ray that hits 5 and one that hits nothing 1.
  struct Style {
    bool ray, hit;
    uint32_t colour;
    float width;
  };
  for (const Style& s : {Style{false, true, 0x0000FF, 1}, Style{false, false, 0x00FF00, 5},
                         Style{true, true, 0x0000FF, 5}, Style{true, false, 0x00FF00, 1}}) {
    const DebugShapeStyle got = debug_shape_style(s.ray, s.hit);
    EXPECT_EQ(got.colour, s.colour) << s.ray << s.hit;
    EXPECT_EQ(got.width, s.width) << s.ray << s.hit;
  }
  // The ray is drawn from its start along the unit direction to the hit, or 1000 without one.
  const auto ray_ends = [](const std::function<void()>& command) {
    Strings ends;
    for (const std::string& r : printed_ops(command)) {
      if (r.rfind("glVertex", 0) == 0) ends.push_back(r);
    }
    return ends;
  };
  const Strings hit = ray_ends([] { cmd_collide_ray(5, 0, 0, 0, 5, 0, 0, -3); });
  const Strings want_hit = printed_ops([&] {
    glVertex3f(0, 0, 5);
    glVertex3f(0, 0, top);
  });
  EXPECT_EQ(hit, want_hit);
  const Strings miss = ray_ends([] { cmd_collide_ray(5, 0, 0, 3, 5, 0, 0, -1); });
  const Strings want_miss = printed_ops([] {
    glVertex3f(0, 3, 5);
    glVertex3f(0, 3, -995);
  });
  EXPECT_EQ(miss, want_miss);
}

TEST_F(Commands3D, PickingCountsRowsFromTheTop) {
  glViewport(0, 0, 320, 240);
  // Identity matrices: window row 0 (the top) is the top of the view, y = 1 - 2 / 240.
  double x = 7, y = 7, z = 7;
  cmd_unproject_point(160, 0, 0.5, x, y, z);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, 1 - 2.0 / 240, 1e-6);
  EXPECT_NEAR(z, 0, 1e-6);
  double wx = 7, wy = 7, depth = 7;
  cmd_project_point(0, 1, 0, wx, wy, depth);
  EXPECT_DOUBLE_EQ(wx, 160);
  EXPECT_DOUBLE_EQ(wy, 0);
  EXPECT_DOUBLE_EQ(depth, 0.5);
  // A point that cannot be projected leaves the variables.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-1, 1, -1, 1, 1, 10);
  glMatrixMode(GL_MODELVIEW);
  wx = wy = depth = 7;
  cmd_project_point(1, 1, 0, wx, wy, depth);
  EXPECT_EQ(wx, 7);
  EXPECT_EQ(depth, 7);
}

TEST_F(Commands3D, DebugPrintWritesALine) {
  EXPECT_EQ(stdout_of([] { cmd_debug_print("hello 3D"); }), "hello 3D\n");
  EXPECT_EQ(stdout_of([] { cmd_debug_print(nullptr); }), "\n");
}

}  // namespace

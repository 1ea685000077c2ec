// The 3D scene: construction, the per-frame flag, object slots, the object builder, loading
// and saving objects, and the transform stack with its replay onto the GL matrix.
#include "engine3d/rainbows3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/commands_3d.h"
#include "engine3d/scene_maths.h"
#include "gfx2d/scene_link.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/engine3d/scene_test_support.h"
#include "tests/support/captured_output.h"
#include "tests/support/process_runner.h"

namespace {

using scene_test::printed_ops;
using scene_test::SceneTest;

TEST(Rainbows3D, ConstructionSetsItsFewFieldsAndZeroesTheRest) {
  // The renderer pointer is a made-up address; the test only checks that the constructor stores it
  // unchanged.
  OpenGLRainbows* const renderer = reinterpret_cast<OpenGLRainbows*>(0x1000);
  auto scene = std::make_unique<Rainbows3D>(renderer);
  EXPECT_EQ(scene->renderer, renderer);
  // Mode 2 is one of the two modes (1 and 2) under which EndObject builds normals, so a new scene
  // smooths by default.
  EXPECT_EQ(scene->smoothing_mode, 2);
  EXPECT_EQ(scene->state_flag, 0);
  EXPECT_EQ(scene->light_mask, 0);
  EXPECT_EQ(scene->current_level, 0);
  // Level 0 scales by 1, so that objects drawn before any camera is set are not points.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scene->levels[0].scale[i], 1.0f);
  EXPECT_EQ(scene->levels[0].translation[0], 0.0f);
  // Levels above 0 start with a zero scale; PushTransform resets a level to scale 1 before it is
  // used, so this zero is never replayed.
  EXPECT_EQ(scene->levels[1].scale[0], 0.0f);
  EXPECT_EQ(scene->levels[15].matrix_count, 0);
  EXPECT_EQ(scene->near_plane, 0.0f);
  EXPECT_EQ(scene->camera_up[1], 0.0f);
  EXPECT_EQ(scene->view_cull.ready, 0);
  // Every slot starts unloaded, with no scene textures, GL names or meshes.
  for (const ObjectSlot& slot : scene->object_slots) {
    ASSERT_EQ(slot.loaded, 0);
    ASSERT_EQ(slot.scene_textures, 0);
    ASSERT_EQ(slot.gl_textures.Count(), 0);
    ASSERT_EQ(slot.meshes.Count(), 0);
  }
}

TEST(Rainbows3D, StateFlagIsClearedByTheFrameFlagCall) {
  auto scene = std::make_unique<Rainbows3D>(nullptr);
  scene->SetStateFlag(1);
  EXPECT_EQ(scene->state_flag, 1);
  scene->SetStateFlag(0);
  EXPECT_EQ(scene->state_flag, 0);

  // Without a scene the call does nothing; with one it clears the scene's flag.
  scene_3d = nullptr;
  // With no global scene the call must return without touching anything; the flag set to 7
  // afterwards is what the second call is expected to clear.
  scene_clear_frame_flag();
  scene->SetStateFlag(7);
  scene_3d = scene.get();
  scene_clear_frame_flag();
  EXPECT_EQ(scene->state_flag, 0);
  // The global is cleared again because the scene is freed at the end of the test, and a later
  // test would otherwise see a pointer to freed memory.
  scene_3d = nullptr;
}

TEST(Commands3D, SecondTextureMode) {
  // The double is turned into an int by truncation toward zero (3.9 gives 3), and a value far
  // below the int range gives INT32_MIN.
  cmd_set_second_texture_mode(3.9);
  EXPECT_EQ(second_texture_mode, 3);
  cmd_set_second_texture_mode(-1e300);
  EXPECT_EQ(second_texture_mode, INT32_MIN);
  cmd_set_second_texture_mode(0);
  EXPECT_EQ(second_texture_mode, 0);
}

// ---- Object builder ----

using ObjectBuilder = SceneTest;

// The source records of the object being built in the slot.
const GrowArray<MeshVertex>& records_of(Rainbows3D& scene, int32_t slot) {
  // The builder writes every record into the first frame of the first mesh of the slot, before
  // EndObject turns them into render vertices.
  return scene.object_slots[slot].meshes[0].frames[0].source_vertices;
}

TEST_F(ObjectBuilder, StartOpensTheGroupOfItsKindAndVerticesKeepTheirColours) {
  struct Case {
    int32_t kind;
    uint32_t code;
  };
  // Kinds 0, 1 and 2 pick triangles, strip and fan; any other kind, here 7 and -1, falls back to a
  // strip.
  for (const Case& c : {Case{0, GROUP_TRIANGLES}, Case{1, GROUP_STRIP}, Case{2, GROUP_FAN},
                        Case{7, GROUP_STRIP}, Case{-1, GROUP_STRIP}}) {
    // Each StartObject restarts the slot, so every case sees exactly one record: the group marker.
    scene->StartObject(3, c.kind);
    EXPECT_EQ(building_slot, 3);
    ASSERT_EQ(records_of(*scene, 3).used, 1) << c.kind;
    const MeshVertex& marker = records_of(*scene, 3)[0];
    // A marker record carries its group code in the colour field, with red 1.0 and a zero
    // position.
    EXPECT_EQ(marker.colour, c.code) << c.kind;
    EXPECT_EQ(marker.red, 1.0f);
    EXPECT_EQ(marker.position.x, 0.0f);
  }

  // A colour with its top byte set is kept exactly as given.
  scene->AddVertex(1, 2, 3, 0.25f, 0.5f, 0xFFFFFFFCu);  // -4: an ordinary white vertex
  // For a 24-bit colour, a channel of 0xFF is stored as 0xFD (0xFFFFFF becomes 0xFDFDFD) and a
  // zero channel stays zero.
  scene->AddVertex(0, 0, 0, 0, 0, 0xFFFFFFu);
  scene->AddVertex(0, 0, 0, 0, 0, 0x0000FFu);
  // NewGroup appends a further marker inside the same object, here a fan, as the fifth record.
  scene->NewGroup(2);
  const GrowArray<MeshVertex>& r = records_of(*scene, 3);
  ASSERT_EQ(r.used, 5);
  EXPECT_EQ(r[1].colour, 0xFFFFFFFCu);
  EXPECT_EQ(r[1].green, 1.0f);
  EXPECT_EQ(r[1].position.z, 3.0f);
  EXPECT_EQ(r[1].v, 0.5f);
  EXPECT_EQ(r[1].normal.x, 0.0f);
  EXPECT_EQ(r[2].colour, 0xFDFDFDu);
  EXPECT_EQ(r[2].blue, 1.0f);
  EXPECT_EQ(r[3].colour, 0x0000FDu);
  // The low byte of 0x0000FF ends up in red, so the lowest byte is the red channel.
  EXPECT_EQ(r[3].red, 1.0f);
  EXPECT_EQ(r[3].green, 0.0f);
  EXPECT_EQ(r[4].colour, GROUP_FAN);
}

TEST_F(ObjectBuilder, NothingIsAddedWhileNoObjectIsBuilt) {
  scene->AddVertex(1, 1, 1, 0, 0, 0xFFFFFF);
  scene->NewGroup(0);
  scene->EndObject();
  // Without a StartObject, building_slot is -1 and AddVertex, NewGroup and EndObject add no mesh
  // to any slot.
  for (const ObjectSlot& slot : scene->object_slots) ASSERT_EQ(slot.meshes.used, 0);
  // Slots outside the table open nothing.
  scene->StartObject(kObjectSlots, 1);
  scene->StartObject(-1, 1);
  EXPECT_EQ(building_slot, -1);
  scene->AddVertex(1, 1, 1, 0, 0, 0xFFFFFF);
  for (const ObjectSlot& slot : scene->object_slots) ASSERT_EQ(slot.meshes.used, 0);
}

TEST_F(ObjectBuilder, EndFinishesTheMeshByTheSmoothingMode) {
  // Normals are built only under modes 1 and 2; mode 0 and the unknown mode 5 leave normals_built
  // at 0.
  for (int32_t mode : {0, 1, 2, 5}) {
    scene->smoothing_mode = mode;
    scene->BuildCube(9, 2.0f);
    // EndObject closes the building, moves the records into 36 render vertices and empties the
    // source list.
    EXPECT_EQ(building_slot, -1);
    const ObjectSlot& slot = scene->object_slots[9];
    EXPECT_EQ(slot.loaded, 1);
    EXPECT_EQ(slot.scene_textures, 0);
    ASSERT_EQ(slot.meshes.used, 1);
    const MeshObjectX& mesh = slot.meshes[0];
    // Twelve triangles.
    ASSERT_EQ(mesh.frames.used, 1);
    EXPECT_EQ(mesh.frames[0].source_vertices.used, 0);
    EXPECT_EQ(mesh.frames[0].render_vertices.used, 36) << mode;
    EXPECT_EQ(mesh.work_vertices.used, 36);
    EXPECT_EQ(mesh.normals_built, mode == 1 || mode == 2 ? 1 : 0) << mode;
    // The centre is the mean of the 36 records, not quite the cube's; the sphere holds every
    // corner.
    EXPECT_GE(mesh.frames[0].radius, std::sqrt(3.0f) - 0.02f);
    EXPECT_LT(mesh.frames[0].radius, 2.0f);
  }
}

TEST_F(ObjectBuilder, TheCubeIsClosedAndEveryFaceIsTurnedOutward) {
  // BuildCube takes the edge length, so an edge of 3 puts every corner at plus or minus 1.5 on
  // each axis, which the corner lambda checks.
  const float h = 1.5f;
  scene->BuildCube(12, 2 * h);
  const MeshObjectX& mesh = scene->object_slots[12].meshes[0];
  const GrowArray<MeshVertex>& v = mesh.frames[0].render_vertices;
  ASSERT_EQ(v.used, 36);
  // Each corner by the signs of its coordinates (bit 0 x, 1 y, 2 z).
  const auto corner = [&](const Float3& p) {
    // For example (1.5, -1.5, 1.5) sets bits 0 and 2 and gives corner 5.
    int n = 0;
    const float c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(std::fabs(c[k]), h, 1e-5f);
      if (c[k] > 0) n |= 1 << k;
    }
    return n;
  };
  // Counts each directed edge, as a pair of corner indices, over all triangles.
  std::map<std::pair<int, int>, int> edges;
  double face_area[6] = {};
  for (int32_t t = 0; t < v.used; t += 3) {
    const Float3 p[3] = {v[t].position, v[t + 1].position, v[t + 2].position};
    const int n[3] = {corner(p[0]), corner(p[1]), corner(p[2])};
    for (int k = 0; k < 3; ++k) ++edges[{n[k], n[(k + 1) % 3]}];
    // On a face: one coordinate the same at all three corners (none is a diagonal through the
    // inside).
    int face = -1;
    // Three distinct corners of one face agree on exactly one axis bit, so at most one axis can
    // match; face is 2 * axis plus 1 for the positive side, so x > 0 gives face 1 and z < 0 gives
    // face 4.
    for (int axis = 0; axis < 3; ++axis) {
      const int bit = 1 << axis;
      if ((n[0] & bit) == (n[1] & bit) && (n[1] & bit) == (n[2] & bit)) {
        face = 2 * axis + ((n[0] & bit) != 0 ? 1 : 0);
      }
    }
    ASSERT_GE(face, 0) << "triangle " << t / 3 << " crosses the inside";
    // The side the builder's normals take, (P2 - P1) x (P1 - P0), points away from the centre.
    const double a[3] = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
    const double b[3] = {p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z};
    // f is b x a, that is (P2 - P1) x (P1 - P0), the same winding the builder's normals follow.
    const double f[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2],
                         b[0] * a[1] - b[1] * a[0]};
    // The component of f along the face's axis must share the face's sign: positive for faces 1,
    // 3, 5 and negative for faces 0, 2, 4.
    const double outward = f[face / 2] * (face % 2 != 0 ? 1 : -1);
    EXPECT_GT(outward, 0) << "triangle " << t / 3 << " faces inward";
    // Half the length of the cross product is the triangle's area; a face's two triangles must add
    // up to (2h)^2 = 4h^2 = 9.
    face_area[face] += std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]) / 2;
  }
  // Closed and turned one way: every edge is met once in each direction.
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
  }
  for (double area : face_area) EXPECT_NEAR(area, 4 * h * h, 1e-4);
  // The built (smoothed) normals point outward.
  for (int32_t i = 0; i < v.used; ++i) {
    const Float3& p = v[i].position;
    const Float3& q = v[i].normal;
    // Each corner's position points out from the centre, so a normal turned outward gives a
    // positive dot product; 0.5 is the margin demanded.
    EXPECT_GT(p.x * q.x + p.y * q.y + p.z * q.z, 0.5f) << i;
  }
}

TEST_F(ObjectBuilder, AnObjectOfTwoRecordsIsCleared) {
  // The marker and one vertex make two records, too few for a triangle, so EndObject marks the
  // slot loaded but leaves its mesh with no frames.
  scene->StartObject(4, 0);
  scene->AddVertex(0, 0, 0, 0, 0, 0xFFFFFF);
  scene->EndObject();
  const ObjectSlot& slot = scene->object_slots[4];
  EXPECT_EQ(slot.loaded, 1);
  ASSERT_EQ(slot.meshes.used, 1);
  EXPECT_EQ(slot.meshes[0].frames.used, 0);
}

TEST_F(ObjectBuilder, StartDeletesTheSlotsSceneTexturesAndKeepsTheirStorage) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  ObjectSlot& slot = scene->object_slots[2];
  // With scene_textures set, the GL names in gl_textures belong to the slot, so StartObject
  // deletes them.
  ASSERT_TRUE(slot.gl_textures.Append(static_cast<int32_t>(texture)));
  slot.scene_textures = 1;
  scene->StartObject(2, 1);
  EXPECT_FALSE(scene_test::texture_exists(texture));
  EXPECT_EQ(slot.gl_textures.used, 0);
  // The list is emptied but its storage is kept for reuse.
  EXPECT_GT(slot.gl_textures.capacity, 0);
  EXPECT_EQ(slot.scene_textures, 0);
}

TEST_F(ObjectBuilder, LoadingOverTheObjectBeingBuiltEndsTheBuilding) {
  scene->StartObject(6, 1);
  scene->AddVertex(0, 0, 0, 0, 0, 0xFFFFFF);
  // The failed load prints a message, which is captured so it stays out of the test output.
  capture_stdout();
  EXPECT_EQ(scene->LoadObject("no-such-model.qmd", 6), 0);
  captured_stdout();
  // Loading into the slot being built ends the building, so the AddVertex and EndObject below have
  // no object to add to.
  EXPECT_EQ(building_slot, -1);
  scene->AddVertex(0, 0, 0, 0, 0, 0xFFFFFF);
  scene->EndObject();
  // The failed load left one empty mesh; nothing was added to it.
  ASSERT_EQ(scene->object_slots[6].meshes.used, 1);
  EXPECT_EQ(scene->object_slots[6].meshes[0].frames.used, 0);
  EXPECT_EQ(scene->object_slots[6].loaded, 0);
}

// ---- Slots: growing the mesh array ----

TEST_F(ObjectBuilder, ResizeMeshesGrowsByCopyAndLeavesSharedGlNamesAlone) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  scene->BuildCube(1, 1.0f);
  ObjectSlot& slot = scene->object_slots[1];
  // Gives the cube's mesh a GL texture name so the test can tell whether growing the array deletes
  // it.
  slot.meshes[0].second_texture = texture;
  ASSERT_TRUE(slot.ResizeMeshes(3));
  EXPECT_EQ(slot.meshes.capacity, 3);
  EXPECT_EQ(slot.meshes.used, 1);
  EXPECT_EQ(slot.meshes[0].frames[0].render_vertices.used, 36);
  EXPECT_EQ(slot.meshes[0].second_texture, texture);
  // The mesh is copied into the larger array and its texture still exists, so the old storage is
  // released without deleting the GL names the copy still holds.
  EXPECT_TRUE(scene_test::texture_exists(texture));
  // Below the capacity nothing changes.
  MeshObjectX* const items = slot.meshes.items;
  ASSERT_TRUE(slot.ResizeMeshes(2));
  EXPECT_EQ(slot.meshes.items, items);
  EXPECT_EQ(slot.meshes.capacity, 3);
  // Emptying the slot clears its meshes, which deletes what they name.
  EXPECT_EQ(scene->LoadObject(nullptr, 1), 0);
  EXPECT_FALSE(scene_test::texture_exists(texture));
}

// ---- Loading and saving ----

class SceneObjects : public SceneTest {
 protected:
  // Runs the body and returns what it printed, so expected error messages do not clutter the test
  // log.
  std::string Quiet(const std::function<void()>& body) { return stdout_of(body); }
  TempFolder dir;
};

TEST_F(SceneObjects, SavedObjectLoadsBackIntoAnotherSlot) {
  scene->BuildCube(10, 4.0f);
  ASSERT_EQ(scene->SaveObject(dir.at("cube.qmd").c_str(), 10), 1);
  EXPECT_EQ(scene->LoadObject(dir.at("cube.qmd").c_str(), 11), 1);
  const ObjectSlot& slot = scene->object_slots[11];
  EXPECT_EQ(slot.loaded, 1);
  EXPECT_EQ(slot.scene_textures, 0);
  ASSERT_EQ(slot.meshes.used, 1);
  // The loaded mesh must hold the same packed data and the same radius as the one saved.
  mesh_test::expect_same_packed_mesh(slot.meshes[0], scene->object_slots[10].meshes[0]);
  EXPECT_EQ(slot.meshes[0].frames[0].render_vertices.used, 36);
  EXPECT_EQ(slot.meshes[0].frames[0].radius, scene->object_slots[10].meshes[0].frames[0].radius);
}

TEST_F(SceneObjects, AModelWhoseQuantisationIsNotFiniteIsNotSavedAndTheOldFileStays) {
  scene->BuildCube(13, 1.0f);
  ASSERT_EQ(scene->SaveObject(dir.at("model.qmd").c_str(), 13), 1);
  const std::string before = read_file(dir.at("model.qmd"));
  // x from -3e38 to 3e38: the span, and with it the scale, overflows to infinity.
  scene->StartObject(14, 0);
  scene->AddVertex(-3e38f, 0, 0, 0, 0, 0xFFFFFF);
  scene->AddVertex(3e38f, 0, 0, 0, 0, 0xFFFFFF);
  scene->AddVertex(0, 1, 0, 0, 0, 0xFFFFFF);
  scene->EndObject();
  ASSERT_FALSE(std::isfinite(scene->object_slots[14].meshes[0].frames[0].scale.x));
  Quiet([&] { EXPECT_EQ(scene->SaveObject(dir.at("model.qmd").c_str(), 14), 0); });
  EXPECT_EQ(read_file(dir.at("model.qmd")), before);
  EXPECT_EQ(scene->LoadObject(dir.at("model.qmd").c_str(), 15), 1);
  // At the edge of the float range with a finite scale the model is saved and loads back.
  scene->StartObject(14, 0);
  scene->AddVertex(0, 0, 0, 0, 0, 0xFFFFFF);
  scene->AddVertex(3e38f, 0, 0, 0, 0, 0xFFFFFF);
  scene->AddVertex(0, 1, 0, 0, 0, 0xFFFFFF);
  scene->EndObject();
  ASSERT_EQ(scene->SaveObject(dir.at("model.qmd").c_str(), 14), 1);
  EXPECT_EQ(scene->LoadObject(dir.at("model.qmd").c_str(), 15), 1);
  mesh_test::expect_same_packed_mesh(scene->object_slots[15].meshes[0],
                                     scene->object_slots[14].meshes[0]);
}

TEST_F(SceneObjects, FailedLoadsAnswerZeroAndLeaveOneEmptyMesh) {
  // A model without frames, a missing file and a text model that is not one.
  mesh_test::ModelBytes empty;
  empty.Header().Counts(0, 0, 0);
  write_file(dir.at("empty.qmd"), empty.bytes);
  write_file(dir.at("junk.qmd"), "not a model at all");
  for (const std::string& name : {dir.at("empty.qmd"), dir.at("missing.qmd"), dir.at("junk.qmd")}) {
    // The cube is rebuilt before each load so that every failure has to clear the earlier contents
    // itself.
    scene->BuildCube(5, 1.0f);
    Quiet([&] { EXPECT_EQ(scene->LoadObject(name.c_str(), 5), 0) << name; });
    const ObjectSlot& slot = scene->object_slots[5];
    EXPECT_EQ(slot.loaded, 0);
    ASSERT_EQ(slot.meshes.used, 1);
    EXPECT_EQ(slot.meshes[0].frames.used, 0);
  }
}

TEST_F(SceneObjects, AFileThatBeginsWithTheSceneMarkIsASceneWhateverItsName) {
  write_file(dir.at("looks-like.qmd"), ";QMW\r\n[textures]\r\ncount=0\r\n");
  // A file beginning with the four-byte mark is read as a scene: the slot gets scene textures and
  // no meshes.
  EXPECT_EQ(scene->LoadObject(dir.at("looks-like.qmd").c_str(), 7), 1);
  EXPECT_EQ(scene->object_slots[7].scene_textures, 1);
  EXPECT_EQ(scene->object_slots[7].loaded, 1);
  EXPECT_EQ(scene->object_slots[7].meshes.used, 0);
  // Three of the four bytes are not the mark: a model file (that does not read).
  write_file(dir.at("short.qmd"), ";QM");
  // The short file is read as a model, which fails, and scene_textures goes back to 0.
  Quiet([&] { EXPECT_EQ(scene->LoadObject(dir.at("short.qmd").c_str(), 7), 0); });
  EXPECT_EQ(scene->object_slots[7].scene_textures, 0);
}

TEST_F(SceneObjects, SlotsOutsideTheTableAreRefused) {
  scene->BuildCube(0, 1.0f);
  ASSERT_EQ(scene->SaveObject(dir.at("c.qmd").c_str(), 0), 1);
  // INT32_MAX and INT32_MIN are included with the two neighbours of the table; load and save
  // refuse all four, and DrawObject must return without drawing.
  for (int32_t slot : {-1, kObjectSlots, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(scene->LoadObject(dir.at("c.qmd").c_str(), slot), 0);
    EXPECT_EQ(scene->SaveObject(dir.at("d.qmd").c_str(), slot), 0);
    scene->DrawObject(slot, 0, 0, 0.0f, 0);
  }
  // None of the refused saves may leave any content in d.qmd.
  EXPECT_EQ(read_file(dir.at("d.qmd")), "");
}

TEST_F(SceneObjects, SavingASlotWithoutFramesWritesNothing) {
  // Slot 20 was never built; after StartObject and EndObject it holds only the group marker, so
  // there are still no frames to save.
  EXPECT_EQ(scene->SaveObject(dir.at("none.qmd").c_str(), 20), 0);
  scene->StartObject(20, 1);
  scene->EndObject();
  EXPECT_EQ(scene->SaveObject(dir.at("none.qmd").c_str(), 20), 0);
  EXPECT_EQ(read_file(dir.at("none.qmd")), "");
  // A file that cannot be written is reported.
  scene->BuildCube(20, 1.0f);
  const std::string out =
      Quiet([&] { EXPECT_EQ(scene->SaveObject(dir.at("no-folder/x.qmd").c_str(), 20), 0); });
  // The error for a missing folder names the failure in what is printed, while the call answers 0.
  EXPECT_NE(out.find("can't write to file: "), std::string::npos);
}

// ---- Transform stack ----

using TransformStack = SceneTest;

// Translate and Scale each clear the current level's rotations and matrices but keep each other's
// values.
TEST_F(TransformStack, TranslateAndScaleKeepEachOtherAndDropRotationsAndMatrices) {
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  scene->Scale(2, 3, 4);
  scene->Rotate(10, 0, 0, 1);
  scene->MultiplyMatrix(m);
  scene->Translate(5, 6, 7);
  TransformLevel& level = scene->levels[0];
  EXPECT_EQ(level.rotation_count, 0);
  EXPECT_EQ(level.matrix_count, 0);
  EXPECT_EQ(level.scale[1], 3.0f);
  // A rotation followed by a Scale is dropped again, even when the scale is 1.
  scene->Rotate(10, 0, 0, 1);
  scene->Scale(1, 1, 1);
  EXPECT_EQ(level.rotation_count, 0);
  EXPECT_EQ(level.translation[2], 7.0f);

  // A 17th rotation or matrix is ignored.
  for (int i = 0; i < 17; ++i) {
    scene->Rotate(static_cast<float>(i), 1, 0, 0);
    scene->MultiplyMatrix(m);
  }
  // Each list holds at most 16 entries; the last kept angle is 15, so the seventeenth call (angle
  // 16) is dropped rather than overwriting an entry.
  EXPECT_EQ(level.rotation_count, 16);
  EXPECT_EQ(level.matrix_count, 16);
  EXPECT_EQ(level.rotations[15].angle, 15.0f);
}

TEST_F(TransformStack, PushResetsTheNewLevelPopStopsAtTheBottomAndPushStopsAtTheTop) {
  scene->levels[1].scale[0] = 9.0f;
  scene->levels[1].rotation_count = 3;
  // Pushing emits glPushMatrix and resets the new level to scale 1 and no rotations, wiping the
  // values planted above.
  const auto push = printed_ops([&] { scene->PushTransform(); });
  EXPECT_EQ(push, std::vector<std::string>{"glPushMatrix \"\""});
  EXPECT_EQ(scene->current_level, 1);
  EXPECT_EQ(scene->levels[1].scale[0], 1.0f);
  EXPECT_EQ(scene->levels[1].rotation_count, 0);

  EXPECT_EQ(printed_ops([&] { scene->PopTransform(); }),
            std::vector<std::string>{"glPopMatrix \"\""});
  // At level 0 a pop does nothing and emits no GL call.
  EXPECT_TRUE(printed_ops([&] { scene->PopTransform(); }).empty());
  EXPECT_EQ(scene->current_level, 0);

  for (int i = 0; i < 20; ++i) scene->PushTransform();
  // Pushes stop at the last level, and a further push emits no glPushMatrix.
  EXPECT_EQ(scene->current_level, kTransformLevels - 1);
  EXPECT_TRUE(printed_ops([&] { scene->PushTransform(); }).empty());
  while (scene->current_level > 0) scene->PopTransform();
}

TEST_F(TransformStack, ReplayGivesTranslationTimesLaterRotationsTimesEarlierOnesTimesScale) {
  scene->Translate(1, 2, 3);
  scene->Scale(2, 3, 4);
  scene->Rotate(90, 0, 0, 1);  // A
  scene->Rotate(90, 1, 0, 0);  // B
  // Rotations replay in the reverse of the order they were added, between the translation and the
  // scale.
  EXPECT_EQ(printed_ops([&] { scene->ApplyTransformStack(); }),
            (std::vector<std::string>{"glTranslate \"1 2 3\"", "glRotate \"90 1 0 0\"",
                                      "glRotate \"90 0 0 1\"", "glScale \"2 3 4\""}));
  glLoadIdentity();
  scene->ApplyTransformStack();
  const std::vector<float> m = scene_test::modelview();
  // The point (1, 1, 1): scaled (2, 3, 4), A about z (-3, 2, 4), B about x (-3, -4, 2), moved.
  const float x = m[0] + m[4] + m[8] + m[12], y = m[1] + m[5] + m[9] + m[13],
              z = m[2] + m[6] + m[10] + m[14];
  EXPECT_NEAR(x, -2.0f, 1e-4f);
  EXPECT_NEAR(y, -2.0f, 1e-4f);
  EXPECT_NEAR(z, 5.0f, 1e-4f);
}

TEST_F(TransformStack, ReplayRunsEveryLevelAndTheFloatProductMatchesTheGl) {
  const float shear[16] = {1, 0.5f, 0, 0, 0, 1, 0, 0, 0.25f, 0, 1, 0, 3, 0, 0, 1};
  scene->Translate(1, -2, 0.5f);
  scene->Rotate(30, 0, 1, 0);
  scene->MultiplyMatrix(shear);
  scene->PushTransform();
  scene->Scale(0.5f, 2, 1);
  scene->Rotate(-45, 1, 1, 0);
  scene->MultiplyMatrix(shear);
  const auto ops = printed_ops([&] { scene->ApplyTransformStack(); });
  // Each of the two levels gives four calls and begins with its matrix, so the second level's
  // matrix comes fifth.
  ASSERT_EQ(ops.size(), 8u);
  EXPECT_EQ(ops[0], "glMultMatrix \"\"");
  EXPECT_EQ(ops[4], "glMultMatrix \"\"");
  glLoadIdentity();
  scene->ApplyTransformStack();
  const std::vector<float> gl = scene_test::modelview();
  float mine[16];
  matrix_identity(mine);
  // MultiplyByTransformStack computes the same product in floats, which must agree with the GL
  // modelview matrix to 1e-4.
  scene->MultiplyByTransformStack(mine);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(mine[i], gl[i], 1e-4f) << i;
  // Pops the level pushed above so the stack ends at level 0.
  scene->PopTransform();
}

}  // namespace

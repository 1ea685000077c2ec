// Meshes: the normal table, colour decoding, quantisation, decoding into triangles, normal and
// tangent building, bounds, emptying and copying.
#include "engine3d/mesh_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine3d/mesh_arrays.h"
#include "engine3d/mesh_normals.h"
#include "gfx2d/gl_extensions.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/engine3d/scene_test_support.h"

namespace {

using mesh_test::add_packed_frame;
using mesh_test::add_source_frame;
using mesh_test::marker;
using mesh_test::packed;
using mesh_test::table_index_of;
using mesh_test::vertex;

// Pins two entries by their exact float values and (0, 0, 1) at index 5, then checks every entry's
// length. A table reordered or re-rounded fails here before any search test runs.
TEST(MeshNormals, TableHoldsTheKnownEntriesOfUnitLength) {
  EXPECT_EQ(MESH_NORMALS[0].x, -0.525731f);
  EXPECT_EQ(MESH_NORMALS[0].y, 0.0f);
  EXPECT_EQ(MESH_NORMALS[0].z, 0.850651f);
  EXPECT_EQ(table_index_of(Float3{0.0f, 0.0f, 1.0f}), 5);
  EXPECT_EQ(MESH_NORMALS[161].x, -0.688191f);
  EXPECT_EQ(MESH_NORMALS[161].y, -0.587785f);
  EXPECT_EQ(MESH_NORMALS[161].z, -0.425325f);
  for (int i = 0; i < kMeshNormalCount; ++i) {
    const Float3& n = MESH_NORMALS[i];
    // The tolerance of 2e-6 allows for entries given to six decimals, whose squared sum can miss 1
    // by a few millionths.
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 2e-6) << i;
  }
}

TEST(MeshNormals, NearestSearchFindsEveryEntryAndGivesZeroForNothing) {
  for (int i = 0; i < kMeshNormalCount; ++i) EXPECT_EQ(nearest_mesh_normal(MESH_NORMALS[i]), i);
  // With n = 0, every distance |(n - t) . n| is 0, so the search stops at the first entry, the
  // same as the plain search in the normals test.
  EXPECT_EQ(nearest_mesh_normal(Float3{0.0f, 0.0f, 0.0f}), 0);
  // A direction between two entries goes to the nearer one.
  const Float3 a = MESH_NORMALS[5], b = MESH_NORMALS[4];
  // a + 3b puts three quarters of the weight on entry 4, so the normalised sum lies nearer 4 than
  // 5.
  const Float3 near_b = mesh_normalise(Float3{a.x + 3 * b.x, a.y + 3 * b.y, a.z + 3 * b.z});
  EXPECT_EQ(nearest_mesh_normal(near_b), 4);
  // Normalising leaves vectors too short to measure alone.
  const Float3 tiny = mesh_normalise(Float3{1e-4f, 0.0f, 0.0f});
  // A length of 1e-4 is passed through as it is: x stays 1e-4 instead of becoming 1.
  EXPECT_EQ(tiny.x, 1e-4f);
}

TEST(MeshColours, DecodingGivesComponentsAndTheKeptColour) {
  // Each case holds the stored colour, the three components decode_colour should give, and the
  // colour it keeps in the vertex.
  struct Case {
    uint32_t colour;
    float red, green, blue;
    uint32_t kept;
    // clang-format off
  } cases[] = {
      {0x0000FF, 1.0f, 0.0f, 0.0f, 0x0000FD},
      {0xFFFFFF, 1.0f, 1.0f, 1.0f, 0xFDFDFD},
      // 128, 64, 32 of 255 keep 126, 63, 31 of 253.
      {0x204080, 128 / 255.0f, 64 / 255.0f, 32 / 255.0f, 0x1F3F7E},
      {0x000000, 0.0f, 0.0f, 0.0f, 0x000000},
      {GROUP_TRIANGLES, 1.0f, 1.0f, 1.0f, GROUP_TRIANGLES},
      {GROUP_STRIP, 1.0f, 1.0f, 1.0f, GROUP_STRIP},
      {GROUP_FAN, 1.0f, 1.0f, 1.0f, GROUP_FAN},
      {kColourPlainWhite, 1.0f, 1.0f, 1.0f, kColourPlainWhite},
  };
  // clang-format on
  for (const Case& c : cases) {
    MeshVertex v;
    // For an ordinary colour, red is the low byte and each component is byte / 255. The kept
    // colour scales each byte by 253 / 255, dropping the fraction: 128 gives 126.996, kept as 126
    // (0x7E), and 255 gives 253. Group codes and plain white decode as white and keep their own
    // code.
    decode_colour(c.colour, v);
    EXPECT_EQ(v.red, c.red) << std::hex << c.colour;
    EXPECT_EQ(v.green, c.green) << std::hex << c.colour;
    EXPECT_EQ(v.blue, c.blue) << std::hex << c.colour;
    EXPECT_EQ(v.colour, c.kept) << std::hex << c.colour;
  }
}

TEST(MeshPackVertices, QuantisesToTheFrameRangeWithTheWorkedFigures) {
  MeshObjectX mesh;
  // x spans -1..1, y is flat at 3, z spans 0..510; the marker's far position is not counted.
  add_source_frame(mesh, {marker(GROUP_TRIANGLES), vertex(-1.0f, 3.0f, 0.0f),
                          vertex(1.0f, 3.0f, 510.0f), vertex(0.0f, 3.0f, 5.0f)});
  // Moving the marker to 100 after it was added shows that markers are left out of the range.
  // Counted, it would stretch x to -1..100 and change every figure below.
  mesh.frames[0].source_vertices[0].position = Float3{100.0f, 100.0f, 100.0f};
  mesh.PackVertices();

  const MeshFrame& f = mesh.frames[0];
  // scale = (max - min) / 255 and offset = -min / scale: x gives 2/255 and 127.5. The flat y falls
  // back to scale 1, so offset is -3.
  EXPECT_EQ(f.scale.x, 2.0f / 255.0f);
  EXPECT_EQ(f.offset.x, 1.0f / (2.0f / 255.0f));
  EXPECT_EQ(f.scale.y, 1.0f);
  EXPECT_EQ(f.offset.y, -3.0f);
  EXPECT_EQ(f.scale.z, 2.0f);
  // The packed array keeps the marker as vertex 0, so there are four entries for three corners.
  ASSERT_EQ(f.packed_vertices.used, 4);
  // The minimum gives 0; the maximum 255, or 254 where rounding leaves the quotient below 255.
  EXPECT_EQ(f.packed_vertices[1].x, 0);
  // x = 1 gives 1 / (2/255) + 127.5, which in floats lands just under 255 and truncates to 254. x
  // = 0 gives 127.5 and truncates to 127, and z = 5 gives 2.5, truncated to 2.
  EXPECT_EQ(f.packed_vertices[2].x, 254);
  EXPECT_EQ(f.packed_vertices[3].x, 127);
  EXPECT_EQ(f.packed_vertices[1].y, 0);
  EXPECT_EQ(f.packed_vertices[1].z, 0);
  EXPECT_EQ(f.packed_vertices[2].z, 255);
  EXPECT_EQ(f.packed_vertices[3].z, 2);
  // Decoding comes back within one step of the scale.
  mesh.BuildArrays();
  // Rendering drops the marker, so only the three corners remain.
  ASSERT_EQ(f.render_vertices.used, 3);
  // Decoding is (byte - offset) x scale: (254 - 127.5) x 2/255 ≈ 0.992, within one step of 1.
  EXPECT_NEAR(f.render_vertices[1].position.x, 1.0f, 2.0f / 255.0f);
  EXPECT_FLOAT_EQ(f.render_vertices[1].position.y, 3.0f);
  EXPECT_EQ(f.render_vertices[1].position.z, 510.0f);
}

TEST(MeshPackVertices, BuildsNormalsTexturesAndColoursAndEmptiesTheSources) {
  MeshObjectX mesh;
  // Set beforehand to show that packing clears the flag and normals have to be built again.
  mesh.normals_built = 1;
  add_source_frame(mesh, {vertex(0, 0, 0, 0x0000FF, {0.0f, 0.0f, 2.0f}, 0.25f, 0.5f),
                          vertex(1, 0, 0, kColourWhite, {0.0f, 0.0f, 0.0f}, 0.75f, 1.0f),
                          vertex(0, 1, 0, 0x0000FF, {0.0f, 0.0f, 1.0f}, 1.0f, 0.0f)});
  add_source_frame(mesh, {vertex(0, 0, 1, 0x00FF00, {0.0f, 0.0f, 1.0f}, 9.0f, 9.0f),
                          vertex(1, 0, 1, kColourWhite, {0.0f, 0.0f, 1.0f}, 9.0f, 9.0f),
                          vertex(0, 1, 1, 0x0000FF, {0.0f, 0.0f, 1.0f}, 9.0f, 9.0f)});
  // Kept to check that emptying the source vertices keeps their storage.
  const int32_t capacity = mesh.frames[0].source_vertices.capacity;
  mesh.PackVertices();

  const GrowArray<PackedVertex>& p0 = mesh.frames[0].packed_vertices;
  EXPECT_EQ(p0[0].normal_index, 5);  // (0, 0, 2) normalised
  EXPECT_EQ(p0[1].normal_index, 0);  // a zero normal
  EXPECT_EQ(p0[0].tangent_index, 0);
  EXPECT_EQ(p0[0].bitangent_index, 0);
  // Texture coordinates come from frame 0 only, v as given.
  ASSERT_EQ(mesh.tex_u.used, 3);
  EXPECT_EQ(mesh.tex_u[0], 0.25f);
  EXPECT_EQ(mesh.tex_v[1], 1.0f);
  // Frame 1's texture values of 9 never reach the tables.
  EXPECT_EQ(mesh.tex_u[2], 1.0f);
  // Colours in order of first appearance, shared by the frames.
  ASSERT_EQ(mesh.colours.used, 3);
  EXPECT_EQ(mesh.colours[0], 0x0000FFu);
  EXPECT_EQ(mesh.colours[1], kColourWhite);
  EXPECT_EQ(mesh.colours[2], 0x00FF00u);
  EXPECT_EQ(p0[2].colour_index, 0);
  // Frame 1's green is a new colour, so it takes entry 2 after frame 0's two colours.
  EXPECT_EQ(mesh.frames[1].packed_vertices[0].colour_index, 2);
  EXPECT_EQ(mesh.normals_built, 0);
  EXPECT_EQ(mesh.frames[0].source_vertices.used, 0);
  EXPECT_EQ(mesh.frames[0].source_vertices.capacity, capacity);

  // A second packing keeps the colour table and adds to it.
  add_source_frame(mesh, {});
  // The vertex goes into frame 0's emptied sources. Repacking looks up its colour after the three
  // already in the table.
  mesh.frames[0].source_vertices.Append(vertex(0, 0, 0, 0x123456));
  mesh.PackVertices();
  ASSERT_EQ(mesh.colours.used, 4);
  EXPECT_EQ(mesh.colours[3], 0x123456u);
  EXPECT_EQ(mesh.frames[0].packed_vertices[0].colour_index, 3);
}

// kColourPlainWhite carries no group meaning when packing: the vertex counts toward the range and
// gets a normal like any other.
TEST(MeshPackVertices, PlainWhiteCodeIsAnOrdinaryVertex) {
  MeshObjectX mesh;
  add_source_frame(mesh, {vertex(0, 0, 0), vertex(510, 0, 0, kColourPlainWhite, {1.0f, 0.0f, 0.0f}),
                          vertex(0, 2, 0)});
  mesh.PackVertices();
  const PackedVertex& p = mesh.frames[0].packed_vertices[1];
  // It sets the x range (scale 510 / 255), is quantised and gets its normal.
  EXPECT_EQ(mesh.frames[0].scale.x, 2.0f);
  EXPECT_EQ(p.x, 255);
  EXPECT_EQ(p.normal_index, table_index_of(Float3{1.0f, 0.0f, 0.0f}));
  mesh.BuildArrays();
  ASSERT_EQ(mesh.frames[0].render_vertices.used, 3);
  const MeshVertex& drawn = mesh.frames[0].render_vertices[1];
  EXPECT_EQ(drawn.colour, kColourPlainWhite);
  EXPECT_EQ(drawn.red, 1.0f);
  EXPECT_EQ(drawn.blue, 1.0f);
}

// A marker and 255 colours fill the table's 256 entries. Later colours reuse the nearest entry,
// and entry 0, the fan code, is never chosen, not even for black.
TEST(MeshPackVertices, FullColourTableTakesTheNearestEntryButNeverTheFirst) {
  MeshObjectX mesh;
  std::vector<MeshVertex> records = {marker(GROUP_FAN)};
  // Entries 1..255: red i, green 0x80.
  for (uint32_t i = 1; i < 256; ++i) records.push_back(vertex(0, 0, 0, 0x8000u | i));
  records.push_back(vertex(0, 0, 0, 0x8000u | 10u));      // present: entry 10
  records.push_back(vertex(0, 0, 0, 0x7F00u | 40u));      // new, nearest entry 40
  records.push_back(vertex(0, 0, 0, 0x000000u));          // new, nearest entry 1
  records.push_back(vertex(0, 0, 0, kColourPlainWhite));  // new, drawn white: entry 255
  add_source_frame(mesh, records);
  mesh.PackVertices();
  // The table stays at 256 entries even though four more colours came in.
  EXPECT_EQ(mesh.colours.used, 256);
  const GrowArray<PackedVertex>& p = mesh.frames[0].packed_vertices;
  // Packed index 256 is the first vertex after the marker and the 255 filling entries.
  EXPECT_EQ(p[256].colour_index, 10);
  EXPECT_EQ(p[257].colour_index, 40);
  EXPECT_EQ(p[258].colour_index, 1);
  EXPECT_EQ(p[259].colour_index, 255);
}

// The triangles of one packed frame, each corner named by its x byte.
std::vector<std::string> triangles_of(const MeshObjectX& mesh, int frame = 0) {
  std::vector<std::string> out;
  const GrowArray<MeshVertex>& r = mesh.frames[frame].render_vertices;
  for (int32_t i = 0; i + 2 < r.used; i += 3) {
    std::string t;
    for (int c = 0; c < 3; ++c) t += static_cast<char>('A' + static_cast<int>(r[i + c].position.x));
    out.push_back(t);
  }
  return out;
}

TEST(MeshBuildArrays, GroupsBecomePlainTriangles) {
  // Colour table: 0 white, 1 triangles, 2 strip, 3 fan, 4 plain white.
  const uint8_t kW = 0, kList = 1, kStrip = 2, kFan = 3, kPlain = 4;
  struct Case {
    const char* name;
    std::vector<PackedVertex> vertices;
    std::vector<std::string> triangles;
  };
  // Builds a packed vertex whose x byte is the corner's letter and whose colour index is by
  // default 0, white.
  auto v = [](int letter, uint8_t colour = 0) {
    return packed(static_cast<uint8_t>(letter), 0, 0, colour);
  };
  // clang-format off
  const Case cases[] = {
      {"strip", {v(0, kStrip), v(0), v(1), v(2), v(3), v(4)}, {"ABC", "CBD", "CDE"}},
      {"fan", {v(0, kFan), v(0), v(1), v(2), v(3)}, {"ABC", "ACD"}},
      {"list of seven", {v(0, kList), v(0), v(1), v(2), v(3), v(4), v(5), v(6)}, {"ABC", "DEF"}},
      {"no marker first", {v(0), v(1), v(2), v(0, kFan), v(3), v(4), v(5), v(6)}, {"ABC", "DEF", "DFG"}},
      {"marker restarts", {v(0, kStrip), v(0), v(1), v(0, kStrip), v(2), v(3), v(4)}, {"CDE"}},
      {"plain white is a vertex", {v(0, kFan), v(0), v(1, kPlain), v(2, kW), v(3, kPlain)}, {"ABC", "ACD"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    MeshObjectX mesh;
    for (uint32_t colour :
         {kColourWhite, GROUP_TRIANGLES, GROUP_STRIP, GROUP_FAN, kColourPlainWhite}) {
      mesh.colours.Append(colour);
    }
    add_packed_frame(mesh, c.vertices);
    mesh.BuildArrays();
    EXPECT_EQ(triangles_of(mesh), c.triangles) << c.name;
  }
}

// A position is (byte - offset) x scale, texture pairs are taken by the vertex's place in the
// frame with v negated, and each index is looked up in its shared table.
TEST(MeshBuildArrays, DecodesEachVertexFromTheFrameAndTheSharedTables) {
  MeshObjectX mesh;
  mesh.colours.Append(0x0000FF);
  mesh.colours.Append(GROUP_FAN);
  mesh.tex_u.Append(0.5f);
  mesh.tex_v.Append(0.25f);
  mesh.tex_u.Append(1.0f);
  mesh.tex_v.Append(2.0f);
  // Vertex 2 breaks every table: colour 9 of 2, normal 200 of 162, no texture pair.
  add_packed_frame(mesh,
                   {packed(10, 20, 30, 0, 5), packed(0, 0, 0, 0, 161), packed(1, 1, 1, 9, 200)});
  mesh.frames[0].offset = Float3{10.0f, 0.0f, -2.0f};
  mesh.frames[0].scale = Float3{0.5f, 2.0f, 0.25f};
  mesh.BuildArrays();

  const GrowArray<MeshVertex>& r = mesh.frames[0].render_vertices;
  ASSERT_EQ(r.used, 3);
  EXPECT_EQ(r[0].position.x, 0.0f);   // (10 - 10) x 0.5
  EXPECT_EQ(r[0].position.y, 40.0f);  // (20 - 0) x 2
  EXPECT_EQ(r[0].position.z, 8.0f);   // (30 + 2) x 0.25
  EXPECT_EQ(r[0].normal.z, 1.0f);
  EXPECT_EQ(r[0].u, 0.5f);
  EXPECT_EQ(r[0].v, -0.25f);
  EXPECT_EQ(r[0].colour, 0x0000FDu);
  EXPECT_EQ(r[0].red, 1.0f);
  EXPECT_EQ(r[0].green, 0.0f);
  EXPECT_EQ(r[1].normal.x, MESH_NORMALS[161].x);
  EXPECT_EQ(r[1].v, -2.0f);
  // Out-of-range indices: a white vertex, normal entry 0, texture coordinates 0, 0.
  EXPECT_EQ(r[2].colour, 0xFDFDFDu);
  EXPECT_EQ(r[2].blue, 1.0f);
  // The out-of-range colour index is kept in the vertex as given, even though it is drawn white.
  EXPECT_EQ(r[2].colour_index, 9);
  EXPECT_EQ(r[2].normal.x, MESH_NORMALS[0].x);
  EXPECT_EQ(r[2].u, 0.0f);
  EXPECT_EQ(r[2].v, 0.0f);
  // The work array starts as a copy of frame 0.
  ASSERT_EQ(mesh.work_vertices.used, 3);
  // The work array is compared field by field with the render array.
  mesh_test::expect_same_vertex(mesh.work_vertices[2], r[2]);
}

// The second frame has only three vertices, so the first frame's extra three are dropped when
// building. Rebuilding through BuildNormals keeps the same length.
TEST(MeshBuildArrays, FramesOfDifferentLengthsAreTakenAtTheShortest) {
  MeshObjectX mesh;
  mesh.colours.Append(kColourWhite);
  add_packed_frame(mesh, {packed(0, 0, 0, 0), packed(1, 0, 0, 0), packed(2, 0, 0, 0),
                          packed(3, 0, 0, 0), packed(4, 0, 0, 0), packed(5, 0, 0, 0)});
  add_packed_frame(mesh, {packed(0, 1, 0, 0), packed(1, 1, 0, 0), packed(2, 1, 0, 0)});
  mesh.BuildArrays();
  EXPECT_EQ(mesh.frames[0].render_vertices.used, 3);
  EXPECT_EQ(mesh.frames[1].render_vertices.used, 3);
  mesh.BuildNormals(1, 0, 1);
  EXPECT_EQ(mesh.frames[0].render_vertices.used, 3);
}

TEST(MeshBuildArrays, HasColoursOnlyForARealColour) {
  struct Case {
    std::vector<uint32_t> table;
    int32_t has_colours;
    // clang-format off
  } cases[] = {
      {{}, 0},
      {{kColourWhite}, 0},
      {{GROUP_FAN, kColourWhite, kColourPlainWhite, GROUP_STRIP}, 0},
      {{GROUP_FAN, kColourWhite, 0x0000FF}, 1},
      {{0x000000}, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    MeshObjectX mesh;
    // 7 is neither answer, so every case shows that BuildArrays sets the flag.
    mesh.has_colours = 7;
    for (uint32_t colour : c.table) mesh.colours.Append(colour);
    add_packed_frame(mesh, {});
    mesh.BuildArrays();
    EXPECT_EQ(mesh.has_colours, c.has_colours) << c.table.size();
  }
}

// The centre is the mean of the decoded positions, and the radius is the largest distance from it.
TEST(MeshFrameBounds, CentreIsTheMeanAndRadiusTheFarthestVertex) {
  MeshObjectX mesh;
  mesh.colours.Append(kColourWhite);
  // (0,0), (6,0) and (0,3) average to (2, 1). The farthest point, (6, 0), is at sqrt(16 + 1) from
  // it.
  add_packed_frame(mesh, {packed(0, 0, 0, 0), packed(6, 0, 0, 0), packed(0, 3, 0, 0)});
  add_packed_frame(mesh, {packed(1, 1, 1, 0), packed(1, 1, 1, 0), packed(1, 1, 1, 0)});
  mesh.BuildArrays();
  // Added after BuildArrays, this frame has no render vertices, and its preset radius of 5 is
  // reset to 0.
  add_packed_frame(mesh, {});
  mesh.frames[2].radius = 5.0f;
  mesh.ComputeFrameBounds();
  EXPECT_FLOAT_EQ(mesh.frames[0].centre.x, 2.0f);
  EXPECT_FLOAT_EQ(mesh.frames[0].centre.y, 1.0f);
  EXPECT_EQ(mesh.frames[0].centre.z, 0.0f);
  EXPECT_FLOAT_EQ(mesh.frames[0].radius, std::sqrt(17.0f));  // (6, 0) from (2, 1)
  EXPECT_EQ(mesh.frames[1].radius, 0.0f);
  EXPECT_EQ(mesh.frames[1].centre.x, 1.0f);
  EXPECT_EQ(mesh.frames[2].radius, 0.0f);
}

// The packed normal index each vertex of frame 0 received.
std::vector<int> normal_indices(const MeshObject& mesh, int frame = 0) {
  std::vector<int> out;
  const GrowArray<PackedVertex>& p = mesh.frames[frame].packed_vertices;
  for (int32_t i = 0; i < p.used; ++i) out.push_back(p[i].normal_index);
  return out;
}

// The table index for the direction of (x, y, z) after normalising.
int nearest(float x, float y, float z) {
  return nearest_mesh_normal(mesh_normalise(Float3{x, y, z}));
}

TEST(MeshBuildNormals, FaceNormalsShareByVertexOrByWeldedPosition) {
  // Two triangles of a list meeting at a right angle along the edge x = 0..1, y = 0, z = 0: one
  // lies in z = 0, the other in y = 0.
  const std::vector<MeshVertex> records = {
      marker(GROUP_TRIANGLES), vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0),
      vertex(0, 0, 0),         vertex(0, 0, 1), vertex(1, 0, 0)};
  // The face normal is (a.z b.y - a.y b.z, a.x b.z - a.z b.x, a.y b.x - a.x b.y) with
  // a = P1 - P0, b = P2 - P1: (0, 0, -1) for the first, (0, -1, 0) for the second.
  const int down_z = table_index_of(Float3{0.0f, 0.0f, -1.0f});
  const int down_y = table_index_of(Float3{0.0f, -1.0f, 0.0f});
  ASSERT_GE(down_z, 0);
  ASSERT_GE(down_y, 0);
  // The sum (0, -1, -1) of both faces is what welded points shared by the two triangles receive.
  const int shared = nearest(0.0f, -1.0f, -1.0f);

  MeshObjectX flat;
  add_source_frame(flat, records);
  flat.PackVertices();
  flat.BuildNormals(1, 0, 0);
  EXPECT_EQ(flat.normals_built, 1);
  // The marker's index is read back from the result rather than asserted. Without welding, each
  // corner takes its own triangle's face normal.
  std::vector<int> expected = {
      normal_indices(flat)[0], down_z, down_z, down_z, down_y, down_y, down_y};
  EXPECT_EQ(normal_indices(flat), expected);
  // The render arrays were rebuilt with the new normals.
  ASSERT_EQ(flat.frames[0].render_vertices.used, 6);
  // A z of -1 shows the render arrays were rebuilt from the new indices.
  EXPECT_EQ(flat.frames[0].render_vertices[0].normal.z, -1.0f);

  MeshObjectX welded;
  add_source_frame(welded, records);
  welded.PackVertices();
  welded.BuildNormals(1, 1, 0);
  // The points (0,0,0) and (1,0,0) lie on both triangles and share the sum. (0,1,0) and (0,0,1)
  // each belong to one face only.
  expected = {normal_indices(welded)[0], shared, shared, down_z, shared, down_y, shared};
  EXPECT_EQ(normal_indices(welded), expected);
}

// A strip's second triangle, taken as CBD, gives (0, 0, -1). Taken as BCD it would give (0, 0, +1)
// and split the square's sides.
TEST(MeshBuildNormals, StripsAndFansKeepOneSideOfAFlatSurface) {
  // A flat square in z = 0 as a strip and as a fan: every face must point the same way.
  for (uint32_t group : {GROUP_STRIP, GROUP_FAN}) {
    MeshObjectX mesh;
    if (group == GROUP_STRIP) {
      add_source_frame(mesh, {marker(group), vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0),
                              vertex(1, 1, 0)});
    } else {
      add_source_frame(mesh, {marker(group), vertex(0, 0, 0), vertex(1, 0, 0), vertex(1, 1, 0),
                              vertex(0, 1, 0)});
    }
    mesh.PackVertices();
    mesh.BuildNormals(1, 0, 0);
    const int down_z = table_index_of(Float3{0.0f, 0.0f, -1.0f});
    const std::vector<int> got = normal_indices(mesh);
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(got[k], down_z) << "group " << std::hex << group << " vertex " << k;
  }
}

// Frame 1's triangle faces +y. Its vertices get the running sum of frame 0's -z and its own +y,
// while frame 0 keeps only its own.
TEST(MeshBuildNormals, LaterFramesAddToTheSumsOfEarlierOnes) {
  MeshObjectX mesh;
  add_source_frame(mesh, {vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0)});  // faces -z
  add_source_frame(mesh, {vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 0, 1)});  // faces +y
  mesh.PackVertices();
  mesh.BuildNormals(1, 0, 0);
  const int down_z = table_index_of(Float3{0.0f, 0.0f, -1.0f});
  EXPECT_EQ(normal_indices(mesh, 0), std::vector<int>(3, down_z));
  EXPECT_EQ(normal_indices(mesh, 1), std::vector<int>(3, nearest(0.0f, 1.0f, -1.0f)));
}

TEST(MeshBuildNormals, TangentsFollowTheTextureDirections) {
  MeshObjectX mesh;
  // u grows along x; the stored v grows along y, so the decoded (negated) v falls along y.
  add_source_frame(mesh, {vertex(0, 0, 0, kColourWhite, {0, 0, 1}, 0.0f, 0.0f),
                          vertex(1, 0, 0, kColourWhite, {0, 0, 1}, 1.0f, 0.0f),
                          vertex(0, 1, 0, kColourWhite, {0, 0, 1}, 0.0f, 1.0f)});
  mesh.PackVertices();
  // Set after packing, which clears the flag, so this call builds tangents only.
  mesh.normals_built = 1;
  const std::vector<int> normals_before = normal_indices(mesh);
  mesh.BuildNormals(1, 0, 1);
  EXPECT_EQ(normal_indices(mesh), normals_before);  // normals were final
  const int plus_x = table_index_of(Float3{1.0f, 0.0f, 0.0f});
  // u grows along x and the decoded v falls along y, which gives tangent +x and bitangent -y.
  const int minus_y = table_index_of(Float3{0.0f, -1.0f, 0.0f});
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(mesh.frames[0].packed_vertices[k].tangent_index, plus_x) << k;
    EXPECT_EQ(mesh.frames[0].packed_vertices[k].bitangent_index, minus_y) << k;
  }
  EXPECT_EQ(mesh.frames[0].render_vertices[0].tangent.x, 1.0f);

  // Built once: a further call finds the first vertex's indices set and does nothing, not even
  // rebuilding the render arrays.
  mesh.frames[0].packed_vertices[1].tangent_index = 0;
  mesh.frames[0].render_vertices.Clear();
  mesh.BuildNormals(1, 0, 1);
  EXPECT_EQ(mesh.frames[0].packed_vertices[1].tangent_index, 0);
  EXPECT_EQ(mesh.frames[0].render_vertices.used, 0);
}

// With no frames, nothing is done and the flag stays 0.
TEST(MeshBuildNormals, DoesNothingWithoutVerticesOrWork) {
  MeshObjectX empty;
  empty.BuildNormals(1, 1, 1);
  EXPECT_EQ(empty.normals_built, 0);

  MeshObjectX loaded;
  loaded.colours.Append(kColourWhite);
  add_packed_frame(loaded, {packed(0, 0, 0, 0, 7), packed(1, 0, 0, 0, 7), packed(0, 1, 0, 0, 7)});
  loaded.normals_built = 1;
  // Normals were already built and no tangents were asked for, so neither the indices nor the
  // render arrays are touched.
  loaded.BuildNormals(1, 1, 0);
  EXPECT_EQ(normal_indices(loaded), std::vector<int>(3, 7));
  EXPECT_EQ(loaded.frames[0].render_vertices.used, 0);

  // A frame of markers alone gets no directions and no triangles.
  MeshObjectX markers;
  markers.colours.Append(GROUP_FAN);
  add_packed_frame(markers, {packed(0, 0, 0, 0), packed(0, 0, 0, 0)});
  // The flag is still set even though markers alone give no faces.
  markers.BuildNormals(1, 1, 1);
  EXPECT_EQ(markers.normals_built, 1);
  EXPECT_EQ(markers.frames[0].render_vertices.used, 0);
}

TEST(MeshClear, KeepingStorageReusesTheFrameRecords) {
  MeshObjectX mesh;
  add_source_frame(mesh, {vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0)});
  add_source_frame(mesh, {vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0)});
  mesh.PackVertices();
  mesh.BuildArrays();
  mesh.normals_built = 1;
  MeshFrame* const records = mesh.frames.items;
  PackedVertex* const packed_storage = mesh.frames[0].packed_vertices.items;

  // Clear(0) empties every array but keeps its storage, down to the arrays inside each frame
  // record.
  mesh.Clear(0);
  EXPECT_EQ(mesh.frames.used, 0);
  EXPECT_EQ(mesh.colours.used, 0);
  EXPECT_EQ(mesh.tex_u.used, 0);
  EXPECT_EQ(mesh.work_vertices.used, 0);
  EXPECT_GT(mesh.work_vertices.capacity, 0);
  EXPECT_EQ(mesh.normals_built, 0);
  // A new frame lands in the old record, with its arrays' storage.
  ASSERT_TRUE(mesh.frames.Append(MeshFrame()));
  EXPECT_EQ(mesh.frames.items, records);
  EXPECT_EQ(mesh.frames[0].packed_vertices.items, packed_storage);
  EXPECT_EQ(mesh.frames[0].packed_vertices.used, 0);
  EXPECT_EQ(mesh.frames[0].render_vertices.used, 0);

  // Clear(1) frees storage as well, leaving null items and zero capacity.
  mesh.Clear(1);
  EXPECT_EQ(mesh.frames.items, nullptr);
  EXPECT_EQ(mesh.frames.capacity, 0);
  EXPECT_EQ(mesh.work_vertices.capacity, 0);
  EXPECT_EQ(mesh.colours.capacity, 0);
  EXPECT_EQ(mesh.tex_v.capacity, 0);
}

TEST(MeshFrameCopy, CopiesDeeplyButNotTheBounds) {
  MeshFrame src;
  src.packed_vertices.Append(packed(1, 2, 3, 0));
  src.packed_vertices.Append(packed(4, 5, 6, 0));
  src.source_vertices.Append(vertex(1, 1, 1));
  src.offset = Float3{1.0f, 2.0f, 3.0f};
  src.scale = Float3{4.0f, 5.0f, 6.0f};
  src.radius = 9.0f;
  src.centre = Float3{7.0f, 7.0f, 7.0f};

  MeshFrame dst;
  dst.radius = 1.5f;
  dst.render_vertices.Append(vertex(3, 3, 3));
  // The arrays are copied deeply, with the packed array sized exactly to the source. The render
  // array is emptied but keeps its larger storage. Offset and scale are copied, but radius and
  // centre are not: dst keeps 1.5 and the centre is zeroed.
  ASSERT_TRUE(dst.CopyFrom(src));
  src.packed_vertices[0].x = 99;
  EXPECT_EQ(dst.packed_vertices.used, 2);
  EXPECT_EQ(dst.packed_vertices.capacity, 2);
  EXPECT_EQ(dst.packed_vertices[0].x, 1);
  EXPECT_EQ(dst.source_vertices.used, 1);
  EXPECT_EQ(dst.render_vertices.used, 0);
  // The render array was larger than src's empty one: its storage stays.
  EXPECT_GT(dst.render_vertices.capacity, 0);
  EXPECT_EQ(dst.offset.y, 2.0f);
  EXPECT_EQ(dst.scale.z, 6.0f);
  EXPECT_EQ(dst.radius, 1.5f);
  EXPECT_EQ(dst.centre.x, 0.0f);

  // Copying a whole mesh copies every frame; GL names are shared values.
  MeshObjectX mesh;
  mesh.colours.Append(kColourWhite);
  add_packed_frame(mesh, {packed(0, 0, 0, 0), packed(1, 0, 0, 0), packed(0, 1, 0, 0)});
  mesh.frames[0].radius = 3.0f;
  mesh.gl_buffer_0 = 12;
  // Copying the whole mesh does carry each frame's radius, unlike CopyFrom. Buffer names are
  // copied as plain numbers.
  MeshObjectX copy(mesh);
  mesh.frames[0].packed_vertices[0].x = 50;
  EXPECT_EQ(copy.frames[0].packed_vertices[0].x, 0);
  EXPECT_EQ(copy.frames[0].radius, 3.0f);
  EXPECT_EQ(copy.gl_buffer_0, 12u);
}

// Collects every name handed to the extension's delete_buffers entry, so the test can see which
// buffers Clear deleted.
std::vector<uint32_t> deleted_buffers;
void record_bind(GLenum, GLuint) {}
void record_buffers(GLsizei n, const GLuint* names) {
  deleted_buffers.insert(deleted_buffers.end(), names, names + n);
}

// Runs with a live GL context so textures can really be made and deleted.
class MeshObjectXClear : public gl_test::ContextTest {};

TEST_F(MeshObjectXClear, DeletesTheGlObjectsItNamesAndForgetsThem) {
  // gl_ext_multitexture is shared state. It is saved here and put back at the end so other tests
  // see the entries they had.
  const GlExtMultitexture saved = gl_ext_multitexture;
  for (bool with_buffers : {false, true}) {
    deleted_buffers.clear();
    // The buffer entries exist only with the extension; textures are the GL's own.
    gl_ext_multitexture = GlExtMultitexture{};
    if (with_buffers) {
      gl_ext_multitexture.bind_buffer = record_bind;
      gl_ext_multitexture.delete_buffers = record_buffers;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(scene_test::texture_exists(texture));
    MeshObjectX mesh;
    mesh.gl_buffer_0 = 3;
    mesh.gl_buffer_1 = 4;
    mesh.second_texture = texture;
    mesh.extra_bytes.Append(1);
    mesh.extra_pairs.Append(MeshExtraPair());
    // Clear(0) deletes the second texture through GL and the buffers through the extension, sets
    // all three names to 0, and empties the extra arrays while keeping their storage.
    mesh.Clear(0);
    EXPECT_EQ(deleted_buffers,
              with_buffers ? std::vector<uint32_t>({3, 4}) : std::vector<uint32_t>());
    EXPECT_FALSE(scene_test::texture_exists(texture));
    EXPECT_EQ(mesh.gl_buffer_0, 0u);
    EXPECT_EQ(mesh.gl_buffer_1, 0u);
    EXPECT_EQ(mesh.second_texture, 0u);
    EXPECT_EQ(mesh.extra_bytes.used, 0);
    EXPECT_GT(mesh.extra_bytes.capacity, 0);
    mesh.Clear(1);
    EXPECT_EQ(mesh.extra_bytes.capacity, 0);
    EXPECT_EQ(mesh.extra_pairs.capacity, 0);
    // Names already 0 delete nothing.
    EXPECT_EQ(deleted_buffers.size(), with_buffers ? 2u : 0u);
  }
  gl_ext_multitexture = saved;
}

}  // namespace

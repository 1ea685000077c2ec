// The binary model file: the bytes a save writes, loading them back, refusing damaged and
// hostile files, and saves that replace a file only once it is written in full.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine3d/mesh_arrays.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/support/captured_output.h"
#include "tests/support/process_runner.h"

namespace {

using mesh_test::add_packed_frame;
using mesh_test::add_source_frame;
using mesh_test::marker;
using mesh_test::ModelBytes;
using mesh_test::packed;
using mesh_test::vertex;

// A packed mesh of two frames with a fan, colours and texture coordinates, tangents built.
void make_model(MeshObjectX& mesh) {
  const std::vector<MeshVertex> frame0 = {marker(GROUP_FAN),
                                          vertex(0, 0, 0, 0x0000FF, {0, 0, 1}, 0.0f, 0.0f),
                                          vertex(2, 0, 0, 0x00FF00, {0, 0, 1}, 1.0f, 0.0f),
                                          vertex(2, 2, 0, 0x0000FF, {0, 1, 0}, 1.0f, 1.0f),
                                          vertex(0, 2, 1, kColourWhite, {1, 0, 0}, 0.0f, 1.0f)};
  std::vector<MeshVertex> frame1 = frame0;
  for (MeshVertex& v : frame1) v.position.z += 3.0f;
  add_source_frame(mesh, frame0);
  add_source_frame(mesh, frame1);
  mesh.PackVertices();
  mesh.BuildNormals(0, 0, 1);
}

// Loads path into mesh and returns what the load printed.
std::string load_output(MeshObjectX& mesh, const std::string& path, int expected_result) {
  return stdout_of([&] { EXPECT_EQ(mesh.Load(path.c_str(), 0), expected_result) << path; });
}

void expect_empty(const MeshObjectX& mesh) {
  EXPECT_EQ(mesh.frames.used, 0);
  EXPECT_EQ(mesh.colours.used, 0);
  EXPECT_EQ(mesh.tex_u.used, 0);
  EXPECT_EQ(mesh.normals_built, 0);
}

// Writes bytes as the file at path and expects a load to refuse it with the messages given
// before the file name, leaving the mesh empty.
void expect_refused(const std::string& path, const std::string& bytes, const std::string& messages,
                    const std::string& label) {
  write_file(path, bytes);
  MeshObjectX mesh;
  EXPECT_EQ(load_output(mesh, path, 0), messages + path + "\n") << label;
  expect_empty(mesh);
}

TEST(ModelFile, SaveWritesTheDocumentedBytes) {
  TempFolder dir;
  MeshObjectX mesh;
  mesh.colours.Append(GROUP_FAN);
  mesh.colours.Append(0x00112233);
  mesh.tex_u.Append(0.5f);
  mesh.tex_v.Append(-2.0f);
  add_packed_frame(mesh,
                   {packed(0, 0, 0, 0, 0), packed(1, 2, 3, 1, 5), packed(255, 254, 7, 1, 161)});
  mesh.frames[0].offset = Float3{1.0f, 2.0f, 3.0f};
  mesh.frames[0].scale = Float3{0.5f, 0.25f, 4.0f};
  mesh.frames[0].packed_vertices[1].tangent_index = 9;  // not stored
  ASSERT_EQ(mesh.Save(dir.at("m.qmd").c_str()), 1);

  ModelBytes expected;
  expected.Header().Counts(1, 2, 1).U32(GROUP_FAN).U32(0x00112233).F32(0.5f).F32(-2.0f);
  expected.FrameHeader(3, {1.0f, 2.0f, 3.0f}, {0.5f, 0.25f, 4.0f})
      .Record(0, 0, 0, 0, 0)
      .Record(1, 2, 3, 5, 1)
      .Record(255, 254, 7, 161, 1);
  const std::string written = read_file(dir.at("m.qmd"));
  EXPECT_EQ(written, expected.bytes);
  // 24 header bytes, 8 + 8 for the tables, and a frame of 3 vertices in 28 + 15 bytes.
  EXPECT_EQ(written.size(), 24u + 16u + 43u);
}

TEST(ModelFile, SavedMeshLoadsBackFieldByField) {
  TempFolder dir;
  MeshObjectX mesh;
  make_model(mesh);
  ASSERT_NE(mesh.frames[0].packed_vertices[0].tangent_index +
                mesh.frames[0].packed_vertices[0].bitangent_index,
            0);
  ASSERT_EQ(mesh.Save(dir.at("m.qmd").c_str()), 1);

  MeshObjectX loaded;
  loaded.colours.Append(0x123456);  // emptied by the load
  EXPECT_EQ(load_output(loaded, dir.at("m.qmd"), 1), "");
  // Tangents are not stored: the expected mesh has them 0.
  for (int32_t f = 0; f < mesh.frames.used; ++f) {
    for (int32_t i = 0; i < mesh.frames[f].packed_vertices.used; ++i) {
      mesh.frames[f].packed_vertices[i].tangent_index = 0;
      mesh.frames[f].packed_vertices[i].bitangent_index = 0;
    }
  }
  mesh_test::expect_same_packed_mesh(mesh, loaded);
  EXPECT_EQ(loaded.normals_built, 1);
  EXPECT_EQ(loaded.frames[1].source_vertices.used, 0);

  // With decode_source each frame also gets its records decoded, markers included.
  MeshObjectX decoded;
  ASSERT_EQ(decoded.Load(dir.at("m.qmd").c_str(), 1), 1);
  decoded.BuildArrays();
  const MeshFrame& frame1 = decoded.frames[1];
  ASSERT_EQ(frame1.source_vertices.used, 5);
  EXPECT_EQ(frame1.source_vertices[0].colour, GROUP_FAN);
  // Fan corners 1, 2, 3 are the first render triangle.
  for (int c = 0; c < 3; ++c)
    mesh_test::expect_same_vertex(frame1.source_vertices[1 + c], frame1.render_vertices[c]);
}

TEST(ModelFile, WrongVersionIsRefused) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::vector<uint8_t> version;
    // clang-format off
  } cases[] = {
      {"big-endian", {0x3F, 0xF0, 0x51, 0xEB, 0x85, 0x1E, 0xB8, 0x52}},
      {"1.0", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"one bit off", {0x53, 0xB8, 0x1E, 0x85, 0xEB, 0x51, 0xF0, 0x3F}},
  };
  // clang-format on
  for (const Case& c : cases) {
    ModelBytes bytes;
    for (uint8_t b : {0x17, 0xB3, 0xC6, 0x00}) bytes.U8(b);
    for (uint8_t b : c.version) bytes.U8(b);
    bytes.Counts(0, 0, 0);
    expect_refused(dir.at(std::string(c.name) + ".qmd"), bytes.bytes,
                   "Wrong .qmd version.\n# read error\n", c.name);
  }
}

TEST(ModelFile, EmptyModelLoadsWithNoFrames) {
  TempFolder dir;
  ModelBytes bytes;
  bytes.Header().Counts(0, 0, 0);
  write_file(dir.at("empty.qmd"), bytes.bytes);
  MeshObjectX mesh;
  EXPECT_EQ(load_output(mesh, dir.at("empty.qmd"), 1), "");
  EXPECT_EQ(mesh.frames.used, 0);
  EXPECT_EQ(mesh.normals_built, 1);
}

TEST(ModelFile, EveryTruncationIsARefusedLoad) {
  TempFolder dir;
  MeshObjectX mesh;
  make_model(mesh);
  ASSERT_EQ(mesh.Save(dir.at("whole.qmd").c_str()), 1);
  const std::string whole = read_file(dir.at("whole.qmd"));
  // Below 4 bytes there is no magic and the text reader finds no "QMDA".
  for (size_t length = 0; length < whole.size(); ++length) {
    expect_refused(dir.at("cut.qmd"), whole.substr(0, length), "# read error\n",
                   std::to_string(length));
  }
}

TEST(ModelFile, HostileCountsAndValuesAreRefused) {
  TempFolder dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto frame = [](ModelBytes b, int32_t n, Float3 offset, Float3 scale) {
    b.FrameHeader(n, offset, scale)
        .Record(0, 0, 0, 0, 0)
        .Record(1, 0, 0, 0, 0)
        .Record(0, 1, 0, 0, 0);
    return b.bytes;
  };
  ModelBytes start;
  start.Header();
  struct Case {
    const char* name;
    std::string bytes;
    // clang-format off
  } cases[] = {
      {"huge colour count", ModelBytes(start).Counts(1, INT32_MAX, 0).U32(1).bytes},
      {"huge texture count", ModelBytes(start).Counts(1, 0, INT32_MAX).F32(0).F32(0).bytes},
      {"huge frame count", frame(ModelBytes(start).Counts(INT32_MAX, 0, 0), 3, {0, 0, 0}, {1, 1, 1})},
      {"huge vertex count", frame(ModelBytes(start).Counts(1, 0, 0), INT32_MAX, {0, 0, 0}, {1, 1, 1})},
      {"vertex count past the data", frame(ModelBytes(start).Counts(1, 0, 0), 4, {0, 0, 0}, {1, 1, 1})},
      {"NaN offset", frame(ModelBytes(start).Counts(1, 0, 0), 3, {0, nan, 0}, {1, 1, 1})},
      {"infinite scale", frame(ModelBytes(start).Counts(1, 0, 0), 3, {0, 0, 0}, {1, 1, -inf})},
  };
  // clang-format on
  for (const Case& c : cases)
    expect_refused(dir.at("hostile.qmd"), c.bytes, "# read error\n", c.name);
}

TEST(ModelFile, NegativeCountsReadNothingAndBadIndicesDecodeSafely) {
  TempFolder dir;
  ModelBytes bytes;
  // Colour count -5 reads no colours; one texture pair for three vertices; colour 3 of 0,
  // normal 200 of 162.
  bytes.Header().Counts(2, -5, 1).F32(0.5f).F32(0.5f);
  bytes.FrameHeader(3, {0, 0, 0}, {1, 1, 1})
      .Record(0, 0, 0, 200, 3)
      .Record(1, 0, 0, 5, 0)
      .Record(0, 1, 0, 5, 0);
  bytes.FrameHeader(-1, {0, 0, 0}, {1, 1, 1});
  write_file(dir.at("odd.qmd"), bytes.bytes);
  MeshObjectX mesh;
  ASSERT_EQ(load_output(mesh, dir.at("odd.qmd"), 1), "");
  EXPECT_EQ(mesh.colours.used, 0);
  ASSERT_EQ(mesh.frames.used, 2);
  EXPECT_EQ(mesh.frames[1].packed_vertices.used, 0);
  // The empty second frame makes every frame empty; alone, the first decodes safely.
  mesh.BuildArrays();
  EXPECT_EQ(mesh.frames[0].render_vertices.used, 0);
  mesh.frames.used = 1;
  mesh.BuildArrays();
  mesh.ComputeFrameBounds();
  const GrowArray<MeshVertex>& r = mesh.frames[0].render_vertices;
  ASSERT_EQ(r.used, 3);
  EXPECT_EQ(r[0].colour, 0xFDFDFDu);
  EXPECT_EQ(r[0].normal.z, 0.850651f);
  EXPECT_EQ(r[0].u, 0.5f);
  EXPECT_EQ(r[2].u, 0.0f);
  EXPECT_EQ(r[2].v, 0.0f);
  mesh.frames.used = 2;
}

TEST(ModelFile, MissingFileLeavesTheMeshEmpty) {
  TempFolder dir;
  MeshObjectX mesh;
  make_model(mesh);
  const std::string out =
      stdout_of([&] { EXPECT_EQ(mesh.Load(dir.at("none.qmd").c_str(), 0), 0); });
  EXPECT_EQ(out.find("# read error"), std::string::npos);
  expect_empty(mesh);
}

TEST(ModelFileSave, ReplacesTheFileTheNameFindsInAnyLetterCase) {
  TempFolder dir;
  write_file(dir.at("Ship.QMD"), "old");
  chmod(dir.at("Ship.QMD").c_str(), 0640);
  MeshObjectX mesh;
  make_model(mesh);
  int result = 0;
  stdout_of([&] { result = mesh.Save(dir.at("ship.qmd").c_str()); });
  ASSERT_EQ(result, 1);
  EXPECT_NE(read_file(dir.at("Ship.QMD")), "old");
  struct stat info;
  ASSERT_EQ(stat(dir.at("Ship.QMD").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_NE(stat(dir.at("ship.qmd").c_str(), &info), 0);
  MeshObjectX loaded;
  stdout_of([&] { EXPECT_EQ(loaded.Load(dir.at("SHIP.qmd").c_str(), 0), 1); });
  EXPECT_EQ(loaded.frames.used, 2);
}

TEST(ModelFileSave, UnwritableTargetReportsFailure) {
  TempFolder dir;
  MeshObjectX mesh;
  make_model(mesh);
  const std::string path = dir.at("no-such-folder/m.qmd");
  int result = 1;
  const std::string out = stdout_of([&] { result = mesh.Save(path.c_str()); });
  EXPECT_EQ(result, 0);
  EXPECT_NE(out.find("can't write to file: " + path + "\n"), std::string::npos);
}

// Saves in a child process whose files may not grow past limit bytes; exits 0 when the save
// answered 0 and the old file and folder are as they were.
void save_with_file_limit(const std::string& folder, const std::string& path, rlim_t limit) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit r = {limit, limit};
  setrlimit(RLIMIT_FSIZE, &r);
  MeshObjectX mesh;
  make_model(mesh);
  const int result = mesh.Save(path.c_str());
  std::fflush(stdout);
  const bool intact = read_file(path) == "old model";
  int entries = 0;
  if (DIR* listing = opendir(folder.c_str())) {
    while (readdir(listing) != nullptr) ++entries;
    closedir(listing);
  }
  const bool tidy = entries == 3;  // ".", ".." and the model
  std::_Exit(result == 0 && intact && tidy ? 0 : 1);
}

TEST(ModelFileSave, FailedWriteKeepsTheOldFile) {
  TempFolder dir;
  const std::string path = dir.at("m.qmd");
  MeshObjectX mesh;
  make_model(mesh);
  ASSERT_EQ(mesh.Save(path.c_str()), 1);
  const size_t size = read_file(path).size();
  for (rlim_t limit : {rlim_t{0}, rlim_t{10}, rlim_t{30}, static_cast<rlim_t>(size - 1)}) {
    write_file(path, "old model");
    EXPECT_EXIT(save_with_file_limit(dir.path(), path, limit), testing::ExitedWithCode(0), "")
        << "limit " << limit;
  }
}

}  // namespace

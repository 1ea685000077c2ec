// Loading an animated model of 2,048 triangles in 50 frames (a 32 x 32 grid of quads in a
// rolling wave) and decoding it into render arrays: MeshObject::Load with
// MeshObjectX::BuildArrays and ComputeFrameBounds, from the binary file and from the "QMDA"
// text file. The reference does the same decoding of the binary file the plain way: one
// fread of the whole file, then a loop that expands the fans of each frame into triangles of
// float records in arrays allocated once. Each load against the reference in alternating
// rounds on CPU time (bench/ratio_report.h); beside them, the nearest-normal search that
// packing runs for every vertex, against the plain search over the whole table.
//
// Each load frees the previous arrays and allocates new ones of a few hundred KB: the run keeps
// freed memory (bench/keep_freed_memory.h); set ZT_BENCH_MALLOC_DEFAULTS to see the other figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/keep_freed_memory.h"
#include "bench/ratio_report.h"
#include "engine3d/mesh_arrays.h"
#include "engine3d/mesh_normals.h"
#include "tests/engine3d/plain_nearest_normal.h"
#include "tests/support/test_folder.h"

namespace {

constexpr int kGrid = 32;
constexpr int kFrames = 50;
constexpr int64_t kTriangles = int64_t{kGrid} * kGrid * 2;

// The text model: texture coordinates and normals per grid point, one 4-corner polygon a quad.
std::string model_text() {
  const int side = kGrid + 1;
  std::string t = "QMDA 1.1\n" + std::to_string(side * side) + "\n";
  char line[160];
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      std::snprintf(line, sizeof line, "%g %g\n", x / double(kGrid), y / double(kGrid));
      t += line;
    }
  }
  t += std::to_string(kGrid * kGrid) + "\n";
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
      // Sixteen colours in bands, as a painted model has a few.
      std::snprintf(line, sizeof line, "%d %d %d 4 %d %d %d %d %d %d %d %d\n", 128 + (x / 8) * 30,
                    255 - (y / 8) * 40, 64, a, a, b, b, c, c, d, d);
      t += line;
    }
  }
  t += std::to_string(kFrames) + "\n";
  for (int f = 0; f < kFrames; ++f) {
    t += std::to_string(side * side) + "\n";
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const double phase = (x + y) * 0.4 + f * 0.125;
        const double z = std::sin(phase);
        const double nx = -0.4 * std::cos(phase), len = std::sqrt(2 * nx * nx + 1);
        std::snprintf(line, sizeof line, "%g %g %.4f %.4f %.4f %.4f\n", x * 0.25, y * 0.25, z,
                      nx / len, nx / len, 1 / len);
        t += line;
      }
    }
  }
  return t;
}

struct Files {
  std::string dir, text, binary;
  std::vector<uint8_t> binary_bytes;

  Files() {
    dir = make_short_test_folder("mesh-bench");
    if (dir.empty()) std::abort();
    text = dir + "/wave.txt";
    binary = dir + "/wave.qmd";
    const std::string t = model_text();
    FILE* f = std::fopen(text.c_str(), "wb");
    if (!f || std::fwrite(t.data(), 1, t.size(), f) != t.size() || std::fclose(f) != 0)
      std::abort();
    MeshObjectX mesh;
    if (mesh.Load(text.c_str(), 0) != 1 || mesh.Save(binary.c_str()) != 1) std::abort();
    mesh.BuildArrays();
    if (mesh.frames[0].render_vertices.used != kTriangles * 3) std::abort();
    f = std::fopen(binary.c_str(), "rb");
    if (!f) std::abort();
    uint8_t b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0)
      binary_bytes.insert(binary_bytes.end(), b, b + n);
    std::fclose(f);
  }
  ~Files() { remove_test_folder(dir); }
};

Files& files() {
  static Files f;
  return f;
}

uint32_t le32(const uint8_t* p) {
  return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
float lef(const uint8_t* p) {
  const uint32_t bits = le32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// The plain read-and-decode of the binary file into per-frame triangle arrays.
class Reference {
 public:
  void Run(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    bytes_.resize(files().binary_bytes.size());
    if (std::fread(bytes_.data(), 1, bytes_.size(), f) != bytes_.size()) std::abort();
    std::fclose(f);
    const uint8_t* p = bytes_.data() + 12;
    const int32_t frames = int32_t(le32(p)), colours = int32_t(le32(p + 4)),
                  tex = int32_t(le32(p + 8));
    p += 12;
    const uint8_t* colour_table = p;
    p += 4 * colours;
    const uint8_t* tex_table = p;
    p += 8 * tex;
    out_.resize(frames);
    for (int32_t fr = 0; fr < frames; ++fr) {
      const int32_t n = int32_t(le32(p));
      const float off[3] = {lef(p + 4), lef(p + 8), lef(p + 12)};
      const float sc[3] = {lef(p + 16), lef(p + 20), lef(p + 24)};
      p += 28;
      std::vector<MeshVertex>& tri = out_[fr];
      tri.resize(size_t(kTriangles) * 3);
      size_t used = 0;
      MeshVertex corner[3];
      int j = 0;
      for (int32_t k = 0; k < n; ++k, p += 5) {
        const uint32_t colour = le32(colour_table + 4 * p[4]);
        if (colour >= 0xFFFFFFFDu) {
          j = 0;
          continue;
        }
        MeshVertex& v = corner[j];
        v.position =
            Float3{(p[0] - off[0]) * sc[0], (p[1] - off[1]) * sc[1], (p[2] - off[2]) * sc[2]};
        v.normal = MESH_NORMALS[p[3]];
        v.u = lef(tex_table + 8 * k);
        v.v = -lef(tex_table + 8 * k + 4);
        decode_colour(colour, v);
        if (++j == 3) {
          tri[used++] = corner[0];
          tri[used++] = corner[1];
          tri[used++] = corner[2];
          corner[1] = corner[2];
          j = 2;
        }
      }
    }
  }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<std::vector<MeshVertex>> out_;
};

// One load and decode of the model file into the mesh's render arrays.
void load_and_decode(MeshObjectX* mesh, const std::string& path) {
  if (mesh->Load(path.c_str(), 0) != 1) std::abort();
  mesh->BuildArrays();
  mesh->ComputeFrameBounds();
  benchmark::DoNotOptimize(mesh->frames[kFrames - 1].radius);
}

void load_binary_model() {
  static MeshObjectX mesh;
  load_and_decode(&mesh, files().binary);
}

void load_text_model() {
  static MeshObjectX mesh;
  load_and_decode(&mesh, files().text);
}

void reference_read_and_decode() {
  static Reference ref;
  ref.Run(files().binary);
}

// The nearest-normal search on its own, over normalised random directions, against the plain
// search over the whole table that it answers the same as.
const std::vector<Float3>& directions() {
  static std::vector<Float3> d = [] {
    std::vector<Float3> out;
    uint32_t x = 12345;
    auto next = [&x] {
      x = x * 1664525u + 1013904223u;
      return static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
    };
    for (int i = 0; i < 10000; ++i) out.push_back(mesh_normalise(Float3{next(), next(), next()}));
    return out;
  }();
  return d;
}

// Every direction once.
template <uint8_t (*Search)(const Float3&)>
void nearest_normals() {
  uint32_t sum = 0;
  for (const Float3& n : directions()) sum += Search(n);
  benchmark::DoNotOptimize(sum);
}

// Runs before main: keeps freed memory unless ZT_BENCH_MALLOC_DEFAULTS is set.
const bool malloc_kept = keep_freed_memory();

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"LoadBinaryModel", "binary model load / plain read and decode", load_binary_model,
     reference_read_and_decode},
    {"LoadTextModel", "text model load / plain read and decode", load_text_model,
     reference_read_and_decode},
    {"NearestNormal", "nearest normal / plain search of the table",
     nearest_normals<nearest_mesh_normal>, nearest_normals<plain_nearest_normal>},
})

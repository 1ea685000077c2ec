// The binary model file: MeshObject::Load (binary form first, the "QMDA" text form otherwise)
// and MeshObject::Save.
//
// Layout, little-endian, no padding:
//   0   4   magic 17 B3 C6 00
//   4   8   version, an IEEE double, exactly 1.02
//   12  4   frame count F      16  4  colour count C      20  4  texture-coordinate count T
//   24      C uint32 colour-table entries (packed 0x00BBGGRR or reserved codes)
//           T pairs float u, float v (v as the mesh keeps it)
//           F frame blocks: int32 N, float offset x y z, float scale x y z, then N records of
//           5 bytes: x, y, z, normal index, colour index
// Tangent and bitangent indices are not stored. A save writes a temporary file beside the
// target and renames it over the target once every write succeeded. Every read is checked: a count
// the rest of the file cannot hold, a short read or an offset or scale that is not finite is a read
// error. A negative count reads nothing. Indices are kept as read; the decoders range-check them.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine3d/mesh_object.h"
#include "engine3d/model_text_reader.h"
#include "runtime/core/byte_order.h"
#include "runtime/files/file_replace.h"
#include "runtime/files/fopen_case.h"

namespace {

constexpr uint8_t kModelMagic[4] = {0x17, 0xB3, 0xC6, 0x00};
constexpr double kModelVersion = 1.02;
// Bytes of a frame block before its records, and of one record.
constexpr int64_t kFrameHeaderBytes = 28;
constexpr int64_t kRecordBytes = 5;
// Vertex records taken by one read.
constexpr int32_t kRecordsPerRead = 1024;

enum class LoadResult { kLoaded, kWrongVersion, kReadError, kMallocError };

// Item reads from an open model file, each one checked against the bytes left in the file.
class ModelInput {
 public:
  ModelInput(FILE* file, int64_t remaining) : file_(file), remaining_(remaining) {}

  bool Bytes(uint8_t* out, int64_t n) {
    if (n > remaining_ ||
        std::fread(out, 1, static_cast<size_t>(n), file_) != static_cast<size_t>(n)) {
      return false;
    }
    remaining_ -= n;
    return true;
  }
  bool U32(uint32_t& v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    v = read_u32_le(b);
    return true;
  }
  bool I32(int32_t& v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    v = read_i32_le(b);
    return true;
  }
  bool Float(float& v) {
    uint32_t u;
    if (!U32(u)) return false;
    v = float_from_bits(u);
    return true;
  }
  // Three floats, refused unless each is finite.
  bool FiniteFloat3(Float3& v) {
    return Float(v.x) && Float(v.y) && Float(v.z) && std::isfinite(v.x) && std::isfinite(v.y) &&
           std::isfinite(v.z);
  }
  bool Double(double& v) {
    uint8_t b[8];
    if (!Bytes(b, 8)) return false;
    const uint64_t bits = read_u32_le(b) | (static_cast<uint64_t>(read_u32_le(b + 4)) << 32);
    std::memcpy(&v, &bits, sizeof v);
    return true;
  }
  // True when count items of item_bytes each fit in the rest of the file.
  bool Holds(int64_t count, int64_t item_bytes) const { return count * item_bytes <= remaining_; }

 private:
  FILE* file_;
  int64_t remaining_;
};

// A read count: negative counts read nothing.
int32_t section_count(int32_t count) { return count < 0 ? 0 : count; }

LoadResult read_frame(MeshObject& mesh, ModelInput& in, uint8_t decode_source) {
  int32_t n = 0;
  Float3 offset, scale;
  if (!in.I32(n) || !in.FiniteFloat3(offset) || !in.FiniteFloat3(scale)) {
    return LoadResult::kReadError;
  }
  n = section_count(n);
  if (!in.Holds(n, kRecordBytes)) return LoadResult::kReadError;
  if (!mesh.frames.Append(MeshFrame())) return LoadResult::kMallocError;
  MeshFrame& frame = mesh.frames[mesh.frames.used - 1];
  frame.offset = offset;
  frame.scale = scale;
  if (!mesh_reserve(frame.packed_vertices, n)) return LoadResult::kMallocError;
  uint8_t block[kRecordBytes * kRecordsPerRead];
  for (int32_t done = 0; done < n;) {
    const int32_t count = n - done < kRecordsPerRead ? n - done : kRecordsPerRead;
    if (!in.Bytes(block, kRecordBytes * count)) return LoadResult::kReadError;
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* b = block + kRecordBytes * i;
      PackedVertex p;
      p.x = b[0];
      p.y = b[1];
      p.z = b[2];
      p.normal_index = b[3];
      p.colour_index = b[4];
      frame.packed_vertices.Append(p);
    }
    done += count;
  }
  if (decode_source != 0) {
    frame.source_vertices.Release();
    if (!mesh_reserve(frame.source_vertices, n)) return LoadResult::kMallocError;
    MeshVertex v;
    for (int32_t k = 0; k < n; ++k) {
      decode_packed_vertex(mesh, frame, k, v);
      frame.source_vertices.Append(v);
    }
  }
  return LoadResult::kLoaded;
}

// Reads the binary model after its magic.
LoadResult read_binary_model(MeshObject& mesh, FILE* file, int64_t remaining,
                             uint8_t decode_source) {
  ModelInput in(file, remaining);
  double version = 0.0;
  int32_t frame_count = 0, colour_count = 0, tex_count = 0;
  if (!in.Double(version) || !in.I32(frame_count) || !in.I32(colour_count) || !in.I32(tex_count)) {
    return LoadResult::kReadError;
  }
  if (version != kModelVersion) return LoadResult::kWrongVersion;
  frame_count = section_count(frame_count);
  colour_count = section_count(colour_count);
  tex_count = section_count(tex_count);

  if (!in.Holds(colour_count, 4)) return LoadResult::kReadError;
  if (!mesh_reserve(mesh.colours, colour_count)) return LoadResult::kMallocError;
  for (int32_t i = 0; i < colour_count; ++i) {
    uint32_t colour;
    if (!in.U32(colour)) return LoadResult::kReadError;
    mesh.colours.Append(colour);
  }

  if (!in.Holds(tex_count, 8)) return LoadResult::kReadError;
  if (!mesh_reserve(mesh.tex_u, tex_count) || !mesh_reserve(mesh.tex_v, tex_count)) {
    return LoadResult::kMallocError;
  }
  for (int32_t i = 0; i < tex_count; ++i) {
    float u, v;
    if (!in.Float(u) || !in.Float(v)) return LoadResult::kReadError;
    mesh.tex_u.Append(u);
    mesh.tex_v.Append(v);
  }

  if (!in.Holds(frame_count, kFrameHeaderBytes)) return LoadResult::kReadError;
  if (!mesh_reserve(mesh.frames, frame_count)) return LoadResult::kMallocError;
  for (int32_t f = 0; f < frame_count; ++f) {
    const LoadResult r = read_frame(mesh, in, decode_source);
    if (r != LoadResult::kLoaded) return r;
  }
  mesh.normals_built = 1;
  return LoadResult::kLoaded;
}

// The bytes of file from its current position (at most INT64_MAX), or -1 when unknown.
int64_t bytes_left(FILE* file) {
  struct stat info;
  const long at = std::ftell(file);
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || at < 0) return -1;
  return info.st_size > at ? static_cast<int64_t>(info.st_size) - at : 0;
}

// Checked item writes: once one write fails, nothing more is written and ok stays false.
class ModelOutput {
 public:
  explicit ModelOutput(FILE* file) : file_(file) {}
  void Bytes(const uint8_t* b, size_t n) {
    if (ok && std::fwrite(b, 1, n, file_) != n) ok = false;
  }
  void U32(uint32_t v) {
    uint8_t b[4];
    write_u32_le(b, v);
    Bytes(b, 4);
  }
  void Float(float v) { U32(bits_of_float(v)); }
  void Float3Value(const Float3& v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  void Double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
  }

  bool ok = true;

 private:
  FILE* file_;
};

void write_model(const MeshObject& mesh, ModelOutput& out) {
  out.Bytes(kModelMagic, sizeof kModelMagic);
  out.Double(kModelVersion);
  out.U32(static_cast<uint32_t>(mesh.frames.used));
  out.U32(static_cast<uint32_t>(mesh.colours.used));
  out.U32(static_cast<uint32_t>(mesh.tex_u.used));
  for (int32_t i = 0; i < mesh.colours.used; ++i) out.U32(mesh.colours[i]);
  for (int32_t i = 0; i < mesh.tex_u.used; ++i) {
    out.Float(mesh.tex_u[i]);
    out.Float(i < mesh.tex_v.used ? mesh.tex_v[i] : 0.0f);
  }
  for (int32_t f = 0; f < mesh.frames.used && out.ok; ++f) {
    const MeshFrame& frame = mesh.frames[f];
    out.U32(static_cast<uint32_t>(frame.packed_vertices.used));
    out.Float3Value(frame.offset);
    out.Float3Value(frame.scale);
    for (int32_t i = 0; i < frame.packed_vertices.used; ++i) {
      const PackedVertex& p = frame.packed_vertices[i];
      const uint8_t record[kRecordBytes] = {p.x, p.y, p.z, p.normal_index, p.colour_index};
      out.Bytes(record, sizeof record);
    }
  }
}

// The file a save replaces, in a new malloc'd string: the file the name opens for reading
// (found as a load finds it, letter case ignored, links followed), else the name itself.
char* save_target(const char* file_name) {
  if (FILE* existing = fopen_case(file_name, "rb")) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(existing));
    char* found = static_cast<char*>(std::malloc(PATH_MAX));
    const ssize_t length = found != nullptr ? readlink(link, found, PATH_MAX) : -1;
    std::fclose(existing);
    if (length > 0 && length < PATH_MAX) {
      found[length] = '\0';
      return found;
    }
    std::free(found);
  }
  return strdup(file_name);
}

bool finite3(const Float3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// True when every frame's offset and scale are finite, as a load requires them to be.
bool finite_quantisation(const MeshObject& mesh) {
  for (int32_t f = 0; f < mesh.frames.used; ++f) {
    if (!finite3(mesh.frames[f].offset) || !finite3(mesh.frames[f].scale)) return false;
  }
  return true;
}

// Writes the mesh into a new file beside target and renames it over target; false when any
// step fails (the temporary file is then removed and target left as it was).
bool replace_with_model(const MeshObject& mesh, const char* target) {
  FileReplacement replacement;
  FILE* file = replacement.Begin(RtString(target));
  if (file == nullptr) return false;
  ModelOutput out(file);
  write_model(mesh, out);
  return replacement.Commit(out.ok);
}

}  // namespace

int MeshObject::Save(const char* file_name) const {
  if (file_name == nullptr) return 0;
  // A model the load would refuse is not written: the old file stays.
  char* target = finite_quantisation(*this) ? save_target(file_name) : nullptr;
  const bool saved = target != nullptr && replace_with_model(*this, target);
  std::free(target);
  if (saved) return 1;
  std::printf("can't write to file: %s\n", file_name);
  return 0;
}

int MeshObject::Load(const char* file_name, uint8_t decode_source) {
  Clear(1);
  // Anything but a regular file (a FIFO, a device, a folder) is as a file that does not open.
  FILE* file = fopen_case_regular(file_name);
  if (file == nullptr) return 0;

  LoadResult result;
  uint8_t magic[4];
  if (std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, kModelMagic, 4) == 0) {
    const int64_t remaining = bytes_left(file);
    result = remaining < 0 ? LoadResult::kReadError
                           : read_binary_model(*this, file, remaining, decode_source);
    std::fclose(file);
  } else {
    std::fclose(file);
    ModelTextReader* reader = new (std::nothrow) ModelTextReader;
    if (reader == nullptr) {
      result = LoadResult::kMallocError;
    } else if (reader->Parse(file_name) == 0) {
      result = LoadResult::kReadError;
    } else if (!reader->BuildMesh(*this)) {
      result = LoadResult::kMallocError;
    } else {
      PackVertices();
      result = LoadResult::kLoaded;
    }
    delete reader;
  }

  if (result == LoadResult::kLoaded) return 1;
  if (result == LoadResult::kWrongVersion) std::printf("Wrong .qmd version.\n");
  std::printf(result == LoadResult::kMallocError ? "# malloc error\n" : "# read error\n");
  std::printf("%s\n", file_name);
  Clear(1);
  return 0;
}

// The "QMDA" text model reader: tokens, the parse into lists, and the mesh built from them.
#include "engine3d/model_text_reader.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine3d/mesh_object.h"
#include "runtime/core/number.h"
#include "runtime/core/number_convert.h"
#include "runtime/files/fopen_case.h"

namespace {

bool is_separator(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The entry i of list, or a zero entry when i lies outside it.
template <typename T>
T entry_or_zero(const GrowArray<T>& list, int32_t i) {
  return i >= 0 && i < list.used ? list.items[i] : T();
}

// The powers of ten a token of at most 16 digits divides by; a double holds each exactly.
constexpr double kExactPowersOfTen[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// strtod of a whole token of the form [+-]digits[.digits] (a digit at least) whose at most 16
// digits make an integer m below 2^53, k of them after the point: m / 10^k of two exact doubles,
// which the division rounds as strtod rounds the decimal. False for any other token.
bool plain_decimal(const char* s, double* value) {
  const bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  uint64_t m = 0;
  int digits = 0, fraction = -1;
  for (;; ++s) {
    if (*s >= '0' && *s <= '9') {
      // 2^53 has 16 digits: 17 of them may already be too many.
      if (++digits > 16) return false;
      m = m * 10 + static_cast<uint64_t>(*s - '0');
      if (fraction >= 0) ++fraction;
    } else if (*s == '.' && fraction < 0) {
      fraction = 0;
    } else {
      break;
    }
  }
  if (*s != '\0' || digits == 0 || m >= (uint64_t{1} << 53)) return false;
  const double v = static_cast<double>(m) / kExactPowersOfTen[fraction > 0 ? fraction : 0];
  *value = negative ? -v : v;
  return true;
}

}  // namespace

bool ModelTextReader::Refill(FILE* file) {
  if (at_end_) return false;
  const size_t got = std::fread(block_, 1, sizeof block_, file);
  next_ = block_;
  end_ = block_ + got;
  // A short read is the end or an error: nothing more is read, as a byte at a time would stop.
  if (got < sizeof block_) at_end_ = true;
  return got > 0;
}

inline int ModelTextReader::Next(FILE* file) {
  if (next_ == end_ && !Refill(file)) return EOF;
  ++position_;
  return static_cast<unsigned char>(*next_++);
}

bool ModelTextReader::ReadToken(FILE* file) {
  // The whole buffer is zero between tokens; only what the last token wrote needs clearing.
  std::memset(token, 0, static_cast<size_t>(token_written_));
  token_written_ = 0;
  // Nothing more is read once a token did not fit.
  if (token_too_long_) return false;
  int32_t length = 0;
  int c;
  while ((c = Next(file)) != EOF) {
    if (c == '#') {
      // The comment runs to the end of its line however long it is, and ends a token.
      while ((c = Next(file)) != EOF && c != '\n') {
      }
    } else if (!is_separator(c)) {
      // A token longer than the buffer holds refuses the model; the count stops at the buffer.
      if (length == kModelTokenSize - 1) {
        token_too_long_ = true;
        std::memset(token, 0, sizeof token);
        return false;
      }
      token[length++] = static_cast<char>(c);
      token_written_ = length;
      continue;
    }
    if (length > 0) break;
  }
  return length > 0;
}

float ModelTextReader::ReadNumber(FILE* file) {
  if (!ReadToken(file)) return 0.0f;
  double value;
  if (!plain_decimal(token, &value)) value = std::strtod(token, nullptr);
  return double_to_float(value);
}

float ModelTextReader::ReadKept(FILE* file) {
  const float value = ReadNumber(file);
  if (!std::isfinite(value)) all_finite_ = false;
  return value;
}

int32_t ModelTextReader::ReadCount(FILE* file, int32_t tokens_per_item) {
  const int32_t count = to_int32(ReadNumber(file));
  if (count <= 0) return 0;
  // n tokens take at least 2n - 1 bytes.
  const int64_t rest = position_ < file_size_ ? file_size_ - position_ : 0;
  const int64_t tokens = (rest + 1) / 2;
  const int64_t items = (tokens + tokens_per_item - 1) / tokens_per_item;
  return count < items ? count : static_cast<int32_t>(items);
}

int ModelTextReader::Parse(const char* file_name) {
  polygons.Release();
  tex_coords.Release();
  frames.Release();
  all_finite_ = true;
  token_too_long_ = false;

  FILE* file = fopen_case_regular(file_name);
  if (file == nullptr) return 0;
  struct stat info;
  file_size_ = fstat(fileno(file), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
  position_ = 0;
  next_ = end_ = block_;
  at_end_ = false;
  bool ok = ReadToken(file) && std::strcmp(token, "QMDA") == 0;
  const float version = ok ? ReadNumber(file) : 0.0f;
  if (version > 1.1f) ok = false;
  const bool with_normals = version >= 1.1f;

  // Lists are reserved to their (cut) counts, so each takes what its items need.
  const int32_t tex_count = ok ? ReadCount(file, 2) : 0;
  ok = ok && mesh_reserve(tex_coords, tex_count);
  for (int32_t i = 0; ok && i < tex_count; ++i) {
    TextTexCoord t;
    t.u = ReadKept(file);
    t.v = ReadKept(file);
    ok = tex_coords.Append(t);
  }

  const int32_t polygon_count = ok ? ReadCount(file, 4) : 0;
  ok = ok && mesh_reserve(polygons, polygon_count);
  for (int32_t i = 0; ok && i < polygon_count; ++i) {
    TextPolygon polygon;
    polygon.red = to_int32(ReadNumber(file));
    polygon.green = to_int32(ReadNumber(file));
    polygon.blue = to_int32(ReadNumber(file));
    const int32_t corners = ReadCount(file, 2);
    ok =
        mesh_reserve(polygon.vertex_indices, corners) && mesh_reserve(polygon.tex_indices, corners);
    for (int32_t c = 0; ok && c < corners; ++c) {
      ok = polygon.vertex_indices.Append(to_int32(ReadNumber(file))) &&
           polygon.tex_indices.Append(to_int32(ReadNumber(file)));
    }
    ok = ok && polygons.Append(polygon);
  }

  const int32_t frame_count = ok ? ReadCount(file, 1) : 0;
  ok = ok && mesh_reserve(frames, frame_count);
  const int32_t vertex_tokens = with_normals ? 6 : 3;
  for (int32_t f = 0; ok && f < frame_count; ++f) {
    GrowArray<TextVertex> vertices{128, 512};
    const int32_t vertex_count = ReadCount(file, vertex_tokens);
    ok = mesh_reserve(vertices, vertex_count);
    for (int32_t i = 0; ok && i < vertex_count; ++i) {
      TextVertex v;
      v.x = ReadKept(file);
      v.y = ReadKept(file);
      v.z = ReadKept(file);
      if (with_normals) {
        v.nx = ReadKept(file);
        v.ny = ReadKept(file);
        v.nz = ReadKept(file);
      }
      ok = vertices.Append(v);
    }
    ok = ok && frames.Append(vertices);
  }
  std::fclose(file);
  return ok && all_finite_ && !token_too_long_ ? 1 : 0;
}

bool ModelTextReader::BuildMesh(MeshObject& mesh) {
  mesh.Clear(1);
  int64_t per_frame = polygons.used;
  for (int32_t p = 0; p < polygons.used; ++p) per_frame += polygons[p].vertex_indices.used;
  if (per_frame * frames.used > kMaxTextModelRecords) return false;
  if (!mesh_reserve(mesh.frames, frames.used)) return false;

  MeshVertex marker;
  marker.colour = GROUP_FAN;
  marker.red = marker.green = marker.blue = 1.0f;
  for (int32_t f = 0; f < frames.used; ++f) {
    const GrowArray<TextVertex>& vertices = frames[f];
    if (!mesh.frames.Append(MeshFrame())) break;
    GrowArray<MeshVertex>& records = mesh.frames[mesh.frames.used - 1].source_vertices;
    if (!mesh_reserve(records, per_frame)) break;
    for (int32_t p = 0; p < polygons.used; ++p) {
      const TextPolygon& polygon = polygons[p];
      records.Append(marker);
      const uint32_t colour = (static_cast<uint32_t>(polygon.red) & 0xFFu) +
                              ((static_cast<uint32_t>(polygon.green) & 0xFFu) << 8) +
                              ((static_cast<uint32_t>(polygon.blue) & 0xFFu) << 16);
      for (int32_t c = 0; c < polygon.vertex_indices.used; ++c) {
        const TextVertex v = entry_or_zero(vertices, polygon.vertex_indices[c]);
        MeshVertex record;
        record.position = Float3{v.x, v.y, v.z};
        record.normal = Float3{v.nx, v.ny, v.nz};
        if (tex_coords.used > 0) {
          const TextTexCoord t = entry_or_zero(tex_coords, polygon.tex_indices[c]);
          record.u = t.u;
          record.v = t.v;
        }
        decode_colour(colour, record);
        records.Append(record);
      }
    }
  }
  if (mesh.frames.used == frames.used) return true;
  mesh.Clear(1);
  return false;
}

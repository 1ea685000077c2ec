// The "QMDA" text model reader: the hand-writable form of the engine's model files.
//
// File layout: whitespace-separated tokens (blank, tab, line feed, carriage return); "#" starts
// a comment to the end of its line and also ends a token. After the tag "QMDA" every token is a
// number read with strtod (counts and indices are truncated toward zero):
//   version (at most 1.1; from 1.1 on vertices carry normals)
//   nTex, then nTex pairs u v
//   nPoly, then per polygon: red green blue (0..255), nCorner, nCorner pairs of vertex index
//     and texture-coordinate index (from 0)
//   nFrame, then per frame: nVert, then nVert vertices x y z (and nx ny nz from version 1.1)
// Missing numbers read as 0, so a file that stops early still loads. Limits of this reader: a
// token longer than 1023 characters refuses the file (reading stops there); every count is cut
// to what the rest of the file could still hold, and a model whose frames would hold more than
// kMaxTextModelRecords source records is refused; a coordinate, normal or texture coordinate
// that is not finite refuses the file; indices past their lists read zeros.
//
// There is no writer: MeshObject::Load hands a file without the binary magic to Parse, builds
// the mesh with BuildMesh and packs it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/core/grow_array.h"

class MeshObject;

// Largest number of source records (over all frames) a text model may make.
constexpr int64_t kMaxTextModelRecords = int64_t{1} << 21;
// Size of the token buffer, terminator included.
constexpr int32_t kModelTokenSize = 1024;
// Bytes the reader takes from the file at a time.
constexpr int32_t kModelReadSize = 1 << 16;

// One parsed polygon: its colour and its corners.
struct TextPolygon {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  GrowArray<int32_t> vertex_indices{128, 512};
  GrowArray<int32_t> tex_indices{128, 512};
};

// One parsed vertex of a frame; the normal is 0 below version 1.1.
struct TextVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
};

// One parsed texture coordinate.
struct TextTexCoord {
  float u = 0.0f;
  float v = 0.0f;
};

class ModelTextReader {
 public:
  // The next token of the file as a float: strtod of the token (0 when it does not begin with a
  // number), 0 when no token is left. The file is read ahead, a block at a time, into the
  // reader's own buffer: every call from the first on must read the same file.
  float ReadNumber(FILE* file);
  // Reads the whole model into the lists: 1 when it was read, 0 when the file cannot be
  // opened or is no regular file, has no first token, does not start with "QMDA", has a
  // version above 1.1, holds a token too long for the buffer or holds a number that is not
  // finite where a coordinate is kept.
  int Parse(const char* file_name);
  // Replaces the mesh's frames by frames of source records: per polygon a fan marker, then one
  // record per corner. False (mesh empty) when the records could not be stored.
  bool BuildMesh(MeshObject& mesh);

  // Token buffer, all zero past the token.
  char token[kModelTokenSize] = {};
  GrowArray<TextPolygon> polygons{128, 512};
  GrowArray<TextTexCoord> tex_coords{128, 512};
  GrowArray<GrowArray<TextVertex>> frames{128, 512};

 private:
  // The next byte of the file (EOF at its end or after a failed read), counted in position_.
  int Next(FILE* file);
  // Takes the next block of the file into the buffer; false when nothing more came.
  bool Refill(FILE* file);
  // Reads the next token into token; false when none is left or a token was too long.
  bool ReadToken(FILE* file);
  // The count a number gives (truncated, 0 and below read nothing), cut to the items of
  // tokens_per_item tokens that the rest of the file could hold, the last one perhaps partial.
  int32_t ReadCount(FILE* file, int32_t tokens_per_item);
  // ReadNumber for a number the model keeps; a value that is not finite marks the file bad.
  float ReadKept(FILE* file);

  // How many bytes of token the last token wrote.
  int32_t token_written_ = 0;
  // Size of the file being parsed and the bytes taken from it so far.
  int64_t file_size_ = 0;
  int64_t position_ = 0;
  // The block read ahead and the bytes of it not yet taken.
  char block_[kModelReadSize] = {};
  const char* next_ = block_;
  const char* end_ = block_;
  bool at_end_ = false;
  bool all_finite_ = true;
  bool token_too_long_ = false;
};

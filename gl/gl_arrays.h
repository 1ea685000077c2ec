// Client vertex arrays: the pointer and enable ops and the reading of an element, which op 44
// (in the vertex pipeline) runs. The arrays stay the caller's; the context keeps pointers, sizes
// and strides only and reads the floats when an element op runs.
// The entry points are in <GL/gl.h>.
#pragma once

#include <cstdint>

#include "gl/gl_ops.h"
#include "gl/sll_matrix.h"

// Cells of the vertex op an element builds: op, x, y, z, w.
constexpr int32_t kElementVertexCells = 5;

// The enabled-array bits (the context's client_state_bits), one for each client array.
constexpr int32_t kVertexArrayBit = 1;
constexpr int32_t kColorArrayBit = 2;
constexpr int32_t kNormalArrayBit = 4;
constexpr int32_t kTexCoordArrayBit = 8;

// Op 45: ORs cell 1 into the enabled-array bits. Op 46: ANDs them with cell 1, the complement of
// the bit to clear.
void glopEnableClientState(GLContext* c, GLParam* p);
void glopDisableClientState(GLContext* c, GLParam* p);
// Ops 47, 48, 50: size, stride, pointer of the position, colour and texture-coordinate
// arrays. Op 49: stride, pointer of the normal array. A stride of 0 means tightly packed.
void glopVertexPointer(GLContext* c, GLParam* p);
void glopColorPointer(GLContext* c, GLParam* p);
void glopNormalPointer(GLContext* c, GLParam* p);
void glopTexCoordPointer(GLContext* c, GLParam* p);

// The first step of op 44: applies element i's attributes to the current vertex state and
// fills vertex_op with the vertex op of its position; 0, with nothing applied, when the
// position array is off.
int glReadArrayElement(GLContext* c, int32_t i, GLParam* vertex_op);
// The same with the position as x, y, z, w.
int glReadArrayElementPosition(GLContext* c, int32_t i, SllVec4* position);
// Where glReadArrayRun puts what the arrays give a run of elements, one entry per element.
struct GLArrayRun {
  SllVec4* positions;
  SllVec4* colors;
  uint32_t (*color_rasters)[3];
  SllVec4* normals;
  SllVec4* tex_coords;
};
// What elements first to first + n - 1 (n > 0, the position array on) give: their positions, and
// their colours with the rasteriser components, normals and texture coordinates where those arrays
// are on (the others are left as they are), as glReadArrayElementPosition would apply them one
// after the other, and without colour material. Returns the enabled-array bits.
int32_t glReadArrayRun(const GLContext* c, int32_t first, int32_t n, const GLArrayRun& run);
// Whether what the enabled arrays hold for elements first to last may lie in [begin, end).
bool glArraysMeet(const GLContext* c, int64_t first, int64_t last, const void* begin,
                  const void* end);

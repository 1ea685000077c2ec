// The op stream: every state-changing or drawing GL call becomes an op, a run of 8-byte cells
// whose first cell holds the op number. glIssueOp executes it through the op table, appends it
// to the display list being compiled and prints it, as the context's flags say. The op table
// (gl_op_table.cpp) gives each op its handler, its length in cells and its print format.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "gl/sll.h"

struct GLContext;

// One cell: an op number, a 32-bit integer or a pointer, or one sll. Integers sit in the first
// 32-bit word (the other is zero in ops the entry points build); a pointer fills the cell.
union GLParam {
  sll f;
  int32_t op;
  int32_t i;
  uint32_t ui;
  void* p;
};
static_assert(sizeof(GLParam) == 8, "a cell is 8 bytes");

// Cells of a display-list block.
constexpr int32_t kBlockCells = 512;
// No op is compiled past this cell index: the two cells of the block switch always fit.
constexpr int32_t kBlockOpLimit = 510;

// One block of a display list (one upper-memory allocation).
struct GLParamBlock {
  GLParam cells[kBlockCells];
  // The following block of the same list; null in the last one.
  GLParamBlock* next;
};

// Op numbers.
enum GLOpNumber : int32_t {
  kOpColor = 0,
  kOpTexCoord = 1,
  kOpEdgeFlag = 2,
  kOpNormal = 3,
  kOpBegin = 4,
  kOpVertex = 5,
  kOpEnd = 6,
  kOpEnableDisable = 7,
  kOpMatrixMode = 8,
  kOpLoadMatrix = 9,
  kOpLoadIdentity = 10,
  kOpMultMatrix = 11,
  kOpPushMatrix = 12,
  kOpPopMatrix = 13,
  kOpRotate = 14,
  kOpTranslate = 15,
  kOpScale = 16,
  kOpViewport = 17,
  kOpFrustum = 18,
  kOpOrtho = 19,
  kOpMaterial = 20,
  kOpColorMaterial = 21,
  kOpLight = 22,
  kOpLightModel = 23,
  kOpClear = 24,
  kOpClearColor = 25,
  kOpClearDepth = 26,
  kOpInitNames = 27,
  kOpPushName = 28,
  kOpPopName = 29,
  kOpLoadName = 30,
  kOpTexImage2D = 31,
  kOpBindTexture = 32,
  kOpTexEnv = 33,
  kOpTexParameter = 34,
  kOpPixelStore = 35,
  kOpShadeModel = 36,
  kOpCullFace = 37,
  kOpFrontFace = 38,
  kOpPolygonMode = 39,
  kOpCallList = 40,
  kOpHint = 41,
  kOpEndList = 42,
  kOpNextBuffer = 43,
  kOpArrayElement = 44,
  kOpEnableClientState = 45,
  kOpDisableClientState = 46,
  kOpVertexPointer = 47,
  kOpColorPointer = 48,
  kOpNormalPointer = 49,
  kOpTexCoordPointer = 50,
  kOpPolygonOffset = 51,
  kOpCount = 52,
};

// Executes one op on the context; p is the op's first cell.
using GLOpHandler = void (*)(GLContext* c, GLParam* p);

// The op table's columns (gl_op_table.cpp holds its rows), indexed by op number: handler,
// length in cells (the op cell included), and the print row (the op's name, a blank and its
// print format in double quotes).
extern const std::array<GLOpHandler, kOpCount> gl_op_handlers;
extern const std::array<int32_t, kOpCount> gl_op_sizes;
extern const std::array<const char*, kOpCount> gl_op_formats;

// Executes, compiles and prints the op as the current context's flags say (in that order);
// does nothing without a context.
void glIssueOp(GLParam* p);
// Appends the op to the list being compiled, starting a new block when it would end past cell
// 510. When the block cannot be allocated the list ends there and later ops are dropped.
void glCompileOp(GLContext* c, GLParam* p);
// Prints the op's row with its cells in place of the conversions, and a line end.
void glPrintOp(FILE* stream, const GLParam* p);

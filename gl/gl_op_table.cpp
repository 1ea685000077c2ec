// The op table: one row for every op number, giving its handler, its length in cells (op cell
// included) and its print row (name, a blank, the format in double quotes; %f prints an sll cell
// with "%g", %p a pointer cell, any other conversion the cell's first 32-bit word with "%d").
// The three tables the stream reads are the rows' columns.
#include <cstddef>
#include <iterator>
#include <utility>

#include "gl/gl_arrays.h"
#include "gl/gl_display_lists.h"
#include "gl/gl_lighting.h"
#include "gl/gl_matrix.h"
#include "gl/gl_ops.h"
#include "gl/gl_select.h"
#include "gl/gl_state.h"
#include "gl/gl_textures.h"
#include "gl/gl_vertex_pipeline.h"

namespace {

// One row of the table. The three columns that the stream reads come from handler, cells and
// print_row; number exists so that the compile-time check below can prove each row sits at its
// op's index.
struct GLOpRow {
  int32_t number;
  GLOpHandler handler;
  // The length that glCompileOp copies and adds to compile_index, so it must cover every cell the
  // op's builder fills; the two matrix ops are the longest at 17, the same as kMaxOpCells.
  int32_t cells;
  // glPrintOp walks this whole string and consumes one cell, in order from cell 1, for each
  // %-conversion; a row with no conversions prints only its name and the empty quotes.
  const char* print_row;
};

// The pointer ops 47 to 50 print what their cells carry (size, stride, pointer; the last cell
// is spare).
// clang-format off
constexpr GLOpRow kOpRows[] = {
    {kOpColor,              glopColor,               8, "glColor \"%f %f %f %f %d %d %d\""},
    {kOpTexCoord,           glopTexCoord,            5, "glTexCoord \"%f %f %f %f\""},
    {kOpEdgeFlag,           glopEdgeFlag,            2, "glEdgeFlag \"%d\""},
    {kOpNormal,             glopNormal,              4, "glNormal \"%f %f %f\""},
    {kOpBegin,              glopBegin,               2, "glBegin \"%C\""},
    {kOpVertex,             glopVertex,              5, "glVertex \"%f %f %f %f\""},
    {kOpEnd,                glopEnd,                 1, "glEnd \"\""},
    {kOpEnableDisable,      glopEnableDisable,       3, "glEnableDisable \"%C %d\""},
    {kOpMatrixMode,         glopMatrixMode,          2, "glMatrixMode \"%C\""},
    {kOpLoadMatrix,         glopLoadMatrix,         17, "glLoadMatrix \"\""},
    {kOpLoadIdentity,       glopLoadIdentity,        1, "glLoadIdentity \"\""},
    {kOpMultMatrix,         glopMultMatrix,         17, "glMultMatrix \"\""},
    {kOpPushMatrix,         glopPushMatrix,          1, "glPushMatrix \"\""},
    {kOpPopMatrix,          glopPopMatrix,           1, "glPopMatrix \"\""},
    {kOpRotate,             glopRotate,              5, "glRotate \"%f %f %f %f\""},
    {kOpTranslate,          glopTranslate,           4, "glTranslate \"%f %f %f\""},
    {kOpScale,              glopScale,               4, "glScale \"%f %f %f\""},
    {kOpViewport,           glopViewport,            5, "glViewport \"%d %d %d %d\""},
    {kOpFrustum,            glopFrustum,             7, "glFrustum \"%f %f %f %f %f %f\""},
    {kOpOrtho,              glopOrtho,               7, "glOrtho \"%f %f %f %f %f %f\""},
    {kOpMaterial,           glopMaterial,            7, "glMaterial \"%C %C %f %f %f %f\""},
    {kOpColorMaterial,      glopColorMaterial,       3, "glColorMaterial \"%C %C\""},
    {kOpLight,              glopLight,               7, "glLight \"%C %C %f %f %f %f\""},
    {kOpLightModel,         glopLightModel,          6, "glLightModel \"%C %f %f %f %f\""},
    {kOpClear,              glopClear,               2, "glClear \"%d\""},
    {kOpClearColor,         glopClearColor,          5, "glClearColor \"%f %f %f %f\""},
    {kOpClearDepth,         glopClearDepth,          2, "glClearDepth \"%f\""},
    {kOpInitNames,          glopInitNames,           1, "glInitNames \"\""},
    {kOpPushName,           glopPushName,            2, "glPushName \"%d\""},
    {kOpPopName,            glopPopName,             1, "glPopName \"\""},
    {kOpLoadName,           glopLoadName,            2, "glLoadName \"%d\""},
    {kOpTexImage2D,         glopTexImage2D,         10,
     "glTexImage2D \"%d %d %d %d %d %d %d %d %d\""},
    {kOpBindTexture,        glopBindTexture,         3, "glBindTexture \"%C %d\""},
    {kOpTexEnv,             glopTexEnv,              8, "glTexEnv \"%C %C %C %f %f %f %f\""},
    {kOpTexParameter,       glopTexParameter,        8, "glTexParameter \"%C %C %C %f %f %f %f\""},
    {kOpPixelStore,         glopPixelStore,          3, "glPixelStore \"%C %C\""},
    {kOpShadeModel,         glopShadeModel,          2, "glShadeModel \"%C\""},
    {kOpCullFace,           glopCullFace,            2, "glCullFace \"%C\""},
    {kOpFrontFace,          glopFrontFace,           2, "glFrontFace \"%C\""},
    {kOpPolygonMode,        glopPolygonMode,         3, "glPolygonMode \"%C %C\""},
    {kOpCallList,           glopCallList,            2, "glCallList \"%d\""},
    {kOpHint,               glopHint,                3, "glHint \"%C %C\""},
    {kOpEndList,            glopEndList,             1, "glEndList \"\""},
    {kOpNextBuffer,         glopNextBuffer,          2, "glNextBuffer \"%p\""},
    {kOpArrayElement,       glopArrayElement,        2, "glArrayElement \"%d\""},
    {kOpEnableClientState,  glopEnableClientState,   2, "glEnableClientState \"%C\""},
    {kOpDisableClientState, glopDisableClientState,  2, "glDisableClientState \"%C\""},
    {kOpVertexPointer,      glopVertexPointer,       5, "glVertexPointer \"%d %d %p\""},
    {kOpColorPointer,       glopColorPointer,        5, "glColorPointer \"%d %d %p\""},
    {kOpNormalPointer,      glopNormalPointer,       4, "glNormalPointer \"%d %p\""},
    {kOpTexCoordPointer,    glopTexCoordPointer,     5, "glTexCoordPointer \"%d %d %p\""},
    {kOpPolygonOffset,      glopPolygonOffset,       3, "glPolygonOffset \"%f %f\""},
};
// clang-format on
static_assert(std::size(kOpRows) == kOpCount, "one row for every op");

// Evaluated at compile time, it returns false at the first row whose number differs from its
// position, for example when two rows are swapped. A misplaced row then stops the build instead of
// sending one op's cells to another op's handler and length.
constexpr bool rows_in_op_order() {
  for (int32_t i = 0; i < kOpCount; ++i) {
    if (kOpRows[i].number != i) return false;
  }
  return true;
}
static_assert(rows_in_op_order(), "row i holds op i");

// Gathers one field of every row into an array. The index pack expands to kOpRows[0].*field
// through kOpRows[kOpCount - 1].*field, so element i comes from row i, which the check above
// proves is op i.
template <typename T, size_t... I>
constexpr std::array<T, kOpCount> column(T GLOpRow::*field, std::index_sequence<I...>) {
  return {{(kOpRows[I].*field)...}};
}

// The index pack 0 to kOpCount - 1 that all three column builds share.
constexpr auto kEveryOp = std::make_index_sequence<kOpCount>{};

}  // namespace

// The column glIssueOp dispatches through; with the rows in op order, element kOpRotate is
// glopRotate. The extern declarations in gl_ops.h give these constexpr definitions external
// linkage, which a namespace-scope const would otherwise lack.
constexpr std::array<GLOpHandler, kOpCount> gl_op_handlers = column(&GLOpRow::handler, kEveryOp);
// For example, element 9 (kOpLoadMatrix) is 17 and element 6 (kOpEnd) is 1.
constexpr std::array<int32_t, kOpCount> gl_op_sizes = column(&GLOpRow::cells, kEveryOp);
// Pointers to the rows' string literals, which have static storage, so the printer can read them
// at any time.
constexpr std::array<const char*, kOpCount> gl_op_formats = column(&GLOpRow::print_row, kEveryOp);

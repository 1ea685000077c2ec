// The table of the renderer's checks, and their failure through the system library's own
// assertion routine (declared by <assert.h> only while NDEBUG is unset).
#undef NDEBUG
#include "gl/gl_assert.h"

#include <assert.h>

#include <iterator>

namespace {

// What a failed check's message names.
struct GLCheckRow {
  // Which check the row describes; rows_in_check_order requires it to equal the row's index,
  // because gl_assert_fail finds a row by indexing the table with the check.
  GLCheck check;
  // The text the message gives as the failed expression; it is only printed, never evaluated, so a
  // row whose expression is "0" still fails only when its check is raised.
  const char* expression;
  // One of the kSource paths of gl_assert.h, printed as the source file.
  const char* file;
  // The line the message reports, taken from the row as written and not from where the check is
  // raised.
  unsigned line;
  // The function signature the message reports, printed as it stands.
  const char* function;
};

// Row i holds check i. To add a check, put its enumerator before kCheckCount and its row at the
// same position; the two static_asserts below reject a table that differs in length or in order.
constexpr GLCheckRow kChecks[] = {
    {kCheckMaterialFace, "mode == GL_FRONT || mode == GL_BACK || mode==GL_FRONT_AND_BACK",
     kSourceApi, 396, "void glMaterialfv(int, int, const float*)"},
    {kCheckShadeModel, "mode == GL_FLAT || mode == GL_SMOOTH", kSourceApi, 149,
     "void glShadeModel(int)"},
    {kCheckCullFace, "mode == GL_BACK || mode == GL_FRONT || mode == GL_FRONT_AND_BACK", kSourceApi,
     161, "void glCullFace(int)"},
    {kCheckFrontFace, "mode == GL_CCW || mode == GL_CW", kSourceApi, 173, "void glFrontFace(int)"},
    {kCheckPolygonModeFace, "face == GL_BACK || face == GL_FRONT || face == GL_FRONT_AND_BACK",
     kSourceApi, 189, "void glPolygonMode(int, int)"},
    {kCheckPolygonModeMode, "mode == GL_POINT || mode == GL_LINE || mode==GL_FILL", kSourceApi, 190,
     "void glPolygonMode(int, int)"},
    {kCheckEnableClientStateArray, "0", kSourceArrays, 118, "void glEnableClientState(GLenum)"},
    {kCheckDisableClientStateArray, "0", kSourceArrays, 150, "void glDisableClientState(GLenum)"},
    {kCheckVertexPointerType, "type == GL_FLOAT", kSourceArrays, 166,
     "void glVertexPointer(GLint, GLenum, GLsizei, const GLvoid*)"},
    {kCheckNormalPointerType, "type == GL_FLOAT", kSourceArrays, 203,
     "void glNormalPointer(GLenum, GLsizei, const GLvoid*)"},
    {kCheckTexCoordPointerType, "type == GL_FLOAT", kSourceArrays, 220,
     "void glTexCoordPointer(GLint, GLenum, GLsizei, const GLvoid*)"},
    {kCheckNewListMode, "mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE", kSourceList, 196,
     "void glNewList(unsigned int, int)"},
    {kCheckNewListNotCompiling, "c->compile_flag == 0", kSourceList, 197,
     "void glNewList(unsigned int, int)"},
    {kCheckEndListCompiling, "c->compile_flag == 1", kSourceList, 215, "void glEndList()"},
    {kCheckOpEndList, "0", kSourceList, 156, "void glopEndList(GLContext*, GLParam*)"},
    {kCheckOpNextBuffer, "0", kSourceList, 162, "void glopNextBuffer(GLContext*, GLParam*)"},
    {kCheckOpMaterialParameter, "0", kSourceLight, 52, "void glopMaterial(GLContext*, GLParam*)"},
    {kCheckOpLightNumber, "light >= GL_LIGHT0 && light < GL_LIGHT0+16", kSourceLight, 70,
     "void glopLight(GLContext*, GLParam*)"},
    {kCheckOpLightSpotCutoff,
     "(a) == (tmp180) || ((a)>=((((sll) (0)) << 32)) && (a)<=((((sll) (90)) << 32)))", kSourceLight,
     107, "void glopLight(GLContext*, GLParam*)"},
    {kCheckOpLightParameter, "0", kSourceLight, 124, "void glopLight(GLContext*, GLParam*)"},
    {kCheckOpMatrixMode, "0", kSourceMatrix, 32, "void glopMatrixMode(GLContext*, GLParam*)"},
    {kCheckOpPushMatrixRoom,
     "(c->matrix_stack_ptr[n] - c->matrix_stack[n] + 1 ) < c->matrix_stack_depth_max[n]",
     kSourceMatrix, 93, "void glopPushMatrix(GLContext*, GLParam*)"},
    {kCheckOpPopMatrixDepth, "c->matrix_stack_ptr[n] > c->matrix_stack[n]", kSourceMatrix, 106,
     "void glopPopMatrix(GLContext*, GLParam*)"},
    {kCheckSelectBufferNotSelecting, "c->render_mode != GL_SELECT", kSourceSelect, 46,
     "void glSelectBuffer(int, unsigned int*)"},
    {kCheckRenderModeCurrent, "0", kSourceSelect, 22, "int glRenderMode(int)"},
    {kCheckRenderModeSelectBuffer, "c->select_buffer != __null", kSourceSelect, 30,
     "int glRenderMode(int)"},
    {kCheckRenderModeRequested, "0", kSourceSelect, 37, "int glRenderMode(int)"},
    {kCheckOpPushNameRoom, "c->name_stack_size<64", kSourceSelect, 64,
     "void glopPushName(GLContext*, GLParam*)"},
    {kCheckOpPopNamePresent, "c->name_stack_size>0", kSourceSelect, 73,
     "void glopPopName(GLContext*, GLParam*)"},
    {kCheckOpLoadNamePresent, "c->name_stack_size>0", kSourceSelect, 82,
     "void glopLoadName(GLContext*, GLParam*)"},
    {kCheckOpPolygonModeFace, "0", kSourceMisc, 167, "void glopPolygonMode(GLContext*, GLParam*)"},
    {kCheckOpBindTexture, "target == GL_TEXTURE_2D && texture >= 0", kSourceTexture, 119,
     "void glopBindTexture(GLContext*, GLParam*)"},
    {kCheckOpBeginOutside, "c->in_begin == 0", kSourceVertex, 81,
     "void glopBegin(GLContext*, GLParam*)"},
    {kCheckOpVertexInside, "c->in_begin != 0", kSourceVertex, 315,
     "void glopVertex(GLContext*, GLParam*)"},
    {kCheckOpEndInside, "c->in_begin == 1", kSourceVertex, 453,
     "void glopEnd(GLContext*, GLParam*)"},
};
// kCheckCount is the last enumerator, so it equals the number of checks; a missing or extra row
// stops the build here.
static_assert(std::size(kChecks) == kCheckCount, "one row for every check");

// Walks the table at compile time and is false at the first row whose check is not its index. For
// example, with rows 0 and 1 swapped, row 0 holds kCheckShadeModel (1), so it returns false.
constexpr bool rows_in_check_order() {
  for (int32_t i = 0; i < kCheckCount; ++i) {
    if (kChecks[i].check != i) return false;
  }
  return true;
}
// Together with the size check, this makes kChecks[check] in gl_assert_fail the row of that very
// check.
static_assert(rows_in_check_order(), "row i holds check i");

}  // namespace

// check must lie below kCheckCount; kCheckCount itself, or any value outside the enumerators,
// would index past the table.
void gl_assert_fail(GLCheck check) {
  const GLCheckRow& row = kChecks[check];
  // Passes the row's fields in the order this routine takes them: expression, file, line,
  // function. It does not return, which keeps the [[noreturn]] declaration true.
  __assert_fail(row.expression, row.file, row.line, row.function);
}

// Matrix ops on the top of the stack the matrix mode selects (see gl_matrix.h). Every op that
// changes a matrix raises matrices_changed, whatever the mode.
#include "gl/gl_matrix.h"

#include <GL/gl.h>

#include "gl/gl_assert.h"
#include "gl/gl_context.h"

void glopMatrixMode(GLContext* c, GLParam* p) {
  switch (p[1].i) {
    case GL_MODELVIEW: c->matrix_mode_index = 0; break;
    case GL_PROJECTION: c->matrix_mode_index = 1; break;
    case GL_TEXTURE: c->matrix_mode_index = 2; break;
    default: gl_assert_fail("0", GL_SOURCE_MATRIX, 32, "void glopMatrixMode(GLContext*, GLParam*)");
  }
}

void glopLoadIdentity(GLContext* c, GLParam*) {
  glMat4Identity(c->matrix_stack_ptr[c->matrix_mode_index]);
  c->matrices_changed = 1;
}

// Public entry points of the current vertex and of primitives: colour, texture coordinates,
// edge flag, normal, glBegin / glVertex / glEnd and the vertex arrays. Each builds its op and
// issues it; the vertex pipeline and the array stage execute them.
#include <GL/gl.h>

#include "gl/gl_arrays.h"
#include "gl/gl_assert.h"
#include "gl/gl_context.h"
#include "gl/gl_op_builder.h"
#include "gl/gl_vertex_pipeline.h"

namespace {

// The op, or its values handed to the handler at once where nothing compiles or prints ops
// (glDirectContext). Inlined into every form of glVertex, so that the one the caller names does
// all the work itself.
inline void issue_vertex(sll x, sll y, sll z, sll w) {
  if (GLContext* c = glDirectContext()) {
    glVertexCachedOp(c, x, y, z, w);
  } else {
    GLOpBuilder(kOpVertex).s(x).s(y).s(z).s(w).issue();
  }
}

inline void issue_vertex_floats(float x, float y, float z, float w) {
  issue_vertex(sllFromFloat(x), sllFromFloat(y), sllFromFloat(z), sllFromFloat(w));
}

// The same for the normal, inlined into every form of glNormal.
inline void issue_normal(float nx, float ny, float nz) {
  if (GLContext* c = glDirectContext()) {
    glNormalOp(c, sllFromFloat(nx), sllFromFloat(ny), sllFromFloat(nz));
  } else {
    GLOpBuilder(kOpNormal).f(nx).f(ny).f(nz).issue();
  }
}

void issue_tex_coord(float s, float t, float r, float q) {
  GLOpBuilder op(kOpTexCoord);
  op.f(s).f(t).f(r).f(q);
  if (GLContext* c = glDirectContext()) {
    glopTexCoord(c, op.cells());
  } else {
    op.issue();
  }
}

// The op's bit of a client array; any other array fails the check.
int32_t client_array_bit(GLenum array, GLCheck check) {
  switch (array) {
    case GL_VERTEX_ARRAY: return kVertexArrayBit;
    case GL_COLOR_ARRAY: return kColorArrayBit;
    case GL_NORMAL_ARRAY: return kNormalArrayBit;
    case GL_TEXTURE_COORD_ARRAY: return kTexCoordArrayBit;
    default: gl_assert_fail(check);
  }
}

}  // namespace

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
  GLOpBuilder op(kOpColor);
  op.f(red)
      .f(green)
      .f(blue)
      .f(alpha)
      .u(gl_raster_component(red, 63488.0f, 1024.0f))
      .u(gl_raster_component(green, 64512.0f, 512.0f))
      .u(gl_raster_component(blue, 63488.0f, 1024.0f));
  if (GLContext* c = glDirectContext()) {
    glopColor(c, op.cells());
  } else {
    op.issue();
  }
}

void glColor4fv(const GLfloat* v) { glColor4f(v[0], v[1], v[2], v[3]); }

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) { glColor4f(red, green, blue, 1.0f); }

void glColor3fv(const GLfloat* v) { glColor4f(v[0], v[1], v[2], 1.0f); }

void glTexCoord4f(GLfloat s, GLfloat t, GLfloat r, GLfloat q) { issue_tex_coord(s, t, r, q); }
void glTexCoord1f(GLfloat s) { issue_tex_coord(s, 0.0f, 0.0f, 1.0f); }
void glTexCoord2f(GLfloat s, GLfloat t) { issue_tex_coord(s, t, 0.0f, 1.0f); }
void glTexCoord3f(GLfloat s, GLfloat t, GLfloat r) { issue_tex_coord(s, t, r, 1.0f); }
void glTexCoord1fv(const GLfloat* v) { issue_tex_coord(v[0], 0.0f, 0.0f, 1.0f); }
void glTexCoord2fv(const GLfloat* v) { issue_tex_coord(v[0], v[1], 0.0f, 1.0f); }
void glTexCoord3fv(const GLfloat* v) { issue_tex_coord(v[0], v[1], v[2], 1.0f); }
void glTexCoord4fv(const GLfloat* v) { issue_tex_coord(v[0], v[1], v[2], v[3]); }

void glEdgeFlag(GLboolean flag) { GLOpBuilder(kOpEdgeFlag).i(flag).issue(); }

void glNormal3f(GLfloat nx, GLfloat ny, GLfloat nz) { issue_normal(nx, ny, nz); }

void glNormal3fv(const GLfloat* v) { issue_normal(v[0], v[1], v[2]); }

void glBegin(GLenum mode) { GLOpBuilder(kOpBegin).u(mode).issue(); }

void glEnd() { GLOpBuilder(kOpEnd).issue(); }

void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) { issue_vertex_floats(x, y, z, w); }
void glVertex2f(GLfloat x, GLfloat y) { issue_vertex_floats(x, y, 0.0f, 1.0f); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { issue_vertex_floats(x, y, z, 1.0f); }
void glVertex2fv(const GLfloat* v) { issue_vertex_floats(v[0], v[1], 0.0f, 1.0f); }
void glVertex3fv(const GLfloat* v) { issue_vertex_floats(v[0], v[1], v[2], 1.0f); }
void glVertex4fv(const GLfloat* v) { issue_vertex_floats(v[0], v[1], v[2], v[3]); }

void glVertex4i(GLint x, GLint y, GLint z, GLint w) {
  issue_vertex(sllFromInt(x), sllFromInt(y), sllFromInt(z), sllFromInt(w));
}
void glVertex2i(GLint x, GLint y) { glVertex4i(x, y, 0, 1); }
void glVertex3i(GLint x, GLint y, GLint z) { glVertex4i(x, y, z, 1); }
void glVertex2iv(const GLint* v) { glVertex4i(v[0], v[1], 0, 1); }
void glVertex3iv(const GLint* v) { glVertex4i(v[0], v[1], v[2], 1); }
void glVertex4iv(const GLint* v) { glVertex4i(v[0], v[1], v[2], v[3]); }

void glEnableClientState(GLenum array) {
  const int32_t bit = client_array_bit(array, kCheckEnableClientStateArray);
  GLOpBuilder(kOpEnableClientState).i(bit).issue();
}

void glDisableClientState(GLenum array) {
  const int32_t bit = client_array_bit(array, kCheckDisableClientStateArray);
  GLOpBuilder(kOpDisableClientState).i(~bit).issue();
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  gl_check(type == GL_FLOAT, kCheckVertexPointerType);
  GLOpBuilder(kOpVertexPointer).i(size).i(stride).p(pointer).issue();
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  // Colours of another type are not supported; such a call is dropped.
  if (type != GL_FLOAT) return;
  GLOpBuilder(kOpColorPointer).i(size).i(stride).p(pointer).issue();
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
  gl_check(type == GL_FLOAT, kCheckNormalPointerType);
  GLOpBuilder(kOpNormalPointer).i(stride).p(pointer).issue();
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  gl_check(type == GL_FLOAT, kCheckTexCoordPointerType);
  GLOpBuilder(kOpTexCoordPointer).i(size).i(stride).p(pointer).issue();
}

void glArrayElement(GLint i) { GLOpBuilder(kOpArrayElement).i(i).issue(); }

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  glBegin(mode);
  // In 64 bits: first + count may pass the largest index, and the elements beyond it are left out.
  const int64_t end = static_cast<int64_t>(first) + (count > 0 ? count : 0);
  const int64_t last = end - 1 < INT32_MAX ? end - 1 : INT32_MAX;
  // Elements only executed (not compiled into a list, not printed) go straight to the pipeline, as
  // glIssueOp would hand their ops on, without an op built for each.
  if (GLContext* c = glDirectContext()) {
    if (last >= first) glArrayElementsOp(c, first, static_cast<int32_t>(last - first + 1));
  } else {
    for (int64_t i = first; i <= last; ++i) glArrayElement(static_cast<GLint>(i));
  }
  glEnd();
}

// Public entry points that change state through ops: capabilities, matrices, viewport,
// lighting and materials, clearing, the selection name stack, textures, display-list calls and
// the rasterisation state. Each checks what the renderer asserts, builds its op and issues it.
#include <GL/gl.h>

#include "gl/gl_assert.h"
#include "gl/gl_op_builder.h"

namespace {

// These three faces are the only ones the asserting entry points accept.
bool is_face(GLenum face) {
  return face == GL_FRONT || face == GL_BACK || face == GL_FRONT_AND_BACK;
}

// Each double is narrowed with gl_narrow and added in argument order.
void issue_six(int32_t op, double a, double b, double c, double d, double e, double f) {
  GLOpBuilder(op)
      .f(gl_narrow(a))
      .f(gl_narrow(b))
      .f(gl_narrow(c))
      .f(gl_narrow(d))
      .f(gl_narrow(e))
      .f(gl_narrow(f))
      .issue();
}

void issue_matrix(int32_t op, const GLfloat* m) {
  GLOpBuilder b(op);
  // All 16 floats are taken in array order. The caller must supply that many.
  for (int k = 0; k < 16; ++k) b.f(m[k]);
  b.issue();
}

void issue_bare(int32_t op) { GLOpBuilder(op).issue(); }

// The first n of the four values (the others 0): as many as OpenGL gives the parameter, so that
// nothing past the caller's array is read.
GLOpBuilder& values(GLOpBuilder& b, const GLfloat* params, int n) {
  // For example, GL_SPOT_DIRECTION gives three floats followed by a zero cell, so every light op
  // has four value cells.
  for (int k = 0; k < 4; ++k) {
    if (k < n) {
      b.f(params[k]);
    } else {
      b.s(0);
    }
  }
  return b;
}

// The values OpenGL 1.1 gives a light, material or light-model parameter.
int light_values(GLenum pname) {
  switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION: return 4;
    case GL_SPOT_DIRECTION: return 3;
    // Scalar parameters, such as exponents, cutoffs and attenuations, read one value.
    default: return 1;
  }
}

int material_values(GLenum pname) {
  switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE: return 4;
    // Colour indexes are three values: ambient, diffuse and specular.
    case GL_COLOR_INDEXES: return 3;
    default: return 1;
  }
}

int light_model_values(GLenum pname) { return pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1; }

}  // namespace

// Enable and disable share one op, told apart by the 1 or 0 after the capability.
void glEnable(GLenum cap) { GLOpBuilder(kOpEnableDisable).u(cap).i(1).issue(); }

void glDisable(GLenum cap) { GLOpBuilder(kOpEnableDisable).u(cap).i(0).issue(); }

void glMatrixMode(GLenum mode) { GLOpBuilder(kOpMatrixMode).u(mode).issue(); }

void glLoadMatrixf(const GLfloat* m) { issue_matrix(kOpLoadMatrix, m); }

void glLoadIdentity() { issue_bare(kOpLoadIdentity); }

void glMultMatrixf(const GLfloat* m) { issue_matrix(kOpMultMatrix, m); }

void glPushMatrix() { issue_bare(kOpPushMatrix); }

void glPopMatrix() { issue_bare(kOpPopMatrix); }

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  GLOpBuilder(kOpRotate).f(angle).f(x).f(y).f(z).issue();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  GLOpBuilder(kOpTranslate).f(x).f(y).f(z).issue();
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) { GLOpBuilder(kOpScale).f(x).f(y).f(z).issue(); }

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  GLOpBuilder(kOpViewport).i(x).i(y).i(width).i(height).issue();
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
               GLdouble zFar) {
  issue_six(kOpFrustum, left, right, bottom, top, zNear, zFar);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
             GLdouble zFar) {
  issue_six(kOpOrtho, left, right, bottom, top, zNear, zFar);
}

void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) {
  // Only this vector form asserts the face. The scalar form below passes any face on.
  gl_check(is_face(face), kCheckMaterialFace);
  GLOpBuilder b(kOpMaterial);
  b.u(face).u(pname);
  values(b, params, material_values(pname)).issue();
}

void glMaterialf(GLenum face, GLenum pname, GLfloat param) {
  // The scalar forms pad to the same four value cells as the vector forms, so the handler reads
  // one layout.
  GLOpBuilder(kOpMaterial).u(face).u(pname).f(param).s(0).s(0).s(0).issue();
}

void glColorMaterial(GLenum face, GLenum mode) {
  GLOpBuilder(kOpColorMaterial).u(face).u(mode).issue();
}

void glLightfv(GLenum light, GLenum pname, const GLfloat* params) {
  GLOpBuilder b(kOpLight);
  b.u(light).u(pname);
  values(b, params, light_values(pname)).issue();
}

void glLightf(GLenum light, GLenum pname, GLfloat param) {
  GLOpBuilder(kOpLight).u(light).u(pname).f(param).s(0).s(0).s(0).issue();
}

void glLightModelfv(GLenum pname, const GLfloat* params) {
  GLOpBuilder b(kOpLightModel);
  b.u(pname);
  values(b, params, light_model_values(pname)).issue();
}

void glLightModelf(GLenum pname, GLfloat param) {
  GLOpBuilder(kOpLightModel).u(pname).f(param).s(0).s(0).s(0).issue();
}

void glLightModeli(GLenum pname, GLint param) {
  // The integer goes through sllFromInt into a value cell, not through the float path.
  GLOpBuilder(kOpLightModel).u(pname).s(sllFromInt(param)).s(0).s(0).s(0).issue();
}

void glClear(GLbitfield mask) { GLOpBuilder(kOpClear).u(mask).issue(); }

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
  GLOpBuilder(kOpClearColor).f(red).f(green).f(blue).f(alpha).issue();
}

// Depth is narrowed from double, like the projection bounds.
void glClearDepth(GLclampd depth) { GLOpBuilder(kOpClearDepth).f(gl_narrow(depth)).issue(); }

void glInitNames() { issue_bare(kOpInitNames); }

void glPushName(GLuint name) { GLOpBuilder(kOpPushName).u(name).issue(); }

void glPopName() { issue_bare(kOpPopName); }

void glLoadName(GLuint name) { GLOpBuilder(kOpLoadName).u(name).issue(); }

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
  GLOpBuilder(kOpTexImage2D)
      .u(target)
      .i(level)
      .i(internalformat)
      .i(width)
      .i(height)
      .i(border)
      .u(format)
      .u(type)
      .p(pixels)
      .issue();
}

void glBindTexture(GLenum target, GLuint texture) {
  GLOpBuilder(kOpBindTexture).u(target).u(texture).issue();
}

void glTexEnvi(GLenum target, GLenum pname, GLint param) {
  // The parameter is followed by four zero cells, the same layout that glTexParameteri uses.
  GLOpBuilder(kOpTexEnv).u(target).u(pname).i(param).s(0).s(0).s(0).s(0).issue();
}

void glTexEnvf(GLenum target, GLenum pname, GLfloat param) {
  // The float is converted with gl_truncate_to_int and passed on to the integer form, so both
  // forms end in one op.
  glTexEnvi(target, pname, gl_truncate_to_int(param));
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
  GLOpBuilder(kOpTexParameter).u(target).u(pname).i(param).s(0).s(0).s(0).s(0).issue();
}

void glTexParameterf(GLenum target, GLenum pname, GLfloat param) {
  glTexParameteri(target, pname, gl_truncate_to_int(param));
}

void glPixelStorei(GLenum pname, GLint param) {
  GLOpBuilder(kOpPixelStore).u(pname).i(param).issue();
}

void glShadeModel(GLenum mode) {
  // Only flat and smooth shading pass the assertion.
  gl_check(mode == GL_FLAT || mode == GL_SMOOTH, kCheckShadeModel);
  GLOpBuilder(kOpShadeModel).u(mode).issue();
}

void glCullFace(GLenum mode) {
  gl_check(is_face(mode), kCheckCullFace);
  GLOpBuilder(kOpCullFace).u(mode).issue();
}

void glFrontFace(GLenum mode) {
  gl_check(mode == GL_CCW || mode == GL_CW, kCheckFrontFace);
  // The winding is sent as 1 for clockwise and 0 for counter-clockwise, not as the enum value.
  GLOpBuilder(kOpFrontFace).i(mode == GL_CW ? 1 : 0).issue();
}

void glPolygonMode(GLenum face, GLenum mode) {
  gl_check(is_face(face), kCheckPolygonModeFace);
  // The face and the mode are asserted separately, each with its own check.
  gl_check(mode == GL_POINT || mode == GL_LINE || mode == GL_FILL, kCheckPolygonModeMode);
  GLOpBuilder(kOpPolygonMode).u(face).u(mode).issue();
}

// Target and mode are passed on unchecked.
void glHint(GLenum target, GLenum mode) { GLOpBuilder(kOpHint).u(target).u(mode).issue(); }

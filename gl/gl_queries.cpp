// The queries of the public interface: strings, integers (viewport and limits), floats (the
// three matrices, point and line sizes) and capability flags. They read the current context
// directly and are never compiled into lists.
#include <GL/gl.h>

#include <cstdio>

#include "gl/gl_context.h"
#include "gl/gl_lighting.h"
#include "gl/gl_textures.h"

namespace {

// Casts a string literal to the GLubyte pointer the API returns; the literal has static storage,
// so the pointer stays valid after the call.
const GLubyte* text(const char* s) { return reinterpret_cast<const GLubyte*>(s); }

// Writes in column order, out[4j + i] = m[i][j], the reverse of the cell order glLoadMatrix reads,
// so a matrix read here and loaded back is unchanged; the translation in m[0..2][3] lands in
// out[12] to out[14].
void matrix_out(const SllMat4* m, GLfloat* out) {
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) out[4 * j + i] = sllToFloat(m->m[i][j]);
  }
}

}  // namespace

const GLubyte* glGetString(GLenum name) {
  switch (name) {
    case GL_VENDOR: return text("SoftGL");
    case GL_RENDERER: return text("SoftGL based renderer");
    case GL_VERSION: return text("Apr 11 2007");
    // An unknown name gets an empty string rather than null.
    default: return text("");
  }
}

void glGetIntegerv(GLenum pname, GLint* params) {
  GLContext* c = gl_current_context;
  // Without a current context nothing is written to params; an unknown pname below also leaves
  // params untouched, and unlike glGetFloatv it prints no warning.
  if (c == nullptr) return;
  switch (pname) {
    case GL_VIEWPORT:
      params[0] = c->viewport.x;
      params[1] = c->viewport.y;
      params[2] = c->viewport.width;
      params[3] = c->viewport.height;
      break;
    case GL_MAX_LIGHTS: params[0] = kLightCount; break;
    case GL_MAX_TEXTURE_SIZE: params[0] = kTextureSide; break;
    case GL_MAX_MODELVIEW_STACK_DEPTH: params[0] = kModelviewStackMax; break;
    case GL_MAX_PROJECTION_STACK_DEPTH: params[0] = kProjectionStackMax; break;
    case GL_MAX_TEXTURE_STACK_DEPTH: params[0] = kTextureStackMax; break;
    default: break;
  }
}

void glGetFloatv(GLenum pname, GLfloat* params) {
  GLContext* c = gl_current_context;
  if (c == nullptr) return;
  switch (pname) {
    // Each case reads the top of its own stack, whichever matrix mode is current.
    case GL_MODELVIEW_MATRIX: matrix_out(c->matrix_stack_ptr[0], params); break;
    case GL_PROJECTION_MATRIX: matrix_out(c->matrix_stack_ptr[1], params); break;
    case GL_TEXTURE_MATRIX: matrix_out(c->matrix_stack_ptr[2], params); break;
    case GL_POINT_SIZE:
    case GL_LINE_WIDTH: params[0] = 1.0f; break;
    case GL_POINT_SIZE_RANGE:
    case GL_LINE_WIDTH_RANGE:
      params[0] = 1.0f;
      params[1] = 1.0f;
      break;
    default: std::fprintf(stderr, "warning: unknown pname in glGetFloatv()\n"); break;
  }
}

GLboolean glIsEnabled(GLenum cap) {
  GLContext* c = gl_current_context;
  if (c == nullptr) return GL_FALSE;
  int32_t on = 0;
  switch (cap) {
    case GL_CULL_FACE: on = c->cull_face_on; break;
    case GL_LIGHTING: on = c->lighting_on; break;
    case GL_COLOR_MATERIAL: on = c->color_material_on; break;
    case GL_DEPTH_TEST: on = c->depth_test_on; break;
    case GL_NORMALIZE: on = c->normalize_on; break;
    case GL_TEXTURE_2D: on = c->texture_2d_on; break;
    // These masks yield 4 or 2 rather than 1; the comparison with zero at the end turns any set
    // bit into GL_TRUE.
    case GL_POLYGON_OFFSET_POINT: on = c->polygon_offset_bits & 4; break;
    case GL_POLYGON_OFFSET_LINE: on = c->polygon_offset_bits & 2; break;
    case GL_POLYGON_OFFSET_FILL: on = c->polygon_offset_bits & 1; break;
    default: break;
  }
  return on != 0 ? GL_TRUE : GL_FALSE;
}

// Entry points that accept their arguments and do nothing: points and lines are always one
// pixel, the depth comparison, depth writes and colour writes are fixed, and there is no
// stipple, polygon offset in the rasteriser, blending, alpha test, stencil or fog. Drawing
// is finished when each call returns, so flushing has nothing to wait for.
#include <GL/gl.h>

void glPointSize(GLfloat) {}
void glLineWidth(GLfloat) {}
void glLineStipple(GLint, GLushort) {}
void glPolygonStipple(const GLubyte*) {}
void glPolygonOffset(GLfloat, GLfloat) {}
void glDepthFunc(GLenum) {}
void glDepthMask(GLboolean) {}
void glDepthRange(GLclampd, GLclampd) {}
void glAlphaFunc(GLenum, GLclampf) {}
void glBlendFunc(GLenum, GLenum) {}
void glColorMask(GLboolean, GLboolean, GLboolean, GLboolean) {}
void glStencilFunc(GLenum, GLint, GLuint) {}
void glStencilOp(GLenum, GLenum, GLenum) {}
void glStencilMask(GLuint) {}
void glClearStencil(GLint) {}
void glFogf(GLenum, GLfloat) {}
void glFogi(GLenum, GLint) {}
void glFogfv(GLenum, const GLfloat*) {}
void glFogiv(GLenum, const GLint*) {}
void glFlush() {}
void glFinish() {}

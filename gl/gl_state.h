// The plain state ops of the renderer: capabilities, viewport, shading, culling, winding,
// polygon modes, hints, polygon offset, the clear values and the clear itself. Their public
// entry points are in <GL/gl.h>.
#pragma once

#include "gl/gl_ops.h"

// Op 7: cell 1 the capability, cell 2 the value (1 enable, 0 disable). The six flags take the
// value, the polygon offsets set or clear their bit, GL_LIGHT0 .. GL_LIGHT0 + 15 go through
// glEnableLight; other capabilities are ignored. A change of lighting_on marks the matrices
// changed (the pipeline derives the normal matrix only while lighting).
void glopEnableDisable(GLContext* c, GLParam* p);
// Op 17: x, y, width, height. Nothing happens when they equal the stored viewport; otherwise
// the resize hook may adjust the right edge and top, and the viewport is marked changed.
void glopViewport(GLContext* c, GLParam* p);
// Ops 36, 37, 38: store the mode, the culled face, and 1 for clockwise / 0 for anticlockwise.
void glopShadeModel(GLContext* c, GLParam* p);
void glopCullFace(GLContext* c, GLParam* p);
void glopFrontFace(GLContext* c, GLParam* p);
// Op 39: the face (GL_FRONT, GL_BACK, GL_FRONT_AND_BACK; any other is a failed check) gets the
// mode.
void glopPolygonMode(GLContext* c, GLParam* p);
// Op 41: hints change nothing.
void glopHint(GLContext* c, GLParam* p);
// Op 51: factor and units (no entry point issues it).
void glopPolygonOffset(GLContext* c, GLParam* p);
// Ops 25, 26: the clear colour (each component clamped to 0..1) and the clear depth.
void glopClearColor(GLContext* c, GLParam* p);
void glopClearDepth(GLContext* c, GLParam* p);
// Op 24: clears the depth buffer to 0 (GL_DEPTH_BUFFER_BIT), then every row of the picture to
// the clear colour (GL_COLOR_BUFFER_BIT); nothing without a surface.
void glopClear(GLContext* c, GLParam* p);

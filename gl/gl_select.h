// Selection: in GL_SELECT mode the drawers record hits into the caller's buffer instead of
// drawing. A hit record is (number of names n, minimum depth, maximum depth, the n names from
// the bottom of the name stack); one record collects every primitive drawn between two changes
// of the name stack. glSelectBuffer, glRenderMode and the name calls are in <GL/gl.h>.
#pragma once

#include <cstdint>

#include "gl/gl_ops.h"

// Ops 27 to 30. In GL_SELECT mode: empty the name stack; push a name (a full stack of 64 is a
// failed check); pop one or replace the top (an empty stack is a failed check); each closes the
// open record. In GL_RENDER mode they do nothing.
void glopInitNames(GLContext* c, GLParam* p);
void glopPushName(GLContext* c, GLParam* p);
void glopPopName(GLContext* c, GLParam* p);
void glopLoadName(GLContext* c, GLParam* p);

// Records a hit of the depth range min .. max (unsigned): widens the open record, or opens a
// new one; a record that does not fit the buffer sets the overflow, after which hits are
// ignored.
void glAddSelectHit(GLContext* c, uint32_t min, uint32_t max);
// The hit of a primitive whose raster depths span zmin .. zmax (larger is nearer): records
// NOT zmax .. NOT zmin, so that nearer primitives give smaller values. Points, lines and
// triangles all record through this.
void glAddSelectDepths(GLContext* c, int32_t zmin, int32_t zmax);

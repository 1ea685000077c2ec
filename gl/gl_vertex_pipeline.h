// The vertex pipeline: the current vertex state, the glBegin / glEnd bracket, each vertex through
// its stages (gl_vertex_stages.h) and the assembly of the ten primitive types into points, lines
// and triangles. Triangles pass through rejection and clipping (gl_clip.h), then facing and
// culling (gl_triangle_draw.h) to the drawer of their face's polygon mode or to selection.
// The public entry points are in <GL/gl.h>.
#pragma once

#include <cstdint>

#include "gl/gl_context.h"
#include "gl/gl_ops.h"
#include "gl/gl_vertex.h"

// Op 0: cells 1-4 the colour, 5-7 its rasteriser components; with colour material on the
// colour also goes to the material the colour-material state names.
void glopColor(GLContext* c, GLParam* p);
// Op 1: cells 1-4 the texture coordinates.
void glopTexCoord(GLContext* c, GLParam* p);
// Op 2: cell 1 the edge flag (an integer).
void glopEdgeFlag(GLContext* c, GLParam* p);
// Op 3: cells 1-3 the normal (w is 0).
void glopNormal(GLContext* c, GLParam* p);
// What op 3 does with its three values.
inline void glNormalOp(GLContext* c, sll x, sll y, sll z) {
  c->cur_normal = glVec4Make(x, y, z, 0);
}
// Op 4: opens a primitive of type cell 1; refreshes the derived matrices and the viewport
// mapping when marked changed and chooses the triangle drawers. A primitive already open is a
// failed check.
void glopBegin(GLContext* c, GLParam* p);
// Op 5: cells 1-4 x, y, z, w (w is stored, the transformation takes it as 1): one vertex through
// the pipeline and the assembly. Outside a primitive a failed check; when the vertex buffer
// cannot grow the vertex is dropped.
void glopVertex(GLContext* c, GLParam* p);
// What op 5 does with its four values.
void glVertexOp(GLContext* c, sll x, sll y, sll z, sll w);
// The same for glVertex called directly: a vertex given again under the same state (as
// immediate mode gives a vertex that several primitives share) takes what the pipeline made of
// it the last time from the context's vertex cache.
void glVertexCachedOp(GLContext* c, sll x, sll y, sll z, sll w);
// Op 44: element cell 1 of the enabled arrays. Nothing at all while the position array is
// off; otherwise its colour (with colour material), normal and texture coordinates become
// current, in that order, and its position runs through the vertex op.
void glopArrayElement(GLContext* c, GLParam* p);
// What op 44 does for the elements first to first + count - 1 (all at most INT32_MAX), one after
// the other. Where no vertex can change what another one takes, they go through the pipeline a
// batch at a time (the same results, with the stages of several vertices side by side).
void glArrayElementsOp(GLContext* c, int32_t first, int32_t count);
// Op 6: closes the primitive (the line loop's last line, the polygon's fan); vertices of an
// unfinished primitive are dropped. No primitive open is a failed check.
void glopEnd(GLContext* c, GLParam* p);

// Scale and offset of the viewport mapping from its x, y, width and height.
void glUpdateViewport(GLContext* c);
// Hands the primitive what the new vertex (now n held) completes; returns the vertices held
// afterwards.
int32_t glAssemble(GLContext* c, int32_t n);

// The vertex pipeline: the current vertex state, the glBegin / glEnd bracket, the per-vertex
// transformation to clip and window coordinates with its clip code, and the assembly of the ten
// primitive types into points, lines and triangles. Triangles pass through rejection, clipping
// (gl_clip.h), facing and culling to the drawer of their face's polygon mode or to selection.
// The public entry points are in <GL/gl.h>.
#pragma once

#include <cstdint>

#include "gl/gl_context.h"
#include "gl/gl_ops.h"
#include "gl/gl_vertex.h"

// w of the clip-code test is widened by this factor (1 + 42949 / 2^32, about 1.00001), so that
// vertices a rounding error beyond a plane still count as inside.
constexpr sll kClipWFactor = sllRaw(1, 0xA7C5);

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
// The clip code of clip coordinates: bit k for plane k (x < -w', x > w', y < -w', y > w',
// z < -w', z > w', w' = w x kClipWFactor).
int32_t glClipCode(const SllVec4& clip);
// The vertex's raster point from its clip coordinates, colour and texture coordinates. A point
// whose w is above the viewport's precise_w is mapped from its coordinates divided by w exactly.
void glTransformToWindow(GLContext* c, GLPipelineVertex* v);
// The clip coordinate v of a point of w > 0 at w = 1: v / w rounded to the nearest raw unit
// (halves away from zero), saturated.
sll glUnitWCoordinate(sll v, sll w);
// The raster colour of the vertex's own colour, as the window transform forms it while lighting
// is on (vertices that clipping makes take it whatever the lighting).
void glRasterColorOfVertex(GLPipelineVertex* v);

// The point of GL_POINTS: nothing outside the view volume; a hit in select mode; otherwise one
// depth-tested pixel.
void glDrawPoint(GLContext* c, GLPipelineVertex* v);
// A triangle: rejected when outside one plane, clipped when crossing one, otherwise drawn by the
// front or back drawer (or culled) by the sign of its window area; zero area draws nothing.
void glDrawTriangle(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1, GLPipelineVertex* p2);
// The drawer glDrawTriangle hands the triangle to: glDrawTriangleClip (gl_clip.h) when it
// crosses a plane, else the front or back drawer by the sign of its window area; null when it
// draws nothing (outside one plane, zero area, culled).
GLTriangleDrawer glTriangleRoute(const GLContext* c, const GLPipelineVertex* p0,
                                 const GLPipelineVertex* p1, const GLPipelineVertex* p2);
// Whether the route glTriangleRoute gave reads the colours of the triangle's vertices: all but
// selection and the fill of a textured triangle near the surface (the near filler draws its
// texels as they are).
bool glRouteReadsColour(const GLContext* c, GLTriangleDrawer route, const GLPipelineVertex* p0,
                        const GLPipelineVertex* p1, const GLPipelineVertex* p2);
// The drawers of GL_FILL, GL_LINE (the edges whose starting vertex has its edge flag set),
// GL_POINT (the vertices with their edge flag set) and select mode (a hit over the three depths).
void glDrawTriangleFill(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                        GLPipelineVertex* p2);
void glDrawTriangleLines(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                         GLPipelineVertex* p2);
void glDrawTrianglePoints(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                          GLPipelineVertex* p2);
void glDrawTriangleSelect(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                          GLPipelineVertex* p2);

// The second half of a triangle's route and what ends it: the facing and culling of a triangle
// inside the view volume, and the drawers of the polygon modes and of selection; and the point of
// GL_POINTS. A triangle reaches them from the clip (gl_clip.h), whole or as the pieces it cuts.
// Internal to the vertex pipeline.
#pragma once

#include <GL/gl.h>

#include "gl/gl_context.h"
#include "gl/gl_vertex.h"
#include "gl/raster_triangle.h"

// The point of GL_POINTS: nothing outside the view volume; a hit in select mode; otherwise one
// depth-tested pixel.
void glDrawPoint(GLContext* c, GLPipelineVertex* v);
// The drawer of a triangle inside the view volume: the front or back drawer by the sign of its
// window area, or null when it draws nothing (zero area, culled). Inline: every triangle drawn
// comes through it.
inline GLTriangleDrawer glFacingDrawer(const GLContext* c, const GLPipelineVertex* p0,
                                       const GLPipelineVertex* p1, const GLPipelineVertex* p2) {
  const Int128 area = raster::doubled_area(&p0->raster, &p1->raster, &p2->raster);
  if (area == 0) return nullptr;
  // Window y grows downwards: anticlockwise in the GL sense is a negative area.
  const bool front = area.negative() != (c->front_face != 0);
  if (!c->cull_face_on) return front ? c->front_drawer : c->back_drawer;
  if (c->cull_face == GL_BACK) return front ? c->front_drawer : nullptr;
  if (c->cull_face == GL_FRONT) return front ? nullptr : c->back_drawer;
  return nullptr;
}

// Whether the route glTriangleRoute (gl_clip.h) gave a triangle reads the colours of its
// vertices: all but selection and the fill of a textured triangle (the fillers draw its texels
// as they are).
bool glRouteReadsColor(const GLContext* c, GLTriangleDrawer route);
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

// The facing and culling of triangles inside the view volume, the drawers of the polygon modes
// and of selection, and the point of GL_POINTS (see gl_triangle_draw.h).
#include "gl/gl_triangle_draw.h"

#include <GL/gl.h>

#include <initializer_list>

#include "gl/gl_context.h"
#include "gl/gl_select.h"
#include "gl/gl_textures.h"
#include "gl/raster_line.h"
#include "gl/raster_triangle.h"

namespace {

void draw_edge(GLContext* c, const GLPipelineVertex* a, const GLPipelineVertex* b) {
  if (c->depth_test_on) {
    zbLineDepth(c->zb, &a->raster, &b->raster);
  } else {
    zbLine(c->zb, &a->raster, &b->raster);
  }
}

}  // namespace

void glDrawPoint(GLContext* c, GLPipelineVertex* v) {
  if (v->outcode != 0) return;
  if (c->render_mode == GL_SELECT) {
    glAddSelectDepths(c, v->raster.z, v->raster.z);
  } else if (c->zb != nullptr) {
    zbPlotPoint(c->zb, &v->raster);
  }
}

bool glRouteReadsColor(const GLContext* c, GLTriangleDrawer route) {
  if (route == glDrawTriangleSelect) return false;
  if (route != glDrawTriangleFill) return true;
  // The fill draws nothing without a surface, and texels as they are where it has an image.
  if (c->zb == nullptr) return false;
  return !c->texture_2d_on || c->bound_texture == nullptr ||
         c->bound_texture->images[0].pixels == nullptr;
}

void glDrawTriangleFill(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                        GLPipelineVertex* p2) {
  ZBufferSurface* zb = c->zb;
  if (zb == nullptr) return;
  RasterPoint* r0 = &p0->raster;
  RasterPoint* r1 = &p1->raster;
  RasterPoint* r2 = &p2->raster;
  // Triangles beyond the set-up's arithmetic or reaching far beyond the surface go to the far
  // fillers.
  const bool near = zbTriangleIsNear(zb, r0, r1, r2);
  if (c->texture_2d_on) {
    uint16_t* pixels = c->bound_texture != nullptr ? c->bound_texture->images[0].pixels : nullptr;
    zbSetTexture(zb, pixels);
    if (pixels != nullptr) {
      (near ? zbFillTriangleTexturedPerspective : zbFillFarTriangleTexturedPerspective)(zb, r0, r1,
                                                                                        r2);
      return;
    }
  }
  if (c->shade_model == GL_SMOOTH) {
    (near ? zbFillTriangleSmooth : zbFillFarTriangleSmooth)(zb, r0, r1, r2);
  } else {
    (near ? zbFillTriangleFlat : zbFillFarTriangleFlat)(zb, r0, r1, r2);
  }
}

void glDrawTriangleLines(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                         GLPipelineVertex* p2) {
  if (c->zb == nullptr) return;
  if (p0->edge_flag) draw_edge(c, p0, p1);
  if (p1->edge_flag) draw_edge(c, p1, p2);
  if (p2->edge_flag) draw_edge(c, p2, p0);
}

void glDrawTrianglePoints(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                          GLPipelineVertex* p2) {
  if (c->zb == nullptr) return;
  for (const GLPipelineVertex* p : {p0, p1, p2}) {
    if (p->edge_flag) zbPlotPoint(c->zb, &p->raster);
  }
}

void glDrawTriangleSelect(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                          GLPipelineVertex* p2) {
  int32_t zmin = p0->raster.z, zmax = p0->raster.z;
  for (const GLPipelineVertex* p : {p1, p2}) {
    zmin = p->raster.z < zmin ? p->raster.z : zmin;
    zmax = p->raster.z > zmax ? p->raster.z : zmax;
  }
  glAddSelectDepths(c, zmin, zmax);
}

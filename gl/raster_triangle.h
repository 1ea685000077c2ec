// The triangle fillers: one screen-space triangle of three raster points into depth-tested RGB565
// pixels of a surface. Flat fills in the colour of the lowest point, smooth interpolates the
// colour, the textured fillers draw texels of the surface's 256 x 256 texture (affine and
// perspective corrected). Rows run from the top point to the bottom one, each from the left edge to
// the right edge inclusive; a pixel is drawn, with its depth, when its depth is at least the stored
// one. Points on one line draw nothing; pixels outside the surface are never written.
#pragma once

#include "gl/zbuffer.h"

// The triangle in the colour of its lowest point.
void zbFillTriangleFlat(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2);
// The triangle with the colour interpolated per pixel.
void zbFillTriangleSmooth(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2);
// The texels at the affinely interpolated texture coordinates; flat when there is no texture.
void zbFillTriangleTextured(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2);
// The texels at the perspective-corrected texture coordinates (corrected every 8 pixels); writes
// each point's sz and tz. Flat, leaving the points as they are, when there is no texture.
void zbFillTriangleTexturedPerspective(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1,
                                       RasterPoint* p2);

// Whether the set-up takes the triangle and every corner lies within kNearBand pixels of the
// surface (raster_triangle_setup.h); the far fillers below draw the others.
bool zbTriangleIsNear(const ZBufferSurface* zb, const RasterPoint* p0, const RasterPoint* p1,
                      const RasterPoint* p2);
// The flat, smooth and perspective fillers for triangles with corners anywhere in the 32-bit range:
// they cover what the triangle's exact edges cover on the surface (where both ends of an edge lie
// near the surface, what the fillers above cover along it), and interpolate on the planes through
// the corners.
void zbFillFarTriangleFlat(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2);
void zbFillFarTriangleSmooth(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2);
void zbFillFarTriangleTexturedPerspective(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1,
                                          RasterPoint* p2);

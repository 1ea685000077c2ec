// The triangle fillers: one screen-space triangle of three raster points into depth-tested RGB565
// pixels of a surface. Flat fills in the colour of the lowest point, smooth interpolates the
// colour, the textured fillers draw texels of the surface's 256 x 256 texture (affine and
// perspective corrected). Rows run from the top point to the bottom one, each from the left edge to
// the right edge inclusive; a pixel is drawn, with its depth, when its depth is at least the stored
// one. Points on one line draw nothing; pixels outside the surface are never written.
#pragma once

#include <cstdint>

#include "gl/zbuffer.h"
#include "runtime/core/int128.h"

namespace raster {

// Twice the signed area of the triangle p0, p1, p2, (p1 - p0) x (p2 - p0), formed in T: exact in
// Int128 for corners anywhere in the 32-bit range (the differences need 33 bits, their products
// 66), and in int64_t where the products of the differences and the area stay below 2^63: for
// corners within 2^30 of the origin (a triangle in a square of side 2^31 has a doubled area of at
// most 2^62, as is each product), or near a surface.
template <typename T = Int128>
inline T doubled_area(const RasterPoint* p0, const RasterPoint* p1, const RasterPoint* p2) {
  const int64_t dx1 = int64_t{p1->x} - p0->x;
  const int64_t dy1 = int64_t{p1->y} - p0->y;
  const int64_t dx2 = int64_t{p2->x} - p0->x;
  const int64_t dy2 = int64_t{p2->y} - p0->y;
  return T(dx1) * T(dy2) - T(dx2) * T(dy1);
}

// Whether a doubled area fits the 32 bits of the set-up's reciprocal: its magnitude at most
// 2^31 - 1, so that it fits whichever corner comes first (the order of the corners changes only
// its sign).
template <typename T>
inline bool fits_32_bits(T doubled_area) {
  return doubled_area >= T(-INT32_MAX) && doubled_area <= T(INT32_MAX);
}

}  // namespace raster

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

// Pixels a corner of a triangle the fillers above draw may lie beyond the surface: over the rows
// of this band and the surface the truncation of their edges' 16.16 slopes adds up to a small
// fraction of a pixel.
constexpr int64_t kNearBand = 4096;

// Whether a corner lies within kNearBand pixels of the surface.
inline bool zbNearSurface(const ZBufferSurface* zb, const RasterPoint* p) {
  return static_cast<uint64_t>(p->x + kNearBand) <
             static_cast<uint64_t>(zb->width + 2 * kNearBand) &&
         static_cast<uint64_t>(p->y + kNearBand) <
             static_cast<uint64_t>(zb->height + 2 * kNearBand);
}

// Whether the fillers above take the triangle: every corner within kNearBand pixels of the
// surface (which keeps them within the set-up's coordinates) and twice its area within 32 bits.
// The far fillers below draw the others.
inline bool zbTriangleIsNear(const ZBufferSurface* zb, const RasterPoint* p0, const RasterPoint* p1,
                             const RasterPoint* p2) {
  if (!zbNearSurface(zb, p0) || !zbNearSurface(zb, p1) || !zbNearSurface(zb, p2)) return false;
  // The corners' differences lie below the surface's sides plus twice the band, the sides' product
  // at most 2^31 (a surface with pixels): their products stay below 2^45.
  return raster::fits_32_bits(raster::doubled_area<int64_t>(p0, p1, p2));
}
// The flat, smooth and perspective fillers for triangles with corners anywhere in the 32-bit range:
// they cover what the triangle's exact edges cover on the surface (where both ends of an edge lie
// near the surface, what the fillers above cover along it), and interpolate on the planes through
// the corners.
void zbFillFarTriangleFlat(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2);
void zbFillFarTriangleSmooth(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2);
void zbFillFarTriangleTexturedPerspective(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1,
                                          RasterPoint* p2);

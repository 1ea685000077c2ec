// The line rasterisers: one screen-space segment between two raster points, in one colour or with
// the colour interpolated along it, with or without the depth test. The walk starts at the upper
// end (the left one on a tie) and writes one pixel per step of the longer axis, both ends
// included; a segment of one point is one pixel. Pixels outside the surface are never written.
// (Single points are zbPlotPoint of zbuffer.h.)
#pragma once

#include "gl/zbuffer.h"

// The segment in one RGB565 colour, no depth test.
void zbLineFlat(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b, int32_t color);
// The segment with the colour interpolated from a to b, no depth test.
void zbLineSmooth(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b);
// zbLineFlat in a's colour when both ends have the same RGB565 colour, else zbLineSmooth.
void zbLine(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b);
// The segment in one RGB565 colour; each pixel drawn, with its depth, when its depth is at least
// the stored one.
void zbLineDepthFlat(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b, int32_t color);
// The depth-tested segment with the colour interpolated from a to b.
void zbLineDepthSmooth(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b);
// zbLineDepthFlat or zbLineDepthSmooth, chosen as zbLine chooses.
void zbLineDepth(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b);

// Clipping against the six planes of the view volume (-w <= x, y, z <= w in clip coordinates),
// the first half of a triangle's route: a triangle outside one plane is rejected, one crossing a
// plane is cut one plane at a time by recursion, each cut giving one or two smaller triangles,
// and a triangle inside the volume, whole or cut, goes on to its facing and drawer
// (gl_triangle_draw.h). Lines are cut in one pass by the parametric method, whose cuts give way
// to exact ones where they may be off (ends far apart, far away or behind the eye), and drawn,
// or recorded as a hit in select mode. Points are never clipped.
#pragma once

#include <cstdint>

#include "gl/gl_context.h"
#include "gl/gl_vertex.h"

// A plane procedure: writes the intersection of edge a-b with its plane into result (the cut
// coordinate set exactly onto the plane) and returns the edge parameter t (0 at a, 1 at b; 0
// when the edge runs parallel to the plane).
using GLClipPlane = sll (*)(SllVec4* result, const SllVec4* a, const SllVec4* b);

sll glClipXMin(SllVec4* result, const SllVec4* a, const SllVec4* b);
sll glClipXMax(SllVec4* result, const SllVec4* a, const SllVec4* b);
sll glClipYMin(SllVec4* result, const SllVec4* a, const SllVec4* b);
sll glClipYMax(SllVec4* result, const SllVec4* a, const SllVec4* b);
sll glClipZMin(SllVec4* result, const SllVec4* a, const SllVec4* b);
sll glClipZMax(SllVec4* result, const SllVec4* a, const SllVec4* b);

// The procedures by plane index, which is the bit number of the clip code.
extern const GLClipPlane gl_clip_planes[6];

// The largest w whose reciprocal (sllInverse) maps a point to within half a pixel of the current
// viewport of its exact place, and its normalised device coordinates to within 2^-8 (from the
// viewport's scale): the bound of the line clip's ends, and of the window mapping's reciprocal.
sll glLargestPreciseW(const GLContext* c);

// A triangle: rejected when outside one plane, clipped when crossing one, otherwise drawn by the
// front or back drawer (or culled) by the sign of its window area; zero area draws nothing.
void glDrawTriangle(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1, GLPipelineVertex* p2);
// The drawer glDrawTriangle hands the triangle to: glDrawTriangleClip when it crosses a plane,
// else glFacingDrawer's; null when it draws nothing (outside one plane, zero area, culled).
GLTriangleDrawer glTriangleRoute(const GLContext* c, const GLPipelineVertex* p0,
                                 const GLPipelineVertex* p1, const GLPipelineVertex* p2);
// Clips the triangle against the six planes and draws the pieces by their facing. The edge flag
// of an input vertex may change during the call; it is restored before the call returns.
void glDrawTriangleClip(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                        GLPipelineVertex* p2);
// Clips the line and draws it (depth-tested while the depth test is on), or records its hit in
// select mode.
void glDrawLine(GLContext* c, GLPipelineVertex* p1, GLPipelineVertex* p2);

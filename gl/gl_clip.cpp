// Clipping of triangles and lines against the view volume (see gl_clip.h): the plane
// procedures, the triangle clip plane by plane and the parametric line clip, in fixed point on
// clip coordinates, each handing its cuts to the exact ones (gl_clip_exact.h) where they may lie
// beyond the resolution. Cut vertices carry what the rasterisers need: colour, and the texture
// coordinates s and t while texturing is on.
#include "gl/gl_clip.h"

#include <GL/gl.h>

#include <algorithm>

#include "gl/gl_clip_exact.h"
#include "gl/gl_context.h"
#include "gl/gl_select.h"
#include "gl/gl_triangle_draw.h"
#include "gl/gl_vertex_stages.h"
#include "gl/raster_line.h"

namespace {

using clip_exact::kPlaneCount;
using clip_exact::negated;

// a + t (b - a).
inline sll lerp(sll a, sll b, sll t) { return sllAdd(a, sllMul(t, sllSub(b, a))); }

// The cut of edge a-b with the plane k = s w (coordinate K, sign positive or negative).
template <int K, bool kPositive>
sll clip_plane(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  const SllVec4 d = {sllSub(b->x, a->x), sllSub(b->y, a->y), sllSub(b->z, a->z),
                     sllSub(b->w, a->w)};
  const sll signed_dk = kPositive ? d[K] : sllNeg(d[K]);
  const sll signed_ak = kPositive ? (*a)[K] : sllNeg((*a)[K]);
  const sll den = sllAdd(sllNeg(signed_dk), d.w);
  const sll t = den == 0 ? 0 : sllDivide(sllSub(signed_ak, a->w), den);
  for (int i = 0; i < 3; ++i) {
    if (i != K) (*result)[i] = sllAdd((*a)[i], sllMul(t, d[i]));
  }
  result->w = sllAdd(a->w, sllMul(t, d.w));
  (*result)[K] = kPositive ? result->w : sllNeg(result->w);
  return t;
}

// The cut q of plane `plane` moved onto those of the planes up to it that its rounding left it
// beyond (by more than the clip codes' tolerance): the exact cut lies inside them, between two
// points inside them, so the move is no larger than the rounding, and no piece made of q is left
// outside a plane already cut (with no plane to cut it against, it would be dropped). Where both
// planes of an axis are among them the exact cut has w >= 0; a w rounded below 0 there becomes 0.
[[gnu::noinline]] void settle_inside(int32_t plane, SllVec4* q) {
  const int32_t processed = (2 << plane) - 1;
  bool both_of_an_axis = false;
  for (int k = 0; k < 3; ++k) both_of_an_axis |= ((processed >> (2 * k)) & 3) == 3;
  if (both_of_an_axis && q->w < 0) {
    q->w = 0;
    for (int k = 0; k < 3; ++k) {
      if (((processed >> (2 * k)) & 3) != 0) (*q)[k] = 0;
    }
  }
  const int32_t beyond = glClipCode(*q) & processed;
  for (int32_t j = 0; j <= plane; ++j) {
    if ((beyond & (1 << j)) != 0) (*q)[j / 2] = (j & 1) != 0 ? q->w : negated(q->w);
  }
}

// The colour (when `with_color`) and, while texturing, the texture coordinates of the point q at
// t along p-p2.
[[gnu::always_inline]] inline void interpolate_cut(const GLContext* c, GLPipelineVertex* q,
                                                   const GLPipelineVertex* p,
                                                   const GLPipelineVertex* p2, sll t,
                                                   bool with_color) {
  if (with_color) {
    q->color.x = lerp(p->color.x, p2->color.x, t);
    q->color.y = lerp(p->color.y, p2->color.y, t);
    q->color.z = lerp(p->color.z, p2->color.z, t);
  }
  if (c->texture_2d_on) {
    q->tex_coord.x = lerp(p->tex_coord.x, p2->tex_coord.x, t);
    q->tex_coord.y = lerp(p->tex_coord.y, p2->tex_coord.y, t);
  }
}

// The rest of a cut vertex q made at t along p-p2 by plane `plane` (its clip coordinates already
// set): colour (under flat shading that of `flat`), texture coordinates, clip code (inside every
// plane up to `plane`), and the raster point when inside.
void complete_vertex(GLContext* c, GLPipelineVertex* q, const GLPipelineVertex* p,
                     const GLPipelineVertex* p2, sll t, int32_t plane,
                     const GLPipelineVertex* flat) {
  const bool smooth = c->shade_model == GL_SMOOTH;
  interpolate_cut(c, q, p, p2, t, smooth);
  if (!smooth) {
    q->color.x = flat->color.x;
    q->color.y = flat->color.y;
    q->color.z = flat->color.z;
  }
  q->outcode = glClipCode(q->clip_pos);
  if ((q->outcode & ((1 << plane) - 1)) != 0) {
    settle_inside(plane, &q->clip_pos);
    q->outcode = glClipCode(q->clip_pos);
  }
  if (q->outcode == 0) glTransformToWindow(c, q);
}

// The cut of edge a-b with plane `plane` into q: the plane procedure's, or the exact one where
// the procedure's is not close to it (not checked when `close`, known for the triangle). Every
// edge is cut from its end beyond the plane, whichever way the triangle runs along it, so that
// two triangles sharing the edge get the same cut, and under smooth shading the same colour and
// texture coordinates, bit for bit; under flat shading the cut takes a's colour.
void cut_edge(GLContext* c, int32_t plane, bool close, GLPipelineVertex* q,
              const GLPipelineVertex* a, const GLPipelineVertex* b) {
  const bool a_beyond = (a->outcode & (1 << plane)) != 0;
  const GLPipelineVertex* from = a_beyond ? a : b;
  const GLPipelineVertex* to = a_beyond ? b : a;
  sll t = gl_clip_planes[plane](&q->clip_pos, &from->clip_pos, &to->clip_pos);
  if (!close) {
    const int shift = clip_exact::resolution_shift(c);
    const SllVec4* const ends[2] = {&from->clip_pos, &to->clip_pos};
    // (The bound holds for a cut between ends ahead of the eye, whose w is at least theirs.)
    if (from->clip_pos.w <= 0 || to->clip_pos.w <= 0 || !clip_exact::surely_close(shift, ends)) {
      clip_exact::make_exact(plane, shift, from->clip_pos, to->clip_pos, &q->clip_pos, &t);
    }
  }
  complete_vertex(c, q, from, to, t, plane, a);
}

// One step of the parametric line clip for the pair (den, num); false when it rejects.
bool clip_line_step(sll den, sll num, sll* tmin, sll* tmax) {
  if (den > 0) {
    const sll t = sllDivide(num, den);
    if (t > *tmax) return false;
    if (t > *tmin) *tmin = t;
  } else if (den < 0) {
    const sll t = sllDivide(num, den);
    if (t < *tmin) return false;
    if (t < *tmax) *tmax = t;
  } else if (num > 0) {
    return false;
  }
  return true;
}

// p1 + t d in clip coordinates.
SllVec4 line_clip_point(const SllVec4& a, const SllVec4& d, sll t) {
  return glVec4Make(sllAdd(a.x, sllMul(t, d.x)), sllAdd(a.y, sllMul(t, d.y)),
                    sllAdd(a.z, sllMul(t, d.z)), sllAdd(a.w, sllMul(t, d.w)));
}

// The point at t along the line p1 + t d: clip coordinates, colour (whatever the shading),
// texture coordinates and raster point.
void line_point(GLContext* c, GLPipelineVertex* q, const GLPipelineVertex* p1,
                const GLPipelineVertex* p2, const SllVec4& d, sll t) {
  q->clip_pos = line_clip_point(p1->clip_pos, d, t);
  interpolate_cut(c, q, p1, p2, t, true);
  glTransformToWindow(c, q);
}

// The raster point of a cut made exactly: the clip coordinates scaled to w = 1 first (the same
// point), so that the window mapping's reciprocal loses nothing whatever the cut's w.
void transform_exact_point(GLContext* c, GLPipelineVertex* q) {
  SllVec4& p = q->clip_pos;
  if (p.w > 0 && p.w != SLL_ONE) {
    for (int i = 0; i < 3; ++i) p[i] = glUnitWCoordinate(p[i], p.w);
    p.w = SLL_ONE;
  }
  glTransformToWindow(c, q);
}

// A line whose ends need not be near, as draw_far_line clips it: its ends, d = p2 - p1 as the
// parametric clip forms it (wrapping), the parametric clip's result (whether it found a visible
// part, and its parameters tmin and tmax) and the resolution shift its ends must meet.
struct FarLine {
  GLContext* c;
  const GLPipelineVertex* p1;
  const GLPipelineVertex* p2;
  SllVec4 d;
  bool parametric_visible;
  sll tmin, tmax;
  int shift;
};

// One end of the visible part of the line (the start when `start`), `plane` the exact clip's
// plane for it (-1: the end itself), made in q where it is not the end as given. The end drawn
// maps within the line resolution of the exact end: the parametric clip's point wherever it maps
// there (its window mapping precise), so that a line's ends do not depend on which of the two
// clips drew it, otherwise the exact point. Returns the raster point.
const RasterPoint* far_line_end(const FarLine& line, bool start, int32_t plane,
                                GLPipelineVertex* q) {
  const GLPipelineVertex* end = start ? line.p1 : line.p2;
  const SllVec4& a = line.p1->clip_pos;
  const SllVec4& b = line.p2->clip_pos;
  const sll parametric_t = start ? line.tmin : line.tmax;
  const bool parametric_is_end = parametric_t == (start ? 0 : SLL_ONE) && end->outcode == 0;
  if (line.parametric_visible && parametric_is_end && plane < 0) return &end->raster;
  SllVec4 exact = end->clip_pos;
  sll t = start ? 0 : SLL_ONE;
  // (exact_cut leaves the end as it is when it finds no cut.)
  if (plane >= 0) clip_exact::exact_cut(plane, a, b, &exact, &t);
  if (line.parametric_visible) {
    const SllVec4 parametric =
        parametric_is_end ? end->clip_pos : line_clip_point(a, line.d, parametric_t);
    if (clip_exact::maps_close(parametric, exact, line.shift)) {
      if (parametric_is_end) return &end->raster;
      line_point(line.c, q, line.p1, line.p2, line.d, parametric_t);
      return &q->raster;
    }
  }
  if (plane < 0 && end->outcode == 0) return &end->raster;
  q->clip_pos = exact;
  interpolate_cut(line.c, q, line.p1, line.p2, t, true);
  transform_exact_point(line.c, q);
  return &q->raster;
}

// A line inside the volume: its hit in select mode, otherwise drawn.
void draw_visible_line(GLContext* c, const RasterPoint* a, const RasterPoint* b) {
  if (c->render_mode == GL_SELECT) {
    glAddSelectDepths(c, a->z < b->z ? a->z : b->z, a->z < b->z ? b->z : a->z);
  } else if (c->zb != nullptr) {
    if (c->depth_test_on) {
      zbLineDepth(c->zb, a, b);
    } else {
      zbLine(c->zb, a, b);
    }
  }
}

// A line that the parametric clip may not have clipped well (an end behind the eye, or ends too
// far apart or too large for its precision): clipped exactly, the parametric clip's result
// (`parametric_visible`, tmin, tmax) kept where it is as good. Out of line, so that the common
// path stays small.
[[gnu::noinline]] void draw_far_line(GLContext* c, GLPipelineVertex* p1, GLPipelineVertex* p2,
                                     const SllVec4& d, bool parametric_visible, sll tmin, sll tmax,
                                     int shift) {
  int32_t enter = -1, leave = -1;
  if (!clip_exact::exact_line_span(p1->clip_pos, p2->clip_pos, &enter, &leave)) return;
  const FarLine line{c, p1, p2, d, parametric_visible, tmin, tmax, shift};
  GLPipelineVertex q1{}, q2{};
  const RasterPoint* start = far_line_end(line, true, enter, &q1);
  const RasterPoint* end = far_line_end(line, false, leave, &q2);
  draw_visible_line(c, start, end);
}

// A triangle's vertices in its cyclic order from the one on its own side of a plane.
struct TurnedTriangle {
  GLPipelineVertex *q0, *q1, *q2;
};

// The triangle p0, p1, p2 turned round, its cyclic order kept, so that q0 is the vertex alone on
// its side of the plane of clip-code bit `mask`: the one beyond it when `lone_beyond`, else the
// one inside it.
TurnedTriangle lone_vertex_first(GLPipelineVertex* p0, GLPipelineVertex* p1, GLPipelineVertex* p2,
                                 int32_t mask, bool lone_beyond) {
  auto lone = [&](const GLPipelineVertex* p) { return ((p->outcode & mask) != 0) == lone_beyond; };
  if (lone(p0)) return {p0, p1, p2};
  if (lone(p1)) return {p1, p2, p0};
  return {p2, p0, p1};
}

// The triangle clip from plane `plane` on, with whether every cut of the triangle's edges is
// known to be close. Every cut lies on an edge of the triangle clipped and inside the planes
// before its own (settle_inside), so a piece is outside only planes still to come.
void clip_triangle(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1, GLPipelineVertex* p2,
                   int32_t plane, bool close) {
  const int32_t c0 = p0->outcode, c1 = p1->outcode, c2 = p2->outcode;
  const int32_t any = c0 | c1 | c2;
  if (any == 0) {
    if (const GLTriangleDrawer drawer = glFacingDrawer(c, p0, p1, p2)) drawer(c, p0, p1, p2);
    return;
  }
  if ((c0 & c1 & c2) != 0) return;
  while (plane < kPlaneCount && (any & (1 << plane)) == 0) ++plane;
  // Only bits of planes already cut are left (a guard: cut vertices are settled inside them).
  if (plane == kPlaneCount) return;
  const int32_t mask = 1 << plane;
  const bool lone_beyond = ((c0 ^ c1 ^ c2) & mask) != 0;
  const TurnedTriangle q = lone_vertex_first(p0, p1, p2, mask, lone_beyond);
  // cut1 on the edge q0-q1, cut2 on q0-q2.
  GLPipelineVertex cut1{}, cut2{};
  cut_edge(c, plane, close, &cut1, q.q0, q.q1);
  cut_edge(c, plane, close, &cut2, q.q0, q.q2);
  if (lone_beyond) {
    // The quadrilateral cut1, q1, q2, cut2 inside, drawn as two triangles with the diagonal
    // q2-cut1 an inner edge of both: cut1-q1 lies on q0's edge, cut2-cut1 on the plane, q2-cut2
    // on q2's edge.
    cut1.edge_flag = q.q0->edge_flag;
    const int32_t q2_flag = q.q2->edge_flag;
    q.q2->edge_flag = 0;
    clip_triangle(c, &cut1, q.q1, q.q2, plane + 1, close);
    cut2.edge_flag = 1;
    cut1.edge_flag = 0;
    q.q2->edge_flag = q2_flag;
    clip_triangle(c, &cut2, &cut1, q.q2, plane + 1, close);
  } else {
    // The triangle q0, cut1, cut2 inside: q0-cut1 lies on q0's edge, cut1-cut2 on the plane,
    // cut2-q0 on q2's edge.
    cut1.edge_flag = 1;
    cut2.edge_flag = q.q2->edge_flag;
    clip_triangle(c, q.q0, &cut1, &cut2, plane + 1, close);
  }
}

}  // namespace

sll glClipXMin(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<0, false>(result, a, b);
}
sll glClipXMax(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<0, true>(result, a, b);
}
sll glClipYMin(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<1, false>(result, a, b);
}
sll glClipYMax(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<1, true>(result, a, b);
}
sll glClipZMin(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<2, false>(result, a, b);
}
sll glClipZMax(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<2, true>(result, a, b);
}

const GLClipPlane gl_clip_planes[kPlaneCount] = {glClipXMin, glClipXMax, glClipYMin,
                                                 glClipYMax, glClipZMin, glClipZMax};

sll glLargestPreciseW(const GLContext* c) {
  return static_cast<sll>(clip_exact::largest_precise_w(clip_exact::line_resolution_shift(c)));
}

GLTriangleDrawer glTriangleRoute(const GLContext* c, const GLPipelineVertex* p0,
                                 const GLPipelineVertex* p1, const GLPipelineVertex* p2) {
  if ((p0->outcode | p1->outcode | p2->outcode) != 0) {
    return (p0->outcode & p1->outcode & p2->outcode) == 0 ? glDrawTriangleClip : nullptr;
  }
  return glFacingDrawer(c, p0, p1, p2);
}

void glDrawTriangle(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                    GLPipelineVertex* p2) {
  if (const GLTriangleDrawer route = glTriangleRoute(c, p0, p1, p2)) route(c, p0, p1, p2);
}

void glDrawTriangleClip(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                        GLPipelineVertex* p2) {
  // The cuts of a triangle whose points all lie ahead of the eye (w > 0) stay between them.
  const SllVec4* const points[3] = {&p0->clip_pos, &p1->clip_pos, &p2->clip_pos};
  const bool ahead = p0->clip_pos.w > 0 && p1->clip_pos.w > 0 && p2->clip_pos.w > 0;
  clip_triangle(c, p0, p1, p2, 0,
                ahead && clip_exact::surely_close(clip_exact::resolution_shift(c), points));
}

void glDrawLine(GLContext* c, GLPipelineVertex* p1, GLPipelineVertex* p2) {
  const int32_t c1 = p1->outcode, c2 = p2->outcode;
  if ((c1 | c2) == 0) {
    draw_visible_line(c, &p1->raster, &p2->raster);
    return;
  }
  if ((c1 & c2) != 0) return;
  const SllVec4& a = p1->clip_pos;
  const SllVec4& b = p2->clip_pos;
  const SllVec4 d = {sllSub(b.x, a.x), sllSub(b.y, a.y), sllSub(b.z, a.z), sllSub(b.w, a.w)};
  // (denominator, numerator) of the six planes: x >= -w, x <= w, y >= -w, y <= w, z >= -w, z <= w.
  const sll pairs[kPlaneCount][2] = {
      {sllAdd(d.x, d.w), sllSub(sllNeg(a.x), a.w)}, {sllAdd(sllNeg(d.x), d.w), sllSub(a.x, a.w)},
      {sllAdd(d.y, d.w), sllSub(sllNeg(a.y), a.w)}, {sllAdd(sllNeg(d.y), d.w), sllSub(a.y, a.w)},
      {sllAdd(d.z, d.w), sllSub(sllNeg(a.z), a.w)}, {sllAdd(sllNeg(d.z), d.w), sllSub(a.z, a.w)},
  };
  sll tmin = 0, tmax = SLL_ONE;
  bool visible = true;
  for (const auto& pair : pairs) {
    if (!clip_line_step(pair[0], pair[1], &tmin, &tmax)) {
      visible = false;
      break;
    }
  }
  // Ends ahead of the eye, near each other for their w and with a w whose reciprocal is precise:
  // the parametric clip's points lie within half the resolution in each coordinate, and map
  // within it.
  const int shift = clip_exact::line_resolution_shift(c);
  if (a.w <= 0 || b.w <= 0 ||
      static_cast<uint64_t>(std::max(a.w, b.w)) > clip_exact::largest_precise_w(shift) ||
      !clip_exact::line_surely_close(shift + 1, a, b, d)) {
    draw_far_line(c, p1, p2, d, visible, tmin, tmax, shift);
    return;
  }
  if (!visible) return;
  // An end inside the volume is drawn as it came, in its own colour; only cut ends are made.
  GLPipelineVertex q1{}, q2{};
  const RasterPoint* start = &p1->raster;
  const RasterPoint* end = &p2->raster;
  if (tmin != 0 || c1 != 0) {
    line_point(c, &q1, p1, p2, d, tmin);
    start = &q1.raster;
  }
  if (tmax != SLL_ONE || c2 != 0) {
    line_point(c, &q2, p1, p2, d, tmax);
    end = &q2.raster;
  }
  draw_visible_line(c, start, end);
}

// The plain state ops (see gl_state.h); the clear is in gl_clear.cpp.
#include "gl/gl_state.h"

#include <GL/gl.h>

#include "gl/gl_assert.h"
#include "gl/gl_context.h"
#include "gl/gl_lighting.h"
#include "runtime/core/number_convert.h"

namespace {

// Bits of polygon_offset_bits.
constexpr int32_t kOffsetFillBit = 1;
constexpr int32_t kOffsetLineBit = 2;
constexpr int32_t kOffsetPointBit = 4;

void set_bit(int32_t* bits, int32_t bit, int32_t on) {
  *bits = on != 0 ? (*bits | bit) : (*bits & ~bit);
}

sll clamp_unit(sll v) { return v < 0 ? 0 : v > SLL_ONE ? SLL_ONE : v; }

}  // namespace

// Cell 1 is the capability and cell 2 the value; the flags store the value as given, not reduced
// to 0 or 1.
void glopEnableDisable(GLContext* c, GLParam* p) {
  const uint32_t cap = p[1].ui;
  const int32_t value = p[2].i;
  switch (cap) {
    case GL_CULL_FACE: c->cull_face_on = value; break;
    case GL_LIGHTING:
      // Only a real change marks the matrices changed, so enabling lighting twice leaves the flag
      // alone.
      if (c->lighting_on != value) c->matrices_changed = 1;
      c->lighting_on = value;
      break;
    case GL_COLOR_MATERIAL: c->color_material_on = value; break;
    case GL_DEPTH_TEST: c->depth_test_on = value; break;
    case GL_NORMALIZE: c->normalize_on = value; break;
    case GL_TEXTURE_2D: c->texture_2d_on = value; break;
    case GL_POLYGON_OFFSET_POINT: set_bit(&c->polygon_offset_bits, kOffsetPointBit, value); break;
    case GL_POLYGON_OFFSET_LINE: set_bit(&c->polygon_offset_bits, kOffsetLineBit, value); break;
    case GL_POLYGON_OFFSET_FILL: set_bit(&c->polygon_offset_bits, kOffsetFillBit, value); break;
    default:
      // The comparison is unsigned, so a cap below GL_LIGHT0 fails it too, and the index passed is
      // 0 to kLightCount - 1.
      if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + static_cast<uint32_t>(kLightCount)) {
        glEnableLight(c, static_cast<int32_t>(cap - GL_LIGHT0), value);
      }
      break;
  }
}

void glopViewport(GLContext* c, GLParam* p) {
  const int32_t x = p[1].i, y = p[2].i, width = p[3].i, height = p[4].i;
  GLViewport& v = c->viewport;
  // An identical viewport returns before the hook runs and leaves changed as it was.
  if (x == v.x && y == v.y && width == v.width && height == v.height) return;
  // The edges are summed in 64 bits and saturated, so x 2147483000 with width 1000 gives right
  // 2147483647 instead of wrapping.
  int32_t right = saturate_to_int32(static_cast<int64_t>(x) + width);
  int32_t top = saturate_to_int32(static_cast<int64_t>(y) + height);
  // Width and height are taken from the edges after the hook, so an edge it moves resizes the
  // viewport: x 10 and width 100 with right moved to 90 stores width 80.
  if (c->resize_callback != nullptr) c->resize_callback(c, &right, &top);
  v.x = x;
  v.y = y;
  v.width = saturate_to_int32(static_cast<int64_t>(right) - x);
  v.height = saturate_to_int32(static_cast<int64_t>(top) - y);
  v.changed = 1;
}

void glopShadeModel(GLContext* c, GLParam* p) { c->shade_model = p[1].i; }

void glopCullFace(GLContext* c, GLParam* p) { c->cull_face = p[1].i; }

void glopFrontFace(GLContext* c, GLParam* p) { c->front_face = p[1].i; }

void glopPolygonMode(GLContext* c, GLParam* p) {
  const int32_t mode = p[2].i;
  switch (p[1].ui) {
    case GL_BACK: c->back_polygon_mode = mode; break;
    case GL_FRONT: c->front_polygon_mode = mode; break;
    case GL_FRONT_AND_BACK:
      c->front_polygon_mode = mode;
      c->back_polygon_mode = mode;
      break;
    // An unknown face stores no mode.
    default: gl_assert_fail(kCheckOpPolygonModeFace);
  }
}

void glopHint(GLContext*, GLParam*) {}

void glopPolygonOffset(GLContext* c, GLParam* p) {
  c->polygon_offset_factor = p[1].f;
  c->polygon_offset_units = p[2].f;
}

void glopClearColor(GLContext* c, GLParam* p) {
  // For example, 1.5 is stored as 1.0 and -0.2 as 0.
  c->clear_color_value =
      glVec4Make(clamp_unit(p[1].f), clamp_unit(p[2].f), clamp_unit(p[3].f), clamp_unit(p[4].f));
}

// The depth is stored without clamping, unlike the colour.
void glopClearDepth(GLContext* c, GLParam* p) { c->clear_depth_value = p[1].f; }

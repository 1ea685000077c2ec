// Client vertex arrays (see gl_arrays.h).
#include "gl/gl_arrays.h"

#include <cstring>

#include "gl/gl_context.h"
#include "gl/gl_lighting.h"
#include "gl/gl_op_builder.h"

namespace {

constexpr int32_t kPositionBit = 1;
constexpr int32_t kColorBit = 2;
constexpr int32_t kNormalBit = 4;
constexpr int32_t kTexCoordBit = 8;

// The floats of element i: at pointer + i x stride bytes, a stride of 0 meaning `packed`
// bytes. Read bytewise, so a stride need not keep the floats aligned.
class Element {
 public:
  Element(const float* pointer, int32_t stride, int64_t packed, int32_t i)
      : bytes_(reinterpret_cast<const unsigned char*>(pointer) +
               static_cast<int64_t>(i) * (stride != 0 ? stride : packed)) {}

  float at(int k) const {
    float v;
    std::memcpy(&v, bytes_ + k * sizeof(float), sizeof v);
    return v;
  }
  // Component k when the array has more than k components, else the default.
  float at_or(int k, int32_t size, float fallback) const { return size > k ? at(k) : fallback; }

 private:
  const unsigned char* bytes_;
};

int64_t packed_bytes(int32_t size) { return static_cast<int64_t>(size) * sizeof(float); }

void apply_color(GLContext* c, const Element& e) {
  const float r = e.at(0), g = e.at(1), b = e.at(2), a = e.at_or(3, c->color_size, 1.0f);
  c->cur_color = glVec4Make(sllFromFloat(r), sllFromFloat(g), sllFromFloat(b), sllFromFloat(a));
  // The rasteriser colour from the floats themselves, as the colour entry point forms it.
  c->cur_color_raster[0] = gl_raster_component(r, 63488.0f, 1024.0f);
  c->cur_color_raster[1] = gl_raster_component(g, 64512.0f, 512.0f);
  c->cur_color_raster[2] = gl_raster_component(b, 63488.0f, 1024.0f);
  if (c->color_material_on) {
    GLParam material[7] = {};
    material[0].op = kOpMaterial;
    material[1].i = c->color_material_face;
    material[2].i = c->color_material_param;
    material[3].f = c->cur_color.x;
    material[4].f = c->cur_color.y;
    material[5].f = c->cur_color.z;
    material[6].f = c->cur_color.w;
    glopMaterial(c, material);
  }
}

void set_pointer(const GLParam* p, const float** pointer, int32_t* size, int32_t* stride) {
  *size = p[1].i;
  *stride = p[2].i;
  *pointer = static_cast<const float*>(p[3].p);
}

}  // namespace

int glReadArrayElement(GLContext* c, int32_t i, GLParam* vertex_op) {
  const int32_t bits = c->client_state_bits;
  if ((bits & kPositionBit) == 0) return 0;
  if (bits & kColorBit) {
    apply_color(c, Element(c->color_ptr, c->color_stride, packed_bytes(c->color_size), i));
  }
  if (bits & kNormalBit) {
    const Element e(c->normal_ptr, c->normal_stride, packed_bytes(3), i);
    c->cur_normal =
        glVec4Make(sllFromFloat(e.at(0)), sllFromFloat(e.at(1)), sllFromFloat(e.at(2)), 0);
  }
  if (bits & kTexCoordBit) {
    const int32_t size = c->tex_coord_size;
    const Element e(c->tex_coord_ptr, c->tex_coord_stride, packed_bytes(size), i);
    c->cur_tex_coord =
        glVec4Make(sllFromFloat(e.at(0)), sllFromFloat(e.at(1)),
                   sllFromFloat(e.at_or(2, size, 0.0f)), sllFromFloat(e.at_or(3, size, 1.0f)));
  }
  const int32_t size = c->vertex_size;
  const Element e(c->vertex_ptr, c->vertex_stride, packed_bytes(size), i);
  vertex_op[0] = GLParam{};
  vertex_op[0].op = kOpVertex;
  vertex_op[1].f = sllFromFloat(e.at(0));
  vertex_op[2].f = sllFromFloat(e.at(1));
  vertex_op[3].f = sllFromFloat(e.at_or(2, size, 0.0f));
  vertex_op[4].f = sllFromFloat(e.at_or(3, size, 1.0f));
  return 1;
}

void glopArrayElement(GLContext* c, GLParam* p) {
  GLParam vertex[GL_ELEMENT_VERTEX_CELLS];
  if (glReadArrayElement(c, p[1].i, vertex)) gl_op_handlers[kOpVertex](c, vertex);
}

void glopEnableClientState(GLContext* c, GLParam* p) { c->client_state_bits |= p[1].i; }

void glopDisableClientState(GLContext* c, GLParam* p) { c->client_state_bits &= p[1].i; }

void glopVertexPointer(GLContext* c, GLParam* p) {
  set_pointer(p, &c->vertex_ptr, &c->vertex_size, &c->vertex_stride);
}

void glopColorPointer(GLContext* c, GLParam* p) {
  set_pointer(p, &c->color_ptr, &c->color_size, &c->color_stride);
}

void glopNormalPointer(GLContext* c, GLParam* p) {
  c->normal_stride = p[1].i;
  c->normal_ptr = static_cast<const float*>(p[2].p);
}

void glopTexCoordPointer(GLContext* c, GLParam* p) {
  set_pointer(p, &c->tex_coord_ptr, &c->tex_coord_size, &c->tex_coord_stride);
}

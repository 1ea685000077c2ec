// Client vertex arrays (see gl_arrays.h).
#include "gl/gl_arrays.h"

#include <cstring>

#include "gl/gl_context.h"
#include "gl/gl_lighting.h"
#include "gl/gl_op_builder.h"

namespace {

// The floats of element i: at pointer + i x stride bytes, a stride of 0 meaning `packed`
// bytes. Read bytewise, so a stride need not keep the floats aligned.
class Element {
 public:
  Element(const float* pointer, int32_t stride, int64_t packed, int32_t i)
      : bytes_(reinterpret_cast<const unsigned char*>(pointer) +
               static_cast<int64_t>(i) * (stride != 0 ? stride : packed)) {}

  float at(int k) const {
    float v;
    std::memcpy(&v, bytes_ + static_cast<size_t>(k) * sizeof(float), sizeof v);
    return v;
  }
  // Component k when the array has more than k components, else the default.
  float at_or(int k, int32_t size, float fallback) const { return size > k ? at(k) : fallback; }

 private:
  const unsigned char* bytes_;
};

int64_t packed_bytes(int32_t size) {
  return static_cast<int64_t>(size) * static_cast<int64_t>(sizeof(float));
}

// At least the first two position coordinates, the first texture coordinate and the first three
// colour components are read whatever the array's size (the least sizes OpenGL takes).
int32_t floats_read(int32_t size, int32_t least) { return size > least ? size : least; }

constexpr float kPositionDefaults[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kNormalDefaults[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kTexCoordDefaults[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The components of the n elements from first into out, of an array that reads kRead of the
// four: k below kRead from the floats, the others the defaults.
template <int kRead>
void read_run_of(const float* pointer, int32_t stride, int32_t size, int32_t first, int32_t n,
                 const float (&defaults)[4], SllVec4* out) {
  SllVec4 fixed;
  for (int k = kRead; k < 4; ++k) fixed[k] = sllFromFloat(defaults[k]);
  for (int32_t i = 0; i < n; ++i) {
    const Element e(pointer, stride, packed_bytes(size), first + i);
    SllVec4& v = out[i];
    for (int k = 0; k < 4; ++k) v[k] = k < kRead ? sllFromFloat(e.at(k)) : fixed[k];
  }
}

// The same for an array that reads `read` floats (at least its size, at most four taken).
void read_run(const float* pointer, int32_t stride, int32_t size, int32_t read, int32_t first,
              int32_t n, const float (&defaults)[4], SllVec4* out) {
  switch (read) {
    case 1: read_run_of<1>(pointer, stride, size, first, n, defaults, out); break;
    case 2: read_run_of<2>(pointer, stride, size, first, n, defaults, out); break;
    case 3: read_run_of<3>(pointer, stride, size, first, n, defaults, out); break;
    default: read_run_of<4>(pointer, stride, size, first, n, defaults, out); break;
  }
}

// The components of element i.
SllVec4 element_of(const float* pointer, int32_t stride, int32_t size, int32_t read, int32_t i,
                   const float (&defaults)[4]) {
  SllVec4 v;
  read_run(pointer, stride, size, read, i, 1, defaults, &v);
  return v;
}

SllVec4 position_of(const GLContext* c, int32_t i) {
  return element_of(c->vertex_ptr, c->vertex_stride, c->vertex_size, floats_read(c->vertex_size, 2),
                    i, kPositionDefaults);
}

SllVec4 normal_of(const GLContext* c, int32_t i) {
  return element_of(c->normal_ptr, c->normal_stride, 3, 3, i, kNormalDefaults);
}

SllVec4 tex_coord_of(const GLContext* c, int32_t i) {
  return element_of(c->tex_coord_ptr, c->tex_coord_stride, c->tex_coord_size,
                    floats_read(c->tex_coord_size, 1), i, kTexCoordDefaults);
}

// The colour of element i and its rasteriser components, formed from the floats themselves as the
// colour entry point forms them.
SllVec4 color_of(const GLContext* c, int32_t i, uint32_t* raster) {
  const Element e(c->color_ptr, c->color_stride, packed_bytes(c->color_size), i);
  const float r = e.at(0), g = e.at(1), b = e.at(2), a = e.at_or(3, c->color_size, 1.0f);
  gl_raster_color(r, g, b, raster);
  return glVec4Make(sllFromFloat(r), sllFromFloat(g), sllFromFloat(b), sllFromFloat(a));
}

void apply_color(GLContext* c, int32_t i) {
  c->cur_color = color_of(c, i, c->cur_color_raster);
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

// The bytes the reader takes of each element of an array of `size` components: the first
// `least` floats always, the others up to the fourth while the array has them.
int64_t read_bytes(int32_t size, int32_t least) {
  const int32_t floats = floats_read(size, least);
  return packed_bytes(floats > 4 ? 4 : floats);
}

// Whether the bytes read of elements first to last of an enabled array may overlap [begin, end).
bool array_meets(const float* pointer, int32_t stride, int64_t packed, int64_t read, int64_t first,
                 int64_t last, const void* begin, const void* end) {
  const int64_t step = stride != 0 ? stride : packed;
  const auto base = reinterpret_cast<uintptr_t>(pointer);
  // The span between the lowest and the highest byte read, whatever the stride's sign.
  const int64_t a = first * step, b = last * step;
  const uintptr_t low = base + static_cast<uintptr_t>(a < b ? a : b);
  const uintptr_t high =
      base + static_cast<uintptr_t>(a < b ? b : a) + static_cast<uintptr_t>(read);
  return low < reinterpret_cast<uintptr_t>(end) && reinterpret_cast<uintptr_t>(begin) < high;
}

}  // namespace

int glReadArrayElementPosition(GLContext* c, int32_t i, SllVec4* position) {
  const int32_t bits = c->client_state_bits;
  if ((bits & kVertexArrayBit) == 0) return 0;
  if (bits & kColorArrayBit) apply_color(c, i);
  if (bits & kNormalArrayBit) c->cur_normal = normal_of(c, i);
  if (bits & kTexCoordArrayBit) c->cur_tex_coord = tex_coord_of(c, i);
  *position = position_of(c, i);
  return 1;
}

int32_t glReadArrayRun(const GLContext* c, int32_t first, int32_t n, const GLArrayRun& run) {
  const int32_t bits = c->client_state_bits;
  read_run(c->vertex_ptr, c->vertex_stride, c->vertex_size, floats_read(c->vertex_size, 2), first,
           n, kPositionDefaults, run.positions);
  if (bits & kColorArrayBit) {
    for (int32_t k = 0; k < n; ++k) run.colors[k] = color_of(c, first + k, run.color_rasters[k]);
  }
  if (bits & kNormalArrayBit) {
    read_run(c->normal_ptr, c->normal_stride, 3, 3, first, n, kNormalDefaults, run.normals);
  }
  if (bits & kTexCoordArrayBit) {
    read_run(c->tex_coord_ptr, c->tex_coord_stride, c->tex_coord_size,
             floats_read(c->tex_coord_size, 1), first, n, kTexCoordDefaults, run.tex_coords);
  }
  return bits;
}

int glReadArrayElement(GLContext* c, int32_t i, GLParam* vertex_op) {
  SllVec4 position;
  if (!glReadArrayElementPosition(c, i, &position)) return 0;
  vertex_op[0] = GLParam{};
  vertex_op[0].op = kOpVertex;
  for (int k = 0; k < 4; ++k) vertex_op[1 + k].f = position[k];
  return 1;
}

bool glArraysMeet(const GLContext* c, int64_t first, int64_t last, const void* begin,
                  const void* end) {
  const int32_t bits = c->client_state_bits;
  auto meets = [&](int32_t bit, const float* pointer, int32_t stride, int32_t size, int32_t least) {
    return (bits & bit) != 0 && array_meets(pointer, stride, packed_bytes(size),
                                            read_bytes(size, least), first, last, begin, end);
  };
  // Positions are read from two floats up, texture coordinates from one, colours and normals from
  // three.
  return meets(kVertexArrayBit, c->vertex_ptr, c->vertex_stride, c->vertex_size, 2) ||
         meets(kColorArrayBit, c->color_ptr, c->color_stride, c->color_size, 3) ||
         meets(kNormalArrayBit, c->normal_ptr, c->normal_stride, 3, 3) ||
         meets(kTexCoordArrayBit, c->tex_coord_ptr, c->tex_coord_stride, c->tex_coord_size, 1);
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

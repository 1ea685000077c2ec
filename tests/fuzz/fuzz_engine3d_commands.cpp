// Fuzzes the 3D commands as a program would call them with numbers from outside: the bytes
// are a list of commands, each argument a value from a table of edge values (NaN, infinities,
// slot and frame limits, huge magnitudes) or eight raw bytes of a double. Objects are built,
// transformed, drawn, tested for collisions and picked on a GL context, with debug drawing on
// or off. Nothing may crash, and after every command the state must be in order: the transform
// level and the GL's modelview depth agree, a collision answers 0 or 1, a ray a finite
// distance, a face a 3 x 9 array.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine3d/commands_3d.h"
#include "engine3d/commands_3d_convert.h"
#include "engine3d/rainbows3d.h"
#include "gfx2d/opengl_rainbows.h"
#include "gl/gl_context.h"
#include "gl/gl_display_context.h"
#include "runtime/core/engine_link.h"
#include "runtime/core/number.h"
#include "tests/fuzz/fuzz_support.h"
#include "upper/upper_memory.h"

int32_t debug_output = 0;

// Nothing the 3D commands do may end the program.
void end_program() { std::abort(); }

namespace {

constexpr int32_t kSide = 16;
uint16_t picture[kSide * kSide];
OpenGLRainbows* renderer = nullptr;

const double kValues[] = {0.0,    1.0,    -1.0,     0.5,       2.0,          3.0,
                          10.0,   45.0,   90.0,     180.0,     -0.5,         16.0,
                          4095.0, 4096.0, 65535.0,  65536.0,   4294967295.0, 1e300,
                          -1e300, NAN,    INFINITY, -INFINITY, 1e-30,        0x00FFFFFF};

// Reads the fuzz bytes as arguments.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  double Number() {
    const uint8_t b = Byte();
    if (b < 0xF0) return kValues[b % (sizeof kValues / sizeof kValues[0])];
    double v = 0.0;
    uint8_t raw[8] = {};
    for (uint8_t& r : raw) r = Byte();
    std::memcpy(&v, raw, sizeof v);
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

int64_t modelview_depth() {
  const GLContext* c = gl_current_context;
  return c->matrix_stack_ptr[0] - c->matrix_stack[0];
}

void check(bool ok) {
  if (!ok) std::abort();
}

void run(Reader& in) {
  double n[9];
  for (double& v : n) v = in.Number();
  // Slots mostly small, so that built objects are found again.
  const double slot = static_cast<double>(in.Byte() % 4);
  switch (in.Byte() % 32) {
    case 0: cmd_begin_3d(n[0], n[1], n[2]); break;
    case 1: cmd_end_3d(); break;
    case 2: cmd_set_camera(n[0], n[1], n[2], n[3], n[4], n[5]); break;
    case 3: cmd_set_camera_up(n[0], n[1], n[2]); break;
    case 4: cmd_set_cull_mode(n[0]); break;
    case 5: cmd_set_fog(n[0], n[1], n[2], n[3]); break;
    case 6: cmd_set_light(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]); break;
    case 7: cmd_set_default_light(n[0], n[1]); break;
    case 8: cmd_set_smoothing_mode(n[0]); break;
    case 9: cmd_set_texture_offset(n[0], n[1]); break;
    case 10: cmd_push_transform(); break;
    case 11: cmd_pop_transform(); break;
    case 12: cmd_translate(n[0], n[1], n[2]); break;
    case 13: cmd_scale(n[0], n[1], n[2]); break;
    case 14: cmd_rotate(n[0], n[1], n[2], n[3]); break;
    case 15: {
      NumArray m;
      m.Dimension(16, 0, 0, 0);
      for (int k = 0; k < 16; ++k) m.data[k] = k % 5 == 0 ? n[k % 9] : 0.0;
      cmd_multiply_matrix(m);
      break;
    }
    case 16: cmd_start_object(slot); break;
    case 17:
    case 18: cmd_add_vertex(n[0], n[1], n[2], n[3], n[4], n[5]); break;
    case 19: cmd_new_group(); break;
    case 20: cmd_end_object(); break;
    case 21: cmd_draw_object(slot, n[0]); break;
    case 22: cmd_draw_object_tween(slot, n[0], n[1], n[2], n[3]); break;
    case 23: {
      NumArray face;
      cmd_get_face(slot, n[0], n[1], face);
      check(face.dim0 == 3 && face.dim1 == 9);
      check(cmd_get_face_count(slot) >= 0.0);
      break;
    }
    case 24: cmd_draw_line_3d(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]); break;
    case 25: cmd_draw_point_3d(n[0], n[1], n[2], n[3], n[4]); break;
    case 26: {
      const double hit = cmd_collide_sphere(slot, n[0], n[1], n[2], n[3], n[4]);
      check(hit == 0.0 || hit == 1.0);
      break;
    }
    case 27: {
      const double hit = cmd_collide_box(slot, n[0], n[1], n[2], n[3], n[4], n[5]);
      check(hit == 0.0 || hit == 1.0);
      break;
    }
    case 28:
      check(std::isfinite(cmd_collide_ray(slot, n[0], n[1], n[2], n[3], n[4], n[5], n[6])));
      break;
    case 29: {
      double a = 0, b = 0, c = 0;
      cmd_project_point(n[0], n[1], n[2], a, b, c);
      cmd_unproject_point(n[3], n[4], n[5], a, b, c);
      break;
    }
    case 30: {
      const float hit = scene_3d->CollideCone(
          static_cast<int32_t>(slot), to_int32(n[0]), double_to_float(n[1]), double_to_float(n[2]),
          double_to_float(n[3]), double_to_float(n[4]), double_to_float(n[5]),
          double_to_float(n[6]), double_to_float(n[7]));
      check(hit == 0.0f || hit == 1.0f);
      break;
    }
    default: cmd_draw_axes(n[0], n[1], n[2]); break;
  }
  check(scene_3d->current_level >= 0 && scene_3d->current_level < kTransformLevels);
  check(modelview_depth() == scene_3d->current_level);
  check(building_slot >= -1 && building_slot < kObjectSlots);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::silence_stdout();
  UpperInit();
  uint16_t* buffers[1] = {picture};
  RenderTarget* target = glCreateRenderTarget(kSide, kSide, buffers, 1);
  if (target == nullptr) std::abort();
  glMakeRenderTargetCurrent(target, 0);
  renderer = new OpenGLRainbows();
  renderer->screen_width = renderer->view_width = kSide;
  renderer->screen_height = renderer->view_height = kSide;
  renderer->color_factor = 1.0f;
  renderer->bound_slot = renderer->bound_slot2 = -1;
  renderer_2d = renderer;
  scene_3d = new Rainbows3D(renderer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  debug_output = in.Byte() & 1;
  // Every input starts a frame at level 0 on empty slots 0..3.
  cmd_begin_3d(1, 100, 60);
  for (double slot = 0; slot < 4; ++slot) scene_3d->LoadObject(nullptr, static_cast<int32_t>(slot));
  building_slot = -1;
  check(modelview_depth() == 0);
  for (int steps = 0; steps < 64 && !in.empty(); ++steps) run(in);
  return 0;
}

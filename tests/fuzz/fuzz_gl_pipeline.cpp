// Fuzzes the vertex pipeline through the GL entry points: the bytes choose a surface size and a
// run of matrices (frustums, orthographic boxes, loaded matrices of any floats), viewports from
// the surface to the ends of int32, switches (lighting, lights, texturing, culling, depth test,
// normalising, colour material), polygon and shading modes, light positions and spots, select
// mode, and primitives of every type (and an unlisted one) given vertex by vertex or as vertex
// arrays, with coordinates from near the volume to huge, infinite and NaN. The picture (rows
// exactly the width apart, odd widths included) and the depth buffer are allocations of exactly
// their size, so any write beyond them is caught; select mode must leave picture and depth as
// they were, and once the context is gone the allocator's table must be as it was before.
#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_display_context.h"
#include "tests/fuzz/fuzz_support.h"
#include "upper/upper_memory.h"

namespace {

constexpr int kMaxCommands = 64;
constexpr int kMaxVertices = 12;
constexpr uint16_t kPattern = 0x5AA5;
constexpr GLsizei kSelectWords = 24;

int32_t table_before[kUpperBlockCount];

void check(bool ok) {
  if (!ok) __builtin_trap();
}

using fuzz_support::Bytes;

// A float: mostly in -4..4 in steps of 1/32, sometimes one of the edges, or any bit pattern.
float value(Bytes& in) {
  static const float kPicks[] = {0.0f,      1.0f,  -1.0f,    0.5f,    -0.5f,    2.0f,
                                 1e-30f,    1e30f, -1e30f,   FLT_MAX, -FLT_MAX, INFINITY,
                                 -INFINITY, NAN,   1.00001f, 0.99999f};
  const uint8_t how = in.byte();
  if (how < 170) return static_cast<float>(static_cast<int>(in.byte()) - 128) / 32.0f;
  if (how < 240) return kPicks[in.byte() % 16];
  const uint32_t w = in.word();
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

int32_t viewport_value(Bytes& in, int32_t side) {
  static const int32_t kPicks[] = {0, 1, -1, INT32_MAX, INT32_MIN, 1 << 30, -(1 << 30), 100000};
  const uint8_t how = in.byte();
  if (how < 200) return static_cast<int32_t>(in.byte() % (3 * side + 1)) - side;
  return kPicks[in.byte() % 8];
}

void set_matrix(Bytes& in) {
  static const GLenum kModes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
  glMatrixMode(kModes[in.byte() % 3]);
  switch (in.byte() % 6) {
    case 0: glLoadIdentity(); break;
    case 1: {
      const float l = value(in), r = value(in), b = value(in), t = value(in), n = value(in);
      glFrustum(l, r, b, t, n, value(in));
      break;
    }
    case 2: {
      const float l = value(in), r = value(in), b = value(in), t = value(in), n = value(in);
      glOrtho(l, r, b, t, n, value(in));
      break;
    }
    case 3: {
      float m[16];
      for (float& x : m) x = value(in);
      glLoadMatrixf(m);
      break;
    }
    case 4: {
      const float a = value(in), x = value(in), y = value(in);
      glRotatef(a, x, y, value(in));
      break;
    }
    default: {
      const float x = value(in), y = value(in), z = value(in);
      in.byte() & 1 ? glTranslatef(x, y, z) : glScalef(x, y, z);
      break;
    }
  }
}

void set_switch(Bytes& in) {
  static const GLenum kCaps[] = {GL_LIGHTING,   GL_LIGHT0,     GL_LIGHT1,
                                 GL_LIGHT2,     GL_TEXTURE_2D, GL_CULL_FACE,
                                 GL_DEPTH_TEST, GL_NORMALIZE,  GL_COLOR_MATERIAL};
  const uint8_t b = in.byte();
  const GLenum cap = kCaps[(b >> 1) % 9];
  b & 1 ? glEnable(cap) : glDisable(cap);
}

void set_modes(Bytes& in) {
  static const GLenum kFaces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
  static const GLenum kPolygonModes[] = {GL_FILL, GL_LINE, GL_POINT};
  const uint8_t b = in.byte();
  switch (b % 4) {
    case 0: glPolygonMode(kFaces[(b >> 2) % 3], kPolygonModes[(b >> 4) % 3]); break;
    case 1: glShadeModel((b >> 2) & 1 ? GL_SMOOTH : GL_FLAT); break;
    case 2: glFrontFace((b >> 2) & 1 ? GL_CW : GL_CCW); break;
    default: glCullFace(kFaces[(b >> 2) % 3]); break;
  }
}

void set_light(Bytes& in) {
  // Cut-offs the light op accepts; anything else is a failed check by design.
  static const float kCutoffs[] = {180.0f, 0.0f, 45.0f, 90.0f};
  const GLenum light = GL_LIGHT0 + in.byte() % 3;
  float v[4];
  for (float& x : v) x = value(in);
  switch (in.byte() % 8) {
    case 0: glLightfv(light, GL_POSITION, v); break;
    case 1: glLightfv(light, GL_SPOT_DIRECTION, v); break;
    case 2: glLightf(light, GL_SPOT_CUTOFF, kCutoffs[in.byte() % 4]); break;
    case 3: glLightf(light, GL_SPOT_EXPONENT, v[0]); break;
    case 4: glLightf(light, GL_LINEAR_ATTENUATION + in.byte() % 2, v[0]); break;
    case 5: glLightfv(light, GL_SPECULAR, v); break;
    case 6: glMaterialf(GL_FRONT, GL_SHININESS, v[0]); break;
    default:
      glLightModeli(in.byte() & 1 ? GL_LIGHT_MODEL_TWO_SIDE : GL_LIGHT_MODEL_LOCAL_VIEWER,
                    in.byte() & 1);
  }
}

// Primitive types 0..9 and one beyond them.
GLenum primitive(Bytes& in) { return in.byte() % 11; }

void draw_immediate(Bytes& in) {
  const GLenum type = primitive(in);
  const int count = in.byte() % (kMaxVertices + 1);
  glBegin(type);
  for (int k = 0; k < count; ++k) {
    const uint8_t what = in.byte();
    if (what & 1) glColor3f(value(in), value(in), value(in));
    if (what & 2) glNormal3f(value(in), value(in), value(in));
    if (what & 4) glTexCoord2f(value(in), value(in));
    if (what & 8) glEdgeFlag(in.byte() & 1);
    const float x = value(in), y = value(in), z = value(in);
    glVertex4f(x, y, z, what & 16 ? value(in) : 1.0f);
  }
  glEnd();
}

// Arrays of exactly count elements each, handed over as client arrays.
void draw_arrays(Bytes& in) {
  const GLenum type = primitive(in);
  const int count = in.byte() % (kMaxVertices + 1);
  const uint8_t what = in.byte();
  const int position_size = 2 + what % 3, color_size = 3 + (what >> 2) % 2;
  const int tex_size = 2 + (what >> 3) % 3;
  auto fill = [&](int size) {
    std::vector<float> v(static_cast<size_t>(count) * size);
    for (float& x : v) x = value(in);
    return v;
  };
  const std::vector<float> positions = fill(position_size), colors = fill(color_size),
                           normals = fill(3), tex = fill(tex_size);
  glVertexPointer(position_size, GL_FLOAT, 0, positions.data());
  glColorPointer(color_size, GL_FLOAT, 0, colors.data());
  glNormalPointer(GL_FLOAT, 0, normals.data());
  glTexCoordPointer(tex_size, GL_FLOAT, 0, tex.data());
  const GLenum kArrays[] = {GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY};
  glEnableClientState(GL_VERTEX_ARRAY);
  for (int k = 0; k < 3; ++k) {
    (what >> (5 + k)) & 1 ? glEnableClientState(kArrays[k]) : glDisableClientState(kArrays[k]);
  }
  glDrawArrays(type, 0, count);
  glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::silence_stdout();
  UpperInit();
  std::memcpy(table_before, upper_block_table, sizeof table_before);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const int32_t width = 1 + in.byte() % 48;
  const int32_t height = 1 + in.byte() % 48;
  // Exactly width x height pixels, rows width apart: the sanitizer sees any write past them.
  const size_t pixels = static_cast<size_t>(width) * height;
  auto* picture = static_cast<uint16_t*>(std::malloc(pixels * 2));
  auto* depth = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(width) * height * 2));
  auto* hits = static_cast<GLuint*>(std::malloc(kSelectWords * sizeof(GLuint)));
  for (size_t i = 0; i < pixels; ++i) picture[i] = kPattern;

  uint16_t* buffers[1] = {picture};
  RenderTarget* target = glCreateRenderTarget(width, height, buffers, 1);
  check(target != nullptr);
  GLContext* c = gl_current_context;
  // The surface draws into a depth buffer of exactly its size for the run.
  uint16_t* own_depth = c->zb->depth;
  c->zb->depth = depth;
  glViewport(0, 0, width, height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const uint8_t texels[4 * 4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255,
                                     9,   8, 7, 6, 5,   4, 3, 2, 1,   0,   90,  180};
  glBindTexture(GL_TEXTURE_2D, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  glSelectBuffer(kSelectWords, hits);

  std::vector<uint16_t> before_picture, before_depth;
  for (int n = 0; n < kMaxCommands && !in.empty(); ++n) {
    const bool selecting = c->render_mode == GL_SELECT;
    if (selecting) {
      before_picture.assign(picture, picture + pixels);
      before_depth.assign(depth, depth + static_cast<size_t>(width) * height);
    }
    switch (in.byte() % 10) {
      case 0: set_matrix(in); break;
      case 1: {
        const int32_t x = viewport_value(in, width), y = viewport_value(in, height);
        const int32_t w = viewport_value(in, width);
        glViewport(x, y, w, viewport_value(in, height));
        break;
      }
      case 2: set_switch(in); break;
      case 3: set_modes(in); break;
      case 4: set_light(in); break;
      case 5:
        glRenderMode(selecting ? GL_RENDER : GL_SELECT);
        if (!selecting) glInitNames(), glPushName(7);
        break;
      case 6: draw_arrays(in); break;
      default: draw_immediate(in); break;
    }
    if (selecting && c->render_mode == GL_SELECT) {
      check(std::memcmp(before_picture.data(), picture, pixels * 2) == 0);
      check(std::memcmp(before_depth.data(), depth, before_depth.size() * 2) == 0);
    }
  }
  if (c->render_mode == GL_SELECT) glRenderMode(GL_RENDER);

  c->zb->depth = own_depth;
  glDeleteRenderTarget(target);
  check(gl_current_context == nullptr);
  check(std::memcmp(table_before, upper_block_table, sizeof table_before) == 0);
  std::free(picture);
  std::free(depth);
  std::free(hits);
  return 0;
}

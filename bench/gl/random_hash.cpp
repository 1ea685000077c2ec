// Hashes of what the renderer draws for random call sequences, to show that a change left every
// result as it was on inputs nobody chose. Each sequence clears, sets random state and makes
// random calls: every primitive with degenerate and long vertex counts, every vertex, normal,
// colour and texture-coordinate form, repeated vertices and shared edges, values from 1e-3 to
// 1e9 of both signs, points behind the eye, near the eye plane and on the borders of the view
// volume, lights, materials, textures, polygon modes, culling, matrices, viewports, selection
// passes, display lists (also called inside glBegin) and client arrays. Its hash covers the colour
// and depth buffers (after the sequence and before every clear inside it) and the selection
// buffers of its selection passes, the last of which every sequence ends with.
//
//   gl_random_hash [--seed S] [--count N] [--steps K]
//
// prints "index hash" for each of the N sequences (of K steps each; sequence i depends only on
// S and i) and a summary line: a hash of the sequences' hashes, how many sequences left a
// picture of more than one colour and how many hit records the selection passes wrote. The
// program uses only <GL/gl.h>, the benchmarks' render target and the depth buffer's fields, so
// that the same source builds against older revisions of the renderer: build it against both and
// compare the outputs (scripts/gl-differential does).
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/gl/gl_bench_context.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 72;
uint16_t picture[kWidth * kHeight];

// 64-bit FNV-1a.
class Hash {
 public:
  void add(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) value_ = (value_ ^ p[i]) * 0x100000001B3u;
  }
  void add_int(int64_t v) { add(&v, sizeof v); }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325u;
};

// splitmix64.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n), n > 0.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // Uniform in [lo, hi].
  int range(int lo, int hi) { return lo + below(hi - lo + 1); }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  bool chance(double p) { return unit() < p; }
  float uniform(double lo, double hi) { return static_cast<float>(lo + (hi - lo) * unit()); }
  // Spread evenly over the logarithms, lo > 0.
  float log_uniform(double lo, double hi) {
    return static_cast<float>(std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * unit()));
  }
  float sign() { return chance(0.5) ? -1.0f : 1.0f; }
  template <typename T, size_t N>
  T pick(const T (&values)[N]) {
    return values[below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

constexpr GLenum kModes[] = {GL_POINTS,     GL_LINES,          GL_LINE_STRIP,   GL_LINE_LOOP,
                             GL_TRIANGLES,  GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,
                             GL_QUAD_STRIP, GL_POLYGON};
constexpr GLenum kFaces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
constexpr GLenum kMaterialColours[] = {GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR,
                                       GL_AMBIENT_AND_DIFFUSE};
constexpr GLenum kCapabilities[] = {GL_CULL_FACE,  GL_LIGHTING,  GL_COLOR_MATERIAL,
                                    GL_DEPTH_TEST, GL_NORMALIZE, GL_TEXTURE_2D};
constexpr GLenum kArrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                              GL_TEXTURE_COORD_ARRAY};
constexpr GLenum kTextureFormats[] = {GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA};
constexpr int kLights = 8;

// Display lists: "full" lists 1 to kFullLists draw and set state (list i calls only lists below
// i, so that calls end); "vertex" lists after them hold only what glBegin / glEnd may enclose
// and are called only inside glBegin.
constexpr int kFullLists = 4;
constexpr int kVertexLists = 4;
constexpr GLuint kFirstVertexList = kFullLists + 1;

// Client arrays: kArrayElements elements of at most kMaxStride bytes each, after an offset of at
// most 12 bytes. A display list keeps the pointers, so the storage never moves.
constexpr int kArrayElements = 100;
constexpr int kMaxStride = 32;
constexpr int kArrayFloats = (kArrayElements * kMaxStride + 16) / 4;
float array_storage[4][kArrayFloats];

// Texture images: a list keeps their pointers too.
constexpr int kImageBuffers = 4;
constexpr int kMaxImageSide = 300;
uint8_t image_storage[kImageBuffers][kMaxImageSide * kMaxImageSide * 4];

// Matrix stack depths the sequences reach at most by themselves; display lists push one more
// each, and run at most kFullLists deep.
constexpr int kModelviewDepth = 24;
constexpr int kOtherDepth = 3;
constexpr int kNameDepth = 48;
constexpr int kMaxTextures = 4;
constexpr GLsizei kFinalSelectWords = 1024;
std::vector<GLuint> select_words(kFinalSelectWords);

// What a vertex issues: the attributes it sets and its position, each in one of the forms.
struct VertexCall {
  int color_form;  // -1: none
  float color[4];
  int normal_form;
  float normal[3];
  int tex_form;
  float tex[4];
  int edge_flag;  // -1: none
  int vertex_form;
  float position[4];
};

// Where the generator is: at the top (free to change the matrix mode and select), inside a
// full list, or inside a vertex list.
enum Where { kTop, kFullList, kVertexList };

class Sequence {
 public:
  Sequence(uint64_t seed, int steps) : random_(seed), steps_(steps) {}

  uint64_t run() {
    reset();
    random_state();
    for (int k = 0; k < steps_; ++k) step(kTop, 0);
    final_selection();
    hash_buffers();
    // The stacks back to their bottoms for the next sequence.
    const GLenum modes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    for (int m = 0; m < 3; ++m) {
      glMatrixMode(modes[m]);
      for (; depth_[m] > 0; --depth_[m]) glPopMatrix();
    }
    return hash_.value();
  }

  bool drew() const { return drew_; }
  int64_t hits() const { return hits_; }

 private:
  // Every state a sequence changes, back to one value, so that a sequence depends on its seed
  // alone.
  void reset() {
    for (GLenum a : kArrays) glDisableClientState(a);
    // A pointer the renderer drops (colours of another type) leaves the one before it.
    std::memset(array_storage, 0, sizeof array_storage);
    glVertexPointer(3, GL_FLOAT, 0, array_storage[0]);
    glNormalPointer(GL_FLOAT, 0, array_storage[1]);
    glColorPointer(4, GL_FLOAT, 0, array_storage[2]);
    glTexCoordPointer(2, GL_FLOAT, 0, array_storage[3]);
    const GLenum matrix_modes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    for (GLenum m : matrix_modes) glMatrixMode(m), glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, kWidth, kHeight);
    glDeleteLists(1, kFullLists + kVertexLists);
    for (GLuint t = 1; t <= largest_texture_; ++t) glDeleteTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int i = 0; i < 64 * 64 * 3; ++i) image_storage[0][i] = static_cast<uint8_t>(i * 37 >> 3);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, image_storage[0]);
    glTexImage2D(GL_TEXTURE_2D, 1, 3, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, image_storage[0]);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // The state every sequence sets before its steps.
  void random_state() {
    wild_ = random_.pick({0.02, 0.1, 0.3, 0.6});
    clear();
    for (GLenum cap : kCapabilities) enable(cap, random_.chance(0.5));
    const int lights = random_.range(1, kLights);
    for (int i = 0; i < kLights; ++i) {
      light_all(i);
      enable(GL_LIGHT0 + static_cast<GLenum>(i), i < lights && random_.chance(0.8));
    }
    for (GLenum face : {GL_FRONT, GL_BACK}) {
      for (GLenum p : kMaterialColours) material(face, p);
      glMaterialf(face, GL_SHININESS, random_.uniform(0.0, 128.0));
    }
    glColorMaterial(random_.pick(kFaces), random_.pick(kMaterialColours));
    for (int i = 0; i < 3; ++i) light_model(i);
    glShadeModel(random_.chance(0.5) ? GL_FLAT : GL_SMOOTH);
    glPolygonMode(GL_FRONT, polygon_mode());
    glPolygonMode(GL_BACK, polygon_mode());
    glCullFace(random_.pick(kFaces));
    glFrontFace(random_.chance(0.5) ? GL_CCW : GL_CW);
    glColor4f(random_.uniform(0, 1), random_.uniform(0, 1), random_.uniform(0, 1), 1.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glEdgeFlag(GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    projection();
    glMatrixMode(GL_MODELVIEW);
    if (random_.chance(0.5)) mild_transform();
    mode_ = GL_MODELVIEW;
    for (int& d : depth_) d = 0;
    viewport();
    for (int a = 0; a < 4; ++a) {
      pointer(a);
      if (random_.chance(a == 0 ? 0.8 : 0.5)) glEnableClientState(kArrays[a]);
    }
    for (int t = random_.below(3); t > 0; --t) new_texture();
  }

  // One random step.
  void step(Where where, int list) {
    const int r = random_.below(100);
    if (r < 30) {
      primitive(where);
    } else if (r < 40) {
      state();
    } else if (r < 50) {
      transform(where, list);
    } else if (r < 54) {
      viewport();
    } else if (r < 59) {
      light_all(random_.below(kLights));
    } else if (r < 62) {
      material(random_.pick(kFaces), random_.pick(kMaterialColours));
    } else if (r < 67) {
      texture(where);
    } else if (r < 79) {
      arrays();
    } else if (r < 85) {
      if (where == kTop && !selecting_) {
        compile_list();
      } else {
        primitive(where);
      }
    } else if (r < 90) {
      call_full_list(where == kTop ? kFullLists + 1 : list);
    } else if (r < 94) {
      if (where == kTop && !selecting_) selection_pass();
    } else if (r < 96) {
      if (where == kTop && !selecting_) clear();
    } else {
      ignored_call();
    }
  }

  // ---- Values.

  float exact() { return random_.pick({0.0f, 0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -2.0f, 4.0f}); }

  // A coordinate from 1e-3 to 1e9 of either sign.
  float wide() { return random_.sign() * random_.log_uniform(1e-3, 1e9); }

  // Half the width and height of the view volume at eye depth z < 0 (the last projection set).
  void extents(float z, float* half_x, float* half_y) const {
    const float scale = ortho_ ? 1.0f : -z / near_;
    *half_x = half_x_ * scale;
    *half_y = half_y_ * scale;
  }

  void make_position(float* p) {
    const double r = random_.unit();
    float z;
    if (r < wild_ * 0.5) {
      for (int i = 0; i < 3; ++i) p[i] = wide();
      return;
    }
    if (r < wild_ * 0.5 + 0.12) {
      // Small exact values (ties: on the axes, equal depths, edges in line, lights straight on).
      for (int i = 0; i < 3; ++i) p[i] = exact();
      p[2] = random_.chance(0.7) ? -std::fabs(p[2]) : p[2];
      return;
    }
    if (r < wild_ * 0.5 + 0.18) {
      // Near the eye plane (z = 0) or the near plane.
      z = random_.chance(0.5) ? random_.sign() * random_.log_uniform(1e-6, 1e-2)
                              : -near_ * (1.0f + random_.sign() * random_.log_uniform(1e-5, 0.1));
    } else if (r < wild_ * 0.5 + 0.22) {
      // Behind the eye.
      z = random_.log_uniform(1e-3, 1e3);
    } else {
      z = -random_.log_uniform(near_, std::fmin(far_, near_ * 60.0f));
    }
    float hx, hy;
    extents(z < 0 ? z : -near_, &hx, &hy);
    p[0] = random_.uniform(-1.3, 1.3) * hx;
    p[1] = random_.uniform(-1.3, 1.3) * hy;
    p[2] = z;
    if (random_.chance(0.08)) {
      // On a border of the view volume, or just inside or outside it.
      const float nudge = random_.chance(0.3) ? 1.0f : 1.0f + random_.sign() * 1e-4f;
      switch (random_.below(3)) {
        case 0: p[0] = random_.sign() * hx * nudge; break;
        case 1: p[1] = random_.sign() * hy * nudge; break;
        default: p[2] = -far_ * nudge; break;
      }
    }
  }

  VertexCall make_vertex() {
    VertexCall v{};
    v.color_form = random_.chance(0.5) ? random_.below(4) : -1;
    const bool odd_colour = random_.chance(0.05);
    for (float& c : v.color) c = odd_colour ? random_.uniform(-0.5, 1.5) : random_.uniform(0, 1);
    v.normal_form = random_.chance(0.5) ? random_.below(2) : -1;
    normal(v.normal);
    v.tex_form = random_.chance(0.4) ? random_.below(8) : -1;
    for (float& t : v.tex) t = random_.chance(0.9) ? random_.uniform(-2, 3) : wide();
    v.edge_flag = random_.chance(0.1) ? random_.below(2) : -1;
    v.vertex_form = random_.below(12);
    make_position(v.position);
    v.position[3] = random_.pick({1.0f, 1.0f, 0.0f, -1.0f, 2.0f, 0.5f, 1e-3f, 1e3f});
    return v;
  }

  void normal(float* n) {
    if (random_.chance(0.15)) {
      // Zero, or along an axis.
      n[0] = n[1] = n[2] = 0.0f;
      if (random_.chance(0.7)) n[random_.below(3)] = random_.pick({1.0f, -1.0f, 2.0f});
      return;
    }
    const float scale = random_.chance(0.7) ? 1.0f : random_.log_uniform(1e-2, 1e2);
    for (int i = 0; i < 3; ++i) n[i] = random_.uniform(-1, 1) * scale;
  }

  static GLint to_int(float f) {
    const float limit = 2e9f;
    return static_cast<GLint>(std::lround(f > limit ? limit : (f < -limit ? -limit : f)));
  }

  static void issue(const VertexCall& v) {
    switch (v.color_form) {
      case 0: glColor3f(v.color[0], v.color[1], v.color[2]); break;
      case 1: glColor3fv(v.color); break;
      case 2: glColor4f(v.color[0], v.color[1], v.color[2], v.color[3]); break;
      case 3: glColor4fv(v.color); break;
      default: break;
    }
    if (v.normal_form == 0) glNormal3f(v.normal[0], v.normal[1], v.normal[2]);
    if (v.normal_form == 1) glNormal3fv(v.normal);
    const float* t = v.tex;
    switch (v.tex_form) {
      case 0: glTexCoord1f(t[0]); break;
      case 1: glTexCoord2f(t[0], t[1]); break;
      case 2: glTexCoord3f(t[0], t[1], t[2]); break;
      case 3: glTexCoord4f(t[0], t[1], t[2], t[3]); break;
      case 4: glTexCoord1fv(t); break;
      case 5: glTexCoord2fv(t); break;
      case 6: glTexCoord3fv(t); break;
      case 7: glTexCoord4fv(t); break;
      default: break;
    }
    if (v.edge_flag >= 0) glEdgeFlag(static_cast<GLboolean>(v.edge_flag));
    const float* p = v.position;
    const GLint q[4] = {to_int(p[0]), to_int(p[1]), to_int(p[2]), to_int(p[3])};
    switch (v.vertex_form) {
      case 0: glVertex2f(p[0], p[1]); break;
      case 1: glVertex3f(p[0], p[1], p[2]); break;
      case 2: glVertex4f(p[0], p[1], p[2], p[3]); break;
      case 3: glVertex2fv(p); break;
      case 4: glVertex3fv(p); break;
      case 5: glVertex4fv(p); break;
      case 6: glVertex2i(q[0], q[1]); break;
      case 7: glVertex3i(q[0], q[1], q[2]); break;
      case 8: glVertex4i(q[0], q[1], q[2], q[3]); break;
      case 9: glVertex2iv(q); break;
      case 10: glVertex3iv(q); break;
      default: glVertex4iv(q); break;
    }
  }

  // A vertex count: mostly degenerate and short, some crossing the 32-vertex batch.
  int vertex_count() {
    const int r = random_.below(100);
    if (r < 35) return random_.range(0, 6);
    if (r < 60) return random_.range(7, 29);
    if (r < 78) return random_.range(30, 34);
    if (r < 95) return random_.range(35, 70);
    return random_.range(90, 140);
  }

  // ---- Steps.

  // glBegin, vertices (new ones, ones given before in this sequence, array elements, vertex
  // lists, material changes), glEnd.
  void primitive(Where where) {
    if (where == kVertexList) {
      vertex_list_body();
      return;
    }
    glBegin(random_.pick(kModes));
    const int n = vertex_count();
    const double repeat = random_.pick({0.0, 0.3, 0.7});
    for (int i = 0; i < n; ++i) {
      const int r = random_.below(100);
      if (r < 4) {
        glArrayElement(random_.below(kArrayElements));
      } else if (r < 6) {
        glCallList(kFirstVertexList + static_cast<GLuint>(random_.below(kVertexLists)));
      } else if (r < 7) {
        material(random_.pick(kFaces), random_.pick(kMaterialColours));
      } else {
        issue(vertex(repeat));
      }
    }
    glEnd();
  }

  // A new vertex, or one of the last ones (so that caches hit and edges are shared).
  const VertexCall& vertex(double repeat) {
    if (!pool_.empty() && random_.chance(repeat))
      return pool_[random_.below(static_cast<int>(pool_.size()))];
    if (pool_.size() < 12) {
      pool_.push_back(make_vertex());
      return pool_.back();
    }
    VertexCall& v = pool_[random_.below(static_cast<int>(pool_.size()))];
    v = make_vertex();
    return v;
  }

  void vertex_list_body() {
    for (int n = random_.range(1, 8); n > 0; --n) {
      const int r = random_.below(10);
      if (r == 0) {
        glArrayElement(random_.below(kArrayElements));
      } else if (r == 1) {
        material(random_.pick(kFaces), random_.pick(kMaterialColours));
      } else {
        issue(vertex(0.3));
      }
    }
  }

  void enable(GLenum cap, bool on) {
    if (on) {
      glEnable(cap);
    } else {
      glDisable(cap);
    }
  }

  GLenum polygon_mode() { return random_.pick({GL_FILL, GL_FILL, GL_LINE, GL_POINT}); }

  void state() {
    switch (random_.below(11)) {
      case 0:
      case 1: enable(random_.pick(kCapabilities), random_.chance(0.5)); break;
      case 2:
        enable(GL_LIGHT0 + static_cast<GLenum>(random_.below(kLights)), random_.chance(0.6));
        break;
      case 3: glShadeModel(random_.chance(0.5) ? GL_FLAT : GL_SMOOTH); break;
      case 4: glPolygonMode(random_.pick(kFaces), polygon_mode()); break;
      case 5: glCullFace(random_.pick(kFaces)); break;
      case 6: glFrontFace(random_.chance(0.5) ? GL_CCW : GL_CW); break;
      case 7: glColorMaterial(random_.pick(kFaces), random_.pick(kMaterialColours)); break;
      case 8: light_model(random_.below(3)); break;
      case 9: issue_attributes(); break;
      default: glMaterialf(random_.pick(kFaces), GL_SHININESS, random_.uniform(0.0, 128.0)); break;
    }
  }

  // The current attributes, outside glBegin.
  void issue_attributes() {
    VertexCall v = make_vertex();
    switch (v.color_form) {
      case 0: glColor3f(v.color[0], v.color[1], v.color[2]); break;
      case 1: glColor4fv(v.color); break;
      default: break;
    }
    if (v.normal_form >= 0) glNormal3fv(v.normal);
    if (v.tex_form >= 0) glTexCoord4fv(v.tex);
    if (v.edge_flag >= 0) glEdgeFlag(static_cast<GLboolean>(v.edge_flag));
  }

  void colour(float* c, double lo, double hi) {
    for (int i = 0; i < 4; ++i) c[i] = random_.uniform(lo, hi);
  }

  void material(GLenum face, GLenum parameter) {
    float c[4];
    colour(c, 0.0, 1.0);
    if (random_.chance(0.1)) colour(c, -0.5, 2.0);
    if (parameter == GL_EMISSION) {
      for (float& e : c) e *= 0.3f;
    }
    glMaterialfv(face, parameter, c);
  }

  void light_model(int which) {
    switch (which) {
      case 0: {
        float c[4];
        colour(c, 0.0, 0.5);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
        break;
      }
      case 1:
        if (random_.chance(0.5)) {
          glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, random_.below(2));
        } else {
          glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, random_.pick({0.0f, 1.0f, 0.5f, 3.0f}));
        }
        break;
      default:
        if (random_.chance(0.5)) {
          glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, random_.below(2));
        } else {
          glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, random_.pick({0.0f, 1.0f, 0.25f}));
        }
        break;
    }
  }

  // Every parameter of light i: directional, local or spot, with attenuation.
  void light_all(int i) {
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
    float c[4];
    colour(c, 0.0, 0.4);
    glLightfv(light, GL_AMBIENT, c);
    colour(c, 0.0, 1.0);
    glLightfv(light, GL_DIFFUSE, c);
    colour(c, 0.0, 1.0);
    glLightfv(light, GL_SPECULAR, c);
    float position[4];
    const bool exactly = random_.chance(0.3);
    for (int k = 0; k < 3; ++k) position[k] = exactly ? exact() : random_.uniform(-4, 4);
    position[3] = random_.chance(0.4) ? 0.0f : 1.0f;
    if (random_.chance(wild_)) position[random_.below(3)] = wide() * 1e-3f;
    glLightfv(light, GL_POSITION, position);
    float direction[3];
    for (float& d : direction) d = exactly ? exact() : random_.uniform(-1, 1);
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glLightf(light, GL_SPOT_EXPONENT, random_.chance(0.3) ? 0.0f : random_.uniform(0, 128));
    glLightf(light, GL_SPOT_CUTOFF,
             random_.chance(0.5) ? 180.0f : random_.pick({0.0f, 90.0f, random_.uniform(1, 89)}));
    glLightf(light, GL_CONSTANT_ATTENUATION, random_.chance(0.5) ? 1.0f : random_.uniform(0, 2));
    glLightf(light, GL_LINEAR_ATTENUATION, random_.chance(0.5) ? 0.0f : random_.uniform(0, 1));
    glLightf(light, GL_QUADRATIC_ATTENUATION, random_.chance(0.5) ? 0.0f : random_.uniform(0, 0.5));
  }

  // A frustum or orthographic projection, near 0.01 to 1, far 10 to 1e6; kept for the positions.
  void projection() {
    glLoadIdentity();
    near_ = random_.log_uniform(0.01, 1.0);
    far_ = random_.log_uniform(10.0, 1e6);
    ortho_ = random_.chance(0.3);
    const float a = random_.uniform(0.6, 1.4), b = random_.uniform(0.6, 1.4);
    if (ortho_) {
      half_x_ = random_.log_uniform(0.5, 50.0);
      half_y_ = half_x_ * random_.uniform(0.5, 1.2);
      glOrtho(-half_x_ * a, half_x_ * (2 - a), -half_y_ * b, half_y_ * (2 - b), near_, far_);
    } else {
      half_x_ = near_ * random_.uniform(0.3, 2.0);
      half_y_ = half_x_ * random_.uniform(0.5, 1.2);
      glFrustum(-half_x_ * a, half_x_ * (2 - a), -half_y_ * b, half_y_ * (2 - b), near_, far_);
    }
  }

  void mild_transform() {
    glRotatef(random_.uniform(-360, 360), 0.0f, 0.0f, 1.0f);
    glRotatef(random_.uniform(-15, 15), random_.uniform(-1, 1), random_.uniform(-1, 1), 0.0f);
    glScalef(random_.uniform(0.7, 1.3), random_.uniform(0.7, 1.3), random_.uniform(0.7, 1.3));
  }

  // A matrix op; at the top also a change of the matrix mode and pushes and pops that balance
  // later, in a list a push, one or two steps and the pop.
  void transform(Where where, int list) {
    const bool wild = random_.chance(wild_);
    switch (random_.below(11)) {
      case 0:
        if (where == kTop) {
          mode_ = random_.pick({GL_MODELVIEW, GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE});
          glMatrixMode(mode_);
        } else {
          glLoadIdentity();
        }
        break;
      case 1:
        if (where == kTop && mode_ == GL_PROJECTION) {
          projection();
        } else {
          glLoadIdentity();
        }
        break;
      case 2: {
        float axis[3];
        do {
          for (float& x : axis) x = random_.chance(0.3) ? 0.0f : random_.uniform(-1, 1);
        } while (axis[0] == 0.0f && axis[1] == 0.0f && axis[2] == 0.0f);
        glRotatef(wild ? random_.uniform(-720, 720) : random_.uniform(-30, 30), axis[0], axis[1],
                  axis[2]);
        break;
      }
      case 3: {
        const double most = wild ? 1e6 : near_ * 2.0;
        glTranslatef(random_.sign() * random_.log_uniform(1e-4, most),
                     random_.sign() * random_.log_uniform(1e-4, most),
                     random_.sign() * random_.log_uniform(1e-4, most));
        break;
      }
      case 4:
        if (wild) {
          glScalef(random_.sign() * random_.log_uniform(1e-3, 1e3),
                   random_.sign() * random_.log_uniform(1e-3, 1e3),
                   random_.sign() * random_.log_uniform(1e-3, 1e3));
        } else {
          glScalef(random_.uniform(-1.5, 1.5), random_.uniform(-1.5, 1.5),
                   random_.uniform(0.5, 1.5));
        }
        break;
      case 5: {
        float m[16];
        for (int i = 0; i < 16; ++i) {
          m[i] = (i % 5 == 0 ? 1.0f : 0.0f) + random_.uniform(-0.2, 0.2);
          if (wild && random_.chance(0.3)) m[i] = wide() * 1e-3f;
        }
        if (random_.chance(0.5)) {
          glMultMatrixf(m);
        } else {
          glLoadMatrixf(m);
        }
        break;
      }
      case 6: mild_transform(); break;
      default: push_or_pop(where, list); break;
    }
  }

  void push_or_pop(Where where, int list) {
    if (where != kTop) {
      // One level at a time in a list: lists run at most kFullLists deep.
      if (list_pushed_) return;
      list_pushed_ = true;
      glPushMatrix();
      for (int n = random_.range(1, 2); n > 0; --n) transform(where, list);
      if (random_.chance(0.5)) primitive(where);
      glPopMatrix();
      list_pushed_ = false;
      return;
    }
    int& depth = depth_[mode_ == GL_MODELVIEW ? 0 : (mode_ == GL_PROJECTION ? 1 : 2)];
    const int most = mode_ == GL_MODELVIEW ? kModelviewDepth : kOtherDepth;
    if (depth < most && (depth == 0 || random_.chance(0.6))) {
      glPushMatrix();
      ++depth;
    } else if (depth > 0) {
      glPopMatrix();
      --depth;
    }
  }

  void viewport() {
    switch (random_.below(4)) {
      case 0: glViewport(0, 0, kWidth, kHeight); break;
      case 1: glViewport(11, 7, 61, 43); break;
      case 2: glViewport(-23, -9, 151, 97); break;
      default:
        glViewport(random_.range(-100, 100), random_.range(-80, 80), random_.range(1, 300),
                   random_.range(1, 250));
        break;
    }
  }

  // A texture made, bound, unbound, uploaded, deleted, enabled or disabled.
  void texture(Where where) {
    switch (random_.below(7)) {
      case 0:
        if (where == kTop) {
          new_texture();
        } else {
          upload();
        }
        break;
      case 1:
        if (where == kTop && !textures_.empty()) {
          const int i = random_.below(static_cast<int>(textures_.size()));
          glDeleteTextures(1, &textures_[static_cast<size_t>(i)]);
          textures_.erase(textures_.begin() + i);
        } else {
          glBindTexture(GL_TEXTURE_2D, 0);
        }
        break;
      case 2: glBindTexture(GL_TEXTURE_2D, 0); break;
      case 3:
      case 4:
        if (!textures_.empty()) {
          glBindTexture(
              GL_TEXTURE_2D,
              textures_[static_cast<size_t>(random_.below(static_cast<int>(textures_.size())))]);
        }
        break;
      case 5: upload(); break;
      default: enable(GL_TEXTURE_2D, random_.chance(0.6)); break;
    }
  }

  void new_texture() {
    if (textures_.size() >= static_cast<size_t>(kMaxTextures)) return;
    GLuint handle = 0;
    glGenTextures(1, &handle);
    if (handle > largest_texture_) largest_texture_ = handle;
    textures_.push_back(handle);
    glBindTexture(GL_TEXTURE_2D, handle);
    if (random_.chance(0.85)) upload();
  }

  // An image of random size and format into the bound texture; now and then one the renderer
  // refuses (another type or level) or none (null pixels).
  void upload() {
    const int w = random_.chance(0.8) ? random_.range(1, 64) : random_.range(65, kMaxImageSide);
    const int h = random_.chance(0.8) ? random_.range(1, 64) : random_.range(65, kMaxImageSide);
    const GLenum format = random_.pick(kTextureFormats);
    const int bytes =
        format == GL_RGB ? 3 : (format == GL_RGBA ? 4 : (format == GL_LUMINANCE ? 1 : 2));
    uint8_t* image = image_storage[random_.below(kImageBuffers)];
    const int n = w * h * bytes;
    for (int i = 0; i < n; i += 8) {
      const uint64_t bits = random_.next();
      for (int k = 0; k < 8 && i + k < n; ++k) image[i + k] = static_cast<uint8_t>(bits >> (8 * k));
    }
    const int odd = random_.below(20);
    glTexImage2D(GL_TEXTURE_2D, odd == 0 ? 1 : 0, bytes, w, h, 0, format,
                 odd == 1 ? GL_FLOAT : GL_UNSIGNED_BYTE, odd == 2 ? nullptr : image);
  }

  // Values into the elements of array a as the pointer p of that size and stride lays them out
  // (the positions where vertices go, some elements repeated).
  void fill_array(int a, float* p, int size, GLsizei stride) {
    const int step = stride != 0 ? stride / 4 : size;
    const GLenum array = kArrays[a];
    for (int i = 0; i < kArrayElements; ++i) {
      float* e = p + i * step;
      if (array == GL_VERTEX_ARRAY) {
        float v[3];
        make_position(v);
        for (int k = 0; k < size; ++k) e[k] = k < 3 ? v[k] : 1.0f;
      } else if (array == GL_NORMAL_ARRAY) {
        normal(e);
      } else {
        for (int k = 0; k < size; ++k) {
          e[k] = array == GL_COLOR_ARRAY ? random_.uniform(0, 1) : random_.uniform(-2, 3);
        }
      }
    }
    for (int n = random_.below(20); n > 0; --n) {
      std::memcpy(p + random_.below(kArrayElements) * step,
                  p + random_.below(kArrayElements) * step,
                  sizeof(float) * static_cast<size_t>(size));
    }
  }

  // A pointer to array a's storage: a size and a stride the renderer takes (0, or packed and
  // some bytes more), from an offset into the storage.
  void pointer(int a) {
    const GLenum array = kArrays[a];
    int size = 3;
    if (array == GL_VERTEX_ARRAY) size = random_.range(2, 4);
    if (array == GL_COLOR_ARRAY) size = random_.range(3, 4);
    if (array == GL_TEXTURE_COORD_ARRAY) size = random_.range(1, 4);
    const GLsizei stride =
        random_.chance(0.4) ? 0 : size * 4 + 4 * random_.below(kMaxStride / 4 - size + 1);
    float* p = array_storage[a] + random_.below(4);
    // Colours of another type are dropped (and their storage left as it was).
    if (array == GL_COLOR_ARRAY && random_.chance(0.05)) {
      glColorPointer(size, GL_UNSIGNED_BYTE, stride, p);
      return;
    }
    fill_array(a, p, size, stride);
    switch (array) {
      case GL_VERTEX_ARRAY: glVertexPointer(size, GL_FLOAT, stride, p); break;
      case GL_NORMAL_ARRAY: glNormalPointer(GL_FLOAT, stride, p); break;
      case GL_COLOR_ARRAY: glColorPointer(size, GL_FLOAT, stride, p); break;
      default: glTexCoordPointer(size, GL_FLOAT, stride, p); break;
    }
  }

  // A pointer set, an array enabled or disabled, or a range drawn.
  void arrays() {
    const int r = random_.below(10);
    if (r < 2) {
      pointer(random_.below(4));
    } else if (r < 4) {
      const GLenum a = random_.pick(kArrays);
      if (random_.chance(0.6)) {
        glEnableClientState(a);
      } else {
        glDisableClientState(a);
      }
    } else {
      const GLint first = random_.below(kArrayElements);
      const int count = vertex_count();
      glDrawArrays(random_.pick(kModes), first,
                   count < kArrayElements - first ? count : kArrayElements - first);
    }
  }

  // A display list compiled (and at times executed) from random steps.
  void compile_list() {
    if (random_.chance(0.3)) {
      const GLuint list = kFirstVertexList + static_cast<GLuint>(random_.below(kVertexLists));
      glNewList(list, GL_COMPILE);
      vertex_list_body();
      glEndList();
      return;
    }
    const int list = random_.range(1, kFullLists);
    glNewList(static_cast<GLuint>(list), random_.chance(0.5) ? GL_COMPILE : GL_COMPILE_AND_EXECUTE);
    for (int n = random_.range(1, 6); n > 0; --n) {
      if (random_.chance(0.15)) {
        // Names balanced within the list.
        glPushName(random_.next() & 0xFFFF);
        step(kFullList, list);
        glLoadName(random_.next() & 0xFFFF);
        step(kFullList, list);
        glPopName();
      } else {
        step(kFullList, list);
      }
    }
    glEndList();
    if (random_.chance(0.2))
      glDeleteLists(static_cast<GLuint>(random_.range(1, kFullLists + kVertexLists)), 1);
  }

  // A call of a full list below `below` (at times one never made).
  void call_full_list(int below) {
    if (below <= 1) return;
    glCallList(random_.chance(0.05) ? 900u : static_cast<GLuint>(random_.range(1, below - 1)));
  }

  // Steps in selection mode into a buffer of random size (overflow included), with names.
  void selection_pass() {
    const GLsizei words = random_.chance(0.3) ? random_.range(1, 24) : random_.range(25, 512);
    selection(words, random_.range(1, 8), false);
  }

  void final_selection() { selection(kFinalSelectWords, 8, true); }

  void selection(GLsizei words, int steps, bool named) {
    std::fill(select_words.begin(), select_words.begin() + words, 0u);
    glSelectBuffer(words, select_words.data());
    glRenderMode(GL_SELECT);
    selecting_ = true;
    int names = 0;
    if (named || random_.chance(0.7)) glInitNames();
    if (named) {
      glPushName(0);
      names = 1;
    }
    for (int k = 0; k < steps; ++k) {
      if (named) {
        glLoadName(static_cast<GLuint>(k + 1));
      } else {
        const int r = random_.below(4);
        if (r == 0 && names < kNameDepth) {
          glPushName(random_.next() & 0xFFFFFFFFu);
          ++names;
        } else if (r == 1 && names > 0) {
          glLoadName(random_.next() & 0xFFFFFFFFu);
        } else if (r == 2 && names > 0) {
          glPopName();
          --names;
        }
      }
      if (random_.chance(0.7)) {
        primitive(kTop);
      } else {
        step(kTop, 0);
      }
    }
    const GLint hits = glRenderMode(GL_RENDER);
    selecting_ = false;
    hits_ += hits < 0 ? -hits : hits;
    hash_.add_int(hits);
    hash_.add(select_words.data(), sizeof(GLuint) * static_cast<size_t>(words));
  }

  // Calls the renderer takes and ignores.
  void ignored_call() {
    switch (random_.below(8)) {
      case 0: glPointSize(random_.uniform(1, 8)); break;
      case 1: glLineWidth(random_.uniform(1, 8)); break;
      case 2: glDepthFunc(random_.pick({GL_LESS, GL_LEQUAL, GL_ALWAYS, GL_GREATER})); break;
      case 3: glDepthMask(static_cast<GLboolean>(random_.below(2))); break;
      case 4:
        enable(random_.pick({GL_BLEND, GL_FOG, GL_ALPHA_TEST, GL_POLYGON_OFFSET_FILL}),
               random_.chance(0.5));
        break;
      case 5: glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST); break;
      case 6: glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); break;
      default: glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR); break;
    }
  }

  void clear() {
    if (selecting_) return;
    hash_buffers();
    glClearColor(random_.uniform(0, 1), random_.uniform(0, 1), random_.uniform(0, 1), 1.0f);
    glClear(random_.pick(
        {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT}));
  }

  void hash_buffers() {
    glFinish();
    hash_.add(picture, sizeof picture);
    const ZBufferSurface* zb = gl_current_context->zb;
    hash_.add(zb->depth,
              sizeof(uint16_t) * static_cast<size_t>(zb->width) * static_cast<size_t>(zb->height));
    for (size_t i = 1; i < kWidth * kHeight && !drew_; ++i) drew_ = picture[i] != picture[0];
  }

  Random random_;
  const int steps_;
  Hash hash_;
  double wild_ = 0.0;
  // The last projection: frustum or orthographic, its near and far planes and the half
  // extents of its near plane.
  bool ortho_ = false;
  float near_ = 1.0f, far_ = 100.0f, half_x_ = 1.0f, half_y_ = 1.0f;
  GLenum mode_ = GL_MODELVIEW;
  int depth_[3] = {0, 0, 0};
  bool selecting_ = false;
  bool list_pushed_ = false;
  std::vector<VertexCall> pool_;
  std::vector<GLuint> textures_;
  bool drew_ = false;
  int64_t hits_ = 0;

 public:
  // The largest texture handle any sequence made, for the next sequence's reset.
  static GLuint largest_texture_;
};

GLuint Sequence::largest_texture_ = 0;

bool parse(const char* text, uint64_t* value) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (end == text || *end != '\0') return false;
  *value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1, count = 2000, steps = 60;
  for (int i = 1; i < argc; i += 2) {
    uint64_t* target = nullptr;
    if (std::strcmp(argv[i], "--seed") == 0) target = &seed;
    if (std::strcmp(argv[i], "--count") == 0) target = &count;
    if (std::strcmp(argv[i], "--steps") == 0) target = &steps;
    if (target == nullptr || i + 1 >= argc || !parse(argv[i + 1], target) ||
        (target != &seed && *target > 1000000)) {
      std::fprintf(stderr, "usage: %s [--seed S] [--count N] [--steps K]\n", argv[0]);
      return 2;
    }
  }
  // Mapping upper memory prints its address, which differs from run to run: to standard error,
  // so that standard output compares line for line.
  std::fflush(stdout);
  const int out = dup(1);
  dup2(2, 1);
  gl_bench_context_on(picture, kWidth, kHeight);
  std::fflush(stdout);
  dup2(out, 1);
  close(out);
  Hash all;
  uint64_t drawn = 0;
  int64_t hits = 0;
  for (uint64_t i = 0; i < count; ++i) {
    Sequence sequence(seed * 0x9E3779B97F4A7C15u + i, static_cast<int>(steps));
    const uint64_t h = sequence.run();
    all.add(&h, sizeof h);
    drawn += sequence.drew() ? 1 : 0;
    hits += sequence.hits();
    std::printf("%llu %016llx\n", static_cast<unsigned long long>(i),
                static_cast<unsigned long long>(h));
  }
  std::printf("seed %llu count %llu steps %llu all %016llx drew %llu hits %lld\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(steps), static_cast<unsigned long long>(all.value()),
              static_cast<unsigned long long>(drawn), static_cast<long long>(hits));
  return 0;
}

// A drawn range of array elements, which the pipeline takes a batch at a time (lighting only the
// vertices a drawn triangle reads the colour of, converting the floats of a batch together and
// making the specular-table lookups of the range together), against the same draws replayed from
// a display list, which takes the elements one by one: random ranges under random state, each
// pass in a fresh context, give the same pictures, depths, hit records, current vertex state
// and specular tables (their keys, stamps and use counter).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/gl/gl_test_support.h"

namespace {

constexpr int32_t kWidth = 48;
constexpr int32_t kHeight = 36;
constexpr int kTextureSize = 16;

// The array data of a case: up to 140 elements with four floats of every attribute and a stride
// of stride floats (4, or more to leave gaps).
struct Arrays {
  int count = 0;
  int stride = 4;
  int vertex_size = 3, color_size = 3, tex_coord_size = 2;
  std::vector<float> positions, normals, colors, tex_coords;
};

// One draw: the state it sets and its range.
struct Draw {
  GLenum mode;
  int first, count;
  bool lighting, two_sided, local_viewer, light1, spot, texture, flat, cull, clockwise, depth_test,
      color_material, normalize;
  GLenum cull_face, front_mode, back_mode;
  int enabled_arrays;  // 2 colours, 4 normals, 8 texture coordinates
  float shininess, angle;
  // Whether the draw keeps the state of the one before (so that vertices cached by that draw
  // hold), and how many vertices of the arrays are given one by one before it (0 to 6).
  bool keep;
  int immediate;
};

struct Case {
  Arrays arrays;
  std::vector<Draw> draws;
  bool select = false;
};

// What a pass leaves behind.
struct Result {
  std::vector<uint16_t> picture, depth;
  std::vector<GLuint> hits;
  GLint hit_count = 0;
  SllVec4 color{}, normal{}, tex_coord{};
  uint32_t color_raster[3] = {};
  int32_t spec_uses = 0, spec_tables = 0;
  std::vector<int32_t> tables;  // key and last use of each, newest first

  bool operator==(const Result& o) const {
    return picture == o.picture && depth == o.depth && hits == o.hits && hit_count == o.hit_count &&
           std::memcmp(&color, &o.color, sizeof color) == 0 &&
           std::memcmp(&normal, &o.normal, sizeof normal) == 0 &&
           std::memcmp(&tex_coord, &o.tex_coord, sizeof tex_coord) == 0 &&
           std::memcmp(color_raster, o.color_raster, sizeof color_raster) == 0 &&
           spec_uses == o.spec_uses && spec_tables == o.spec_tables && tables == o.tables;
  }
};

Case random_case(std::mt19937* random) {
  auto uniform = [random](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(*random);
  };
  auto chance = [random](double p) { return std::bernoulli_distribution(p)(*random); };
  auto pick = [random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*random); };
  Case k;
  Arrays& a = k.arrays;
  a.count = 2 + pick(139);
  a.stride = chance(0.7) ? 4 : 5;
  a.vertex_size = 2 + pick(3);
  a.color_size = 3 + pick(2);
  a.tex_coord_size = 1 + pick(4);
  // A surface of vertices round the view, some beyond its sides and its near and far planes.
  // Elements that repeat an earlier one's position and normal (and at times every attribute),
  // as neighbouring strips of a mesh share a row.
  const bool shared = chance(0.5);
  for (int i = 0; i < a.count * a.stride; i += a.stride) {
    if (shared && i > 0 && chance(0.5)) {
      const int j = pick(i / a.stride) * a.stride;
      const bool all = chance(0.4);
      for (std::vector<float>* v : {&a.positions, &a.normals, &a.colors, &a.tex_coords}) {
        if (all || v == &a.positions || v == &a.normals) {
          for (int f = 0; f < a.stride; ++f) v->push_back((*v)[static_cast<size_t>(j + f)]);
          // At times the same x, y and z at another w.
          if (v == &a.positions && chance(0.2)) (*v)[static_cast<size_t>(i + 3)] = uniform(0.5f, 2);
        } else {
          for (int f = 0; f < a.stride; ++f) v->push_back(f < 4 ? uniform(0, 1) : -7.0f);
        }
      }
      continue;
    }
    const float spread = chance(0.15) ? 2.2f : 1.0f;
    const float x = uniform(-0.9f, 0.9f) * spread, y = uniform(-0.7f, 0.7f) * spread;
    const float z = chance(0.1) ? uniform(-4.0f, -0.2f) : uniform(-2.5f, -0.8f);
    const float w = chance(0.8) ? 1.0f : uniform(0.5f, 2.0f);
    a.positions.insert(a.positions.end(), {x, y, z, w});
    const float scale = chance(0.8) ? 1.0f : uniform(0.2f, 3.0f);
    a.normals.insert(a.normals.end(), {uniform(-1, 1) * scale, uniform(-1, 1) * scale,
                                       uniform(-0.2f, 1) * scale, 0.0f});
    a.colors.insert(a.colors.end(),
                    {uniform(-0.1f, 1.1f), uniform(0, 1), uniform(0, 1), uniform(0, 1)});
    a.tex_coords.insert(a.tex_coords.end(),
                        {uniform(-2, 2), uniform(-2, 2), uniform(-1, 1), uniform(0.5f, 1.5f)});
    for (int gap = 4; gap < a.stride; ++gap) {
      for (std::vector<float>* v : {&a.positions, &a.normals, &a.colors, &a.tex_coords}) {
        v->push_back(-7.0f);
      }
    }
  }
  const GLenum modes[] = {GL_TRIANGLES,    GL_TRIANGLE_STRIP, GL_TRIANGLES,  GL_TRIANGLE_STRIP,
                          GL_TRIANGLE_FAN, GL_QUADS,          GL_QUAD_STRIP, GL_POLYGON,
                          GL_POINTS,       GL_LINES,          GL_LINE_LOOP,  GL_LINE_STRIP};
  const GLenum polygon_modes[] = {GL_FILL, GL_FILL, GL_FILL, GL_LINE, GL_POINT};
  const GLenum cull_faces[] = {GL_BACK, GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
  // Shininess from more values than there are tables, so that tables are refilled in turn.
  const float shininess[] = {0, 3, 10, 10.1f, 24, 40, 64, 90, 128, 7, 17};
  k.select = chance(0.15);
  const int draws = 1 + pick(4);
  for (int d = 0; d < draws; ++d) {
    Draw w{};
    w.mode = modes[pick(12)];
    w.first = pick(a.count - 1);
    w.count = 1 + pick(a.count - w.first);
    w.lighting = chance(0.8);
    w.two_sided = chance(0.2);
    w.local_viewer = chance(0.2);
    w.light1 = chance(0.3);
    w.spot = chance(0.5);
    w.texture = chance(0.35);
    w.flat = chance(0.2);
    w.cull = chance(0.6);
    w.clockwise = chance(0.3);
    w.depth_test = chance(0.85);
    w.color_material = chance(0.15);
    w.normalize = chance(0.2);
    w.cull_face = cull_faces[pick(4)];
    w.front_mode = polygon_modes[pick(5)];
    w.back_mode = chance(0.7) ? w.front_mode : polygon_modes[pick(5)];
    w.enabled_arrays = (chance(0.6) ? 2 : 0) | (chance(0.85) ? 4 : 0) | (chance(0.6) ? 8 : 0);
    w.shininess = shininess[pick(11)];
    w.angle = uniform(0, 360);
    if (d > 0 && chance(0.5)) {
      const Draw& before = k.draws.back();
      const GLenum mode = w.mode;
      const int first = w.first, count = w.count;
      w = before;
      w.mode = mode;
      w.first = first;
      w.count = count;
      w.keep = true;
    }
    w.immediate = chance(0.2) ? pick(7) : 0;
    k.draws.push_back(w);
  }
  return k;
}

void on(GLenum capability, bool enabled) { enabled ? glEnable(capability) : glDisable(capability); }

void array_on(GLenum array, bool enabled) {
  enabled ? glEnableClientState(array) : glDisableClientState(array);
}

// The state every pass starts from: a perspective view, two lights, a texture.
void set_up(const Case& k, std::vector<GLuint>* hits) {
  glMatrixMode(GL_PROJECTION);
  glFrustum(-0.6, 0.6, -0.45, 0.45, 0.5, 3.0);
  glMatrixMode(GL_MODELVIEW);
  const GLfloat direction[4] = {0.3f, 0.5f, 1.0f, 0.0f};
  const GLfloat grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, direction);
  glLightfv(GL_LIGHT0, GL_SPECULAR, grey);
  glEnable(GL_LIGHT0);
  const GLfloat position[4] = {0.4f, -0.2f, -0.5f, 1.0f};
  const GLfloat red[4] = {0.9f, 0.3f, 0.2f, 1.0f};
  glLightfv(GL_LIGHT1, GL_POSITION, position);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, red);
  glLightfv(GL_LIGHT1, GL_SPECULAR, red);
  glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.3f);
  const GLfloat specular[4] = {0.7f, 0.8f, 0.9f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  std::vector<uint8_t> texels(kTextureSize * kTextureSize * 3);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 71 % 253);
  glBindTexture(GL_TEXTURE_2D, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, kTextureSize, kTextureSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
               texels.data());
  const Arrays& a = k.arrays;
  const auto stride = static_cast<GLsizei>(a.stride * sizeof(float));
  glVertexPointer(a.vertex_size, GL_FLOAT, stride, a.positions.data());
  glNormalPointer(GL_FLOAT, stride, a.normals.data());
  glColorPointer(a.color_size, GL_FLOAT, stride, a.colors.data());
  glTexCoordPointer(a.tex_coord_size, GL_FLOAT, stride, a.tex_coords.data());
  glEnableClientState(GL_VERTEX_ARRAY);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (k.select) {
    glSelectBuffer(static_cast<GLsizei>(hits->size()), hits->data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(3);
  }
}

void apply(const Draw& w) {
  on(GL_LIGHTING, w.lighting);
  on(GL_LIGHT1, w.light1);
  glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, w.spot ? 50.0f : 180.0f);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, w.two_sided);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, w.local_viewer);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, w.shininess);
  on(GL_TEXTURE_2D, w.texture);
  glShadeModel(w.flat ? GL_FLAT : GL_SMOOTH);
  on(GL_CULL_FACE, w.cull);
  glCullFace(w.cull_face);
  glFrontFace(w.clockwise ? GL_CW : GL_CCW);
  on(GL_DEPTH_TEST, w.depth_test);
  on(GL_COLOR_MATERIAL, w.color_material);
  on(GL_NORMALIZE, w.normalize);
  glPolygonMode(GL_FRONT, w.front_mode);
  glPolygonMode(GL_BACK, w.back_mode);
  array_on(GL_COLOR_ARRAY, (w.enabled_arrays & 2) != 0);
  array_on(GL_NORMAL_ARRAY, (w.enabled_arrays & 4) != 0);
  array_on(GL_TEXTURE_COORD_ARRAY, (w.enabled_arrays & 8) != 0);
  glLoadIdentity();
  glRotatef(w.angle, 0.2f, 0.3f, 1.0f);
}

// The case drawn in a fresh context, each range by glDrawArrays itself or replayed from a list.
Result run(const Case& k, bool listed) {
  Result r;
  std::vector<uint16_t> frame(kWidth * kHeight, 0x5A5A);
  uint16_t* buffers[1] = {frame.data()};
  RenderTarget* target = glCreateRenderTarget(kWidth, kHeight, buffers, 1);
  EXPECT_NE(target, nullptr);
  if (target == nullptr) return r;
  glMakeRenderTargetCurrent(target, 0);
  r.hits.assign(2048, 0xABCD);
  set_up(k, &r.hits);
  for (const Draw& w : k.draws) {
    if (!w.keep) apply(w);
    if (w.immediate > 0) {
      // Given one by one in both passes: the vertex cache's memory changes hands.
      const Arrays& a = k.arrays;
      glBegin(GL_TRIANGLES);
      for (int i = 0; i < w.immediate; ++i) {
        const auto e = static_cast<size_t>((w.first + i) % a.count * a.stride);
        glNormal3fv(&a.normals[e]);
        glVertex3fv(&a.positions[e]);
      }
      glEnd();
    }
    gl_test::draw_arrays(listed, w.mode, w.first, w.count);
  }
  if (k.select) r.hit_count = glRenderMode(GL_RENDER);
  const GLContext* c = gl_current_context;
  r.picture = frame;
  r.depth.assign(c->zb->depth, c->zb->depth + kWidth * kHeight);
  r.color = c->cur_color;
  r.normal = c->cur_normal;
  r.tex_coord = c->cur_tex_coord;
  std::memcpy(r.color_raster, c->cur_color_raster, sizeof r.color_raster);
  r.spec_uses = c->spec_use_counter;
  r.spec_tables = c->spec_table_count;
  for (const GLSpecularTable* t = c->spec_tables; t != nullptr; t = t->next) {
    r.tables.push_back(t->shininess_key);
    r.tables.push_back(t->last_use);
  }
  glDeleteRenderTarget(target);
  return r;
}

using GLVertexBatch = gl_test::UpperMemoryTest;

TEST_F(GLVertexBatch, RandomRangesDrawWhatTheirElementsDrawOneByOne) {
  std::mt19937 random(20240531);
  int drawn = 0, looked_up = 0;
  for (int n = 0; n < 400; ++n) {
    const Case k = random_case(&random);
    const Result one_by_one = run(k, true);
    const Result batched = run(k, false);
    ASSERT_TRUE(batched == one_by_one) << "case " << n;
    drawn += one_by_one.picture != std::vector<uint16_t>(kWidth * kHeight, 0x5A5A) ||
             one_by_one.hit_count != 0;
    looked_up += one_by_one.spec_uses > 0;
  }
  // The comparisons mean something: most cases drew, and most looked specular tables up.
  EXPECT_GT(drawn, 200);
  EXPECT_GT(looked_up, 250);
}

}  // namespace

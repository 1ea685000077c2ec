// Client arrays: the pointer and enable ops, what an element applies for every combination of
// enabled arrays, sizes and their defaults, strides, the rasteriser colour, colour material,
// display lists reading the arrays of the moment, odd float values, and a drawn range of
// elements (which the pipeline takes a batch at a time) against the same elements one by one.
#include "gl/gl_arrays.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/gl/gl_test_support.h"

namespace {

using GLArrays = gl_test::ContextTest;

bool same(const SllVec4& a, const SllVec4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

SllVec4 vec(float x, float y, float z, float w) {
  return glVec4Make(sllFromFloat(x), sllFromFloat(y), sllFromFloat(z), sllFromFloat(w));
}

// A vertex op built for the position.
bool vertex_op_of(const GLParam* op, const SllVec4& position) {
  return op[0].op == kOpVertex && op[1].f == position.x && op[2].f == position.y &&
         op[3].f == position.z && op[4].f == position.w;
}

// The current vertex state an element can change.
struct Current {
  SllVec4 color, normal, tex_coord;
  uint32_t raster[3];

  explicit Current(const GLContext* c)
      : color(c->cur_color),
        normal(c->cur_normal),
        tex_coord(c->cur_tex_coord),
        raster{c->cur_color_raster[0], c->cur_color_raster[1], c->cur_color_raster[2]} {}
};

// glArrayElement as drawing code issues it, inside a primitive.
void element(GLint i) {
  glBegin(GL_POINTS);
  glArrayElement(i);
  glEnd();
}

TEST_F(GLArrays, PointerOpsStoreSizeStrideAndPointer) {
  const float data[16] = {};
  glVertexPointer(3, GL_FLOAT, 32, data);
  EXPECT_EQ(c->vertex_size, 3);
  EXPECT_EQ(c->vertex_stride, 32);
  EXPECT_EQ(c->vertex_ptr, data);
  glColorPointer(4, GL_FLOAT, 16, data + 2);
  EXPECT_EQ(c->color_size, 4);
  EXPECT_EQ(c->color_stride, 16);
  EXPECT_EQ(c->color_ptr, data + 2);
  glNormalPointer(GL_FLOAT, 24, data + 4);
  EXPECT_EQ(c->normal_stride, 24);
  EXPECT_EQ(c->normal_ptr, data + 4);
  glTexCoordPointer(2, GL_FLOAT, 0, data + 6);
  EXPECT_EQ(c->tex_coord_size, 2);
  EXPECT_EQ(c->tex_coord_stride, 0);
  EXPECT_EQ(c->tex_coord_ptr, data + 6);
  // A colour array of another type leaves the colour array as it was.
  glColorPointer(3, GL_UNSIGNED_BYTE, 3, data + 8);
  EXPECT_EQ(c->color_ptr, data + 2);
  EXPECT_EQ(c->color_size, 4);
}

TEST_F(GLArrays, DisablingClearsExactlyItsBit) {
  const GLenum arrays[4] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY,
                            GL_TEXTURE_COORD_ARRAY};
  EXPECT_EQ(c->client_state_bits, 0);
  for (GLenum a : arrays) glEnableClientState(a);
  EXPECT_EQ(c->client_state_bits, 15);
  for (int k = 0; k < 4; ++k) {
    glDisableClientState(arrays[k]);
    EXPECT_EQ(c->client_state_bits, 15 & ~((2 << k) - 1)) << k;
  }
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  EXPECT_EQ(c->client_state_bits, 4);
  glDisableClientState(GL_COLOR_ARRAY);
  EXPECT_EQ(c->client_state_bits, 4);
}

// Every combination of the four arrays, on element 1 of packed arrays of the largest sizes.
TEST_F(GLArrays, AnElementAppliesExactlyTheEnabledArrays) {
  const float positions[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const float colors[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.25f, 0.75f, 0.125f};
  const float normals[6] = {0, 0, 1, -0.5f, 0.5f, 2};
  const float coords[8] = {0, 0, 0, 0, 0.5f, 0.25f, 3, -2};
  glVertexPointer(4, GL_FLOAT, 0, positions);
  glColorPointer(4, GL_FLOAT, 0, colors);
  glNormalPointer(GL_FLOAT, 0, normals);
  glTexCoordPointer(4, GL_FLOAT, 0, coords);
  const Current defaults(c);
  for (int32_t bits = 0; bits < 16; ++bits) {
    c->cur_color = defaults.color;
    c->cur_normal = defaults.normal;
    c->cur_tex_coord = defaults.tex_coord;
    std::memcpy(c->cur_color_raster, defaults.raster, sizeof defaults.raster);
    c->client_state_bits = bits;

    GLParam vertex[kElementVertexCells] = {};
    const int built = glReadArrayElement(c, 1, vertex);
    const bool on = (bits & 1) != 0;
    EXPECT_EQ(built, on ? 1 : 0) << bits;
    // Without positions nothing at all is taken.
    const bool color = on && (bits & 2), normal = on && (bits & 4), tex = on && (bits & 8);
    EXPECT_TRUE(same(c->cur_color, color ? vec(0.5f, 0.25f, 0.75f, 0.125f) : defaults.color))
        << bits;
    EXPECT_EQ(c->cur_color_raster[0], color ? 32768u : defaults.raster[0]) << bits;
    EXPECT_EQ(c->cur_color_raster[1], color ? 16640u : defaults.raster[1]) << bits;
    EXPECT_EQ(c->cur_color_raster[2], color ? 48640u : defaults.raster[2]) << bits;
    EXPECT_TRUE(same(c->cur_normal, normal ? vec(-0.5f, 0.5f, 2, 0) : defaults.normal)) << bits;
    EXPECT_TRUE(same(c->cur_tex_coord, tex ? vec(0.5f, 0.25f, 3, -2) : defaults.tex_coord)) << bits;
    if (on) {
      EXPECT_TRUE(vertex_op_of(vertex, vec(5, 6, 7, 8))) << bits;
    }
    // The element op itself applies the same (its vertex goes to the vertex op).
    const Current read(c);
    c->cur_color = defaults.color;
    c->cur_normal = defaults.normal;
    c->cur_tex_coord = defaults.tex_coord;
    std::memcpy(c->cur_color_raster, defaults.raster, sizeof defaults.raster);
    element(1);
    EXPECT_TRUE(same(c->cur_color, read.color)) << bits;
    EXPECT_TRUE(same(c->cur_normal, read.normal)) << bits;
    EXPECT_TRUE(same(c->cur_tex_coord, read.tex_coord)) << bits;
    EXPECT_EQ(std::memcmp(c->cur_color_raster, read.raster, sizeof read.raster), 0) << bits;
  }
}

TEST_F(GLArrays, SmallerSizesTakeTheDefaults) {
  const float data[12] = {0.5f, 0.25f, 0.75f, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  const struct {
    int32_t size;
    SllVec4 position, tex_coord;
  } cases[] = {
      {2, vec(0.5f, 0.25f, 0, 1), vec(0.5f, 0.25f, 0, 1)},
      {3, vec(0.5f, 0.25f, 0.75f, 1), vec(0.5f, 0.25f, 0.75f, 1)},
      {4, vec(0.5f, 0.25f, 0.75f, 9), vec(0.5f, 0.25f, 0.75f, 9)},
  };
  for (const auto& k : cases) {
    glVertexPointer(k.size, GL_FLOAT, 0, data);
    glTexCoordPointer(k.size, GL_FLOAT, 0, data);
    glColorPointer(k.size < 3 ? 3 : k.size, GL_FLOAT, 0, data);
    GLParam vertex[kElementVertexCells];
    ASSERT_EQ(glReadArrayElement(c, 0, vertex), 1);
    EXPECT_TRUE(vertex_op_of(vertex, k.position)) << k.size;
    EXPECT_TRUE(same(c->cur_tex_coord, k.tex_coord)) << k.size;
    EXPECT_TRUE(same(c->cur_color, vec(0.5f, 0.25f, 0.75f, k.size > 3 ? 9.0f : 1.0f))) << k.size;
  }
}

TEST_F(GLArrays, TextureCoordinatesOfOneComponentReadOneFloatAnElement) {
  // Exactly one float an element on the heap (the sanitizers and valgrind see any read past the
  // last), through the element op and through a drawn range: t is 0, r 0 and q 1.
  const std::vector<float> positions = {0, 0, 0.5f, 0, 0, 0.5f};
  const std::vector<float> s = {0.25f, 0.5f, 0.75f};
  glVertexPointer(2, GL_FLOAT, 0, positions.data());
  glTexCoordPointer(1, GL_FLOAT, 0, s.data());
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnable(GL_TEXTURE_2D);
  element(0);
  EXPECT_TRUE(same(c->cur_tex_coord, vec(0.25f, 0, 0, 1)));
  element(2);
  EXPECT_TRUE(same(c->cur_tex_coord, vec(0.75f, 0, 0, 1)));
  for (bool listed : {false, true}) {
    glTexCoord2f(9, 9);
    gl_test::draw_arrays(listed, GL_TRIANGLES, 0, 3);
    EXPECT_TRUE(same(c->cur_tex_coord, vec(0.75f, 0, 0, 1))) << listed;
  }
}

TEST_F(GLArrays, StridesStepThroughRecords) {
  // Records of 8 floats (32 bytes): position x, y, then other data; a packed normal array;
  // colours every 5 floats (20 bytes, keeping nothing aligned to 16).
  std::vector<float> records(8 * 4), normals(3 * 4), colors(5 * 4);
  for (int i = 0; i < 4; ++i) {
    records[8 * i] = 10.0f + i;
    records[8 * i + 1] = 20.0f + i;
    for (int k = 2; k < 8; ++k) records[8 * i + k] = -1.0f;
    for (int k = 0; k < 3; ++k) normals[3 * i + k] = i + k * 0.25f;
    for (int k = 0; k < 5; ++k) colors[5 * i + k] = k < 3 ? 0.125f * (i + k) : -7.0f;
  }
  glVertexPointer(2, GL_FLOAT, 32, records.data());
  glNormalPointer(GL_FLOAT, 0, normals.data());
  glColorPointer(3, GL_FLOAT, 20, colors.data());
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  for (int i = 0; i < 4; ++i) {
    GLParam vertex[kElementVertexCells];
    ASSERT_EQ(glReadArrayElement(c, i, vertex), 1);
    EXPECT_TRUE(vertex_op_of(vertex, vec(10.0f + i, 20.0f + i, 0, 1))) << i;
    EXPECT_TRUE(same(c->cur_normal, vec(i, i + 0.25f, i + 0.5f, 0))) << i;
    EXPECT_TRUE(same(c->cur_color, vec(0.125f * i, 0.125f * (i + 1), 0.125f * (i + 2), 1))) << i;
  }
}

TEST_F(GLArrays, RasterColorComesFromTheFloatsAndSaturates) {
  const float nan = std::nanf("");
  const struct {
    float value;
    uint32_t red, green;
  } cases[] = {
      {-0.5f, 0, 0},          {0.0f, 1024, 512},       {1.0f, 64512, 65024},
      {1.5f, 0xFFFF, 0xFFFF}, {1e30f, 0xFFFF, 0xFFFF}, {nan, 0, 0},
  };
  const float position[2] = {};
  glVertexPointer(2, GL_FLOAT, 0, position);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  for (const auto& k : cases) {
    const float color[4] = {k.value, k.value, k.value, k.value};
    glColorPointer(4, GL_FLOAT, 0, color);
    element(0);
    EXPECT_EQ(c->cur_color_raster[0], k.red) << k.value;
    EXPECT_EQ(c->cur_color_raster[1], k.green) << k.value;
    EXPECT_EQ(c->cur_color_raster[2], k.red) << k.value;
    // The sll colour keeps the value itself (negative included, NaN as 0, huge saturated).
    EXPECT_EQ(c->cur_color.x, sllFromFloat(k.value)) << k.value;
    EXPECT_EQ(c->cur_color.w, sllFromFloat(k.value)) << k.value;
  }
}

TEST_F(GLArrays, ColorMaterialTakesTheElementColor) {
  const float position[2] = {};
  const float color[4] = {0.5f, 0.25f, 0.75f, 0.5f};
  glVertexPointer(2, GL_FLOAT, 0, position);
  glColorPointer(4, GL_FLOAT, 0, color);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  const GLMaterialState defaults = c->materials[0];
  element(0);
  EXPECT_TRUE(same(c->materials[0].diffuse, defaults.diffuse));

  glEnable(GL_COLOR_MATERIAL);
  element(0);
  for (const GLMaterialState& m : c->materials) {
    EXPECT_TRUE(same(m.ambient, vec(0.5f, 0.25f, 0.75f, 0.5f)));
    EXPECT_TRUE(same(m.diffuse, vec(0.5f, 0.25f, 0.75f, 0.5f)));
    EXPECT_TRUE(same(m.emission, defaults.emission));
  }
  glColorMaterial(GL_FRONT, GL_EMISSION);
  const float other[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  glColorPointer(4, GL_FLOAT, 0, other);
  element(0);
  EXPECT_TRUE(same(c->materials[0].emission, vec(1, 0, 0, 1)));
  EXPECT_TRUE(same(c->materials[1].emission, defaults.emission));
}

TEST_F(GLArrays, AListedElementReadsTheArraysOfTheCall) {
  float color[3] = {0.25f, 0.25f, 0.25f};
  const float position[2] = {};
  glVertexPointer(2, GL_FLOAT, 0, position);
  glColorPointer(3, GL_FLOAT, 0, color);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glNewList(2, GL_COMPILE_AND_EXECUTE);
  element(0);
  glEndList();
  EXPECT_EQ(c->cur_color.x, SLL_ONE / 4);
  // The list holds the element op alone: what it applied was not recorded with it.
  const GLParam* cells = c->list_table[2]->first_block->cells;
  EXPECT_EQ(cells[0].op, kOpBegin);
  EXPECT_EQ(cells[2].op, kOpArrayElement);
  EXPECT_EQ(cells[3].i, 0);
  EXPECT_EQ(cells[4].op, kOpEnd);
  EXPECT_EQ(cells[5].op, kOpEndList);

  color[0] = 0.75f;
  glCallList(2);
  EXPECT_EQ(c->cur_color.x, sllFromFloat(0.75f));
  EXPECT_EQ(c->cur_color_raster[0], 48640u);
}

// What drawing left: the picture, the depth buffer, the select buffer and the current state.
struct Drawn {
  std::vector<uint16_t> picture, depth;
  std::vector<GLuint> hits;
  GLint hit_count = 0;
  SllVec4 color, normal, tex_coord;

  bool operator==(const Drawn& o) const {
    return picture == o.picture && depth == o.depth && hits == o.hits && hit_count == o.hit_count &&
           same(color, o.color) && same(normal, o.normal) && same(tex_coord, o.tex_coord);
  }
};

class GLArrayRange : public GLArrays {
 protected:
  // A band of kCount vertices zigzagging across the view and out beyond its edges and its near
  // and far planes, with colours, normals and texture coordinates of their own.
  static constexpr int kCount = 38;

  void SetUp() override {
    GLArrays::SetUp();
    for (int i = 0; i < kCount; ++i) {
      const float t = static_cast<float>(i) / (kCount - 1);
      const float x = -1.4f + 2.8f * t, y = (i % 2 == 0 ? -0.9f : 0.8f) + 0.3f * std::sin(7.0f * t);
      const float z = -2.0f + 1.9f * std::cos(5.0f * t);
      positions.insert(positions.end(), {x, y, z});
      normals.insert(normals.end(), {std::sin(3.0f * t), std::cos(3.0f * t), 0.5f});
      colors.insert(colors.end(), {t, 1.0f - t, 0.5f + 0.4f * std::sin(9.0f * t), 1.0f});
      tex_coords.insert(tex_coords.end(), {3.0f * t, 1.0f - 2.0f * t});
    }
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glColorPointer(4, GL_FLOAT, 0, colors.data());
    glTexCoordPointer(2, GL_FLOAT, 0, tex_coords.data());
    for (GLenum a : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
      glEnableClientState(a);
    }
    glMatrixMode(GL_PROJECTION);
    glFrustum(-0.6, 0.6, -0.45, 0.45, 0.5, 3.0);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.0f, 0.0f, -0.6f);
    const GLfloat light[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_LIGHT0);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
    const GLfloat specular[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glEnable(GL_DEPTH_TEST);
    std::vector<uint8_t> texels(64 * 64 * 3);
    for (size_t k = 0; k < texels.size(); ++k) texels[k] = static_cast<uint8_t>(k * 37 % 251);
    glBindTexture(GL_TEXTURE_2D, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  }

  // Draws elements 1 to kCount - 1 as the mode, at once (as an application's glDrawArrays runs)
  // or through a display list (which issues one element op after the other).
  Drawn draw(GLenum mode, bool listed, bool select) {
    std::fill(frame.begin(), frame.end(), 0x1234);
    glClear(GL_DEPTH_BUFFER_BIT);
    Drawn d;
    d.hits.assign(512, 0xABCD);
    if (select) {
      glSelectBuffer(static_cast<GLsizei>(d.hits.size()), d.hits.data());
      glRenderMode(GL_SELECT);
      glInitNames();
      glPushName(7);
    }
    gl_test::draw_arrays(listed, mode, 1, kCount - 1);
    if (select) d.hit_count = glRenderMode(GL_RENDER);
    d.picture = frame;
    d.depth.assign(c->zb->depth, c->zb->depth + kWidth * kHeight);
    d.color = c->cur_color;
    d.normal = c->cur_normal;
    d.tex_coord = c->cur_tex_coord;
    return d;
  }

  std::vector<float> positions, normals, colors, tex_coords;
};

TEST_F(GLArrayRange, DrawsWhatItsElementsDrawOneByOne) {
  const GLenum modes[] = {GL_POINTS,     GL_LINES,          GL_LINE_LOOP,    GL_LINE_STRIP,
                          GL_TRIANGLES,  GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,
                          GL_QUAD_STRIP, GL_POLYGON};
  struct State {
    const char* name;
    bool lighting, texture, colors, color_material, flat, lines, select;
  };
  const State states[] = {
      {"unlit colours", false, false, true, false, false, false, false},
      {"unlit current colour", false, false, false, false, false, false, false},
      {"lit", true, false, false, false, false, false, false},
      {"lit textured", true, true, true, false, false, false, false},
      {"colour material", true, false, true, true, false, false, false},
      {"flat lines", false, false, true, false, true, true, false},
      {"selection", true, false, true, false, false, false, true},
  };
  for (const State& s : states) {
    s.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    s.texture ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    s.colors ? glEnableClientState(GL_COLOR_ARRAY) : glDisableClientState(GL_COLOR_ARRAY);
    s.color_material ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
    glShadeModel(s.flat ? GL_FLAT : GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, s.lines ? GL_LINE : GL_FILL);
    for (GLenum mode : modes) {
      glColor4f(0.9f, 0.2f, 0.4f, 1.0f);
      glNormal3f(0.0f, 0.0f, 1.0f);
      const Drawn listed = draw(mode, true, s.select);
      glColor4f(0.9f, 0.2f, 0.4f, 1.0f);
      glNormal3f(0.0f, 0.0f, 1.0f);
      const Drawn direct = draw(mode, false, s.select);
      EXPECT_TRUE(direct == listed) << s.name << ", mode " << mode;
      // Something was drawn (or hit), so that the comparison means something.
      const bool drawn = std::any_of(listed.picture.begin(), listed.picture.end(),
                                     [](uint16_t p) { return p != 0x1234; });
      EXPECT_TRUE(s.select ? listed.hit_count > 0 : drawn) << s.name << ", mode " << mode;
    }
  }
}

TEST_F(GLArrayRange, AColorArrayOfTwoComponentsIsReadToItsThirdFloat) {
  // A colour array of size 2 whose last element's blue, the float after its two components,
  // is the picture's first two pixels: the red triangle over the whole view overwrites them
  // before the second triangle reads it.
  std::vector<uint16_t> buffer(24 + kWidth * kHeight);
  uint16_t* picture = buffer.data() + 24;
  uint16_t* buffers[1] = {picture};
  RenderTarget* second = glCreateRenderTarget(kWidth, kHeight, buffers, 1);
  ASSERT_NE(second, nullptr);
  glMakeRenderTargetCurrent(second, 0);
  const float triangles[18] = {-3,    -3,    0, 3,    -3,    0, 0, 3,    0,
                               -0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0};
  glVertexPointer(3, GL_FLOAT, 0, triangles);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  auto draw = [&](bool listed) {
    // Red for the first triangle, green for the second; each blue is the next element's red.
    const float colors[12] = {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1};
    std::memcpy(buffer.data(), colors, sizeof colors);
    std::fill(picture, picture + kWidth * kHeight, 0x1234);
    const float blue = 1.0f;
    std::memcpy(picture, &blue, sizeof blue);
    glColorPointer(2, GL_FLOAT, 0, buffer.data());
    glClear(GL_DEPTH_BUFFER_BIT);
    gl_test::draw_arrays(listed, GL_TRIANGLES, 0, 6);
    return std::vector<uint16_t>(picture, picture + kWidth * kHeight);
  };
  const std::vector<uint16_t> listed = draw(true);
  EXPECT_EQ(draw(false), listed);
  glDeleteRenderTarget(second);
}

// Every field of the vertex buffer's first four slots, as bytes (padding left out).
std::vector<uint8_t> slot_fields(const GLContext* c) {
  std::vector<uint8_t> bytes;
  auto add = [&](const auto& field) {
    const auto* p = reinterpret_cast<const uint8_t*>(&field);
    bytes.insert(bytes.end(), p, p + sizeof field);
  };
  for (int s = 0; s < 4; ++s) {
    const GLPipelineVertex& v = c->vertices[s];
    add(v.edge_flag);
    add(v.normal);
    add(v.object_pos);
    add(v.tex_coord);
    add(v.color);
    add(v.eye_pos);
    add(v.clip_pos);
    add(v.outcode);
    const RasterPoint& r = v.raster;
    for (const int32_t* f : {&r.x, &r.y, &r.z, &r.r, &r.g, &r.b}) add(*f);
    add(r.s);
    add(r.t);
    add(r.sz);
    add(r.tz);
  }
  return bytes;
}

TEST_F(GLArrayRange, LeavesTheSlotsAsItsElementsOneByOne) {
  // A drawn range leaves in the vertex buffer's slots what its elements given one by one leave
  // there, the fields the pipeline did not write under the range's state included: a primitive
  // after it reads them once it switches texturing or lighting on between its vertices.
  const GLenum modes[] = {GL_POINTS,       GL_LINES,     GL_LINE_LOOP,
                          GL_LINE_STRIP,   GL_TRIANGLES, GL_TRIANGLE_STRIP,
                          GL_TRIANGLE_FAN, GL_QUADS,     GL_QUAD_STRIP};
  struct State {
    const char* name;
    bool lighting, texture;
  };
  const State states[] = {{"unlit", false, false},
                          {"lit", true, false},
                          {"unlit textured", false, true},
                          {"lit textured", true, true}};
  // The follow-up: two vertices under the range's state, then texturing on for the third, in
  // the view's middle (triangles) or spread over it (points and lines read no texture).
  auto follow_up = [&](GLenum mode) {
    glBegin(mode == GL_POINTS || mode == GL_LINES || mode == GL_LINE_LOOP || mode == GL_LINE_STRIP
                ? GL_TRIANGLES
                : mode);
    glVertex3f(-0.5f, -0.5f, -1.0f);
    glVertex3f(0.5f, -0.5f, -1.0f);
    glEnable(GL_TEXTURE_2D);
    glTexCoord2f(0.3f, 0.7f);
    glVertex3f(0.0f, 0.5f, -1.0f);
    glVertex3f(0.5f, 0.5f, -1.0f);
    glEnd();
  };
  for (const State& s : states) {
    for (GLenum mode : modes) {
      std::vector<uint8_t> slots[2];
      std::vector<uint16_t> after[2];
      for (int listed = 0; listed < 2; ++listed) {
        s.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        s.texture ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        glColor4f(0.9f, 0.2f, 0.4f, 1.0f);
        glNormal3f(0.0f, 0.0f, 1.0f);
        // The slots as an earlier primitive may have left them.
        for (int k = 0; k < 4; ++k) {
          std::memset(&c->vertices[k], 0x35 + 16 * k, sizeof(GLPipelineVertex));
        }
        draw(mode, listed != 0, false);
        slots[listed] = slot_fields(c);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        follow_up(mode);
        after[listed] = frame;
      }
      EXPECT_TRUE(slots[0] == slots[1]) << s.name << ", mode " << mode;
      EXPECT_TRUE(after[0] == after[1]) << s.name << ", mode " << mode;
    }
  }
}

TEST_F(GLArrayRange, ElementsInThePictureAreReadAfterTheTrianglesBeforeThem) {
  // Two triangles whose positions lie in the picture's last rows: the first covers the whole
  // view and so overwrites the second one's positions before they are read.
  // A red triangle, then a blue one.
  const float red_blue[18] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  glColorPointer(3, GL_FLOAT, 0, red_blue);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float triangles[18] = {-3,    -3,    0, 3,    -3,    0, 0, 3,    0,
                               -0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0};
  auto draw = [&](bool listed) {
    std::fill(frame.begin(), frame.end(), 0);
    uint16_t* data = frame.data() + kWidth * (kHeight - 2);
    std::memcpy(data, triangles, sizeof triangles);
    glVertexPointer(3, GL_FLOAT, 0, data);
    glClear(GL_DEPTH_BUFFER_BIT);
    gl_test::draw_arrays(listed, GL_TRIANGLES, 0, 6);
    return frame;
  };
  const std::vector<uint16_t> listed = draw(true);
  EXPECT_EQ(draw(false), listed);
  // The blue triangle was read from red pixels, which put it far outside: all is red.
  EXPECT_EQ(listed, std::vector<uint16_t>(frame.size(), 0xF800));
}

}  // namespace

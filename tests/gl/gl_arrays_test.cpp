// Client arrays: the pointer and enable ops, what an element applies for every combination of
// enabled arrays, sizes and their defaults, strides, the rasteriser colour, colour material,
// display lists reading the arrays of the moment, and odd float values.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gl/gl_arrays.h"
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
  const float colours[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.25f, 0.75f, 0.125f};
  const float normals[6] = {0, 0, 1, -0.5f, 0.5f, 2};
  const float coords[8] = {0, 0, 0, 0, 0.5f, 0.25f, 3, -2};
  glVertexPointer(4, GL_FLOAT, 0, positions);
  glColorPointer(4, GL_FLOAT, 0, colours);
  glNormalPointer(GL_FLOAT, 0, normals);
  glTexCoordPointer(4, GL_FLOAT, 0, coords);
  const Current defaults(c);
  for (int32_t bits = 0; bits < 16; ++bits) {
    c->cur_color = defaults.color;
    c->cur_normal = defaults.normal;
    c->cur_tex_coord = defaults.tex_coord;
    std::memcpy(c->cur_color_raster, defaults.raster, sizeof defaults.raster);
    c->client_state_bits = bits;

    GLParam vertex[GL_ELEMENT_VERTEX_CELLS] = {};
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
    GLParam vertex[GL_ELEMENT_VERTEX_CELLS];
    ASSERT_EQ(glReadArrayElement(c, 0, vertex), 1);
    EXPECT_TRUE(vertex_op_of(vertex, k.position)) << k.size;
    EXPECT_TRUE(same(c->cur_tex_coord, k.tex_coord)) << k.size;
    EXPECT_TRUE(same(c->cur_color, vec(0.5f, 0.25f, 0.75f, k.size > 3 ? 9.0f : 1.0f))) << k.size;
  }
}

TEST_F(GLArrays, StridesStepThroughRecords) {
  // Records of 8 floats (32 bytes): position x, y, then other data; a packed normal array;
  // colours every 5 floats (20 bytes, keeping nothing aligned to 16).
  std::vector<float> records(8 * 4), normals(3 * 4), colours(5 * 4);
  for (int i = 0; i < 4; ++i) {
    records[8 * i] = 10.0f + i;
    records[8 * i + 1] = 20.0f + i;
    for (int k = 2; k < 8; ++k) records[8 * i + k] = -1.0f;
    for (int k = 0; k < 3; ++k) normals[3 * i + k] = i + k * 0.25f;
    for (int k = 0; k < 5; ++k) colours[5 * i + k] = k < 3 ? 0.125f * (i + k) : -7.0f;
  }
  glVertexPointer(2, GL_FLOAT, 32, records.data());
  glNormalPointer(GL_FLOAT, 0, normals.data());
  glColorPointer(3, GL_FLOAT, 20, colours.data());
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  for (int i = 0; i < 4; ++i) {
    GLParam vertex[GL_ELEMENT_VERTEX_CELLS];
    ASSERT_EQ(glReadArrayElement(c, i, vertex), 1);
    EXPECT_TRUE(vertex_op_of(vertex, vec(10.0f + i, 20.0f + i, 0, 1))) << i;
    EXPECT_TRUE(same(c->cur_normal, vec(i, i + 0.25f, i + 0.5f, 0))) << i;
    EXPECT_TRUE(same(c->cur_color, vec(0.125f * i, 0.125f * (i + 1), 0.125f * (i + 2), 1))) << i;
  }
}

TEST_F(GLArrays, RasterColourComesFromTheFloatsAndSaturates) {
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
    const float colour[4] = {k.value, k.value, k.value, k.value};
    glColorPointer(4, GL_FLOAT, 0, colour);
    element(0);
    EXPECT_EQ(c->cur_color_raster[0], k.red) << k.value;
    EXPECT_EQ(c->cur_color_raster[1], k.green) << k.value;
    EXPECT_EQ(c->cur_color_raster[2], k.red) << k.value;
    // The sll colour keeps the value itself (negative included, NaN as 0, huge saturated).
    EXPECT_EQ(c->cur_color.x, sllFromFloat(k.value)) << k.value;
    EXPECT_EQ(c->cur_color.w, sllFromFloat(k.value)) << k.value;
  }
}

TEST_F(GLArrays, ColourMaterialTakesTheElementColour) {
  const float position[2] = {};
  const float colour[4] = {0.5f, 0.25f, 0.75f, 0.5f};
  glVertexPointer(2, GL_FLOAT, 0, position);
  glColorPointer(4, GL_FLOAT, 0, colour);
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
  float colour[3] = {0.25f, 0.25f, 0.25f};
  const float position[2] = {};
  glVertexPointer(2, GL_FLOAT, 0, position);
  glColorPointer(3, GL_FLOAT, 0, colour);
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

  colour[0] = 0.75f;
  glCallList(2);
  EXPECT_EQ(c->cur_color.x, sllFromFloat(0.75f));
  EXPECT_EQ(c->cur_color_raster[0], 48640u);
}

}  // namespace

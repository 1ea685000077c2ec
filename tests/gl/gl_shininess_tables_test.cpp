// The specular power tables: their entries, finding a table by key without refilling it, the
// eight-table cache with its least-recently-used replacement, the memory they take, and
// shading when upper memory has no room for a table.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gl/gl_lighting.h"
#include "gl/gl_vertex.h"
#include "gl/sll_power.h"
#include "tests/gl/gl_test_support.h"
#include "tests/support/captured_output.h"

namespace {

using GLSpecular = gl_test::ContextTest;

long double value_of(sll a) { return std::ldexp(static_cast<long double>(a), -32); }
sll raw_of(long double v) { return static_cast<sll>(std::ldexp(v, 32)); }

// The keys of the cached tables, newest first.
std::vector<int32_t> keys(const GLContext* c) {
  std::vector<int32_t> k;
  for (const GLSpecularTable* t = c->spec_tables; t != nullptr; t = t->next) {
    k.push_back(t->shininess_key);
  }
  return k;
}

TEST_F(GLSpecular, EntriesArePowersOfTheSteps) {
  const long double step = std::ldexp(static_cast<long double>(0x3FFFFF), -32);
  for (const long double shininess : {1.0L, 10.0L, 37.5L, 128.0L}) {
    const GLSpecularTable* t =
        glGetSpecularTable(c, static_cast<int32_t>(shininess * 8), raw_of(shininess));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->values[0], 0) << shininess;
    for (int i = 1; i <= SPECULAR_TABLE_SIZE; ++i) {
      ASSERT_NEAR(value_of(t->values[i]), std::pow(i * step, shininess),
                  std::ldexp(8 + 4 * shininess, -32))
          << shininess << " entry " << i;
    }
    // Entry 1024 lies a hair below 1.
    EXPECT_LT(t->values[SPECULAR_TABLE_SIZE], SLL_ONE);
  }
  const GLSpecularTable* flat = glGetSpecularTable(c, 0, 0);
  for (int i = 0; i <= SPECULAR_TABLE_SIZE; ++i) ASSERT_EQ(flat->values[i], SLL_ONE) << i;
}

TEST_F(GLSpecular, AKeyFindsItsTableWithoutRefilling) {
  // Shininess 10.05 and 10.1 share key 80: the second use finds the first's entries.
  GLSpecularTable* first = glGetSpecularTable(c, 80, raw_of(10.05L));
  const sll entry = first->values[512];
  GLSpecularTable* second = glGetSpecularTable(c, 80, raw_of(10.1L));
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->values[512], entry);
  EXPECT_EQ(c->spec_table_count, 1);
  // Shininess 10 has key 79 and its own table.
  EXPECT_NE(glGetSpecularTable(c, 79, raw_of(10.0L)), first);
  EXPECT_EQ(keys(c), (std::vector<int32_t>{79, 80}));
  EXPECT_EQ(c->spec_use_counter, 3);
}

TEST_F(GLSpecular, ANinthKeyRefillsTheTableUsedLongestAgo) {
  std::vector<GLSpecularTable*> tables;
  for (int32_t key = 1; key <= 8; ++key) {
    tables.push_back(glGetSpecularTable(c, key, sllFromInt(key)));
  }
  EXPECT_EQ(c->spec_table_count, 8);
  EXPECT_EQ(keys(c), (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 2, 1}));
  const int64_t blocks = gl_test::blocks_in_use();

  // Key 1 was used first: key 9 takes its table, refilled for its own shininess.
  GLSpecularTable* ninth = glGetSpecularTable(c, 9, sllFromInt(9));
  EXPECT_EQ(ninth, tables[0]);
  EXPECT_EQ(ninth->shininess_key, 9);
  EXPECT_EQ(ninth->values[1024], sllPow(1024 * sllInverse(sllFromInt(1024)), sllFromInt(9)));
  // Using key 2 again makes key 3 the oldest.
  EXPECT_EQ(glGetSpecularTable(c, 2, sllFromInt(2)), tables[1]);
  EXPECT_EQ(glGetSpecularTable(c, 10, sllFromInt(10)), tables[2]);
  EXPECT_EQ(glGetSpecularTable(c, 11, sllFromInt(11)), tables[3]);
  // The list keeps its order of creation; no table was added or freed.
  EXPECT_EQ(keys(c), (std::vector<int32_t>{8, 7, 6, 5, 11, 10, 2, 9}));
  EXPECT_EQ(c->spec_table_count, 8);
  EXPECT_EQ(gl_test::blocks_in_use(), blocks);
}

TEST_F(GLSpecular, EveryLookupOfAShadingStampsItsTable) {
  for (int32_t key = 1; key <= 8; ++key) glGetSpecularTable(c, key, sllFromInt(key));
  ASSERT_EQ(c->spec_use_counter, 8);
  // Three lights each look the table of key 1 up for the vertex: three stamps.
  for (GLenum light : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2}) glEnable(light);
  glMaterialf(GL_FRONT, GL_SHININESS, 0.15f);
  ASSERT_EQ(c->materials[0].shininess_key, 1);
  GLPipelineVertex v = {};
  v.normal = glVec3Make(0, 0, SLL_ONE);
  glShadeVertex(c, &v);
  EXPECT_EQ(c->spec_use_counter, 11);
  EXPECT_EQ(c->spec_tables->next->next->next->next->next->next->next->last_use, 10);
  // So key 2's table is now the one used longest ago, and a ninth key takes it.
  EXPECT_EQ(glGetSpecularTable(c, 9, sllFromInt(9))->shininess_key, 9);
  EXPECT_EQ(keys(c), (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 9, 1}));
}

TEST_F(GLSpecular, TablesTakeNineBlocksEachAndGoWithTheContext) {
  const int64_t blocks = gl_test::blocks_in_use();
  glGetSpecularTable(c, 1, SLL_ONE);
  EXPECT_EQ(gl_test::blocks_in_use() - blocks, 9);
  glGetSpecularTable(c, 2, SLL_TWO);
  EXPECT_EQ(gl_test::blocks_in_use() - blocks, 18);
  glDeleteRenderTarget(target);
  target = nullptr;
  EXPECT_EQ(gl_test::block_table(), before);
}

// Without room for a table, the one used longest ago takes the key; without any table, the
// powers are computed per lookup and the colour is the same.
TEST_F(GLSpecular, FullMemoryNeverLosesTheSpecularTerm) {
  glEnable(GL_LIGHT0);
  const float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 20.0f);
  GLPipelineVertex v = {};
  const double r = 25 * M_PI / 180;
  v.normal = glVec3Make(raw_of(std::sin(r)), 0, raw_of(std::cos(r)));
  GLPipelineVertex with_table = v;
  glShadeVertex(c, &with_table);
  ASSERT_EQ(c->spec_table_count, 1);
  GLSpecularTable* table = c->spec_tables;

  std::vector<void*> taken = gl_test::leave_free_blocks(0);
  glMaterialf(GL_FRONT, GL_SHININESS, 30.0f);
  GLPipelineVertex refilled = v;
  capture_stdout();
  glShadeVertex(c, &refilled);
  captured_stdout();
  EXPECT_EQ(c->spec_table_count, 1);
  EXPECT_EQ(table->shininess_key, 239);
  EXPECT_LT(refilled.color.x, with_table.color.x);

  // A context that never got a table.
  for (void* p : taken) UpperFree(p);
  glDeleteRenderTarget(target);
  gl_test::TargetPicture picture(8, 8, 0);
  target = picture.open_target();
  ASSERT_NE(target, nullptr);
  c = gl_current_context;
  glEnable(GL_LIGHT0);
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 30.0f);
  taken = gl_test::leave_free_blocks(0);
  GLPipelineVertex computed = v;
  capture_stdout();
  glShadeVertex(c, &computed);
  captured_stdout();
  EXPECT_EQ(c->spec_tables, nullptr);
  EXPECT_EQ(computed.color.x, refilled.color.x);
  for (void* p : taken) UpperFree(p);
  glDeleteRenderTarget(target);
  target = nullptr;
}

}  // namespace

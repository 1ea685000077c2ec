// The public entry points as ops: the cells each call issues (colour with its rasteriser
// components, the default components of the short forms, the one-value forms, truncated and
// narrowed arguments, glDrawArrays' op run), and the argument checks that end the process.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gl/gl_assert.h"
#include "tests/gl/gl_test_support.h"

namespace {

using gl_test::OpCells;
using gl_test::recorded_ops;

using GLEntryPoints = gl_test::ContextTest;

// The one op the body issues.
OpCells one_op(const std::function<void()>& body) {
  // Records every op the body issues and expects exactly one. On an empty record it returns a
  // one-cell OpCells rather than indexing ops[0] of an empty vector.
  const std::vector<OpCells> ops = recorded_ops(body);
  EXPECT_EQ(ops.size(), 1u);
  return ops.empty() ? OpCells(1) : ops[0];
}

// Converts to the sll cells' scale by multiplying by 2^32, truncating toward zero: 0.5 gives
// 2147483648 and -0.75 gives -3221225472. Every value compared through it here is exact in binary,
// so no rounding enters.
sll fixed(double v) { return static_cast<sll>(v * 4294967296.0); }

TEST_F(GLEntryPoints, ColorCarriesTheValuesAndTheRasteriserComponents) {
  // NaN in blue must give rasteriser 0, like the negative inputs in the same case.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float r, g, b;
    uint32_t raster[3];
  } cases[] = {
      {1.0f, 1.0f, 1.0f, {64512, 65024, 64512}},
      {0.0f, 0.0f, 0.0f, {1024, 512, 1024}},
      {0.5f, 0.25f, 0.75f, {32768, 16640, 48640}},
      // Negative results give 0; results past 0xFFFF stay there instead of wrapping.
      {-1.0f, -0.2f, nan, {0, 0, 0}},
      {1.5f, 1.02f, 1.04f, {0xFFFF, 0xFFFF, 0xFFFF}},
  };
  // Cell layout checked per case: [0] op number, [1] red and [3] blue as sllFromFloat, [4] alpha
  // 0.5, and [5..7] the rasteriser words.
  for (const Case& k : cases) {
    const OpCells op = one_op([&] { glColor4f(k.r, k.g, k.b, 0.5f); });
    ASSERT_EQ(op.size(), 8u);
    EXPECT_EQ(op[0].op, kOpColor);
    EXPECT_EQ(op[1].f, sllFromFloat(k.r));
    EXPECT_EQ(op[3].f, sllFromFloat(k.b));
    EXPECT_EQ(op[4].f, fixed(0.5));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(op[5 + i].ui, k.raster[i]) << k.r << " " << i;
  }
  // The three-component and array forms.
  const float v[4] = {0.25f, 0.5f, 0.75f, 0.125f};
  // The three-component forms fill alpha with SLL_ONE. glColor4fv takes the array's fourth value,
  // 0.125, instead.
  const OpCells three = one_op([&] { glColor3fv(v); });
  EXPECT_EQ(three[3].f, fixed(0.75));
  EXPECT_EQ(three[4].f, SLL_ONE);
  EXPECT_EQ(one_op([&] { glColor4fv(v); })[4].f, fixed(0.125));
  EXPECT_EQ(one_op([] { glColor3f(0, 0, 1); })[4].f, SLL_ONE);
}

// The short forms must fill the missing vertex z with 0 and w with 1. For texture coordinates,
// they fill t and r with 0 and q with 1. Integer forms are checked against the same fixed() values
// as the float forms.
TEST_F(GLEntryPoints, ShortFormsFillTheMissingComponents) {
  const float f[4] = {2.5f, -3.0f, 4.0f, 0.5f};
  const GLint n[4] = {7, -8, 9, 2};
  struct Case {
    std::function<void()> call;
    int32_t op;
    double expected[4];
  } cases[] = {
      {[] { glVertex2f(2.5f, -3.0f); }, kOpVertex, {2.5, -3, 0, 1}},
      {[] { glVertex3f(2.5f, -3.0f, 4.0f); }, kOpVertex, {2.5, -3, 4, 1}},
      {[] { glVertex4f(2.5f, -3.0f, 4.0f, 0.5f); }, kOpVertex, {2.5, -3, 4, 0.5}},
      {[&] { glVertex2fv(f); }, kOpVertex, {2.5, -3, 0, 1}},
      {[&] { glVertex3fv(f); }, kOpVertex, {2.5, -3, 4, 1}},
      {[&] { glVertex4fv(f); }, kOpVertex, {2.5, -3, 4, 0.5}},
      {[] { glVertex2i(7, -8); }, kOpVertex, {7, -8, 0, 1}},
      {[] { glVertex3i(7, -8, 9); }, kOpVertex, {7, -8, 9, 1}},
      {[] { glVertex4i(7, -8, 9, 2); }, kOpVertex, {7, -8, 9, 2}},
      {[&] { glVertex2iv(n); }, kOpVertex, {7, -8, 0, 1}},
      {[&] { glVertex3iv(n); }, kOpVertex, {7, -8, 9, 1}},
      {[&] { glVertex4iv(n); }, kOpVertex, {7, -8, 9, 2}},
      {[] { glTexCoord1f(2.5f); }, kOpTexCoord, {2.5, 0, 0, 1}},
      {[] { glTexCoord2f(2.5f, -3.0f); }, kOpTexCoord, {2.5, -3, 0, 1}},
      {[] { glTexCoord3f(2.5f, -3.0f, 4.0f); }, kOpTexCoord, {2.5, -3, 4, 1}},
      {[] { glTexCoord4f(2.5f, -3.0f, 4.0f, 0.5f); }, kOpTexCoord, {2.5, -3, 4, 0.5}},
      {[&] { glTexCoord1fv(f); }, kOpTexCoord, {2.5, 0, 0, 1}},
      {[&] { glTexCoord2fv(f); }, kOpTexCoord, {2.5, -3, 0, 1}},
      {[&] { glTexCoord3fv(f); }, kOpTexCoord, {2.5, -3, 4, 1}},
      {[&] { glTexCoord4fv(f); }, kOpTexCoord, {2.5, -3, 4, 0.5}},
  };
  // Cells 1..4 of each op hold the four components; the op number in cell 0 tells vertex from
  // texture coordinate.
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    const OpCells op = one_op(cases[k].call);
    ASSERT_EQ(op[0].op, cases[k].op) << k;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(op[1 + i].f, fixed(cases[k].expected[i])) << k << " " << i;
    }
  }
  // glNormal3fv reads f[0..2], so the z cell (3) holds 4.
  const OpCells normal = one_op([&] { glNormal3fv(f); });
  EXPECT_EQ(normal[0].op, kOpNormal);
  EXPECT_EQ(normal[3].f, fixed(4));
}

// A count of 0 or below gives only the Begin/End pair. Otherwise there is one kOpArrayElement per
// index between them; first 2 with count 3 gives five ops with indices 2, 3 and 4.
TEST_F(GLEntryPoints, DrawArraysIssuesOneElementPerIndex) {
  auto ops = recorded_ops([] { glDrawArrays(GL_TRIANGLES, 5, 0); });
  EXPECT_EQ(gl_test::op_numbers(ops), (std::vector<int32_t>{kOpBegin, kOpEnd}));
  // The Begin op carries the primitive mode in cell 1.
  EXPECT_EQ(ops[0][1].ui, static_cast<uint32_t>(GL_TRIANGLES));
  EXPECT_EQ(gl_test::op_numbers(recorded_ops([] { glDrawArrays(GL_LINES, 0, -4); })),
            (std::vector<int32_t>{kOpBegin, kOpEnd}));
  ops = recorded_ops([] { glDrawArrays(GL_LINES, 2, 3); });
  ASSERT_EQ(ops.size(), 5u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ops[1 + k][0].op, kOpArrayElement);
    EXPECT_EQ(ops[1 + k][1].i, 2 + k);
  }
  // Indices stop at the largest integer.
  ops = recorded_ops([] { glDrawArrays(GL_POINTS, INT32_MAX - 1, 5); });
  EXPECT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[2][1].i, INT32_MAX);
}

// Material ops hold the face in cell 1, the parameter in cell 2 and four value cells from 3 on. A
// one-value parameter fills cell 3 and leaves cells 4..6 zero.
TEST_F(GLEntryPoints, OneValueFormsPadWithZeros) {
  // A shininess reads only the value given (an over-read would show under the sanitizers).
  const float shininess = 12.0f;
  OpCells op = one_op([&] { glMaterialfv(GL_FRONT, GL_SHININESS, &shininess); });
  EXPECT_EQ(op[1].ui, static_cast<uint32_t>(GL_FRONT));
  EXPECT_EQ(op[2].ui, static_cast<uint32_t>(GL_SHININESS));
  EXPECT_EQ(op[3].f, fixed(12));
  for (int i = 4; i < 7; ++i) EXPECT_EQ(op[i].f, 0);
  const float diffuse[4] = {0.5f, 0.25f, 1.0f, 0.75f};
  // A four-value parameter fills all value cells; the fourth, 0.75, lands in cell 6.
  op = one_op([&] { glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse); });
  EXPECT_EQ(op[6].f, fixed(0.75));
  // glMaterialf takes any face.
  op = one_op([] { glMaterialf(0x1234, GL_SHININESS, 3.0f); });
  EXPECT_EQ(op[1].ui, 0x1234u);
  EXPECT_EQ(op[3].f, fixed(3));
  // Light ops keep the light number in cell 1 and the single value in cell 3, with cells 4..6
  // zero.
  op = one_op([] { glLightf(GL_LIGHT0 + 2, GL_SPOT_CUTOFF, 45.0f); });
  EXPECT_EQ(op[0].op, kOpLight);
  EXPECT_EQ(op[1].ui, GL_LIGHT0 + 2u);
  EXPECT_EQ(op[3].f, fixed(45));
  for (int i = 4; i < 7; ++i) EXPECT_EQ(op[i].f, 0);
  // Light model ops start their values at cell 2. The integer 3 is stored as sllFromInt(3) and
  // cells 3..5 stay zero.
  op = one_op([] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 3); });
  EXPECT_EQ(op[0].op, kOpLightModel);
  EXPECT_EQ(op[2].f, sllFromInt(3));
  for (int i = 3; i < 6; ++i) EXPECT_EQ(op[i].f, 0);
  EXPECT_EQ(one_op([] { glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f); })[2].f, SLL_ONE);
}

// Float arguments to these integer-valued parameters land in cell 3 as int32, truncated toward
// zero (2.9 gives 2, -2.9 gives -2). Out-of-range values go to INT32_MAX or INT32_MIN, and NaN
// gives 0.
TEST_F(GLEntryPoints, IntegerValuesAreTruncatedAndDoublesNarrowed) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    int32_t cell;
  } cases[] = {{2.9f, 2}, {-2.9f, -2}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}, {nan, 0}};
  for (const Case& k : cases) {
    // Both glTexEnvf and glTexParameterf are checked with the same cell rules; cells 4..7 must be
    // zero.
    for (bool env : {true, false}) {
      const OpCells op = one_op([&] {
        if (env) {
          glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, k.value);
        } else {
          glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, k.value);
        }
      });
      EXPECT_EQ(op[0].op, env ? kOpTexEnv : kOpTexParameter);
      EXPECT_EQ(op[3].i, k.cell) << k.value;
      for (int i = 4; i < 8; ++i) EXPECT_EQ(op[i].f, 0);
    }
  }
  // Doubles beyond the float range become the largest float, then the largest sll.
  const OpCells ortho = one_op([] { glOrtho(-0.75, 1e300, -1e300, 2.0, 0.1, 100.0); });
  EXPECT_EQ(ortho[1].f, fixed(-0.75));
  EXPECT_EQ(ortho[2].f, INT64_MAX);
  EXPECT_EQ(ortho[3].f, INT64_MIN);
  EXPECT_EQ(ortho[5].f, sllFromFloat(0.1f));  // single precision, as every float argument
  // glFrustum keeps the same argument order, so bottom sits in cell 3. glClearDepth carries its
  // value in cell 1.
  EXPECT_EQ(one_op([] { glFrustum(-1, 1, -0.75, 0.75, 1, 100); })[3].f, fixed(-0.75));
  EXPECT_EQ(one_op([] { glClearDepth(0.5); })[1].f, fixed(0.5));
}

// GL_CW is stored as 1 and GL_CCW as 0. Each client-state array has one bit: enabling carries the
// bit, and disabling carries its complement (for the colour array, ~2 is -3).
TEST_F(GLEntryPoints, ArrayAndWindingCells) {
  EXPECT_EQ(one_op([] { glFrontFace(GL_CW); })[1].i, 1);
  EXPECT_EQ(one_op([] { glFrontFace(GL_CCW); })[1].i, 0);
  const struct {
    GLenum array;
    int32_t bit;
  } arrays[] = {
      {GL_VERTEX_ARRAY, 1}, {GL_COLOR_ARRAY, 2}, {GL_NORMAL_ARRAY, 4}, {GL_TEXTURE_COORD_ARRAY, 8}};
  for (const auto& a : arrays) {
    const OpCells on = one_op([&] { glEnableClientState(a.array); });
    EXPECT_EQ(on[0].op, kOpEnableClientState);
    EXPECT_EQ(on[1].i, a.bit);
    const OpCells off = one_op([&] { glDisableClientState(a.array); });
    EXPECT_EQ(off[0].op, kOpDisableClientState);
    EXPECT_EQ(off[1].i, ~a.bit);
  }
  const float data[8] = {};
  // Vertex pointer ops hold size, stride and pointer in cells 1..3. Normal pointer ops hold stride
  // and pointer in cells 1..2 because they have no size.
  OpCells op = one_op([&] { glVertexPointer(3, GL_FLOAT, 32, data); });
  EXPECT_EQ(op[1].i, 3);
  EXPECT_EQ(op[2].i, 32);
  EXPECT_EQ(op[3].p, data);
  op = one_op([&] { glNormalPointer(GL_FLOAT, 12, data); });
  EXPECT_EQ(op[1].i, 12);
  EXPECT_EQ(op[2].p, data);
  // The colour pointer keeps the address given, here two floats into the array.
  op = one_op([&] { glColorPointer(4, GL_FLOAT, 16, data + 2); });
  EXPECT_EQ(op[3].p, data + 2);
  // A colour array of another type is dropped.
  EXPECT_TRUE(recorded_ops([&] { glColorPointer(4, GL_UNSIGNED_BYTE, 4, data); }).empty());
}

// Each case runs its call twice. The first run uses an exact-size heap array, so any over-read
// shows under the sanitizers. The second uses a 20-slot array: the first count values are followed
// by marks, and no op cell may carry a mark.
TEST_F(GLEntryPoints, ArrayFormsReadAsManyValuesAsOpenGLGivesTheParameter) {
  // Each call is given an array of exactly its count on the heap (the sanitizers and valgrind
  // see any read past it), and once more the same values followed by a mark, which no cell of
  // its op may hold.
  constexpr float kMark = 1000.5f;
  constexpr GLint kIntMark = 1001;
  struct Case {
    const char* name;
    int count;
    std::function<void(const GLfloat*, const GLint*)> call;
  };
  auto light = [](GLenum pname) {
    return [pname](const GLfloat* v, const GLint*) { glLightfv(GL_LIGHT0 + 1, pname, v); };
  };
  auto material = [](GLenum pname) {
    return [pname](const GLfloat* v, const GLint*) { glMaterialfv(GL_BACK, pname, v); };
  };
  auto model = [](GLenum pname) {
    return [pname](const GLfloat* v, const GLint*) { glLightModelfv(pname, v); };
  };
  // clang-format off
  const Case cases[] = {
      {"light ambient", 4, light(GL_AMBIENT)},
      {"light diffuse", 4, light(GL_DIFFUSE)},
      {"light specular", 4, light(GL_SPECULAR)},
      {"light position", 4, light(GL_POSITION)},
      {"spot direction", 3, light(GL_SPOT_DIRECTION)},
      {"spot exponent", 1, light(GL_SPOT_EXPONENT)},
      {"spot cut-off", 1, light(GL_SPOT_CUTOFF)},
      {"constant attenuation", 1, light(GL_CONSTANT_ATTENUATION)},
      {"linear attenuation", 1, light(GL_LINEAR_ATTENUATION)},
      {"quadratic attenuation", 1, light(GL_QUADRATIC_ATTENUATION)},
      {"material ambient", 4, material(GL_AMBIENT)},
      {"material diffuse", 4, material(GL_DIFFUSE)},
      {"material specular", 4, material(GL_SPECULAR)},
      {"material emission", 4, material(GL_EMISSION)},
      {"material ambient and diffuse", 4, material(GL_AMBIENT_AND_DIFFUSE)},
      {"shininess", 1, material(GL_SHININESS)},
      {"colour indexes", 3, material(GL_COLOR_INDEXES)},
      {"model ambient", 4, model(GL_LIGHT_MODEL_AMBIENT)},
      {"local viewer", 1, model(GL_LIGHT_MODEL_LOCAL_VIEWER)},
      {"two-sided", 1, model(GL_LIGHT_MODEL_TWO_SIDE)},
      {"fog colour", 4, [](const GLfloat* v, const GLint*) { glFogfv(GL_FOG_COLOR, v); }},
      {"fog density", 1, [](const GLfloat* v, const GLint*) { glFogfv(GL_FOG_DENSITY, v); }},
      {"fog mode", 1, [](const GLfloat*, const GLint* n) { glFogiv(GL_FOG_MODE, n); }},
      {"colour 3", 3, [](const GLfloat* v, const GLint*) { glColor3fv(v); }},
      {"colour 4", 4, [](const GLfloat* v, const GLint*) { glColor4fv(v); }},
      {"texture coordinates 1", 1, [](const GLfloat* v, const GLint*) { glTexCoord1fv(v); }},
      {"texture coordinates 2", 2, [](const GLfloat* v, const GLint*) { glTexCoord2fv(v); }},
      {"texture coordinates 3", 3, [](const GLfloat* v, const GLint*) { glTexCoord3fv(v); }},
      {"texture coordinates 4", 4, [](const GLfloat* v, const GLint*) { glTexCoord4fv(v); }},
      {"normal", 3, [](const GLfloat* v, const GLint*) { glNormal3fv(v); }},
      {"vertex 2", 2, [](const GLfloat* v, const GLint*) { glVertex2fv(v); }},
      {"vertex 3", 3, [](const GLfloat* v, const GLint*) { glVertex3fv(v); }},
      {"vertex 4", 4, [](const GLfloat* v, const GLint*) { glVertex4fv(v); }},
      {"integer vertex 2", 2, [](const GLfloat*, const GLint* n) { glVertex2iv(n); }},
      {"integer vertex 3", 3, [](const GLfloat*, const GLint* n) { glVertex3iv(n); }},
      {"integer vertex 4", 4, [](const GLfloat*, const GLint* n) { glVertex4iv(n); }},
      {"load matrix", 16, [](const GLfloat* v, const GLint*) { glLoadMatrixf(v); }},
      {"multiply matrix", 16, [](const GLfloat* v, const GLint*) { glMultMatrixf(v); }},
  };
  // clang-format on
  for (const Case& k : cases) {
    // 20 slots cover the largest count, 16 for the matrices, plus 4 marks. Values are 0.125·(i+1):
    // count 3 gives 0.125, 0.25 and 0.375, followed by 1000.5 marks.
    std::vector<GLfloat> exact(static_cast<size_t>(k.count)), marked(16 + 4, kMark);
    std::vector<GLint> exact_ints(static_cast<size_t>(k.count)), marked_ints(16 + 4, kIntMark);
    for (int i = 0; i < k.count; ++i) {
      exact[i] = marked[i] = 0.125f * static_cast<float>(i + 1);
      exact_ints[i] = marked_ints[i] = i + 1;
    }
    // The ops of the exact run are discarded; the run is only there for the memory checkers.
    recorded_ops([&] { k.call(exact.data(), exact_ints.data()); });
    for (const OpCells& op : recorded_ops([&] { k.call(marked.data(), marked_ints.data()); })) {
      for (size_t i = 1; i < op.size(); ++i) {
        // A mark may show up either as a float argument or as an integer argument widened by
        // sllFromInt, so both encodings are ruled out.
        EXPECT_NE(op[i].f, sllFromFloat(kMark)) << k.name << ", cell " << i;
        EXPECT_NE(op[i].f, sllFromInt(kIntMark)) << k.name << ", cell " << i;
      }
    }
  }
}

// Each query writes into an exact-size heap array, for the memory checkers, and into an array with
// 8 marks after the count. Every slot below the count must be overwritten and every slot at or
// after it must still hold the mark.
TEST_F(GLEntryPoints, QueriesWriteAsManyValuesAsOpenGLGivesTheParameter) {
  // Into an array of exactly the count on the heap, and into one with marks after the count,
  // which must stay.
  constexpr float kMark = -7777.0f;
  const struct {
    GLenum pname;
    int count;
    bool integer;
  } cases[] = {{GL_MODELVIEW_MATRIX, 16, false},
               {GL_PROJECTION_MATRIX, 16, false},
               {GL_TEXTURE_MATRIX, 16, false},
               {GL_POINT_SIZE, 1, false},
               {GL_LINE_WIDTH, 1, false},
               {GL_POINT_SIZE_RANGE, 2, false},
               {GL_LINE_WIDTH_RANGE, 2, false},
               {GL_VIEWPORT, 4, true},
               {GL_MAX_LIGHTS, 1, true},
               {GL_MAX_TEXTURE_SIZE, 1, true},
               {GL_MAX_MODELVIEW_STACK_DEPTH, 1, true},
               {GL_MAX_PROJECTION_STACK_DEPTH, 1, true},
               {GL_MAX_TEXTURE_STACK_DEPTH, 1, true}};
  // The viewport is set first so GL_VIEWPORT has four values of its own to return.
  glViewport(1, 2, 30, 20);
  for (const auto& k : cases) {
    const auto n = static_cast<size_t>(k.count);
    if (k.integer) {
      std::vector<GLint> exact(n), marked(n + 8, static_cast<GLint>(kMark));
      glGetIntegerv(k.pname, exact.data());
      glGetIntegerv(k.pname, marked.data());
      for (size_t i = 0; i < marked.size(); ++i) {
        // The integer mark is -7777, the float mark cast to GLint.
        EXPECT_EQ(marked[i] == static_cast<GLint>(kMark), i >= n) << k.pname << " " << i;
      }
    } else {
      std::vector<GLfloat> exact(n), marked(n + 8, kMark);
      glGetFloatv(k.pname, exact.data());
      glGetFloatv(k.pname, marked.data());
      for (size_t i = 0; i < marked.size(); ++i) {
        EXPECT_EQ(marked[i] == kMark, i >= n) << k.pname << " " << i;
      }
    }
  }
}

// Each call must fail an argument check, in a child process. The child must end by SIGABRT with
// stderr equal to the assertion message built from the check's expression text, source constant,
// position and function signature. These expectations must move with the checks in the sources.
TEST_F(GLEntryPoints, ArgumentChecksEndTheProcess) {
  const float v[4] = {};
  struct Case {
    std::function<void()> call;
    const char* expression;
    const char* file;
    int line;
    const char* function;
  } cases[] = {
      {[&] { glMaterialfv(GL_LIGHT0, GL_DIFFUSE, v); },
       "mode == GL_FRONT || mode == GL_BACK || mode==GL_FRONT_AND_BACK", kSourceApi, 396,
       "void glMaterialfv(int, int, const float*)"},
      {[] { glPolygonMode(GL_LINE, GL_LINE); },
       "face == GL_BACK || face == GL_FRONT || face == GL_FRONT_AND_BACK", kSourceApi, 189,
       "void glPolygonMode(int, int)"},
      {[] { glPolygonMode(GL_FRONT, GL_FRONT); },
       "mode == GL_POINT || mode == GL_LINE || mode==GL_FILL", kSourceApi, 190,
       "void glPolygonMode(int, int)"},
      {[] { glFrontFace(GL_FRONT); }, "mode == GL_CCW || mode == GL_CW", kSourceApi, 173,
       "void glFrontFace(int)"},
      {[] { glCullFace(GL_CW); },
       "mode == GL_BACK || mode == GL_FRONT || mode == GL_FRONT_AND_BACK", kSourceApi, 161,
       "void glCullFace(int)"},
      {[] { glShadeModel(GL_FILL); }, "mode == GL_FLAT || mode == GL_SMOOTH", kSourceApi, 149,
       "void glShadeModel(int)"},
      {[&] { glVertexPointer(3, GL_INT, 0, v); }, "type == GL_FLOAT", kSourceArrays, 166,
       "void glVertexPointer(GLint, GLenum, GLsizei, const GLvoid*)"},
      {[&] { glNormalPointer(GL_DOUBLE, 0, v); }, "type == GL_FLOAT", kSourceArrays, 203,
       "void glNormalPointer(GLenum, GLsizei, const GLvoid*)"},
      {[&] { glTexCoordPointer(2, GL_SHORT, 0, v); }, "type == GL_FLOAT", kSourceArrays, 220,
       "void glTexCoordPointer(GLint, GLenum, GLsizei, const GLvoid*)"},
      {[] { glEnableClientState(GL_INDEX_ARRAY); }, "0", kSourceArrays, 118,
       "void glEnableClientState(GLenum)"},
      {[] { glDisableClientState(GL_EDGE_FLAG_ARRAY); }, "0", kSourceArrays, 150,
       "void glDisableClientState(GLenum)"},
  };
  for (const Case& k : cases) {
    // Runs the call in a child so that the abort ends only the child; the test process collects
    // its exit status and error output.
    const gl_test::ChildEnd end = gl_test::run_in_child(k.call);
    // exited is false when the child ended by a signal rather than a normal exit.
    EXPECT_FALSE(end.exited) << k.function;
    EXPECT_EQ(end.status, SIGABRT) << k.function;
    EXPECT_EQ(end.error_output,
              gl_test::assertion_message(k.expression, k.file, k.line, k.function));
  }
}

}  // namespace

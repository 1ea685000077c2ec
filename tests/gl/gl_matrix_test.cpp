// Matrix ops read back through glGetFloatv and the stack tops: load, multiply and their order,
// translate, scale, rotations (single-axis, general, 180 degrees, long and vanishing axes),
// ortho and frustum with their figures, the stacks' depths and the checks that end the process.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gl/gl_assert.h"
#include "tests/gl/gl_test_support.h"

namespace {

using GLMatrices = gl_test::ContextTest;

// A matrix given by rows, as glGetFloatv's column order.
std::vector<float> columns_of(const std::vector<double>& rows) {
  // Row r, column col of the rows goes to out[4 col + r]: rows[3], the x translation, lands at
  // out[12].
  std::vector<float> out(16);
  for (int r = 0; r < 4; ++r) {
    for (int col = 0; col < 4; ++col) out[4 * col + r] = static_cast<float>(rows[4 * r + col]);
  }
  return out;
}

std::vector<float> read(GLenum name) {
  // Filled with -99 first, so any element glGetFloatv leaves unwritten shows as a mismatch.
  std::vector<float> m(16, -99.0f);
  glGetFloatv(name, m.data());
  return m;
}

void expect_near(const std::vector<float>& actual, const std::vector<float>& expected,
                 double tolerance, const std::string& what) {
  // ASSERT_EQ returns from this helper only; the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t k = 0; k < actual.size(); ++k) {
    EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " element " << k;
  }
}

TEST_F(GLMatrices, TranslateAndScaleComposeInIssueOrder) {
  // In column order the translation sits in elements 12 to 14.
  glTranslatef(1, 2, 3);
  EXPECT_EQ(read(GL_MODELVIEW_MATRIX),
            (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
  // The scale issued last applies to the vertex first: the translation stays.
  glScalef(2, 3, 4);
  EXPECT_EQ(read(GL_MODELVIEW_MATRIX),
            (std::vector<float>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}));
  glLoadIdentity();
  // Scaling first, the translation issued after it is scaled: (1, 2, 3) times (2, 3, 4) gives (2,
  // 6, 12).
  glScalef(2, 3, 4);
  glTranslatef(1, 2, 3);
  EXPECT_EQ(read(GL_MODELVIEW_MATRIX),
            (std::vector<float>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}));
}

TEST_F(GLMatrices, LoadAndMultiplyTakeColumnOrder) {
  std::vector<float> values(16);
  for (int k = 0; k < 16; ++k) values[k] = static_cast<float>(k);
  glLoadMatrixf(values.data());
  for (int r = 0; r < 4; ++r) {
    for (int col = 0; col < 4; ++col) {
      // Loading takes column order: element k goes to m[k % 4][k / 4], so m[r][col] holds 4 col +
      // r.
      EXPECT_EQ(c->matrix_stack_ptr[0]->m[r][col], sllFromInt(4 * col + r));
    }
  }
  EXPECT_EQ(read(GL_MODELVIEW_MATRIX), values);

  // T x A: a translation loaded, then a scale multiplied, keeps the translation column.
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  // The projection stack is changed here so the reads after it can show the modelview and texture
  // stacks untouched.
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(translate);
  // The multiply puts the scale on the right, T x S, so the translation column 5, 6, 7 stays and
  // only the diagonal becomes 2.
  glMultMatrixf(scale);
  EXPECT_EQ(read(GL_PROJECTION_MATRIX),
            (std::vector<float>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}));
  EXPECT_EQ(read(GL_MODELVIEW_MATRIX), values);  // the other stacks stay
  EXPECT_EQ(read(GL_TEXTURE_MATRIX),
            (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST_F(GLMatrices, RotationAboutZByNinetyDegrees) {
  glRotatef(90, 0, 0, 1);
  const SllMat4* t = c->matrix_stack_ptr[0];
  // The cosine of the renderer's pi / 2 is 120 raw units; the sine is exactly 1.
  EXPECT_EQ(t->m[0][0], 120);
  EXPECT_EQ(t->m[0][1], -SLL_ONE);
  EXPECT_EQ(t->m[1][0], SLL_ONE);
  EXPECT_EQ(t->m[1][1], 120);
  EXPECT_EQ(t->m[2][2], SLL_ONE);
  EXPECT_EQ(t->m[3][3], SLL_ONE);
  // A tolerance of 1e-7 accepts the cosine's 120 raw units, about 2.8e-8.
  expect_near(read(GL_MODELVIEW_MATRIX),
              columns_of({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1e-7, "+z");

  glLoadIdentity();
  // The axis turned to -z flips the sine's sign in both places.
  glRotatef(90, 0, 0, -1);
  EXPECT_EQ(t->m[0][1], SLL_ONE);
  EXPECT_EQ(t->m[1][0], -SLL_ONE);
  // The general path turns the same way.
  glLoadIdentity();
  // A small x part leaves the single-axis path; the 2e-3 tolerance allows the tilt it brings.
  glRotatef(90, 0.001f, 0, 1);
  expect_near(read(GL_MODELVIEW_MATRIX),
              columns_of({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 2e-3, "general");
}

TEST_F(GLMatrices, HalfTurnsReadBackAndInvert) {
  const struct {
    float x, y, z;
    std::vector<double> rows;
  } cases[] = {
      {1, 0, 0, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
      {0, 1, 0, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
      {0, 0, 1, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {0, 0, -1, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {1, 1, 0, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
      {0, 1, 1, {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
  };
  for (const auto& k : cases) {
    const std::string what =
        std::to_string(k.x) + "," + std::to_string(k.y) + "," + std::to_string(k.z);
    glLoadIdentity();
    glTranslatef(3, -2, 1);
    glRotatef(180, k.x, k.y, k.z);
    // The translation is issued first, so the matrix is T x R and its last column stays (3, -2,
    // 1), at row-order indices 3, 7 and 11.
    std::vector<double> expected = k.rows;
    expected[3] = 3;
    expected[7] = -2;
    expected[11] = 1;
    expect_near(read(GL_MODELVIEW_MATRIX), columns_of(expected), 1e-4, what);
    // Its inverse (as the pipeline derives the normal matrix) undoes it: the rotation is its
    // own inverse.
    SllMat4 inverse, product;
    // A return of 0 is taken as the inversion having worked; the checks below need the inverse.
    ASSERT_EQ(glMat4Invert(&inverse, c->matrix_stack_ptr[0]), 0) << what;
    glMat4Mul(&product, c->matrix_stack_ptr[0], &inverse);
    for (int r = 0; r < 4; ++r) {
      for (int col = 0; col < 4; ++col) {
        EXPECT_NEAR(sllToDouble(product.m[r][col]), r == col ? 1.0 : 0.0, 1e-4)
            << what << " " << r << col;
        if (r < 3 && col < 3) {
          EXPECT_NEAR(sllToDouble(inverse.m[r][col]), k.rows[4 * r + col], 1e-4) << what;
        }
      }
    }
  }
}

TEST_F(GLMatrices, RotationAxesWithoutLengthOrWithAGreatOne) {
  // The flag is cleared before each op, so each check sees only what that op did.
  c->matrices_changed = 0;
  glTranslatef(1, 2, 3);
  const std::vector<float> moved = read(GL_MODELVIEW_MATRIX);
  c->matrices_changed = 0;
  glRotatef(45, 0, 0, 0);  // no axis: times the identity, flag raised
  EXPECT_EQ(read(GL_MODELVIEW_MATRIX), moved);
  EXPECT_EQ(c->matrices_changed, 1);
  c->matrices_changed = 0;
  // Each square, 1e-12, lies below the smallest step 2^-32 of about 2.3e-10, so the axis has no
  // length and the op leaves even the flag alone.
  glRotatef(45, 0, 1e-6f, 1e-6f);  // squares vanish: nothing at all
  EXPECT_EQ(read(GL_MODELVIEW_MATRIX), moved);
  EXPECT_EQ(c->matrices_changed, 0);

  // Components whose squares pass the sll range give the rotation of the short axis.
  glLoadIdentity();
  glRotatef(90, 0, 1, 1);
  const std::vector<float> short_axis = read(GL_MODELVIEW_MATRIX);
  glLoadIdentity();
  // The sum of squares here, 3.2e9, must still give the (0, 1, 1) matrix to 1e-4.
  glRotatef(90, 0, 40000, 40000);
  expect_near(read(GL_MODELVIEW_MATRIX), short_axis, 1e-4, "long axis");
  expect_near(short_axis,
              columns_of({0, -0.70710678, 0.70710678, 0, 0.70710678, 0.5, 0.5, 0, -0.70710678, 0.5,
                          0.5, 0, 0, 0, 0, 1}),
              1e-4, "(0, 1, 1)");
}

TEST_F(GLMatrices, OrthoAndFrustumFigures) {
  glMatrixMode(GL_PROJECTION);
  // Width 320 gives 2 / 320 = 1 / 160 and x shift -1; bottom -240, top 0 give 1 / 120 and y shift
  // 1.
  glOrtho(0, 320, -240, 0, -1, 1);
  const SllMat4* t = c->matrix_stack_ptr[1];
  // The raw x shift lies 256 steps, about 6e-8, above -1, inside the 1e-6 tolerance.
  EXPECT_EQ(t->m[0][3], -SLL_ONE + 256);
  expect_near(read(GL_PROJECTION_MATRIX),
              columns_of({1 / 160.0, 0, 0, -1, 0, 1 / 120.0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 1}), 1e-6,
              "ortho");
  // Equal left and right, bottom and top, or near and far: nothing, flag untouched.
  const std::vector<float> before = read(GL_PROJECTION_MATRIX);
  c->matrices_changed = 0;
  glOrtho(5, 5, 0, 1, 0, 1);
  glOrtho(0, 1, 2, 2, 0, 1);
  glOrtho(0, 1, 0, 1, -3, -3);
  EXPECT_EQ(read(GL_PROJECTION_MATRIX), before);
  EXPECT_EQ(c->matrices_changed, 0);

  glLoadIdentity();
  // 2n / (r - l) is 1, 2n / (t - b) is 2 / 1.5 = 4 / 3, -(f + n) / (f - n) is -101 / 99 and -2 f n
  // / (f - n) is -200 / 99.
  glFrustum(-1, 1, -0.75, 0.75, 1, 100);
  expect_near(
      read(GL_PROJECTION_MATRIX),
      columns_of({1, 0, 0, 0, 0, 4 / 3.0, 0, 0, 0, 0, -101 / 99.0, -200 / 99.0, 0, 0, -1, 0}), 1e-4,
      "frustum");
  // Off-centre: the third column carries (r + l) / (r - l) and (t + b) / (t - b).
  glLoadIdentity();
  // Here (r + l) / (r - l) is 1 and (t + b) / (t - b) is 2, while -(f + n) / (f - n) is -2 and -2
  // f n / (f - n) is -3.
  glFrustum(0, 2, 1, 3, 1, 3);
  expect_near(read(GL_PROJECTION_MATRIX),
              columns_of({1, 0, 1, 0, 0, 1, 2, 0, 0, 0, -2, -3, 0, 0, -1, 0}), 1e-4, "offset");
}

TEST_F(GLMatrices, EveryChangeRaisesTheFlagWhateverTheMode) {
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The push comes before the pop, so in each mode the pop never goes below the stack's bottom.
  const std::vector<std::function<void()>> ops = {
      [] { glLoadIdentity(); },
      [&] { glLoadMatrixf(m); },
      [&] { glMultMatrixf(m); },
      [] { glPushMatrix(); },
      [] { glPopMatrix(); },
      [] { glRotatef(10, 1, 0, 0); },
      [] { glTranslatef(1, 0, 0); },
      [] { glScalef(1, 2, 1); },
      [] { glFrustum(-1, 1, -1, 1, 1, 2); },
      [] { glOrtho(-1, 1, -1, 1, -1, 1); },
  };
  for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(mode);
    for (size_t k = 0; k < ops.size(); ++k) {
      c->matrices_changed = 0;
      ops[k]();
      EXPECT_EQ(c->matrices_changed, 1) << mode << " op " << k;
    }
  }
  c->matrices_changed = 0;
  // Changing the mode alone raises nothing; the projection stack is index 1.
  glMatrixMode(GL_PROJECTION);
  EXPECT_EQ(c->matrices_changed, 0);
  EXPECT_EQ(c->matrix_mode_index, 1);
}

TEST_F(GLMatrices, PushKeepsACopyAndPopReturnsToIt) {
  glTranslatef(1, 2, 3);
  const std::vector<float> outer = read(GL_MODELVIEW_MATRIX);
  glPushMatrix();
  // A push moves the top one level up and copies the matrix below into it.
  EXPECT_EQ(c->matrix_stack_ptr[0], c->matrix_stack[0] + 1);
  EXPECT_EQ(read(GL_MODELVIEW_MATRIX), outer);
  glScalef(5, 5, 5);
  glPopMatrix();
  EXPECT_EQ(read(GL_MODELVIEW_MATRIX), outer);
  // The level above stays in memory.
  EXPECT_EQ(c->matrix_stack[0][1].m[0][0], sllFromInt(5));
}

TEST_F(GLMatrices, StackDepthsAndModesAreChecked) {
  const char* const kPush = "void glopPushMatrix(GLContext*, GLParam*)";
  // From this check the deepest levels are 32 and 8: after 31 pushes the level is 31, and 31 + 1
  // is not below 32.
  const std::string push_message = gl_test::assertion_message(
      "(c->matrix_stack_ptr[n] - c->matrix_stack[n] + 1 ) < c->matrix_stack_depth_max[n]",
      kSourceMatrix, 93, kPush);
  const struct {
    GLenum mode;
    int pushes;
  } stacks[] = {{GL_MODELVIEW, 31}, {GL_PROJECTION, 7}, {GL_TEXTURE, 7}};
  for (const auto& s : stacks) {
    // The deepest level is reached; one push more fails.
    gl_test::ChildEnd end = gl_test::run_in_child([&] {
      glMatrixMode(s.mode);
      for (int k = 0; k < s.pushes; ++k) glPushMatrix();
      std::fputs("all pushed\n", stderr);
    });
    EXPECT_TRUE(end.exited) << s.mode;
    EXPECT_EQ(end.error_output, "all pushed\nexit handler ran\n");
    end = gl_test::run_in_child([&] {
      glMatrixMode(s.mode);
      // One push more than the deepest level allows fails the check.
      for (int k = 0; k <= s.pushes; ++k) glPushMatrix();
    });
    EXPECT_EQ(end.status, SIGABRT) << s.mode;
    EXPECT_EQ(end.error_output, push_message);
  }
  // One push and two pops take the top below the bottom of the projection stack.
  gl_test::ChildEnd end = gl_test::run_in_child([] {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glPopMatrix();
    glPopMatrix();
  });
  EXPECT_EQ(end.status, SIGABRT);
  EXPECT_EQ(end.error_output,
            gl_test::assertion_message("c->matrix_stack_ptr[n] > c->matrix_stack[n]", kSourceMatrix,
                                       106, "void glopPopMatrix(GLContext*, GLParam*)"));
  // GL_COLOR is not a mode glMatrixMode accepts, and it fails the check written as "0".
  end = gl_test::run_in_child([] { glMatrixMode(GL_COLOR); });
  EXPECT_EQ(end.status, SIGABRT);
  EXPECT_EQ(end.error_output,
            gl_test::assertion_message("0", kSourceMatrix, 32,
                                       "void glopMatrixMode(GLContext*, GLParam*)"));
}

}  // namespace

// Selection: render modes and their results, hit records with their names and widened depth
// ranges, the buffer filling up exactly and overflowing, the name stack in both modes, and the
// checks that end the process.
#include "gl/gl_select.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gl/gl_assert.h"
#include "tests/gl/gl_test_support.h"

namespace {

class GLSelection : public gl_test::ContextTest {
 protected:
  std::vector<GLuint> words(size_t n) const { return std::vector<GLuint>(buffer, buffer + n); }

  GLuint buffer[32] = {};
};

TEST_F(GLSelection, RenderingReturnsZeroAndChangesNothing) {
  c->name_stack_size = 0;
  EXPECT_EQ(glRenderMode(GL_RENDER), 0);
  EXPECT_EQ(c->render_mode, GL_RENDER);
  // Name ops do nothing outside selection, even a pop of the empty stack.
  glPopName();
  glLoadName(4);
  glPushName(5);
  glInitNames();
  EXPECT_EQ(c->name_stack_size, 0);
  glSelectBuffer(32, buffer);
  EXPECT_EQ(c->select_buffer, buffer);
  EXPECT_EQ(c->select_capacity, 32);
}

TEST_F(GLSelection, RecordsHoldTheNamesAndWidenTheirDepths) {
  glSelectBuffer(32, buffer);
  EXPECT_EQ(glRenderMode(GL_SELECT), 0);
  glInitNames();
  glPushName(7);
  glPushName(8);
  // Two points at depths 100 and 50: one record, nearer first on the complemented scale.
  glAddSelectDepths(c, 100, 100);
  glAddSelectDepths(c, 50, 50);
  glLoadName(9);
  // A triangle of depths 10, 20 and 30 opens the next record.
  glAddSelectDepths(c, 10, 30);
  glPopName();
  glAddSelectHit(c, 5, 6);
  EXPECT_EQ(glRenderMode(GL_RENDER), 3);
  EXPECT_EQ(words(15), (std::vector<GLuint>{2, 0xFFFFFF9B, 0xFFFFFFCD, 7, 8,  //
                                            2, 0xFFFFFFE1, 0xFFFFFFF5, 7, 9,  //
                                            1, 5, 6, 7, 0}));
  // Leaving resets the write position and the name stack.
  EXPECT_EQ(c->select_write, c->select_buffer);
  EXPECT_EQ(c->name_stack_size, 0);
}

TEST_F(GLSelection, ARecordWidensBothWays) {
  glSelectBuffer(32, buffer);
  glRenderMode(GL_SELECT);
  glAddSelectHit(c, 40, 60);
  glAddSelectHit(c, 50, 55);  // inside: no change
  glAddSelectHit(c, 30, 45);
  glAddSelectHit(c, 0x80000000u, 0xFFFFFFF0u);  // compared unsigned
  EXPECT_EQ(words(3), (std::vector<GLuint>{0, 30, 0xFFFFFFF0u}));
  // Entering selection again closes the record and starts the list afresh.
  glRenderMode(GL_SELECT);
  glAddSelectHit(c, 1, 2);
  EXPECT_EQ(words(3), (std::vector<GLuint>{0, 1, 2}));
  // glInitNames closes the open record too.
  glInitNames();
  glAddSelectHit(c, 3, 4);
  EXPECT_EQ(glRenderMode(GL_RENDER), 2);
  EXPECT_EQ(words(6), (std::vector<GLuint>{0, 1, 2, 0, 3, 4}));
}

TEST_F(GLSelection, AFullBufferOverflowsAndTheCountTurnsNegative) {
  std::fill(std::begin(buffer), std::end(buffer), 0xEEEEEEEEu);
  glSelectBuffer(10, buffer);
  glRenderMode(GL_SELECT);
  glPushName(1);
  glPushName(2);
  glAddSelectHit(c, 3, 4);  // 5 words
  glLoadName(3);
  glAddSelectHit(c, 5, 6);  // 5 more: exactly full
  EXPECT_EQ(c->select_overflowed, 0);
  glLoadName(4);
  glAddSelectHit(c, 7, 8);  // does not fit
  EXPECT_EQ(c->select_overflowed, 1);
  glLoadName(5);
  glAddSelectHit(c, 9, 9);  // ignored after the overflow
  EXPECT_EQ(glRenderMode(GL_RENDER), -2);
  EXPECT_EQ(words(11), (std::vector<GLuint>{2, 3, 4, 1, 2, 2, 5, 6, 1, 3, 0xEEEEEEEEu}));
  EXPECT_EQ(c->select_overflowed, 0);
  // A buffer too small for even a bare record.
  glSelectBuffer(2, buffer);
  glRenderMode(GL_SELECT);
  glAddSelectHit(c, 1, 1);
  EXPECT_EQ(glRenderMode(GL_RENDER), 0);
  EXPECT_EQ(buffer[0], 2u);
}

TEST_F(GLSelection, NameOpsRecordedInAListWorkWhenSelecting) {
  glNewList(2, GL_COMPILE);
  glInitNames();
  glPushName(11);
  glEndList();
  glSelectBuffer(32, buffer);
  glRenderMode(GL_SELECT);
  glCallList(2);
  glAddSelectHit(c, 1, 2);
  EXPECT_EQ(glRenderMode(GL_RENDER), 1);
  EXPECT_EQ(words(4), (std::vector<GLuint>{1, 1, 2, 11}));
}

TEST_F(GLSelection, MisuseEndsTheProcess) {
  static GLuint child_buffer[8];
  const char* const kRenderMode = "int glRenderMode(int)";
  struct Case {
    std::function<void()> call;
    const char* expression;
    int line;
    const char* function;
  } cases[] = {
      {[] {
         glSelectBuffer(8, child_buffer);
         glRenderMode(GL_SELECT);
         for (int k = 0; k < 65; ++k) glPushName(k);
       },
       "c->name_stack_size<64", 64, "void glopPushName(GLContext*, GLParam*)"},
      {[] {
         glSelectBuffer(8, child_buffer);
         glRenderMode(GL_SELECT);
         glPopName();
       },
       "c->name_stack_size>0", 73, "void glopPopName(GLContext*, GLParam*)"},
      {[] {
         glSelectBuffer(8, child_buffer);
         glRenderMode(GL_SELECT);
         glLoadName(1);
       },
       "c->name_stack_size>0", 82, "void glopLoadName(GLContext*, GLParam*)"},
      {[] { glRenderMode(GL_SELECT); }, "c->select_buffer != __null", 30, kRenderMode},
      {[] { glRenderMode(GL_FEEDBACK); }, "0", 37, kRenderMode},
      {[] {
         gl_current_context->render_mode = GL_FEEDBACK;
         glRenderMode(GL_RENDER);
       },
       "0", 22, kRenderMode},
      {[] {
         glSelectBuffer(8, child_buffer);
         glRenderMode(GL_SELECT);
         glSelectBuffer(4, child_buffer);
       },
       "c->render_mode != GL_SELECT", 46, "void glSelectBuffer(int, unsigned int*)"},
  };
  for (const Case& k : cases) {
    const gl_test::ChildEnd end = gl_test::run_in_child(k.call);
    EXPECT_EQ(end.status, SIGABRT) << k.function << " " << k.line;
    EXPECT_EQ(end.error_output,
              gl_test::assertion_message(k.expression, kSourceSelect, k.line, k.function));
  }
  // 64 names fit.
  const gl_test::ChildEnd end = gl_test::run_in_child([] {
    glSelectBuffer(8, child_buffer);
    glRenderMode(GL_SELECT);
    for (int k = 0; k < 64; ++k) glPushName(k);
  });
  EXPECT_TRUE(end.exited);
}

}  // namespace

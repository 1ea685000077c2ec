// Display lists: replay equal to the immediate ops across blocks, generated and replaced lists,
// deletion, list numbers outside the table, and the limits on nesting, self-calls, calls into
// the list being compiled and deleting it.
#include "gl/gl_display_lists.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "gl/gl_context.h"
#include "tests/gl/gl_test_support.h"

namespace {

class DisplayLists : public gl_test::ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    with_context = gl_test::blocks_in_use();
  }

  // What the built matrix ops change: the mode, the three tops and the changed flag.
  struct MatrixState {
    int32_t mode;
    int32_t changed;
    std::vector<sll> tops;
    bool operator==(const MatrixState& o) const {
      return mode == o.mode && changed == o.changed && tops == o.tops;
    }
  };

  MatrixState state() const {
    MatrixState s{c->matrix_mode_index, c->matrices_changed, {}};
    for (SllMat4* top : c->matrix_stack_ptr) {
      for (int k = 0; k < 16; ++k) s.tops.push_back(top->m[k / 4][k % 4]);
    }
    return s;
  }

  // Marks every top, so that a later identity shows which stacks it reached.
  void scribble() {
    for (int i = 0; i < 3; ++i) c->matrix_stack_ptr[i]->m[0][1] = i + 1;
    c->matrix_mode_index = 0;
    c->matrices_changed = 0;
  }

  int64_t with_context = 0;
};

// One op of a sequence: a matrix mode (M, P, T), an identity (I), n texture-coordinate ops of
// five cells, which change no matrix (V), or a list call (C).
struct Step {
  char kind;
  int32_t value = 0;
};

void issue(const Step& s) {
  GLParam p[5] = {};
  switch (s.kind) {
    case 'M':
    case 'P':
    case 'T':
      p[0].op = kOpMatrixMode;
      p[1].i = s.kind == 'M' ? GL_MODELVIEW : s.kind == 'P' ? GL_PROJECTION : GL_TEXTURE;
      glIssueOp(p);
      break;
    case 'I':
      p[0].op = kOpLoadIdentity;
      glIssueOp(p);
      break;
    case 'V':
      for (int32_t k = 0; k < s.value; ++k) {
        p[0].op = kOpTexCoord;
        p[1].f = sllFromInt(k);
        glIssueOp(p);
      }
      break;
    case 'C': glCallList(static_cast<GLuint>(s.value)); break;
  }
}

void compile(GLuint list, GLenum mode, const std::vector<Step>& steps) {
  glNewList(list, mode);
  for (const Step& s : steps) issue(s);
  glEndList();
}

TEST_F(DisplayLists, ReplayEqualsTheImmediateOpsAcrossBlocks) {
  compile(11, GL_COMPILE, {{'P'}, {'I'}, {'T'}});
  const std::vector<std::vector<Step>> sequences = {
      {{'P'}, {'V', 100}, {'T'}, {'V', 100}, {'I'}, {'M'}},  // 1,007 cells: two blocks
      {{'I'}, {'V', 101}, {'C', 11}, {'V', 3}, {'M'}},
      {{'T'}, {'C', 11}, {'M'}, {'I'}, {'V', 102}, {'P'}},
  };
  for (const auto& steps : sequences) {
    scribble();
    for (const Step& s : steps) issue(s);
    const MatrixState immediate = state();

    compile(20, GL_COMPILE, steps);
    scribble();
    glCallList(20);
    EXPECT_EQ(state(), immediate);

    scribble();
    compile(21, GL_COMPILE_AND_EXECUTE, steps);
    EXPECT_EQ(state(), immediate);
    scribble();
    glCallList(21);
    EXPECT_EQ(state(), immediate);
  }
  EXPECT_NE(c->list_table[20]->first_block->next, nullptr);
}

TEST_F(DisplayLists, GeneratedListsFillRunsOfEmptySlots) {
  EXPECT_EQ(glGenLists(3), 0u);
  for (GLuint n : {0u, 1u, 2u}) {
    EXPECT_EQ(glIsList(n), GL_TRUE);
    EXPECT_EQ(c->list_table[n]->first_block->cells[0].op, kOpEndList);
  }
  EXPECT_EQ(glIsList(3), GL_FALSE);
  EXPECT_EQ(glGenLists(3), 3u);
  compile(7, GL_COMPILE, {});
  EXPECT_EQ(glGenLists(2), 8u);  // slot 6 alone is too short
  EXPECT_EQ(glIsList(6), GL_FALSE);
  for (GLsizei none : {0, -2, 1025, 1024}) EXPECT_EQ(glGenLists(none), 0u) << none;
  // Generated and empty lists do nothing when called.
  scribble();
  const MatrixState before_calls = state();
  for (GLuint n : {0u, 5u, 7u, 9u}) glCallList(n);
  EXPECT_EQ(state(), before_calls);
}

TEST_F(DisplayLists, ReplacingAndDeletingFreeTheBlocks) {
  compile(5, GL_COMPILE, {{'V', 300}});  // three blocks
  const int64_t long_list = gl_test::blocks_in_use();
  compile(5, GL_COMPILE, {{'T'}});
  EXPECT_EQ(glIsList(5), GL_TRUE);
  const int64_t short_list = gl_test::blocks_in_use();
  EXPECT_EQ(long_list - short_list, 2 * 5);  // two blocks of 5 KB each went
  glCallList(5);
  EXPECT_EQ(c->matrix_mode_index, 2);

  compile(1023, GL_COMPILE, {});
  glDeleteLists(4, 3);  // 4 and 6 are empty
  EXPECT_EQ(glIsList(5), GL_FALSE);
  glDeleteLists(1023, 0);
  EXPECT_EQ(glIsList(1023), GL_TRUE);
  glDeleteLists(1000, 1000);  // reaches past the table
  EXPECT_EQ(glIsList(1023), GL_FALSE);
  EXPECT_EQ(gl_test::blocks_in_use(), with_context);
}

TEST_F(DisplayLists, NumbersOutsideTheTableCompileIntoNowhere) {
  // Executed but kept nowhere, and nothing allocated.
  compile(1024, GL_COMPILE_AND_EXECUTE, {{'P'}, {'V', 200}});
  EXPECT_EQ(c->matrix_mode_index, 1);
  EXPECT_EQ(gl_test::blocks_in_use(), with_context);
  compile(0xFFFFFFFFu, GL_COMPILE, {{'T'}});
  EXPECT_EQ(c->matrix_mode_index, 1);
  for (GLuint n : {1024u, 0xFFFFFFFFu}) {
    EXPECT_EQ(glIsList(n), GL_FALSE);
    glCallList(n);
  }
  EXPECT_EQ(c->matrix_mode_index, 1);
  glDeleteLists(0xFFFFFFF0u, 100);
}

TEST_F(DisplayLists, CallsNestAtMost64Deep) {
  // List 100 + i calls 100 + i + 1; list 199 selects the texture stack.
  for (GLuint i = 0; i < 99; ++i)
    compile(100 + i, GL_COMPILE, {{'C', static_cast<int32_t>(101 + i)}});
  compile(199, GL_COMPILE, {{'T'}});
  glCallList(135);  // list 199 would run 65 deep
  EXPECT_EQ(c->matrix_mode_index, 0);
  glCallList(136);  // 64 deep
  EXPECT_EQ(c->matrix_mode_index, 2);
}

TEST_F(DisplayLists, AListCallingItselfEnds) {
  compile(7, GL_COMPILE, {{'T'}, {'C', 7}, {'P'}});
  glCallList(7);
  EXPECT_EQ(c->matrix_mode_index, 1);
}

TEST_F(DisplayLists, TheListBeingCompiledNeverRuns) {
  compile(12, GL_COMPILE, {{'C', 9}});
  glNewList(9, GL_COMPILE_AND_EXECUTE);
  issue({'T'});
  glCallList(9);   // directly
  glCallList(12);  // and through another list
  EXPECT_EQ(c->matrix_mode_index, 2);
  issue({'P'});
  glEndList();
  EXPECT_EQ(c->matrix_mode_index, 1);
  // Afterwards it runs, its self-call included (list 12 goes first: calling both from list 9
  // would branch at each of the 64 levels).
  glDeleteLists(12, 1);
  issue({'M'});
  glCallList(9);
  EXPECT_EQ(c->matrix_mode_index, 1);
}

TEST_F(DisplayLists, DeletingTheListBeingCompiledIsIgnored) {
  compile(3, GL_COMPILE, {});
  glNewList(4, GL_COMPILE);
  issue({'T'});
  glDeleteLists(0, 10);
  issue({'V', 110});
  glEndList();
  EXPECT_EQ(glIsList(3), GL_FALSE);
  ASSERT_EQ(glIsList(4), GL_TRUE);
  glCallList(4);
  EXPECT_EQ(c->matrix_mode_index, 2);
}

}  // namespace

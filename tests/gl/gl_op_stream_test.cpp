// The op stream: the printed form of ops, the order of execute, compile and print in glIssueOp,
// the cells a compiled list holds across its blocks, and the checks that end the process.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_display_lists.h"
#include "gl/gl_ops.h"
#include "gl/gl_textures.h"
#include "tests/gl/gl_test_support.h"
#include "tests/support/captured_output.h"

namespace {

// An op built cell by cell, as the entry points build them.
struct Op {
  // The vector is sized to the op's full cell count from gl_op_sizes, so cells that no setter
  // fills stay zero; the glTexEnv case below prints seven values with only three set. Cell 0 holds
  // the op number, and the setters fill from cell 1 on.
  explicit Op(int32_t number) : cells(static_cast<size_t>(gl_op_sizes[number])) {
    cells[0].op = number;
  }
  Op& f(double v) {
    // Stores the value in fixed point with 32 fraction bits: 0.5 becomes 2147483648 and -0.25
    // becomes -1073741824. The cast drops anything finer than 2^-32.
    cells[next++].f = static_cast<sll>(v * 4294967296.0);
    return *this;
  }
  Op& i(int32_t v) {
    cells[next++].i = v;
    return *this;
  }
  Op& p(void* v) {
    cells[next++].p = v;
    return *this;
  }
  GLParam* data() { return cells.data(); }
  std::vector<GLParam> cells;
  // Index of the cell the next chained setter writes.
  size_t next = 1;
};

// The memory stream owns its buffer until fclose, which flushes it and sets text and size, so the
// string is built only after the close; the caller then frees the buffer.
std::string printed(Op& op) {
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  glPrintOp(stream, op.data());
  std::fclose(stream);
  std::string result(text, size);
  std::free(text);
  return result;
}

// The printed cells follow the op's format row, not the cells that were set: glLoadMatrix prints
// none of its two values, and glTexEnv prints its zero tail. Pointers are compared against the
// platform's own %p text.
TEST(GLOpPrinting, EachOpPrintsItsNameAndCellsInItsFormat) {
  int object = 0;
  char pointer_text[32];
  std::snprintf(pointer_text, sizeof pointer_text, "%p", static_cast<void*>(&object));
  const std::string pointer(pointer_text);
  struct Case {
    Op op;
    std::string line;
  } cases[] = {
      {Op(kOpColor).f(1).f(1).f(1).f(1).i(64512).i(65024).i(64512),
       "glColor \"1 1 1 1 64512 65024 64512\"\n"},
      {Op(kOpTexCoord).f(0.5).f(-0.25).f(0).f(1), "glTexCoord \"0.5 -0.25 0 1\"\n"},
      {Op(kOpEdgeFlag).i(1), "glEdgeFlag \"1\"\n"},
      {Op(kOpBegin).i(GL_TRIANGLES), "glBegin \"4\"\n"},
      {Op(kOpVertex).f(320).f(-2.5).f(1e-3).f(1), "glVertex \"320 -2.5 0.001 1\"\n"},
      {Op(kOpEnd), "glEnd \"\"\n"},
      {Op(kOpEnableDisable).i(GL_LIGHTING).i(0), "glEnableDisable \"2896 0\"\n"},
      {Op(kOpMatrixMode).i(GL_PROJECTION), "glMatrixMode \"5889\"\n"},
      {Op(kOpLoadMatrix).f(1).f(2), "glLoadMatrix \"\"\n"},
      {Op(kOpViewport).i(0).i(-8).i(320).i(240), "glViewport \"0 -8 320 240\"\n"},
      {Op(kOpFrustum).f(-1).f(1).f(-0.75).f(0.75).f(1).f(100),
       "glFrustum \"-1 1 -0.75 0.75 1 100\"\n"},
      {Op(kOpMaterial).i(GL_FRONT).i(GL_SHININESS).f(10).f(0).f(0).f(0),
       "glMaterial \"1028 5633 10 0 0 0\"\n"},
      {Op(kOpLightModel).i(GL_LIGHT_MODEL_TWO_SIDE).f(1).f(0).f(0).f(0),
       "glLightModel \"2898 1 0 0 0\"\n"},
      {Op(kOpClear).i(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), "glClear \"16640\"\n"},
      {Op(kOpTexImage2D).i(GL_TEXTURE_2D).i(0).i(3).i(32).i(64).i(0).i(0x1907).i(0x1401).i(-5),
       "glTexImage2D \"3553 0 3 32 64 0 6407 5121 -5\"\n"},
      {Op(kOpTexEnv).i(0x2300).i(0x2200).i(0x2101), "glTexEnv \"8960 8704 8449 0 0 0 0\"\n"},
      {Op(kOpCallList).i(12), "glCallList \"12\"\n"},
      {Op(kOpNextBuffer).p(&object), "glNextBuffer \"" + pointer + "\"\n"},
      {Op(kOpDisableClientState).i(~2), "glDisableClientState \"-3\"\n"},
      {Op(kOpVertexPointer).i(3).i(32).p(&object), "glVertexPointer \"3 32 " + pointer + "\"\n"},
      {Op(kOpNormalPointer).i(0).p(&object), "glNormalPointer \"0 " + pointer + "\"\n"},
      {Op(kOpPolygonOffset).f(-1.5).f(2), "glPolygonOffset \"-1.5 2\"\n"},
  };
  for (Case& c : cases) EXPECT_EQ(printed(c.op), c.line);
}

TEST(GLOpTable, EveryRowStartsWithItsNameAndQuotesItsFormat) {
  for (int32_t op = 0; op < kOpCount; ++op) {
    const std::string row = gl_op_formats[op];
    const size_t blank = row.find(' ');
    ASSERT_NE(blank, std::string::npos) << op;
    // The row must begin with "gl", and a blank must be followed by the quoted format.
    EXPECT_EQ(row.rfind("gl", 0), 0u) << row;
    EXPECT_EQ(row[blank + 1], '"') << row;
    EXPECT_EQ(row.back(), '"') << row;
    // Each conversion takes one cell, so the row never asks for more cells than the op has.
    int conversions = 0;
    // Counts every '%' in the row. The bound is strict because cell 0 is the op number, which no
    // conversion prints: glViewport's four conversions need at least five cells.
    for (char ch : row) conversions += ch == '%';
    EXPECT_LT(conversions, gl_op_sizes[op]) << row;
  }
}

using GLOpStream = gl_test::ContextTest;

// In GL_COMPILE_AND_EXECUTE, each issued op is run, then stored, then printed. The output
// therefore lists each op once, before the call.
TEST_F(GLOpStream, IssueExecutesThenCompilesThenPrints) {
  // A non-identity entry, so the loaded identity can be seen.
  c->matrix_stack_ptr[1]->m[0][0] = 7;
  glSetOpPrinting(1);
  capture_stderr();
  glNewList(2, GL_COMPILE_AND_EXECUTE);
  Op mode(kOpMatrixMode);
  mode.i(GL_PROJECTION);
  glIssueOp(mode.data());
  Op identity(kOpLoadIdentity);
  glIssueOp(identity.data());
  glEndList();
  // Calling the list prints only the call, not the ops it runs.
  c->matrix_stack_ptr[1]->m[0][0] = 7;
  glCallList(2);
  glSetOpPrinting(0);
  // With printing off, this call adds no output but still runs the list.
  glCallList(2);
  EXPECT_EQ(captured_stderr(), "glMatrixMode \"5889\"\nglLoadIdentity \"\"\nglCallList \"2\"\n");
  EXPECT_EQ(c->matrix_mode_index, 1);
  EXPECT_EQ(glMat4IsIdentity(c->matrix_stack_ptr[1]), 1);
  // The list holds exactly the issued cells.
  const GLParam* cells = c->list_table[2]->first_block->cells;
  EXPECT_EQ(cells[0].op, kOpMatrixMode);
  EXPECT_EQ(cells[1].i, GL_PROJECTION);
  EXPECT_EQ(cells[2].op, kOpLoadIdentity);
  EXPECT_EQ(cells[3].op, kOpEndList);
}

TEST_F(GLOpStream, CompileOnlyStoresAndChangesNoState) {
  // Compiling alone clears execute_flag for the length of the list, and glEndList restores both
  // flags.
  glNewList(0, GL_COMPILE);
  Op mode(kOpMatrixMode);
  mode.i(GL_TEXTURE);
  glIssueOp(mode.data());
  EXPECT_EQ(c->execute_flag, 0);
  EXPECT_EQ(c->compile_flag, 1);
  glEndList();
  EXPECT_EQ(c->matrix_mode_index, 0);
  EXPECT_EQ(c->execute_flag, 1);
  EXPECT_EQ(c->compile_flag, 0);
  glCallList(0);
  // The stored GL_TEXTURE op takes effect only on replay, and gives mode index 2.
  EXPECT_EQ(c->matrix_mode_index, 2);
}

// Texture-coordinate ops (5 cells each, valid outside glBegin / glEnd) up to the given cell
// index of the first block.
void compile_tex_coords(int32_t cells) {
  // Issues cells / 5 ops, dropping any remainder. With 500, ops k = 0 to 99 are issued, and the
  // last starts at cell 495 with 99 as its first value.
  for (int32_t k = 0; k < cells / 5; ++k) {
    Op v(kOpTexCoord);
    v.f(k).f(-k).f(0.5).f(1);
    glIssueOp(v.data());
  }
}

// 500 cells are used. glLoadMatrix needs 17 cells (op plus 16), and 500 + 17 = 517 passes 510, so
// a two-cell next-buffer op goes at 500 and 501. Its pointer names a new block where the op starts
// at cell 0, and the end op follows at 17.
TEST_F(GLOpStream, AnOpThatWouldPassCell510StartsTheNextBlock) {
  glNewList(1, GL_COMPILE);
  compile_tex_coords(500);
  ASSERT_EQ(c->compile_index, 500);
  Op load(kOpLoadMatrix);
  for (int k = 0; k < 16; ++k) load.f(k);
  glIssueOp(load.data());
  glEndList();

  const GLParamBlock* first = c->list_table[1]->first_block;
  EXPECT_EQ(first->cells[495].op, kOpTexCoord);
  EXPECT_EQ(first->cells[496].f, sllFromInt(99));
  EXPECT_EQ(first->cells[500].op, kOpNextBuffer);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->cells[501].p, first->next);
  const GLParamBlock* second = first->next;
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(second->cells[0].op, kOpLoadMatrix);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(second->cells[1 + k].f, sllFromInt(k));
  EXPECT_EQ(second->cells[17].op, kOpEndList);
}

TEST_F(GLOpStream, AnOpEndingAtCell510FitsAndTheEndOpMovesOn) {
  glNewList(1, GL_COMPILE);
  // 102 ops fill cells 0 to 509 exactly. The one-cell end op would pass 510, so glEndList links a
  // new block and puts the end op at its cell 0.
  compile_tex_coords(510);  // the last op takes cells 505 to 509
  EXPECT_EQ(c->compile_index, 510);
  EXPECT_EQ(c->list_table[1]->first_block->next, nullptr);
  glEndList();
  const GLParamBlock* first = c->list_table[1]->first_block;
  EXPECT_EQ(first->cells[505].op, kOpTexCoord);
  EXPECT_EQ(first->cells[510].op, kOpNextBuffer);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->cells[511].p, first->next);
  EXPECT_EQ(first->next->cells[0].op, kOpEndList);
}

TEST_F(GLOpStream, OutOfMemoryEndsTheListWhereItStands) {
  glNewList(4, GL_COMPILE);
  compile_tex_coords(500);
  Op texture(kOpMatrixMode);
  texture.i(GL_TEXTURE);
  // Leaves the first block at 502, with eight cells before the limit.
  glIssueOp(texture.data());  // cells 500 and 501
  // Holds every free block, so the next block the list asks for cannot be had.
  const std::vector<void*> taken = gl_test::leave_free_blocks(0);
  capture_stdout();
  // The second op would end at 507 + 5 = 512. Its block cannot be allocated, so the out-of-memory
  // text goes to stdout. That op and the projection op after it are not stored, and the end op
  // lands at 507.
  compile_tex_coords(10);  // the first fits (502 to 506), the second needs the next block
  Op projection(kOpMatrixMode);
  projection.i(GL_PROJECTION);
  glIssueOp(projection.data());
  glEndList();
  EXPECT_EQ(captured_stdout(), "UpperMalloc out of mem!");
  // Gives the held blocks back for the tests that follow.
  for (void* p : taken) UpperFree(p);
  const GLParamBlock* first = c->list_table[4]->first_block;
  EXPECT_EQ(first->cells[502].op, kOpTexCoord);
  EXPECT_EQ(first->cells[507].op, kOpEndList);
  EXPECT_EQ(first->next, nullptr);
  // The list replays what it got before the block was missing.
  glCallList(4);
  // The replay ends on the stored GL_TEXTURE mode, because the GL_PROJECTION op never got into the
  // list.
  EXPECT_EQ(c->matrix_mode_index, 2);
}

// Each failed check aborts with the system library's message and runs no exit handler.
TEST_F(GLOpStream, FailedChecksAbortWithTheirMessages) {
  const std::string list = "platform\\WinCE\\include\\softgl\\/list";
  struct Case {
    std::function<void()> action;
    std::string message;
  } cases[] = {
      {[] { glNewList(1, GL_COMPILE + 2); },
       gl_test::assertion_message("mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE", list, 196,
                                  "void glNewList(unsigned int, int)")},
      {[] {
         glNewList(1, GL_COMPILE);
         glNewList(2, GL_COMPILE);
       },
       gl_test::assertion_message("c->compile_flag == 0", list, 197,
                                  "void glNewList(unsigned int, int)")},
      {[] { glEndList(); },
       gl_test::assertion_message("c->compile_flag == 1", list, 215, "void glEndList()")},
      {[] {
         Op end(kOpEndList);
         glIssueOp(end.data());
       },
       gl_test::assertion_message("0", list, 156, "void glopEndList(GLContext*, GLParam*)")},
      {[] {
         Op next(kOpNextBuffer);
         glIssueOp(next.data());
       },
       gl_test::assertion_message("0", list, 162, "void glopNextBuffer(GLContext*, GLParam*)")},
      {[] {
         Op mode(kOpMatrixMode);
         mode.i(GL_MODELVIEW + 3);
         glIssueOp(mode.data());
       },
       gl_test::assertion_message("0", "platform\\WinCE\\include\\softgl\\/matrix", 32,
                                  "void glopMatrixMode(GLContext*, GLParam*)")},
  };
  for (Case& k : cases) {
    // The action runs in a child process, so the abort does not end the test runner. The child's
    // stderr is kept for comparison.
    const gl_test::ChildEnd end = gl_test::run_in_child(k.action);
    // A failed assert raises SIGABRT instead of calling exit, so the child must not report a
    // normal exit.
    EXPECT_FALSE(end.exited);
    EXPECT_EQ(end.status, SIGABRT);
    EXPECT_EQ(end.error_output, k.message);
  }
}

}  // namespace

// Display lists (see gl_display_lists.h). A list whose slot number lies outside the table, or
// whose blocks cannot be allocated, is compiled into nowhere: its ops are dropped (and executed
// only in GL_COMPILE_AND_EXECUTE mode), so glNewList and glEndList still pair up.
#include "gl/gl_display_lists.h"

#include <GL/gl.h>

#include "gl/gl_assert.h"
#include "gl/gl_context.h"
#include "gl/gl_memory.h"

namespace {

// Number of the list being compiled, -1 when none (or when it has no slot).
int64_t compiling_list = -1;
// Depth of the list calls running now.
int32_t call_depth = 0;

// An empty list: one zero-filled block holding the end op.
GLDisplayList* new_empty_list() {
  auto* list = gl_alloc_zero<GLDisplayList>();
  auto* block = gl_alloc_zero<GLParamBlock>();
  if (list == nullptr || block == nullptr) {
    gl_free(list);
    gl_free(block);
    return nullptr;
  }
  block->next = nullptr;
  block->cells[0].op = kOpEndList;
  list->first_block = block;
  return list;
}

void free_list(GLDisplayList* list) {
  for (GLParamBlock* b = list->first_block; b != nullptr;) {
    GLParamBlock* next = b->next;
    gl_free(b);
    b = next;
  }
  gl_free(list);
}

void free_slot(GLContext* c, int64_t n) {
  if (c->list_table[n] != nullptr) free_list(c->list_table[n]);
  c->list_table[n] = nullptr;
}

}  // namespace

void glNewList(GLuint list, GLenum mode) {
  GLContext* c = gl_current_context;
  if (c == nullptr) return;
  gl_check(mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE, kCheckNewListMode);
  gl_check(c->compile_flag == 0, kCheckNewListNotCompiling);
  GLDisplayList* record = nullptr;
  if (list < static_cast<GLuint>(kListCount)) {
    free_slot(c, list);
    record = new_empty_list();
    c->list_table[list] = record;
  }
  c->execute_flag = mode == GL_COMPILE_AND_EXECUTE;
  c->compile_block = record != nullptr ? record->first_block : nullptr;
  c->compile_index = 0;
  c->compile_flag = 1;
  compiling_list = record != nullptr ? static_cast<int64_t>(list) : -1;
}

void glEndList() {
  GLContext* c = gl_current_context;
  if (c == nullptr) return;
  gl_check(c->compile_flag == 1, kCheckEndListCompiling);
  GLParam end[1] = {};
  end[0].op = kOpEndList;
  glCompileOp(c, end);
  c->execute_flag = 1;
  c->compile_flag = 0;
  c->compile_block = nullptr;
  compiling_list = -1;
}

void glCallList(GLuint list) {
  GLParam p[2] = {};
  p[0].op = kOpCallList;
  p[1].ui = list;
  glIssueOp(p);
}

void glopCallList(GLContext* c, GLParam* p) {
  const uint32_t n = p[1].ui;
  if (n >= static_cast<uint32_t>(kListCount) || c->list_table[n] == nullptr) return;
  if (static_cast<int64_t>(n) == compiling_list || call_depth >= kListCallDepthMax) return;
  ++call_depth;
  GLParam* op = c->list_table[n]->first_block->cells;
  for (;;) {
    const int32_t number = op[0].op;
    if (number == kOpEndList) break;
    if (number == kOpNextBuffer) {
      op = static_cast<GLParamBlock*>(op[1].p)->cells;
      continue;
    }
    gl_op_handlers[static_cast<size_t>(number)](c, op);
    op += gl_op_sizes[static_cast<size_t>(number)];
  }
  --call_depth;
}

void glopEndList(GLContext*, GLParam*) { gl_assert_fail(kCheckOpEndList); }

void glopNextBuffer(GLContext*, GLParam*) { gl_assert_fail(kCheckOpNextBuffer); }

GLuint glGenLists(GLsizei range) {
  GLContext* c = gl_current_context;
  if (c == nullptr || range <= 0 || range > kListCount) return 0;
  int32_t run = 0;
  for (int32_t i = 0; i < kListCount; ++i) {
    run = c->list_table[i] == nullptr ? run + 1 : 0;
    if (run < range) continue;
    const int32_t first = i - range + 1;
    for (int32_t k = first; k <= i; ++k) {
      c->list_table[k] = new_empty_list();
      if (c->list_table[k] == nullptr) {
        // Out of memory: the run is given back whole.
        for (int32_t j = first; j < k; ++j) free_slot(c, j);
        return 0;
      }
    }
    return static_cast<GLuint>(first);
  }
  return 0;
}

GLboolean glIsList(GLuint list) {
  GLContext* c = gl_current_context;
  return c != nullptr && list < static_cast<GLuint>(kListCount) && c->list_table[list] != nullptr
             ? GL_TRUE
             : GL_FALSE;
}

void glDeleteLists(GLuint list, GLsizei range) {
  GLContext* c = gl_current_context;
  if (c == nullptr || range <= 0) return;
  const int64_t end = static_cast<int64_t>(list) + range;
  for (int64_t n = list; n < end && n < kListCount; ++n) {
    // The list being compiled stays: its blocks are still being written.
    if (n != compiling_list) free_slot(c, n);
  }
}

void glFreeDisplayLists(GLContext* c) {
  if (c->list_table != nullptr) {
    for (int32_t n = 0; n < kListCount; ++n) free_slot(c, n);
  }
  c->compile_block = nullptr;
  compiling_list = -1;
  call_depth = 0;
}

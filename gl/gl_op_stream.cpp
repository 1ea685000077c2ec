// Issuing, compiling and printing ops (see gl_ops.h).
#include <cstring>

#include "gl/gl_context.h"
#include "gl/gl_memory.h"
#include "gl/gl_ops.h"

namespace {

// A cell as a conversion prints it: the first 32-bit word, the whole cell as
// sll, or the whole cell as a pointer.
int32_t cell_word(const GLParam* cell) {
  int32_t word;
  std::memcpy(&word, cell, sizeof word);
  return word;
}

sll cell_sll(const GLParam* cell) {
  sll value;
  std::memcpy(&value, cell, sizeof value);
  return value;
}

void* cell_pointer(const GLParam* cell) {
  void* pointer;
  std::memcpy(&pointer, cell, sizeof pointer);
  return pointer;
}

}  // namespace

void glIssueOp(GLParam* p) {
  GLContext* c = gl_current_context;
  if (c == nullptr) return;
  // glEnd changes nothing a vertex takes from the state, and glBegin only the derived matrices
  // and viewport mapping (then it ends the generation itself), so the vertices of one primitive
  // stay cached for the next: strips and fans side by side share theirs.
  if (p[0].op != kOpBegin && p[0].op != kOpEnd) glEndVertexCacheGeneration(c);
  if (c->execute_flag) gl_op_handlers[static_cast<size_t>(p[0].op)](c, p);
  if (c->compile_flag) glCompileOp(c, p);
  if (c->print_ops) glPrintOp(stderr, p);
}

void glCompileOp(GLContext* c, GLParam* p) {
  // No block: the list has no slot, or ran out of memory and ended early.
  if (c->compile_block == nullptr) return;
  const int32_t n = gl_op_sizes[static_cast<size_t>(p[0].op)];
  if (c->compile_index + n > kBlockOpLimit) {
    GLParam* cell = &c->compile_block->cells[c->compile_index];
    auto* next = gl_alloc_zero<GLParamBlock>();
    cell[0] = GLParam{};
    if (next == nullptr) {
      cell[0].op = kOpEndList;
      c->compile_block = nullptr;
      return;
    }
    next->next = nullptr;
    c->compile_block->next = next;
    cell[0].op = kOpNextBuffer;
    cell[1].p = next;
    c->compile_block = next;
    c->compile_index = 0;
  }
  std::memcpy(&c->compile_block->cells[c->compile_index], p,
              static_cast<size_t>(n) * sizeof(GLParam));
  c->compile_index += n;
}

void glPrintOp(FILE* stream, const GLParam* p) {
  const GLParam* cell = p + 1;
  for (const char* s = gl_op_formats[static_cast<size_t>(p[0].op)]; *s != '\0'; ++s) {
    if (*s != '%' || s[1] == '\0') {
      std::fputc(*s, stream);
      continue;
    }
    ++s;
    if (*s == 'f') {
      std::fprintf(stream, "%g", sllToDouble(cell_sll(cell)));
    } else if (*s == 'p') {
      // A pointer fills its cell: printed whole.
      std::fprintf(stream, "%p", cell_pointer(cell));
    } else {
      std::fprintf(stream, "%d", cell_word(cell));
    }
    ++cell;
  }
  std::fputc('\n', stream);
}

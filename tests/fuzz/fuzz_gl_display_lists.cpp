// Fuzzes display lists against a small model of them: the bytes drive list creation (numbers
// inside and outside the table, both modes), ending, calls (nested, self-calls, calls into the
// list being compiled), generation, deletion and the matrix ops, with runs of ops that span
// blocks. After every step the lists that exist and the matrix state must match the model, and
// once the context is gone the allocator's table must be as it was before.
#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_display_context.h"
#include "gl/gl_display_lists.h"
#include "tests/fuzz/fuzz_support.h"
#include "upper/upper_memory.h"

namespace {

constexpr int32_t kSide = 16;
constexpr int64_t kCallBudget = 200000;  // ops one call may run, in the model's count
constexpr int64_t kCellBudget = 200000;  // cells all lists may hold together
constexpr GLuint kOutside[2] = {1024, 0xFFFFFFFFu};

uint16_t picture[kSide * kSide];
int32_t table_before[kUpperBlockCount];

// A step as lists hold it: matrix mode (0 modelview, 1 projection, 2 texture), identity,
// texture-coordinate ops (they only set the current coordinates; they fill blocks) or a call.
struct Step {
  enum Kind { kMode, kIdentity, kTexCoords, kCall } kind;
  uint32_t value;
};

struct Model {
  std::map<uint32_t, std::vector<Step>> lists;
  int32_t mode = 0;
  bool identity[3] = {false, false, false};
  bool compiling = false;
  bool executing = true;
  int64_t compiling_number = -1;  // -1: compiling into nowhere
  int64_t cells = 0;

  int64_t cost(uint32_t n, int depth) const {
    auto it = lists.find(n);
    if (it == lists.end() || static_cast<int64_t>(n) == compiling_number || depth >= 64) return 0;
    // Every op counts, a call that does nothing included, so the count never lags the work.
    int64_t total = 1;
    for (const Step& s : it->second) {
      total += s.kind == Step::kTexCoords ? s.value : 1;
      if (s.kind == Step::kCall) total += cost(s.value, depth + 1);
      if (total > kCallBudget) return total;
    }
    return total;
  }

  void run(const Step& s, int depth) {
    switch (s.kind) {
      case Step::kMode: mode = static_cast<int32_t>(s.value); break;
      case Step::kIdentity: identity[mode] = true; break;
      case Step::kTexCoords: break;
      case Step::kCall: {
        auto it = lists.find(s.value);
        if (it == lists.end() || static_cast<int64_t>(s.value) == compiling_number || depth >= 64)
          break;
        for (const Step& inner : it->second) run(inner, depth + 1);
        break;
      }
    }
  }
};

int32_t cells_of(const Step& s) {
  return s.kind == Step::kMode || s.kind == Step::kCall ? 2
         : s.kind == Step::kIdentity                    ? 1
                                                        : 5 * s.value;
}

void issue(const Step& s) {
  GLParam p[5] = {};
  switch (s.kind) {
    case Step::kMode:
      p[0].op = kOpMatrixMode;
      p[1].i = s.value == 0 ? GL_MODELVIEW : s.value == 1 ? GL_PROJECTION : GL_TEXTURE;
      glIssueOp(p);
      break;
    case Step::kIdentity:
      p[0].op = kOpLoadIdentity;
      glIssueOp(p);
      break;
    case Step::kTexCoords:
      for (uint32_t k = 0; k < s.value; ++k) {
        p[0].op = kOpTexCoord;
        p[1].f = sllFromInt(static_cast<int32_t>(k));
        glIssueOp(p);
      }
      break;
    case Step::kCall: glCallList(s.value); break;
  }
}

// Issues the step on both sides, unless a call would run longer than the budget or the lists
// would grow past theirs.
void step(Model& m, const Step& s) {
  if (s.kind == Step::kCall && m.executing && m.cost(s.value, 0) > kCallBudget) return;
  if (m.compiling && m.compiling_number >= 0) {
    if (m.cells + cells_of(s) > kCellBudget) return;
    m.cells += cells_of(s);
  }
  issue(s);
  if (m.executing) m.run(s, 0);
  if (m.compiling && m.compiling_number >= 0) {
    // A call recorded into the list may make a list that calls this one run forever long: the
    // budget check at call time keeps that bounded.
    m.lists[static_cast<uint32_t>(m.compiling_number)].push_back(s);
  }
}

uint32_t list_number(uint8_t b) { return b >= 240 ? kOutside[b & 1] : b % 16; }

void check(const Model& m, GLContext* c) {
  if (c->matrix_mode_index != m.mode) std::abort();
  for (int i = 0; i < 3; ++i) {
    if ((glMat4IsIdentity(c->matrix_stack_ptr[i]) != 0) != m.identity[i]) std::abort();
  }
  for (uint32_t n = 0; n < 16; ++n) {
    if ((glIsList(n) == GL_TRUE) != (m.lists.count(n) != 0)) std::abort();
  }
  if (glIsList(kOutside[0]) || glIsList(kOutside[1])) std::abort();
  if (c->compile_flag != (m.compiling ? 1 : 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::silence_stdout();
  UpperInit();
  std::memcpy(table_before, upper_block_table, sizeof table_before);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint16_t* buffers[1] = {picture};
  RenderTarget* target = glCreateRenderTarget(kSide, kSide, buffers, 1);
  if (target == nullptr) std::abort();
  GLContext* c = gl_current_context;
  // Mark the tops, so that an identity shows where it landed.
  for (SllMat4* top : c->matrix_stack_ptr) top->m[0][1] = 1;

  Model m;
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const uint8_t command = next();
    switch (command % 9) {
      case 0: {  // new list
        if (m.compiling) break;
        const uint32_t n = list_number(next());
        const bool execute = command & 0x80;
        glNewList(n, execute ? GL_COMPILE_AND_EXECUTE : GL_COMPILE);
        if (m.lists.count(n)) {
          for (const Step& s : m.lists[n]) m.cells -= cells_of(s);
          m.lists.erase(n);
        }
        m.compiling = true;
        m.executing = execute;
        m.compiling_number = n < 1024 ? static_cast<int64_t>(n) : -1;
        if (m.compiling_number >= 0) m.lists[n];
        break;
      }
      case 1:  // end list
        if (!m.compiling) break;
        glEndList();
        m.compiling = false;
        m.executing = true;
        m.compiling_number = -1;
        break;
      case 2: step(m, {Step::kCall, list_number(next())}); break;
      case 3: {  // generate: the first run of empty slots, filled with empty lists
        const GLsizei count = static_cast<GLsizei>(next() % 6) - 1;
        const GLuint first = glGenLists(count);
        if (count <= 0) {
          if (first != 0) std::abort();
          break;
        }
        int32_t run = 0, expected = -1;
        for (uint32_t n = 0; n < 1024 && expected < 0; ++n) {
          run = m.lists.count(n) ? 0 : run + 1;
          if (run == count) expected = static_cast<int32_t>(n) - count + 1;
        }
        if (expected < 0 ? first != 0 : first != static_cast<GLuint>(expected)) std::abort();
        for (int32_t k = 0; expected >= 0 && k < count; ++k) m.lists[expected + k];
        break;
      }
      case 4: {  // delete
        const uint32_t first = list_number(next());
        const GLsizei range = static_cast<GLsizei>(next() % 20) - 2;
        glDeleteLists(first, range);
        // The numbers first .. first + range - 1, not wrapping past the largest.
        for (int64_t n = first; range > 0 && n < static_cast<int64_t>(first) + range && n < 1024;
             ++n) {
          auto it = m.lists.find(static_cast<uint32_t>(n));
          if (it == m.lists.end() || n == m.compiling_number) continue;
          for (const Step& s : it->second) m.cells -= cells_of(s);
          m.lists.erase(it);
        }
        break;
      }
      case 5: step(m, {Step::kMode, static_cast<uint32_t>(next() % 3)}); break;
      case 6: step(m, {Step::kIdentity, 0}); break;
      case 7: step(m, {Step::kTexCoords, next()}); break;
      case 8:  // back to a marked top, so that later identities stay visible
        c->matrix_stack_ptr[c->matrix_mode_index]->m[0][1] = 1;
        m.identity[m.mode] = false;
        break;
    }
    check(m, c);
  }
  if (m.compiling) glEndList();

  glDeleteRenderTarget(target);
  if (gl_current_context != nullptr) std::abort();
  if (std::memcmp(table_before, upper_block_table, sizeof table_before) != 0) std::abort();
  return 0;
}

// Selection mode, the name stack and hit records (see gl_select.h).
#include "gl/gl_select.h"

#include <GL/gl.h>

#include "gl/gl_assert.h"
#include "gl/gl_context.h"

namespace {

bool selecting(const GLContext* c) { return c->render_mode == GL_SELECT; }

void check_names_present(const GLContext* c, GLCheck check) {
  gl_check(c->name_stack_size > 0, check);
}

}  // namespace

void glSelectBuffer(GLsizei size, GLuint* buffer) {
  GLContext* c = gl_current_context;
  if (c == nullptr) return;
  // Refused while selecting, because select_write then points into the current buffer.
  gl_check(c->render_mode != GL_SELECT, kCheckSelectBufferNotSelecting);
  c->select_buffer = buffer;
  c->select_capacity = size;
}

GLint glRenderMode(GLenum mode) {
  GLContext* c = gl_current_context;
  if (c == nullptr) return 0;
  GLint result = 0;
  switch (c->render_mode) {
    case GL_RENDER: break;
    case GL_SELECT:
      // Leaving select mode returns the hit count, negated after an overflow, so 3 hits with an
      // overflow give -3; leaving render mode returns 0.
      result = c->select_overflowed ? -c->select_hit_count : c->select_hit_count;
      c->select_write = c->select_buffer;
      c->name_stack_size = 0;
      c->select_overflowed = 0;
      break;
    default: gl_assert_fail(kCheckRenderModeCurrent);
  }
  switch (mode) {
    case GL_RENDER: c->render_mode = GL_RENDER; break;
    case GL_SELECT:
      c->render_mode = GL_SELECT;
      // Entering select mode needs a buffer set by glSelectBuffer; the write position, the open
      // record, the count and the overflow flag all restart.
      gl_check(c->select_buffer != nullptr, kCheckRenderModeSelectBuffer);
      c->select_write = c->select_buffer;
      c->select_open_hit = nullptr;
      c->select_hit_count = 0;
      c->select_overflowed = 0;
      break;
    default: gl_assert_fail(kCheckRenderModeRequested);
  }
  return result;
}

void glopInitNames(GLContext* c, GLParam*) {
  // The name ops do nothing outside select mode. Each one clears select_open_hit, so the next hit
  // opens a new record under the current names.
  if (!selecting(c)) return;
  c->name_stack_size = 0;
  c->select_open_hit = nullptr;
}

void glopPushName(GLContext* c, GLParam* p) {
  if (!selecting(c)) return;
  gl_check(c->name_stack_size < kNameStackMax, kCheckOpPushNameRoom);
  c->name_stack[c->name_stack_size++] = p[1].ui;
  c->select_open_hit = nullptr;
}

void glopPopName(GLContext* c, GLParam*) {
  if (!selecting(c)) return;
  check_names_present(c, kCheckOpPopNamePresent);
  --c->name_stack_size;
  c->select_open_hit = nullptr;
}

void glopLoadName(GLContext* c, GLParam* p) {
  if (!selecting(c)) return;
  check_names_present(c, kCheckOpLoadNamePresent);
  c->name_stack[c->name_stack_size - 1] = p[1].ui;
  c->select_open_hit = nullptr;
}

void glAddSelectHit(GLContext* c, uint32_t min, uint32_t max) {
  if (c->select_overflowed) return;
  // While a record is open, later hits only widen its depth range and add nothing to the count.
  if (uint32_t* hit = c->select_open_hit) {
    if (hit[1] > min) hit[1] = min;
    if (hit[2] < max) hit[2] = max;
    return;
  }
  const int64_t written = c->select_write - c->select_buffer;
  const int32_t n = c->name_stack_size;
  // A record takes 3 + n words. With capacity 10, 4 words written and 2 names, 2 + 4 + 3 = 9 fits;
  // with 4 names, 11 exceeds 10, and every later hit is dropped until glRenderMode clears the
  // flag.
  if (n + written + 3 > c->select_capacity) {
    c->select_overflowed = 1;
    return;
  }
  uint32_t* record = c->select_write;
  record[0] = static_cast<uint32_t>(n);
  record[1] = min;
  record[2] = max;
  for (int32_t i = 0; i < n; ++i) record[3 + i] = c->name_stack[i];
  c->select_open_hit = record;
  c->select_write = record + 3 + n;
  ++c->select_hit_count;
}

void glAddSelectDepths(GLContext* c, int32_t zmin, int32_t zmax) {
  // Complementing reverses unsigned order, so zmax supplies the record's min: for zmin 5 and zmax
  // 10, ~10 is below ~5.
  glAddSelectHit(c, ~static_cast<uint32_t>(zmax), ~static_cast<uint32_t>(zmin));
}

// The specular power tables: one table of 1025 powers per quantised shininess, at most eight
// of them, the least recently used refilled when a ninth key comes (see gl_lighting.h).
#include "gl/gl_context.h"
#include "gl/gl_lighting.h"
#include "gl/gl_memory.h"
#include "gl/sll_power.h"

namespace {

void refill(GLContext* c, GLSpecularTable* t, int32_t key, sll shininess) {
  t->shininess_key = key;
  glStampSpecularTable(c, t, 1);
  glFillSpecularTable(t, shininess);
}

}  // namespace

sll glSpecularEntry(int32_t i, sll shininess) {
  if (shininess == 0) return SLL_ONE;
  // i steps of the table: the sum the filling loop would add up, formed at once.
  const sll step = sllInverse(sllFromInt(SPECULAR_TABLE_SIZE));
  return sllPow(step * i, shininess);
}

void glFillSpecularTable(GLSpecularTable* table, sll shininess) {
  for (int32_t i = 0; i <= SPECULAR_TABLE_SIZE; ++i) {
    table->values[i] = glSpecularEntry(i, shininess);
  }
}

// Each use is stamped with the counter. The counter wraps after 2^32 uses; the order of the
// tables may then be wrong for a while, which costs a refill but never a wrong value.
void glStampSpecularTable(GLContext* c, GLSpecularTable* t, int64_t n) {
  if (n <= 0) return;
  // The last of n stamps, and the counter past all of them, modulo 2^32.
  const auto counter = static_cast<uint32_t>(c->spec_use_counter);
  t->last_use = static_cast<int32_t>(counter + static_cast<uint32_t>(n - 1));
  c->spec_use_counter = static_cast<int32_t>(counter + static_cast<uint32_t>(n));
}

void glRepeatSpecularLookups(GLContext* c, GLSpecularTable* t, int32_t key, sll shininess,
                             int64_t n) {
  if (t != nullptr) {
    glStampSpecularTable(c, t, n);
  } else {
    // No table could be allocated: each lookup tries again, as it would have.
    for (int64_t i = 0; i < n; ++i) glGetSpecularTable(c, key, shininess);
  }
}

GLSpecularTable* glGetSpecularTable(GLContext* c, int32_t key, sll shininess) {
  GLSpecularTable* oldest = nullptr;
  for (GLSpecularTable* t = c->spec_tables; t != nullptr; t = t->next) {
    if (t->shininess_key == key) {
      glStampSpecularTable(c, t, 1);
      return t;
    }
    if (oldest == nullptr || t->last_use < oldest->last_use) oldest = t;
  }
  if (c->spec_table_count < SPECULAR_TABLE_MAX) {
    auto* t = gl_alloc<GLSpecularTable>();
    if (t != nullptr) {
      ++c->spec_table_count;
      t->next = c->spec_tables;
      c->spec_tables = t;
      refill(c, t, key, shininess);
      return t;
    }
  }
  // Eight tables, or no memory for another: the one used longest ago takes the new key.
  if (oldest != nullptr) refill(c, oldest, key, shininess);
  return oldest;
}

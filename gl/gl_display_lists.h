// Display lists: numbered chains of op blocks, compiled by glNewList .. glEndList and replayed
// by the call op, which dispatches each op through the op table. Calls nest at most 64 deep, and
// a list never runs while it is being compiled into. The public calls are in <GL/gl.h>.
#pragma once

#include <cstdint>

#include "gl/gl_ops.h"

// Deepest nesting of list calls; a call below it is ignored.
constexpr int32_t kListCallDepthMax = 64;

struct GLDisplayList {
  GLParamBlock* first_block;
};

// Op 40: runs list cell 1 (an empty slot, a number outside the table, a list being compiled or
// a call beyond the nesting limit does nothing).
void glopCallList(GLContext* c, GLParam* p);
// Ops 42 and 43 end a list and chain its blocks; the list walker consumes them, so dispatching
// one is a failed check.
void glopEndList(GLContext* c, GLParam* p);
void glopNextBuffer(GLContext* c, GLParam* p);

// Frees every list of the context and forgets a list being compiled.
void glFreeDisplayLists(GLContext* c);

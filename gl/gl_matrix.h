// Matrix modes and the matrix stacks of the context: the handlers of the matrix ops.
#pragma once

#include "gl/gl_ops.h"

// Op 8: selects the stack of GL_MODELVIEW, GL_PROJECTION or GL_TEXTURE (any other mode is a
// failed check).
void glopMatrixMode(GLContext* c, GLParam* p);
// Op 10: the top of the current stack becomes the identity.
void glopLoadIdentity(GLContext* c, GLParam* p);

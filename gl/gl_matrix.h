// Matrix modes and the matrix stacks of the context: the handlers of the matrix ops. Each works
// on the top T of the stack the matrix mode selects; the multiplying ops compute T = T x M, so
// the transform issued last applies to a vertex first. Every op that changes a matrix raises
// matrices_changed, whatever the mode. The entry points are in <GL/gl.h>.
#pragma once

#include "gl/gl_ops.h"

// Op 8: selects the stack of GL_MODELVIEW, GL_PROJECTION or GL_TEXTURE (any other mode is a
// failed check); the changed flag stays.
void glopMatrixMode(GLContext* c, GLParam* p);
// Op 9: T[r][c] = cell 1 + 4c + r (the values arrive in column order).
void glopLoadMatrix(GLContext* c, GLParam* p);
// Op 10: the top of the current stack becomes the identity.
void glopLoadIdentity(GLContext* c, GLParam* p);
// Op 11: T = T x A, A read from the cells as op 9 reads them.
void glopMultMatrix(GLContext* c, GLParam* p);
// Ops 12, 13: a copy of T one level up / back down one level; pushing past the stack's depth
// (32 modelview, 8 projection and texture) or popping its base is a failed check.
void glopPushMatrix(GLContext* c, GLParam* p);
void glopPopMatrix(GLContext* c, GLParam* p);
// Op 14: rotation by cell 1 degrees about the axis of cells 2 to 4, anticlockwise seen from
// the axis tip. A coordinate axis (negative ones by the negated angle) takes the exact
// single-axis matrix; any other axis is normalised first, and an axis too short to normalise
// changes nothing. No axis at all multiplies by the identity.
void glopRotate(GLContext* c, GLParam* p);
// Ops 15, 16: T = T x translation / T = T x scale by cells 1 to 3.
void glopTranslate(GLContext* c, GLParam* p);
void glopScale(GLContext* c, GLParam* p);
// Op 18: T = T x the perspective matrix of left, right, bottom, top, near, far.
void glopFrustum(GLContext* c, GLParam* p);
// Op 19: T = T x the orthographic matrix; a zero width, height or depth changes nothing.
void glopOrtho(GLContext* c, GLParam* p);

// Matrix ops on the top of the stack the matrix mode selects (see gl_matrix.h).
#include "gl/gl_matrix.h"

#include <GL/gl.h>

#include "gl/gl_assert.h"
#include "gl/gl_context.h"

namespace {

// The pointer to the current top of the stack that matrix_mode_index selects; callers write
// through it, so each op here changes only that stack.
SllMat4* top(GLContext* c) { return c->matrix_stack_ptr[c->matrix_mode_index]; }

// The 16 cells from p[1] on, in column order, as a row-major matrix.
SllMat4 matrix_of_cells(const GLParam* p) {
  SllMat4 m;
  // Cell p[1 + 4*col + r] lands in row r, column col: p[1] to p[4] form column 0 and p[13] to
  // p[16] column 3, where a translation sits; for r = 1, col = 2 the cell is p[10].
  for (int r = 0; r < 4; ++r) {
    for (int col = 0; col < 4; ++col) m.m[r][col] = p[1 + 4 * col + r].f;
  }
  return m;
}

// The shared tail of the multiplying ops: T becomes T x m in place and matrices_changed is raised.
void multiply_top(GLContext* c, const SllMat4& m) {
  glMat4MulInPlace(top(c), &m);
  c->matrices_changed = 1;
}

// The rotation about a normalised axis (x, y, z) by angle a radians.
SllMat4 axis_rotation(sll a, sll x, sll y, sll z) {
  const sll cosine = sllCos(a), sine = sllSin(a), d = sllSub(SLL_ONE, cosine);
  SllMat4 r;
  glMat4Identity(&r);
  // Each diagonal entry is the axis component squared plus cos times its complement; for the axis
  // (0, 0, 1) this gives m[0][0] = m[1][1] = cos and m[2][2] = 1.
  r.m[0][0] = sllAdd(sllMul(x, x), sllMul(cosine, sllSub(SLL_ONE, sllMul(x, x))));
  r.m[1][1] = sllAdd(sllMul(y, y), sllMul(cosine, sllSub(SLL_ONE, sllMul(y, y))));
  r.m[2][2] = sllAdd(sllMul(z, z), sllMul(cosine, sllSub(SLL_ONE, sllMul(z, z))));
  // The entries of each off-diagonal pair differ only in the sign of the sine term; for the axis
  // (0, 0, 1), m[0][1] = -sin and m[1][0] = sin, so a point on +x turns toward +y.
  r.m[0][1] = sllSub(sllMul(sllMul(x, y), d), sllMul(z, sine));
  r.m[1][0] = sllAdd(sllMul(sllMul(x, y), d), sllMul(z, sine));
  r.m[0][2] = sllAdd(sllMul(sllMul(z, x), d), sllMul(y, sine));
  r.m[2][0] = sllSub(sllMul(sllMul(z, x), d), sllMul(y, sine));
  r.m[1][2] = sllSub(sllMul(sllMul(y, z), d), sllMul(x, sine));
  r.m[2][1] = sllAdd(sllMul(sllMul(y, z), d), sllMul(x, sine));
  return r;
}

}  // namespace

// The index set here is the one top() and push/pop use; 0, 1, 2 is also the order in which
// glGetFloatv reads the three stacks.
void glopMatrixMode(GLContext* c, GLParam* p) {
  switch (p[1].i) {
    case GL_MODELVIEW: c->matrix_mode_index = 0; break;
    case GL_PROJECTION: c->matrix_mode_index = 1; break;
    case GL_TEXTURE: c->matrix_mode_index = 2; break;
    default: gl_assert_fail(kCheckOpMatrixMode);
  }
}

void glopLoadMatrix(GLContext* c, GLParam* p) {
  *top(c) = matrix_of_cells(p);
  c->matrices_changed = 1;
}

void glopLoadIdentity(GLContext* c, GLParam*) {
  glMat4Identity(top(c));
  c->matrices_changed = 1;
}

void glopMultMatrix(GLContext* c, GLParam* p) { multiply_top(c, matrix_of_cells(p)); }

void glopPushMatrix(GLContext* c, GLParam*) {
  const int n = c->matrix_mode_index;
  // Compares the index of the slot above the top with the depth limit: with a limit of 8 and the
  // top at index 6, the push goes to index 7, and a further push fails because 8 is not below 8.
  gl_check(c->matrix_stack_ptr[n] - c->matrix_stack[n] + 1 < c->matrix_stack_depth_max[n],
           kCheckOpPushMatrixRoom);
  // The new level starts as a copy of the old top, so later ops change the copy and a pop brings
  // back the original.
  c->matrix_stack_ptr[n][1] = c->matrix_stack_ptr[n][0];
  ++c->matrix_stack_ptr[n];
  c->matrices_changed = 1;
}

void glopPopMatrix(GLContext* c, GLParam*) {
  const int n = c->matrix_mode_index;
  gl_check(c->matrix_stack_ptr[n] > c->matrix_stack[n], kCheckOpPopMatrixDepth);
  --c->matrix_stack_ptr[n];
  c->matrices_changed = 1;
}

void glopRotate(GLContext* c, GLParam* p) {
  // Degrees to radians: 90 gives 90 x pi / 180 = pi / 2.
  sll a = sllDivide(sllMul(p[1].f, SLL_PI), sllFromInt(180));
  const sll x = p[2].f, y = p[3].f, z = p[4].f;
  const int nonzero = (x != 0) + (y != 0) + (z != 0);
  SllMat4 r;
  if (nonzero == 0) {
    glMat4Identity(&r);
  } else if (nonzero == 1) {
    const int axis = x != 0 ? 0 : y != 0 ? 1 : 2;
    const sll component = axis == 0 ? x : axis == 1 ? y : z;
    // Rotating about the negative axis by a equals rotating about the positive axis by -a, so the
    // exact single-axis matrix still applies.
    if (component < 0) a = sllNeg(a);
    glMat4Rotate(&r, a, axis);
  } else {
    // Long axes are shifted down before squaring, so that the length cannot overflow.
    SllVec3 axis = glVec3Make(x, y, z);
    // When normalising fails, the op returns before multiply_top, leaving both T and
    // matrices_changed untouched.
    if (glVec3Normalize(&axis) != 0) return;
    r = axis_rotation(a, axis.x, axis.y, axis.z);
  }
  multiply_top(c, r);
}

void glopTranslate(GLContext* c, GLParam* p) {
  const sll x = p[1].f, y = p[2].f, z = p[3].f;
  SllMat4* t = top(c);
  // Only column 3 changes: it becomes T times (x, y, z, 1), which equals T x translation without
  // building that matrix; starting from the identity, translate(2, 3, 4) gives m[0][3] = 2,
  // m[1][3] = 3 and m[2][3] = 4.
  for (int i = 0; i < 4; ++i) {
    t->m[i][3] =
        sllAdd(sllAdd(sllAdd(sllMul(t->m[i][0], x), sllMul(t->m[i][1], y)), sllMul(t->m[i][2], z)),
               t->m[i][3]);
  }
  c->matrices_changed = 1;
}

void glopScale(GLContext* c, GLParam* p) {
  const sll x = p[1].f, y = p[2].f, z = p[3].f;
  SllMat4* t = top(c);
  // Scaling columns 0 to 2 by x, y, z equals T x diag(x, y, z, 1); column 3 keeps any translation.
  for (int i = 0; i < 4; ++i) {
    t->m[i][0] = sllMul(t->m[i][0], x);
    t->m[i][1] = sllMul(t->m[i][1], y);
    t->m[i][2] = sllMul(t->m[i][2], z);
  }
  c->matrices_changed = 1;
}

void glopFrustum(GLContext* c, GLParam* p) {
  const sll l = p[1].f, r = p[2].f, b = p[3].f, t = p[4].f, n = p[5].f, f = p[6].f;
  const sll two_n = sllShiftLeft(n, 1);
  SllMat4 m = {};
  m.m[0][0] = sllDivide(two_n, sllSub(r, l));
  m.m[1][1] = sllDivide(two_n, sllSub(t, b));
  m.m[0][2] = sllDivide(sllAdd(r, l), sllSub(r, l));
  m.m[1][2] = sllDivide(sllAdd(t, b), sllSub(t, b));
  m.m[2][2] = sllDivide(sllNeg(sllAdd(f, n)), sllSub(f, n));
  m.m[2][3] = sllDivide(sllNeg(sllMul(sllShiftLeft(f, 1), n)), sllSub(f, n));
  // This row makes the clip w equal to -z, which the perspective divide then uses.
  m.m[3][2] = sllNeg(SLL_ONE);
  multiply_top(c, m);
}

void glopOrtho(GLContext* c, GLParam* p) {
  const sll l = p[1].f, r = p[2].f, b = p[3].f, t = p[4].f, n = p[5].f, f = p[6].f;
  const sll width = sllSub(r, l), height = sllSub(t, b), depth = sllSub(f, n);
  if (width == 0 || height == 0 || depth == 0) return;
  SllMat4 m = {};
  // 2 / width is formed as the inverse doubled; for l = -1 and r = 1 the width is 2, so m[0][0] =
  // 1 and m[0][3] = -(0 / 2) = 0.
  m.m[0][0] = sllShiftLeft(sllInverse(width), 1);
  m.m[1][1] = sllShiftLeft(sllInverse(height), 1);
  m.m[2][2] = sllNeg(sllShiftLeft(sllInverse(depth), 1));
  m.m[0][3] = sllNeg(sllDivide(sllAdd(r, l), width));
  m.m[1][3] = sllNeg(sllDivide(sllAdd(t, b), height));
  m.m[2][3] = sllNeg(sllDivide(sllAdd(f, n), depth));
  m.m[3][3] = SLL_ONE;
  multiply_top(c, m);
}

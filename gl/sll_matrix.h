// Fixed-point vectors and matrices of the renderer. Matrices are row-major, m[row][column], and
// transform column vectors (the translation is column 3). Every product is sllMul and sums are
// added in index order, so code that writes an operation out inline gets the same bits.
#pragma once

#include <cstdint>

#include "gl/sll.h"

struct SllVec3 {
  sll x, y, z;
  sll& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
  sll operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

struct SllVec4 {
  sll x, y, z, w;
  sll& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  sll operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

struct SllMat3 {
  sll m[3][3];
};

struct SllMat4 {
  sll m[4][4];
};

SllVec3 glVec3Make(sll x, sll y, sll z);
SllVec4 glVec4Make(sll x, sll y, sll z, sll w);
void glVec3Copy(SllVec3* destination, const SllVec3* source);
// The right shift of v's components that keeps their squares and the sum of the three from
// overflowing: 0 while every component is below 16384.0.
int glVec3SquareShift(const SllVec3* v);
// Divides each component by the length and returns 0; returns 1 and leaves the vector as it is
// when the squared length is 0. Components whose squares would overflow are shifted down first.
int glVec3Normalize(SllVec3* v);

void glMat4Identity(SllMat4* m);
// 1 when every element equals the identity's exactly.
int glMat4IsIdentity(const SllMat4* m);
void glMat4Copy(SllMat4* destination, const SllMat4* source);
// destination = source transposed (the two distinct).
void glMat4Transpose(SllMat4* destination, const SllMat4* source);
// c = a x b (c distinct from a and b).
void glMat4Mul(SllMat4* c, const SllMat4* a, const SllMat4* b);
// a = a x b.
void glMat4MulInPlace(SllMat4* a, const SllMat4* b);
// result = m x (v, 1), rows 0 to 2.
void glMat4MulVec3(SllVec3* result, const SllMat4* m, const SllVec3* v);
// result = the upper 3 x 3 of m times v.
void glMat3MulVec3(SllVec3* result, const SllMat4* m, const SllVec3* v);
// result = m x v.
void glMat4MulVec4(SllVec4* result, const SllMat4* m, const SllVec4* v);
// Inverse of a rigid transform (rotation and translation).
void glMat4InvertOrtho(SllMat4* result, const SllMat4* m);
// m = rotation by angle radians about coordinate axis 0 (x), 1 (y) or 2 (z).
void glMat4Rotate(SllMat4* m, sll angle, int axis);
// result = the adjugate of m divided by its determinant.
void glMat3Invert(SllMat3* result, const SllMat3* m);
// Gauss-Jordan inverse of the n x n row-major matrix m into r; m is destroyed. Returns 0, or 1
// when a column has no nonzero pivot (r and m are then left half-processed).
int glMatInvert(sll* r, sll* m, int n);
// Inverse of m through a private copy; 1 when singular.
int glMat4Invert(SllMat4* result, const SllMat4* m);

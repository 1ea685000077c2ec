// Matrix inverses of the collision tests and picking, in the GL's column order (element
// [4 * column + row]).
#pragma once

// out := the inverse of m by cofactors (adjugate over the determinant), in double. False, out
// untouched, when the determinant is 0 or not finite.
bool invert_matrix4(const double m[16], double out[16]);

// out := the inverse of the affine matrix m (its upper 3 x 3 part and translation; the fourth
// row is taken as 0, 0, 0, 1), computed in double. False, out untouched, when the 3 x 3 part is
// singular or m holds a value that is not finite.
bool invert_affine(const float m[16], float out[16]);

// The largest factor by which the linear part of the affine matrix m stretches a vector (its
// largest singular value): exact for a uniform scale, the largest axis factor otherwise.
float largest_stretch(const float m[16]);

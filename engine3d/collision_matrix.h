// Matrix inverses of the collision tests, picking and the special light, in the GL's column
// order (element [4 * column + row]).
#pragma once

// The upper 3 x 3 part of the matrix m in double: its determinant, and its 2 x 2 minors laid out
// as the inverse is, so that row i, column j of the inverse is (-1)^(i + j) minor[i][j] /
// determinant. The signs are left to the caller, which folds them into its own sums. Inline, so
// that each caller's arithmetic is compiled as one expression with its own.
struct Minors3 {
  double minor[3][3];
  double determinant;
};
inline Minors3 minors3(const float m[16]) {
  // The rows of the 3 x 3 part are (a b c), (d e f), (g h k).
  const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
               k = m[10];
  Minors3 out;
  out.minor[0][0] = e * k - f * h;
  out.minor[0][1] = b * k - c * h;
  out.minor[0][2] = b * f - c * e;
  out.minor[1][0] = d * k - f * g;
  out.minor[1][1] = a * k - c * g;
  out.minor[1][2] = a * f - c * d;
  out.minor[2][0] = d * h - e * g;
  out.minor[2][1] = a * h - b * g;
  out.minor[2][2] = a * e - b * d;
  out.determinant = a * out.minor[0][0] - b * out.minor[1][0] + c * out.minor[2][0];
  return out;
}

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

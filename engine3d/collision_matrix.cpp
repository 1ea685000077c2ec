// Matrix inverses and the stretch factor of the collision tests and picking.
#include "engine3d/collision_matrix.h"

#include <algorithm>
#include <cmath>

namespace {

// The determinant of the 3 x 3 matrix of the rows and columns given (column order, 4 x 4).
double minor3(const double m[16], const int rows[3], const int columns[3]) {
  auto at = [&](int r, int c) { return m[4 * columns[c] + rows[r]]; };
  return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
         at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
         at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

// The three indices of 0..3 other than k.
void others(int k, int out[3]) {
  for (int i = 0, n = 0; i < 4; ++i) {
    if (i != k) out[n++] = i;
  }
}

}  // namespace

bool invert_matrix4(const double m[16], double out[16]) {
  double cofactor[16];
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      int rows[3], columns[3];
      others(row, rows);
      others(column, columns);
      const double sign = (row + column) % 2 == 0 ? 1.0 : -1.0;
      cofactor[4 * column + row] = sign * minor3(m, rows, columns);
    }
  }
  double det = 0.0;
  for (int column = 0; column < 4; ++column) det += m[4 * column] * cofactor[4 * column];
  if (det == 0.0 || !std::isfinite(det)) return false;
  // The inverse is the transposed cofactor matrix over the determinant.
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) out[4 * column + row] = cofactor[4 * row + column] / det;
  }
  return true;
}

bool invert_affine(const float m[16], float out[16]) {
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(m[i])) return false;
  }
  const Minors3 n = minors3(m);
  const double det = n.determinant;
  if (det == 0.0 || !std::isfinite(det)) return false;
  // Rows of the inverse of the 3 x 3 part.
  const double(&p)[3][3] = n.minor;
  const double r[3][3] = {{p[0][0] / det, -p[0][1] / det, p[0][2] / det},
                          {-p[1][0] / det, p[1][1] / det, -p[1][2] / det},
                          {p[2][0] / det, -p[2][1] / det, p[2][2] / det}};
  const double t[3] = {m[12], m[13], m[14]};
  double result[16];
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) result[4 * column + row] = r[row][column];
    result[12 + row] = -(r[row][0] * t[0] + r[row][1] * t[1] + r[row][2] * t[2]);
    result[4 * row + 3] = 0.0;
  }
  result[15] = 1.0;
  for (int i = 0; i < 16; ++i) {
    if (!(std::fabs(result[i]) <= 3.4e38)) return false;
  }
  for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(result[i]);
  return true;
}

float largest_stretch(const float m[16]) {
  // The largest eigenvalue of the symmetric S = L^T L (L the 3 x 3 part), by the closed form of
  // a symmetric 3 x 3 matrix's eigenvalues; its square root is the largest stretch.
  double s[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      s[i][j] = 0.0;
      for (int k = 0; k < 3; ++k) {
        s[i][j] += static_cast<double>(m[4 * i + k]) * static_cast<double>(m[4 * j + k]);
      }
    }
  }
  const double off = s[0][1] * s[0][1] + s[0][2] * s[0][2] + s[1][2] * s[1][2];
  double largest;
  if (off == 0.0) {
    largest = std::max(s[0][0], std::max(s[1][1], s[2][2]));
  } else {
    const double q = (s[0][0] + s[1][1] + s[2][2]) / 3.0;
    const double p2 = (s[0][0] - q) * (s[0][0] - q) + (s[1][1] - q) * (s[1][1] - q) +
                      (s[2][2] - q) * (s[2][2] - q) + 2.0 * off;
    const double p = std::sqrt(p2 / 6.0);
    double b[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) b[i][j] = (s[i][j] - (i == j ? q : 0.0)) / p;
    }
    const double det_b = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                         b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                         b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    const double half = std::max(-1.0, std::min(1.0, det_b / 2.0));
    largest = q + 2.0 * p * std::cos(std::acos(half) / 3.0);
  }
  const double stretch = std::sqrt(std::max(largest, 0.0));
  return stretch > 3.4e38 ? 3.4e38f : static_cast<float>(stretch);
}

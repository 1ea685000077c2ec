// Fixed-point vectors and matrices (see sll_matrix.h).
#include "gl/sll_matrix.h"

namespace {

// The pivot key: the raw bits with bit 60 cleared, compared unsigned (negative values rank first).
uint64_t pivot_key(sll v) { return static_cast<uint64_t>(v) & ~(uint64_t{1} << 60); }

// Largest component magnitude whose square still leaves room for a sum of three: 16384.0.
constexpr uint64_t kNormalizeLimit = uint64_t{1} << 46;

}  // namespace

// Copies the whole struct, so destination and source may be the same vector.
void glVec3Copy(SllVec3* destination, const SllVec3* source) { *destination = *source; }

int glVec3SquareShift(const SllVec3* v) {
  uint64_t largest = sllMagnitude(v->x);
  if (sllMagnitude(v->y) > largest) largest = sllMagnitude(v->y);
  if (sllMagnitude(v->z) > largest) largest = sllMagnitude(v->z);
  // The limit is 2^46 raw (16384.0); its square is 2^28, and three such squares still fit below
  // 2^31. A component of 65536.0 (raw 2^48) stays at or above the limit after shifts of 1 and 2,
  // so the result is 3.
  int shift = 0;
  while ((largest >> shift) >= kNormalizeLimit) ++shift;
  return shift;
}

int glVec3Normalize(SllVec3* v) {
  // Only the direction matters: shift large components down until their squares cannot overflow.
  const int shift = glVec3SquareShift(v);
  // Shifting all three components by the same amount keeps the direction, so the unit vector comes
  // out the same.
  const sll x = v->x >> shift, y = v->y >> shift, z = v->z >> shift;
  const sll s = sllAdd(sllAdd(sllMul(x, x), sllMul(y, y)), sllMul(z, z));
  // The vector has not been written yet, so a zero vector is left exactly as it came in.
  if (s == 0) return 1;
  const sll length = sllSqrt(s);
  v->x = sllDivide(x, length);
  v->y = sllDivide(y, length);
  v->z = sllDivide(z, length);
  return 0;
}

void glMat4Identity(SllMat4* m) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m->m[i][j] = i == j ? SLL_ONE : 0;
  }
}

int glMat4IsIdentity(const SllMat4* m) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (m->m[i][j] != (i == j ? SLL_ONE : 0)) return 0;
    }
  }
  return 1;
}

void glMat4Copy(SllMat4* destination, const SllMat4* source) { *destination = *source; }

void glMat4Transpose(SllMat4* destination, const SllMat4* source) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) destination->m[i][j] = source->m[j][i];
  }
}

void glMat4Mul(SllMat4* c, const SllMat4* a, const SllMat4* b) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      sll sum = 0;
      for (int k = 0; k < 4; ++k) sum = sllAdd(sum, sllMul(a->m[i][k], b->m[k][j]));
      c->m[i][j] = sum;
    }
  }
}

// glMat4Mul needs c distinct from a, so it reads from a snapshot of a.
void glMat4MulInPlace(SllMat4* a, const SllMat4* b) {
  const SllMat4 copy = *a;
  glMat4Mul(a, &copy, b);
}

void glMat4MulVec3(SllVec3* result, const SllMat4* m, const SllVec3* v) {
  // Building the result in a local lets result alias v.
  SllVec3 out;
  for (int i = 0; i < 3; ++i) {
    // The three row terms are summed first and the translation in column 3 is added last.
    out[i] = sllAdd(sllAdd(sllAdd(sllMul(m->m[i][0], v->x), sllMul(m->m[i][1], v->y)),
                           sllMul(m->m[i][2], v->z)),
                    m->m[i][3]);
  }
  *result = out;
}

void glMat3MulVec3(SllVec3* result, const SllMat4* m, const SllVec3* v) {
  SllVec3 out;
  for (int i = 0; i < 3; ++i) {
    out[i] = sllAdd(sllAdd(sllMul(m->m[i][0], v->x), sllMul(m->m[i][1], v->y)),
                    sllMul(m->m[i][2], v->z));
  }
  *result = out;
}

void glMat4MulVec4(SllVec4* result, const SllMat4* m, const SllVec4* v) {
  SllVec4 out;
  for (int i = 0; i < 4; ++i) {
    sll sum = 0;
    for (int j = 0; j < 4; ++j) sum = sllAdd(sum, sllMul(m->m[i][j], (*v)[j]));
    out[i] = sum;
  }
  *result = out;
}

// For a rotation R with translation t, the inverse is R transposed with translation -(R
// transposed) t. Each out.m[i][3] is minus the dot product of column i with column 3. Only rigid
// inputs give a true inverse.
void glMat4InvertOrtho(SllMat4* result, const SllMat4* m) {
  SllMat4 out;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out.m[i][j] = m->m[j][i];
    out.m[i][3] =
        sllNeg(sllAdd(sllAdd(sllMul(m->m[0][i], m->m[0][3]), sllMul(m->m[1][i], m->m[1][3])),
                      sllMul(m->m[2][i], m->m[2][3])));
  }
  // The bottom row is always set to 0 0 0 1, whatever m holds there.
  out.m[3][0] = out.m[3][1] = out.m[3][2] = 0;
  out.m[3][3] = SLL_ONE;
  *result = out;
}

void glMat4Rotate(SllMat4* m, sll angle, int axis) {
  const sll s = sllSin(angle);
  const sll c = sllCos(angle);
  // v and w are the two other axes in cyclic order. For axis 0 they are 1 and 2, and for axis 1
  // they are 2 and 0, which puts +sin at m[0][2].
  const int v = (axis + 1) % 3, w = (axis + 2) % 3;
  glMat4Identity(m);
  m->m[v][v] = c;
  m->m[v][w] = sllNeg(s);
  m->m[w][v] = s;
  m->m[w][w] = c;
}

void glMat3Invert(SllMat3* result, const SllMat3* m) {
  const auto& a = m->m;
  // The cofactor of element (i, j) from the 2 x 2 minor of the other rows and columns.
  auto cofactor = [&a](int i, int j) {
    // The cyclic choice of rows and columns gives each minor its cofactor sign directly.
    const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
    return sllSub(sllMul(a[r0][c0], a[r1][c1]), sllMul(a[r0][c1], a[r1][c0]));
  };
  // The determinant is expanded along row 0.
  const sll det = sllAdd(sllAdd(sllMul(a[0][0], cofactor(0, 0)), sllMul(a[0][1], cofactor(0, 1))),
                         sllMul(a[0][2], cofactor(0, 2)));
  SllMat3 out;
  for (int i = 0; i < 3; ++i) {
    // The indices are swapped, so this is the transposed cofactor matrix, the adjugate.
    for (int j = 0; j < 3; ++j) out.m[i][j] = sllDivide(cofactor(j, i), det);
  }
  *result = out;
}

int glMatInvert(sll* r, sll* m, int n) {
  // r starts as the identity and gets every row operation applied to m, which leaves it as the
  // inverse.
  for (int i = 0; i < n * n; ++i) r[i] = 0;
  for (int i = 0; i < n; ++i) r[i * n + i] = SLL_ONE;

  for (int j = 0; j < n; ++j) {
    int chosen = j, largest = j;
    for (int k = j + 1; k < n; ++k) {
      // chosen has the largest pivot key. Negative values have bit 63 set, so they rank above
      // every positive value.
      if (pivot_key(m[k * n + j]) > pivot_key(m[chosen * n + j])) chosen = k;
      if (sllMagnitude(m[k * n + j]) > sllMagnitude(m[largest * n + j])) largest = k;
    }
    // The key rule can prefer a tiny negative pivot over a large positive one: below 2^-16 of
    // the column's largest magnitude, the largest is taken instead.
    // (|chosen| 2^16 < |largest|, without a wider type.)
    const uint64_t largest_magnitude = sllMagnitude(m[largest * n + j]);
    // For example, with a largest magnitude of 1.0 (raw 2^32) the bound is 65535 raw, so any
    // chosen pivot below 2^-16 is replaced.
    if (largest_magnitude != 0 &&
        sllMagnitude(m[chosen * n + j]) <= (largest_magnitude - 1) >> 16) {
      chosen = largest;
    }
    const sll pivot = m[chosen * n + j];
    if (pivot == 0) return 1;
    if (chosen != j) {
      // Rows are swapped in r as well as m, so r stays in step with m.
      for (int i = 0; i < n; ++i) {
        const sll t = m[j * n + i];
        m[j * n + i] = m[chosen * n + i];
        m[chosen * n + i] = t;
        const sll u = r[j * n + i];
        r[j * n + i] = r[chosen * n + i];
        r[chosen * n + i] = u;
      }
    }
    // Multiplying the pivot row by the reciprocal brings the pivot to about 1.0.
    const sll p = sllInverse(pivot);
    for (int i = 0; i < n; ++i) {
      m[j * n + i] = sllMul(m[j * n + i], p);
      r[j * n + i] = sllMul(r[j * n + i], p);
    }
    for (int l = 0; l < n; ++l) {
      if (l == j) continue;
      // The factor is read before row l changes. Every row except j has column j cleared.
      const sll t = m[l * n + j];
      for (int i = 0; i < n; ++i) {
        m[l * n + i] = sllSub(m[l * n + i], sllMul(m[j * n + i], t));
        r[l * n + i] = sllSub(r[l * n + i], sllMul(r[j * n + i], t));
      }
    }
  }
  return 0;
}

int glMat4Invert(SllMat4* result, const SllMat4* m) {
  // The copy is needed because glMatInvert destroys its input, and it also lets result be the same
  // matrix as m.
  SllMat4 copy = *m;
  return glMatInvert(&result->m[0][0], &copy.m[0][0], 4);
}

// Fixed-point vectors and matrices: exact results on integer matrices, the rotation layout per
// axis, normalisation with its zero and overflow cases, and the inverses.
#include "gl/sll_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

double value_of(sll a) { return std::ldexp(static_cast<double>(a), -32); }

SllMat4 from_ints(const int32_t (&v)[4][4]) {
  SllMat4 m;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m.m[i][j] = sllFromInt(v[i][j]);
  }
  return m;
}

void expect_mat_eq(const SllMat4& got, const SllMat4& want) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(got.m[i][j], want.m[i][j]) << i << "," << j;
  }
}

// Largest deviation of a x b from the identity.
double distance_from_identity(const SllMat4& a, const SllMat4& b) {
  SllMat4 p;
  glMat4Mul(&p, &a, &b);
  double worst = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      worst = std::fmax(worst, std::fabs(value_of(p.m[i][j]) - (i == j ? 1.0 : 0.0)));
    }
  }
  return worst;
}

sll radians(int32_t degrees) {
  return sllDivide(sllMul(sllFromInt(degrees), SLL_PI), sllFromInt(180));
}

TEST(SllVector, NormalizeKeepsTheDirection) {
  const sll big = sllFromInt(30000), bigger = sllFromInt(40000);
  // A quotient is good to about 2 x length x 2^-32 (the reciprocal of the length is coarse).
  const struct {
    SllVec3 v;
    double x, y, z, tolerance;
  } cases[] = {
      {{sllFromInt(3), sllFromInt(4), 0}, 0.6, 0.8, 0, 1e-8},
      {{0, sllFromInt(-2), 0}, 0, -1, 0, 1e-8},
      // Squares of these overflow the number range: the components are shifted down first.
      {{big, bigger, 0}, 0.6, 0.8, 0, 1e-5},
      {{INT64_MIN, 0, 0}, -1, 0, 0, 1e-5},
      {{-big, big, -big}, -0.57735027, 0.57735027, -0.57735027, 1e-5},
  };
  for (const auto& c : cases) {
    SllVec3 v = c.v;
    EXPECT_EQ(glVec3Normalize(&v), 0);
    EXPECT_NEAR(value_of(v.x), c.x, c.tolerance);
    EXPECT_NEAR(value_of(v.y), c.y, c.tolerance);
    EXPECT_NEAR(value_of(v.z), c.z, c.tolerance);
  }
  // A zero vector, and one whose squares vanish, are left as they are.
  for (SllVec3 zero : {SllVec3{0, 0, 0}, SllVec3{1, -1, 0}}) {
    SllVec3 v = zero;
    EXPECT_EQ(glVec3Normalize(&v), 1);
    EXPECT_EQ(v.x, zero.x);
    EXPECT_EQ(v.y, zero.y);
    EXPECT_EQ(v.z, zero.z);
  }
}

TEST(SllMatrix, IdentityCopyAndTranspose) {
  SllMat4 m;
  glMat4Identity(&m);
  EXPECT_EQ(glMat4IsIdentity(&m), 1);
  m.m[3][2] = 1;  // one raw unit off
  EXPECT_EQ(glMat4IsIdentity(&m), 0);

  const SllMat4 a = from_ints({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
  SllMat4 t, copy;
  glMat4Transpose(&t, &a);
  glMat4Copy(&copy, &a);
  expect_mat_eq(copy, a);
  expect_mat_eq(t, from_ints({{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}}));
}

TEST(SllMatrix, ProductsOnIntegerMatricesAreExact) {
  const SllMat4 a = from_ints({{1, 2, 0, -1}, {0, 1, 3, 2}, {4, 0, 1, 0}, {0, 0, 0, 1}});
  const SllMat4 b = from_ints({{2, 0, 1, 5}, {1, -1, 0, 0}, {0, 3, 2, -2}, {0, 0, 0, 1}});
  const SllMat4 ab = from_ints({{4, -2, 1, 4}, {1, 8, 6, -4}, {8, 3, 6, 18}, {0, 0, 0, 1}});
  SllMat4 c;
  glMat4Mul(&c, &a, &b);
  expect_mat_eq(c, ab);
  SllMat4 in_place = a;
  glMat4MulInPlace(&in_place, &b);
  expect_mat_eq(in_place, ab);

  const SllVec3 v{sllFromInt(1), sllFromInt(-2), sllFromInt(3)};
  SllVec3 r3;
  glMat4MulVec3(&r3, &a, &v);  // with the translation column
  EXPECT_EQ(r3.x, sllFromInt(-4));
  EXPECT_EQ(r3.y, sllFromInt(9));
  EXPECT_EQ(r3.z, sllFromInt(7));
  glMat3MulVec3(&r3, &a, &v);  // without it
  EXPECT_EQ(r3.x, sllFromInt(-3));
  EXPECT_EQ(r3.y, sllFromInt(7));
  EXPECT_EQ(r3.z, sllFromInt(7));
  const SllVec4 w{sllFromInt(1), sllFromInt(-2), sllFromInt(3), sllFromInt(2)};
  SllVec4 r4;
  glMat4MulVec4(&r4, &a, &w);
  EXPECT_EQ(r4.x, sllFromInt(-5));
  EXPECT_EQ(r4.y, sllFromInt(11));
  EXPECT_EQ(r4.z, sllFromInt(7));
  EXPECT_EQ(r4.w, sllFromInt(2));
}

TEST(SllMatrix, RotationFillsTheTwoOtherAxes) {
  // 90 degrees: sine exactly 1.0, cosine 120 raw units.
  const sll s = SLL_ONE, c = 120;
  const struct {
    int axis;
    sll m[4][4];
  } cases[] = {
      {2, {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, SLL_ONE, 0}, {0, 0, 0, SLL_ONE}}},
      {0, {{SLL_ONE, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, SLL_ONE}}},
      {1, {{c, 0, s, 0}, {0, SLL_ONE, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, SLL_ONE}}},
  };
  for (const auto& k : cases) {
    SllMat4 m, want;
    glMat4Rotate(&m, radians(90), k.axis);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) want.m[i][j] = k.m[i][j];
    }
    SCOPED_TRACE(k.axis);
    expect_mat_eq(m, want);
  }
}

TEST(SllMatrix, RigidInverseTransposesAndMovesBack) {
  const SllMat4 m = from_ints({{0, -1, 0, 5}, {1, 0, 0, -7}, {0, 0, 1, 2}, {0, 0, 0, 1}});
  SllMat4 inverse;
  glMat4InvertOrtho(&inverse, &m);
  expect_mat_eq(inverse, from_ints({{0, 1, 0, 7}, {-1, 0, 0, 5}, {0, 0, 1, -2}, {0, 0, 0, 1}}));
}

TEST(SllMatrix, ThreeByThreeInverseIsTheScaledAdjugate) {
  SllMat3 m{{{sllFromInt(2), 0, sllFromInt(1)},
             {sllFromInt(1), sllFromInt(3), 0},
             {0, sllFromInt(1), sllFromInt(4)}}};
  // Determinant 25; the inverse is the adjugate / 25.
  const double want[3][3] = {{12, 1, -3}, {-4, 8, 1}, {1, -2, 6}};
  SllMat3 r;
  glMat3Invert(&r, &m);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(value_of(r.m[i][j]), want[i][j] / 25, 1e-8);
  }
}

TEST(SllMatrix, GaussJordanOnIdentityAndSingularMatrices) {
  SllMat4 identity, r;
  glMat4Identity(&identity);
  EXPECT_EQ(glMat4Invert(&r, &identity), 0);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(r.m[i][j], i == j ? SLL_ONE - 1 : 0) << i << "," << j;
  }
  SllMat4 singular = from_ints({{1, 0, 2, 0}, {0, 0, 3, 0}, {4, 0, 1, 0}, {0, 0, 0, 1}});
  EXPECT_EQ(glMat4Invert(&r, &singular), 1);

  // The general form on n = 2; m is destroyed.
  sll m2[4] = {sllFromInt(2), 0, 0, sllFromInt(4)};
  sll r2[4];
  EXPECT_EQ(glMatInvert(r2, m2, 2), 0);
  EXPECT_NEAR(value_of(r2[0]), 0.5, 1e-9);
  EXPECT_NEAR(value_of(r2[3]), 0.25, 1e-9);
  EXPECT_EQ(r2[1], 0);
}

TEST(SllMatrix, HalfTurnsInvertCorrectly) {
  // Turned by -180 degrees, the sine is a few raw units below zero: its pivot key outranks the
  // cosine's -1.0, and only the magnitude guard keeps the inverse sound.
  for (int axis = 0; axis < 3; ++axis) {
    for (int degrees : {180, -180}) {
      SllMat4 m, inverse;
      glMat4Rotate(&m, radians(degrees), axis);
      m.m[0][3] = sllFromInt(5);
      m.m[1][3] = sllFromInt(-7);
      m.m[2][3] = sllFromInt(3);
      ASSERT_EQ(glMat4Invert(&inverse, &m), 0);
      EXPECT_LT(distance_from_identity(m, inverse), 1e-7) << axis << " " << degrees;
    }
  }
}

TEST(SllMatrix, RandomAffineMatricesInvert) {
  // The pivot rule may keep a pivot down to 2^-16 of the column's largest, which multiplies the
  // rounding of the products (about 2^-30 here, with offsets up to 100) by as much.
  std::mt19937 rng(42);
  std::uniform_int_distribution<int32_t> angle(-360, 360), offset(-100, 100);
  std::uniform_real_distribution<float> scale(0.25f, 4.0f);
  for (int i = 0; i < 500; ++i) {
    SllMat4 a, b, m;
    glMat4Rotate(&a, radians(angle(rng)), i % 3);
    glMat4Rotate(&b, radians(angle(rng)), (i + 1) % 3);
    glMat4Mul(&m, &a, &b);
    for (int k = 0; k < 3; ++k) {
      const sll f = sllFromFloat(scale(rng));
      for (int row = 0; row < 3; ++row) m.m[row][k] = sllMul(m.m[row][k], f);
      m.m[k][3] = sllFromInt(offset(rng));
    }
    SllMat4 inverse;
    ASSERT_EQ(glMat4Invert(&inverse, &m), 0);
    ASSERT_LT(distance_from_identity(m, inverse), 1e-2) << i;
  }
}

}  // namespace

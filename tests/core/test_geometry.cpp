// Points, matrices and transforms of the 3D model.
#include "geometry/matrix.h"
#include "geometry/transform.h"
#include "geometry/vector.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace {

void ExpectPoint(const CPoint &p, double x, double y, double z, const char *what = "") {
  EXPECT_NEAR(p.x, x, 1e-12) << what;
  EXPECT_NEAR(p.y, y, 1e-12) << what;
  EXPECT_NEAR(p.z, z, 1e-12) << what;
}

void ExpectIdentity(const CMatrix &m, const char *what) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(m.mat[i][j], i == j ? 1 : 0, 1e-12) << what << " [" << i << "][" << j << "]";
}

CMatrix Product(CMatrix a, const CMatrix &b) {
  a.Times(b);
  return a;
}

} // namespace

TEST(Geometry, PointArithmetic) {
  struct Case {
    const char *what;
    void (*op)(CPoint &);
    CPoint expected;
  };
  const Case cases[] = {
      {"Add", [](CPoint &p) { p.Add(CPoint(1, 2, 3)); }, {3, 5, 7}},
      {"Subtract", [](CPoint &p) { p.Subtract(CPoint(1, 2, 3)); }, {1, 1, 1}},
      {"AddF", [](CPoint &p) { p.AddF(1); }, {3, 4, 5}},
      {"SubtractF", [](CPoint &p) { p.SubtractF(1); }, {1, 2, 3}},
      {"Negate", [](CPoint &p) { p.Negate(); }, {-2, -3, -4}},
      {"Multiply", [](CPoint &p) { p.Multiply(CPoint(2, -1, 0.5)); }, {4, -3, 2}},
      {"Divide", [](CPoint &p) { p.Divide(CPoint(2, 3, 8)); }, {1, 1, 0.5}},
      {"MultiplyF", [](CPoint &p) { p.MultiplyF(-2); }, {-4, -6, -8}},
      {"DivideF", [](CPoint &p) { p.DivideF(4); }, {0.5, 0.75, 1}},
      {"Follow", [](CPoint &p) { p.Follow(CPoint(1, 0, -1), 2.5); }, {4.5, 3, 1.5}},
      {"Assign", [](CPoint &p) { p.Assign(CPoint(9, 8, 7)); }, {9, 8, 7}},
  };
  for (const Case &c : cases) {
    CPoint p(2, 3, 4);
    c.op(p);
    ExpectPoint(p, c.expected.x, c.expected.y, c.expected.z, c.what);
  }
  EXPECT_DOUBLE_EQ(CPoint(2, 3, 4).Dot(CPoint(1, -1, 2)), 7);
  EXPECT_DOUBLE_EQ(CPoint(3, 0, 4).Len(), 5);
}

TEST(Geometry, NormAndCross) {
  CPoint zero(0, 0, 0);
  zero.Norm();
  ExpectPoint(zero, 0, 0, 0, "a zero vector stays zero");
  CPoint p(3, 0, 4);
  p.Norm();
  ExpectPoint(p, 0.6, 0, 0.8);

  struct Case {
    CPoint a, b, expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
  };
  for (const Case &c : cases) {
    CPoint r(c.a);
    r.Cross(c.b);
    ExpectPoint(r, c.expected.x, c.expected.y, c.expected.z);
  }
}

TEST(Geometry, VectorsNormaliseTheirDirection) {
  CVector v(CPoint(1, 1, 1), CPoint(1, 0, 0));
  v.Add(CVector(CPoint(1, 2, 3), CPoint(0, 1, 0)));
  ExpectPoint(v.pos, 2, 3, 4);
  ExpectPoint(v.dir, std::sqrt(0.5), std::sqrt(0.5), 0);
  v.Subtract(CVector(CPoint(2, 3, 4), CPoint(0, 0, 0)));
  ExpectPoint(v.pos, 0, 0, 0);
  v.Negate();
  ExpectPoint(v.pos, 0, 0, 0, "Negate keeps the position");
  ExpectPoint(v.dir, -std::sqrt(0.5), -std::sqrt(0.5), 0);
  CRay ray(CPoint(1, 2, 3), CPoint(0, 0, 2));
  ExpectPoint(ray.dir, 0, 0, 2, "the constructor copies, it does not normalise");
}

TEST(Geometry, LivePointsAreCounted) {
  const int before = CPoint::LiveCount();
  {
    CPoint a(1, 2, 3);
    CPoint b(a);
    CVector v(a, b);
    EXPECT_EQ(CPoint::LiveCount(), before + 4);
  }
  EXPECT_EQ(CPoint::LiveCount(), before);
}

TEST(Geometry, MatrixBasics) {
  CMatrix m;
  EXPECT_TRUE(m.IsIdentity());
  m.mat[3][1] = 1e-300;
  EXPECT_FALSE(m.IsIdentity()) << "the comparison is exact";
  m.Identity();
  m.Scale(1);
  EXPECT_TRUE(m.IsIdentity()) << "Scale(1) changes nothing";
  m.Scale(2);
  EXPECT_EQ(m.mat[0][0], 2);
  EXPECT_EQ(m.mat[3][3], 2);
  m.Zero();
  EXPECT_EQ(m.mat[0][0], 0);

  CMatrix a;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a.mat[i][j] = 4 * i + j;
  CMatrix t(a);
  t.Transpose();
  EXPECT_EQ(t.mat[1][2], a.mat[2][1]);
  const double *gl = a.GLMatrix();
  EXPECT_EQ(gl[4 * 1 + 2], a.mat[1][2]) << "row by row: the transpose, column by column";
  EXPECT_EQ(gl[12], a.mat[3][0]);

  CMatrix sum(a);
  sum.Add(a);
  sum.Sub(a);
  EXPECT_EQ(sum.mat[2][3], a.mat[2][3]);

  // Self times self works on copies.
  CMatrix sq(a);
  sq.Times(sq);
  EXPECT_EQ(sq.mat[0][0], 0 * 0 + 1 * 4 + 2 * 8 + 3 * 12);
}

TEST(Geometry, TimesAppliesTheRightFactorLast) {
  // Translate then scale: with row vectors p (T S) = (p + t) s.
  TTransform translate, scale;
  translate.Compute_Translation_Transform(CPoint(1, 2, 3));
  scale.Compute_Scaling_Transform(CPoint(2, 2, 2));
  TTransform both;
  both.matrix = Product(translate.matrix, scale.matrix);
  CPoint p(1, 1, 1);
  both.TransPoint(p);
  ExpectPoint(p, 4, 6, 8);
}

TEST(Geometry, NewTransformIsEmpty) {
  TTransform t;
  EXPECT_TRUE(t.isempty);
  CPoint p(1, 2, 3);
  t.ApplyPoint(p);
  t.ApplyNormal(p);
  t.RemovePoint(p);
  ExpectPoint(p, 1, 2, 3);

  t.Offset(CPoint(0, 0, 0));
  t.Rotate(CPoint(0, 0, 0));
  t.Scale(CPoint(0, 0, 0));
  EXPECT_TRUE(t.isempty) << "zero offsets, rotations and scalings do nothing";
  t.Compute_Translation_Transform(CPoint(0, 0, 0));
  EXPECT_TRUE(t.isempty);
  t.Compute_Scaling_Transform(CPoint(1, 1, 1));
  EXPECT_TRUE(t.isempty);
  t.Offset(CPoint(0, 0, 1));
  EXPECT_FALSE(t.isempty);
  t.Offset(CPoint(0, 0, -1));
  EXPECT_TRUE(t.isempty) << "back to the identity";
}

TEST(Geometry, AxisRotationTurnsPointsRightHanded) {
  struct Case {
    CPoint axis;
    double angle;
    CPoint from, to;
  };
  const Case cases[] = {
      {{0, 1, 0}, M_PI / 2, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, M_PI / 2, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, M_PI / 2, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 5}, M_PI, {1, 2, 3}, {-1, -2, 3}}, // the axis need not be a unit vector
      {{1, 1, 1}, 2 * M_PI / 3, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case &c : cases) {
    TTransform t;
    t.Compute_Axis_Rotation_Transform(c.axis, c.angle);
    EXPECT_FALSE(t.isempty);
    CPoint p(c.from);
    t.ApplyPoint(p);
    ExpectPoint(p, c.to.x, c.to.y, c.to.z, "apply");
    t.RemovePoint(p);
    ExpectPoint(p, c.from.x, c.from.y, c.from.z, "remove");
    ExpectIdentity(Product(t.matrix, t.inverse), "matrix x inverse");
  }
}

TEST(Geometry, EulerRotation) {
  TTransform euler, axis;
  euler.Compute_Rotation_Transform(CPoint(0, 0, 90));
  axis.Compute_Axis_Rotation_Transform(CPoint(0, 0, 1), M_PI / 2);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(euler.matrix.mat[i][j], axis.matrix.mat[i][j], 1e-12);

  // x first, then y: (0, 1, 0) turns to (0, 0, 1) about x, then to (1, 0, 0) about y.
  euler.Compute_Rotation_Transform(CPoint(90, 90, 0));
  CPoint p(0, 1, 0);
  euler.ApplyPoint(p);
  ExpectPoint(p, 1, 0, 0);

  euler.Compute_Rotation_Transform(CPoint(30, 45, 60));
  ExpectIdentity(Product(euler.matrix, euler.inverse), "Euler matrix x inverse");
}

TEST(Geometry, ComposedTransformsKeepTheirInverse) {
  TTransform t;
  t.Scale(CPoint(2, 3, 4));
  t.Rotate(CPoint(10, 20, 30));
  t.Offset(CPoint(5, -6, 7));
  ExpectIdentity(Product(t.matrix, t.inverse), "composed");

  // Scaling acts first, the offset last.
  TTransform s;
  s.Scale(CPoint(2, 2, 2));
  s.Offset(CPoint(1, 0, 0));
  CPoint p(1, 1, 1);
  s.ApplyPoint(p);
  ExpectPoint(p, 3, 2, 2);

  CRay ray(CPoint(1, 1, 1), CPoint(0, 1, 0));
  s.ApplyRay(ray);
  ExpectPoint(ray.pos, 3, 2, 2);
  ExpectPoint(ray.dir, 0, 2, 0, "directions take no translation");
  s.RemoveRay(ray);
  ExpectPoint(ray.pos, 1, 1, 1);
  ExpectPoint(ray.dir, 0, 1, 0);
}

TEST(Geometry, NormalsStayPerpendicular) {
  TTransform t;
  t.Compute_Scaling_Transform(CPoint(2, 1, 1));
  CPoint normal(1, 1, 0), inPlane(1, -1, 0);
  t.ApplyNormal(normal);
  t.TransDirection(inPlane);
  ExpectPoint(normal, 0.5, 1, 0);
  EXPECT_NEAR(normal.Dot(inPlane), 0, 1e-12);
  t.RemoveNormal(normal);
  ExpectPoint(normal, 1, 1, 0);
}

TEST(Geometry, CoordinateTransformTakesZToUp) {
  struct Case {
    CPoint up;
  };
  const Case cases[] = {{{0, 1, 0}}, {{1, 0, 0}}, {{0, 0, 1}}, {{0, 0, -1}}, {{0, 0.6, 0.8}}, {{0.6, 0, -0.8}}};
  for (const Case &c : cases) {
    TTransform t;
    t.Compute_Coordinate_Transform(CPoint(10, 20, 30), c.up, 2, 5);
    CPoint tip(0, 0, 1), rim(1, 0, 0), centre(0, 0, 0);
    t.ApplyPoint(tip);
    t.ApplyPoint(rim);
    t.ApplyPoint(centre);
    ExpectPoint(centre, 10, 20, 30, "origin");
    ExpectPoint(tip, 10 + 5 * c.up.x, 20 + 5 * c.up.y, 30 + 5 * c.up.z, "axis end");
    rim.Subtract(centre);
    EXPECT_NEAR(rim.Len(), 2, 1e-12) << "radius";
    EXPECT_NEAR(rim.Dot(c.up), 0, 1e-12) << "radius across the axis";
    ExpectIdentity(Product(t.matrix, t.inverse), "coordinate transform");
  }
}

// What glMultMatrixd does with a point: v' = G v with G column-major, G(r, c) = m[4 c + r].
static std::array<double, 4> GlTransform(const double *m, std::array<double, 4> v) {
  std::array<double, 4> out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r] += m[4 * c + r] * v[c];
  return out;
}

TEST(Geometry, GLMatrixMovesPointsAsOpenGLDoes) {
  TTransform move;
  move.Compute_Translation_Transform(CPoint(5, -6, 7));
  const double *gl = move.matrix.GLMatrix();
  EXPECT_EQ(gl[12], 5);
  EXPECT_EQ(gl[13], -6);
  EXPECT_EQ(gl[14], 7);
  EXPECT_EQ(gl[3], 0);
  EXPECT_EQ(gl[7], 0);
  EXPECT_EQ(gl[11], 0);
  const auto p = GlTransform(gl, {1, 2, 3, 1});
  EXPECT_EQ(p[0], 6);
  EXPECT_EQ(p[1], -4);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(p[3], 1);

  // A rotation followed by a translation: OpenGL's arithmetic gives what ApplyPoint gives.
  TTransform both;
  both.Compute_Axis_Rotation_Transform(CPoint(0, 1, 0), M_PI / 2);
  both.Compose_Transforms(move);
  CPoint q(1, 2, 3);
  both.ApplyPoint(q);
  const auto r = GlTransform(both.matrix.GLMatrix(), {1, 2, 3, 1});
  EXPECT_NEAR(r[0], q.x, 1e-12);
  EXPECT_NEAR(r[1], q.y, 1e-12);
  EXPECT_NEAR(r[2], q.z, 1e-12);
  EXPECT_NEAR(r[3], 1, 1e-12);
}

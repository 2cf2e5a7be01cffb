/*
 * Keeps a matrix and its inverse side by side, so points, directions, normals and rays can be
 * taken both ways without inverting anything. The Compute methods replace both; Offset, Rotate and
 * Scale build a temporary transform and append it through Compose_Transforms, so it acts after
 * what is already there. Every change ends in UpdateEmpty, whose flag lets the Apply and Remove
 * methods return at once for the identity, while the Trans methods always multiply.
 */
#include "geometry/transform.h"

#include <cmath>
#include <initializer_list>

namespace {

// For Compute_Rotation_Transform, which takes degrees; Compute_Axis_Rotation_Transform takes
// radians.
constexpr double DegToRad = 0.017453292519943295;

// [x y z w] x m, first three components.
void RowTimes(CPoint &v, const CMatrix &m, double w) {
  // Each result needs all three old components, hence the copy. With w = 1 row 3 adds the
  // translation, with w = 0 it drops out.
  const CPoint p(v);
  v.x = p.x * m.mat[0][0] + p.y * m.mat[1][0] + p.z * m.mat[2][0] + w * m.mat[3][0];
  v.y = p.x * m.mat[0][1] + p.y * m.mat[1][1] + p.z * m.mat[2][1] + w * m.mat[3][1];
  v.z = p.x * m.mat[0][2] + p.y * m.mat[1][2] + p.z * m.mat[2][2] + w * m.mat[3][2];
}

// (upper 3 x 3 of m) x [x y z]^T
void TimesColumn(CPoint &v, const CMatrix &m) {
  const CPoint p(v);
  v.x = p.x * m.mat[0][0] + p.y * m.mat[0][1] + p.z * m.mat[0][2];
  v.y = p.x * m.mat[1][0] + p.y * m.mat[1][1] + p.z * m.mat[1][2];
  v.z = p.x * m.mat[2][0] + p.y * m.mat[2][1] + p.z * m.mat[2][2];
}

bool IsOrigin(const CPoint &p) { return p.x == 0 && p.y == 0 && p.z == 0; }

} // namespace

void TTransform::TransPoint(CPoint &vector) const { RowTimes(vector, matrix, 1); }
void TTransform::InvTransPoint(CPoint &vector) const { RowTimes(vector, inverse, 1); }
void TTransform::TransDirection(CPoint &vector) const { RowTimes(vector, matrix, 0); }
void TTransform::InvTransDirection(CPoint &vector) const { RowTimes(vector, inverse, 0); }
// Normals use the transposed inverse to stay perpendicular under uneven scaling. Under scale (2,
// 1, 1) the direction (1, -1, 0) becomes (2, -1, 0) and its normal (1, 1, 0) becomes (0.5, 1, 0):
// their dot product is still 0. The length is not restored.
void TTransform::TransNormal(CPoint &vector) const { TimesColumn(vector, inverse); }
void TTransform::InvTransNormal(CPoint &vector) const { TimesColumn(vector, matrix); }

void TTransform::ApplyPoint(CPoint &vector) const {
  if (!isempty) TransPoint(vector);
}

void TTransform::ApplyDirection(CPoint &vector) const {
  if (!isempty) TransDirection(vector);
}

void TTransform::ApplyNormal(CPoint &vector) const {
  if (!isempty) TransNormal(vector);
}

void TTransform::ApplyRay(CVector &ray) const {
  if (isempty) return;
  TransPoint(ray.pos);
  // Not normalised again, so pos + t * dir marks the same point for the same t before and after.
  TransDirection(ray.dir);
}

void TTransform::RemovePoint(CPoint &vector) const {
  if (!isempty) InvTransPoint(vector);
}

void TTransform::RemoveDirection(CPoint &vector) const {
  if (!isempty) InvTransDirection(vector);
}

void TTransform::RemoveNormal(CPoint &vector) const {
  if (!isempty) InvTransNormal(vector);
}

void TTransform::RemoveRay(CVector &ray) const {
  if (isempty) return;
  InvTransPoint(ray.pos);
  InvTransDirection(ray.dir);
}

void TTransform::UpdateEmpty() { isempty = matrix.IsIdentity() && inverse.IsIdentity(); }

void TTransform::Compute_Scaling_Transform(const CPoint &vector) {
  matrix.Identity();
  inverse.Identity();
  const double s[3] = {vector.x, vector.y, vector.z};
  for (int i = 0; i < 3; ++i) {
    matrix.mat[i][i] = s[i];
    // Every component must be non-zero; (2, 4, 1) gives 0.5, 0.25 and 1.
    inverse.mat[i][i] = 1 / s[i];
  }
  UpdateEmpty();
}

void TTransform::Compute_Translation_Transform(const CPoint &vector) {
  matrix.Identity();
  inverse.Identity();
  const double t[3] = {vector.x, vector.y, vector.z};
  for (int j = 0; j < 3; ++j) {
    matrix.mat[3][j] = t[j];
    inverse.mat[3][j] = -t[j];
  }
  UpdateEmpty();
}

void TTransform::Compute_Rotation_Transform(const CPoint &vector) {
  const double ax = vector.x * DegToRad, ay = vector.y * DegToRad, az = vector.z * DegToRad;

  CMatrix rx;
  rx.mat[1][1] = rx.mat[2][2] = std::cos(ax);
  rx.mat[1][2] = std::sin(ax);
  rx.mat[2][1] = -std::sin(ax);
  CMatrix ry;
  ry.mat[0][0] = ry.mat[2][2] = std::cos(ay);
  ry.mat[0][2] = -std::sin(ay);
  ry.mat[2][0] = std::sin(ay);
  CMatrix rz;
  rz.mat[0][0] = rz.mat[1][1] = std::cos(az);
  // With row vectors, row 0 is the image of the x axis: 90 degrees about z takes (1, 0, 0) to (0,
  // 1, 0).
  rz.mat[0][1] = std::sin(az);
  rz.mat[1][0] = -std::sin(az);

  // matrix = Rx Ry Rz; inverse = Rz^T Ry^T Rx^T.
  matrix.Assign(rx);
  inverse.Assign(rx);
  inverse.Transpose();
  // Each turn is appended on the right of matrix, while its transpose goes on the left of inverse,
  // so the two stay inverse to each other.
  for (const CMatrix *r : {&ry, &rz}) {
    matrix.Times(*r);
    CMatrix rt(*r);
    rt.Transpose();
    rt.Times(inverse);
    inverse.Assign(rt);
  }
  UpdateEmpty();
}

void TTransform::Compute_Axis_Rotation_Transform(const CPoint &iV, double angle) {
  CPoint v(iV);
  // The formulas below need a unit axis, so iV must not have length zero.
  v.DivideF(v.Len());
  const double x = v.x, y = v.y, z = v.z;
  const double c = std::cos(angle), s = std::sin(angle);

  matrix.Identity();
  matrix.mat[0][0] = x * x + (1 - x * x) * c;
  matrix.mat[0][1] = x * y * (1 - c) + z * s;
  matrix.mat[0][2] = x * z * (1 - c) - y * s;
  matrix.mat[1][0] = x * y * (1 - c) - z * s;
  matrix.mat[1][1] = y * y + (1 - y * y) * c;
  matrix.mat[1][2] = y * z * (1 - c) + x * s;
  matrix.mat[2][0] = x * z * (1 - c) + y * s;
  matrix.mat[2][1] = y * z * (1 - c) - x * s;
  matrix.mat[2][2] = z * z + (1 - z * z) * c;
  // A rotation's inverse is its transpose.
  inverse.Assign(matrix);
  inverse.Transpose();
  UpdateEmpty();
}

// Places a unit shape along z: scales it, turns z onto up and moves it to origin, so (0, 0, 1)
// ends at origin + length * up. up must have length 1, because its z is used as the cosine of the
// angle.
void TTransform::Compute_Coordinate_Transform(const CPoint &origin, const CPoint &up, double radius, double length) {
  Compute_Scaling_Transform(CPoint(radius, radius, length));

  // The angle between z and up; atan2 equals arctan(sqrt(1 - z^2) / z) for z > 0 and also
  // turns z all the way round for up = (0, 0, -1).
  const bool alongZ = std::abs(up.z) == 1;
  // The axis is z x up, which vanishes when up lies along z; any axis across z then does, here x.
  const CPoint axis = alongZ ? CPoint(1, 0, 0) : CPoint(-up.y, up.x, 0);
  TTransform rotation;
  rotation.Compute_Axis_Rotation_Transform(axis, std::atan2(std::sqrt(1 - up.z * up.z), up.z));
  Compose_Transforms(rotation);

  TTransform translation;
  translation.Compute_Translation_Transform(origin);
  Compose_Transforms(translation);
}

void TTransform::Compose_Transforms(const TTransform &New_Transform) {
  // The new transform acts last, so it stands to the right here and its inverse to the left below.
  matrix.Times(New_Transform.matrix);
  CMatrix inv(New_Transform.inverse);
  inv.Times(inverse);
  inverse.Assign(inv);
  UpdateEmpty();
}

void TTransform::Offset(const CPoint &p) {
  if (IsOrigin(p)) return;
  TTransform t;
  t.Compute_Translation_Transform(p);
  Compose_Transforms(t);
}

// Turns about the origin, earlier offsets included: Offset (1, 0, 0) and then Rotate (0, 0, 90)
// takes the origin to (0, 1, 0).
void TTransform::Rotate(const CPoint &p) {
  if (IsOrigin(p)) return;
  TTransform t;
  t.Compute_Rotation_Transform(p);
  Compose_Transforms(t);
}

void TTransform::Scale(const CPoint &p) {
  // All zeros means no scaling, not a collapse to a point.
  if (IsOrigin(p)) return;
  TTransform t;
  t.Compute_Scaling_Transform(p);
  Compose_Transforms(t);
}

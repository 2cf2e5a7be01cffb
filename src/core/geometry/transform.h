#pragma once
// An affine transform that keeps its matrix and the matrix's inverse, so points, directions
// and normals can be taken into and out of a transformed frame without inverting anything.
// Matrices are for row vectors (see matrix.h).
#include "geometry/matrix.h"
#include "geometry/vector.h"

class TTransform {
public:
  CMatrix matrix;
  CMatrix inverse;
  // True while both matrices are the identity: the apply and remove operations do nothing.
  bool isempty = true;

  // The unguarded workers; use the apply and remove operations.
  void TransPoint(CPoint &vector) const;
  void InvTransPoint(CPoint &vector) const;
  void TransDirection(CPoint &vector) const;
  void InvTransDirection(CPoint &vector) const;
  void TransNormal(CPoint &vector) const;
  void InvTransNormal(CPoint &vector) const;

  void ApplyPoint(CPoint &vector) const;
  void ApplyDirection(CPoint &vector) const;
  void ApplyNormal(CPoint &vector) const;
  void ApplyRay(CVector &ray) const;
  void RemovePoint(CPoint &vector) const;
  void RemoveDirection(CPoint &vector) const;
  void RemoveNormal(CPoint &vector) const;
  void RemoveRay(CVector &ray) const;

  // Each compute operation replaces the transform.
  void Compute_Scaling_Transform(const CPoint &vector);
  void Compute_Translation_Transform(const CPoint &vector);
  // Rotation about x, then y, then z by the vector's components in degrees.
  void Compute_Rotation_Transform(const CPoint &vector);
  // Right-handed rotation of points about the axis iV by angle radians.
  void Compute_Axis_Rotation_Transform(const CPoint &iV, double angle);
  // Scaling by (radius, radius, length), then the rotation that takes the z axis to the unit
  // vector up, then the translation to origin: a unit cylinder along z becomes the cylinder.
  void Compute_Coordinate_Transform(const CPoint &origin, const CPoint &up, double radius, double length);
  // New_Transform acts after this transform.
  void Compose_Transforms(const TTransform &New_Transform);

  // Compose with a translation, Euler rotation (degrees) or scaling; (0, 0, 0) does nothing.
  void Offset(const CPoint &p);
  void Rotate(const CPoint &p);
  void Scale(const CPoint &p);

private:
  void UpdateEmpty();
};

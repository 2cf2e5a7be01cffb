#include "geometry/vector.h"

#include <cmath>

int CPoint::FLiveCount = 0;

CPoint::CPoint() { ++FLiveCount; }
CPoint::CPoint(double ix, double iy, double iz) : x(ix), y(iy), z(iz) { ++FLiveCount; }
CPoint::CPoint(const CPoint &other) : x(other.x), y(other.y), z(other.z) { ++FLiveCount; }
CPoint::~CPoint() { --FLiveCount; }

int CPoint::LiveCount() { return FLiveCount; }

void CPoint::Assign(const CPoint &other) { *this = other; }

void CPoint::Add(const CPoint &d) {
  x += d.x;
  y += d.y;
  z += d.z;
}

void CPoint::Subtract(const CPoint &d) {
  x -= d.x;
  y -= d.y;
  z -= d.z;
}

void CPoint::AddF(double d) {
  x += d;
  y += d;
  z += d;
}

void CPoint::SubtractF(double d) { AddF(-d); }

void CPoint::Negate() {
  x = -x;
  y = -y;
  z = -z;
}

void CPoint::Multiply(const CPoint &d) {
  x *= d.x;
  y *= d.y;
  z *= d.z;
}

void CPoint::Divide(const CPoint &d) {
  x /= d.x;
  y /= d.y;
  z /= d.z;
}

void CPoint::MultiplyF(double d) {
  x *= d;
  y *= d;
  z *= d;
}

void CPoint::DivideF(double d) {
  x /= d;
  y /= d;
  z /= d;
}

double CPoint::Len() const { return std::sqrt(x * x + y * y + z * z); }

void CPoint::Norm() {
  const double len = Len();
  if (len != 0) DivideF(len);
}

double CPoint::Dot(const CPoint &d) const { return x * d.x + y * d.y + z * d.z; }

void CPoint::Cross(const CPoint &d) {
  const CPoint a(*this);
  x = a.y * d.z - a.z * d.y;
  y = a.z * d.x - a.x * d.z;
  z = a.x * d.y - a.y * d.x;
}

void CPoint::Follow(const CPoint &d, double t) {
  x += d.x * t;
  y += d.y * t;
  z += d.z * t;
}

CVector::CVector(const CPoint &p, const CPoint &d) : pos(p), dir(d) {}

void CVector::Assign(const CVector &other) {
  pos.Assign(other.pos);
  dir.Assign(other.dir);
}

void CVector::Add(const CVector &vec) {
  pos.Add(vec.pos);
  dir.Add(vec.dir);
  dir.Norm();
}

void CVector::Subtract(const CVector &vec) {
  pos.Subtract(vec.pos);
  dir.Subtract(vec.dir);
  dir.Norm();
}

void CVector::Negate() { dir.Negate(); }

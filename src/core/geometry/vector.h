#pragma once
// Points and rays of the 3D model. All operations change the object itself, so a point can
// be moved along step by step without temporaries (the cylinder builder turns one radius
// vector round its axis this way).

class CPoint {
public:
  double x = 0, y = 0, z = 0;

  CPoint();
  CPoint(double ix, double iy, double iz);
  CPoint(const CPoint &other);
  CPoint &operator=(const CPoint &other) = default;
  ~CPoint();

  // Points alive in the process: a leak check for the model builders, read only by tests.
  static int LiveCount();

  void Assign(const CPoint &other);
  void Add(const CPoint &d);
  void Subtract(const CPoint &d);
  void AddF(double d);
  void SubtractF(double d);
  void Negate();
  void Multiply(const CPoint &d);
  void Divide(const CPoint &d);
  void MultiplyF(double d);
  void DivideF(double d);
  double Len() const;
  // A zero vector stays zero.
  void Norm();
  double Dot(const CPoint &d) const;
  // self := self x d
  void Cross(const CPoint &d);
  // self := self + d * t
  void Follow(const CPoint &d, double t);

private:
  static int FLiveCount;
};

// A position and a direction.
class CVector {
public:
  CPoint pos;
  CPoint dir;

  CVector() = default;
  CVector(const CPoint &p, const CPoint &d);

  void Assign(const CVector &other);
  // Both add or subtract position and direction, then normalise the direction.
  void Add(const CVector &vec);
  void Subtract(const CVector &vec);
  // Turns the direction round; the position stays.
  void Negate();
};

class CRay : public CVector {
public:
  using CVector::CVector;
};

#pragma once
// 4 x 4 matrices for row vectors: a point p is transformed as [p.x p.y p.z 1] x M, so the
// translation sits in row 3 and rows 0 to 2 hold the linear part. mat[i][j] is row i, column j.

class CMatrix {
public:
  double mat[4][4];

  CMatrix(); // the identity

  void Zero();
  void Identity();
  // Exact comparison of all 16 elements.
  bool IsIdentity() const;
  void Assign(const CMatrix &other);
  void Add(const CMatrix &matrix2);
  void Sub(const CMatrix &matrix2);
  // Multiplies every element by amount; 1 leaves the matrix untouched.
  void Scale(double amount);
  // self := self x matrix1: with row vectors, self acts first and matrix1 after it.
  void Times(const CMatrix &matrix1);
  void Transpose();
  // The matrix column by column (element [i][j] at 4 j + i), as OpenGL takes it. The buffer
  // is shared by the whole process and overwritten by every call.
  const double *GLMatrix() const;
};

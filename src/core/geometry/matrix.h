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
  // The matrix as OpenGL takes it. OpenGL multiplies column vectors by a column-major
  // matrix; for our row vectors that matrix is the transpose, so the 16 values are ours row
  // by row (element [i][j] at 4 i + j) and the translation lands at 12 to 14. The buffer is
  // shared by the whole process and overwritten by every call.
  const double *GLMatrix() const;
};

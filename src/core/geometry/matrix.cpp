/*
 * Element-wise arithmetic, product and transpose for a 4 x 4 matrix, each changing the matrix in
 * place.
 */
#include "geometry/matrix.h"

CMatrix::CMatrix() { Identity(); }

void CMatrix::Zero() {
  for (auto &row : mat)
    for (double &e : row) e = 0;
}

void CMatrix::Identity() {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) mat[i][j] = i == j ? 1 : 0;
}

// No tolerance: an element off by 1e-17 from 0 already makes this false.
bool CMatrix::IsIdentity() const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (mat[i][j] != (i == j ? 1.0 : 0.0)) return false;
  return true;
}

void CMatrix::Assign(const CMatrix &other) { *this = other; }

void CMatrix::Add(const CMatrix &matrix2) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) mat[i][j] += matrix2.mat[i][j];
}

void CMatrix::Sub(const CMatrix &matrix2) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) mat[i][j] -= matrix2.mat[i][j];
}

void CMatrix::Scale(double amount) {
  if (amount == 1) return;
  for (auto &row : mat)
    for (double &e : row) e *= amount;
}

void CMatrix::Times(const CMatrix &matrix1) {
  // Copies first: matrix1 may be this very matrix.
  const CMatrix a(*this), b(matrix1);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      // Row i of the old matrix times column j of matrix1. Only the copies are read, since mat is
      // overwritten as the loop runs.
      for (int k = 0; k < 4; ++k) sum += a.mat[i][k] * b.mat[k][j];
      mat[i][j] = sum;
    }
}

void CMatrix::Transpose() {
  // The copy is needed because writing [i][j] would destroy the value [j][i] still has to receive.
  const CMatrix a(*this);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) mat[i][j] = a.mat[j][i];
}

const double *CMatrix::GLMatrix() const {
  static double buffer[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) buffer[4 * i + j] = mat[i][j];
  return buffer;
}

#pragma once
// Congruence transforms of element matrices (square, at most kMaxElementDofs rows) formed on the
// stack from the non-zero pattern of the transformation matrices instead of full CMatrix products.
//
// Every entry is the same sum as CMatrix's operators form it: the products of the inner index in
// ascending order, starting from +0. Terms with an exact zero factor are left out; this changes no
// sum while every value is finite (x + 0 == x, and a sum started at +0 never becomes -0), so the
// results equal the CMatrix expressions bit for bit. When a matrix holds a value that is not finite
// (a zero factor would then make a NaN), the CMatrix expression itself is evaluated instead.
#include "kelo/core/Matrix.h"

namespace kelo {

constexpr int kMaxElementDofs = 24;

// out = C (O ((T^T (k T)) O^T)) C^T, the frame members' order; an empty O or C stands for the
// identity and is left out. All given matrices are n x n with the same n.
void FrameCongruence(const CMatrix& k, const CMatrix& T, const CMatrix& O, const CMatrix& C, CMatrix& out);

// out = (C (T^T (k T))) C^T, the shells' order.
void ShellCongruence(const CMatrix& k, const CMatrix& T, const CMatrix& C, CMatrix& out);

// y = A x for an n x n matrix A (x and y of n values, not overlapping), the sum order of
// CMatrix::operator* (entries of A equal to zero are skipped, as there).
void MulVector(const CMatrix& a, const double* x, double* y);
// y = A^T x, the sum order of CMatrix::TransMul.
void TransMulVector(const CMatrix& a, const double* x, double* y);

} // namespace kelo

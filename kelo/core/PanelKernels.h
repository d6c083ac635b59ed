#pragma once
// The two products of a block solve with many right-hand sides (see ProfileSolver.cpp), which also form
// the subspace iteration's Gram matrices and Ritz combinations: few rows (nv, a few dozen) against long
// or many columns. Every array is column-major; nv is the leading dimension of w and t, rows the
// leading dimension of g. On processors with 512-bit vectors they run kernels of their own, elsewhere
// the library's general matrix product.

namespace profile {

// Whether this processor runs the kernels of our own.
bool PanelKernelsAvailable();

// t (nv x cols) = w (nv x rows) g (rows x cols), or with `add` t += w g; g has leading dimension ldg
// (0: rows). With `add` each entry's sum goes on from t as if the rows had been one product.
void PanelForward(int nv, int cols, int rows, const double* w, const double* g, double* t, int ldg = 0,
                  bool add = false);

// w (nv x rows) += t (nv x cols) g^T, g being rows x cols with leading dimension ldg (0: rows).
void PanelBack(int nv, int cols, int rows, const double* t, const double* g, double* w, int ldg = 0);

} // namespace profile

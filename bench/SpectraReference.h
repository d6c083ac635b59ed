#pragma once
// The references' natural modes: Spectra's shift-invert Lanczos (shift 0) with the operator `op`
// (solves with K, or K - sigma M) and the mass M.
#include <benchmark/benchmark.h>

#include <Eigen/SparseCore>
#include <Spectra/MatOp/SparseSymMatProd.h>
#include <Spectra/SymGEigsShiftSolver.h>

// The `modes` lowest eigenvalues, ascending; the benchmark is marked failed when Spectra does not converge.
template <class Op>
Eigen::VectorXd SpectraLowestModes(Op& op, const Eigen::SparseMatrix<double>& M, int modes, benchmark::State& state)
{
    Spectra::SparseSymMatProd<double> bop(M);
    Spectra::SymGEigsShiftSolver<Op, Spectra::SparseSymMatProd<double>, Spectra::GEigsMode::ShiftInvert> solver(
        op, bop, modes, 2 * modes + 1, 0.0);
    solver.init();
    solver.compute(Spectra::SortRule::LargestMagn, 1000, 1e-10, Spectra::SortRule::SmallestAlge);
    if (solver.info() != Spectra::CompInfo::Successful) state.SkipWithError("Spectra did not converge");
    return solver.eigenvalues();
}

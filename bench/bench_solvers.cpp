// Band and skyline factorisation and solution of the analysis object against LAPACK's band Cholesky
// (dpbtrf, dpbtrs) on one generated symmetric positive definite matrix: nf = 20000 equations, half
// band width 500 (501 stored terms per row); the skyline store has the same envelope.
#include "RatioReport.h"
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

extern "C" {
void dpbtrf_(const char* uplo, const int* n, const int* kd, double* ab, const int* ldab, int* info, std::size_t);
void dpbtrs_(const char* uplo, const int* n, const int* kd, const int* nrhs, const double* ab, const int* ldab,
             double* b, const int* ldb, int* info, std::size_t);
}

namespace {

constexpr int kEquations = 20000;
constexpr int kHalfBand = 500;
// The diagonal and 500 terms beside it: 501 per row.
constexpr int kStored = kHalfBand + 1;

// One matrix in two layouts, shared by all the benchmarks. They overwrite K, MAXA, Rf and Df of
// the analysis object, while band, skyline, maxa and rhs stay as the master copies they reload
// from.
struct Fixture {
    std::filesystem::path dir;
    // Declared before the analysis object that is built with it, so it is constructed first and
    // destroyed last.
    platform::ScriptedMessages messages;
    std::unique_ptr<CAnalysis> a;
    std::vector<double> band;    // row-major nf x nb band store (also LAPACK's lower band layout)
    std::vector<double> skyline; // the same matrix in the skyline store
    CMatrix maxa, rhs;

    Fixture()
    {
        dir = std::filesystem::temp_directory_path() / "kelo_bench_solvers";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "empty.txt").close();
        a = std::make_unique<CAnalysis>((dir / "empty.txt").string(), messages);
        // The input file is empty, so the equation count is set by hand, and the benchmarks fill
        // in the matrices themselves.
        a->nf = kEquations;

        // Off-diagonal terms in (-1, 1) / nb, diagonal 3: symmetric and diagonally dominant.
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> uni(-1.0, 1.0);
        band.assign(static_cast<size_t>(kEquations) * kStored, 0.0);
        for (int i = 0; i < kEquations; ++i) {
            band[static_cast<size_t>(i) * kStored] = 3.0;
            // Row i, column c holds the term (i, i + c). A row has at most 1000 off-diagonal
            // terms, each at most 1/501 in size, so their sum stays below 2 against a diagonal of
            // 3, which makes the matrix positive definite. Places past the last equation stay
            // zero.
            for (int c = 1; c < kStored && i + c < kEquations; ++c)
                band[static_cast<size_t>(i) * kStored + c] = uni(rng) / kStored;
        }
        maxa.Resize(kEquations, 1);
        double sum = 0;
        // Running sum of the column heights, which is the 1-based position of each diagonal term:
        // 1, 3, 6 and so on up to 125751 for column 501, then 501 more per column. The last value,
        // 9894750, is the length of the skyline store.
        for (int j = 0; j < kEquations; ++j) maxa.At(j + 1, 1) = sum += std::min(j + 1, kStored);
        skyline.resize(static_cast<size_t>(sum));
        for (int j = 0; j < kEquations; ++j) {
            const long diag = static_cast<long>(maxa.At(j + 1, 1)) - 1;
            // A column is stored from its topmost term down to its diagonal. For j = 1, maxa gives
            // 3 and diag is 2, so the term (0, 1) goes to index 1 and (1, 1) to index 2, right
            // after column 0 at index 0.
            for (int i = std::max(0, j - kHalfBand); i <= j; ++i)
                skyline[static_cast<size_t>(diag - (j - i))] = band[static_cast<size_t>(i) * kStored + (j - i)];
        }
        rhs.Resize(kEquations, 1);
        for (int i = 1; i <= kEquations; ++i) rhs.At(i, 1) = std::sin(i);
    }
    ~Fixture()
    {
        // Members are destroyed only after this body, so without the reset the analysis object
        // would outlive its working directory.
        a.reset();
        std::filesystem::remove_all(dir);
    }
};

Fixture& Shared()
{
    // Built on the first call, which every benchmark makes before its timed loop, so the set-up is
    // not measured.
    static Fixture f;
    return f;
}

// The byte count comes from src, so rows times cols must equal its size. K changes shape between
// the band store (20000 x 501) and the skyline store (9894750 x 1), and is resized only then.
void Load(CMatrix& m, const std::vector<double>& src, int rows, int cols)
{
    if (m.Rows() != rows || m.Cols() != cols) m.Resize(rows, cols);
    std::memcpy(m.Data(), src.data(), sizeof(double) * src.size());
}

void BanFacBench(benchmark::State& st)
{
    Fixture& f = Shared();
    for (auto _ : st) {
        st.PauseTiming();
        // BanFac factorises K in place, so the matrix is restored before each pass with the clock
        // stopped.
        Load(f.a->K, f.band, kEquations, kStored);
        st.ResumeTiming();
        if (f.a->BanFac() != 1) st.SkipWithError("BanFac failed");
    }
}

void SkyFacBench(benchmark::State& st)
{
    Fixture& f = Shared();
    // SKY_FAC finds the diagonals in K through MAXA, so the positions must belong to the skyline
    // store loaded below.
    f.a->MAXA = f.maxa;
    for (auto _ : st) {
        st.PauseTiming();
        Load(f.a->K, f.skyline, static_cast<int>(f.skyline.size()), 1);
        st.ResumeTiming();
        if (f.a->SKY_FAC(kEquations, f.a->K, f.a->MAXA, 0) != 1) st.SkipWithError("SKY_FAC failed");
    }
}

void DpbtrfBench(benchmark::State& st)
{
    Fixture& f = Shared();
    std::vector<double> ab(f.band.size());
    const int n = kEquations, kd = kHalfBand, ldab = kStored;
    for (auto _ : st) {
        st.PauseTiming();
        std::memcpy(ab.data(), f.band.data(), sizeof(double) * ab.size());
        st.ResumeTiming();
        int info = 0;
        // No conversion is needed: a row of 501 terms in the band store is a column of LAPACK's
        // lower band layout with ldab = 501, diagonal first.
        dpbtrf_("L", &n, &kd, ab.data(), &ldab, &info, 1);
        if (info != 0) st.SkipWithError("dpbtrf failed");
    }
}

void BandSolveBench(benchmark::State& st)
{
    Fixture& f = Shared();
    Load(f.a->K, f.band, kEquations, kStored);
    // Factorised once ahead of the loop, so only the two triangular solutions are timed.
    if (f.a->BanFac() != 1) st.SkipWithError("BanFac failed");
    // Set once, so the repeated solutions rely on BandSolve leaving both Rf and the factor in K as
    // they are.
    f.a->Rf = f.rhs;
    for (auto _ : st) {
        f.a->BandSolve();
        benchmark::DoNotOptimize(f.a->Df.Data());
    }
}

void SkySolveBench(benchmark::State& st)
{
    Fixture& f = Shared();
    f.a->MAXA = f.maxa;
    Load(f.a->K, f.skyline, static_cast<int>(f.skyline.size()), 1);
    // SkySolve needs the factor, not the matrix, and the same MAXA that was used to make it.
    if (f.a->SKY_FAC(kEquations, f.a->K, f.a->MAXA, 0) != 1) st.SkipWithError("SKY_FAC failed");
    f.a->Rf = f.rhs;
    for (auto _ : st) {
        f.a->SkySolve(kEquations, f.a->K, f.a->Rf, f.a->Df, f.a->MAXA);
        benchmark::DoNotOptimize(f.a->Df.Data());
    }
}

void DpbtrsBench(benchmark::State& st)
{
    Fixture& f = Shared();
    std::vector<double> ab(f.band);
    const int n = kEquations, kd = kHalfBand, ldab = kStored, nrhs = 1;
    int info = 0;
    dpbtrf_("L", &n, &kd, ab.data(), &ldab, &info, 1);
    if (info != 0) st.SkipWithError("dpbtrf failed");
    std::vector<double> x(static_cast<size_t>(n));
    for (auto _ : st) {
        // dpbtrs returns the solution in place of the right-hand side, so x is refilled each pass.
        // This copy of 20000 values is inside the timing.
        std::memcpy(x.data(), f.rhs.Data(), sizeof(double) * x.size());
        dpbtrs_("L", &n, &kd, &nrhs, ab.data(), &ldab, x.data(), &n, &info, 1);
        benchmark::DoNotOptimize(x.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("factor/dpbtrf", DpbtrfBench)->Unit(ms);
    benchmark::RegisterBenchmark("factor/BanFac", BanFacBench)->Unit(ms);
    benchmark::RegisterBenchmark("factor/SKY_FAC", SkyFacBench)->Unit(ms);
    benchmark::RegisterBenchmark("solve/dpbtrs", DpbtrsBench)->Unit(ms);
    benchmark::RegisterBenchmark("solve/BandSolve", BandSolveBench)->Unit(ms);
    benchmark::RegisterBenchmark("solve/SkySolve", SkySolveBench)->Unit(ms);
    // Each entry pairs one of our benchmarks with its LAPACK reference and the target ratio; the
    // names must match those registered above.
    return RunWithRatios(argc, argv,
                         {{"factor/BanFac", "factor/dpbtrf", 1.3, "dpbtrf"},
                          {"factor/SKY_FAC", "factor/dpbtrf", 1.3},
                          {"solve/BandSolve", "solve/dpbtrs", 1.5, "dtbsv, as dpbtrs does"},
                          {"solve/SkySolve", "solve/dpbtrs", 1.5}});
}

// CMatrix products and CholeskyInPlace against OpenBLAS dgemm and dpotrf (n = 500, 1000).
#include "RatioReport.h"
#include "kelo/core/Matrix.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
// The Fortran symbols take each argument by address; the trailing std::size_t values are the
// lengths of the character arguments, passed by value after the rest. Calls below pass 1 for each
// one-letter option.
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t, std::size_t);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
}

namespace {

// The fixed seed makes a rerun of the same build time the same numbers.
CMatrix Random(int r, int c, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    CMatrix m(r, c);
    for (long k = 0; k < m.Size(); ++k) m.Data()[k] = uni(rng);
    return m;
}

// Symmetric positive definite: B B^T / n + I.
CMatrix Spd(int n)
{
    const CMatrix b = Random(n, n, 7);
    // MulTrans multiplies by the transpose of its argument, so passing b itself gives B B^T
    // without forming the transpose.
    CMatrix a = b.MulTrans(b);
    // Each diagonal term of B B^T sums n squares of mean 1/3, so dividing by n keeps it near 1/3
    // whatever the size.
    for (long k = 0; k < a.Size(); ++k) a.Data()[k] /= n;
    for (int i = 1; i <= n; ++i) a.At(i, i) += 1.0;
    return a;
}

void Register(int n, std::vector<RatioSpec>& ratios)
{
    const std::string sn = std::to_string(n);
    // The benchmark bodies run after Register has returned, so the lambdas hold shared ownership
    // of the operands instead of references to locals.
    auto a = std::make_shared<CMatrix>(Random(n, n, 1));
    auto b = std::make_shared<CMatrix>(Random(n, n, 2));
    auto spd = std::make_shared<CMatrix>(Spd(n));

    benchmark::RegisterBenchmark(("product/" + sn + "/CMatrix*").c_str(), [a, b](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize((*a * *b).Data());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("product/" + sn + "/TransMul").c_str(), [a, b](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(a->TransMul(*b).Data());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("product/" + sn + "/MulTrans").c_str(), [a, b](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(a->MulTrans(*b).Data());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("product/" + sn + "/dgemm").c_str(), [a, b, n](benchmark::State& st) {
        std::vector<double> c(static_cast<size_t>(n) * n);
        const double one = 1.0, zero = 0.0;
        for (auto _ : st) {
            // The operands are swapped because dgemm works by columns and CMatrix stores rows: it
            // sees the transposes, and B^T A^T is (A B)^T, which read by rows is A B. With beta
            // zero the old content of c does not enter the result.
            dgemm_("N", "N", &n, &n, &n, &one, b->Data(), &n, a->Data(), &n, &zero, c.data(), &n, 1, 1);
            benchmark::DoNotOptimize(c.data());
        }
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark(("cholesky/" + sn + "/CholeskyInPlace").c_str(), [spd, n](benchmark::State& st) {
        CMatrix w(n, n);
        for (auto _ : st) {
            st.PauseTiming();
            // The factorisation overwrites w, so each pass needs a fresh copy, made while the
            // clock is stopped.
            std::memcpy(w.Data(), spd->Data(), sizeof(double) * static_cast<size_t>(w.Size()));
            st.ResumeTiming();
            if (CholeskyInPlace(w.Data(), n, n) != 1) st.SkipWithError("not positive definite");
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("cholesky/" + sn + "/dpotrf").c_str(), [spd, n](benchmark::State& st) {
        CMatrix w(n, n);
        for (auto _ : st) {
            st.PauseTiming();
            std::memcpy(w.Data(), spd->Data(), sizeof(double) * static_cast<size_t>(w.Size()));
            st.ResumeTiming();
            int info = 0;
            // "L" by columns is the upper triangle by rows; spd is symmetric, so either holds the
            // same matrix.
            dpotrf_("L", &n, w.Data(), &n, &info, 1);
            if (info != 0) st.SkipWithError("dpotrf failed");
        }
    })->Unit(benchmark::kMillisecond);

    for (const char* op : {"CMatrix*", "TransMul", "MulTrans"})
        ratios.push_back({"product/" + sn + "/" + op, "product/" + sn + "/dgemm", n == 1000 ? 1.5 : 2.0, "dgemm"});
    ratios.push_back({"cholesky/" + sn + "/CholeskyInPlace", "cholesky/" + sn + "/dpotrf", 2.0});
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<RatioSpec> ratios;
    for (int n : {500, 1000}) Register(n, ratios);
    return RunWithRatios(argc, argv, ratios);
}

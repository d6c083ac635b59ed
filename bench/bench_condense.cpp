// The condensation of a meshed slab super element (internal equations eliminated, K* = Kbb - Kbi
// Kii^-1 Kib on the boundary) against CHOLMOD's supernodal Cholesky of the same internal block
// (its own fill-reducing order) and its solve for the boundary columns, on one thread each.
// The slabs are meshed as the modeller meshes them: 50 cm shells on a grid numbered row by row,
// held at the corners of 600 cm bays (the walls' junctions), 6 DOFs per node:
//   slab-5k   36 x 24 cells (1800 x 1200 cm), about 4,900 internal equations
//   slab-20k  72 x 48 cells (3600 x 2400 cm), about 20,000 internal equations
#include "RatioReport.h"
#include "kelo/elements/SubStructure.h"

#include <Eigen/CholmodSupport>
#include <Eigen/Dense>
#include <Eigen/SparseCore>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

CSupEle Slab(int nx, int ny)
{
    static const std::vector<CMaterial> materials = [] {
        std::vector<CMaterial> m(1);
        m[0].Set(1, "C210", 2.449e-9, 2.4e-6, 215.84, 0.167, 0.0);
        return m;
    }();
    CSupEle e(1);
    int k = 0;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            e.nodes.emplace_back(static_cast<int>(e.nodes.size()) + 1, 50.0 * i, 50.0 * j, 0.0);
    e.dofTable.assign(e.nodes.size(), CDefinition::CodeRow{});
    for (int j = 0; j <= ny; j += 12)
        for (int i = 0; i <= nx; i += 12) {
            for (int d = 0; d < 6; ++d)
                e.dofTable[static_cast<size_t>(j * (nx + 1) + i)][static_cast<size_t>(d)] = -(6 * k + d + 1);
            ++k;
        }
    e.nb = 6 * k;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int n1 = j * (nx + 1) + i + 1;
            e.shells.emplace_back();
            e.shells.back().Init(0, static_cast<int>(e.shells.size()), n1, n1 + 1, n1 + nx + 2, n1 + nx + 1, e.nodes,
                                 materials[0], 15.0, 0);
        }
    e.NumberDof();
    e.CalMemberPropMatrix();
    e.AssembleMatrix();
    return e;
}

const CSupEle& Assembled(int size)
{
    static const CSupEle small = Slab(36, 24), large = Slab(72, 48);
    return size == 0 ? small : large;
}

void Ours(benchmark::State& st, int size)
{
    const CSupEle& assembled = Assembled(size);
    // The copy of the assembled element and its release (shells, element matrices) are not timed.
    std::unique_ptr<CSupEle> e;
    for (auto _ : st) {
        st.PauseTiming();
        e.reset();
        e = std::make_unique<CSupEle>(assembled);
        st.ResumeTiming();
        e->CondenseStiff();
        benchmark::DoNotOptimize(e->Kbb.Data());
    }
    st.counters["equations"] = assembled.ni;
    st.counters["boundary"] = assembled.nb;
}

void Reference(benchmark::State& st, int size)
{
    const CSupEle& e = Assembled(size);
    const int n = e.ni, nb = e.nb;
    std::vector<Eigen::Triplet<double>> terms;
    for (int j = 0; j < n; ++j)
        for (int i = e.Kii.Top(j); i <= j; ++i)
            if (const double v = e.Kii.At(i, j); v != 0.0) terms.emplace_back(i, j, v);
    Eigen::SparseMatrix<double> kii(n, n);
    kii.setFromTriplets(terms.begin(), terms.end());
    using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    const Eigen::MatrixXd kib = Eigen::Map<const RowMajor>(e.Kib.Data(), n, nb);
    const Eigen::MatrixXd kbb = Eigen::Map<const RowMajor>(e.Kbb.Data(), nb, nb);
    // As for ours, the release of the factor and the products is not timed.
    using Factor = Eigen::CholmodSupernodalLLT<Eigen::SparseMatrix<double>, Eigen::Upper>;
    std::optional<Factor> llt;
    Eigen::MatrixXd x, star;
    for (auto _ : st) {
        st.PauseTiming();
        llt.reset();
        x = Eigen::MatrixXd();
        star = Eigen::MatrixXd();
        st.ResumeTiming();
        llt.emplace();
        llt->compute(kii);
        if (llt->info() != Eigen::Success) st.SkipWithError("not positive definite");
        x = llt->solve(kib);
        star = kbb;
        star.noalias() -= kib.transpose() * x;
        benchmark::DoNotOptimize(star.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* names[2] = {"slab-5k", "slab-20k"};
    std::vector<RatioSpec> ratios;
    for (int s = 0; s < 2; ++s) {
        const std::string ours = std::string("condense/") + names[s] + "/CondenseStiff";
        const std::string reference = std::string("condense/") + names[s] + "/cholmod";
        benchmark::RegisterBenchmark(ours.c_str(), [s](benchmark::State& st) {
            Ours(st, s);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(reference.c_str(), [s](benchmark::State& st) {
            Reference(st, s);
        })->Unit(benchmark::kMillisecond);
        // Wall clock: both sides work on one thread, and a thread either started would count.
        ratios.push_back({ours, reference, 1.5, {}, true});
    }
    return RunWithRatios(argc, argv, ratios);
}

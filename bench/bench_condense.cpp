// The condensation of a meshed slab super element (internal equations eliminated, K* = Kbb - Kbi
// Kii^-1 Kib on the boundary) against the sparse Schur complement of the same bordered block
// (CHOLMOD, below), on one thread each.
// The slabs are meshed as the modeller meshes them: 50 cm shells on a grid numbered row by row,
// held at the corners of 600 cm bays (the walls' junctions), 6 DOFs per node:
//   slab-5k   36 x 24 cells (1800 x 1200 cm), about 4,900 internal equations
//   slab-20k  72 x 48 cells (3600 x 2400 cm), about 20,000 internal equations
#include "RatioReport.h"
#include "kelo/elements/SubStructure.h"

#include <cholmod.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
                       const double* a, const int* lda, const double* beta, double* c, const int* ldc, std::size_t,
                       std::size_t);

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
    OursOnOneBlasThread();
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

// The sparse Schur complement: CHOLMOD's supernodal factor of the bordered block [Kii Kib; Kib^T Kbb]
// in its constrained minimum degree order with the boundary last, the condensed matrix read from the
// factor's trailing block (L22 L22^T, with Kbb's diagonal shifted so that the trailing block is
// positive definite, and the shift taken off).
void Reference(benchmark::State& st, int size)
{
    ReferenceOnItsThreads();
    const CSupEle& e = Assembled(size);
    const int n = e.ni, nb = e.nb;
    const long m = n + nb;
    double shift = 0.0;
    for (int j = 1; j <= nb; ++j) shift = std::max(shift, std::abs(e.Kbb.At(j, j)));
    cholmod_common cm;
    cholmod_l_start(&cm);
    cm.print = 0;
    cm.supernodal = CHOLMOD_SUPERNODAL;
    std::vector<SuiteSparse_long> p(static_cast<size_t>(m) + 1), i;
    std::vector<double> x;
    for (int j = 0; j < n; ++j) {
        p[static_cast<size_t>(j)] = static_cast<SuiteSparse_long>(i.size());
        for (long k = e.Kii.start[static_cast<size_t>(j)]; k < e.Kii.start[static_cast<size_t>(j) + 1]; ++k) {
            const int r = e.Kii.row[static_cast<size_t>(k)];
            if (const double v = e.Kii.value[static_cast<size_t>(k)]; v != 0.0 || r == j)
                i.push_back(r), x.push_back(v);
        }
    }
    for (int j = 0; j < nb; ++j) {
        p[static_cast<size_t>(n + j)] = static_cast<SuiteSparse_long>(i.size());
        for (int r = 0; r < n; ++r)
            if (const double v = e.Kib.At(r + 1, j + 1); v != 0.0) i.push_back(r), x.push_back(v);
        for (int r = 0; r <= j; ++r) i.push_back(n + r), x.push_back(e.Kbb.At(r + 1, j + 1) + (r == j ? shift : 0.0));
    }
    p[static_cast<size_t>(m)] = static_cast<SuiteSparse_long>(i.size());
    cholmod_sparse a{};
    a.nrow = a.ncol = static_cast<size_t>(m);
    a.nzmax = i.size();
    a.p = p.data();
    a.i = i.data();
    a.x = x.data();
    a.stype = 1;
    a.itype = CHOLMOD_LONG;
    a.xtype = CHOLMOD_REAL;
    a.dtype = CHOLMOD_DOUBLE;
    a.sorted = 1;
    a.packed = 1;
    std::vector<SuiteSparse_long> member(static_cast<size_t>(m), 0), perm(static_cast<size_t>(m));
    std::fill(member.begin() + n, member.end(), 1);
    std::vector<double> l22, s;
    for (auto _ : st) {
        cholmod_l_camd(&a, nullptr, 0, member.data(), perm.data(), &cm);
        cm.nmethods = 1;
        cm.method[0].ordering = CHOLMOD_GIVEN;
        cholmod_factor* l = cholmod_l_analyze_p(&a, perm.data(), nullptr, 0, &cm);
        cholmod_l_factorize(&a, l, &cm);
        if (cm.status != CHOLMOD_OK || !l->is_super) st.SkipWithError("not positive definite");
        // L22 from the supernodes of the boundary columns (the last nb of the order).
        l22.assign(static_cast<size_t>(nb) * static_cast<size_t>(nb), 0.0);
        const auto* super = static_cast<const SuiteSparse_long*>(l->super);
        const auto* pi = static_cast<const SuiteSparse_long*>(l->pi);
        const auto* px = static_cast<const SuiteSparse_long*>(l->px);
        const auto* ls = static_cast<const SuiteSparse_long*>(l->s);
        const auto* lx = static_cast<const double*>(l->x);
        for (size_t q = 0; q < l->nsuper; ++q) {
            if (super[q + 1] <= n) continue;
            const long rows = pi[q + 1] - pi[q];
            for (long c = std::max<long>(super[q], n); c < super[q + 1]; ++c)
                for (long r = c - super[q]; r < rows; ++r)
                    l22[static_cast<size_t>((ls[pi[q] + r] - n) + (c - n) * nb)] =
                        lx[px[q] + r + (c - super[q]) * rows];
        }
        s.assign(l22.size(), 0.0);
        const double one = 1.0, zero = 0.0;
        dsyrk_("L", "N", &nb, &nb, &one, l22.data(), &nb, &zero, s.data(), &nb, 1, 1);
        for (int j = 0; j < nb; ++j) s[static_cast<size_t>(j) * (nb + 1)] -= shift;
        benchmark::DoNotOptimize(s.data());
        st.PauseTiming();
        cholmod_l_free_factor(&l, &cm);
        st.ResumeTiming();
    }
    cholmod_l_finish(&cm);
}

} // namespace

int main(int argc, char** argv)
{
    // Every large store (a factor's values, the element's copies) comes from fresh pages and goes back
    // when freed, for both sides, as in a run: glibc would otherwise raise its threshold after the
    // first free and hand the reference its last factor's warm pages again.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const char* names[2] = {"slab-5k", "slab-20k"};
    std::vector<RatioSpec> ratios;
    for (int s = 0; s < 2; ++s) {
        const std::string ours = std::string("condense/") + names[s] + "/CondenseStiff";
        const std::string reference = std::string("condense/") + names[s] + "/schur";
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

// Band, full and skyline factorisation and solution, and the skyline store's term access.
#include "kelo/engine/Analysis.h"
#include "kelo/engine/AssemblyOverlap.h"
#include "kelo/parallel/Progress.h"

#include "kelo/core/LargeStore.h"
#include "kelo/core/ProfileSolver.h"
#include "platform/Error.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// 0-based diagonal positions of the skyline columns (MAXA holds 1-based positions as doubles).
std::vector<long> DiagonalPositions(const CMatrix& maxa, int n)
{
    if (maxa.Size() < n)
        platform::Fail("skyline addresses hold " + std::to_string(maxa.Size()) + " columns, " + std::to_string(n) +
                       " needed");
    std::vector<long> diag(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) diag[static_cast<size_t>(j)] = static_cast<long>(maxa.Data()[j]) - 1;
    return diag;
}

void CheckVector(const CMatrix& v, int n, const char* what)
{
    if (v.Rows() != n || v.Cols() != 1)
        platform::Fail(std::string(what) + " is " + std::to_string(v.Rows()) + " x " + std::to_string(v.Cols()) +
                       ", expected " + std::to_string(n) + " x 1");
}

} // namespace

int CAnalysis::BanFac()
{
    failedEquation = 0;
    if (nf <= 0) return 1;
    if (K.Rows() != nf || K.Cols() < 1)
        platform::Fail("BanFac: the band store is " + std::to_string(K.Rows()) + " x " + std::to_string(K.Cols()) +
                       " for " + std::to_string(nf) + " equations");
    const int nb = K.Cols();
    auto pivots = [&] {
        std::vector<double> d(static_cast<size_t>(nf));
        for (int i = 0; i < nf; ++i) d[static_cast<size_t>(i)] = K.Data()[static_cast<long>(i) * nb];
        return d;
    };
    const std::vector<double> diagonal = pivots();
    failedEquation = profile::FactorBand(K.Data(), nf, nb);
    JudgePivots("BanFac", diagonal, pivots());
    return failedEquation ? -1 : 1;
}

int CAnalysis::Factor()
{
    failedEquation = 0;
    if (nf <= 0) return 1;
    if (K.Rows() != nf || K.Cols() != nf)
        platform::Fail("Factor: the full store is " + std::to_string(K.Rows()) + " x " + std::to_string(K.Cols()) +
                       " for " + std::to_string(nf) + " equations");
    auto pivots = [&] {
        std::vector<double> d(static_cast<size_t>(nf));
        for (int i = 0; i < nf; ++i) d[static_cast<size_t>(i)] = K.Data()[static_cast<long>(i) * nf + i];
        return d;
    };
    const std::vector<double> diagonal = pivots();
    failedEquation = profile::FactorFull(K.Data(), nf);
    JudgePivots("Factor", diagonal, pivots());
    return failedEquation ? -1 : 1;
}

void CAnalysis::BandSolve()
{
    Df.Resize(nf, 1);
    if (nf <= 0) return;
    CheckVector(Rf, nf, "BandSolve: the right-hand side");
    profile::SolveBand(K.Data(), nf, K.Cols(), Rf.Data(), Df.Data());
}

void CAnalysis::FullSolve()
{
    Df.Resize(nf, 1);
    if (nf <= 0) return;
    CheckVector(Rf, nf, "FullSolve: the right-hand side");
    profile::SolveFull(K.Data(), nf, Rf.Data(), Df.Data());
}

std::vector<long> CAnalysis::SkylineDiagonals() const { return DiagonalPositions(MAXA, nf); }

int CAnalysis::FactoriseFollowing(kelo::Progress& columns)
{
    // K is made before its first column counts final.
    if (nf <= 0 || !columns.Await(1)) return -1;
    const std::vector<long> diag = DiagonalPositions(MAXA, nf);
    if (K.Size() < diag.back() + 1) return -1;
    return skylineFactor.Factorise(K.Data(), diag.data(), nf, {}, &columns);
}

CAnalysis::ElementOrder CAnalysis::OrderFromElements(const std::function<void()>* pays) const
{
    ElementOrder found;
    if (nf < 3 || MAXA.Size() < nf) return found;
    // Every pair of retained equations of one element, placement, spring or mass may be coupled.
    std::vector<int> equations;
    std::vector<long> starts{0};
    // Each equation's last element in the assembly's order (ForEachElementKind, counted from 1);
    // INT_MAX for one that anything added after the elements reaches into K (spring members,
    // placements, springs), or that nothing reaches before the end. Masses go into M.
    std::vector<int> last(static_cast<size_t>(std::max(nf, 0)), 0);
    const int elementCount = static_cast<int>(ElementCount());
    int list = 0; // lists so far, in ForEachElementDofList's order: the elements come first
    bool stiffness = true;
    auto add = [&](const std::vector<int>& codes) {
        const int element = list < elementCount ? list + 1 : INT_MAX;
        ++list;
        for (const int c : codes)
            if (c < 0 && c != kEliminatedDof) {
                equations.push_back(-c - 1);
                if (stiffness && -c - 1 < nf) {
                    int& l = last[static_cast<size_t>(-c - 1)];
                    l = std::max(l, element);
                }
            }
        starts.push_back(static_cast<long>(equations.size()));
    };
    ForEachElementDofList(add);
    for (const CSpring& s : springs) add(ElementDofs({s.node}));
    stiffness = false;
    if (analysisType != 0)
        for (const CMass& m : masses) add(ElementDofs({m.node}));
    const std::vector<long> diag = DiagonalPositions(MAXA, nf);
    found.order =
        profile::ProfileOrderOfLists(equations, starts, diag.data(), nf, 0.75, found.tops, pays, &found.couplings);
    if (found.order.empty()) return found;
    found.needs.resize(found.order.size());
    int need = 0;
    for (size_t c = 0; c < found.order.size(); ++c) {
        const int l = last[static_cast<size_t>(found.order[c])];
        need = std::max(need, l == 0 ? INT_MAX : l);
        found.needs[c] = need;
    }
    return found;
}

CAnalysis::ElementOrder CAnalysis::OrderBeside(kelo::AssemblyOverlap& early) const
{
    try {
        // The factorisation in the equations' own order stops as soon as an order is known to pay,
        // before the search has ended.
        const std::function<void()> pays = [&early] { early.StopFactor(); };
        ElementOrder found = OrderFromElements(&pays);
        if (found.order.empty()) {
            early.NoOrder();
        } else {
            early.StopFactor();
            early.GiveOrder(found.order, found.tops, std::move(found.needs), std::move(found.couplings));
        }
        return found;
    } catch (...) { // a fault of the model: the assembly names it in turn
        early.NoOrder();
        return ElementOrder{};
    }
}

int CAnalysis::SKY_FAC(int n, CMatrix& a, const CMatrix& maxa, int /*flag*/)
{
    failedEquation = 0;
    // A factorisation of K in its own order may be under way since the assembly began (Run): it is
    // taken when no other order pays, and stopped before anything else touches the factor.
    const bool ownStore = &a == &K && &maxa == &MAXA && n == nf;
    kelo::AssemblyOverlap* early = ownStore ? overlap : nullptr;
    if (!early) skylineFactor.Reset();
    if (n <= 0) {
        if (early) early->DropFactor();
        skylineFactor.Reset();
        return 1;
    }
    const std::vector<long> diag = DiagonalPositions(maxa, n);
    if (a.Size() < diag.back() + 1)
        platform::Fail("SKY_FAC: the skyline store holds " + std::to_string(a.Size()) + " terms, " +
                       std::to_string(diag.back() + 1) + " needed");
    std::vector<double> diagonal(static_cast<size_t>(n)), pivots(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) diagonal[static_cast<size_t>(i)] = a.Data()[diag[static_cast<size_t>(i)]];
    // The mass shares the store's profile: its terms count in the order, so that the Sturm count of the
    // eigen stage fits the factor's profile.
    const double* mass = M.Size() == a.Size() && &M != &a ? M.Data() : nullptr;
    std::vector<int> order, orderTops;
    if (ownStore && elementOrder && elementOrder->Valid()) {
        ElementOrder found = elementOrder->Get();
        order = std::move(found.order);
        orderTops = std::move(found.tops);
    }
    if (order.empty()) order = profile::ProfileOrder(a.Data(), mass, diag.data(), n, 0.75, &orderTops);
    int result = -1;
    if (early) {
        // In the order found beside the assembly, the factorisation may have followed the assembly.
        if (order.empty()) result = early->TakeFactor();
        else result = early->TakeOrderedFactor();
    }
    if (result < 0) {
        skylineFactor.Reset();
        // The eigen stage's Sturm count works on the matrix in the factor's order.
        skylineFactor.KeepMatrix(analysisType != 0);
        result = skylineFactor.Factorise(a.Data(), diag.data(), n, order, nullptr, &orderTops);
    }
    failedEquation = result;
    for (int i = 0; i < n; ++i) pivots[static_cast<size_t>(i)] = skylineFactor.PivotOf(i);
    JudgePivots("SKY_FAC", diagonal, pivots);
    return failedEquation ? 0 : 1;
}

void CAnalysis::PrepareFactorStore()
{
    if (nf <= 0 || na != 0 || nMode == 0 || MAXA.Size() < nf) return;
    const long terms = static_cast<long>(MAXA.At(nf, 1));
    if (terms <= 0) return;
    double* store = skylineFactor.Provide(terms);
    kelo::PopulatePages(store, sizeof(double) * static_cast<size_t>(terms));
}

void CAnalysis::PreparePanelStore()
{
    if (analysisType == 0) return;
    const std::span<double> panels = skylineFactor.ProvidePanels();
    if (panels.empty()) return;
    kelo::PopulatePages(panels.data(), panels.size_bytes());
}

std::string CAnalysis::EquationPlace(int equation) const
{
    const std::string where = DescribeEquation(equation);
    return "equation " + std::to_string(equation) + (where.empty() ? std::string() : " (" + where + ")");
}

void CAnalysis::JudgePivots(const char* routine, const std::vector<double>& diagonal, const std::vector<double>& pivots)
{
    // Pivots from the kernel's failing column on are not final.
    const int valid = failedEquation ? failedEquation - 1 : static_cast<int>(pivots.size());
    const profile::PivotReport r = profile::CheckPivots(diagonal.data(), pivots.data(), valid);
    if (r.mechanism) failedEquation = r.mechanism;
    if (r.weak == 0) return;
    char ratio[64];
    const size_t w = static_cast<size_t>(r.weak - 1);
    std::snprintf(ratio, sizeof ratio, "%.3g", pivots[w] / diagonal[w]);
    std::string text = std::string(routine) + ": the pivot of " + EquationPlace(r.weak) + " is only " + ratio +
                       " times its diagonal term: the structure is nearly a mechanism there and its results may "
                       "be inaccurate";
    if (r.weakCount > 1) text += " (" + std::to_string(r.weakCount - 1) + " more such equations)";
    messages.Info(text + ".");
}

int CAnalysis::SkySolve(int n, const CMatrix& /*a*/, const CMatrix& r, CMatrix& d, const CMatrix& /*maxa*/)
{
    if (d.Rows() != n || d.Cols() != 1) d.Resize(n, 1);
    if (n <= 0) return 1;
    CheckVector(r, n, "SkySolve: the right-hand side");
    RequireSkylineFactor(n);
    skylineFactor.Solve(r.Data(), d.Data());
    return 1;
}

void CAnalysis::RequireSkylineFactor(int n) const
{
    if (skylineFactor.Equations() != n)
        platform::Fail("SkySolve: no skyline factor of " + std::to_string(n) + " equations (SKY_FAC first)");
}

void CAnalysis::AppendSkylineRightHandSide(std::vector<double>& cases) const
{
    CheckVector(Rf, nf, "SkySolve: the right-hand side");
    cases.insert(cases.end(), Rf.Data(), Rf.Data() + nf);
}

namespace {

// Position (0-based) of entry (ir, ic), ir <= ic, in a skyline store with addresses maxa; -1 when the
// row lies above the column's profile or the indices are outside the store.
long SkylinePosition(const CMatrix& maxa, int nf, int ir, int ic)
{
    if (ir < 1 || ic > nf || ic > maxa.Size()) return -1;
    const double* m = maxa.Data();
    const long diag = static_cast<long>(m[ic - 1]);
    const long height = diag - (ic > 1 ? static_cast<long>(m[ic - 2]) : 0);
    const long de = ir - (ic - height); // place of row ir in the column's run, 1-based
    if (de <= 0) return -1;
    return diag - 1 - (ic - ir);
}

void OutsideProfile(const char* name, int ir, int ic)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s 에서 de가 0보다 작다. ir : %d ic : %d ", name, ir, ic);
    platform::Fail(text);
}

} // namespace

void CAnalysis::SKY_CAL_GSTIFF(int ir, int ic, double value)
{
    if (ir > ic) return;
    const long p = SkylinePosition(MAXA, nf, ir, ic);
    if (p < 0 || p >= K.Size()) OutsideProfile("SKY_CAL_GSTIFF", ir, ic);
    K.Data()[p] += value;
}

void CAnalysis::SkyAddMass(int ir, int ic, double value)
{
    if (ir > ic) return;
    const long p = SkylinePosition(MAXA, nf, ir, ic);
    if (p < 0 || p >= M.Size()) OutsideProfile("SkyAddMass", ir, ic);
    M.Data()[p] += value;
}

void CAnalysis::SkyGet(int i, int j, double& out) const
{
    out = 0.0;
    if (i > j) std::swap(i, j);
    const long p = SkylinePosition(MAXA, nf, i, j);
    if (p < 0 || p >= M.Size()) return;
    out = M.Data()[p];
    if (std::fabs(out) < 1e-20) out = 0.0;
}

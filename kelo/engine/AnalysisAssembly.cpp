// Element matrices, global assembly and static condensation.
#include "kelo/engine/Analysis.h"

#include "kelo/core/LargeStore.h"
#include "kelo/elements/ElementSequence.h"
#include "kelo/parallel/Progress.h"
#include "platform/Error.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class Store { Band, Full, Skyline };

// The retained store follows the solver path of the run: a condensed set needs the full store,
// otherwise a mode count selects the skyline store and 0 the band store.
Store StoreOf(const CAnalysis& a)
{
    if (a.SkylinePath()) return Store::Skyline;
    return a.na > 0 ? Store::Full : Store::Band;
}

// Rows and columns of the stiffness store of the run's store kind.
std::pair<int, int> StiffnessShape(const CAnalysis& a)
{
    switch (StoreOf(a)) {
    case Store::Skyline: {
        const int profile = a.nf > 0 ? static_cast<int>(a.MAXA.At(a.nf, 1)) : 0;
        return {profile, profile > 0 ? 1 : 0};
    }
    case Store::Band: return {a.nf, a.nf > 0 ? a.nb : 0};
    case Store::Full: break;
    }
    return {a.nf, a.nf};
}

// The mass store of a dynamic run: the stiffness's profile on the skyline path, else full.
std::pair<int, int> MassShape(const CAnalysis& a)
{
    return StoreOf(a) == Store::Skyline ? StiffnessShape(a) : std::pair<int, int>{a.nf, a.nf};
}

// Place of term (i, j), i <= j, in the skyline store whose column heights follow MAXA; -1 outside.
long SkylineTerm(const double* maxa, long nf, int i, int j, long size)
{
    if (i < 1 || j > nf) return -1;
    const long diag = static_cast<long>(maxa[j - 1]);
    const long height = diag - (j > 1 ? static_cast<long>(maxa[j - 2]) : 0);
    if (i <= j - height) return -1;
    const long p = diag - 1 - (j - i);
    return p >= 0 && p < size ? p : -1;
}

// Adds an element matrix whose rows and columns follow `codes` into the condensed and retained
// blocks of the stiffness (mass == false) or of the mass (mass == true).
void Scatter(CAnalysis& a, const std::vector<int>& codes, const CMatrix& k, bool mass)
{
    const int n = static_cast<int>(codes.size());
    const Store store = StoreOf(a);
    CMatrix& target = mass ? a.M : a.K;
    const bool skyline = store == Store::Skyline && a.MAXA.Size() >= a.nf;
    for (int r = 1; r <= n; ++r) {
        const int s = codes[static_cast<size_t>(r - 1)];
        if (s == 0 || s == kEliminatedDof) continue;
        for (int c = 1; c <= n; ++c) {
            const int u = codes[static_cast<size_t>(c - 1)];
            if (u == 0 || u == kEliminatedDof) continue;
            const double v = k.At(r, c);
            if (v == 0.0) continue;
            if (s > 0) {
                if (u > 0) (mass ? a.Maa : a.Kaa).At(s, u) += v;
                else (mass ? a.Maf : a.Kaf).At(s, -u) += v;
                continue;
            }
            if (u > 0) continue; // the block Kfa is Kaf transposed and not stored
            const int i = -s, j = -u;
            switch (store) {
            case Store::Skyline: {
                if (i > j) break;
                // The term's place computed here; one outside the profile goes through the store's
                // own routine, which names it.
                const long p = skyline ? SkylineTerm(a.MAXA.Data(), a.nf, i, j, target.Size()) : -1;
                if (p >= 0) target.Data()[p] += v;
                else if (mass) a.SkyAddMass(i, j, v);
                else a.SKY_CAL_GSTIFF(i, j, v);
                break;
            }
            case Store::Band:
                if (mass) {
                    a.M.At(i, j) += v;
                } else if (j >= i) {
                    // A correct band width holds every term; one outside would land in another row.
                    if (j - i + 1 > a.K.Cols())
                        platform::Fail("band store: term (" + std::to_string(i) + ", " + std::to_string(j) +
                                       ") lies outside the half band width " + std::to_string(a.K.Cols()));
                    a.K.At(i, j - i + 1) += v;
                }
                break;
            case Store::Full: (mass ? a.M : a.K).At(i, j) += v; break;
            }
        }
    }
}

// Nodal springs and masses act on the slave's own displacements; a slave's values are carried to
// its master through the rigid link C (diag(v) becomes C diag(v) C^T), so that an eccentric spring
// or mass also resists the master's rotation.
void AddNodeValues(CAnalysis& a, int node, const std::array<double, 6>& v, bool mass)
{
    int master = 0;
    CMatrix c;
    a.GetConstraint(node, master, c);
    CMatrix d(6, 6);
    for (int k = 1; k <= 6; ++k) d.At(k, k) = v[static_cast<size_t>(k - 1)];
    if (master != 0) d = (c * d).MulTrans(c);
    Scatter(a, a.ElementDofs({node}), d, mass);
}

void CheckNode(const CAnalysis& a, int node, const char* what)
{
    if (node < 1 || node > static_cast<int>(a.nodes.size()) || node > static_cast<int>(a.dofTable.size()))
        platform::Fail(std::string(what) + " names node " + std::to_string(node) + ", which does not exist");
}

} // namespace

const std::array<int, 6>* CAnalysis::GetConstraint(int node, int& master, CMatrix& C) const
{
    master = 0;
    const int position = SlaveConstraintOf(node); // the first record naming the node as slave
    if (position < 0) return nullptr;
    const CConstraint* match = &constraints[static_cast<size_t>(position)];
    master = match->master;
    if (master == 0) return &match->flags;
    if (C.Rows() == 6 && C.Cols() == 6 && !C.Empty()) C.Zero(); // a caller's matrix reused node after node
    else C.Resize(6, 6);
    for (int k = 1; k <= 6; ++k) C.At(k, k) = 1.0;
    const CNode& s = nodes[static_cast<size_t>(node - 1)];
    const CNode& m = nodes[static_cast<size_t>(master - 1)];
    const double dx = s.x - m.x, dy = s.y - m.y, dz = s.z - m.z;
    if (match->flags[3] == 1) {
        C.At(4, 2) = -dz;
        C.At(4, 3) = dy;
    }
    if (match->flags[4] == 1) {
        C.At(5, 1) = dz;
        C.At(5, 3) = -dx;
    }
    if (match->flags[5] == 1) {
        C.At(6, 1) = -dy;
        C.At(6, 2) = dx;
    }
    return &match->flags;
}

void CAnalysis::CalMemberPropMatrix()
{
    // Each element sees only the constraint records of its own nodes, found through the slave index
    // (a scan of the whole list per element grows with the square of the model).
    std::vector<CConstraint> own;
    int formed = 0;
    auto add = [&](int node) {
        const int c = SlaveConstraintOf(node);
        if (c >= 0) own.push_back(constraints[static_cast<size_t>(c)]);
    };
    ForEachElementKind([&](auto& kind) {
        for (auto& e : kind) {
            own.clear();
            for (const int node : e.CornerIds()) add(node);
            FormElement(e, own, nodes);
            if (formedElements) formedElements->Raise(++formed);
        }
    });
}

void CAnalysis::PrepareStiffnessStore(bool clearStiffness)
{
    // A large store is cleared (or its pages filled) at once: cheaper than meeting its pages one by
    // one as the terms arrive.
    auto prepare = [this](CMatrix& store, std::pair<int, int> shape, bool clear) {
        const size_t bytes = sizeof(double) * static_cast<size_t>(shape.first) * static_cast<size_t>(shape.second);
        if (bytes < kelo::kLargeStoreBytes) {
            store.Resize(shape.first, shape.second);
            return false;
        }
        store.ResizeUnset(shape.first, shape.second);
        if (!clear) {
            kelo::PopulatePages(store.Data(), bytes);
            return true;
        }
        std::memset(store.Data(), 0, bytes);
        return false;
    };
    stiffnessUnset = prepare(K, StiffnessShape(*this), clearStiffness);
    // Even a lumped mass reaches every page of its store: a diagonal term lies in every column.
    if (analysisType != 0) prepare(M, MassShape(*this), true);
    stiffnessStorePrepared = true;
}

std::vector<int> CAnalysis::LowestEquationsToCome() const
{
    // The lowest retained equation (1-based) of one contribution; nf + 1 when it has none. One that
    // cannot be placed counts as reaching the first equation: the assembly names its fault in turn.
    std::vector<int> codes;
    auto lowest = [&](const int* ids, int count, int perNode) {
        codes.clear();
        try {
            AppendElementDofs(ids, count, perNode, codes);
        } catch (...) {
            return 1;
        }
        int low = nf + 1;
        for (const int c : codes)
            if (c < 0 && c != kEliminatedDof) low = std::min(low, -c);
        return low;
    };
    auto lowestOf = [&](const auto& e) { return lowest(e.CornerIds().data(), e.kCorners, e.kDofsPerCorner); };
    // Each element's own first, in the order they are added.
    std::vector<int> low;
    low.reserve(ElementCount() + 1);
    ForEachElementKind([&](const auto& kind) {
        for (const auto& e : kind) low.push_back(lowestOf(e));
    });
    // The placements, springs and the kinds formed as they are added come after every element.
    int tail = nf + 1;
    for (const CSubAssInfo& p : subAssInfos) {
        const bool placed = p.nodeCount >= 0 && static_cast<size_t>(p.nodeCount) <= p.nodeIds.size();
        tail = std::min(tail, placed ? lowest(p.nodeIds.data(), p.nodeCount, 6) : 1);
    }
    for (const CSpring& s : springs) tail = std::min(tail, lowest(&s.node, 1, 6));
    ForEachKind([&](const auto& kind) {
        if constexpr (!kelo::ElementOf<decltype(kind)>::kFormedAhead)
            for (const auto& e : kind) tail = std::min(tail, lowestOf(e));
    });
    low.push_back(tail);
    // Then backwards, from the last element added to the first.
    for (size_t k = low.size() - 1; k-- > 0;) low[k] = std::min(low[k], low[k + 1]);
    return low;
}

void CAnalysis::CalGlobalStiffMassMatrix(kelo::Progress* formed, kelo::Progress* columns,
                                         const std::function<void(long, int)>* assembled)
{
    const Store store = StoreOf(*this);
    const bool dynamic = analysisType != 0;

    // A store made ahead is used as it is: zero, with its pages in place (the stiffness left unset is
    // cleared below as the elements reach it).
    auto make = [this](CMatrix& m, std::pair<int, int> shape) {
        if (stiffnessStorePrepared && m.Rows() == shape.first && m.Cols() == shape.second) return false;
        m.Resize(shape.first, shape.second);
        return true;
    };
    if (make(K, StiffnessShape(*this))) stiffnessUnset = false;
    if (dynamic) make(M, MassShape(*this));
    stiffnessStorePrepared = false;
    // The unset stiffness is cleared through whole columns, in order; only the skyline store keeps its
    // columns apart, any other is cleared at once.
    int clearedColumns = 0;
    auto clearThrough = [&](int column) {
        if (!stiffnessUnset || column <= clearedColumns) return;
        const bool skyline = store == Store::Skyline && MAXA.Size() >= nf && column < nf;
        const long from = clearedColumns > 0 ? static_cast<long>(MAXA.At(clearedColumns, 1)) : 0;
        const long to = skyline ? std::min(static_cast<long>(MAXA.At(column, 1)), K.Size()) : K.Size();
        if (to > from) std::memset(K.Data() + from, 0, sizeof(double) * static_cast<size_t>(to - from));
        clearedColumns = skyline ? column : nf;
        if (!skyline) stiffnessUnset = false;
    };
    if (store != Store::Skyline) clearThrough(nf);
    Kaf.Resize(na, nf);
    Kaa.Resize(na, na);
    if (dynamic) {
        Maf.Resize(na, nf);
        Maa.Resize(na, na);
    }
    Pa.Resize(na, 1);
    Pf.Resize(nf, 1);
    Da.Resize(na, 1);
    Df.Resize(nf, 1);
    Rf.Resize(nf, 1);
    T.Resize(na, nf);
    nodeDisp.Resize(nNode, 6);
    restrainedLoad.Resize(nNode, 6);
    shellForce.Resize(static_cast<int>(shells.size()), 24);
    if (dynamic) {
        const int len = store == Store::Skyline ? nMode : nf;
        for (CMatrix* v : {&partFactorX, &partFactorY, &partFactorZ, &partRatioX, &partRatioY, &partRatioZ})
            v->Resize(len, 1);
        if (store != Store::Skyline) {
            Phi.Resize(nf, nf);
            eigenValues.Resize(nf, 1);
            omega.Resize(nf, 1);
        }
    }

    // With `formed`, the element matrices are still being formed on another thread: an element goes in
    // once `formed` counts it. With `columns`, the leading columns of K that no contribution still to
    // come reaches are counted final as the elements go in; the rest is the caller's to count, once
    // the assembly has ended.
    const std::vector<int> lowestToCome = columns ? LowestEquationsToCome() : std::vector<int>();
    const size_t elements = ElementCount();
    size_t added = 0;
    auto await = [&] {
        // A few elements at a time, so that the thread forming them wakes this one seldom.
        constexpr size_t kBatch = 32;
        if (formed && static_cast<size_t>(formed->Count()) <= added &&
            !formed->Await(static_cast<int>(std::min(added + kBatch, elements))))
            throw kelo::ProgressStopped();
    };
    auto done = [&] {
        ++added;
        // The columns from the last element's lowest equation on stay open to the end.
        if (!columns) return;
        const int finalColumns =
            std::min(lowestToCome[std::min(added, elements - 1)] - 1, stiffnessUnset ? clearedColumns : nf);
        columns->Raise(finalColumns);
        if (assembled) (*assembled)(static_cast<long>(added), finalColumns);
    };
    // Before an element's terms go in: the columns up to its highest retained equation are cleared.
    auto reach = [&](const std::vector<int>& list) {
        if (!stiffnessUnset) return;
        int high = 0;
        for (const int c : list)
            if (c < 0 && c != kEliminatedDof) high = std::max(high, -c);
        clearThrough(high);
    };

    std::vector<int> codes; // reused by every element
    codes.reserve(24);
    ForEachElementKind([&](const auto& kind) {
        for (const auto& e : kind) {
            await();
            codes.clear();
            AppendElementDofs(e.CornerIds().data(), e.kCorners, e.kDofsPerCorner, codes);
            reach(codes);
            Scatter(*this, codes, e.K, false);
            if (dynamic && !e.M.Empty()) Scatter(*this, codes, e.M, true);
            done();
        }
    });
    clearThrough(nf);
    stiffnessUnset = false;

    // Substructure placements: C K* C^T (and C M* C^T) of the condensed definition at position SUB_ID,
    // on the DOFs of the placement's boundary nodes in list order. C is dense, of order 6 n for n
    // boundary nodes: each placement's is made for its own scatter and let go of after it, so that
    // only one is held at a time (a storey of a building drawn in Pradel has hundreds of boundary
    // nodes, and a C of 462 nodes alone takes 61 MB).
    for (CSubAssInfo& p : subAssInfos) {
        const std::string problem = kelo::PlacementProblem("placement", p.id, p.nodeCount, p.subStrId, subStrs);
        if (!problem.empty()) platform::Fail("ASSIGN SUBSTRUCTURE: " + problem);
        const CSubStr& s = subStrs[static_cast<size_t>(p.subStrId - 1)];
        std::vector<int> codes;
        AppendElementDofs(p.nodeIds.data(), p.nodeCount, 6, codes);
        p.CalConstraintMatrix(ConstraintsOfSlaves(p.nodeIds), nodes);
        Scatter(*this, codes, p.Transformed(s.Kbb), false);
        if (dynamic && !s.Mbb.Empty()) Scatter(*this, codes, p.Transformed(s.Mbb), true);
        p.transform = CMatrix();
    }

    AddSprings();
    AddSpringMembers();
    if (dynamic) AddMasses();
}

void CAnalysis::AddSprings()
{
    for (const CSpring& s : springs) {
        CheckNode(*this, s.node, "a spring");
        AddNodeValues(*this, s.node, s.value, false);
    }
}

void CAnalysis::AddSpringMembers()
{
    for (CSpringMem& s : springMembers) {
        s.CalTransMatrix();
        s.CalStiffMatrix();
        s.CalConstraintMatrix(ConstraintsOfSlaves({s.node1, s.node2}), nodes);
        s.CalGlobalStiff();
        Scatter(*this, ElementDofs({s.node1, s.node2}), s.K, false);
    }
}

void CAnalysis::AddMasses()
{
    for (const CMass& m : masses) {
        CheckNode(*this, m.node, "a mass");
        AddNodeValues(*this, m.node, m.value, true);
    }
}

void CAnalysis::StaticCondense()
{
    if (na == 0) return;
    const kelo::BlockPivots pivots = kaaFactor.Factorise(kelo::SparseUpper::FromDense(Kaa.Data(), na, na));
    Kaa = CMatrix();
    auto where = [&](int e) {
        static const char* const names[] = {"UX", "UY", "UZ", "RX", "RY", "RZ"};
        for (size_t p = 0; p < dofTable.size(); ++p)
            for (size_t k = 0; k < 6; ++k)
                if (dofTable[p][k] == e) return " (node " + std::to_string(p + 1) + ", " + names[k] + ")";
        return std::string();
    };
    if (pivots.failed) {
        platform::Fail("StaticCondense: the stiffness of the condensed degrees of freedom is not positive "
                       "definite at condensed equation " +
                       std::to_string(pivots.failed) + where(pivots.failed) +
                       "; the degree of freedom has no stiffness or the model is unstable");
    }
    if (pivots.weak) {
        messages.Info("StaticCondense: the pivot of condensed equation " + std::to_string(pivots.weak) +
                      where(pivots.weak) +
                      " has lost most of its digits: the structure is nearly a mechanism there and its results may "
                      "be inaccurate.");
    }
    if (nf == 0) return;
    // T := Kaa^-1 Kaf through the factor, all columns at once; K := K - Kaf^T T.
    T = Kaf;
    kaaFactor.SolveMany(T.Data(), nf);
    kelo::SubtractSymmetrised(K.Data(), Kaf.TransMul(T).Data(), nf);
}

void CAnalysis::DynamicMatCondense()
{
    if (na == 0 || nf == 0 || (analysisType != 1 && analysisType != 2)) return;
    CMatrix g = T;
    g.Negate(); // -Kaa^-1 Kaf
    M = M + g.TransMul(Maf);
    M = M + Maf.TransMul(g);
    M = M + g.TransMul(Maa * g);
}

void CAnalysis::LoadMatCondense()
{
    if (na > 0 && nf > 0) Rf = Pf - T.TransMul(Pa);
    else Rf = Pf;
}

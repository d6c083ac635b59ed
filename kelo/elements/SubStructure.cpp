// Substructure and super-element definitions: copies, DOF numbering, element matrices, partitioned
// assembly, condensation of the internal DOFs, displacement recovery; placement transforms.
#include "kelo/elements/SubStructure.h"

#include "platform/Messages.h"

#include "kelo/elements/ElementSequence.h"
#include "platform/Error.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const char* const kDofNames[6] = {"UX", "UY", "UZ", "RX", "RY", "RZ"};

// The element convention inside a definition: no constraint records, the definition's own nodes.
const std::vector<CConstraint> kNoConstraints;

std::string Name(const CDefinition& d) { return std::string(d.Kind()) + " " + std::to_string(d.id); }

// The codes of an element's corners, as many per corner as its kind takes.
template <class E>
std::vector<int> CornerCodes(const CDefinition& d, const E& e)
{
    return d.Codes(e.CornerIds(), E::kDofsPerCorner);
}

} // namespace

// ---------------------------------------------------------------- copies and nodes

CDefinition::CDefinition(const CDefinition& other) : CModelItem(other) { CopyFrom(other); }

CDefinition& CDefinition::operator=(const CDefinition& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

void CDefinition::CopyFrom(const CDefinition& other)
{
    nodeIndex_.Clear(); // indexes the nodes it held before
    id = other.id;
    nodes = other.nodes;
    static_cast<kelo::ElementSet&>(*this) = other;
    masses = other.masses;
    dofTable = other.dofTable;
    materials = other.materials;
    sections = other.sections;
    rigidBeams = other.rigidBeams;
    segmentMembers = other.segmentMembers;
    chordMembers = other.chordMembers;
    Kbb = other.Kbb;
    Kib = other.Kib;
    Kii = other.Kii;
    kiiFactor = other.kiiFactor;
    Mbb = other.Mbb;
    Mib = other.Mib;
    Mii = other.Mii;
    W = other.W;
    ni = other.ni;
    nb = other.nb;
    analysisType = other.analysisType;
    condensationRead = other.condensationRead;
    rigidBeamLines = other.rigidBeamLines;
    droppedDofs = other.droppedDofs;
    analysedFactorTerms_ = other.analysedFactorTerms_;
}

int CDefinition::FindNodeByCoord(double x, double y, double z) const
{
    // Nodes are only appended; a shorter array is a new one.
    if (nodes.size() < nodeIndex_.Size()) nodeIndex_.Clear();
    for (size_t p = nodeIndex_.Size(); p < nodes.size(); ++p) nodeIndex_.Add(nodes[p].x, nodes[p].y, nodes[p].z);
    const int p = nodeIndex_.Find(x, y, z);
    return p < 0 ? 0 : nodes[static_cast<size_t>(p)].id;
}

int CDefinition::FindOrAppendNode(double x, double y, double z)
{
    if (const int found = FindNodeByCoord(x, y, z)) return found;
    const int newId = static_cast<int>(nodes.size()) + 1;
    nodes.emplace_back(newId, x, y, z);
    // A node appended after the code table was made gets its row (raw code 0: internal).
    if (!dofTable.empty()) dofTable.resize(nodes.size(), CodeRow{});
    return newId;
}

void CDefinition::NumberDof()
{
    dofTable.resize(nodes.size(), CodeRow{});
    ni = 0;
    analysedFactorTerms_ = -1;
    for (CodeRow& row : dofTable)
        for (int& c : row) {
            if (c == 1) c = 0;
            else if (c == 0) c = ++ni;
        }
}

// ---------------------------------------------------------------- element matrices and assembly

void CDefinition::CalElementMatrices()
{
    ForEachElementKind([&](auto& kind) {
        for (auto& e : kind) FormElement(e, kNoConstraints, nodes);
    });
}

namespace {

// Rigid-beam members: stiffness only.
void CalBeamMembers(std::vector<CMember>& list, const std::vector<CNode>& nodes)
{
    for (CMember& m : list) {
        m.CalTransMatrix();
        m.CalStiffMatrix();
        m.CalOffsetMatrix();
        m.CalConstraintMatrix(kNoConstraints, nodes);
        m.CalGlobalStiff();
    }
}

} // namespace

std::vector<int> CDefinition::Codes(std::span<const int> nodeIds, int perNode) const
{
    std::vector<int> codes;
    codes.reserve(nodeIds.size() * static_cast<size_t>(perNode));
    for (int n : nodeIds) {
        if (n < 1 || n > static_cast<int>(dofTable.size()))
            platform::Fail(Name(*this) + ": an element refers to node " + std::to_string(n) +
                           ", but the definition has " + std::to_string(dofTable.size()) + " nodes");
        const CodeRow& row = dofTable[static_cast<size_t>(n - 1)];
        for (int d = 0; d < perNode; ++d) codes.push_back(row[static_cast<size_t>(d)]);
    }
    return codes;
}

std::vector<int> CDefinition::Codes(std::initializer_list<int> nodeIds, int perNode) const
{
    return Codes(std::span<const int>(nodeIds.begin(), nodeIds.size()), perNode);
}

void CDefinition::ForEachCodeList(const std::function<void(const std::vector<int>&)>& list) const
{
    ForEachKind([&](const auto& kind) {
        for (const auto& e : kind) list(CornerCodes(*this, e));
    });
    for (const CMember& m : segmentMembers) list(CornerCodes(*this, m));
}

void CSubStr::ForEachCodeList(const std::function<void(const std::vector<int>&)>& list) const
{
    CDefinition::ForEachCodeList(list);
    for (const CSupAssInfo& p : supAssInfos) list(Codes(p.nodeIds));
}

kelo::SparseUpper CDefinition::InternalPattern() const
{
    std::vector<std::vector<int>> rows(static_cast<size_t>(std::max(ni, 0)));
    ForEachCodeList([&](const std::vector<int>& codes) {
        for (int c : codes)
            if (c > 0 && c <= ni)
                for (int r : codes)
                    if (r > 0 && r <= c) rows[static_cast<size_t>(c - 1)].push_back(r - 1);
    });
    return kelo::SparseUpper::Pattern(rows);
}

long CDefinition::AnalysedFactorTerms() const
{
    if (analysedFactorTerms_ >= 0) return analysedFactorTerms_;
    // The bordered block's equations: internal ones first, the boundary after them.
    std::vector<int> equations;
    std::vector<long> starts{0};
    ForEachCodeList([&](const std::vector<int>& codes) {
        for (int c : codes)
            if (c > 0 && c <= ni) equations.push_back(c - 1);
            else if (c < 0 && -c <= nb) equations.push_back(ni - c - 1);
        starts.push_back(static_cast<long>(equations.size()));
    });
    // The boundary block is held whole.
    for (int b = 0; b < nb; ++b) equations.push_back(ni + b);
    starts.push_back(static_cast<long>(equations.size()));
    analysedFactorTerms_ = kelo::CondensationFactor::AnalysedTerms(ni, nb, equations, starts);
    return analysedFactorTerms_;
}

CDefinition::Storage CDefinition::CondensationStorage() const
{
    // In terms of 8 bytes: `i * b` the boundary columns Kib and `b * b` the boundary block Kbb; the
    // mass blocks Mib and Mbb of dynamic runs have the same shapes.
    const double i = ni, b = nb;
    const bool dynamic = analysisType != 0;
    const bool reduced = analysisType == 1 || analysisType == 2;
    // The factor of the bordered block as its analysis finds it (the boundary's trailing block
    // included), with a tenth more: the factorisation orders the pattern of the terms that are not zero,
    // whose order may fill a little more. The blocks Kii and Mii hold at most the factor's terms (the
    // factor has their pattern).
    const double factor = ni > 0 ? 1.1 * static_cast<double>(AnalysedFactorTerms()) : 0.0;
    // Kept: the factor, Kib and Kbb, and Mbb; and the element matrices inside the definition
    // (stiffness, mass, transformation and their products, as the model's own elements count them).
    const double beams = static_cast<double>(segmentMembers.size() + chordMembers.size());
    const double elements = (MatrixBytes() + beams * kMatrixBytes<CMember>) / 8.0;
    Storage s;
    s.kept = elements + factor + i * b + b * b * (dynamic ? 2.0 : 1.0);
    // At the height of the condensation, counted as if all at once: the assembled Kii and the bordered
    // block made from it (with Kib's terms), the factor, Kib and Kbb; the boundary columns' forward half
    // and W = Kii^-1 Kib; the mass blocks, and in the mass reduction Mii W and the products of order nb.
    double height = 3.0 * factor + 3.0 * i * b + 2.0 * b * b;
    if (dynamic) height += factor + i * b + b * b;
    if (reduced) height += i * b + 2.0 * b * b;
    s.peak = 8.0 * (elements + height);
    s.kept *= 8.0;
    return s;
}

void CDefinition::AddPartitioned(const std::vector<int>& codes, const CMatrix& g, bool mass)
{
    kelo::SparseUpper& ii = mass ? Mii : Kii;
    CMatrix& ib = mass ? Mib : Kib;
    CMatrix& bb = mass ? Mbb : Kbb;
    const int n = static_cast<int>(codes.size());
    if (g.Rows() != n || g.Cols() != n)
        platform::Fail(Name(*this) + ": a " + std::to_string(g.Rows()) + " x " + std::to_string(g.Cols()) +
                       " element matrix meets " + std::to_string(n) + " DOF codes");
    for (int r = 1; r <= n; ++r) {
        const int a = codes[static_cast<size_t>(r - 1)];
        if (a == 0) continue;
        for (int s = 1; s <= n; ++s) {
            const int b = codes[static_cast<size_t>(s - 1)];
            if (b == 0) continue;
            const double v = g.At(r, s);
            if (a > 0 && b > 0) {
                if (a <= b) ii.At(a - 1, b - 1) += v;
            } else if (a > 0) ib.At(a, -b) += v;
            else if (b < 0) bb.At(-a, -b) += v;
        }
    }
}

void CDefinition::AssembleOwnElements()
{
    const bool dynamic = analysisType != 0;
    kiiFactor.reset();
    Kbb.Resize(nb, nb);
    Kib.Resize(ni, nb);
    Kii = InternalPattern();
    if (dynamic) {
        Mbb.Resize(nb, nb);
        Mib.Resize(ni, nb);
        Mii = Kii;
    }
    W = CMatrix();
    ForEachElementKind([&](const auto& kind) {
        for (const auto& e : kind) {
            const std::vector<int> c = CornerCodes(*this, e);
            AddPartitioned(c, e.K, false);
            if (dynamic && !e.M.Empty()) AddPartitioned(c, e.M, true);
        }
    });
}

namespace {

// The contributions that follow the kind-specific ones: rigid-beam segments, spring members, masses.
void AssembleTail(CDefinition& d)
{
    for (const CMember& m : d.segmentMembers) d.AddPartitioned(CornerCodes(d, m), m.K, false);
    for (CSpringMem& s : d.springMembers) {
        s.CalTransMatrix();
        s.CalStiffMatrix();
        s.CalConstraintMatrix(kNoConstraints, d.nodes);
        s.CalGlobalStiff();
        d.AddPartitioned(CornerCodes(d, s), s.K, false);
    }
    if (d.analysisType == 0) return;
    for (const CMass& m : d.masses) {
        const std::vector<int> c = d.Codes({m.node});
        for (size_t k = 0; k < 6; ++k) {
            const double v = m.value[k];
            if (c[k] < 0) d.Mbb.At(-c[k], -c[k]) += v;
            else if (c[k] > 0) d.Mii.Diagonal(c[k] - 1) += v;
        }
    }
}

} // namespace

void CSupEle::CalMemberPropMatrix()
{
    CalElementMatrices();
    CalBeamMembers(segmentMembers, nodes);
    CalBeamMembers(chordMembers, nodes);
}

void CSupEle::AssembleMatrix()
{
    AssembleOwnElements();
    AssembleTail(*this);
}

void CSubStr::CalMemberPropMatrix()
{
    CalElementMatrices();
    CalBeamMembers(segmentMembers, nodes);
    CalBeamMembers(chordMembers, nodes);
}

void CSubStr::AssembleMatrix()
{
    AssembleOwnElements();
    const bool dynamic = analysisType != 0;
    static const std::vector<CSupEle> kNone;
    // Referred to, not copied: a copy of every condensed super element per placement would cost more
    // than the whole condensation.
    const std::vector<CSupEle>& table = supEles ? *supEles : kNone;
    for (const CSupAssInfo& p : supAssInfos) {
        const std::string problem =
            kelo::PlacementProblem("ASSIGN SUPER ELEMENT: placement", p.id, p.nodeCount, p.supEleId, table);
        if (!problem.empty()) platform::Fail(Name(*this) + ": " + problem);
        const CSupEle& e = (*supEles)[static_cast<size_t>(p.supEleId - 1)];
        const std::vector<int> c = Codes(p.nodeIds);
        AddPartitioned(c, e.Kbb, false);
        if (dynamic && !e.Mbb.Empty()) AddPartitioned(c, e.Mbb, true);
    }
    AssembleTail(*this);
}

// ---------------------------------------------------------------- condensation

namespace {

// Internal equations whose stiffness rows are entirely zero (nothing connects them) are renumbered
// away: their codes become 0 and the blocks shrink.
void DropUnstiffened(CDefinition& d)
{
    const kelo::SparseUpper& kii = d.Kii;
    std::vector<char> stiff(static_cast<size_t>(d.ni) + 1, 0);
    for (int j = 0; j < d.ni; ++j)
        for (long k = kii.start[static_cast<size_t>(j)]; k < kii.start[static_cast<size_t>(j) + 1]; ++k)
            if (kii.value[static_cast<size_t>(k)] != 0.0)
                stiff[static_cast<size_t>(kii.row[static_cast<size_t>(k)]) + 1] = stiff[static_cast<size_t>(j) + 1] = 1;
    for (int a = 1; a <= d.ni; ++a)
        for (int b = 1; b <= d.nb && !stiff[static_cast<size_t>(a)]; ++b)
            stiff[static_cast<size_t>(a)] = d.Kib.At(a, b) != 0.0;
    std::vector<int> newIndex(static_cast<size_t>(d.ni) + 1, 0);
    int kept = 0;
    for (int a = 1; a <= d.ni; ++a) {
        if (stiff[static_cast<size_t>(a)]) newIndex[static_cast<size_t>(a)] = ++kept;
        else d.droppedDofs.push_back(a);
    }
    if (kept == d.ni) return;
    // The kept equations keep their order: the upper triangles stay upper.
    const std::vector<int> keep(newIndex.begin() + 1, newIndex.end());
    const bool mass = !d.Mii.value.empty();
    d.Kii = d.Kii.Kept(keep, kept);
    if (mass) d.Mii = d.Mii.Kept(keep, kept);
    auto shrinkRows = [&](const CMatrix& src) {
        CMatrix out(kept, d.nb);
        for (int a = 1; a <= d.ni; ++a)
            if (const int na = newIndex[static_cast<size_t>(a)])
                for (int b = 1; b <= d.nb; ++b) out.At(na, b) = src.At(a, b);
        return out;
    };
    d.Kib = shrinkRows(d.Kib);
    if (mass) d.Mib = shrinkRows(d.Mib);
    for (auto& row : d.dofTable)
        for (int& c : row)
            if (c > 0) c = newIndex[static_cast<size_t>(c)];
    d.ni = kept;
}

// Where internal equation `eq` lies: its node and direction, or the equation itself.
std::string InternalPlace(const CDefinition& d, int eq)
{
    std::string where = "internal equation " + std::to_string(eq);
    for (size_t p = 0; p < d.dofTable.size(); ++p)
        for (size_t k = 0; k < 6; ++k)
            if (d.dofTable[p][k] == eq) where = "internal node " + std::to_string(p + 1) + " (" + kDofNames[k] + ")";
    return where;
}

} // namespace

void CDefinition::CondenseStiff()
{
    DropUnstiffened(*this);
    if (ni > 0) {
        auto factor = std::make_shared<kelo::CondensationFactor>();
        const kelo::BlockPivots pivots = factor->Factorise(Kii, Kib.Data(), Kbb.Data(), nb);
        Kii.Clear();
        if (pivots.weak)
            platform::Messages().Info(Name(*this) + ": the pivot of " + InternalPlace(*this, pivots.weak) +
                                      " has lost most of its digits: the definition is nearly a mechanism there and "
                                      "its results may be inaccurate.");
        if (pivots.failed)
            platform::Fail(Name(*this) +
                           ": the stiffness of the internal degrees of freedom is not positive definite at " +
                           InternalPlace(*this, pivots.failed) +
                           "; the definition is a mechanism or has a degree of freedom without stiffness");
        if (nb > 0) {
            // K* is the factor's trailing block; the mass reduction also needs the boundary columns
            // Kii^-1 Kib themselves, whose forward half the factor holds.
            factor->Condensed(Kbb.Data());
            if (analysisType == 1 || analysisType == 2) {
                W.Resize(ni, nb);
                factor->BoundaryColumns(W.Data());
            }
        }
        kiiFactor = std::move(factor);
    }
    // Chords of the rigid beams: their own stiffness between the end nodes comes out again.
    for (const CMember& m : chordMembers) {
        const std::vector<int> c = Codes({m.n1, m.n2});
        for (int r = 1; r <= 12; ++r) {
            const int a = c[static_cast<size_t>(r - 1)];
            if (a >= 0)
                platform::Fail(Name(*this) + ": virtual rigid beam " + std::to_string(m.id) +
                               " ends at a node that is not a boundary node");
            for (int s = 1; s <= 12; ++s) Kbb.At(-a, -c[static_cast<size_t>(s - 1)]) -= m.K.At(r, s);
        }
    }
}

void CDefinition::CondenseMass()
{
    if ((analysisType == 1 || analysisType == 2) && ni > 0 && nb > 0 && !W.Empty()) {
        // With X = -Kii^-1 Kib = -W: M* = Mbb + X^T Mib + Mib^T X + X^T Mii X.
        CMatrix miiW(ni, nb);
        Mii.Times(W.Data(), miiW.Data(), nb);
        Mbb = ((Mbb - W.TransMul(Mib)) - Mib.TransMul(W)) + W.TransMul(miiW);
    }
    // Nothing after the reduction reads them.
    W = CMatrix();
    Mib = CMatrix();
    Mii.Clear();
}

void CDefinition::RecoverDisp(const CMatrix& ub, CMatrix& disp) const
{
    if (ub.Rows() != nb || (nb > 0 && ub.Cols() != 1))
        platform::Fail(Name(*this) + ": " + std::to_string(ub.Rows()) + " boundary displacements for " +
                       std::to_string(nb) + " boundary DOFs");
    CMatrix ui;
    if (ni > 0 && nb > 0 && kiiFactor) {
        ui = Kib * ub;
        kiiFactor->Solve(ui.Data());
        ui.Negate();
    }
    if (disp.Rows() != static_cast<int>(nodes.size()) || disp.Cols() != 6 || disp.Empty())
        disp.ResizeUnset(static_cast<int>(nodes.size()), 6);
    for (size_t r = 0; r < nodes.size(); ++r)
        for (size_t j = 0; j < 6; ++j) {
            const int c = r < dofTable.size() ? dofTable[r][j] : 0;
            double v = 0.0;
            if (c < 0) v = ub.At(-c, 1);
            else if (c > 0 && !ui.Empty()) v = ui.At(c, 1);
            disp.At(static_cast<int>(r + 1), static_cast<int>(j + 1)) = v;
        }
}

// ---------------------------------------------------------------- result blocks

quadshell::InPlaneTerms CSupEle::ShellTerms() const
{
    quadshell::InPlaneTerms terms;
    for (const CShell& s : shells) terms.Add(s.T);
    return terms;
}

void CSupEle::PrintAssInfo(TextWriter& etr, int placement, const CMatrix& disp,
                           const quadshell::InPlaneTerms& terms) const
{
    etr.Text("  SUPER ELEMENT ASS\n  ").Int(placement).Text(" \n");
    // The strain matrices of the last shell size met (the shells of a mesh mostly share one).
    double B[9][3][16];
    double sizeX = -1.0, sizeY = -1.0;
    for (size_t q = 0; q < shells.size(); ++q) {
        const CShell& s = shells[q];
        int ids[4];
        s.GetNodes(ids[0], ids[1], ids[2], ids[3]);
        double u[24];
        for (int c = 0; c < 4; ++c) {
            if (ids[c] < 1 || ids[c] > disp.Rows())
                platform::Fail(Name(*this) + ": shell " + std::to_string(s.id) + " has no displacements for node " +
                               std::to_string(ids[c]));
            for (int j = 1; j <= 6; ++j) u[6 * c + j - 1] = disp.At(ids[c], j);
        }
        double d[12], stress[3][9];
        terms.Apply(q, u, d);
        if (s.lx != sizeX || s.ly != sizeY) {
            s.StrainMatrices(B);
            sizeX = s.lx;
            sizeY = s.ly;
        }
        s.Stresses(d, B, stress);
        etr.Text("   ").Int(s.id, 3).Text("    \n");
        static const int kPoint[4] = {6, 8, 2, 0}; // sampling point at corner N1, N2, N3, N4
        for (int c = 0; c < 4; ++c) {
            etr.Text("   ").Int(ids[c], 3);
            if (c == 0) etr.Text("     ");
            for (int r = 0; r < 3; ++r) etr.Char(' ').Scientific(stress[r][kPoint[c]], 12, 4);
            etr.Char('\n');
        }
    }
    etr.Text("  END SUPER ELEMENT ASS\n\n");
}

void CSubStr::PrintDisp(TextWriter& ssd, int placementId, const CMatrix& disp) const
{
    ssd.Text("  SUBSTRUCT ASS INFO ID : ").Int(placementId).Char('\n');
    ssd.Text("  절점   X-이동       Y-이동       Z-이동       X-회전       Y-회전       Z-회전\n");
    ssd.Text("  ").Text(std::string(80, '-')).Char('\n');
    for (int r = 1; r <= disp.Rows(); ++r) {
        ssd.Char(' ').Int(r, 3);
        for (int j = 1; j <= 6; ++j) ssd.Char(' ').Fixed(disp.At(r, j), 17, 9);
        ssd.Char('\n');
    }
    ssd.Text("  END OF SUBSTR DISP PRINT \n\n\n");
}

void CSubStr::PrintAssInfo(TextWriter& etr, int placementId, const CMatrix& disp,
                           const std::vector<CSupEle>& supEleTable,
                           const std::vector<quadshell::InPlaneTerms>& terms) const
{
    etr.Text(std::string(63, '=')).Text("\nSUBSTRUCTURE ASS INFO\n").Int(placementId).Char('\n');
    CMatrix v, supDisp;
    for (const CSupAssInfo& p : supAssInfos) {
        size_t at = 0;
        while (at < supEleTable.size() && supEleTable[at].id != p.supEleId) ++at;
        if (at == supEleTable.size()) continue;
        const CSupEle* e = &supEleTable[at];
        if (v.Rows() != 6 * p.nodeCount || v.Empty()) v.ResizeUnset(6 * p.nodeCount, 1);
        for (int k = 0; k < p.nodeCount; ++k) {
            const int n = p.nodeIds[static_cast<size_t>(k)];
            if (n < 1 || n > disp.Rows())
                platform::Fail(Name(*this) + ": super-element placement " + std::to_string(p.id) + " names node " +
                               std::to_string(n) + ", which has no displacements");
            for (int j = 1; j <= 6; ++j) v.At(6 * k + j, 1) = disp.At(n, j);
        }
        e->RecoverDisp(v, supDisp);
        e->PrintAssInfo(etr, p.id, supDisp, terms[at]);
    }
    etr.Text("END OF SUBSTRUCTURE ASS INFO\n\n");
}

// ---------------------------------------------------------------- placements

CSubAssInfo::CSubAssInfo(const CSubAssInfo& other)
    : CModelItem(other), id(other.id), nodeCount(other.nodeCount), nodeIds(other.nodeIds), subStrId(other.subStrId)
{
}

CSubAssInfo& CSubAssInfo::operator=(const CSubAssInfo& other)
{
    if (this != &other) {
        id = other.id;
        nodeCount = other.nodeCount;
        nodeIds = other.nodeIds;
        subStrId = other.subStrId;
    }
    return *this;
}

void CSubAssInfo::CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& modelNodes)
{
    const int n = static_cast<int>(nodeIds.size());
    transform.Resize(6 * n, 6 * n);
    for (int i = 1; i <= 6 * n; ++i) transform.At(i, i) = 1.0;
    for (const CConstraint& rec : constraints) {
        int j = -1;
        for (int k = 0; k < n && j < 0; ++k)
            if (nodeIds[static_cast<size_t>(k)] == rec.slave) j = k;
        if (j < 0) continue;
        const auto inModel = [&](int node) { return node >= 1 && node <= static_cast<int>(modelNodes.size()); };
        if (!inModel(rec.slave) || !inModel(rec.master))
            platform::Fail("ASSIGN SUBSTRUCTURE: placement " + std::to_string(id) + ": constraint of node " +
                           std::to_string(rec.slave) + " names a node that does not exist");
        const CNode& s = modelNodes[static_cast<size_t>(rec.slave - 1)];
        const CNode& m = modelNodes[static_cast<size_t>(rec.master - 1)];
        const double dx = s.x - m.x, dy = s.y - m.y, dz = s.z - m.z;
        const int b = 6 * j;
        if (rec.flags[3] != 0) {
            transform.At(b + 4, b + 2) = -dz;
            transform.At(b + 4, b + 3) = dy;
        }
        if (rec.flags[4] != 0) {
            transform.At(b + 5, b + 1) = dz;
            transform.At(b + 5, b + 3) = -dx;
        }
        if (rec.flags[5] != 0) {
            transform.At(b + 6, b + 1) = -dy;
            transform.At(b + 6, b + 2) = dx;
        }
    }
}

CMatrix CSubAssInfo::Transformed(const CMatrix& g) const
{
    if (transform.Empty()) return g;
    if (transform.Rows() != g.Rows())
        platform::Fail("ASSIGN SUBSTRUCTURE: placement " + std::to_string(id) + ": a " + std::to_string(g.Rows()) +
                       "-row boundary matrix meets a transform of order " + std::to_string(transform.Rows()));
    return (transform * g).MulTrans(transform);
}

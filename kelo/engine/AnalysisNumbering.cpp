// Equation numbering, element degree-of-freedom lists and the storage profiles (band width, skyline).
#include "kelo/engine/Analysis.h"

#include "platform/Error.h"

#include <algorithm>
#include <climits>
#include <string>
#include <type_traits>

namespace {

constexpr DofRow kFreeRow{-1, -1, -1, -1, -1, -1};

// How a node of element `e` (the `position`-th of its array, 0-based) is named in messages: "joint N1
// of member 3", "node N2 of spring member 1", "a corner of shell 7".
template <class E>
std::string NodeUse(const E& e, size_t position, int corner)
{
    int number = static_cast<int>(position) + 1;
    if constexpr (requires { e.id; }) number = e.id;
    const std::string element = std::string(E::kLabel) + " " + std::to_string(number);
    if constexpr (E::kCorners == 4) return "a corner of " + element;
    const char* node = std::is_same_v<E, CMember> ? "joint N" : "node N";
    return node + std::to_string(corner + 1) + " of " + element;
}

} // namespace

int CAnalysis::SlaveConstraintOf(int nodeId) const
{
    if (slaveConstraint.size() == dofTable.size()) {
        if (nodeId < 1 || nodeId > static_cast<int>(slaveConstraint.size())) return -1;
        return slaveConstraint[static_cast<size_t>(nodeId - 1)];
    }
    for (size_t c = 0; c < constraints.size(); ++c)
        if (constraints[c].slave == nodeId) return static_cast<int>(c);
    return -1;
}

std::vector<CConstraint> CAnalysis::ConstraintsOfSlaves(const std::vector<int>& nodeIds) const
{
    std::vector<int> positions;
    for (int id : nodeIds)
        if (const int c = SlaveConstraintOf(id); c >= 0) positions.push_back(c);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<CConstraint> own;
    own.reserve(positions.size());
    for (int c : positions) own.push_back(constraints[static_cast<size_t>(c)]);
    return own;
}

void CAnalysis::AppendElementDofs(const int* nodeIds, int count, int perNode, std::vector<int>& out) const
{
    const int nodeCount = static_cast<int>(dofTable.size());
    for (int n = 0; n < count; ++n) {
        const int id = nodeIds[n];
        if (id < 1 || id > nodeCount)
            platform::Fail("element refers to node " + std::to_string(id) + ", but the model has " +
                           std::to_string(nodeCount) + " nodes");
        const DofRow& own = dofTable[static_cast<size_t>(id - 1)];
        const int c = SlaveConstraintOf(id);
        if (c < 0) {
            out.insert(out.end(), own.begin(), own.begin() + perNode);
            continue;
        }
        const CConstraint& rec = constraints[static_cast<size_t>(c)];
        if (rec.master < 1 || rec.master > nodeCount)
            platform::Fail("constraint of node " + std::to_string(id) + " names master node " +
                           std::to_string(rec.master) + ", which does not exist");
        const DofRow& master = dofTable[static_cast<size_t>(rec.master - 1)];
        for (int k = 0; k < perNode; ++k) out.push_back(rec.flags[static_cast<size_t>(k)] == 1 ? master[k] : own[k]);
    }
}

std::vector<int> CAnalysis::ElementDofs(std::initializer_list<int> nodeIds, int perNode) const
{
    std::vector<int> list;
    list.reserve(nodeIds.size() * static_cast<size_t>(perNode));
    AppendElementDofs(nodeIds.begin(), static_cast<int>(nodeIds.size()), perNode, list);
    return list;
}

void CAnalysis::ForEachElementDofList(const std::function<void(const std::vector<int>&)>& visit) const
{
    std::vector<int> list; // reused; grows to the largest element or placement
    auto visitNodes = [&](const int* ids, int count) {
        list.clear();
        AppendElementDofs(ids, count, 6, list);
        visit(list);
    };
    // Six codes at every corner, whatever the kind takes of them.
    ForEachKind([&](const auto& kind) {
        for (const auto& e : kind) visitNodes(e.CornerIds().data(), e.kCorners);
    });
    // Substructure placements: their boundary nodes in list order, six codes each.
    for (const CSubAssInfo& p : subAssInfos) visitNodes(p.nodeIds.data(), static_cast<int>(p.nodeIds.size()));
}

void CAnalysis::NumberEquations()
{
    // Every node has a code row; nodes without one are free.
    if (dofTable.size() < nodes.size()) dofTable.resize(nodes.size(), kFreeRow);
    const int nodeCount = static_cast<int>(dofTable.size());
    auto row = [&](int id, const char* what) -> DofRow& {
        if (id < 1 || id > nodeCount)
            platform::Fail(std::string(what) + " " + std::to_string(id) + " does not exist (the model has " +
                           std::to_string(nodeCount) + " nodes)");
        return dofTable[static_cast<size_t>(id - 1)];
    };

    // Slave index (first record per slave, as the constraint lookup of assembly finds it).
    slaveConstraint.assign(static_cast<size_t>(nodeCount), -1);
    for (size_t c = 0; c < constraints.size(); ++c) {
        row(constraints[c].slave, "constraint slave node");
        int& s = slaveConstraint[static_cast<size_t>(constraints[c].slave - 1)];
        if (s < 0) s = static_cast<int>(c);
    }

    // 1. Offset nodes of members are eliminated: their displacements follow from the joints.
    for (const CMember& m : members) {
        if (m.n1 != m.na) row(m.na, "member offset node").fill(kEliminatedDof);
        if (m.n2 != m.nb) row(m.nb, "member offset node").fill(kEliminatedDof);
    }
    CheckOffsetNodesCarryNothingElse();
    // 2. Constraint masters carry only the DOFs their records flag.
    for (const CConstraint& c : constraints) row(c.master, "constraint master node").fill(kEliminatedDof);
    // 3. Flagged DOFs move from the slave to the master, always as free retained equations.
    for (const CConstraint& c : constraints) {
        for (int k = 0; k < 6; ++k) {
            if (c.flags[static_cast<size_t>(k)] != 1) continue;
            row(c.slave, "constraint slave node")[static_cast<size_t>(k)] = kEliminatedDof;
            row(c.master, "constraint master node")[static_cast<size_t>(k)] = -1;
        }
    }
    // 4. Two independent sets, node by node and DOF by DOF.
    na = 0;
    nf = 0;
    for (int p = 0; p < nodeCount; ++p) {
        for (int k = 0; k < 6; ++k) {
            int& code = dofTable[static_cast<size_t>(p)][static_cast<size_t>(k)];
            if (code == kEliminatedDof) continue;
            if (code == 1) code = 0;
            else if (code == 0) code = ++na;
            else if (code == -1) code = -(++nf);
            else
                platform::Fail("node " + std::to_string(p + 1) + ": degree-of-freedom code " + std::to_string(code) +
                               " is not 1, 0 or -1");
        }
    }

    if (na > 0 && nMode != 0 && analysisType != 0)
        platform::Fail("the model has " + std::to_string(na) +
                       " condensed degrees of freedom (RESTRAINT DATA code 0); a dynamic analysis with them "
                       "needs CONTROL DATA field 5 = 0 (got " +
                       std::to_string(nMode) + ")");
}

// An offset node has no equations of its own: its displacements follow from its joint. Anything else
// attached to it (an element, a placement, a constraint, a spring, a mass, a load) would be dropped
// without a word, so it is refused.
void CAnalysis::CheckOffsetNodesCarryNothingElse() const
{
    std::vector<int> offsetOf(dofTable.size() + 1, 0); // node id -> member id whose offset end it is
    std::vector<char> end(dofTable.size() + 1, 0);
    for (const CMember& m : members) {
        const int pairs[2][2] = {{m.n1, m.na}, {m.n2, m.nb}};
        for (int e = 0; e < 2; ++e) {
            const int joint = pairs[e][0], flexible = pairs[e][1];
            if (joint == flexible || flexible < 1 || static_cast<size_t>(flexible) >= offsetOf.size()) continue;
            offsetOf[static_cast<size_t>(flexible)] = m.id;
            end[static_cast<size_t>(flexible)] = e == 0 ? 'A' : 'B';
        }
    }
    auto check = [&](int node, const std::string& use) {
        if (node < 1 || static_cast<size_t>(node) >= offsetOf.size() || offsetOf[static_cast<size_t>(node)] == 0)
            return;
        platform::Fail("node " + std::to_string(node) + " is the offset end N" + end[static_cast<size_t>(node)] +
                       " of member " + std::to_string(offsetOf[static_cast<size_t>(node)]) + " and also " + use +
                       "; an offset end follows its joint and carries nothing else (attach it to the joint)");
    };
    ForEachKind([&](const auto& kind) {
        for (size_t i = 0; i < kind.size(); ++i) {
            const auto ids = kind[i].CornerIds();
            for (int c = 0; c < static_cast<int>(ids.size()); ++c)
                check(ids[static_cast<size_t>(c)], NodeUse(kind[i], i, c));
        }
    });
    for (const CSubAssInfo& p : subAssInfos)
        for (int n : p.nodeIds) check(n, "a node of placement " + std::to_string(p.id));
    for (const CConstraint& c : constraints) {
        check(c.slave, "a constraint slave");
        check(c.master, "a constraint master");
    }
    for (const CSpring& s : springs) check(s.node, "the node of a spring");
    for (const CMass& m : masses) check(m.node, "the node of a mass");
    for (const CNodeLoad& l : nodeLoads) check(l.node, "loaded in load case " + std::to_string(l.ldcase));
}

int CAnalysis::DofListSpan(const std::vector<int>& list)
{
    int lo = INT_MAX, hi = INT_MIN;
    for (int code : list) {
        if (code == kEliminatedDof || code > 0) continue;
        const int e = -code; // a restrained DOF counts as equation 0
        lo = std::min(lo, e);
        hi = std::max(hi, e);
    }
    return lo <= hi ? hi - lo : 0;
}

void CAnalysis::RaiseSkylineHeights(const std::vector<int>& list, std::vector<long>& heights)
{
    auto retained = [](int code) { return code < 0 && code != kEliminatedDof; };
    int lowest = INT_MAX;
    for (int code : list)
        if (retained(code)) lowest = std::min(lowest, -code);
    for (int code : list) {
        if (!retained(code)) continue;
        const size_t e = static_cast<size_t>(-code);
        if (e >= heights.size()) platform::Fail("equation " + std::to_string(e) + " is outside the skyline");
        heights[e] = std::max(heights[e], static_cast<long>(-code - lowest + 1));
    }
}

// A nodal spring or mass on a constraint slave acts on its master through the rigid link (assembly
// adds C diag(v) C^T), which couples the master's retained equations with one another: the store must
// hold those terms. Calls visit(list) with the retained codes of each such node (restrained and
// eliminated codes marked eliminated); springs always, masses in dynamic runs only.
namespace {
void ForEachLinkedNodalValue(const CAnalysis& a, const std::function<void(const std::vector<int>&)>& visit)
{
    const int nodeCount = static_cast<int>(a.dofTable.size());
    auto linked = [&](int node) {
        if (node < 1 || node > nodeCount || a.SlaveConstraintOf(node) < 0) return;
        std::vector<int> list = a.ElementDofs({node});
        for (int& code : list)
            if (code >= 0) code = kEliminatedDof;
        visit(list);
    };
    for (const CSpring& s : a.springs) linked(s.node);
    if (a.analysisType != 0)
        for (const CMass& m : a.masses) linked(m.node);
}
} // namespace

void CAnalysis::ComputeBandWidth()
{
    int widest = 0;
    ForEachElementDofList([&](const std::vector<int>& list) { widest = std::max(widest, DofListSpan(list)); });
    ForEachLinkedNodalValue(*this, [&](const std::vector<int>& list) { widest = std::max(widest, DofListSpan(list)); });
    nb = 1 + widest;
    if (na > 0) nb = nf; // the full store
    if (nf < nb) nb = nf;
}

void CAnalysis::BuildSkyline()
{
    if (na > 0) {
        // Condensed equations take the full store whatever field 5 says (NumberEquations has refused
        // them in a dynamic run).
        MAXA.Resize(0, 0);
        ComputeBandWidth();
        return;
    }
    MAXA.Resize(nf, 1);
    std::vector<long> h(static_cast<size_t>(nf) + 1, 0);
    auto retained = [](int code) { return code < 0 && code != kEliminatedDof; };

    // 1. A spring's retained equations (its own row) get at least their diagonal.
    const int nodeCount = static_cast<int>(dofTable.size());
    for (const CSpring& s : springs) {
        if (s.node < 1 || s.node > nodeCount)
            platform::Fail("spring refers to node " + std::to_string(s.node) + ", which does not exist");
        for (int code : dofTable[static_cast<size_t>(s.node - 1)])
            if (retained(code)) h[static_cast<size_t>(-code)] = std::max(h[static_cast<size_t>(-code)], 1L);
    }
    // 2. Every element couples its retained equations down to its smallest one.
    ForEachElementDofList([&](const std::vector<int>& list) { RaiseSkylineHeights(list, h); });
    ForEachLinkedNodalValue(*this, [&](const std::vector<int>& list) { RaiseSkylineHeights(list, h); });
    // 3. Every equation keeps its own diagonal (an untouched one then fails the factorisation on its
    //    zero pivot); the heights become running sums.
    long sum = 0;
    for (int i = 1; i <= nf; ++i) {
        sum += std::max(h[static_cast<size_t>(i)], 1L);
        if (sum > INT_MAX) platform::Fail("the skyline store needs more than " + std::to_string(INT_MAX) + " terms");
        MAXA.At(i, 1) = static_cast<double>(sum);
    }
}

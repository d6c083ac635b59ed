#pragma once
// Substructure and super-element definitions (small models of their own, condensed to their boundary
// nodes) and their placements.
//
// Inside a definition every node has a row of six DOF codes (UX, UY, UZ, RX, RY, RZ):
//   n > 0  internal equation n (row and column of Kii, row of Kib),
//   n < 0  boundary DOF -n: the k-th CONDENSATION node carries -(6k-5) .. -6k,
//   0      fixed: takes part in nothing, its displacement is 0.
// Before NumberDof the codes are raw: 0 internal (not yet numbered), 1 excluded, negative boundary.
// Node ids of a definition equal their 1-based positions in its `nodes`; element records keep ids.
#include "kelo/core/CondensationFactor.h"
#include "kelo/core/Matrix.h"
#include "kelo/core/Records.h"
#include "kelo/core/TextWriter.h"
#include "kelo/elements/ElementSet.h"
#include "kelo/elements/VirtualRigidBeam.h"
#include "platform/PointSearch.h"

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CInputReader;
class CSupEle;

// Data and operations that substructure and super-element definitions share. Not an element: it is
// driven like one by the condensation stage and read by global assembly and the result stage. Its own
// elements are its ElementSet (Q4 elements only in super elements, no shells with openings).
class CDefinition : public CModelItem, public kelo::ElementSet {
public:
    using CodeRow = std::array<int, 6>;

    CDefinition() = default;
    explicit CDefinition(int id_) : id(id_) {}
    // Deep copy.
    CDefinition(const CDefinition& other);
    CDefinition& operator=(const CDefinition& other);
    CDefinition(CDefinition&&) noexcept = default;
    CDefinition& operator=(CDefinition&&) noexcept = default;

    // Id of the first node (array order) within 0.0001 of the point on every axis, 0 when none.
    // Answered by a spatial index that follows appends to `nodes` (copies of shells and members inside
    // a block append many).
    int FindNodeByCoord(double x, double y, double z) const;
    // Node at the point: the one found, or a new node appended there (with a code row of its own
    // once the code table exists). Returns its id.
    int FindOrAppendNode(double x, double y, double z);

    // Numbers the internal DOFs node by node, DOF by DOF: raw 0 -> next equation, 1 -> 0 (fixed),
    // boundary codes kept. Sets ni.
    void NumberDof();

    // Kind named in messages: "substructure" or "super element".
    virtual const char* Kind() const = 0;

    // Element matrices inside the definition (no constraint records: every C is the identity).
    void CalElementMatrices();
    // Sizes the partition blocks (Kii and Mii with the sparse pattern that the contributions' codes
    // give) and adds the definition's own elements (ForEachElementKind).
    void AssembleOwnElements();
    // Adds matrix g whose rows and columns follow `codes` into Kii / Kib / Kbb (or the mass blocks);
    // of the internal block only the upper triangle is kept (the blocks are symmetric).
    void AddPartitioned(const std::vector<int>& codes, const CMatrix& g, bool mass);
    // Calls `list` with the DOF codes of every contribution to the assembly (its elements, segment
    // members, placed super elements); nodal masses add diagonal terms only.
    virtual void ForEachCodeList(const std::function<void(const std::vector<int>&)>& list) const;
    // A zeroed Kii with every term that the contributions can reach.
    kelo::SparseUpper InternalPattern() const;
    // The definition's share of the run's memory estimate, in bytes: `kept` once its condensation has
    // ended (element matrices, factor, Kib, Kbb, and Mbb in dynamic runs) and `peak` at its height (the
    // element matrices, the assembled blocks, the factor and the boundary columns). Definitions are
    // condensed one after the other: the run holds every kept share and the largest peak - kept on
    // top. The factor's terms are those the analysis of the bordered block's pattern finds (the
    // contributions' codes), before any matrix is formed.
    struct Storage {
        double kept = 0.0, peak = 0.0;
    };
    Storage CondensationStorage() const;
    // The terms of the factor of the bordered block [Kii Kib; Kib^T Kbb] as the analysis of the pattern
    // the contributions' codes give finds them (found once).
    long AnalysedFactorTerms() const;
    // Six codes per node of the listed node ids, `perNode` (6, or 5 for Q4 elements) per node.
    std::vector<int> Codes(std::initializer_list<int> nodeIds, int perNode = 6) const;
    std::vector<int> Codes(std::span<const int> nodeIds, int perNode = 6) const;
    // Static condensation: [Kii Kib; Kib^T Kbb] is factorised with the boundary last (kiiFactor, in a
    // fill-reducing order; Kii itself is released), Kbb := Kbb - Kib^T Kii^-1 Kib from the factor's
    // trailing block (and, in the mass reductions, W := Kii^-1 Kib by back substitution), then the
    // chords of the rigid beams are taken out of Kbb. Internal DOFs that nothing stiffens are left out first (their
    // codes become 0). A non-positive pivot raises platform::FatalError naming the definition and the node.
    void CondenseStiff();
    // Mbb := M* (dynamic types 1 and 2 only); W, Mii and Mib are released afterwards in any case.
    void CondenseMass();
    // Node displacements `disp` (a row of six per node) from the boundary displacements (nb x 1):
    // u_i = -Kii^-1 (Kib u_b) through the factor. Only reads the definition: placements of it may be
    // recovered on several threads at once.
    void RecoverDisp(const CMatrix& ub, CMatrix& disp) const;

    int id = 0;
    std::vector<CNode> nodes;
    std::vector<CMass> masses;
    std::vector<CodeRow> dofTable;                     // empty until the first NODE COORDINATES sub-section ends
    const std::vector<CMaterial>* materials = nullptr; // the run's tables, borrowed
    const std::vector<CSection>* sections = nullptr;
    std::vector<CVirtualRigidBeam> rigidBeams;
    std::vector<CMember> segmentMembers;
    std::vector<CMember> chordMembers;
    CMatrix Kbb, Kib, Mbb, Mib, W;
    kelo::SparseUpper Kii, Mii; // upper triangles with one pattern; Kii is released once factorised
    std::shared_ptr<const kelo::CondensationFactor> kiiFactor; // shared by copies: only read
    int ni = 0;
    int nb = 0;
    int analysisType = 0;
    // Reading state: CONDENSATION read; input lines of the rigid beams (for messages).
    bool condensationRead = false;
    std::vector<int> rigidBeamLines;
    // Internal equations (numbering before CondenseStiff) that nothing stiffened and that were left
    // out of the condensation.
    std::vector<int> droppedDofs;

protected:
    void CopyFrom(const CDefinition& other);

private:
    mutable long analysedFactorTerms_ = -1;  // AnalysedFactorTerms, once found (NumberDof forgets it)
    mutable platform::PointIndex nodeIndex_; // positions of `nodes`, filled lazily by FindNodeByCoord
};

// One placement of a super element inside a substructure ("ASSIGN SUPER ELEMENT").
class CSupAssInfo : public CModelItem {
public:
    CSupAssInfo() = default;
    CSupAssInfo(int id_, int nodeCount_) : id(id_), nodeCount(nodeCount_), nodeIds(static_cast<size_t>(nodeCount_), 0)
    {
    }
    int id = 0;
    int nodeCount = 0;
    std::vector<int> nodeIds; // substructure node ids; entry k joins the k-th boundary node
    int supEleId = 0;
};

// Super-element definition ("DEFINE SUPER ELEMENT").
class CSupEle : public CDefinition {
public:
    CSupEle() = default;
    explicit CSupEle(int id_) : CDefinition(id_) {}
    const char* Kind() const override { return "super element"; }

    // Element matrices, partitioned assembly.
    void CalMemberPropMatrix();
    void AssembleMatrix();
    // The in-plane terms of its shells' transformations, for PrintAssInfo.
    quadshell::InPlaneTerms ShellTerms() const;
    // Writes one super-element block of ".etr" for the placement numbered `placement`: per shell its
    // id line and the in-plane stresses at its four corners, from the node displacements `disp`;
    // `terms` is ShellTerms().
    void PrintAssInfo(TextWriter& etr, int placement, const CMatrix& disp, const quadshell::InPlaneTerms& terms) const;
};

// Substructure definition ("DEFINE SUBSTRUCTURE").
class CSubStr : public CDefinition {
public:
    CSubStr() = default;
    explicit CSubStr(int id_) : CDefinition(id_) {}
    const char* Kind() const override { return "substructure"; }

    void ForEachCodeList(const std::function<void(const std::vector<int>&)>& list) const override;
    // Element matrices; partitioned assembly including the condensed matrices of the placed super
    // elements (found at position supEleId - 1 of *supEles, in the axes they were defined in).
    void CalMemberPropMatrix();
    void AssembleMatrix();
    // One block of ".ssd" (every node of the definition) for placement `placementId`, from its node
    // displacements `disp`.
    void PrintDisp(TextWriter& ssd, int placementId, const CMatrix& disp) const;
    // One block of ".etr": each placed super element is recovered from `disp` and printed; `terms`
    // holds the ShellTerms() of each super element of the table.
    void PrintAssInfo(TextWriter& etr, int placementId, const CMatrix& disp, const std::vector<CSupEle>& supEleTable,
                      const std::vector<quadshell::InPlaneTerms>& terms) const;

    std::vector<CSupAssInfo> supAssInfos;
    const std::vector<CSupEle>* supEles = nullptr; // set by the condensation stage
};

// One placement of a substructure on model nodes ("ASSIGN SUBSTRUCTURE").
class CSubAssInfo : public CModelItem {
public:
    CSubAssInfo() = default;
    CSubAssInfo(int id_, int nodeCount_) : id(id_), nodeCount(nodeCount_), nodeIds(static_cast<size_t>(nodeCount_), 0)
    {
    }
    // A copy has no transform; assignment keeps the target's transform. Moves carry everything.
    CSubAssInfo(const CSubAssInfo& other);
    CSubAssInfo& operator=(const CSubAssInfo& other);
    CSubAssInfo(CSubAssInfo&&) noexcept = default;
    CSubAssInfo& operator=(CSubAssInfo&&) noexcept = default;

    // transform := identity of order 6n plus, for every constraint record whose slave is on the
    // node list (first position), the moment of the slave's forces about its master for each tied
    // rotation.
    void CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& modelNodes);
    // C g C^T (g itself while no transform has been formed).
    CMatrix Transformed(const CMatrix& g) const;

    int id = 0;
    int nodeCount = 0;
    std::vector<int> nodeIds; // model node ids; entry k joins the k-th boundary node of the definition
    int subStrId = 0;         // SUB_ID, the placed definition
    CMatrix transform;        // constraint transform, formed by the assembly for its scatter alone
};

namespace kelo {

// Problem with a placement of `nodeCount` nodes of definition `definitionId` among `definitions`
// (missing definition, or a node count that differs from its boundary-node count), as a sentence;
// empty when the placement fits.
template <class Definition>
std::string PlacementProblem(const char* placementKind, int placementId, int nodeCount, int definitionId,
                             const std::vector<Definition>& definitions)
{
    const std::string what = std::string(placementKind) + " " + std::to_string(placementId);
    if (definitionId < 1 || definitionId > static_cast<int>(definitions.size()))
        return what + " names " + Definition().Kind() + " " + std::to_string(definitionId) + ", which is not defined";
    const Definition& d = definitions[static_cast<size_t>(definitionId - 1)];
    if (nodeCount * 6 != d.nb)
        return what + " lists " + std::to_string(nodeCount) + " nodes, but " + d.Kind() + " " +
               std::to_string(definitionId) + " has " + std::to_string(d.nb / 6) + " boundary nodes";
    return {};
}

// Content readers of the definition blocks: sub-sections of one open definition. The reader stands
// after the keyword line and consumes the sub-section's END line.
void ReadDefinitionSubsection(CInputReader& in, CDefinition& def, const std::string& keyword,
                              std::vector<CSupEle>* supEleTable);
// Checks that close a definition (every rigid-beam end node a boundary node), then NumberDof.
void FinishDefinition(CInputReader& in, CDefinition& def);

} // namespace kelo

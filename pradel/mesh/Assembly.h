#pragma once
// Substructure assembly: from the numbered wall and slab meshes to what the solver input is written
// from. It completes each wall panel's boundary (condensation) nodes, decides which copies of a wall
// can reuse their source's super-element definition, builds the rigid beams, numbers the super
// elements, builds one wall substructure per distinct storey height and the slab substructure, places
// them storey by storey in the analysis model and sets the default base supports. Plain code over the
// document and the structure view's plain state: no Qt, no GL; messages and the one yes/no question go
// through the sink handed in. Positions are compared for exact float equality throughout.
#include "platform/Messages.h"
#include "pradel/doc/Records.h"

#include <vector>

class CPradelDoc;
struct EstViewState;

namespace mesh {

inline constexpr const char* kConfirmCdnsFailed = "ConfirmCDNS_INFO()함수에서 문제가 생겼습니다.";
inline constexpr const char* kBaseSupportQuestion =
    "바닥에 있는 절점을 모두 고정단으로 하는\n기본 지점조건 설정을 사용하시겠습니까?";

// The whole assembly, in order: shared junction nodes, variants of copies, boundary nodes carried to
// copies, node numbers, perimeter order and rigid beams per panel, super-element numbers, substructures
// and their renumbering, the analysis model, the base-support question. A boundary node, panel corner
// or door corner without a mesh node is reported and gives false: the preparation must stop there, as
// the substructures and the model are then not rebuilt.
bool ConfirmCDNS_INFO(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs = platform::Messages());

// The slab takes part: the model has slabs and the slab mesh has nodes. (The second pass keeps an
// earlier slab mesh when the model has no slabs any more; that one is not numbered nor placed.)
bool HasSlab(const CPradelDoc& doc);

// True when no entry of list has the point's x, y and z (so also for an empty list).
bool IsNewCondensationPoint(const std::vector<CondensationNode>& list, const CondensationNode& point);

// The largest variant among the meshes whose id equals `id`; 0 when there is none.
int MaxVariant(const std::vector<SuperElementMesh>& meshes, int id);

// True when the copy's junction nodes are exactly the source's, mapped by the copy's signs about each
// mesh's bottom-start corner.
bool SameJunctionLayout(const SuperElementMesh& source, const SuperElementMesh& copy);

// True when the copy is its source turned round within its own plane (the mirror sign along the wall's
// direction is negative): its condensed stiffness is then not the source's, whatever its openings.
bool IsMirroredInPlane(const SuperElementMesh& copy);

// Junction nodes (opening corners on a panel's start or end edge) become boundary nodes of every panel
// whose start or end edge passes through the same plan position strictly between its bottom and top,
// and of the copies of their panel.
void ShareJunctionNodes(std::vector<SuperElementMesh>& meshes);

// Gives a copy its own variant when it cannot reuse its source's definition: not axis-parallel,
// mirrored within its plane, or with another junction layout.
void AssignCopyVariants(std::vector<SuperElementMesh>& meshes);

// Carries the ordinary boundary nodes of each own mesh to its copies (mapped by the copy's signs).
void CarryBoundaryNodesToCopies(std::vector<SuperElementMesh>& meshes);

// Puts m.condensation in the order of m.perimeter; an entry on no perimeter node is dropped.
void SortCondensationByPerimeter(SuperElementMesh& m);

// Super-element numbers: own meshes their id; copies with a variant new numbers after them; other
// copies their source's id; the slab (when HasSlab) the next number.
void AssignSuperElementIds(CPradelDoc& doc);

// Replaces doc.m_wallSubstructures (one per distinct storey height, renumbered) and, when HasSlab,
// doc.m_slabSubstructure (otherwise it is left with id 0 and empty lists).
void BuildSubstructures(CPradelDoc& doc);

// Numbers the nodes of every wall substructure by ascending z, then y, then x, and follows the new
// numbers in its placements; node 1 gives the substructure origin's x and y.
void RenumberSubstructureNodes(CPradelDoc& doc);

// Replaces doc.m_model: the wall substructures placed storey by storey, then the slab at every storey
// top; nodes where placements meet are shared. Constraints are left empty.
void BuildAnalysisModel(CPradelDoc& doc);

// Every node of the analysis model at z 0 gets all six codes restrained.
void FixBaseNodes(CPradelDoc& doc);

// Asks once (state.m_nBaseSupport 0) whether the base nodes are fixed supports; after Yes they are
// fixed at every later call without asking, after any other answer never.
void AskBaseSupport(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs = platform::Messages());

// When a node of sub has the point's position: out.nodeId = its number, false. Otherwise
// out.nodeId = the number of nodes + 1, true (the caller appends out). out takes the point's x, y, z.
bool FindOrAddSubstructureNode(const WallSubstructure& sub, const CondensationNode& point, CondensationNode& out);

// When a node of `nodes` has the point's position: out.id = its id, false. Otherwise out.id = the
// number of nodes + 1 and out takes the position, true (the caller appends out).
bool FindOrAddModelNode(const std::vector<MeshNode>& nodes, const CondensationNode& point, MeshNode& out);

} // namespace mesh

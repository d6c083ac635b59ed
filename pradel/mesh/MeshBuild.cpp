// The second mesh pass and the node numbering.
#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

namespace mesh {

MeshOutcome BuildSuperElementMeshes(CPradelDoc&, EstViewState&, platform::IMessages&) { return {}; }
void CopyWallMeshes(CPradelDoc&, const EstViewState&) {}
int BuildSlabMesh(CPradelDoc&, EstViewState&, platform::IMessages&) { return 0; }
int MakeShellNodeIndex(const CPradelDoc&, const UnitPlane&, SuperElementMesh&, const LevelDivision&,
                       const WallDivision&, platform::IMessages&)
{
    return 0;
}
void CollectCondensationPoints(const CPradelDoc&, const UnitPlane&, SuperElementMesh&,
                               std::vector<CondensationNode>&, std::vector<OpeningRecord>&)
{
}
int AddCondensationPoint(std::vector<CondensationNode>&, float, float, float, int) { return 0; }
int IsOutsideOpenings(const std::vector<OpeningRecord>&, Point2f, float) { return 1; }
int BuildPerimeter(std::vector<CondensationNode>&, SuperElementMesh&, const LevelDivision&, const WallDivision&,
                   platform::IMessages&)
{
    return 0;
}
int FindMeshNode(const SuperElementMesh&, NodeRecord&, platform::IMessages&) { return 0; }
int IsNewPerimeterNode(const std::vector<NodeRecord>&, const NodeRecord&) { return 1; }
int NumberShellCorners(const SuperElementMesh&, ShellRecord&, platform::IMessages&) { return 0; }
int NumberSlabNodes(const CPradelDoc&, SlabMesh&, platform::IMessages&) { return 0; }
int CollectSlabSharedNodes(const EstViewState&, SlabMesh&, platform::IMessages&) { return 0; }

} // namespace mesh

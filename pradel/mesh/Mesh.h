#pragma once
// Mesh generation over the building model: the first pass (the break lists of storey levels, wall
// plan positions and the slab grid), the second pass (wall and slab shells) and the numbering of mesh
// nodes. Plain code over the document and the structure view's plain state: no Qt, no GL. Every
// message box goes through the message sink handed in. Positions are compared for exact float
// equality throughout; there is no tolerance.
#include "platform/Messages.h"
#include "pradel/doc/Records.h"

#include <string>
#include <vector>

class CPradelDoc;
struct EstViewState;

namespace mesh {

// The most pieces one gap is divided into, so that a tiny mesh size cannot exhaust memory.
constexpr int kMaxPiecesPerGap = 10000;
// The most mesh nodes (grid points of the wall and slab meshes) a mesh size may make; a real building
// needs a few hundred thousand at most.
constexpr int kMaxMeshNodes = 1000000;

// Message texts of the mesh passes and the numbering.
inline constexpr const char* kSqrtNegative = "SQRT값이 음수를 반환하고 있습니다.\n소스를 확인해 보시기 바랍니다.";
inline constexpr const char* kMakeShellNodeIndexFailed = "MakeShellNodeIndex()함수에서 문제가 생겼습니다.";
inline constexpr const char* kMeshHasNoNodes = "쉘의 절점 정보가 만들어지지 않았습니다.";
inline constexpr const char* kWallShellNodesFailed = "슈퍼요소의 쉘번호를 제대로 생성하지 못했습니다.";
inline constexpr const char* kSlabShellNodesFailed = "바닥판 슈퍼요소의 쉘번호를 제대로 생성하지 못했습니다.";
inline constexpr const char* kSlabSharedNodesFailed = "바닥판 공유절점 정보가 제대로 생성되지 못했습니다.";

// A message sink for a whole mesh or preparation run: the passes report a failure once per node or
// corner, which on a damaged model is thousands of boxes. Messages with only an OK button are held and
// given to the inner sink once per distinct text, in the order of first appearance, with the number
// of times when it came more than once; a question first gives what is held, then goes through.
// What is held is given at Flush and at destruction.
class RepeatedMessages final : public platform::IMessages {
public:
    explicit RepeatedMessages(platform::IMessages& inner) : inner_(inner) {}
    ~RepeatedMessages() override { Flush(); }
    RepeatedMessages(const RepeatedMessages&) = delete;
    RepeatedMessages& operator=(const RepeatedMessages&) = delete;
    platform::Answer Show(const std::string& text, platform::Buttons buttons, const std::string& caption = {}) override;
    void Flush();

private:
    struct Held {
        std::string text, caption;
        long count = 0;
    };
    platform::IMessages& inner_;
    std::vector<Held> held_;
};

// ---- Division rule and plan geometry ----

// The number of pieces a gap is cut into at mesh size m: the truncated quotient, plus one when the
// single-precision quotient exceeds it by more than 0.3; at least 1, at most kMaxPiecesPerGap. A mesh
// size that is not positive gives 1.
int PiecesOfGap(float gap, float meshSize);
// The same rule without the upper bound (the count that the size asks for).
double PiecesOfGapUnbounded(float gap, float meshSize);
// Appends the intermediate values from out.back() to brk and then brk itself (exactly). out not empty.
void AppendDivided(std::vector<float>& out, float brk, float meshSize);
// Plan distance of a and b; a result that is not >= 0 shows kSqrtNegative and is returned as is.
float Distance2D(Point2f a, Point2f b, platform::IMessages& msgs = platform::Messages());
// out = the plan point at distance d from p1 in the direction of p2.
void PointAlongSegment(Point2f& out, float d, Point2f p1, Point2f p2);

// ---- First pass ----

// The first storey of each distinct height, in storey order (exact compare of heights).
std::vector<StoryRecord> FirstStoriesOfHeight(const std::vector<StoryRecord>& stories);
// Replaces doc.m_levelDivisions: per kept storey, its z levels from bottom to top.
void DivideStoryLevels(CPradelDoc& doc, const EstViewState& state, const std::vector<StoryRecord>& kept);
// Replaces doc.m_wallDivisions: per base wall panel, its plan positions from start to end corner.
void DivideByMeshSize(CPradelDoc& doc, const EstViewState& state, platform::IMessages& msgs = platform::Messages());
// Replaces doc.m_slabGridX/Y and the session's ground points (state.m_groundPoints).
void BuildSlabGrid(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs = platform::Messages());
// The breaks that the divisions run between (the mesh size divides each gap between two): a kept
// storey's floor levels and opening levels, ascending; a base wall's corners and opening sides, from
// its start corner; the slab's ground points (plan points at z 0 and door corners) and their distinct
// x or y values, ascending.
std::vector<float> LevelBreaks(const CPradelDoc& doc, const StoryRecord& story);
std::vector<Point2f> WallBreaks(const CPradelDoc& doc, const UnitPlane& baseWall,
                                platform::IMessages& msgs = platform::Messages());
std::vector<PlanPoint> GroundPoints(const CPradelDoc& doc);
std::vector<float> SlabBreaks(const std::vector<PlanPoint>& ground, float PlanPoint::*axis);

// The number of mesh nodes that the size would make (the grid points of every wall mesh, copies
// included, and of the slab, before openings take theirs out), counted from the breaks alone: nothing
// is built, whatever the size.
double CountMeshNodes(const CPradelDoc& doc, float meshSize);
// The smallest mesh size (two significant digits) whose count is within maxNodes; the two-digit size
// just below it is not.
float SmallestMeshSize(const CPradelDoc& doc, double maxNodes);
// True when the size makes at most maxNodes nodes; otherwise the message gives the count and the
// smallest size allowed (SmallestMeshSize), and false. Takes about as long as two counts.
bool MeshSizeWithinLimit(const CPradelDoc& doc, float meshSize, platform::IMessages& msgs = platform::Messages(),
                         double maxNodes = kMaxMeshNodes);

// The largest storey height and wall length (cm) a model may have; anything above is taken for a
// typing slip (a real storey is a few metres, a real wall at most some tens of metres).
constexpr float kMaxStoryHeight = 10000.0f;
constexpr float kMaxWallLength = 100000.0f;
// The shortest wall (cm) the mesh is made for: a real wall is tens of centimetres at least, and a
// shorter one makes shells so thin that the solver finds the structure a mechanism.
constexpr float kMinWallLength = 1.0f;
// True when every storey height and panel height is above 0 and within kMaxStoryHeight, every usable
// panel has four distinct corners and its bottom and top edges are kMinWallLength to kMaxWallLength
// long, and every slab is at most kMaxWallLength across and stands between the ground and
// kMaxStoryHeight per storey. Otherwise one message names the first storey (by number), wall panel (by id and line)
// or slab (by storey) at fault and why, and how many more there are, and false.
bool CheckModelRanges(const CPradelDoc& doc, platform::IMessages& msgs = platform::Messages());
// Puts every point and slab corner whose height is within a rounding step (a millionth) of a storey
// level on that level: such a point belongs to the level, and the mesh nodes are found by exact position.
void SnapToStoryLevels(CPradelDoc& doc);
// After a numbering failure: which storey, panel or point keeps the mesh nodes from being found and
// why (storey numbers given twice, a storey lower than kMinWallLength, a panel as high as no storey, a
// panel corner off every storey level), one line with the number of the others; empty when none.
std::string DescribeShellNodeFaults(const CPradelDoc& doc);

// The first pass: storey levels, wall divisions, the slab grid when there are slabs; sets
// state.m_bMeshDivided = 1.
void DivideLinesByStory(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs = platform::Messages());

// ---- Second pass ----

enum class MeshStatus {
    Ok,              // meshes built (and, in post/analysis mode, every node found)
    NotBuilt,        // the pass is not available
    NumberingFailed, // a condensation point, shell corner or slab corner found no node (reported)
    AssemblyFailed,  // GenerateMesh in post mode: the substructure assembly failed (reported)
    Refused,         // GenerateMesh: the size makes too many nodes or the model is out of range
                     // (reported); nothing changed
};

struct MeshOutcome {
    MeshStatus status = MeshStatus::NotBuilt;
    int numberingFailures = 0; // messages shown by the numbering steps
    bool Ok() const { return status == MeshStatus::Ok; }
};

// The second pass: replaces doc.m_seMeshes (one mesh per base wall and distinct storey height, then
// the copies of moved and mirrored panels) and, when there are slabs, doc.m_slabMesh. With
// state.m_nAnalysisKind != 0 the nodes are numbered too; any numbering failure is reported through
// msgs and gives MeshStatus::NumberingFailed, and the caller must then stop the analysis preparation.
// The substructure assembly is not run here: in post/analysis mode the caller runs it after an Ok
// outcome, so that no node number 0 ever reaches it.
MeshOutcome BuildSuperElementMeshes(CPradelDoc& doc, EstViewState& state,
                                    platform::IMessages& msgs = platform::Messages());
// Appends to doc.m_seMeshes a copy of every source mesh for each moved or mirrored first-of-height
// panel of the same line and height (ids negative); writes the panels' meshNumber.
void CopyWallMeshes(CPradelDoc& doc, const EstViewState& state);
// Replaces doc.m_slabMesh by the shells of the slab grid; numbers it in post/analysis mode. Returns
// the number of numbering failures reported.
int BuildSlabMesh(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs = platform::Messages());

// The Auto Mesh command after its dialog accepted meshSize: refuses a size beyond kMaxMeshNodes
// (MeshSizeWithinLimit) and a model out of range (CheckModelRanges) with nothing changed; otherwise
// puts the points within a rounding step of a storey level on it (SnapToStoryLevels), sets
// state.m_meshSize, runs both passes whatever state.m_bMeshDivided holds, in post mode
// (m_nAnalysisKind != 0) the substructure assembly after a numbering without failures, and switches
// the view to the mesh (state.m_bShowMesh = 1).
MeshOutcome GenerateMesh(CPradelDoc& doc, EstViewState& state, float meshSize,
                         platform::IMessages& msgs = platform::Messages());

// ---- Node numbering (post/analysis mode) ----

// Fills m.nodes, m.condensation, m.perimeter and m.hasJunction for the chosen panel (a panel of
// doc.m_unitPlanesIdx) and the wall's level and plan divisions. Returns the failures reported.
int MakeShellNodeIndex(const CPradelDoc& doc, const UnitPlane& panel, SuperElementMesh& m, const LevelDivision& levels,
                       const WallDivision& wall, platform::IMessages& msgs = platform::Messages());
// Condensation points of a panel (panel corners, opening corners on the panel's edges) and the
// openings stretched past the panel edges they touch; sets m.hasJunction.
void CollectCondensationPoints(const CPradelDoc& doc, const UnitPlane& panel, SuperElementMesh& m,
                               std::vector<CondensationNode>& points, std::vector<OpeningRecord>& extended);
// Appends (x, y, z, flag) with nodeId 0 unless the position is already listed; 1 when appended.
int AddCondensationPoint(std::vector<CondensationNode>& points, float x, float y, float z, int flag);
// 1 when the point lies strictly inside none of the (extended) openings.
int IsOutsideOpenings(const std::vector<OpeningRecord>& extended, Point2f p, float z);
// Walks the wall's boundary and fills m.perimeter and m.condensation (moved out of points, in walking
// order). Returns the failures reported.
int BuildPerimeter(std::vector<CondensationNode>& points, SuperElementMesh& m, const LevelDivision& levels,
                   const WallDivision& wall, platform::IMessages& msgs = platform::Messages());
// When a node of m has exactly rec's position: rec.id = its id and 1; else 0. A mesh without nodes
// shows kMeshHasNoNodes and gives 0.
int FindMeshNode(const SuperElementMesh& m, NodeRecord& rec, platform::IMessages& msgs = platform::Messages());
// 1 when no entry of list has rec's position.
int IsNewPerimeterNode(const std::vector<NodeRecord>& list, const NodeRecord& rec);
// Fills shell.node from the nodes of m; a corner without a node is reported. Returns the failures.
int NumberShellCorners(const SuperElementMesh& m, ShellRecord& shell, platform::IMessages& msgs = platform::Messages());
// Slab nodes on the grid (y rows, x inside) and the slab shells' corner numbers. Returns the failures.
int NumberSlabNodes(const CPradelDoc& doc, SlabMesh& slab, platform::IMessages& msgs = platform::Messages());
// The slab nodes that stand on the session's ground points. The ground points are kept, so a later
// numbering pass finds them again. Returns 1 when the count differs (reported), else 0.
int CollectSlabSharedNodes(const EstViewState& state, SlabMesh& slab, platform::IMessages& msgs = platform::Messages());

} // namespace mesh

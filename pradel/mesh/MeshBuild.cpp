// The second mesh pass (wall and slab shells, copies of moved and mirrored walls) and the numbering
// of mesh nodes.
#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Assembly.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace mesh {

namespace {

// The corner positions of a panel (bottom-start, top-start, top-end, bottom-end) and its openings.
struct PanelGeom {
    std::array<Point3f, 4> c{};
    std::vector<OpeningRecord> openings;
};

// The corners are written before a later one can fail, so on false g may hold a mixture of old and
// new values. Callers read g only after true.
bool GetPanelGeom(const CPradelDoc& doc, const UnitPlane& p, PanelGeom& g)
{
    if (!p.usable) return false;
    for (int k = 0; k < 4; ++k) {
        const PlanPoint* pt = doc.PanelCorner(p, k);
        if (!pt) return false;
        g.c[static_cast<size_t>(k)] = {pt->x, pt->y, pt->z};
    }
    g.openings = p.openings;
    return true;
}

// Exact-position lookup of the first node at a position (a hash over the float bits; -0 and +0 are
// one position, as float comparison has it).
class NodeIndex {
public:
    // The index copies the ids as they are at construction, so it must be built after the node
    // list is complete. emplace leaves an existing key alone, which is what makes the first node
    // at a position win.
    template <class Nodes>
    explicit NodeIndex(const Nodes& nodes)
    {
        map_.reserve(nodes.size());
        for (const auto& n : nodes) map_.emplace(Key(n.x, n.y, n.z), n.id);
    }
    // The id of the first node at (x, y, z), 0 when none.
    int Find(float x, float y, float z) const
    {
        if (x != x || y != y || z != z) return 0; // NaN equals nothing
        const auto it = map_.find(Key(x, y, z));
        return it == map_.end() ? 0 : it->second;
    }

private:
    struct K {
        std::uint32_t x, y, z;
        bool operator==(const K&) const = default;
    };
    // The hash only spreads the keys over buckets. Equality is decided on all three bit patterns,
    // so two positions with the same hash cost time but cannot be confused.
    struct H {
        size_t operator()(const K& k) const
        {
            return (static_cast<size_t>(k.x) * 73856093u) ^ (static_cast<size_t>(k.y) * 19349663u) ^
                   (static_cast<size_t>(k.z) * 83492791u);
        }
    };
    static std::uint32_t Bits(float v)
    {
        v += 0.0f; // -0 becomes +0
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    static K Key(float x, float y, float z) { return {Bits(x), Bits(y), Bits(z)}; }
    std::unordered_map<K, int, H> map_;
};

// The panel's own corners go in first with flag 0. As a position is listed once, an opening corner
// that falls on a panel corner adds nothing and does not count as a junction. The function sets
// m.hasJunction but does not clear it.
void CollectPoints(const PanelGeom& g, SuperElementMesh& m, std::vector<CondensationNode>& points,
                   std::vector<OpeningRecord>& extended)
{
    points.clear();
    extended.clear();
    const std::array<Point3f, 4>& c = g.c;
    const Point3f e{c[3].x - c[0].x, c[3].y - c[0].y, c[3].z - c[0].z};
    for (const Point3f& p : c) AddCondensationPoint(points, p.x, p.y, p.z, 0);
    for (const OpeningRecord& o : g.openings) {
        const std::array<Point3f, 4>& q = o.corner;
        OpeningRecord ext = o;
        // A door's bottom side lies on the panel's edge, where the strict test of
        // IsOutsideOpenings would keep the nodes across the doorway. Lowering the bottom by 10
        // takes them out: a door from z 0 to 210 becomes -10 to 210, so a node at z 0 between the
        // sides goes and one at z 210 stays. Both door sides also get a point at the panel's top
        // level.
        if (q[0].z == c[0].z) { // bottom edge
            ext.corner[0].z = q[0].z - 10;
            ext.corner[3].z = q[0].z - 10;
            AddCondensationPoint(points, q[0].x, q[0].y, q[0].z, 0);
            AddCondensationPoint(points, q[3].x, q[3].y, q[3].z, 0);
            AddCondensationPoint(points, q[0].x, q[0].y, c[1].z, 0);
            AddCondensationPoint(points, q[3].x, q[3].y, c[1].z, 0);
        }
        // The side on the panel's edge is pushed out by a whole panel length. On a wall from x 0
        // to 600, an opening from 0 to 90 becomes -600 to 90, so the edge nodes at x 0 between its
        // bottom and top drop out, while those at its bottom and top levels stay.
        if (q[0].x == c[0].x && q[0].y == c[0].y) { // start edge
            for (size_t k : {0u, 1u}) {
                ext.corner[k].x = q[0].x - e.x;
                ext.corner[k].y = q[0].y - e.y;
            }
            if (AddCondensationPoint(points, q[0].x, q[0].y, q[0].z, 1)) m.hasJunction = 1;
            if (AddCondensationPoint(points, q[1].x, q[1].y, q[1].z, 1)) m.hasJunction = 1;
        }
        // Only the stretching is done here: an opening that touches the top edge adds no points of
        // its own.
        if (q[2].z == c[2].z) { // top edge
            ext.corner[1].z = q[2].z + 10;
            ext.corner[2].z = q[2].z + 10;
        }
        if (q[2].x == c[2].x && q[2].y == c[2].y) { // end edge
            // Both end corners take the plan position of q[3] plus the panel's length, so the
            // stretched side stays vertical.
            for (size_t k : {2u, 3u}) {
                ext.corner[k].x = q[3].x + e.x;
                ext.corner[k].y = q[3].y + e.y;
            }
            if (AddCondensationPoint(points, q[2].x, q[2].y, q[2].z, 1)) m.hasJunction = 1;
            if (AddCondensationPoint(points, q[3].x, q[3].y, q[3].z, 1)) m.hasJunction = 1;
        }
        extended.push_back(ext);
    }
}

// The index must have been built from m.nodes, and points should already carry their node numbers,
// because they are moved into m.condensation as they are. A point that lies on no visited boundary
// position stays behind in points.
int Perimeter(std::vector<CondensationNode>& points, SuperElementMesh& m, const NodeIndex& index,
              const std::vector<float>& z, const std::vector<Point2f>& p, platform::IMessages& msgs)
{
    m.perimeter.clear();
    m.condensation.clear();
    if (m.nodes.empty()) {
        msgs.Info(kMeshHasNoNodes);
        return 1;
    }
    // Without this return, front() and back() below would be called on empty lists.
    if (z.empty() || p.empty()) return 0;
    auto visit = [&](const Point2f& q, float level) {
        // A boundary position inside an opening has no node, so its id is 0 and it is left out of
        // the perimeter. The condensation points are matched by position alone, so one whose
        // lookup failed is still moved, with nodeId 0.
        NodeRecord rec{index.Find(q.x, q.y, level), q.x, q.y, level};
        if (rec.id != 0 && IsNewPerimeterNode(m.perimeter, rec)) m.perimeter.push_back(rec);
        const auto it = std::find_if(points.begin(), points.end(), [&](const CondensationNode& c) {
            return c.x == q.x && c.y == q.y && c.z == level;
        });
        if (it != points.end()) {
            m.condensation.push_back(*it);
            points.erase(it);
        }
    };
    const size_t np = p.size(), nz = z.size();
    // The walk goes along the bottom to the end corner, up the end edge, back along the top and
    // down the start edge. Each leg starts on the corner where the previous one stopped; the
    // second visit adds nothing, since the node is already listed and its point already erased.
    for (size_t j = 0; j < np; ++j) visit(p[j], z.front());
    for (size_t k = 0; k < nz; ++k) visit(p.back(), z[k]);
    for (size_t j = np; j-- > 0;) visit(p[j], z.back());
    for (size_t k = nz; k-- > 0;) visit(p.front(), z[k]);
    return 0;
}

// The order matters: the stretched openings decide which nodes exist, the points get their numbers
// from those nodes, and the perimeter walk then moves the numbered points into m.condensation.
int NodeIndexOfPanel(const PanelGeom& g, SuperElementMesh& m, const LevelDivision& levels, const WallDivision& wall,
                     platform::IMessages& msgs)
{
    std::vector<CondensationNode> points;
    std::vector<OpeningRecord> extended;
    CollectPoints(g, m, points, extended);
    const std::vector<float>& z = levels.z;
    const std::vector<Point2f>& p = wall.points;
    m.nodes.clear();
    for (size_t k = 0; k < z.size(); ++k)
        for (size_t j = 0; j < p.size(); ++j) {
            // The four wall corners are kept even when a stretched opening covers them. A door at
            // the start edge, stretched both down and outwards, has the bottom-start corner
            // strictly inside it, yet that corner is a condensation point and needs a node.
            const bool corner = (k == 0 || k + 1 == z.size()) && (j == 0 || j + 1 == p.size());
            // Ids run from 1 without gaps, level by level from the bottom and from start to end
            // within a level. 0 is left free to mean that there is no node.
            if (corner || IsOutsideOpenings(extended, p[j], z[k]))
                m.nodes.push_back({static_cast<int>(m.nodes.size()) + 1, p[j].x, p[j].y, z[k]});
        }
    const NodeIndex index(m.nodes);
    int failures = 0;
    for (CondensationNode& c : points) {
        c.nodeId = index.Find(c.x, c.y, c.z);
        if (c.nodeId == 0) {
            msgs.Info(kMakeShellNodeIndexFailed);
            ++failures;
        }
    }
    return failures + Perimeter(points, m, index, z, p, msgs);
}

// The bounds are inclusive because on an axis-parallel wall one plan coordinate is the same at
// both ends, and a strict test would find nothing inside. It is given the openings as drawn, not
// the stretched ones, since a shell centre does not lie on the panel's edge.
bool InsideOpening(const OpeningRecord& o, const Point3f& q)
{
    const Point3f& a = o.corner[0];
    const Point3f& b = o.corner[3];
    return q.x >= std::min(a.x, b.x) && q.x <= std::max(a.x, b.x) && q.y >= std::min(a.y, b.y) &&
           q.y <= std::max(a.y, b.y) && q.z >= a.z && q.z <= o.corner[1].z;
}

// A missing corner gets node 0 and the loop goes on, so one shell can report up to four failures.
int NumberCorners(const NodeIndex& index, ShellRecord& shell, const char* message, platform::IMessages& msgs)
{
    int failures = 0;
    for (size_t k = 0; k < 4; ++k) {
        const Point3f& c = shell.corner[k];
        shell.node[k] = index.Find(c.x, c.y, c.z);
        if (shell.node[k] == 0) {
            msgs.Info(message);
            ++failures;
        }
    }
    return failures;
}

} // namespace

// Own meshes are built wall by wall and, within a wall, height by height. geom carries the panel
// in use from one height to the next. Copies are made once all own meshes exist, and the slab
// comes last.
MeshOutcome BuildSuperElementMeshes(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs)
{
    const bool numbered = state.m_nAnalysisKind != 0;
    int failures = 0;
    doc.m_seMeshes.clear();
    for (size_t bi = 0; bi < doc.m_unitPlanesIdx.size(); ++bi) {
        const UnitPlane& base = doc.m_unitPlanesIdx[bi];
        PanelGeom geom;
        if (!base.baseWall || !GetPanelGeom(doc, base, geom)) continue;
        const auto wit = std::find_if(doc.m_wallDivisions.begin(), doc.m_wallDivisions.end(),
                                      [&](const WallDivision& w) { return w.wallNumber == base.sourceLine; });
        if (wit == doc.m_wallDivisions.end()) continue;
        const WallDivision wall = *wit;
        for (size_t li = 0; li < doc.m_levelDivisions.size(); ++li) {
            const LevelDivision& level = doc.m_levelDivisions[li];
            SuperElementMesh m;
            // The id is the mesh's position in doc.m_seMeshes plus one. This holds because nothing
            // but own meshes is appended during these loops.
            m.id = static_cast<int>(doc.m_seMeshes.size()) + 1;
            m.signX = base.signX;
            m.signY = base.signY;
            m.wallNumber = wall.wallNumber;
            m.story = level.story;
            // The first level division takes the base panel itself, without comparing heights;
            // later ones look for a panel of their own height.
            if (li == 0) {
                doc.m_unitPlanesIdx[bi].meshNumber = m.id;
            } else {
                // back() is this wall's mesh for the previous height, because the inner loop
                // appends one mesh per level division and skips none.
                const Point3f prev = doc.m_seMeshes.back().corner0;
                UnitPlane* chosen = nullptr;
                PanelGeom g;
                // Several panels can share line and height, so the start corner must also stand
                // over the previous mesh's start in plan. g holds the match when the loop breaks;
                // after a failed search it holds leftovers and is not used.
                for (UnitPlane& q : doc.m_unitPlanesIdx) {
                    if (!q.firstOfHeight || q.height != level.story.height || q.sourceLine != wall.wallNumber) continue;
                    if (GetPanelGeom(doc, q, g) && g.c[0].x == prev.x && g.c[0].y == prev.y) {
                        chosen = &q;
                        break;
                    }
                }
                if (chosen) {
                    // The positive number also makes CopyWallMeshes pass this panel over, as it
                    // already has a mesh of its own.
                    chosen->meshNumber = m.id;
                    geom = g;
                } else {
                    // The wall does not go on at this storey height: the previous panel without
                    // openings, between this height's bottom and top levels.
                    geom.openings.clear();
                    geom.c[0].z = geom.c[3].z = level.z.front();
                    geom.c[1].z = geom.c[2].z = level.z.back();
                }
            }
            // The two stored corners are diagonally opposite: bottom-start and top-end.
            m.corner0 = geom.c[0];
            m.corner1 = geom.c[2];
            if (numbered) failures += NodeIndexOfPanel(geom, m, level, wall, msgs);
            const NodeIndex index(m.nodes);
            const std::vector<float>& z = level.z;
            const std::vector<Point2f>& p = wall.points;
            // Writing k + 1 < size() instead of size() - 1 keeps the unsigned arithmetic from
            // wrapping when a list is empty.
            for (size_t k = 0; k + 1 < z.size(); ++k)
                for (size_t j = 0; j + 1 < p.size(); ++j) {
                    ShellRecord s;
                    // Shell corners run bottom-start, bottom-end, top-end, top-start, which is not
                    // the order of panel and opening corners (bottom-start, top-start, top-end,
                    // bottom-end). The indices of the two must not be interchanged.
                    s.corner = {Point3f{p[j].x, p[j].y, z[k]}, Point3f{p[j + 1].x, p[j + 1].y, z[k]},
                                Point3f{p[j + 1].x, p[j + 1].y, z[k + 1]}, Point3f{p[j].x, p[j].y, z[k + 1]}};
                    const Point3f centre{(s.corner[0].x + s.corner[1].x + s.corner[2].x + s.corner[3].x) / 4.0f,
                                         (s.corner[0].y + s.corner[1].y + s.corner[2].y + s.corner[3].y) / 4.0f,
                                         (s.corner[0].z + s.corner[1].z + s.corner[2].z + s.corner[3].z) / 4.0f};
                    // The centre decides for the whole shell. With divisions at x 0, 90 and 180
                    // and an opening from 90 to 180, the centres are 45 and 135, so within the
                    // opening's height the second shell is left out. Ids are given after this test
                    // and so have no gaps.
                    if (std::any_of(geom.openings.begin(), geom.openings.end(),
                                    [&](const OpeningRecord& o) { return InsideOpening(o, centre); }))
                        continue;
                    s.id = static_cast<int>(m.shells.size()) + 1;
                    if (numbered) failures += NumberCorners(index, s, kWallShellNodesFailed, msgs);
                    m.shells.push_back(s);
                }
            doc.m_seMeshes.push_back(std::move(m));
        }
    }
    // This must follow the loops above: the copies take over finished shells and nodes, and
    // appending them earlier would shift the ids of the own meshes.
    CopyWallMeshes(doc, state);
    if (!doc.m_superElements.empty()) failures += BuildSlabMesh(doc, state, msgs);
    // The messages of the numbering name no panel: say what in the model keeps the nodes from being found.
    if (failures > 0)
        if (const std::string why = DescribeShellNodeFaults(doc); !why.empty()) msgs.Info(why);
    MeshOutcome out;
    out.numberingFailures = failures;
    out.status = failures == 0 ? MeshStatus::Ok : MeshStatus::NumberingFailed;
    return out;
}

// Both checks come before the first change, so a refusal leaves document and state as they were.
// Snapping comes before the division because the break lists and node lookups compare heights
// exactly. The mesh is shown even when numbering or assembly failed. Messages still held go to the
// sink when msgs is destroyed on return.
MeshOutcome GenerateMesh(CPradelDoc& doc, EstViewState& state, float meshSize, platform::IMessages& sink)
{
    RepeatedMessages msgs(sink);
    if (!CheckModelRanges(doc, msgs) || !MeshSizeWithinLimit(doc, meshSize, msgs))
        return MeshOutcome{MeshStatus::Refused, 0};
    SnapToStoryLevels(doc);
    state.m_meshSize = meshSize;
    DivideLinesByStory(doc, state, msgs);
    MeshOutcome outcome = BuildSuperElementMeshes(doc, state, msgs);
    if (state.m_nAnalysisKind != 0 && outcome.Ok() && !ConfirmCDNS_INFO(doc, state, msgs))
        outcome.status = MeshStatus::AssemblyFailed;
    state.m_bShowMesh = 1;
    return outcome;
}

void CopyWallMeshes(CPradelDoc& doc, const EstViewState& state)
{
    // Copies are gathered apart because appending to doc.m_seMeshes inside the loop could
    // reallocate it and leave s dangling.
    std::vector<SuperElementMesh> copies;
    for (const SuperElementMesh& s : doc.m_seMeshes) {
        for (UnitPlane& q : doc.m_unitPlanesIdx) {
            // A moved or mirrored panel may carry its source line as a negative number, hence the
            // absolute value. Heights must be exactly equal.
            if (q.meshNumber > 0 || !q.firstOfHeight || std::abs(q.sourceLine) != s.wallNumber ||
                q.height != s.story.height)
                continue;
            PanelGeom g;
            if (!GetPanelGeom(doc, q, g)) continue;
            SuperElementMesh n;
            // All copies of one source get the same negative id, so the id tells the source but
            // not which copy it is.
            n.id = -s.id;
            q.meshNumber = n.id;
            n.wallNumber = q.sourceLine;
            n.signX = q.signX;
            n.signY = q.signY;
            n.story = s.story;
            n.corner0 = g.c[0];
            n.corner1 = g.c[2];
            // The offsets are chosen so that the source's bottom-start corner lands on the copy's.
            // With signX -1, a source start at x 100 and a copy start at 900, ox is 900 + 100 =
            // 1000, so a point at x 250 goes to -250 + 1000 = 750, still 150 from the start.
            // Heights are shifted, not mirrored.
            const float sx = static_cast<float>(q.signX), sy = static_cast<float>(q.signY);
            const float ox = n.corner0.x - sx * s.corner0.x;
            const float oy = n.corner0.y - sy * s.corner0.y;
            const float oz = n.corner0.z - s.corner0.z;
            auto map = [&](float& x, float& y, float& z) {
                x = sx * x + ox;
                y = sy * y + oy;
                z = z + oz;
            };
            // Shell ids and corner node numbers stay the source's, so no new lookup is needed.
            // Shell corners and nodes go through the same map, so positions that were equal in the
            // source remain equal in the copy.
            n.shells = s.shells;
            for (ShellRecord& sh : n.shells)
                for (Point3f& c : sh.corner) map(c.x, c.y, c.z);
            if (state.m_nAnalysisKind != 0) {
                // Boundary nodes and hasJunction are not taken over here;
                // CarryBoundaryNodesToCopies adds the ordinary boundary nodes during the assembly.
                n.nodes = s.nodes;
                n.perimeter = s.perimeter;
                for (NodeRecord& r : n.nodes) map(r.x, r.y, r.z);
                for (NodeRecord& r : n.perimeter) map(r.x, r.y, r.z);
            }
            copies.push_back(std::move(n));
        }
    }
    for (SuperElementMesh& c : copies) doc.m_seMeshes.push_back(std::move(c));
}

int BuildSlabMesh(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs)
{
    doc.m_slabMesh = SlabMesh{};
    SlabMesh slab;
    const std::vector<float>& x = doc.m_slabGridX;
    const std::vector<float>& y = doc.m_slabGridY;
    // Every grid cell becomes a shell at z 0, with no cut-outs. An axis with fewer than two values
    // gives no shells.
    for (size_t j = 0; j + 1 < y.size(); ++j)
        for (size_t i = 0; i + 1 < x.size(); ++i) {
            ShellRecord s;
            s.id = static_cast<int>(slab.shells.size()) + 1;
            s.corner = {Point3f{x[i], y[j], 0}, Point3f{x[i + 1], y[j], 0}, Point3f{x[i + 1], y[j + 1], 0},
                        Point3f{x[i], y[j + 1], 0}};
            slab.shells.push_back(s);
        }
    int failures = 0;
    if (state.m_nAnalysisKind != 0) {
        // The nodes must be numbered first, because the shared nodes are picked from slab.nodes.
        failures += NumberSlabNodes(doc, slab, msgs);
        failures += CollectSlabSharedNodes(state, slab, msgs);
    }
    doc.m_slabMesh = std::move(slab);
    return failures;
}

// For a panel without geometry there is one message and one failure, and m is left untouched.
int MakeShellNodeIndex(const CPradelDoc& doc, const UnitPlane& panel, SuperElementMesh& m, const LevelDivision& levels,
                       const WallDivision& wall, platform::IMessages& msgs)
{
    PanelGeom g;
    if (!GetPanelGeom(doc, panel, g)) {
        msgs.Info(kMakeShellNodeIndexFailed);
        return 1;
    }
    return NodeIndexOfPanel(g, m, levels, wall, msgs);
}

// A panel without geometry gives two empty lists and no message; m.hasJunction then keeps its
// value.
void CollectCondensationPoints(const CPradelDoc& doc, const UnitPlane& panel, SuperElementMesh& m,
                               std::vector<CondensationNode>& points, std::vector<OpeningRecord>& extended)
{
    PanelGeom g;
    if (!GetPanelGeom(doc, panel, g)) {
        points.clear();
        extended.clear();
        return;
    }
    CollectPoints(g, m, points, extended);
}

int AddCondensationPoint(std::vector<CondensationNode>& points, float x, float y, float z, int flag)
{
    if (std::any_of(points.begin(), points.end(),
                    [&](const CondensationNode& c) { return c.x == x && c.y == y && c.z == z; }))
        return 0;
    // The node number stays 0 until NodeIndexOfPanel looks it up. A position that is already
    // listed keeps its first flag.
    points.push_back({0, flag, x, y, z});
    return 1;
}

// The comparisons are strict so that nodes on an opening's rim survive for the shells around it.
// Edges shared with the panel are removed only because the list passed in has been stretched by
// CollectPoints.
int IsOutsideOpenings(const std::vector<OpeningRecord>& extended, Point2f p, float z)
{
    for (const OpeningRecord& o : extended) {
        const Point3f& a = o.corner[0];
        const Point3f& b = o.corner[3];
        if (!(a.z < z && z < o.corner[1].z)) continue;
        const bool inX = std::min(a.x, b.x) < p.x && p.x < std::max(a.x, b.x);
        const bool inY = std::min(a.y, b.y) < p.y && p.y < std::max(a.y, b.y);
        // On an axis-parallel wall one coordinate does not vary, and a strict range on it would be
        // empty. Only the varying one is tested then: for an opening from x 90 to 180 on a wall at
        // y 0, inY is false for every point and inX decides.
        const bool inside = a.x == b.x ? inY : a.y == b.y ? inX : inX && inY;
        if (inside) return 0;
    }
    return 1;
}

int BuildPerimeter(std::vector<CondensationNode>& points, SuperElementMesh& m, const LevelDivision& levels,
                   const WallDivision& wall, platform::IMessages& msgs)
{
    return Perimeter(points, m, NodeIndex(m.nodes), levels.z, wall.points, msgs);
}

// When nothing matches, rec.id keeps the value it came with, so the caller must go by the result.
int FindMeshNode(const SuperElementMesh& m, NodeRecord& rec, platform::IMessages& msgs)
{
    if (m.nodes.empty()) {
        msgs.Info(kMeshHasNoNodes);
        return 0;
    }
    for (const NodeRecord& n : m.nodes)
        if (n.x == rec.x && n.y == rec.y && n.z == rec.z) {
            rec.id = n.id;
            return 1;
        }
    return 0;
}

int IsNewPerimeterNode(const std::vector<NodeRecord>& list, const NodeRecord& rec)
{
    return std::none_of(list.begin(), list.end(),
                        [&](const NodeRecord& n) { return n.x == rec.x && n.y == rec.y && n.z == rec.z; })
               ? 1
               : 0;
}

// This builds a new index on every call; BuildSuperElementMeshes instead uses one index for all
// shells of a mesh.
int NumberShellCorners(const SuperElementMesh& m, ShellRecord& shell, platform::IMessages& msgs)
{
    return NumberCorners(NodeIndex(m.nodes), shell, kWallShellNodesFailed, msgs);
}

int NumberSlabNodes(const CPradelDoc& doc, SlabMesh& slab, platform::IMessages& msgs)
{
    slab.nodes.clear();
    // With nx values in x, the node in row j and column i (both from 0) gets j * nx + i + 1; for
    // nx 4, row 1 and column 2 that is 7.
    for (float y : doc.m_slabGridY)
        for (float x : doc.m_slabGridX) slab.nodes.push_back({static_cast<int>(slab.nodes.size()) + 1, x, y, 0.0f});
    const NodeIndex index(slab.nodes);
    int failures = 0;
    for (ShellRecord& s : slab.shells) failures += NumberCorners(index, s, kSlabShellNodesFailed, msgs);
    return failures;
}

int CollectSlabSharedNodes(const EstViewState& state, SlabMesh& slab, platform::IMessages& msgs)
{
    slab.condensation.clear();
    // The walk goes over the nodes, so the shared nodes come out in ascending node number and not
    // in the order of the ground points.
    for (const NodeRecord& n : slab.nodes)
        if (std::any_of(state.m_groundPoints.begin(), state.m_groundPoints.end(),
                        [&](const PlanPoint& g) { return g.x == n.x && g.y == n.y && g.z == n.z; }))
            slab.condensation.push_back(n);
    // A ground point off the grid or off z 0 makes the count too small, and so does one listed
    // twice, because a node is taken once however many points match it.
    if (slab.condensation.size() != state.m_groundPoints.size()) {
        msgs.Info(kSlabSharedNodesFailed);
        return 1;
    }
    return 0;
}

} // namespace mesh

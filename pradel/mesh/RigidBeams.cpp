#include "pradel/mesh/RigidBeams.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Assembly.h"
#include "pradel/mesh/Mesh.h"

#include <algorithm>
#include <array>

namespace mesh {

namespace {

bool SamePosition(const PlanPoint& p, const Point3f& c) { return p.x == c.x && p.y == c.y && p.z == c.z; }
bool SamePosition(const NodeRecord& a, const NodeRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The doors of the panel that m was meshed from: the openings standing on its bottom edge.
std::vector<DoorSpan> DoorsOf(const CPradelDoc& doc, const SuperElementMesh& m)
{
    std::vector<DoorSpan> doors;
    for (const UnitPlane& u : doc.m_unitPlanesIdx) {
        if (!u.usable || u.meshNumber != m.id) continue;
        const PlanPoint* bottomStart = doc.PanelCorner(u, 0);
        const PlanPoint* topEnd = doc.PanelCorner(u, 2);
        if (!bottomStart || !topEnd || !SamePosition(*bottomStart, m.corner0) || !SamePosition(*topEnd, m.corner1))
            continue;
        for (const OpeningRecord& o : u.openings) {
            if (o.corner[0].z != bottomStart->z) continue;
            DoorSpan d;
            d.start = {0, o.corner[0].x, o.corner[0].y, o.corner[0].z};
            d.end = {0, o.corner[3].x, o.corner[3].y, o.corner[3].z};
            doors.push_back(d);
        }
        break;
    }
    return doors;
}

// The node numbers of a span's two corners: the first node at its start, and from that node on the
// first node at its end. False when either has no node.
bool NumberSpan(const SuperElementMesh& m, DoorSpan& d)
{
    d.start.id = d.end.id = 0;
    auto at =
        std::find_if(m.nodes.begin(), m.nodes.end(), [&](const NodeRecord& n) { return SamePosition(n, d.start); });
    if (at == m.nodes.end()) return false;
    d.start.id = at->id;
    auto end = std::find_if(at, m.nodes.end(), [&](const NodeRecord& n) { return SamePosition(n, d.end); });
    if (end == m.nodes.end()) return false;
    d.end.id = end->id;
    return true;
}

std::vector<SpanValues<int>> NodeSpans(const std::vector<DoorSpan>& doors)
{
    std::vector<SpanValues<int>> spans;
    for (const DoorSpan& d : doors) spans.push_back({d.start.id, d.end.id});
    return spans;
}

// The node numbers from `first` to `last`, ascending, both included.
std::vector<EdgeStep<int>> NumberRange(int first, int last)
{
    std::vector<EdgeStep<int>> steps;
    for (int n = first; n <= last; ++n) steps.push_back({n, n});
    return steps;
}

bool IsJunctionNumber(const SuperElementMesh& m, int id)
{
    return std::any_of(m.condensation.begin(), m.condensation.end(),
                       [&](const CondensationNode& c) { return c.flag != 0 && c.nodeId == id; });
}

// The numbers of `count` perimeter entries starting at the first entry numbered `from`.
std::vector<int> PerimeterRun(const SuperElementMesh& m, int from, int count)
{
    std::vector<int> run;
    auto at = std::find_if(m.perimeter.begin(), m.perimeter.end(), [&](const NodeRecord& r) { return r.id == from; });
    for (; at != m.perimeter.end() && static_cast<int>(run.size()) < count; ++at) run.push_back(at->id);
    return run;
}

} // namespace

int CountSpecificCDNSorder(const SuperElementMesh& m, int fromId, int toId, platform::IMessages& msgs, bool* ok)
{
    if (fromId == toId) return 1;
    int count = 0;
    for (const NodeRecord& r : m.perimeter) {
        if (r.id == fromId) {
            ++count;
        } else if (count > 0) {
            ++count;
            if (r.id == toId) return count;
        }
    }
    msgs.Show(kCountOrderFailed, platform::Buttons::Ok);
    if (ok) *ok = false;
    return count;
}

bool BuildWallRigidBeams(CPradelDoc& doc, SuperElementMesh& m, platform::IMessages& msgs)
{
    m.rigidBeams.clear();

    // Doors and the node numbers of their bottom corners. A door corner without a node would leave its
    // span without a number and cut the edge in the wrong place: it stops the preparation.
    std::vector<DoorSpan> doors = DoorsOf(doc, m);
    bool ok = true;
    for (DoorSpan& d : doors)
        if (!NumberSpan(m, d)) ok = false;
    if (!ok) {
        msgs.Show(kConfirmCdnsFailed, platform::Buttons::Ok);
        return false;
    }
    if (m.corner0.z == 0.0f) BuildSlabRigidBeams(doc, m, doors, msgs);

    std::vector<DoorSpan> topDoors;
    for (const DoorSpan& d : doors) {
        DoorSpan t;
        t.start = {0, d.start.x, d.start.y, m.corner1.z};
        t.end = {0, d.end.x, d.end.y, m.corner1.z};
        if (!NumberSpan(m, t)) ok = false;
        topDoors.push_back(t);
    }
    if (!ok) {
        msgs.Show(kConfirmCdnsFailed, platform::Buttons::Ok);
        return false;
    }

    // Quad keys: bottom-start, top-start, top-end, bottom-end.
    const std::array<Point3f, 4> corners = {m.corner0, Point3f{m.corner0.x, m.corner0.y, m.corner1.z}, m.corner1,
                                            Point3f{m.corner1.x, m.corner1.y, m.corner0.z}};
    std::array<int, 4> key{};
    for (size_t k = 0; k < 4; ++k) {
        NodeRecord r{0, corners[k].x, corners[k].y, corners[k].z};
        if (FindMeshNode(m, r, msgs)) {
            key[k] = r.id;
        } else {
            msgs.Show(kQuadKeyMissing[k], platform::Buttons::Ok);
            ok = false;
        }
    }
    if (!ok) return false;

    std::vector<std::vector<int>> beams = CutIntoBeams(NumberRange(key[0], key[3]), NodeSpans(doors), key[3]);
    for (auto& b : CutIntoBeams(NumberRange(key[1], key[2]), NodeSpans(topDoors), key[2])) beams.push_back(b);

    // The end edge from bottom to top, then the start edge from the top down; an edge that holds a
    // junction node (an opening meets it there) gets no beam.
    const int endCount = CountSpecificCDNSorder(m, key[3], key[2], msgs, &ok);
    const std::vector<int> endEdge = PerimeterRun(m, key[3], endCount);
    const int lastId = m.perimeter.empty() ? 0 : m.perimeter.back().id;
    const int startCount = CountSpecificCDNSorder(m, key[1], lastId, msgs, &ok);
    std::vector<int> startEdge = PerimeterRun(m, key[1], startCount);
    if (!ok) return false;
    auto hasJunction = [&](const std::vector<int>& edge) {
        return std::any_of(edge.begin(), edge.end(), [&](int id) { return IsJunctionNumber(m, id); });
    };
    if (!hasJunction(endEdge)) beams.push_back(endEdge);
    if (!hasJunction(startEdge)) {
        startEdge.push_back(key[0]);
        std::reverse(startEdge.begin(), startEdge.end());
        beams.push_back(startEdge);
    }
    m.rigidBeams = std::move(beams);
    return true;
}

void BuildSlabRigidBeams(CPradelDoc& doc, const SuperElementMesh& m, const std::vector<DoorSpan>& doors,
                         platform::IMessages& msgs)
{
    const Point3f a = m.corner0, b = m.corner1;
    if (a.x == b.x && a.y == b.y) {
        msgs.Show(kDegenerateWall, platform::Buttons::Ok);
        return;
    }
    if (a.x != b.x && a.y != b.y) return;
    // Along x the line is y = a.y and a node's coordinate is its x; along y the other way round.
    const bool alongX = a.y == b.y;
    auto along = [alongX](float x, float y) { return alongX ? x : y; };
    const float lo = std::min(along(a.x, a.y), along(b.x, b.y));
    const float hi = std::max(along(a.x, a.y), along(b.x, b.y));
    const float line = alongX ? a.y : a.x;

    std::vector<EdgeStep<float>> steps;
    for (const NodeRecord& n : doc.m_slabMesh.nodes) {
        const float across = alongX ? n.y : n.x;
        const float c = along(n.x, n.y);
        if (across == line && lo <= c && c <= hi) steps.push_back({c, n.id});
    }
    std::vector<SpanValues<float>> spans;
    for (const DoorSpan& d : doors) {
        const float s = along(d.start.x, d.start.y), e = along(d.end.x, d.end.y);
        spans.push_back({std::min(s, e), std::max(s, e)});
    }
    for (auto& beam : CutIntoBeams(steps, spans, hi)) doc.m_slabMesh.rigidBeams.push_back(std::move(beam));
}

} // namespace mesh

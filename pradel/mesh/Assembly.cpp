#include "pradel/mesh/Assembly.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/mesh/RigidBeams.h"
#include "pradel/views/EstViewState.h"

#include <algorithm>
#include <tuple>

namespace mesh {

namespace {

bool SamePosition(const CondensationNode& a, const CondensationNode& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
template <class Node>
bool At(const Node& n, float x, float y, float z)
{
    return n.x == x && n.y == y && n.z == z;
}

bool IsAxisParallel(const SuperElementMesh& m) { return m.corner0.x == m.corner1.x || m.corner0.y == m.corner1.y; }

// The image in `copy` of a point of its source mesh: reflected by the copy's signs and moved so that
// the source's bottom-start corner lands on the copy's. The offsets are rounded to float first, as the
// copied mesh nodes were made, so that images land exactly on them.
CondensationNode ImageInCopy(const SuperElementMesh& source, const SuperElementMesh& copy, const CondensationNode& p)
{
    const float sx = static_cast<float>(copy.signX), sy = static_cast<float>(copy.signY);
    const float cx = copy.corner0.x - sx * source.corner0.x;
    const float cy = copy.corner0.y - sy * source.corner0.y;
    CondensationNode q = p;
    q.x = cx + sx * p.x;
    q.y = cy + sy * p.y;
    return q;
}

// Puts a substructure's nodes into the model with its own floors (base and top, its first storey's
// levels) on the floors of the storey it stands in (bottom and top), and records the placement. A
// node on a floor takes that floor's level itself: shifting it by the difference of the levels can
// land one rounding step off the level that the slab, the rigid floor and the next storey use.
SubstructurePlacement Place(AnalysisModel& model, int subId, const std::vector<CondensationNode>& nodes, float base,
                            float top, float bottom, float upper)
{
    SubstructurePlacement p;
    p.subId = subId;
    for (const CondensationNode& e : nodes) {
        CondensationNode at = e;
        at.z = e.z == base ? bottom : e.z == top ? upper : (e.z - base) + bottom;
        MeshNode out;
        if (FindOrAddModelNode(model.nodes, at, out)) model.nodes.push_back(out);
        p.nodeIds.push_back(out.id);
    }
    return p;
}

// Gives every condensation entry of m the number of the first mesh node at its position; every entry
// without one is reported. False when any was missing.
bool NumberCondensation(SuperElementMesh& m, platform::IMessages& msgs)
{
    bool ok = true;
    for (CondensationNode& e : m.condensation) {
        auto n =
            std::find_if(m.nodes.begin(), m.nodes.end(), [&](const NodeRecord& r) { return At(r, e.x, e.y, e.z); });
        if (n == m.nodes.end()) {
            msgs.Show(kConfirmCdnsFailed, platform::Buttons::Ok);
            ok = false;
        } else {
            e.nodeId = n->id;
        }
    }
    return ok;
}

} // namespace

bool HasSlab(const CPradelDoc& doc) { return !doc.m_superElements.empty() && !doc.m_slabMesh.nodes.empty(); }

bool IsNewCondensationPoint(const std::vector<CondensationNode>& list, const CondensationNode& point)
{
    return std::none_of(list.begin(), list.end(), [&](const CondensationNode& c) { return SamePosition(c, point); });
}

int MaxVariant(const std::vector<SuperElementMesh>& meshes, int id)
{
    int top = 0;
    for (const SuperElementMesh& m : meshes)
        if (m.id == id) top = std::max(top, m.variant);
    return top;
}

bool SameJunctionLayout(const SuperElementMesh& source, const SuperElementMesh& copy)
{
    std::vector<CondensationNode> a, b;
    for (const CondensationNode& c : source.condensation)
        if (c.flag != 0) a.push_back(c);
    for (const CondensationNode& c : copy.condensation)
        if (c.flag != 0) b.push_back(c);
    const float sx = static_cast<float>(copy.signX), sy = static_cast<float>(copy.signY);
    while (!a.empty()) {
        const CondensationNode& e = a.back();
        const float dx = (e.x - source.corner0.x) * sx;
        const float dy = (e.y - source.corner0.y) * sy;
        const float dz = e.z - source.corner0.z;
        auto f = std::find_if(b.rbegin(), b.rend(), [&](const CondensationNode& c) {
            return c.x - copy.corner0.x == dx && c.y - copy.corner0.y == dy && c.z - copy.corner0.z == dz;
        });
        if (f == b.rend()) return false;
        b.erase(std::next(f).base());
        a.pop_back();
    }
    return b.empty();
}

bool IsMirroredInPlane(const SuperElementMesh& copy)
{
    const bool alongX = copy.corner0.y == copy.corner1.y && copy.corner0.x != copy.corner1.x;
    const bool alongY = copy.corner0.x == copy.corner1.x && copy.corner0.y != copy.corner1.y;
    return (alongX && copy.signX < 0) || (alongY && copy.signY < 0);
}

void ShareJunctionNodes(std::vector<SuperElementMesh>& meshes)
{
    std::vector<CondensationNode> shared;
    for (const SuperElementMesh& i : meshes) {
        if (i.hasJunction == 0) continue;
        std::vector<CondensationNode> own;
        for (const CondensationNode& e : i.condensation)
            if (e.flag != 0 && IsNewCondensationPoint(shared, e)) own.push_back(e);
        shared.insert(shared.end(), own.begin(), own.end());
        for (const SuperElementMesh& k : meshes) {
            if (k.id != -i.id) continue;
            for (const CondensationNode& p : own) {
                CondensationNode q = ImageInCopy(i, k, p);
                q.flag = 1;
                if (IsNewCondensationPoint(shared, q)) shared.push_back(q);
            }
        }
    }
    if (shared.empty()) return;
    for (SuperElementMesh& m : meshes) {
        for (const CondensationNode& q : shared) {
            const bool onEdge =
                (q.x == m.corner0.x && q.y == m.corner0.y) || (q.x == m.corner1.x && q.y == m.corner1.y);
            if (onEdge && m.corner0.z < q.z && q.z < m.corner1.z && IsNewCondensationPoint(m.condensation, q))
                m.condensation.push_back(q);
        }
    }
}

void AssignCopyVariants(std::vector<SuperElementMesh>& meshes)
{
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (!IsAxisParallel(meshes[i])) {
            if (meshes[i].id < 0) meshes[i].variant = MaxVariant(meshes, meshes[i].id) + 1;
            continue;
        }
        if (meshes[i].id <= 0) continue;
        for (SuperElementMesh& k : meshes) {
            if (k.id != -meshes[i].id) continue;
            // The solver places a definition as it stands, without turning it: a copy turned round in
            // its own plane needs a definition of its own even when its openings match.
            if (IsMirroredInPlane(k) || !SameJunctionLayout(meshes[i], k)) k.variant = MaxVariant(meshes, k.id) + 1;
        }
    }
}

void CarryBoundaryNodesToCopies(std::vector<SuperElementMesh>& meshes)
{
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (meshes[i].id <= 0) continue;
        std::vector<CondensationNode> ordinary;
        for (const CondensationNode& e : meshes[i].condensation)
            if (e.flag == 0) ordinary.push_back(e);
        for (SuperElementMesh& k : meshes) {
            if (k.id != -meshes[i].id) continue;
            for (const CondensationNode& p : ordinary) {
                const CondensationNode q = ImageInCopy(meshes[i], k, p);
                if (IsNewCondensationPoint(k.condensation, q)) k.condensation.push_back(q);
            }
        }
    }
}

void SortCondensationByPerimeter(SuperElementMesh& m)
{
    std::vector<CondensationNode> left = std::move(m.condensation);
    m.condensation.clear();
    for (const NodeRecord& r : m.perimeter) {
        auto f =
            std::find_if(left.rbegin(), left.rend(), [&](const CondensationNode& c) { return At(c, r.x, r.y, r.z); });
        if (f == left.rend()) continue;
        m.condensation.push_back(*f);
        left.erase(std::next(f).base());
    }
}

void AssignSuperElementIds(CPradelDoc& doc)
{
    int top = 0;
    for (SuperElementMesh& m : doc.m_seMeshes)
        if (m.id > 0) {
            m.superElementId = m.id;
            top = std::max(top, m.id);
        }
    for (SuperElementMesh& m : doc.m_seMeshes)
        if (m.id < 0 && m.superElementId == 0) m.superElementId = m.variant != 0 ? ++top : -m.id;
    if (HasSlab(doc)) doc.m_slabMesh.superElementId = top + 1;
}

bool FindOrAddSubstructureNode(const WallSubstructure& sub, const CondensationNode& point, CondensationNode& out)
{
    out.x = point.x;
    out.y = point.y;
    out.z = point.z;
    for (const CondensationNode& n : sub.nodes)
        if (SamePosition(n, point)) {
            out.nodeId = n.nodeId;
            return false;
        }
    out.nodeId = static_cast<int>(sub.nodes.size()) + 1;
    return true;
}

bool FindOrAddModelNode(const std::vector<MeshNode>& nodes, const CondensationNode& point, MeshNode& out)
{
    for (const MeshNode& n : nodes)
        if (At(n, point.x, point.y, point.z)) {
            out.id = n.id;
            return false;
        }
    out = MeshNode{};
    out.id = static_cast<int>(nodes.size()) + 1;
    out.x = point.x;
    out.y = point.y;
    out.z = point.z;
    return true;
}

void BuildSubstructures(CPradelDoc& doc)
{
    doc.m_wallSubstructures.clear();
    doc.m_slabSubstructure.id = 0;
    doc.m_slabSubstructure.nodes.clear();
    doc.m_slabSubstructure.placementNodes.clear();
    doc.m_slabSubstructure.superElementId = 0;

    const std::vector<StoryRecord> heights = FirstStoriesOfHeight(doc.m_stories);
    const std::vector<float> levels = StoryLevels(doc.m_stories);
    for (size_t b = 0; b < heights.size(); ++b) {
        const StoryRecord& s = heights[b];
        WallSubstructure w;
        for (const SuperElementMesh& m : doc.m_seMeshes) {
            if (m.story.number != s.number) continue;
            SuperElementPlacement p;
            p.superElementId = m.superElementId;
            for (const CondensationNode& e : m.condensation) {
                CondensationNode out;
                if (FindOrAddSubstructureNode(w, e, out)) w.nodes.push_back(out);
                p.nodes.push_back(out);
            }
            w.placements.push_back(std::move(p));
        }
        // The first substructure keeps a zero origin; the others stand on their storey's base level.
        if (b > 0) w.origin.z = levels[std::min(StoryPosition(doc.m_stories, s.number), levels.size() - 1)];
        w.story = s;
        w.id = static_cast<int>(b) + 1;
        doc.m_wallSubstructures.push_back(std::move(w));
    }
    RenumberSubstructureNodes(doc);

    if (!HasSlab(doc)) return;
    SlabSubstructure slab;
    slab.id = static_cast<int>(doc.m_wallSubstructures.size()) + 1;
    slab.superElementId = doc.m_slabMesh.superElementId;
    for (size_t j = 0; j < doc.m_slabMesh.condensation.size(); ++j) {
        const NodeRecord& r = doc.m_slabMesh.condensation[j];
        const CondensationNode n{static_cast<int>(j) + 1, 0, r.x, r.y, r.z};
        slab.nodes.push_back(n);
        slab.placementNodes.push_back(n);
    }
    // A slab that shares no node with the walls keeps a zero origin.
    if (!slab.nodes.empty()) {
        slab.origin.x = slab.nodes.front().x;
        slab.origin.y = slab.nodes.front().y;
        slab.origin.z = slab.nodes.front().z;
    }
    doc.m_slabSubstructure = std::move(slab);
}

void RenumberSubstructureNodes(CPradelDoc& doc)
{
    // Positions within one substructure are distinct, so ordering its nodes by (z, y, x) gives each
    // the number of its place in the walk over the sorted distinct z, y and x values.
    for (WallSubstructure& w : doc.m_wallSubstructures) {
        std::vector<CondensationNode> sorted = w.nodes;
        std::stable_sort(sorted.begin(), sorted.end(), [](const CondensationNode& a, const CondensationNode& b) {
            return std::tie(a.z, a.y, a.x) < std::tie(b.z, b.y, b.x);
        });
        std::vector<int> newNumber(w.nodes.size() + 1, 0); // by old number (1-based)
        for (size_t k = 0; k < sorted.size(); ++k) {
            const int old = sorted[k].nodeId;
            if (old >= 1 && static_cast<size_t>(old) < newNumber.size())
                newNumber[static_cast<size_t>(old)] = static_cast<int>(k) + 1;
            sorted[k].nodeId = static_cast<int>(k) + 1;
            sorted[k].flag = 0;
        }
        for (SuperElementPlacement& p : w.placements)
            for (CondensationNode& e : p.nodes)
                if (e.nodeId >= 1 && static_cast<size_t>(e.nodeId) < newNumber.size())
                    e.nodeId = newNumber[static_cast<size_t>(e.nodeId)];
        w.nodes = std::move(sorted);
        if (!w.nodes.empty()) {
            w.origin.x = w.nodes.front().x;
            w.origin.y = w.nodes.front().y;
        }
    }
}

void BuildAnalysisModel(CPradelDoc& doc)
{
    AnalysisModel model;
    const std::vector<StoryRecord>& stories = doc.m_stories;
    const std::vector<float> levels = StoryLevels(stories);

    // Storey by storey, bottom first: the wall substructure of the storey's height between its floors.
    for (size_t k = 0; k < stories.size(); ++k) {
        auto w = std::find_if(doc.m_wallSubstructures.begin(), doc.m_wallSubstructures.end(),
                              [&](const WallSubstructure& ws) { return ws.story.height == stories[k].height; });
        if (w == doc.m_wallSubstructures.end()) continue;
        const size_t first = std::min(StoryPosition(stories, w->story.number), k);
        model.wallPlacements.push_back(
            Place(model, w->id, w->nodes, levels[first], levels[first + 1], levels[k], levels[k + 1]));
    }

    // The slab's nodes stand at z 0 in its own mesh: it is placed on the top of every storey.
    const SlabSubstructure& slab = doc.m_slabSubstructure;
    if (!slab.nodes.empty())
        for (size_t k = 0; k < stories.size(); ++k)
            model.slabPlacements.push_back(Place(model, slab.id, slab.nodes, 0.0f, 0.0f, levels[k + 1], levels[k + 1]));
    doc.m_model = std::move(model);
}

void FixBaseNodes(CPradelDoc& doc)
{
    for (MeshNode& n : doc.m_model.nodes)
        if (n.z == 0.0f) n.code = SixValues<int>::Filled(1);
}

void AskBaseSupport(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs)
{
    if (state.m_nBaseSupport == 0) {
        if (msgs.Show(kBaseSupportQuestion, platform::Buttons::YesNo) == platform::Answer::Yes) {
            FixBaseNodes(doc);
            state.m_nBaseSupport = 1;
        } else {
            state.m_nBaseSupport = -1;
        }
    } else if (state.m_nBaseSupport == 1) {
        FixBaseNodes(doc);
    }
}

bool ConfirmCDNS_INFO(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs)
{
    std::vector<SuperElementMesh>& meshes = doc.m_seMeshes;
    // Everything below is derived afresh from the meshes, so a second call gives the same result.
    for (SuperElementMesh& m : meshes) {
        m.variant = 0;
        m.superElementId = 0;
    }
    doc.m_slabMesh.rigidBeams.clear();
    doc.m_slabMesh.superElementId = 0;

    ShareJunctionNodes(meshes);
    AssignCopyVariants(meshes);
    CarryBoundaryNodesToCopies(meshes);
    for (SuperElementMesh& m : meshes) {
        if (!NumberCondensation(m, msgs)) return false;
        SortCondensationByPerimeter(m);
        if (!BuildWallRigidBeams(doc, m, msgs)) return false;
    }
    AssignSuperElementIds(doc);
    BuildSubstructures(doc);
    BuildAnalysisModel(doc);
    AskBaseSupport(doc, state, msgs);
    return true;
}

} // namespace mesh

#include "vesu/ContourScene.h"

#include "quarn/DataCtrl.h"
#include "quarn/MathUtil.h"
#include "vint/GlPostTools.h"

#include <cassert>
#include <cmath>

namespace {

using Point = std::array<double, 3>;

int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The four corner nodes of a shell of a super element; false when one is missing.
bool CornersOf(const CObjSupEle& e, const DT_Shell& shell, const DT_Node* corners[4])
{
    for (int k = 0; k < 4; ++k)
        if (!(corners[k] = e.FindNode(shell.nodes[k]))) return false;
    return true;
}

// Cuts faces into band polygons and hands them to the sink; the buffers live as long as the pass, so
// that a face costs no allocation once they have grown.
class FaceCutter {
public:
    FaceCutter(double mn, double mx, ContourSink& sink) : engine_(mn, mx), sink_(sink) {}

    void Add(const Point (&p)[4], const double (&v)[4])
    {
        sizes_.clear();
        vertices_.clear();
        engine_.ContourRectangle(v[0], v[1], v[2], v[3], CHomo3DP(p[0][0], p[0][1], p[0][2]),
                                 CHomo3DP(p[1][0], p[1][1], p[1][2]), CHomo3DP(p[2][0], p[2][1], p[2][2]),
                                 CHomo3DP(p[3][0], p[3][1], p[3][2]), 0, 0, 0, 0, sizes_, vertices_);
        std::size_t count = 0, k = 0;
        for (int n : sizes_) {
            if (polygons_.size() <= count) polygons_.emplace_back();
            ContourPolygon& poly = polygons_[count];
            poly.points.clear();
            for (int i = 0; i < n && k < vertices_.size(); ++i, ++k) {
                const CHomo3DP& q = vertices_[k].point;
                poly.points.push_back({q.x, q.y, q.z});
                if (i == 0) poly.value = vertices_[k].value;
            }
            if (poly.points.size() < 3) continue;
            double normal[3];
            auto dt = [&](int i) { return DT_Point3D(poly.points[i][0], poly.points[i][1], poly.points[i][2]); };
            CMathUtil::calcNormal(dt(0), dt(1), dt(2), normal);
            poly.normal = {normal[0], normal[1], normal[2]};
            poly.colour = engine_.GetValueColor(poly.value);
            poly.rank = std::abs(engine_.GetUpperRank(poly.value));
            ++count;
        }
        sink_.AddFace(polygons_.data(), count, {p[0], p[1], p[2], p[3]});
    }

private:
    CGlContourEngine engine_;
    ContourSink& sink_;
    std::vector<int> sizes_;
    std::vector<GlVtxInfo> vertices_;
    std::vector<ContourPolygon> polygons_; // the first `count` are the current face's
};

// Keeps every face.
class SceneSink final : public ContourSink {
public:
    explicit SceneSink(ContourScene& scene) : scene_(scene) {}
    void AddFace(const ContourPolygon* first, std::size_t count,
                 const std::array<std::array<double, 3>, 4>& outline) override
    {
        scene_.polygons.insert(scene_.polygons.end(), first, first + count);
        scene_.outlines.push_back(outline);
        scene_.faceEnds.push_back(scene_.polygons.size());
    }

private:
    ContourScene& scene_;
};

} // namespace

ContourScene BuildContourScene(const CDBase& model, const CAttrCtrl& attr, int component, bool supEleStrLoaded)
{
    ContourScene scene;
    SceneSink sink(scene);
    ContourPassInfo info = RunContourPass(model, attr, component, supEleStrLoaded, sink);
    scene.drawn = info.drawn;
    scene.minValue = info.minValue;
    scene.maxValue = info.maxValue;
    scene.missingStress = info.missingStress;
    scene.warnings = std::move(info.warnings);
    return scene;
}

ContourPassInfo RunContourPass(const CDBase& model, const CAttrCtrl& attr, int component, bool supEleStrLoaded,
                               ContourSink& sink)
{
    ContourPassInfo scene;
    if (component < 1 || component > 3) return scene;
    const int c = component - 1;

    // Range: the nodal extremes, widened for the x stress by the super-element table.
    double mx = model.m_nodes.m_maxStr[c], mn = model.m_nodes.m_minStr[c];
    if (component == 1 && supEleStrLoaded) {
        double tmx[3], tmn[3];
        if (attr.GetSEStrPtr()->GetMxMnStr(tmx, tmn)) {
            if (tmx[0] > mx) mx = tmx[0];
            if (tmn[0] < mn) mn = tmn[0];
        }
    }
    if (!std::isfinite(mx) || !std::isfinite(mn) || mn > mx) return scene;
    scene.drawn = true;
    scene.minValue = mn;
    scene.maxValue = mx;
    FaceCutter cutter(mn, mx, sink);

    // Model shells: corners in node order, the component's nodal value at each.
    for (const CObjShell& s : model.m_shells.m_items) {
        if (!s.IsValid()) continue;
        Point p[4];
        double v[4];
        for (int k = 0; k < 4; ++k) {
            const CObjNode* n = s.GetNode(k);
            p[k] = {n->m_x, n->m_y, n->m_z};
            v[k] = c == 0 ? n->m_sigX : c == 1 ? n->m_sigY : n->m_sigZ;
        }
        cutter.Add(p, v);
    }
    if (component != 1) return scene;

    // Super-element shells placed by substructure placements.
    const CObjSEStr& table = *attr.GetSEStrPtr();
    // The stress at each node of the super element being placed, looked up once: a node is a corner
    // of up to four shells. kUnknown: not looked up yet; kMissing: the table has none.
    constexpr signed char kUnknown = 0, kFound = 1, kMissing = -1;
    std::vector<signed char> nodeState;
    std::vector<double> nodeStress;
    const CObjNode* a0 = nullptr;
    if (const CObjSubAssInfo* first = model.m_subAssInfo.GetDataByIdx(0)) a0 = first->GetFirstNode();
    for (const CObjSubAssInfo& t : model.m_subAssInfo.m_items) {
        if (!t.IsValid()) continue; // reported when the model was read
        const CObjNode& A = *t.GetFirstNode();
        const CObjNode& A0 = a0 ? *a0 : A;
        int number = 0;
        for (const CObjSupAssInfo& sa : t.GetSubStr()->GetSupAssList()) {
            ++number;
            const std::string where =
                "placement " + std::to_string(t.m_nId) + ", super-element placement " + std::to_string(number);
            const DT_Node* r1 = sa.GetFirstNode();
            const DT_Node* r2 = sa.GetSecondNode();
            const CObjSupEle* e = sa.GetSupEle();
            if (!e || !sa.IsValid()) continue; // reported when the model was read
            if (!r1 || !r2) {
                scene.warnings.push_back(where + ": fewer than two nodes; not drawn");
                continue;
            }
            const double dX = r2->x - r1->x, dY = r2->y - r1->y;
            nodeState.assign(e->m_nodes.size(), kUnknown);
            nodeStress.resize(e->m_nodes.size());
            int sx = 0, sy = 0;
            bool first = true;
            // Shells numbered 1, 2, 3 ... in order (as the solver input numbers them) are each the
            // first of their id, whose corners GetNodesByShell would search the list for.
            bool numbered = true;
            for (std::size_t k = 0; k < e->m_shells.size() && numbered; ++k)
                numbered = e->m_shells[k].id == static_cast<int>(k) + 1;
            for (const DT_Shell& sh : e->m_shells) {
                const DT_Node* cn[4];
                if (!(numbered ? CornersOf(*e, sh, cn) : e->GetNodesByShell(sh.id, cn))) {
                    scene.warnings.push_back(where + ": shell " + std::to_string(sh.id) +
                                             " names a missing node; not drawn");
                    continue;
                }
                if (first) {
                    // The first shell tells which way the super element's own axes run.
                    sx = Sign(cn[2]->x - cn[0]->x);
                    sy = Sign(cn[2]->y - cn[0]->y);
                    first = false;
                }
                Point p[4];
                double v[4];
                bool complete = true;
                for (int i = 0; i < 4; ++i) {
                    p[i] = {A.m_x + r1->x + cn[i]->x, A.m_y + r1->y + cn[i]->y, A.m_z + r1->z + cn[i]->z};
                    // The corners are the super element's own nodes (CObjSupEle::FindNode).
                    const auto node = static_cast<std::size_t>(cn[i] - e->m_nodes.data());
                    assert(node < nodeState.size());
                    if (nodeState[node] == kUnknown) {
                        double s[3];
                        const bool found = table.GetStressByNode(p[i][0], p[i][1], p[i][2], s);
                        nodeState[node] = found ? kFound : kMissing;
                        nodeStress[node] = found ? s[0] : 0.0;
                    }
                    if (nodeState[node] == kMissing) {
                        complete = false;
                        break;
                    }
                    v[i] = nodeStress[node];
                }
                if (!complete) {
                    scene.missingStress = true;
                    continue;
                }
                if (p[0][2] == p[1][2] && p[0][2] == p[2][2] && p[0][2] == p[3][2]) {
                    // A horizontal face is drawn over the first placement's plan position.
                    for (int i = 0; i < 4; ++i) {
                        p[i][0] = A0.m_x + r1->x + cn[i]->x;
                        p[i][1] = A0.m_y + r1->y + cn[i]->y;
                    }
                } else {
                    // A wall placed against its own axes is mirrored into place.
                    for (int i = 0; i < 4; ++i) {
                        if (sx != 0 && sx * dX < 0) p[i][0] = A.m_x + r1->x - cn[i]->x;
                        if (sy != 0 && sy * dY < 0) p[i][1] = A.m_y + r1->y - cn[i]->y;
                    }
                }
                cutter.Add(p, v);
            }
        }
    }
    return scene;
}

// The first mesh pass: the division rule, storey levels, wall plan divisions and the slab grid.
#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include <algorithm>
#include <cmath>

namespace mesh {

int PiecesOfGap(float gap, float meshSize)
{
    if (!(meshSize > 0.0f)) return 1;
    // The quotient is taken in single precision and compared with the double 0.3, so 315 at size 50
    // (6.3f, a little above 6.3) gives 7 pieces.
    const float g = gap / meshSize;
    if (!(g > 0.0f)) return 1; // also a quotient that is not a number
    if (!(g < static_cast<float>(kMaxPiecesPerGap))) return kMaxPiecesPerGap;
    int n = static_cast<int>(g);
    if (g > n + 0.3) ++n;
    return std::clamp(n, 1, kMaxPiecesPerGap);
}

void AppendDivided(std::vector<float>& out, float brk, float meshSize)
{
    const float gap = brk - out.back();
    const int n = PiecesOfGap(gap, meshSize);
    const float step = gap / static_cast<float>(n);
    float value = out.back();
    for (int i = 1; i < n; ++i) {
        value += step;
        out.push_back(value);
    }
    out.push_back(brk);
}

float Distance2D(Point2f a, Point2f b, platform::IMessages& msgs)
{
    const float d = std::sqrt((a.y - b.y) * (a.y - b.y) + (a.x - b.x) * (a.x - b.x));
    if (!(d >= 0.0f)) msgs.Info(kSqrtNegative);
    return d;
}

void PointAlongSegment(Point2f& out, float d, Point2f p1, Point2f p2)
{
    if (p1.x == p2.x) {
        out = {p1.x, p1.y <= p2.y ? p1.y + d : p1.y - d};
        return;
    }
    const float k = (p2.y - p1.y) / (p2.x - p1.x);
    const float dx = std::sqrt(d * d / (k * k + 1.0f));
    float x = p1.x + dx;
    if (!(x >= std::min(p1.x, p2.x) && x <= std::max(p1.x, p2.x))) x = p1.x - dx;
    out = {x, (x - p1.x) * k + p1.y};
}

std::vector<StoryRecord> FirstStoriesOfHeight(const std::vector<StoryRecord>& stories)
{
    std::vector<StoryRecord> kept;
    for (const StoryRecord& s : stories)
        if (std::none_of(kept.begin(), kept.end(), [&](const StoryRecord& k) { return k.height == s.height; }))
            kept.push_back(s);
    return kept;
}

namespace {

// Appends v unless an equal value is listed.
void AddUnique(std::vector<float>& list, float v)
{
    if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

bool PanelUsable(const CPradelDoc& doc, const UnitPlane& p)
{
    if (!p.usable) return false;
    for (int k = 0; k < 4; ++k)
        if (!doc.PanelCorner(p, k)) return false;
    return true;
}

Point2f Plan(const PlanPoint& p) { return {p.x, p.y}; }

} // namespace

void DivideStoryLevels(CPradelDoc& doc, const EstViewState& state, const std::vector<StoryRecord>& kept)
{
    doc.m_levelDivisions.clear();
    if (doc.m_stories.empty()) return;
    const std::vector<float> storyLevels = StoryLevels(doc.m_stories);
    for (const StoryRecord& s : kept) {
        std::vector<float> levels;
        for (const UnitPlane& p : doc.m_unitPlanesIdx) {
            if (!p.usable || !p.firstOfHeight || p.height != s.height) continue;
            for (const OpeningRecord& o : p.openings) {
                AddUnique(levels, o.corner[0].z);
                AddUnique(levels, o.corner[1].z);
            }
        }
        std::sort(levels.begin(), levels.end());
        // The storey's floor levels, as storey raising gave the panel corners and as the placements
        // and the slabs use them.
        const size_t k = std::min(StoryPosition(doc.m_stories, s.number), doc.m_stories.size() - 1);
        const float bottom = storyLevels[k];
        const float top = storyLevels[k + 1];
        if (levels.empty()) levels = {bottom, top};
        else if (levels.back() != top) levels.push_back(top);

        LevelDivision div;
        div.story = s;
        div.z.push_back(bottom);
        for (size_t i = 0; i < levels.size(); ++i) {
            if (i == 0 && levels[0] == bottom) continue;
            AppendDivided(div.z, levels[i], state.m_meshSize);
        }
        doc.m_levelDivisions.push_back(std::move(div));
    }
}

void DivideByMeshSize(CPradelDoc& doc, const EstViewState& state, platform::IMessages& msgs)
{
    doc.m_wallDivisions.clear();
    for (const UnitPlane& p : doc.m_unitPlanesIdx) {
        if (!p.baseWall || !PanelUsable(doc, p)) continue;
        std::vector<Point2f> breaks;
        auto add = [&](Point2f q) {
            if (std::find(breaks.begin(), breaks.end(), q) == breaks.end()) breaks.push_back(q);
        };
        add(Plan(*doc.PanelCorner(p, 1)));
        for (const OpeningRecord& o : p.openings) {
            add({o.corner[1].x, o.corner[1].y});
            add({o.corner[2].x, o.corner[2].y});
        }
        add(Plan(*doc.PanelCorner(p, 2)));
        // Ordered by distance from the start corner; points at equal distance keep their order.
        const Point2f start = breaks.front();
        std::vector<std::pair<float, Point2f>> keyed;
        for (const Point2f& q : breaks) keyed.push_back({Distance2D(start, q, msgs), q});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        WallDivision div;
        div.wallNumber = p.sourceLine;
        div.height = p.height;
        const Point2f end = keyed.back().second;
        div.points.push_back(keyed.front().second);
        for (size_t i = 1; i < keyed.size(); ++i) {
            const Point2f brk = keyed[i].second;
            const float gap = Distance2D(brk, div.points.back(), msgs);
            const int n = PiecesOfGap(gap, state.m_meshSize);
            const float step = gap / static_cast<float>(n);
            for (int j = 1; j < n; ++j) {
                Point2f q;
                PointAlongSegment(q, step, div.points.back(), end);
                div.points.push_back(q);
            }
            div.points.push_back(brk);
        }
        doc.m_wallDivisions.push_back(std::move(div));
    }
}

void BuildSlabGrid(CPradelDoc& doc, EstViewState& state, platform::IMessages&)
{
    doc.m_slabGridX.clear();
    doc.m_slabGridY.clear();
    std::vector<PlanPoint> ground;
    auto listed = [&](float x, float y, float z) {
        return std::any_of(ground.begin(), ground.end(),
                           [&](const PlanPoint& g) { return g.x == x && g.y == y && g.z == z; });
    };
    for (const PlanPoint& p : doc.m_planPoints)
        if (p.z == 0.0f && !listed(p.x, p.y, p.z)) ground.push_back(p);
    for (const UnitPlane& p : doc.m_unitPlanesIdx) {
        if (!p.usable) continue;
        for (const OpeningRecord& o : p.openings) {
            if (o.corner[0].z != 0.0f) continue;
            for (const Point3f& c : {o.corner[0], o.corner[3]}) {
                if (listed(c.x, c.y, c.z)) continue;
                PlanPoint g;
                g.id = static_cast<int>(ground.size()) + 1;
                g.x = c.x;
                g.y = c.y;
                g.z = c.z;
                ground.push_back(g);
            }
        }
    }
    state.m_groundPoints = ground;

    auto grid = [&](float PlanPoint::*axis, std::vector<float>& out) {
        std::vector<float> values;
        for (const PlanPoint& g : ground) AddUnique(values, g.*axis);
        std::sort(values.begin(), values.end());
        if (values.empty()) return;
        out.push_back(values.front());
        for (size_t i = 1; i < values.size(); ++i) AppendDivided(out, values[i], state.m_meshSize);
    };
    grid(&PlanPoint::x, doc.m_slabGridX);
    grid(&PlanPoint::y, doc.m_slabGridY);
}

void DivideLinesByStory(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs)
{
    DivideStoryLevels(doc, state, FirstStoriesOfHeight(doc.m_stories));
    DivideByMeshSize(doc, state, msgs);
    if (!doc.m_superElements.empty()) BuildSlabGrid(doc, state, msgs);
    state.m_bMeshDivided = 1;
}

} // namespace mesh

// The first mesh pass: the division rule, storey levels, wall plan divisions and the slab grid.
#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace mesh {

platform::Answer RepeatedMessages::Show(const std::string& text, platform::Buttons buttons, const std::string& caption)
{
    if (buttons != platform::Buttons::Ok) {
        Flush();
        return inner_.Show(text, buttons, caption);
    }
    auto it =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.text == text && h.caption == caption; });
    if (it == held_.end()) held_.push_back({text, caption, 1});
    else ++it->count;
    return platform::Answer::Ok;
}

void RepeatedMessages::Flush()
{
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (const Held& h : held)
        inner_.Show(h.count > 1 ? h.text + "\n(같은 메시지 모두 " + std::to_string(h.count) + "번)" : h.text,
                    platform::Buttons::Ok, h.caption);
}

double PiecesOfGapUnbounded(float gap, float meshSize)
{
    if (!(meshSize > 0.0f)) return 1;
    // The quotient is taken in single precision and compared with the double 0.3, so 315 at size 50
    // (6.3f, a little above 6.3) gives 7 pieces.
    const float g = gap / meshSize;
    if (!(g > 0.0f)) return 1; // also a quotient that is not a number
    if (!(g < 1e15f)) return g;
    double n = std::trunc(static_cast<double>(g));
    if (g > n + 0.3) n += 1;
    return std::max(n, 1.0);
}

int PiecesOfGap(float gap, float meshSize)
{
    const double n = PiecesOfGapUnbounded(gap, meshSize);
    return n < kMaxPiecesPerGap ? static_cast<int>(n) : kMaxPiecesPerGap;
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

std::vector<float> LevelBreaks(const CPradelDoc& doc, const StoryRecord& s)
{
    std::vector<float> levels;
    if (doc.m_stories.empty()) return levels;
    for (const UnitPlane& p : doc.m_unitPlanesIdx) {
        if (!p.usable || !p.firstOfHeight || p.height != s.height) continue;
        for (const OpeningRecord& o : p.openings) {
            AddUnique(levels, o.corner[0].z);
            AddUnique(levels, o.corner[1].z);
        }
    }
    std::sort(levels.begin(), levels.end());
    // The storey's floor levels, as storey raising gave the panel corners and as the placements and
    // the slabs use them.
    const std::vector<float> storyLevels = StoryLevels(doc.m_stories);
    const size_t k = std::min(StoryPosition(doc.m_stories, s.number), doc.m_stories.size() - 1);
    const float bottom = storyLevels[k];
    const float top = storyLevels[k + 1];
    if (levels.empty()) levels = {bottom, top};
    else if (levels.back() != top) levels.push_back(top);
    if (levels.front() != bottom) levels.insert(levels.begin(), bottom);
    return levels;
}

void DivideStoryLevels(CPradelDoc& doc, const EstViewState& state, const std::vector<StoryRecord>& kept)
{
    doc.m_levelDivisions.clear();
    for (const StoryRecord& s : kept) {
        const std::vector<float> levels = LevelBreaks(doc, s);
        if (levels.empty()) continue;
        LevelDivision div;
        div.story = s;
        div.z.push_back(levels.front());
        for (size_t i = 1; i < levels.size(); ++i) AppendDivided(div.z, levels[i], state.m_meshSize);
        doc.m_levelDivisions.push_back(std::move(div));
    }
}

std::vector<Point2f> WallBreaks(const CPradelDoc& doc, const UnitPlane& p, platform::IMessages& msgs)
{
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
    for (size_t i = 0; i < keyed.size(); ++i) breaks[i] = keyed[i].second;
    return breaks;
}

void DivideByMeshSize(CPradelDoc& doc, const EstViewState& state, platform::IMessages& msgs)
{
    doc.m_wallDivisions.clear();
    for (const UnitPlane& p : doc.m_unitPlanesIdx) {
        if (!p.baseWall || !PanelUsable(doc, p)) continue;
        const std::vector<Point2f> breaks = WallBreaks(doc, p, msgs);
        WallDivision div;
        div.wallNumber = p.sourceLine;
        div.height = p.height;
        const Point2f end = breaks.back();
        div.points.push_back(breaks.front());
        for (size_t i = 1; i < breaks.size(); ++i) {
            const Point2f brk = breaks[i];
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

std::vector<PlanPoint> GroundPoints(const CPradelDoc& doc)
{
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
    return ground;
}

std::vector<float> SlabBreaks(const std::vector<PlanPoint>& ground, float PlanPoint::*axis)
{
    std::vector<float> values;
    for (const PlanPoint& g : ground) AddUnique(values, g.*axis);
    std::sort(values.begin(), values.end());
    return values;
}

void BuildSlabGrid(CPradelDoc& doc, EstViewState& state, platform::IMessages&)
{
    doc.m_slabGridX.clear();
    doc.m_slabGridY.clear();
    state.m_groundPoints = GroundPoints(doc);
    auto grid = [&](float PlanPoint::*axis, std::vector<float>& out) {
        const std::vector<float> values = SlabBreaks(state.m_groundPoints, axis);
        if (values.empty()) return;
        out.push_back(values.front());
        for (size_t i = 1; i < values.size(); ++i) AppendDivided(out, values[i], state.m_meshSize);
    };
    grid(&PlanPoint::x, doc.m_slabGridX);
    grid(&PlanPoint::y, doc.m_slabGridY);
}

double CountMeshNodes(const CPradelDoc& doc, float meshSize)
{
    platform::ScriptedMessages quiet; // distances are measured again when the mesh is built
    // Grid points of a division of consecutive breaks.
    auto points = [&](const auto& breaks, auto gap) {
        double n = breaks.empty() ? 0 : 1;
        for (size_t i = 1; i < breaks.size(); ++i) n += PiecesOfGapUnbounded(gap(breaks[i - 1], breaks[i]), meshSize);
        return n;
    };
    auto levelGap = [](float a, float b) { return b - a; };
    auto planGap = [&](Point2f a, Point2f b) { return Distance2D(b, a, quiet); };

    double total = 0;
    const std::vector<StoryRecord> kept = FirstStoriesOfHeight(doc.m_stories);
    for (const UnitPlane& base : doc.m_unitPlanesIdx) {
        if (!base.baseWall || !PanelUsable(doc, base)) continue;
        const double along = points(WallBreaks(doc, base, quiet), planGap);
        for (const StoryRecord& s : kept) {
            // The wall's own mesh at this height, and one copy per moved or mirrored panel of its line.
            double meshes = 0;
            for (const UnitPlane& q : doc.m_unitPlanesIdx)
                if (q.usable && q.firstOfHeight && q.height == s.height && std::abs(q.sourceLine) == base.sourceLine)
                    ++meshes;
            total += std::max(meshes, 1.0) * along * points(LevelBreaks(doc, s), levelGap);
        }
    }
    if (!doc.m_superElements.empty()) {
        const std::vector<PlanPoint> ground = GroundPoints(doc);
        total +=
            points(SlabBreaks(ground, &PlanPoint::x), levelGap) * points(SlabBreaks(ground, &PlanPoint::y), levelGap);
    }
    return total;
}

float SmallestMeshSize(const CPradelDoc& doc, double maxNodes)
{
    // The count does not grow with the size: bisect on a logarithmic scale, then round up to two
    // significant digits (a size a user types) that still keeps the count within the limit.
    double lo = 1e-6, hi = 1e7;
    if (CountMeshNodes(doc, static_cast<float>(hi)) > maxNodes) return static_cast<float>(hi);
    for (int i = 0; i < 100 && hi / lo > 1.0001; ++i) {
        const double mid = std::sqrt(lo * hi);
        (CountMeshNodes(doc, static_cast<float>(mid)) > maxNodes ? lo : hi) = mid;
    }
    const double unit = std::pow(10.0, std::floor(std::log10(hi)) - 1);
    for (double nice = std::ceil(hi / unit) * unit;; nice += unit)
        if (CountMeshNodes(doc, static_cast<float>(nice)) <= maxNodes) return static_cast<float>(nice);
}

std::string TooManyNodesMessage(double nodes, float meshSize, float smallest)
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "메쉬 크기 %g cm로는 절점이 %.0f개 만들어집니다 (한도 %d개). 메쉬 크기를 %g cm 이상으로 하십시오.",
                  static_cast<double>(meshSize), nodes, kMaxMeshNodes, static_cast<double>(smallest));
    return text;
}

bool CheckModelRanges(const CPradelDoc& doc, platform::IMessages& msgs)
{
    auto inRange = [](float v, float top) { return v > 0.0f && v <= top; };
    std::string first;
    size_t bad = 0;
    char text[320];
    for (const StoryRecord& s : doc.m_stories) {
        if (inRange(s.height, kMaxStoryHeight) || bad++ > 0) continue;
        std::snprintf(text, sizeof text, "%d층의 층고 %g cm", s.number, static_cast<double>(s.height));
        first = text;
    }
    for (const UnitPlane& p : doc.m_unitPlanesIdx) {
        if (!PanelUsable(doc, p)) continue;
        const PlanPoint& a = *doc.PanelCorner(p, 0);
        const PlanPoint& b = *doc.PanelCorner(p, 3);
        const double length = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
        if (inRange(static_cast<float>(std::min(length, 1e30)), kMaxWallLength) || bad++ > 0) continue;
        std::snprintf(text, sizeof text, "벽 패널 %d (선 %d)의 길이 %g cm", p.id, std::abs(p.sourceLine), length);
        first = text;
    }
    if (bad == 0) return true;
    std::snprintf(text, sizeof text,
                  "%s는 범위를 벗어났습니다: 층고는 0보다 크고 %g cm 이하, 벽 길이는 0보다 크고 %g cm 이하여야 합니다.",
                  first.c_str(), static_cast<double>(kMaxStoryHeight), static_cast<double>(kMaxWallLength));
    std::string message = text;
    if (bad > 1) message += " (이 밖에도 " + std::to_string(bad - 1) + "개)";
    msgs.Info(message);
    return false;
}

bool MeshSizeWithinLimit(const CPradelDoc& doc, float meshSize, platform::IMessages& msgs)
{
    const double nodes = CountMeshNodes(doc, meshSize);
    if (nodes <= kMaxMeshNodes) return true;
    msgs.Info(TooManyNodesMessage(nodes, meshSize, SmallestMeshSize(doc, kMaxMeshNodes)));
    return false;
}

void DivideLinesByStory(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs)
{
    DivideStoryLevels(doc, state, FirstStoriesOfHeight(doc.m_stories));
    DivideByMeshSize(doc, state, msgs);
    if (!doc.m_superElements.empty()) BuildSlabGrid(doc, state, msgs);
    state.m_bMeshDivided = 1;
}

} // namespace mesh

// The first mesh pass: the division rule, storey levels, wall plan divisions and the slab grid.
#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace mesh {

// Builds the mesh divisions of the model in one pass, started by DivideLinesByStory: storey levels
// first, then points along the base walls, then the slab grid if there are slabs. The three share
// one scheme: collect the break positions that corners and openings force, order them, and fill
// each gap by the rule in PiecesOfGap. The node count reuses the same break functions, so the size
// limit can be tested without building a mesh. The model checks report a single message with the
// first fault and the number of others. RepeatedMessages holds back plain notices so that equal
// ones are shown once.
platform::Answer RepeatedMessages::Show(const std::string& text, platform::Buttons buttons, const std::string& caption)
{
    // A question needs its answer at once, so it is never held. The waiting notices are shown
    // before it to keep the order in which they arose.
    if (buttons != platform::Buttons::Ok) {
        Flush();
        return inner_.Show(text, buttons, caption);
    }
    auto it =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.text == text && h.caption == caption; });
    // Notices keep the order of their first appearance; a repeat only raises the count. Text and
    // caption must both match.
    if (it == held_.end()) held_.push_back({text, caption, 1});
    else ++it->count;
    return platform::Answer::Ok;
}

void RepeatedMessages::Flush()
{
    // The list is moved out before anything is shown, so a notice that arrives during inner_.Show
    // starts a new list instead of changing the one being walked.
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (const Held& h : held)
        inner_.Show(h.count > 1 ? h.text + "\n(같은 메시지 모두 " + std::to_string(h.count) + "번)" : h.text,
                    platform::Buttons::Ok, h.caption);
}

// Whole pieces of meshSize, plus one more when the remainder exceeds 0.3 of a piece. At size 50 a
// gap of 110 gives 2.2 and so 2 pieces, while 120 gives 2.4 and so 3. The result is a double
// because a tiny size can give more pieces than an int holds.
double PiecesOfGapUnbounded(float gap, float meshSize)
{
    // Written as a negation so that a size that is not a number ends here too, along with zero and
    // negative sizes.
    if (!(meshSize > 0.0f)) return 1;
    // The quotient is taken in single precision and compared with the double 0.3, so 315 at size 50
    // (6.3f, a little above 6.3) gives 7 pieces.
    const float g = gap / meshSize;
    if (!(g > 0.0f)) return 1; // also a quotient that is not a number
    // A float this large has no fraction left to round, and an infinite quotient passes through
    // unchanged.
    if (!(g < 1e15f)) return g;
    double n = std::trunc(static_cast<double>(g));
    if (g > n + 0.3) n += 1;
    // A gap up to 0.3 of the size truncates to 0, yet it still needs one piece.
    return std::max(n, 1.0);
}

// The limit is applied before the conversion, because converting a double outside the range of int
// is undefined. The caller divides by the result, which is at least 1 as long as the limit is.
int PiecesOfGap(float gap, float meshSize)
{
    const double n = PiecesOfGapUnbounded(gap, meshSize);
    return n < kMaxPiecesPerGap ? static_cast<int>(n) : kMaxPiecesPerGap;
}

// Divides the stretch from the last value of out to brk, so out must already hold the starting
// value. With 0 at its end, brk 120 and size 50, there are 3 pieces of 40 and the list gains 40,
// 80 and 120.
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
    // The break itself is stored, not the running sum. Later code can then find the break by exact
    // comparison, and rounding does not carry into the next gap.
    out.push_back(brk);
}

float Distance2D(Point2f a, Point2f b, platform::IMessages& msgs)
{
    const float d = std::sqrt((a.y - b.y) * (a.y - b.y) + (a.x - b.x) * (a.x - b.x));
    // A square root is not negative, so this test catches a distance that is not a number, for
    // instance from such a coordinate. The value is still returned.
    if (!(d >= 0.0f)) msgs.Info(kSqrtNegative);
    return d;
}

// The point at distance d from p1 towards p2. It expects d to be no longer than the segment,
// because a point beyond p2 would be taken for a wrong direction and placed behind p1.
void PointAlongSegment(Point2f& out, float d, Point2f p1, Point2f p2)
{
    // A vertical segment has no finite slope, so the step is applied to y alone.
    if (p1.x == p2.x) {
        out = {p1.x, p1.y <= p2.y ? p1.y + d : p1.y - d};
        return;
    }
    const float k = (p2.y - p1.y) / (p2.x - p1.x);
    // Follows from dx² + (k·dx)² = d². From (0, 0) towards (30, 40) with d = 25, k is 4/3 and dx
    // is 15, which gives the point (15, 20).
    const float dx = std::sqrt(d * d / (k * k + 1.0f));
    float x = p1.x + dx;
    // The root gives only the size of the step. If adding it leaves the range of the segment, p2
    // lies towards smaller x and the step is subtracted.
    if (!(x >= std::min(p1.x, p2.x) && x <= std::max(p1.x, p2.x))) x = p1.x - dx;
    out = {x, (x - p1.x) * k + p1.y};
}

// Heights are compared exactly and the order is kept: storeys of 300, 280 and 300 leave the first
// two. The kept record carries the number of the first storey of its height, which LevelBreaks
// uses to find the floor.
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

// Callers dereference PanelCorner after this test without checking again, so all four corners must
// exist.
bool PanelUsable(const CPradelDoc& doc, const UnitPlane& p)
{
    if (!p.usable) return false;
    for (int k = 0; k < 4; ++k)
        if (!doc.PanelCorner(p, k)) return false;
    return true;
}

Point2f Plan(const PlanPoint& p) { return {p.x, p.y}; }

} // namespace

// Heights where the mesh of a storey must have a row: its floor, its ceiling, and the bottom and
// top of the openings in first-of-height panels of the same height. A storey from 0 to 300 with an
// opening from 90 to 210 gives 0, 90, 210, 300. The result is empty only when the document has no
// storeys.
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
    // The clamp keeps k on an existing storey, so that k + 1 is its ceiling. The early return
    // above is needed for this, since size() - 1 would wrap on an empty list.
    const size_t k = std::min(StoryPosition(doc.m_stories, s.number), doc.m_stories.size() - 1);
    const float bottom = storyLevels[k];
    const float top = storyLevels[k + 1];
    if (levels.empty()) levels = {bottom, top};
    else if (levels.back() != top) levels.push_back(top);
    // Floor and ceiling are added only when no opening already ends there; a doubled level would
    // produce a row of zero height.
    if (levels.front() != bottom) levels.insert(levels.begin(), bottom);
    return levels;
}

// With breaks 0, 90, 210, 300 and size 50 the gaps take 2, 3 and 2 pieces, so z becomes 0, 45, 90,
// 130, 170, 210, 255, 300.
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

// Plan points where the wall must have a column of nodes: both ends and both sides of each
// opening. The panel must have passed PanelUsable, as its corners are dereferenced here.
std::vector<Point2f> WallBreaks(const CPradelDoc& doc, const UnitPlane& p, platform::IMessages& msgs)
{
    std::vector<Point2f> breaks;
    auto add = [&](Point2f q) {
        if (std::find(breaks.begin(), breaks.end(), q) == breaks.end()) breaks.push_back(q);
    };
    // The start corner goes in first because front() is the origin for the distances below. Equal
    // points are dropped, so an opening flush with an end adds no gap of zero length.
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

// Divides base walls only. A wall from 0 to 400 with an opening from 100 to 220 has gaps of 100,
// 120 and 180; at size 50 these take 2, 3 and 4 pieces, which makes 10 points with the first.
void DivideByMeshSize(CPradelDoc& doc, const EstViewState& state, platform::IMessages& msgs)
{
    doc.m_wallDivisions.clear();
    for (const UnitPlane& p : doc.m_unitPlanesIdx) {
        if (!p.baseWall || !PanelUsable(doc, p)) continue;
        const std::vector<Point2f> breaks = WallBreaks(doc, p, msgs);
        WallDivision div;
        div.wallNumber = p.sourceLine;
        div.height = p.height;
        // The inner points are stepped towards the far end of the wall rather than the next break,
        // so one direction serves the whole wall.
        const Point2f end = breaks.back();
        div.points.push_back(breaks.front());
        for (size_t i = 1; i < breaks.size(); ++i) {
            const Point2f brk = breaks[i];
            const float gap = Distance2D(brk, div.points.back(), msgs);
            const int n = PiecesOfGap(gap, state.m_meshSize);
            const float step = gap / static_cast<float>(n);
            for (int j = 1; j < n; ++j) {
                Point2f q;
                // Each point starts from the one before it, so the step is a single piece and not
                // a multiple.
                PointAlongSegment(q, step, div.points.back(), end);
                div.points.push_back(q);
            }
            // Ending on the break itself removes the rounding gathered in the steps and keeps the
            // sides of openings exact.
            div.points.push_back(brk);
        }
        doc.m_wallDivisions.push_back(std::move(div));
    }
}

// Points at height exactly 0 that the slab grid must pass through: the plan points, then the lower
// corners of openings that reach the ground, such as a doorway. A position already listed is not
// added again.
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
                // An added point is numbered by its place in this list, while the copied plan
                // points keep their own ids.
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

// The member pointer selects the coordinate, so x and y share this code. Several points on one
// grid line leave a single value.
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
    // Stored before the grids are made, because the lambda below reads the points from state.
    state.m_groundPoints = GroundPoints(doc);
    auto grid = [&](float PlanPoint::*axis, std::vector<float>& out) {
        const std::vector<float> values = SlabBreaks(state.m_groundPoints, axis);
        // Without ground points the grid stays empty; front() needs at least one value.
        if (values.empty()) return;
        out.push_back(values.front());
        for (size_t i = 1; i < values.size(); ++i) AppendDivided(out, values[i], state.m_meshSize);
    };
    grid(&PlanPoint::x, doc.m_slabGridX);
    grid(&PlanPoint::y, doc.m_slabGridY);
}

namespace {

// What the node count of a mesh size depends on, gathered once: the gaps between consecutive breaks
// of every base wall and every kept storey, the number of meshes each pair stands for, and the gaps
// of the slab grid. A count is then a sum over them, without another look at the panels.
class NodeCountBasis {
public:
    explicit NodeCountBasis(const CPradelDoc& doc)
    {
        platform::ScriptedMessages quiet; // distances are measured again when the mesh is built
        const std::vector<StoryRecord> kept = FirstStoriesOfHeight(doc.m_stories);
        for (const StoryRecord& s : kept) {
            const std::vector<float> levels = LevelBreaks(doc, s);
            levelGaps_.push_back(Gaps(levels, [](float a, float b) { return b - a; }));
        }
        // The first-of-height panels of each line and storey height: the line's own mesh at that
        // height and one copy per moved or mirrored panel.
        std::map<std::pair<int, float>, double> meshesOf;
        for (const UnitPlane& q : doc.m_unitPlanesIdx)
            if (q.usable && q.firstOfHeight && q.height == q.height)
                meshesOf[{std::abs(q.sourceLine), q.height + 0.0f}] += 1;
        for (const UnitPlane& base : doc.m_unitPlanesIdx) {
            if (!base.baseWall || !PanelUsable(doc, base)) continue;
            Wall w;
            w.gaps = Gaps(WallBreaks(doc, base, quiet), [&](Point2f a, Point2f b) { return Distance2D(b, a, quiet); });
            for (const StoryRecord& s : kept) {
                const auto it = meshesOf.find({base.sourceLine, s.height + 0.0f});
                // At least one mesh is counted for each kept storey, even if no panel of that
                // height was found.
                w.meshes.push_back(std::max(it == meshesOf.end() ? 0.0 : it->second, 1.0));
            }
            walls_.push_back(std::move(w));
        }
        // The same condition under which DivideLinesByStory builds the slab grid, so a model
        // without slabs is not charged for one.
        if (!doc.m_superElements.empty()) {
            const std::vector<PlanPoint> ground = GroundPoints(doc);
            auto gap = [](float a, float b) { return b - a; };
            slab_ = true;
            slabX_ = Gaps(SlabBreaks(ground, &PlanPoint::x), gap);
            slabY_ = Gaps(SlabBreaks(ground, &PlanPoint::y), gap);
        }
    }

    // Each mesh of a wall is a full grid, so its nodes are the points along times the points up. A
    // wall with 10 points along, 8 up and 2 meshes at that height adds 160. Sums are doubles, as a
    // very small size would overflow an integer.
    double Count(float meshSize) const
    {
        std::vector<double> up;
        up.reserve(levelGaps_.size());
        for (const Gaps& g : levelGaps_) up.push_back(g.Points(meshSize));
        double total = 0;
        for (const Wall& w : walls_) {
            const double along = w.gaps.Points(meshSize);
            for (size_t k = 0; k < up.size(); ++k) total += w.meshes[k] * along * up[k];
        }
        if (slab_) total += slabX_.Points(meshSize) * slabY_.Points(meshSize);
        return total;
    }

private:
    // The gaps between consecutive breaks of one division (none when there are no breaks).
    struct Gaps {
        Gaps() = default;
        template <class List, class Gap>
        Gaps(const List& breaks, Gap gap)
        {
            any = !breaks.empty();
            for (size_t i = 1; i < breaks.size(); ++i) gaps.push_back(gap(breaks[i - 1], breaks[i]));
        }
        // Grid points of the division at the size.
        double Points(float meshSize) const
        {
            // A row of pieces has one more point than pieces: 2, 3 and 2 pieces give 8 points. The
            // unbounded rule is used so that the limit per gap does not hide how fine a size is.
            double n = any ? 1 : 0;
            for (float g : gaps) n += PiecesOfGapUnbounded(g, meshSize);
            return n;
        }
        bool any = false;
        std::vector<float> gaps;
    };
    struct Wall {
        Gaps gaps;
        std::vector<double> meshes; // per kept storey: the meshes of this wall at its height
    };
    std::vector<Gaps> levelGaps_;
    std::vector<Wall> walls_;
    bool slab_ = false;
    Gaps slabX_, slabY_;
};

// The smallest size (two significant digits) whose count is within maxNodes.
float SmallestSize(const NodeCountBasis& basis, double maxNodes)
{
    // The size is narrowed to float before counting, because the mesh itself is divided in single
    // precision.
    auto allowed = [&](double size) { return basis.Count(static_cast<float>(size)) <= maxNodes; };
    // The count does not grow with the size: bisect on a logarithmic scale, then round up to two
    // significant digits (a size a user types) that keeps the count within the limit, and make sure
    // the two-digit size below it does not.
    double lo = 1e-6, hi = 1e7;
    // If even the coarsest size gives too many nodes, that size is returned although it does not
    // meet the limit.
    if (!allowed(hi)) return static_cast<float>(hi);
    // Throughout the loop hi is a size that was found to be allowed. The interval halves on the
    // logarithmic scale, so about 19 rounds are enough and 100 is only a stop.
    for (int i = 0; i < 100 && hi / lo > 1.0001; ++i) {
        const double mid = std::sqrt(lo * hi);
        (allowed(mid) ? hi : lo) = mid;
    }
    // The unit is the place of the second significant digit. For hi = 37.4 it is 1 and nice starts
    // at 38; for hi = 4.21 it is 0.1 and nice starts at 4.3.
    const double unit = std::pow(10.0, std::floor(std::log10(hi)) - 1);
    double nice = std::ceil(hi / unit) * unit;
    while (!allowed(nice)) nice += unit;
    while (nice - unit > 0 && allowed(nice - unit)) nice -= unit;
    return static_cast<float>(nice);
}

} // namespace

// The basis is gathered anew on each call, which walks all panels. MeshSizeWithinLimit keeps one
// basis for both its questions.
double CountMeshNodes(const CPradelDoc& doc, float meshSize) { return NodeCountBasis(doc).Count(meshSize); }

float SmallestMeshSize(const CPradelDoc& doc, double maxNodes) { return SmallestSize(NodeCountBasis(doc), maxNodes); }

std::string TooManyNodesMessage(double nodes, float meshSize, double maxNodes, float smallest)
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "메쉬 크기 %g cm로는 절점이 %.0f개 만들어집니다 (한도 %d개). 메쉬 크기를 %g cm 이상으로 하십시오.",
                  static_cast<double>(meshSize), nodes, static_cast<int>(maxNodes), static_cast<double>(smallest));
    return text;
}

namespace {

// The first fault found and how many there are.
class Faults {
public:
    template <class... Args>
    void Add(const char* format, Args... args)
    {
        // Only the first fault is formatted, so the order of the checks decides which one the user
        // reads. The arguments must match the format, as with printf.
        if (count_++ > 0) return;
        char text[480];
        std::snprintf(text, sizeof text, format, args...);
        first_ = text;
    }
    // The first fault, with the number of the others after it; empty when there is none.
    std::string Text() const
    {
        if (count_ == 0) return {};
        return count_ > 1 ? first_ + " (이 밖에도 " + std::to_string(count_ - 1) + "개)" : first_;
    }

private:
    std::string first_;
    size_t count_ = 0;
};

// Length in plan, with heights ignored. The differences are taken in double so that large
// coordinates are not rounded first.
double PlanLength(const PlanPoint& a, const PlanPoint& b)
{
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

bool SamePosition(const PlanPoint& a, const PlanPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Within a rounding step of a storey level: the level sums of another program may differ from ours
// in the last bits.
bool WithinRounding(float z, float level)
{
    // The tolerance grows with the level but does not fall below 1e-6: at level 3000 it is 0.003,
    // at level 0 it is 0.000001.
    return std::fabs(static_cast<double>(z) - level) <= 1e-6 * std::max(std::fabs(static_cast<double>(level)), 1.0);
}

// The storey level nearest to z (levels not empty).
float NearestLevel(const std::vector<float>& levels, float z)
{
    // On a tie the level listed first is kept, because only a strictly nearer one replaces it.
    float best = levels.front();
    for (float l : levels)
        if (std::fabs(static_cast<double>(l) - z) < std::fabs(static_cast<double>(best) - z)) best = l;
    return best;
}

} // namespace

// Returns true when nothing is out of range; otherwise one message is shown for all faults
// together. The document is not changed.
bool CheckModelRanges(const CPradelDoc& doc, platform::IMessages& msgs)
{
    // A value that is not a number fails both comparisons and so counts as out of range.
    auto inRange = [](double v, double top) { return v > 0.0 && v <= top; };
    const double maxStory = kMaxStoryHeight, maxWall = kMaxWallLength, minWall = kMinWallLength;
    Faults faults;
    for (const StoryRecord& s : doc.m_stories)
        if (!inRange(s.height, maxStory))
            faults.Add("%d층의 층고 %g cm는 범위를 벗어났습니다: 층고는 0보다 크고 %g cm 이하여야 합니다.", s.number,
                       static_cast<double>(s.height), maxStory);
    for (const UnitPlane& p : doc.m_unitPlanesIdx) {
        const int line = std::abs(p.sourceLine);
        if (!inRange(p.height, maxStory))
            faults.Add("벽 패널 %d (선 %d)의 높이 %g cm는 범위를 벗어났습니다: 패널 높이는 0보다 크고 %g cm 이하여야 "
                       "합니다.",
                       p.id, line, static_cast<double>(p.height), maxStory);
        // An unusable panel has its height checked, but its corners may be absent and are left
        // alone.
        if (!PanelUsable(doc, p)) continue;
        const PlanPoint* c[4] = {doc.PanelCorner(p, 0), doc.PanelCorner(p, 1), doc.PanelCorner(p, 2),
                                 doc.PanelCorner(p, 3)};
        // Two corners on one point leave a triangle or a line, which no mesh of quadrilaterals fits.
        bool degenerate = false;
        for (int i = 0; i < 4 && !degenerate; ++i)
            for (int j = i + 1; j < 4 && !degenerate; ++j)
                if (SamePosition(*c[i], *c[j])) {
                    degenerate = true;
                    faults.Add("벽 패널 %d (선 %d)의 모서리 %d과 %d이 한 점 (점 %d, %d)입니다: 네 모서리가 서로 다른 "
                               "점이어야 벽 패널이 됩니다.",
                               p.id, line, i + 1, j + 1, c[i]->id, c[j]->id);
                }
        // The length check is skipped here, since coinciding corners could make a zero length and
        // count the same cause twice.
        if (degenerate) continue;
        const double bottom = PlanLength(*c[0], *c[3]), top = PlanLength(*c[1], *c[2]);
        for (const double length : {bottom, top})
            if (!(length >= minWall && length <= maxWall)) {
                faults.Add("벽 패널 %d (선 %d)의 길이 %g cm는 범위를 벗어났습니다: 벽 길이는 %g cm 이상 %g cm 이하여야 "
                           "합니다.",
                           p.id, line, length, minWall, maxWall);
                // One fault per panel, even when both the bottom and the top edge are out of
                // range.
                break;
            }
    }
    // A slab stands no higher than the tallest building of this many storeys.
    const double highest = maxStory * static_cast<double>(std::max<size_t>(doc.m_stories.size(), 1));
    for (const SuperElementRecord& se : doc.m_superElements) {
        const PlanPoint& a = se.corner[0];
        for (const PlanPoint& c : se.corner) {
            // Measured from the first corner as the larger of the x and y offsets, not as a
            // diagonal.
            const double side =
                std::max(std::fabs(static_cast<double>(c.x) - a.x), std::fabs(static_cast<double>(c.y) - a.y));
            if (!(side <= maxWall)) {
                faults.Add("%d층 바닥판의 크기 %g cm는 범위를 벗어났습니다: 바닥판의 한 변은 %g cm 이하여야 합니다.",
                           se.story.number, side, maxWall);
                break;
            }
            if (!(c.z >= 0.0f && c.z <= highest)) {
                faults.Add("%d층 바닥판의 모서리 높이 %g cm는 범위를 벗어났습니다: 바닥판은 0 cm 이상 %g cm (층마다 %g "
                           "cm) 이하에 있어야 합니다.",
                           se.story.number, static_cast<double>(c.z), highest, maxStory);
                break;
            }
        }
    }
    const std::string text = faults.Text();
    if (text.empty()) return true;
    msgs.Info(text);
    return false;
}

// Moves heights of plan points and slab corners onto a storey level when they differ only by
// rounding. With a level at 600 the tolerance is 0.0006, so 600.0001 is moved and 600.01 stays, to
// be reported by DescribeShellNodeFaults if a panel corner uses it.
void SnapToStoryLevels(CPradelDoc& doc)
{
    const std::vector<float> levels = StoryLevels(doc.m_stories);
    auto snap = [&](float& z) {
        const float level = NearestLevel(levels, z);
        if (z != level && WithinRounding(z, level)) z = level;
    };
    for (PlanPoint& p : doc.m_planPoints) snap(p.z);
    for (SuperElementRecord& se : doc.m_superElements)
        for (PlanPoint& c : se.corner) snap(c.z);
}

// Returns the text for the user, or an empty string when there is no fault.
std::string DescribeShellNodeFaults(const CPradelDoc& doc)
{
    Faults faults;
    std::map<int, int> seen;
    for (const StoryRecord& s : doc.m_stories)
        if (++seen[s.number] == 2)
            faults.Add("층 번호 %d이 두 층에 있습니다: 층 번호가 층마다 달라야 층의 바닥과 천장 높이를 정할 수 "
                       "있습니다.",
                       s.number);
    for (const StoryRecord& s : doc.m_stories)
        if (!(s.height >= kMinWallLength))
            faults.Add("%d층의 층고 %g cm는 너무 작습니다: 층고가 %g cm 이상이어야 층의 메쉬를 만들 수 있습니다.",
                       s.number, static_cast<double>(s.height), static_cast<double>(kMinWallLength));
    for (const UnitPlane& p : doc.m_unitPlanesIdx)
        if (PanelUsable(doc, p) && std::none_of(doc.m_stories.begin(), doc.m_stories.end(),
                                                [&](const StoryRecord& s) { return s.height == p.height; }))
            faults.Add("벽 패널 %d (선 %d)의 높이 %g cm는 어느 층의 층고와도 다릅니다: 벽 패널은 제 층의 층고만큼 "
                       "높아야 합니다.",
                       p.id, std::abs(p.sourceLine), static_cast<double>(p.height));
    const std::vector<float> levels = StoryLevels(doc.m_stories);
    for (const UnitPlane& p : doc.m_unitPlanesIdx) {
        if (!PanelUsable(doc, p)) continue;
        for (int k = 0; k < 4; ++k) {
            const PlanPoint& c = *doc.PanelCorner(p, k);
            const float level = NearestLevel(levels, c.z);
            // No tolerance here: a corner that is off by a rounding step is reported as well
            // unless SnapToStoryLevels has moved it. The message prints nine digits, enough to
            // tell any two floats apart.
            if (c.z == level) continue;
            faults.Add("벽 패널 %d (선 %d)의 모서리 점 %d의 높이 %.9g cm는 층 높이가 아닙니다 (가장 가까운 층 높이 "
                       "%.9g cm): 벽 패널의 모서리는 층 높이에 있어야 합니다.",
                       p.id, std::abs(p.sourceLine), c.id, static_cast<double>(c.z), static_cast<double>(level));
            break;
        }
    }
    return faults.Text();
}

bool MeshSizeWithinLimit(const CPradelDoc& doc, float meshSize, platform::IMessages& msgs, double maxNodes)
{
    // Gathered once and reused, because the search for the smallest size counts many times.
    const NodeCountBasis basis(doc);
    const double nodes = basis.Count(meshSize);
    if (nodes <= maxNodes) return true;
    msgs.Info(TooManyNodesMessage(nodes, meshSize, maxNodes, SmallestSize(basis, maxNodes)));
    return false;
}

// Storeys of equal height share one level division, hence the reduced list. The flag is set last,
// when the divisions are in place.
void DivideLinesByStory(CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs)
{
    DivideStoryLevels(doc, state, FirstStoriesOfHeight(doc.m_stories));
    DivideByMeshSize(doc, state, msgs);
    if (!doc.m_superElements.empty()) BuildSlabGrid(doc, state, msgs);
    state.m_bMeshDivided = 1;
}

} // namespace mesh

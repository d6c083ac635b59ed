/*
 * Estimates earthquake loads from the plan's walls, slabs and storey heights by building-code
 * formulas. ComputeStoryForces checks the parameters, then lets ComputeBaseShear and the
 * distribution functions work without changing the document. StoreStoryForces copies the result
 * into the document and rebuilds the arrow points from it; DistributeStoryForces puts the same
 * stored forces on master nodes of the analysis model. Both readers need one force per storey and
 * test that first, because the storeys can change after the forces were stored. An empty force
 * array stands for a direction without load.
 */
#include "pradel/analysis/Seismic.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace seismic {

namespace {

// Centre of the plan extent of the points at exactly level z; (0, 0) when no point lies there. The
// extremes start at the first matching point, so a plan in positive coordinates keeps its centre.
template <class Points>
Point2f CentreAtLevel(const Points& points, float z)
{
    std::optional<float> x0, x1, y0, y1;
    for (const auto& p : points) {
        // Exact float comparison: a point counts only when its z is the very value passed as the
        // level.
        if (p.z != z) continue;
        x0 = x0 ? std::min(*x0, p.x) : p.x;
        x1 = x1 ? std::max(*x1, p.x) : p.x;
        y0 = y0 ? std::min(*y0, p.y) : p.y;
        y1 = y1 ? std::max(*y1, p.y) : p.y;
    }
    // The four extremes are filled together, so x0 alone tells whether a point matched.
    if (!x0) return {};
    return {(*x0 + *x1) / 2, (*y0 + *y1) / 2};
}

bool ArrayMatches(const std::vector<float>& forces, size_t stories)
{
    // An empty array is a direction without load, so it fits whatever number of storeys there is.
    return forces.empty() || forces.size() == stories;
}

// Soil 1.2 and a period of 0.25 s give 1.2 / (1.2 x 0.5) = 2.
double Coefficient(double soil, double period) { return period > 0 ? soil / (1.2 * std::sqrt(period)) : 0.0; }

std::vector<float> DirectionForces(const std::vector<StoryRecord>& stories, double w1, double shear, double period,
                                   double scale)
{
    // Empty rather than filled with zeros, so that the readers skip this direction.
    if (scale == 0 || period == 0) return {};
    const double k = DistributionExponent(period);
    return DistributeBaseShear(stories, shear, WeightedHeightSum(stories, w1, k), w1, k, scale);
}

} // namespace

float ZoneFactorOf(int selection, float current)
{
    // The bound in the return line is the table's length and has to change with it.
    static constexpr float kValues[] = {0.11f, 0.07f};
    return selection >= 0 && selection < 2 ? kValues[selection] : current;
}

float ImportanceOf(int selection, float current)
{
    static constexpr float kValues[] = {0.8f, 1.0f, 1.2f, 1.5f};
    return selection >= 0 && selection < 4 ? kValues[selection] : current;
}

float SoilFactorOf(int selection, float current)
{
    static constexpr float kValues[] = {1.0f, 1.2f, 1.5f, 2.0f};
    return selection >= 0 && selection < 4 ? kValues[selection] : current;
}

float SumStoryHeights(const CPradelDoc& doc)
{
    float hn = 0;
    for (const StoryRecord& s : doc.m_stories) hn += s.height;
    return hn;
}

float WallEffectiveArea(const CPradelDoc& doc, const UnitPlane& panel, float hn)
{
    const PlanPoint* p0 = doc.PanelCorner(panel, 0);
    const PlanPoint* p2 = doc.PanelCorner(panel, 2);
    if (!p0 || !p2) return 0;
    // Truncated to whole cm. A wall with equal x at both corners is measured along Y, any other by
    // its X extent, which is its length only if it runs parallel to X.
    const float de = p0->x == p2->x ? std::fabs(std::trunc(p0->y - p2->y)) : std::fabs(std::trunc(p0->x - p2->x));
    const float ae = de * 15.0f;
    // A 600 cm wall in a 1200 cm high building has ae = 9000 and r = 0.5, which gives 9000 x 0.45
    // = 4050 cm2. The cap keeps the factor at 1.01 or below.
    const float r = std::min(de / hn, 0.9f);
    return ae * (0.2f + r * r);
}

float ComputeCodePeriod(const CPradelDoc& doc, bool xDirection, float current, platform::IMessages& msgs)
{
    const float hn = SumStoryHeights(doc);
    if (doc.m_unitPlanesIdx.empty()) {
        msgs.Info(kNoWallsForPeriod);
        return current;
    }
    double ac = 0;
    for (const UnitPlane& u : doc.m_unitPlanesIdx) {
        const PlanPoint* p0 = doc.PanelCorner(u, 0);
        const PlanPoint* p2 = doc.PanelCorner(u, 2);
        // Only walls whose corner 0 stands at level 0 belong to the first storey.
        if (!p0 || !p2 || p0->z != 0) continue;
        // Exact comparison: a skew wall counts for neither direction.
        const bool along = xDirection ? p0->y == p2->y : p0->x == p2->x;
        if (along) ac += WallEffectiveArea(doc, u, hn);
    }
    // From cm2 to m2, as the formula needs.
    ac *= 1e-4;
    if (ac == 0) return current;
    // With hn = 1600 cm and ac = 4 m2, 16^0.75 is 8 and the period is 0.0743 x 8 / 2 = 0.297 s.
    return static_cast<float>(0.0743 * std::pow(hn * 0.01, 0.75) / std::sqrt(ac));
}

float PeriodByFormula(const CPradelDoc& doc, int formula, bool xDirection, platform::IMessages& msgs)
{
    const float hn = SumStoryHeights(doc);
    if (!(hn > 0)) {
        msgs.Info(kNoWallsForPeriod);
        return 0;
    }
    if (formula >= 0 && formula < 3)
        return static_cast<float>(kPeriodCoefficients[formula] * std::pow(hn * 0.01, 0.75));
    // Tested here although ComputeCodePeriod tests it too: otherwise its message would be followed
    // by the one about the direction.
    if (doc.m_unitPlanesIdx.empty()) {
        msgs.Info(kNoWallsForPeriod);
        return 0;
    }
    // Passing 0 as the current period makes 0 the sign that no wall runs along the direction.
    const float t = ComputeCodePeriod(doc, xDirection, 0, msgs);
    if (t == 0) msgs.Info(std::string(xDirection ? "X " : "Y ") + kNoWallsAlongDirection);
    return t;
}

double DistributionExponent(double period)
{
    if (period <= 1.0) return 1.0;
    if (period <= 2.0) return 1.5;
    return 2.0;
}

double WeightedHeightSum(const std::vector<StoryRecord>& stories, double w1, double k)
{
    // The first storey's height is the divisor of the storey weights below.
    if (stories.empty() || stories.front().height == 0) return 0;
    double sum = 0, level = 0;
    for (const StoryRecord& s : stories) {
        level += s.height;
        sum += std::pow(level, k) * (s.height * w1 / stories.front().height);
    }
    return sum;
}

std::vector<float> DistributeBaseShear(const std::vector<StoryRecord>& stories, double v, double sum, double w1,
                                       double k, double scale)
{
    std::vector<float> forces;
    if (stories.empty() || stories.front().height == 0 || sum == 0) return forces;
    double level = 0;
    for (const StoryRecord& s : stories) {
        // Level and weight must be built as in WeightedHeightSum, with the same w1 and k, or the
        // forces no longer add up to v x scale. Two storeys of 300 cm with w1 = 100, k = 1 and v =
        // 90 have the sum 90000 and get 30 and 60 at scale 1.
        level += s.height;
        const double w = s.height * w1 / stories.front().height;
        forces.push_back(static_cast<float>(std::pow(level, k) * w * (v / sum) * scale));
    }
    return forces;
}

SeismicResult ComputeBaseShear(const CPradelDoc& doc, const SeismicParameters& p)
{
    SeismicResult r;
    r.coefX = Coefficient(p.soilFactor, p.periodX);
    r.coefY = Coefficient(p.soilFactor, p.periodY);
    for (const UnitPlane& u : doc.m_unitPlanesIdx) {
        const PlanPoint* p0 = doc.PanelCorner(u, 0);
        const PlanPoint* p2 = doc.PanelCorner(u, 2);
        if (!p0 || !p2) continue;
        // The true plan length, so skew walls weigh in fully here even though the code period
        // leaves them out.
        const double dx = p0->x - p2->x, dy = p0->y - p2->y;
        const double w = std::sqrt(dx * dx + dy * dy) * u.height * kWeightPerArea;
        r.weight += w;
        if (p0->z == 0) r.firstStoryWeight += w;
    }
    // Slabs: the area is the rectangle between corners 0 and 2, its sides truncated to whole cm.
    // Only the first array entry counts for the first storey, so the order of m_superElements
    // matters.
    for (size_t i = 0; i < doc.m_superElements.size(); ++i) {
        const auto& c = doc.m_superElements[i].corner;
        const double w =
            std::fabs(std::trunc(c[2].y - c[0].y)) * std::fabs(std::trunc(c[2].x - c[0].x)) * kWeightPerArea;
        r.weight += w;
        if (i == 0) r.firstStoryWeight += w;
    }
    r.shearX = p.rX != 0 ? p.zoneFactor * r.coefX * p.importance * r.weight / p.rX : 0.0;
    r.shearY = p.rY != 0 ? p.zoneFactor * p.importance * r.weight * r.coefY / p.rY : 0.0;
    return r;
}

SeismicResult ComputeStoryForces(const CPradelDoc& doc, const SeismicParameters& p, platform::IMessages& msgs)
{
    // The negated comparisons here and below also refuse NaN.
    if (!(p.periodX >= 0) || !(p.periodY >= 0)) {
        msgs.Info(kNegativePeriod);
        return {};
    }
    if (!(p.rX > 0) || !(p.rY > 0)) {
        msgs.Info(kResponseCoeffNotPositive);
        return {};
    }
    // Comes before the loop so that two missing periods get their own message instead of the one
    // for X.
    if (p.periodX == 0 && p.periodY == 0) {
        msgs.Info(kPeriodFirst);
        return {};
    }
    for (const bool x : {true, false}) {
        if ((x ? p.periodX : p.periodY) == 0 && (x ? p.scaleX : p.scaleY) != 0) {
            msgs.Info(std::string(x ? "X " : "Y ") + kZeroPeriod);
            return {};
        }
    }
    SeismicResult r = ComputeBaseShear(doc, p);
    // The distribution divides by the first storey's height and takes the storey weights from
    // firstStoryWeight, so both must be positive.
    if (!(r.firstStoryWeight > 0) || doc.m_stories.empty() || !(doc.m_stories.front().height > 0)) {
        msgs.Info(kNoBuildingWeight);
        return {};
    }
    r.forcesX = DirectionForces(doc.m_stories, r.firstStoryWeight, r.shearX, p.periodX, p.scaleX);
    r.forcesY = DirectionForces(doc.m_stories, r.firstStoryWeight, r.shearY, p.periodY, p.scaleY);
    r.ok = true;
    return r;
}

bool StoreStoryForces(CPradelDoc& doc, EstViewState& state, const SeismicResult& result, platform::IMessages& msgs)
{
    // result.ok is not looked at here; the caller passes accepted results only. The forces must be
    // in the document before the last call, which reads them from there, and they stay stored even
    // if it returns false.
    state.m_bSeismicDone = 1;
    doc.m_storyForceX.force = result.forcesX;
    doc.m_storyForceY.force = result.forcesY;
    return BuildStoryLoadPoints(doc, state, msgs);
}

bool StoryForcesMatchStories(const CPradelDoc& doc)
{
    return ArrayMatches(doc.m_storyForceX.force, doc.m_stories.size()) &&
           ArrayMatches(doc.m_storyForceY.force, doc.m_stories.size());
}

bool BuildStoryLoadPoints(const CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs)
{
    // Cleared before the checks, so a refusal does not leave arrows of an earlier computation.
    state.m_loadNodes.clear();
    if (doc.m_stories.empty()) {
        msgs.Info(kNoStoriesForLoads);
        return false;
    }
    if (!StoryForcesMatchStories(doc)) {
        msgs.Info(kStoryForcesOutdated);
        return false;
    }
    const Point2f c = CentreAtLevel(doc.m_planPoints, doc.m_stories.front().height);
    const std::vector<float>& fx = doc.m_storyForceX.force;
    const std::vector<float>& fy = doc.m_storyForceY.force;
    float fmax = 0;
    for (size_t i = 0; i < doc.m_stories.size(); ++i) {
        MeshNode n;
        n.x = c.x;
        n.y = c.y;
        n.z = doc.StoryTopLevel(static_cast<int>(i) + 1);
        if (!fx.empty()) n.load[Dof::UX] = fx[i];
        if (!fy.empty()) n.load[Dof::UY] = fy[i];
        state.m_loadNodes.push_back(n);
        // Overwritten on each pass, not accumulated: after the loop it holds the larger force of
        // the top storey.
        fmax = std::max(n.load[Dof::UX], n.load[Dof::UY]);
    }
    if (fmax == 0) {
        msgs.Info(kLoadsNotBuilt);
        return false;
    }
    // With a first storey of 300 cm and top forces of 30 and 60, the factor is 600 / 60 = 10 and
    // the longer top arrow becomes 600 cm.
    const float factor = 2 * doc.m_stories.front().height / fmax;
    for (MeshNode& n : state.m_loadNodes) {
        n.load[Dof::UX] *= factor;
        n.load[Dof::UY] *= factor;
    }
    return true;
}

bool DistributeStoryForces(CPradelDoc& doc, platform::IMessages& msgs)
{
    if (!StoryForcesMatchStories(doc)) {
        msgs.Info(kStoryForcesOutdated);
        return false;
    }
    if (doc.m_stories.empty()) return true;
    // Taken from the analysis nodes, not from the plan points that BuildStoryLoadPoints uses.
    const Point2f c = CentreAtLevel(doc.m_model.nodes, doc.m_stories.front().height);
    const std::vector<float>& fx = doc.m_storyForceX.force;
    const std::vector<float>& fy = doc.m_storyForceY.force;
    if (!fx.empty()) doc.m_storyForceX.x = c.x, doc.m_storyForceX.y = c.y;
    if (!fy.empty()) doc.m_storyForceY.x = c.x, doc.m_storyForceY.y = c.y;
    for (size_t i = 0; i < doc.m_stories.size(); ++i) {
        const float level = doc.StoryTopLevel(static_cast<int>(i) + 1);
        NodeConstraint floor;
        // Slaves are gathered before the master is appended, so it cannot become its own slave. A
        // node at the very centre is left out as well.
        for (const MeshNode& n : doc.m_model.nodes)
            if (n.z == level && !(n.x == c.x && n.y == c.y)) floor.slaves.push_back(n.id);
        MeshNode master;
        // The next free number only as long as the model's nodes are numbered 1 to n without gaps.
        master.id = static_cast<int>(doc.m_model.nodes.size()) + 1;
        master.x = c.x;
        master.y = c.y;
        master.z = level;
        if (!fx.empty()) master.load[Dof::UX] = fx[i];
        if (!fy.empty()) master.load[Dof::UY] = fy[i];
        doc.m_model.nodes.push_back(master);
        floor.master = master.id;
        // In file order UX, UY, UZ, RX, RY, RZ: the floor moves as one in its plane and in
        // rotation about Z, while the other three stay independent.
        floor.flag = SixValues<int>::FromFileOrder({1, 1, 0, 0, 0, 1});
        doc.m_model.constraints.push_back(std::move(floor));
    }
    return true;
}

} // namespace seismic

// Equivalent static seismic loads: the worked two-storey building against hand-computed values, the
// refusals, the load points and the storey forces on the analysis model.
#include "pradel/analysis/Seismic.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include "tests/pradel/analysis/MeshedBox.h"
#include "tests/pradel/views/ModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::ScriptedMessages;

// The rectangle 600 x 400 cm (or w x d), raised into storeys of the given heights, with slabs; plan
// shifted by (ox, oy).
void Rectangle(CPradelDoc& doc, const std::vector<float>& heights, float ox = 0, float oy = 0, float w = 600,
               float d = 400)
{
    fixture::AddLine(doc, {ox, oy}, {ox + w, oy});
    fixture::AddLine(doc, {ox + w, oy}, {ox + w, oy + d});
    fixture::AddLine(doc, {ox + w, oy + d}, {ox, oy + d});
    fixture::AddLine(doc, {ox, oy + d}, {ox, oy});
    fixture::Raise(doc, heights, true);
}

void ExpectRel(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-5 * std::fabs(expected)) << what;
}

// The parameters with the code periods of the model in both directions.
seismic::SeismicParameters CodePeriods(const CPradelDoc& doc, ScriptedMessages& msgs)
{
    seismic::SeismicParameters p;
    p.periodX = seismic::ComputeCodePeriod(doc, true, 0, msgs);
    p.periodY = seismic::ComputeCodePeriod(doc, false, 0, msgs);
    return p;
}

TEST(Seismic, WorkedBuildingGivesTheCodeValues)
{
    CPradelDoc doc;
    Rectangle(doc, {300, 300});
    ScriptedMessages msgs;
    seismic::SeismicParameters p = CodePeriods(doc, msgs);
    // The periods are given to five decimals.
    EXPECT_NEAR(p.periodX, 0.21125, 0.5e-5);
    EXPECT_NEAR(p.periodY, 0.32391, 0.5e-5);

    const seismic::SeismicResult r = seismic::ComputeStoryForces(doc, p, msgs);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(msgs.All().empty());
    ExpectRel(r.weight, 60.48, "W");
    ExpectRel(r.firstStoryWeight, 30.24, "W1");
    ASSERT_EQ(r.forcesX.size(), 2u);
    ASSERT_EQ(r.forcesY.size(), 2u);
    ExpectRel(r.forcesX[0], 0.482481, "Fx1");
    ExpectRel(r.forcesX[1], 0.964963, "Fx2");
    ExpectRel(r.forcesY[0], 1.29883, "Fy1");
    ExpectRel(r.forcesY[1], 2.59766, "Fy2");
    // The storey forces add up to the scaled base shear.
    ExpectRel(r.forcesX[0] + r.forcesX[1], 0.3 * r.shearX, "sum X");
    ExpectRel(r.forcesY[0] + r.forcesY[1], 1.0 * r.shearY, "sum Y");

    // Periods typed in: T = 0.5 s.
    p.periodX = p.periodY = 0.5f;
    const seismic::SeismicResult typed = seismic::ComputeStoryForces(doc, p, msgs);
    ASSERT_TRUE(typed.ok);
    ExpectRel(typed.forcesX[0], 0.313616, "Fx1 at 0.5 s");
    ExpectRel(typed.forcesX[1], 0.627232, "Fx2 at 0.5 s");
}

// The code period counts wall lengths in whole centimetres, truncated, and so does the slabs' weight
// with their sides (the walls weigh by their exact length): a plan a fraction of a centimetre longer
// than the worked building's 600 x 400 keeps its periods exactly (rounding would take 600.7 as 601 and
// move TX from 0.21125 to 0.21107).
TEST(Seismic, LengthsTruncateToWholeCentimetres)
{
    const struct {
        float w, d;
    } cases[] = {{600.4f, 400.0f}, {600.7f, 400.0f}, {600.0f, 400.9f}, {600.5f, 400.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "plan " << c.w << " x " << c.d);
        CPradelDoc doc;
        Rectangle(doc, {300, 300}, 0, 0, c.w, c.d);
        ScriptedMessages msgs;
        const seismic::SeismicParameters p = CodePeriods(doc, msgs);
        EXPECT_NEAR(p.periodX, 0.21125, 0.5e-5);
        EXPECT_NEAR(p.periodY, 0.32391, 0.5e-5);
        const seismic::SeismicResult r = seismic::ComputeStoryForces(doc, p, msgs);
        ASSERT_TRUE(r.ok);
        // tonf: walls 3.6e-5 per cm2 of perimeter x storey height, each slab 3.6e-5 per cm2 of plan
        const double perimeter = 2.0 * (double(c.w) + double(c.d)), slab = std::trunc(c.w) * std::trunc(c.d);
        ExpectRel(r.weight, (perimeter * 600 + 2 * slab) * 3.6e-5, "W");
        ExpectRel(r.firstStoryWeight, (perimeter * 300 + slab) * 3.6e-5, "W1");
    }
}

TEST(Seismic, CoefficientExponentAndDirections)
{
    CPradelDoc doc;
    Rectangle(doc, {300, 300});
    ScriptedMessages msgs;
    // T = 0.81 s: C = 1.2 / (1.2 x 0.9); V = A C I W / R.
    seismic::SeismicParameters p;
    p.periodX = 0.81f;
    p.scaleY = 0; // Y gets no forces
    const seismic::SeismicResult r = seismic::ComputeStoryForces(doc, p, msgs);
    ASSERT_TRUE(r.ok);
    ExpectRel(r.coefX, 1.0 / 0.9, "C");
    ExpectRel(r.shearX, 0.11 * (1.0 / 0.9) * 60.48 / 3, "V");
    EXPECT_TRUE(r.forcesY.empty());

    struct Case {
        double t, k;
    } cases[] = {{0.5, 1.0}, {1.0, 1.0}, {1.5, 1.5}, {2.0, 1.5}, {2.5, 2.0}};
    for (const Case& c : cases) EXPECT_EQ(seismic::DistributionExponent(c.t), c.k) << "T " << c.t;

    // Two equal storeys: the top takes 2^k / (1 + 2^k) of the scaled shear.
    for (float t : {1.5f, 2.5f}) {
        p.periodX = t;
        const seismic::SeismicResult q = seismic::ComputeStoryForces(doc, p, msgs);
        ASSERT_TRUE(q.ok);
        const double k = seismic::DistributionExponent(t), share = std::pow(2.0, k) / (1 + std::pow(2.0, k));
        ExpectRel(q.forcesX[1], share * 0.3 * q.shearX, "top share");
    }
    // The combo selections.
    EXPECT_EQ(seismic::ZoneFactorOf(1, 0.11f), 0.07f);
    EXPECT_EQ(seismic::SoilFactorOf(3, 1.2f), 2.0f);
    EXPECT_EQ(seismic::ImportanceOf(0, 1.0f), 0.8f);
    EXPECT_EQ(seismic::ImportanceOf(-1, 1.0f), 1.0f);
}

TEST(Seismic, RefusalsShowTheirMessageAndComputeNothing)
{
    CPradelDoc doc;
    Rectangle(doc, {300, 300});
    struct Case {
        const char* name;
        seismic::SeismicParameters p;
        std::string message;
    };
    seismic::SeismicParameters base;
    base.periodX = base.periodY = 0.3f;
    auto with = [&](auto change) {
        seismic::SeismicParameters p = base;
        change(p);
        return p;
    };
    const Case cases[] = {
        {"both periods 0", with([](auto& p) { p.periodX = p.periodY = 0; }), seismic::kPeriodFirst},
        // One period 0 would leave its direction without load: said, unless its scale factor is 0.
        {"X period 0", with([](auto& p) { p.periodX = 0; }), std::string("X ") + seismic::kZeroPeriod},
        {"Y period 0", with([](auto& p) { p.periodY = 0; }), std::string("Y ") + seismic::kZeroPeriod},
        {"negative X period", with([](auto& p) { p.periodX = -0.2f; }), seismic::kNegativePeriod},
        {"negative Y period", with([](auto& p) { p.periodY = -1; }), seismic::kNegativePeriod},
        {"R 0", with([](auto& p) { p.rX = 0; }), seismic::kResponseCoeffNotPositive},
        {"negative R", with([](auto& p) { p.rY = -3; }), seismic::kResponseCoeffNotPositive},
    };
    for (const Case& c : cases) {
        ScriptedMessages msgs;
        const seismic::SeismicResult r = seismic::ComputeStoryForces(doc, c.p, msgs);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.forcesX.empty() && r.forcesY.empty()) << c.name;
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{c.message}) << c.name;
    }
    // No building: nothing to weigh.
    CPradelDoc empty;
    empty.m_stories.push_back({1, 300});
    ScriptedMessages msgs;
    EXPECT_FALSE(seismic::ComputeStoryForces(empty, base, msgs).ok);
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{seismic::kNoBuildingWeight});
    // The period calculator without walls keeps the period it had.
    ScriptedMessages calc;
    EXPECT_EQ(seismic::ComputeCodePeriod(empty, true, 0.7f, calc), 0.7f);
    EXPECT_EQ(calc.Texts(), std::vector<std::string>{seismic::kNoWallsForPeriod});
}

// The calculator's formulas for the worked building, Hn = 6 m, so Hn^(3/4) = sqrt(6) x 6^(1/4) =
// 3.83366: 0.0853, 0.0731 and 0.0488 times that, and the fourth formula's wall-area periods.
TEST(Seismic, PeriodCalculatorComputesTheChosenFormula)
{
    CPradelDoc doc;
    Rectangle(doc, {300, 300});
    ScriptedMessages msgs;
    const struct {
        int formula;
        double x, y;
    } cases[] = {{0, 0.32701, 0.32701}, {1, 0.28024, 0.28024}, {2, 0.18708, 0.18708}, {3, 0.21125, 0.32391}};
    for (const auto& c : cases) {
        EXPECT_NEAR(seismic::PeriodByFormula(doc, c.formula, true, msgs), c.x, 0.5e-5) << "formula " << c.formula + 1;
        EXPECT_NEAR(seismic::PeriodByFormula(doc, c.formula, false, msgs), c.y, 0.5e-5) << "formula " << c.formula + 1;
    }
    EXPECT_TRUE(msgs.All().empty());

    // What cannot be computed gives 0 and says why: no storeys; walls, but none along Y.
    CPradelDoc none;
    ScriptedMessages empty;
    EXPECT_EQ(seismic::PeriodByFormula(none, 0, true, empty), 0.0f);
    EXPECT_EQ(seismic::PeriodByFormula(none, 3, true, empty), 0.0f);
    EXPECT_EQ(empty.Texts(), std::vector<std::string>(2, seismic::kNoWallsForPeriod));
    CPradelDoc alongX;
    fixture::AddLine(alongX, {0, 0}, {600, 0});
    fixture::AddLine(alongX, {0, 400}, {600, 400});
    fixture::Raise(alongX, {300, 300}, true);
    ScriptedMessages one;
    EXPECT_GT(seismic::PeriodByFormula(alongX, 3, true, one), 0.0f);
    EXPECT_EQ(seismic::PeriodByFormula(alongX, 3, false, one), 0.0f);
    EXPECT_NEAR(seismic::PeriodByFormula(alongX, 0, false, one), 0.32701, 0.5e-5);
    EXPECT_EQ(one.Texts(), std::vector<std::string>{std::string("Y ") + seismic::kNoWallsAlongDirection});
}

TEST(Seismic, LoadPointsStandAtThePlanCentreScaledToTheFirstStorey)
{
    // A plan lying in positive coordinates: the centre is that of its own extent.
    CPradelDoc doc;
    Rectangle(doc, {300, 300}, 1000, 2000);
    EstViewState state;
    ScriptedMessages msgs;
    seismic::SeismicResult r;
    r.ok = true;
    r.forcesX = {1, 2};
    r.forcesY = {2, 4};
    ASSERT_TRUE(seismic::StoreStoryForces(doc, state, r, msgs));
    EXPECT_EQ(state.m_bSeismicDone, 1);
    ASSERT_EQ(state.m_loadNodes.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const MeshNode& n = state.m_loadNodes[i];
        EXPECT_EQ(n.x, 1300);
        EXPECT_EQ(n.y, 2200);
        EXPECT_EQ(n.z, 300.0f * static_cast<float>(i + 1));
    }
    // The longer top arrow is twice the first storey's height.
    EXPECT_FLOAT_EQ(state.m_loadNodes[1].load[Dof::UY], 600);
    EXPECT_FLOAT_EQ(state.m_loadNodes[1].load[Dof::UX], 300);
    EXPECT_FLOAT_EQ(state.m_loadNodes[0].load[Dof::UX], 150);

    // Storeys raised again after the seismic command: the old arrays are refused, never read past.
    doc.m_stories.push_back({3, 300});
    ScriptedMessages again;
    EXPECT_FALSE(seismic::BuildStoryLoadPoints(doc, state, again));
    EXPECT_TRUE(state.m_loadNodes.empty());
    EXPECT_EQ(again.Texts(), std::vector<std::string>{seismic::kStoryForcesOutdated});

    // No forces at all, and no storeys.
    CPradelDoc bare;
    Rectangle(bare, {300});
    ScriptedMessages none;
    EXPECT_FALSE(seismic::BuildStoryLoadPoints(bare, state, none));
    EXPECT_EQ(state.m_loadNodes.size(), 1u);
    bare.m_stories.clear();
    EXPECT_FALSE(seismic::BuildStoryLoadPoints(bare, state, none));
    EXPECT_EQ(none.Texts(), (std::vector<std::string>{seismic::kLoadsNotBuilt, seismic::kNoStoriesForLoads}));
}

TEST(Seismic, StoreyForcesGoOnOneMasterPerStoreyTiedByARigidFloor)
{
    CPradelDoc doc;
    fixture::MeshedBox(doc);
    // A floor node exactly at the load point is no slave of its floor.
    MeshNode centre;
    centre.id = static_cast<int>(doc.m_model.nodes.size()) + 1;
    centre.x = 300;
    centre.y = 200;
    centre.z = 300;
    doc.m_model.nodes.push_back(centre);
    doc.m_storyForceX.force = {1.5f, 3.0f};
    const size_t before = doc.m_model.nodes.size();
    ScriptedMessages msgs;
    ASSERT_TRUE(seismic::DistributeStoryForces(doc, msgs));
    ASSERT_EQ(doc.m_model.nodes.size(), before + 2);
    ASSERT_EQ(doc.m_model.constraints.size(), 2u);
    EXPECT_EQ(doc.m_storyForceX.x, 300);
    EXPECT_EQ(doc.m_storyForceX.y, 200);
    for (int i = 0; i < 2; ++i) {
        const MeshNode& m = doc.m_model.nodes[before + static_cast<size_t>(i)];
        const NodeConstraint& c = doc.m_model.constraints[static_cast<size_t>(i)];
        EXPECT_EQ(m.id, static_cast<int>(before) + i + 1);
        EXPECT_EQ(m.z, 300.0f * static_cast<float>(i + 1));
        EXPECT_EQ(m.load[Dof::UX], doc.m_storyForceX.force[static_cast<size_t>(i)]);
        EXPECT_EQ(m.load[Dof::UY], 0);
        EXPECT_TRUE(m.IsFree());
        EXPECT_EQ(c.master, m.id);
        EXPECT_EQ(c.flag.InFileOrder(), (std::array<int, 6>{1, 1, 0, 0, 0, 1}));
        const std::vector<int> corners = {4 * (i + 1) + 1, 4 * (i + 1) + 2, 4 * (i + 1) + 3, 4 * (i + 1) + 4};
        EXPECT_EQ(c.slaves, corners);
    }
    // Arrays that no longer match the storeys leave the model alone.
    doc.m_storyForceY.force = {1, 2, 3};
    const AnalysisModel kept = doc.m_model;
    ScriptedMessages stale;
    EXPECT_FALSE(seismic::DistributeStoryForces(doc, stale));
    EXPECT_EQ(doc.m_model, kept);
    EXPECT_EQ(stale.Texts(), std::vector<std::string>{seismic::kStoryForcesOutdated});
}

} // namespace

// The model document: defaults, the six-value groups, ids, the indexed panel list, the modified
// flag and the seam to the framework.
#include "pradel/doc/PradelDoc.h"

#include <gtest/gtest.h>

#include "AdsSamples.h"

TEST(PradelDoc, NewDocumentHasSettingsDefaultsAndSixMaterials)
{
    // A new document has no geometry but already carries usable settings. The .ads round trip
    // relies on these same defaults, because settings aren't stored in the file.
    CPradelDoc doc;
    EXPECT_TRUE(doc.m_stories.empty() && doc.m_planPoints.empty() && doc.m_planLines.empty());
    EXPECT_TRUE(doc.m_unitPlanes.empty() && doc.m_unitPlanesIdx.empty() && doc.m_superElements.empty());
    EXPECT_TRUE(doc.m_model == AnalysisModel{});
    EXPECT_EQ(doc.m_nSolver, 1);
    EXPECT_EQ(doc.m_nModes, 0);
    EXPECT_EQ(doc.m_nAnalysisType, 0);
    EXPECT_EQ(doc.m_period, 0.0);
    EXPECT_FALSE(doc.IsModified());

    struct Grade {
        const char* name;
        double E;
    };
    const Grade expected[] = {{"C150", 182.42}, {"C180", 199.83}, {"C210", 215.84},
                              {"C240", 230.74}, {"C270", 244.74}, {"C300", 257.98}};
    ASSERT_EQ(doc.m_materials.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(doc.m_materials[i].name, expected[i].name);
        // Doubles are compared exactly, so the defaults must be these very decimal values and not
        // results of a calculation that rounds differently.
        EXPECT_EQ(doc.m_materials[i].E, expected[i].E);
        EXPECT_EQ(doc.m_materials[i].poisson, 0.167);
        EXPECT_EQ(doc.m_materials[i].thermal, 1.0e-5);
        EXPECT_EQ(doc.m_materials[i].weight, 2.4e-6);
    }
    // Starts from five materials, so that a call which appended would give 11. Six shows that the
    // defaults replace the list.
    doc.m_materials.pop_back();
    doc.InitDefaultMaterials();
    EXPECT_EQ(doc.m_materials.size(), 6u);
}

TEST(SixValues, StorageIsPerAxisAndFilesUseUxUyUzRxRyRz)
{
    // Stored per axis (X trans, X rot, Y trans, Y rot, Z trans, Z rot); the solver order reads
    // storage 0, 2, 4, then 1, 3, 5.
    const auto g = SixValues<int>::FromFileOrder({10, 20, 30, 40, 50, 60});
    EXPECT_EQ(g[Dof::UX], 10);
    EXPECT_EQ(g[Dof::RX], 40);
    EXPECT_EQ(g[Dof::RZ], 60);
    EXPECT_EQ(g.InFileOrder(), (std::array<int, 6>{10, 20, 30, 40, 50, 60}));

    // The rigid-floor default of a constraint, 1, 0, 1, 0, 0, 1 in storage: UX, UY and RZ.
    const NodeConstraint c;
    EXPECT_EQ(c.flag.InFileOrder(), (std::array<int, 6>{1, 1, 0, 0, 0, 1}));

    // A new mesh node is free; any restrained code puts it in the restraint section.
    MeshNode n;
    EXPECT_TRUE(n.IsFree());
    EXPECT_EQ(n.code.InFileOrder(), (std::array<int, 6>{-1, -1, -1, -1, -1, -1}));
    // RY is slot 3 in storage but index 4 in file order, so the last check here would catch code
    // that confuses the two.
    n.code[Dof::RY] = 1;
    EXPECT_FALSE(n.IsFree());
    EXPECT_EQ(n.code.InFileOrder()[4], 1);
}

TEST(PradelDoc, StoryLevelsAreCumulativeHeights)
{
    CPradelDoc doc;
    // The argument counts storeys from the ground: 0 is the base, and 3 adds up all three heights,
    // 300 + 300 + 350 = 950.
    doc.m_stories = {{1, 300.0f}, {2, 300.0f}, {3, 350.0f}};
    EXPECT_EQ(doc.StoryTopLevel(0), 0.0f);
    EXPECT_EQ(doc.StoryTopLevel(1), 300.0f);
    EXPECT_EQ(doc.StoryTopLevel(3), 950.0f);
}

TEST(PradelDoc, NewIdsStayUniqueAfterRemovals)
{
    // Ground points 1, 2, raised 3, 4, new ground points 5, 6; a second raise removes 3 and 4. The
    // count rule would give 5 again.
    CPradelDoc doc;
    doc.m_planPoints = {samples::Pt(1, 0, 0, 0), samples::Pt(2, 1, 0, 0), samples::Pt(5, 2, 0, 0),
                        samples::Pt(6, 3, 0, 0)};
    // The next id is the highest one in use plus one, 6 + 1 = 7; four points plus one would
    // collide with the existing point 5. An empty list starts at 1.
    EXPECT_EQ(NextId(doc.m_planPoints), 7);
    EXPECT_EQ(NextId(std::vector<PlanLine>{}), 1);
}

TEST(PradelDoc, IndexedPanelsFollowPointIdsAndUnresolvedPanelsAreUnusable)
{
    CPradelDoc doc;
    // The ids are out of order on purpose of the lookup: 7, 3, 9, 4 sit at positions 0, 1, 2, 3,
    // so the corners 7, 9, 4, 3 become 0, 2, 3, 1.
    doc.m_planPoints = {samples::Pt(7, 0, 0, 0), samples::Pt(3, 500, 0, 0), samples::Pt(9, 0, 0, 300),
                        samples::Pt(4, 500, 0, 300)};
    UnitPlane good;
    good.id = 1;
    good.corner = {7, 9, 4, 3};
    good.openings.resize(2);
    good.extrMeshNumber = 5;
    UnitPlane bad = good;
    bad.id = 2;
    // Id 0 belongs to no point. Both such corners become -1 in the indexed copy, while 9 and 4
    // still resolve to 2 and 3.
    bad.corner = {0, 9, 4, 0};
    doc.m_unitPlanes = {good, bad};
    doc.m_unitPlanesIdx.resize(7); // stale content is replaced
    doc.RebuildIndexedPlanes();

    ASSERT_EQ(doc.m_unitPlanesIdx.size(), 2u);
    EXPECT_EQ(doc.m_unitPlanesIdx[0].corner, (std::array<int, 4>{0, 2, 3, 1}));
    // The rebuild sets usable in both lists, so code that walks either one sees the same verdict.
    EXPECT_TRUE(doc.m_unitPlanesIdx[0].usable && doc.m_unitPlanes[0].usable);
    EXPECT_EQ(doc.m_unitPlanesIdx[0].openings.size(), 2u);
    // Openings are copied into the indexed panel, but the extruded mesh number restarts at 0
    // although the source panel holds 5.
    EXPECT_EQ(doc.m_unitPlanesIdx[0].extrMeshNumber, 0);
    EXPECT_EQ(doc.PanelCorner(doc.m_unitPlanesIdx[0], 2)->id, 4);

    EXPECT_EQ(doc.m_unitPlanesIdx[1].corner, (std::array<int, 4>{-1, 2, 3, -1}));
    EXPECT_FALSE(doc.m_unitPlanesIdx[1].usable || doc.m_unitPlanes[1].usable);
    EXPECT_EQ(doc.PanelCorner(doc.m_unitPlanesIdx[1], 0), nullptr);
    // Corner numbers run from 0 to 3. Both an unresolved corner and a number past the end give a
    // null pointer, so callers must test the result.
    EXPECT_EQ(doc.PanelCorner(doc.m_unitPlanesIdx[1], 4), nullptr);

    // The description names each unusable panel and its missing points once; a long list is bounded.
    EXPECT_EQ(doc.DescribeUnusablePanels(), "모두 1개: 패널 2 (모서리 점 0 없음)");
    // Adds panels 3 to 27, each lacking just point 40 + id, which makes 26 unusable panels with
    // panel 2. The text lists the first 20, up to panel 21, and closes with "and 6 others".
    for (int id = 3; id < 28; ++id) {
        bad.id = id;
        bad.corner = {7, 9, 40 + id, 3};
        doc.m_unitPlanes.push_back(bad);
    }
    doc.RebuildIndexedPlanes();
    const std::string many = doc.DescribeUnusablePanels();
    // rfind with position 0 can match at the start alone, so this tests the beginning of the text.
    EXPECT_EQ(many.rfind("모두 26개: 패널 2 (모서리 점 0 없음), 패널 3 (모서리 점 43 없음), ", 0), 0u) << many;
    EXPECT_NE(many.find("패널 21 (모서리 점 61 없음) 외 6개"), std::string::npos) << many;
    doc.m_unitPlanes.resize(1);
    doc.RebuildIndexedPlanes();
    EXPECT_EQ(doc.DescribeUnusablePanels(), "");
}

TEST(PradelDoc, LineEndsAreReattachedByExactCoordinates)
{
    CPradelDoc doc;
    doc.m_planPoints = {samples::Pt(4, 0, 0, 0), samples::Pt(8, 600, 0, 0)};
    PlanLine l;
    l.start.x = 600.0f; // point 8
    l.end.x = 0.0f;
    l.end.y = 0.001f; // no point there: exact match only
    // The ids are left unset, so what the checks find comes from the coordinate lookup. An end
    // that matches no point has id 0.
    doc.m_planLines = {l};
    doc.ReattachLineEnds();
    EXPECT_EQ(doc.m_planLines[0].start.id, 8);
    EXPECT_EQ(doc.m_planLines[0].end.id, 0);
}

TEST(PradelDoc, ModifiedFlagReachesTheHook)
{
    CPradelDoc doc;
    std::vector<bool> heard;
    // The hook gets the new state as its argument, and both MarkModified and SetModifiedFlag go
    // through it. Reading the flag between them adds no entry.
    doc.SetModifiedHook([&](bool m) { heard.push_back(m); });
    doc.MarkModified();
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

namespace {
class FakeTree : public CModelViewBase {};
class FakeStructureView : public CModelViewBase {};
class FakeModeTree : public FakeTree {};
// Holds plain pointers to views that the test owns, so the views must live as long as the list is
// in use.
struct FakeViews : IModelViewList {
    std::vector<CModelViewBase*> views;
    std::vector<CModelViewBase*> Views() const override { return views; }
};
} // namespace

TEST(PradelDoc, FindViewOfClassReturnsTheFirstViewOfTheClassOrDerived)
{
    CPradelDoc doc;
    EXPECT_EQ(doc.FindViewOfClass<FakeTree>(), nullptr); // no view list yet
    FakeStructureView structure;
    FakeModeTree modeTree;
    FakeTree tree;
    FakeViews list;
    // The derived FakeModeTree comes before the plain FakeTree, so a search for FakeTree must
    // return it: list order decides, and an exact class match gets no preference.
    list.views = {&structure, &modeTree, &tree};
    doc.SetViewList(&list);
    EXPECT_EQ(doc.FindViewOfClass<FakeStructureView>(), &structure);
    EXPECT_EQ(doc.FindViewOfClass<FakeTree>(), &modeTree);
    // The list changes after it was handed over and the search sees the change, so the document
    // has to ask the list anew on each search.
    list.views = {&structure};
    EXPECT_EQ(doc.FindViewOfClass<FakeModeTree>(), nullptr);
}

TEST(PradelDoc, ActiveModelDocComesFromTheInstalledProvider)
{
    EXPECT_EQ(GetActiveModelDoc(), nullptr);
    CPradelDoc doc;
    // The provider is global and refers to the local doc, so it must be cleared before the test
    // ends. The opening check likewise needs that no earlier test in this process has left one
    // installed.
    SetActiveModelDocProvider([&] { return &doc; });
    EXPECT_EQ(GetActiveModelDoc(), &doc);
    SetActiveModelDocProvider({});
    EXPECT_EQ(GetActiveModelDoc(), nullptr);
}

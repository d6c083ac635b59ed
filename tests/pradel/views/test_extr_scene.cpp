// The extruded view without its window: its own mesh (walls raised to every storey, the document's
// mesh left alone), the navigation rules, the projection's pan in model units, the editor's face-on
// camera and size text, and where the model's two auxiliary windows are placed on the screen.
#include "../mesh/MeshFixture.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/ELEScene.h"
#include "pradel/views/EstMouse.h"
#include "pradel/views/ExtrScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Number of shells of the meshes whose bottom stands at level z, counted by the lowest corner.
std::map<float, size_t> ShellsByBottomLevel(const std::vector<SuperElementMesh>& meshes, size_t from)
{
    std::map<float, size_t> out;
    for (size_t i = from; i < meshes.size(); ++i) {
        float bottom = 1e30f;
        for (const ShellRecord& s : meshes[i].shells)
            for (const Point3f& c : s.corner) bottom = std::min(bottom, c.z);
        if (!meshes[i].shells.empty()) out[bottom] += meshes[i].shells.size();
    }
    return out;
}

} // namespace

TEST(ExtrScene, OwnMeshOfOneStoreyIsRaisedOnceAndLeavesTheDocumentAlone)
{
    CPradelDoc doc;
    meshfix::OneWall(doc, {300.0f});
    ASSERT_EQ(doc.m_unitPlanesIdx.size(), 1u);
    doc.m_unitPlanesIdx[0].meshNumber = 7; // a mesh number of the document's own pass
    ExtrViewState v;
    platform::ScriptedMessages msgs;
    extr::RebuildGeometry(doc, v, msgs);

    // 600 by 300 at size 100: 6 x 3 shells, and the same 18 again raised to the one storey's level.
    ASSERT_EQ(v.m_seMeshes.size(), 2u);
    EXPECT_EQ(v.m_seMeshes[0].shells.size(), 18u);
    EXPECT_EQ(v.m_seMeshes[1].shells.size(), 18u);
    for (size_t k = 0; k < 18; ++k) EXPECT_EQ(v.m_seMeshes[1].shells[k].corner, v.m_seMeshes[0].shells[k].corner);
    ASSERT_EQ(v.m_levelDivisions.size(), 1u);
    EXPECT_EQ(v.m_levelDivisions[0].z, (std::vector<float>{0, 100, 200, 300}));

    EXPECT_TRUE(doc.m_seMeshes.empty());
    EXPECT_TRUE(doc.m_levelDivisions.empty());
    EXPECT_TRUE(doc.m_wallDivisions.empty());
    EXPECT_EQ(doc.m_unitPlanesIdx[0].meshNumber, 7);
    EXPECT_EQ(doc.m_unitPlanesIdx[0].extrMeshNumber, 1);
    EXPECT_TRUE(msgs.All().empty());

    // Refresh builds the same picture again rather than adding to it.
    extr::RebuildGeometry(doc, v, msgs);
    EXPECT_EQ(v.m_seMeshes.size(), 2u);
}

TEST(ExtrScene, StoreysOfTwoHeightsGetTheirWallsAtTheirOwnLevels)
{
    CPradelDoc doc;
    meshfix::OneWall(doc, {300.0f, 300.0f, 400.0f});
    ExtrViewState v;
    platform::ScriptedMessages msgs;
    extr::RebuildGeometry(doc, v, msgs);

    // Sources: one mesh per distinct height (300: 6 x 3, 400: 6 x 4 shells), then the raised copies
    // at 0 and 300 (height 300) and 600 (height 400).
    ASSERT_EQ(v.m_seMeshes.size(), 5u);
    EXPECT_EQ(v.m_seMeshes[0].story.height, 300.0f);
    EXPECT_EQ(v.m_seMeshes[1].story.height, 400.0f);
    const std::map<float, size_t> raised = ShellsByBottomLevel(v.m_seMeshes, 2);
    EXPECT_EQ(raised, (std::map<float, size_t>{{0.0f, 18u}, {300.0f, 18u}, {600.0f, 24u}}));
    float top = 0.0f;
    for (const ShellRecord& s : v.m_seMeshes.back().shells)
        for (const Point3f& c : s.corner) top = std::max(top, c.z);
    EXPECT_EQ(top, 1000.0f);
}

TEST(ExtrScene, FloorsComeFromTheViewsOwnSlabMesh)
{
    CPradelDoc doc;
    meshfix::Rectangle(doc, {300.0f}, true);
    ExtrViewState v;
    platform::ScriptedMessages msgs;
    extr::RebuildGeometry(doc, v, msgs);
    // The 600 by 400 plan at size 100: 24 slab shells, none in the document.
    EXPECT_EQ(v.m_slabMesh.shells.size(), 24u);
    EXPECT_TRUE(doc.m_slabMesh.shells.empty());
    EXPECT_FALSE(extr::HasOpenings(doc));
    meshfix::AddOpening(doc, 0, meshfix::Opening(100, 0, 200, 0, 0, 200));
    EXPECT_TRUE(extr::HasOpenings(doc));
    // An unusable panel's openings are not drawn.
    doc.m_unitPlanesIdx[0].usable = false;
    EXPECT_FALSE(extr::HasOpenings(doc));
}

TEST(ExtrScene, RotateAndZoomSteps)
{
    struct Case {
        const char* name;
        int mode;
        WinPoint from, to;
        double rotX, rotZ, scale;
    };
    const Case cases[] = {
        {"rotate by 4 pixels turns nothing", kExtrRotate, {100, 100}, {104, 96}, -63.0, 15.0, 0.7},
        {"rotate a fifth, truncated", kExtrRotate, {100, 100}, {112, 89}, -65.0, 17.0, 0.7},
        {"zoom up grows by 0.1", kExtrZoom, {100, 100}, {100, 90}, -63.0, 15.0, 0.8},
        {"zoom sideways shrinks by 0.05", kExtrZoom, {100, 100}, {150, 100}, -63.0, 15.0, 0.65},
        {"zoom down shrinks by 0.05", kExtrZoom, {100, 100}, {100, 130}, -63.0, 15.0, 0.65},
    };
    const Projection p = extr::ComputeProjection(4.0f, 800, 600);
    for (const Case& c : cases) {
        ExtrViewState v;
        v.m_nMouseMode = c.mode;
        v.m_ptLast = c.from;
        EXPECT_TRUE(extr::MouseMove(v, p, c.to)) << c.name;
        EXPECT_DOUBLE_EQ(v.m_rotX, c.rotX) << c.name;
        EXPECT_DOUBLE_EQ(v.m_rotZ, c.rotZ) << c.name;
        EXPECT_NEAR(v.m_scale, c.scale, 1e-12) << c.name;
        EXPECT_EQ(v.m_ptLast, c.to) << c.name;
    }

    // The angle keeps the sign of the dividend: -359 turned by -5 more degrees is -4, not 356.
    ExtrViewState v;
    v.m_nMouseMode = kExtrRotate;
    v.m_rotX = -359.0;
    v.m_ptLast = {0, 25};
    extr::MouseMove(v, p, {0, 0});
    EXPECT_DOUBLE_EQ(v.m_rotX, -4.0);

    // Shrinking stops at 0.1.
    v.m_nMouseMode = kExtrZoom;
    for (int i = 0; i < 30; ++i) extr::MouseMove(v, p, {i, 0});
    EXPECT_DOUBLE_EQ(v.m_scale, 0.1);

    // No tool: nothing moves.
    ExtrViewState idle;
    EXPECT_FALSE(extr::MouseMove(idle, p, {5, 5}));
    EXPECT_EQ(idle.m_ptLast, (WinPoint{0, 0}));
}

TEST(ExtrScene, PanMovesByTheModelDistanceOfTheDrag)
{
    // label offset 4: half extent 400; a 800 x 400 client shows 1600 x 800 cm, 2 cm per pixel.
    const Projection p = extr::ComputeProjection(4.0f, 800, 400);
    EXPECT_DOUBLE_EQ(p.top, 400.0);
    EXPECT_DOUBLE_EQ(p.right, 800.0);
    ExtrViewState v;
    v.m_nMouseMode = kExtrPan;
    v.m_ptLast = {100, 100};
    EXPECT_TRUE(extr::MouseMove(v, p, {130, 80}));
    EXPECT_NEAR(v.m_transX, -43.0 + 60.0, 1e-9);
    EXPECT_NEAR(v.m_transY, -900.0 + 40.0, 1e-9); // window y grows downwards
    // A move to the same point changes nothing.
    EXPECT_FALSE(extr::MouseMove(v, p, {130, 80}));
}

TEST(ExtrScene, AuxiliaryWindowsArePlacedFromTheScreenSize)
{
    EXPECT_EQ(ExtrudedWindowRect(1600, 1200), (ScreenRect{350, 250, 1250, 950}));
    EXPECT_EQ(ExtrudedWindowRect(700, 500), (ScreenRect{0, 0, 700, 500}));
    EXPECT_EQ(ExtrudedWindowRect(701, 501), (ScreenRect{-100, -100, 800, 600}));
    EXPECT_EQ(EditorWindowRect(1600, 1200), (ScreenRect{800, 500, 1300, 900}));
    EXPECT_EQ(EditorWindowRect(500, 400), (ScreenRect{0, 0, 500, 400}));
}

TEST(EditorScene, FaceOnCameraAndSizeText)
{
    WallEditRecord wall;
    // A wall along y, 400 wide and 300 high, corners relative to its centre.
    wall.corner = {PlanPoint{1, 0, -200, -150, {}}, PlanPoint{2, 0, -200, 150, {}}, PlanPoint{3, 0, 200, 150, {}},
                   PlanPoint{4, 0, 200, -150, {}}};
    EXPECT_FLOAT_EQ(ele::HalfDiagonal(wall), 250.0f);
    EXPECT_NEAR(ele::FacingRotZ(wall), -90.0, 1e-12);
    EXPECT_EQ(ele::WallSizeText(300.0f, 400.0f), "Height:300  Width:400");
    EXPECT_EQ(ele::WallSizeText(287.5f, 1234567.0f), "Height:287.5  Width:1.23457e+06");
}

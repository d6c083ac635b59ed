// Which layers one paint of the structure view draws, in which order, and the projection it uses.
#include "ModelFixture.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Joins the layer names with single blanks in list order, so one string comparison checks both
// which layers are drawn and their sequence. An empty list gives "", without a trailing blank in
// any case.
std::string Names(const std::vector<Layer>& layers)
{
    std::string s;
    for (Layer l : layers) s += std::string(s.empty() ? "" : " ") + LayerName(l);
    return s;
}

// A mirror source with a fixed axis, standing in for the dialog that the view state points to. The
// layer test needs a non-null pointer.
struct AxisY : IMirrorAxisSource {
    int MirrorAxis() const override { return 1; }
};
// Kept at namespace scope because the table's set-up functions cannot capture a local, and so that
// it outlives each state that points to it.
AxisY g_mirror;

// Outline, points and slabs are switched on in a new state, as the next table shows, so the empty
// result means that a switch alone draws nothing: the model must have content.
TEST(EstRenderLayers, NewViewOnEmptyModelDrawsNothing)
{
    CPradelDoc doc;
    EstViewState s;
    EXPECT_EQ(Names(RenderLayers(doc, s)), "");
}

TEST(EstRenderLayers, PreModeConditionTable)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must capture nothing. They reach
        // only their two arguments and namespace-scope objects.
        void (*setUp)(CPradelDoc&, EstViewState&);
        const char* layers;
    };
    // Each row starts from the same raised model and a new state, and changes only what it names.
    // The first row changes nothing and has no Grid, while modes 0 and 1 both give one, so a new
    // state's grid mode is neither of these.
    const Case cases[] = {
        {"raised model", [](CPradelDoc&, EstViewState&) {}, "Lines Outline Points Slabs UnitPlanes"},
        {"absolute grid", [](CPradelDoc&, EstViewState& s) { s.m_nGridMode = 0; },
         "Grid Lines Outline Points Slabs UnitPlanes"},
        {"relative grid", [](CPradelDoc&, EstViewState& s) { s.m_nGridMode = 1; },
         "Grid Lines Outline Points Slabs UnitPlanes"},
        {"grid switched off",
         [](CPradelDoc&, EstViewState& s) {
             // Mode 0 alone would add Grid, as two rows above; the switch set to 0 takes it away
             // again.
             s.m_nGridMode = 0;
             s.m_bShowGrid = 0;
         },
         "Lines Outline Points Slabs UnitPlanes"},
        {"outline, points and slabs off",
         [](CPradelDoc&, EstViewState& s) {
             s.m_bShowOutline = 0;
             s.m_bShowPoints = 0;
             s.m_bShowSlabs = 0;
         },
         "Lines UnitPlanes"},
        {"selections, preview, rubber band, mirror, loads",
         [](CPradelDoc& d, EstViewState& s) {
             // One entry per list is enough to bring its layer. The six settings add seven layers,
             // because the mirror pointer accounts for both MirrorAxis and MirrorCursorAxis.
             d.m_selLines = {1};
             d.m_selPoints = {1};
             s.m_copyPreview.resize(1);
             s.m_bRubberBand = 1;
             s.m_pMirrorDlg = &g_mirror;
             s.m_loadNodes.resize(1);
         },
         "Lines Outline Points SelectedLines SelectedPoints CopyPreview RubberBand MirrorAxis MirrorCursorAxis Loads "
         "Slabs UnitPlanes"},
        {"super-element tool hides slabs", [](CPradelDoc&, EstViewState& s) { s.m_nToolMode = esttool::SuperElement; },
         "Lines Outline Points UnitPlanes SuperElementChoice"},
        {"super-element tool with arrow",
         [](CPradelDoc&, EstViewState& s) {
             s.m_nToolMode = esttool::SuperElement;
             s.m_bShowArrow = 1;
         },
         "Lines Outline Points UnitPlanes SuperElementChoice Arrow"},
        {"mesh instead of walls", [](CPradelDoc&, EstViewState& s) { s.m_bShowMesh = 1; },
         "Lines Outline Points WallMesh SlabMesh"},
        {"mesh, wall part off",
         [](CPradelDoc&, EstViewState& s) {
             // The mesh replaces Slabs and UnitPlanes by WallMesh and SlabMesh. The wall part is
             // on by default, and switching it off leaves SlabMesh in place.
             s.m_bShowMesh = 1;
             s.m_bShowWallMesh = 0;
         },
         "Lines Outline Points SlabMesh"},
        {"an opening on a panel", [](CPradelDoc& d, EstViewState&) { d.m_unitPlanesIdx[0].openings.resize(1); },
         "Lines Outline Points Openings Slabs UnitPlanes"},
        {"opening counter without openings draws none", [](CPradelDoc&, EstViewState& s) { s.m_nOpeningCount = 3; },
         "Lines Outline Points Slabs UnitPlanes"},
        {"openings only on an unusable panel",
         [](CPradelDoc& d, EstViewState&) {
             // An opening counts only on a usable panel: the same opening with usable left alone
             // gives the Openings layer two rows above.
             d.m_unitPlanesIdx[0].openings.resize(1);
             d.m_unitPlanesIdx[0].usable = false;
         },
         "Lines Outline Points Slabs UnitPlanes"},
        {"base supports in pre mode", [](CPradelDoc&, EstViewState& s) { s.m_nBaseSupport = -1; },
         "Lines Outline Points Slabs UnitPlanes Supports"},
    };
    // Model and state are made anew for each row, so that no setting leaks into the next one.
    for (const Case& c : cases) {
        CPradelDoc d;
        fixture::TwoWalls(d, {300, 300, 350}, true);
        EstViewState s;
        // Must follow the building of the walls, since some set-ups index the first panel, which
        // an empty model does not have.
        c.setUp(d, s);
        EXPECT_EQ(Names(RenderLayers(d, s)), c.layers) << c.what;
    }
}

// A non-zero analysis kind selects post mode, where none of the pre-mode layers appear. Storey
// nodes take precedence over the display kind: kind 301 with storey nodes on gives StoryNodes and
// no super-element layers.
TEST(EstRenderLayers, PostModeConditionTable)
{
    struct Case {
        const char* what;
        // Rows are filled by position: {202, 304, 1, 0, 0} is analysis kind 202, display kind 304,
        // wire frame on, storey nodes off and no base supports.
        int analysisKind, displayKind, wireFrame, storyNodes, baseSupport;
        const char* layers;
    };
    const Case cases[] = {
        {"deformed shape", 1, 0, 1, 0, 0, "WireFrame DeformedShape"},
        {"after a static run", 201, 0, 0, 0, 0, "DeformedShape"},
        {"mode shape", 202, 304, 1, 0, 0, "WireFrame DeformedShape"},
        {"storey nodes replace the picture", 1, 0, 1, 1, 0, "WireFrame StoryNodes"},
        {"storey nodes, no wire frame, supports", 1, 301, 0, 1, 1, "StoryNodes Supports"},
        {"super element", 1, 301, 1, 0, 0, "WireFrame OpeningOutlines SuperElementFaces PickedUnitPlane"},
        {"super element, no wire frame", 1, 301, 0, 0, 0, "SuperElementFaces PickedUnitPlane"},
        {"wall substructure", 1, 300, 1, 0, 0, "WireFrame OpeningOutlines SubstructureStory"},
        {"wall substructure, no wire frame", 1, 300, 0, 0, 0, "SubstructureStory"},
        {"material item", 1, 302, 1, 0, 0, "WireFrame"},
        {"section item with supports", 1, 303, 0, 0, 1, "Supports"},
    };
    // No row changes the model, so one document serves them all; only the view state is new each
    // time.
    CPradelDoc doc;
    fixture::TwoWalls(doc, {300}, true);
    for (const Case& c : cases) {
        EstViewState s;
        s.m_nGridMode = 0; // pre-mode layers must not appear
        s.m_nAnalysisKind = c.analysisKind;
        s.m_nDisplayKind = c.displayKind;
        s.m_bWireFrame = c.wireFrame;
        s.m_bShowStoryNodes = c.storyNodes;
        s.m_nBaseSupport = c.baseSupport;
        EXPECT_EQ(Names(RenderLayers(doc, s)), c.layers) << c.what;
    }
}

// The half extent is 1.1 times the larger last grid value: 1200 gives 1320. Fewer than two
// entries, or a last value that is not positive and finite, gives 400. The shorter window side
// spans the half extent each way and the longer one grows in proportion: 800 by 600 gives 400 *
// 800 / 600 = 533.3 to the left and right.
TEST(EstProjection, TableOfClientSizesAndGrids)
{
    struct Case {
        const char* what;
        std::vector<float> gridX, gridY;
        int cx, cy;
        double left, right, bottom, top, c;
        int w, h;
    };
    // A double that the rows cast to float, because list initialisation of a float vector refuses
    // the narrowing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no grid, wide", {}, {}, 800, 600, -400.0 * 800 / 600, 400.0 * 800 / 600, -400, 400, 400, 800, 600},
        {"no grid, tall", {}, {}, 600, 800, -400, 400, -400.0 * 800 / 600, 400.0 * 800 / 600, 400, 600, 800},
        {"zero size counts as one pixel", {}, {}, 0, 0, -400, 400, -400, 400, 400, 1, 1},
        {"zero width", {}, {}, 0, 300, -400, 400, -400.0 * 300, 400.0 * 300, 400, 1, 300},
        {"zero height", {}, {}, 300, 0, -400.0 * 300, 400.0 * 300, -400, 400, 400, 300, 1},
        {"grid, y larger", {0, 500, 1000}, {0, 1200}, 500, 500, -1320, 1320, -1320, 1320, 1320, 500, 500},
        {"grid, x larger", {0, 1000}, {0, 400}, 500, 500, -1100, 1100, -1100, 1100, 1100, 500, 500},
        {"single grid entries use the default", {700}, {900}, 500, 500, -400, 400, -400, 400, 400, 500, 500},
        {"degenerate grid at zero", {0, 0}, {0, 0}, 500, 500, -400, 400, -400, 400, 400, 500, 500},
        {"negative grid", {-300, -100}, {-200, -50}, 500, 500, -400, 400, -400, 400, 400, 500, 500},
        {"not-a-number grid",
         {0, static_cast<float>(nan)},
         {0, static_cast<float>(nan)},
         500,
         500,
         -400,
         400,
         -400,
         400,
         400,
         500,
         500},
        {"infinite grid", {0, INFINITY}, {0, 10}, 500, 500, -400, 400, -400, 400, 400, 500, 500},
    };
    for (const Case& c : cases) {
        EstViewState s;
        s.m_gridX = c.gridX;
        s.m_gridY = c.gridY;
        const Projection p = ComputeProjection(s, c.cx, c.cy);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        EXPECT_NEAR(p.halfExtent, c.c, 1e-3);
        // The tolerance is relative because the bounds run from 400 to 120000 (zero width at
        // height 300); fabs keeps it positive for the negative bounds.
        EXPECT_NEAR(p.left, c.left, 1e-3 * std::fabs(c.left));
        EXPECT_NEAR(p.right, c.right, 1e-3 * std::fabs(c.right));
        EXPECT_NEAR(p.bottom, c.bottom, 1e-3 * std::fabs(c.bottom));
        EXPECT_NEAR(p.top, c.top, 1e-3 * std::fabs(c.top));
        // Reversed near and far planes, and labels scaled with the extent.
        EXPECT_NEAR(p.zNear, 10 * c.c, 1e-2);
        // With the default extent 400 the planes are at 4000 and -4000 and the label offset is 4.
        EXPECT_NEAR(p.zFar, -10 * c.c, 1e-2);
        EXPECT_NEAR(p.labelOffset, 0.01 * c.c, 1e-4);
    }
}

// The offset a new state starts with equals the one computed without a grid, 0.01 * 400. The
// window's shape changes the bounds but not this value.
TEST(EstProjection, DefaultExtentGivesLabelOffsetFour)
{
    EstViewState s;
    EXPECT_FLOAT_EQ(s.m_labelOffset, 4.0f);
    EXPECT_FLOAT_EQ(ComputeProjection(s, 850, 700).labelOffset, 4.0f);
}

// The fields get values other than a new state's, so one that is written but not read back shows
// up as a difference between the blocks.
TEST(EstViewStateBlock, FileBlockRoundTripsTheStoredFields)
{
    EstViewState s;
    s.m_nGridMode = 1;
    s.m_rotX = -90;
    s.m_rotZ = 30;
    s.m_scale = 1.7;
    s.m_gridX = {0, 600};
    s.m_gridY = {0, 400};
    s.m_gridSpacingX = {600};
    s.m_gridSpacingY = {400};
    s.m_projMatrix[0] = 2.0;
    s.m_viewport = {0, 0, 850, 700};
    s.m_transX = 55; // the pan is not stored
    EstViewState t;
    t.FromViewBlock(s.ToViewBlock());
    // Compares the blocks and not the states, which rightly differ in the pan.
    EXPECT_EQ(t.ToViewBlock(), s.ToViewBlock());
    EXPECT_EQ(t.m_transX, 0.0);
}

TEST(EstCommandMap, EveryCommandOfTheViewIsListedOnce)
{
    // In ascending order, which the table must share: the comparison below fails on a missing,
    // extra, repeated or misplaced id. A new command needs its id here at the same position.
    const int expected[] = {32771, 32772, 32773, 32774, 32776, 32777, 32778, 32779, 32780, 32781, 32783, 32785,
                            32786, 32787, 32788, 32789, 32790, 32791, 32792, 32795, 32796, 32798, 32799, 32800,
                            32803, 32811, 32817, 32818, 32821, 32822, 32823, 32824, 32825, 32827, 32828, 32830,
                            32831, 32832, 32833, 32834, 32835, 32836, 32838, 32839, 32840, 32841, 32842};
    std::vector<int> ids;
    for (const EstCommand& c : EstCommandTable()) ids.push_back(c.id);
    EXPECT_EQ(ids, std::vector<int>(std::begin(expected), std::end(expected)));
    for (int id : kEstUnhandledIds) EXPECT_EQ(FindEstCommand(id), nullptr) << id;
}

TEST(EstCommandMap, StateCommands)
{
    CPradelDoc doc;
    // Filled here so that UnselectAll near the end has something to clear.
    doc.m_selLines = {1, 2};
    doc.m_selPoints = {3};
    EstViewState s;
    // Uses the lookup's result without a null test, so only ids in the table may be passed. The
    // returned flag tells whether the view must repaint.
    auto run = [&](int id) { return FindEstCommand(id)->apply(doc, s); };

    // Tools: rotate, zoom and pan repaint; the rectangle tools do not.
    EXPECT_TRUE(run(estcmd::Zoom));
    EXPECT_EQ(s.m_nToolMode, esttool::Zoom);
    EXPECT_FALSE(run(estcmd::UnselectRect));
    // The tool has changed although the command asked for no repaint.
    EXPECT_EQ(s.m_nToolMode, esttool::UnselectRect);

    // Plane views replace both angles and keep the zoom.
    s.m_rotX = 17;
    s.m_rotZ = 33;
    s.m_scale = 2.5;
    run(estcmd::ViewYZ);
    EXPECT_EQ(s.m_rotX, -90);
    EXPECT_EQ(s.m_rotZ, 90);
    EXPECT_EQ(s.m_scale, 2.5);

    // "Model rectangle only", then the grid switch shows the grid again; the other three stay off.
    run(estcmd::ModelRectOnly);
    run(estcmd::ToggleGrid);
    EXPECT_EQ(s.m_bShowGrid, 1);
    // The switches are 0 or 1, so a sum of 0 means that all three are off.
    EXPECT_EQ(s.m_bShowLineNumbers + s.m_bShowPoints + s.m_bShowOutline, 0);

    run(estcmd::PostMode);
    EXPECT_TRUE(s.IsPostMode());
    run(estcmd::PreMode);
    EXPECT_FALSE(s.IsPostMode());

    run(estcmd::UnselectAll);
    EXPECT_TRUE(doc.m_selLines.empty());
    EXPECT_TRUE(doc.m_selPoints.empty());
    // Returns false: this command asks for no repaint.
    EXPECT_FALSE(run(estcmd::NodalLoads));
}

} // namespace

// The drawing routines' geometry, colours and names, the distinct storey heights and the
// interpolation of opening displacements.
#include "ModelFixture.h"
#include "pradel/views/EstDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectPoint(const Point3f& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
    EXPECT_NEAR(p.z, z, 1e-4f);
}

size_t VertexCount(const DrawList& list)
{
    size_t n = 0;
    for (const DrawOp& op : list.ops) n += op.v.size();
    return n;
}

// One wall (0,0)-(600,0) of one storey, 300 high.
void OneWall(CPradelDoc& doc, std::vector<float> heights = {300})
{
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::Raise(doc, heights, false);
}

TEST(EstDrawing, PanelOutlinesLeaveTheBaseEdgeOpen)
{
    CPradelDoc doc;
    OneWall(doc);
    EstViewState s;
    for (Layer layer : {Layer::Outline, Layer::WireFrame}) {
        const DrawList list = DrawLayer(doc, s, layer);
        ASSERT_EQ(list.ops.size(), 1u) << LayerName(layer);
        const DrawOp& strip = list.ops[0];
        EXPECT_EQ(strip.prim, Prim::LineStrip);
        ASSERT_EQ(strip.v.size(), 4u);
        ExpectPoint(strip.v[0], 0, 0, 0);     // lower start
        ExpectPoint(strip.v[1], 0, 0, 300);   // upper start
        ExpectPoint(strip.v[2], 600, 0, 300); // upper end
        ExpectPoint(strip.v[3], 600, 0, 0);   // lower end; no edge back to the start
    }
    // The deformed shape draws the same open strip after its quad.
    s.m_nDispScale = 0;
    const DrawList deformed = DrawLayer(doc, s, Layer::DeformedShape);
    ASSERT_EQ(deformed.ops.size(), 2u);
    EXPECT_EQ(deformed.ops[1].prim, Prim::LineStrip);
}

TEST(EstDrawing, UnusablePanelsAreSkippedByEveryRoutine)
{
    CPradelDoc doc;
    OneWall(doc);
    UnitPlane& panel = doc.m_unitPlanesIdx[0];
    panel.openings.resize(1);
    panel.usable = false;
    SuperElementMesh mesh;
    mesh.superElementId = 1;
    mesh.corner0 = {0, 0, 0};
    mesh.corner1 = {600, 0, 300};
    doc.m_seMeshes.push_back(mesh);
    EstViewState s;
    s.m_nPickedName = panel.id;
    s.m_nSelectedItem = 1;
    for (Layer layer : {Layer::Outline, Layer::Openings, Layer::UnitPlanes, Layer::SuperElementChoice, Layer::WallMesh,
                        Layer::WireFrame, Layer::DeformedShape, Layer::OpeningOutlines, Layer::SuperElementFaces,
                        Layer::PickedUnitPlane, Layer::SubstructureStory})
        EXPECT_EQ(VertexCount(DrawLayer(doc, s, layer)), 0u) << LayerName(layer);

    // A corner position outside the point list is treated the same way.
    panel.usable = true;
    panel.corner[2] = 999;
    EXPECT_EQ(VertexCount(DrawLayer(doc, s, Layer::Outline)), 0u);
}

TEST(EstDrawing, UnitPlanesNameOnlyBuildablePanelsAndHonourTheSwitch)
{
    CPradelDoc doc;
    OneWall(doc, {300, 350}); // storey 1 buildable, storey 2 first of its height but not buildable
    EstViewState s;
    DrawList list = DrawLayer(doc, s, Layer::UnitPlanes);
    EXPECT_TRUE(list.blended);
    ASSERT_EQ(list.ops.size(), 4u);
    EXPECT_EQ(list.ops[0].colour, (Rgb{0.15f, 0.15f, 0.15f})); // the storey-2 panel, unnamed
    EXPECT_EQ(list.ops[0].name, -1);
    EXPECT_EQ(list.ops[2].colour, (Rgb{0.2f, 0.2f, 0.25f})); // the buildable panel, named by its id
    EXPECT_EQ(list.ops[2].name, doc.m_unitPlanesIdx[0].id);
    EXPECT_EQ(list.ops[3].prim, Prim::LineStrip);
    EXPECT_EQ(list.ops[3].colour, (Rgb{1, 0, 0}));

    s.m_bUnitPlaneSwitch = 1;
    list = DrawLayer(doc, s, Layer::UnitPlanes);
    ASSERT_EQ(list.ops.size(), 2u);
    EXPECT_EQ(list.ops[0].name, doc.m_unitPlanesIdx[0].id);
}

TEST(EstDrawing, SuperElementChoiceShowsTheLineAndItsMirrorImages)
{
    CPradelDoc doc;
    fixture::TwoWalls(doc, {300}, false);
    doc.m_unitPlanesIdx[1].sourceLine = -1; // the second wall as a mirror image of the first
    EstViewState s;
    s.m_nPickedName = doc.m_unitPlanesIdx[0].id;
    DrawList list = DrawLayer(doc, s, Layer::SuperElementChoice);
    ASSERT_EQ(list.ops.size(), 2u);
    EXPECT_EQ(list.ops[0].colour, (Rgb{1, 1, 0}));
    EXPECT_EQ(list.ops[1].colour, (Rgb{1, 0, 0}));
    s.m_nPickedName = 77; // no such panel
    EXPECT_TRUE(DrawLayer(doc, s, Layer::SuperElementChoice).ops.empty());
}

TEST(EstDrawing, LabelsSitOneOffsetAwayWithTheirFormats)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {100, 200}, {300, 200});
    EstViewState s;
    s.m_labelOffset = 4;
    s.m_bShowPointNumbers = 1;
    DrawList lines = DrawLayer(doc, s, Layer::Lines);
    ASSERT_EQ(lines.ops.size(), 2u);
    EXPECT_EQ(lines.ops[1].prim, Prim::Label);
    EXPECT_EQ(lines.ops[1].font, LabelFont::Line);
    EXPECT_EQ(lines.ops[1].text, "1_(1)");
    ExpectPoint(lines.ops[1].v[0], 204, 204, 4);

    DrawList points = DrawLayer(doc, s, Layer::Points);
    ASSERT_EQ(points.ops.size(), 3u);
    EXPECT_EQ(points.ops[2].text, "2");
    EXPECT_EQ(points.ops[2].font, LabelFont::Point);
    ExpectPoint(points.ops[2].v[0], 304, 204, 4);

    s.m_bShowLineNumbers = 0;
    EXPECT_EQ(DrawLayer(doc, s, Layer::Lines).ops.size(), 1u);
}

TEST(EstDrawing, LoadArrowsPointAtTheLoadPointWithTheForceAsLength)
{
    CPradelDoc doc;
    EstViewState s;
    s.m_labelOffset = 4;
    MeshNode n;
    n.x = 10;
    n.y = 20;
    n.z = 300;
    n.load[Dof::UX] = 100;
    s.m_loadNodes.push_back(n);
    n.load[Dof::UX] = 0;
    n.load[Dof::UY] = -50;
    s.m_loadNodes.push_back(n);
    const DrawList list = DrawLayer(doc, s, Layer::Loads);
    ASSERT_EQ(list.ops.size(), 3u);
    EXPECT_EQ(list.ops[0].v.size(), 2u);
    const auto& shaft = list.ops[1].v;
    ASSERT_EQ(shaft.size(), 4u);
    ExpectPoint(shaft[1], -90, 20, 300);
    ExpectPoint(shaft[3], 10, 70, 300);
    const auto& head = list.ops[2].v;
    ASSERT_EQ(head.size(), 6u);
    ExpectPoint(head[0], 10, 20, 300);
    ExpectPoint(head[1], -30, 8, 300);
    ExpectPoint(head[2], -30, 32, 300);
    ExpectPoint(head[4], -2, 40, 300);
    ExpectPoint(head[5], 22, 40, 300);
}

TEST(EstDrawing, SupportsOnlyAtGroundNodes)
{
    CPradelDoc doc;
    MeshNode ground, upper;
    ground.x = 100;
    upper.z = 300;
    doc.m_model.nodes = {ground, upper};
    EstViewState s;
    s.m_labelOffset = 2;
    const DrawList list = DrawLayer(doc, s, Layer::Supports);
    ASSERT_EQ(list.ops.size(), 1u);
    const auto& v = list.ops[0].v;
    ASSERT_EQ(v.size(), 6u);
    ExpectPoint(v[1], 100, 0, -12);
    ExpectPoint(v[2], 110, 0, -12);
    ExpectPoint(v[3], 90, 0, -12);
    ExpectPoint(v[4], 100, 10, -12);
}

TEST(EstDrawing, DeformedShapeMovesCornersByScaledResults)
{
    CPradelDoc doc;
    OneWall(doc); // in the x-z plane: normal along y
    for (PlanPoint& p : doc.m_planPoints)
        if (p.z == 300) p.result[Dof::UX] = 0.5f; // a storey drift of 0.5
    EstViewState s;
    s.m_nDispScale = 0;
    DrawList list = DrawLayer(doc, s, Layer::DeformedShape);
    ExpectPoint(list.ops[0].v[1], 0, 0, 300); // scale 0: the undeformed wall
    EXPECT_TRUE(list.ops[0].lighting);
    ExpectPoint(list.ops[0].normal, 0, 1, 0);

    s.m_nDispScale = 20;
    list = DrawLayer(doc, s, Layer::DeformedShape);
    ExpectPoint(list.ops[0].v[0], 0, 0, 0);
    ExpectPoint(list.ops[0].v[1], 10, 0, 300);
    ExpectPoint(list.ops[0].v[2], 610, 0, 300);
    ExpectPoint(list.ops[0].v[3], 600, 0, 0);
}

TEST(EstDrawing, SubstructureStoryByDistinctHeight)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::Raise(doc, {300, 300, 350}, true);
    EstViewState s;
    s.m_nSelectedItem = 2; // the second distinct height: 350, storey 3 only
    DrawList list = DrawLayer(doc, s, Layer::SubstructureStory);
    ASSERT_EQ(list.ops.size(), 1u);
    ExpectPoint(list.ops[0].v[0], 0, 0, 600);
    s.m_nSelectedItem = 1; // 300: storeys 1 and 2
    EXPECT_EQ(DrawLayer(doc, s, Layer::SubstructureStory).ops.size(), 2u);
    s.m_nSelectedItem = 3; // past the distinct heights
    EXPECT_TRUE(DrawLayer(doc, s, Layer::SubstructureStory).ops.empty());
    s.m_nSelectedItem = 0; // every slab in blue with a red outline
    list = DrawLayer(doc, s, Layer::SubstructureStory);
    ASSERT_EQ(list.ops.size(), 6u);
    EXPECT_EQ(list.ops[0].colour, (Rgb{0.3f, 0.4f, 1}));
    EXPECT_EQ(list.ops[1].prim, Prim::LineLoop);
    EXPECT_EQ(list.ops[1].colour, (Rgb{1, 0, 0}));
}

TEST(EstDrawing, SlabMeshWithoutStoreysDrawsNothing)
{
    CPradelDoc doc;
    SuperElementRecord se;
    se.firstOfHeight = 1;
    doc.m_superElements.push_back(se);
    doc.m_slabMesh.shells.resize(1);
    EstViewState s;
    EXPECT_TRUE(DrawLayer(doc, s, Layer::SlabMesh).ops.empty());
    doc.m_stories.push_back({1, 0}); // the slab at the first storey's height: drawn
    EXPECT_EQ(DrawLayer(doc, s, Layer::SlabMesh).ops.size(), 2u);
}

TEST(EstDrawing, GridAndMirrorAxesNeedBothGridArrays)
{
    CPradelDoc doc;
    EstViewState s;
    s.m_bMirrorPicked = 1;
    for (Layer layer : {Layer::Grid, Layer::MirrorAxis, Layer::MirrorCursorAxis})
        EXPECT_EQ(VertexCount(DrawLayer(doc, s, layer)), 0u) << LayerName(layer);
    s.m_gridX = {0, 300, 600};
    s.m_gridY = {0, 400};
    const DrawList grid = DrawLayer(doc, s, Layer::Grid);
    ASSERT_EQ(grid.ops.size(), 1u);
    EXPECT_TRUE(grid.ops[0].stipple);
    EXPECT_EQ(grid.ops[0].v.size(), 2u * 5u);
    ExpectPoint(grid.ops[0].v[2], 300, 0, 0);
    ExpectPoint(grid.ops[0].v[3], 300, 400, 0);
    // Without the dialog's y-axis choice the mirror axis runs along x through the mirror point.
    s.m_mirrorPoint = {300, 400, 0};
    const DrawList axis = DrawLayer(doc, s, Layer::MirrorAxis);
    ExpectPoint(axis.ops[0].v[0], 0, 400, 0);
    ExpectPoint(axis.ops[0].v[1], 600, 400, 0);
}

// A dialog stand-in that mirrors about a line parallel to y.
struct YAxisMirror : IMirrorAxisSource {
    int MirrorAxis() const override { return 1; }
};

TEST(EstDrawing, EveryRoutineDrawsItsPrimitiveColourAndSize)
{
    // Two walls of one storey with a slab, an opening in the first wall, a wall mesh, analysis
    // nodes at the ground and at the storey top, selections, a copy preview and a pointer triangle.
    CPradelDoc doc;
    fixture::TwoWalls(doc, {300}, true);
    OpeningRecord opening;
    opening.corner = {Point3f{100, 0, 50}, Point3f{100, 0, 250}, Point3f{250, 0, 250}, Point3f{250, 0, 50}};
    doc.m_unitPlanesIdx[0].openings = {opening};
    doc.m_unitPlanes[0].openings = {opening};
    doc.m_selLines = {1};
    doc.m_selPoints = {1, 2};
    SuperElementMesh mesh;
    mesh.superElementId = 4;
    mesh.corner0 = {0, 0, 0};
    mesh.corner1 = {600, 0, 300};
    ShellRecord shell;
    shell.corner = {Point3f{0, 0, 0}, Point3f{300, 0, 0}, Point3f{300, 0, 150}, Point3f{0, 0, 150}};
    mesh.shells = {shell};
    doc.m_seMeshes = {mesh};
    MeshNode ground, top;
    ground.id = 1;
    top.id = 2;
    top.x = 600;
    top.z = 300;
    doc.m_model.nodes = {ground, top};

    EstViewState s;
    s.m_labelOffset = 4;
    s.m_copyPreview = {PlanPoint{1, 50, 50, 0, {}}, PlanPoint{2, 60, 50, 0, {}}};
    s.m_basePoint = PlanPoint{1, 0, 0, 0, {}};
    s.m_cursorPoint = {300, 400, 0};
    s.m_gridX = {0, 300, 600};
    s.m_gridY = {0, 400};
    YAxisMirror mirror;
    s.m_pMirrorDlg = &mirror;
    s.m_arrow = {10, 10, 0, 0, 20, 0, 20, 20, 0};
    s.m_nPickedName = doc.m_unitPlanesIdx[1].id;
    s.m_nSelectedItem = 4;

    struct Case {
        Layer layer;
        Prim prim;
        Rgb colour;
        int size;
        bool blended;
        size_t vertices; // of the first primitive
    };
    const Case cases[] = {
        {Layer::SelectedLines, Prim::Lines, {1, 0.45f, 0}, 30, false, 2},
        {Layer::SelectedPoints, Prim::Points, {1, 0.7f, 0}, 50, false, 2},
        {Layer::CopyPreview, Prim::Points, {1, 1, 0}, 40, false, 2},
        {Layer::RubberBand, Prim::Lines, {0.7f, 0.1f, 0.1f}, 15, false, 2},
        {Layer::MirrorCursorAxis, Prim::Lines, {1, 1, 0}, 10, false, 2},
        {Layer::Openings, Prim::Quads, {1, 1, 1}, -1, false, 4},
        {Layer::Slabs, Prim::Quads, {0.3f, 0.4f, 0.12f}, 15, false, 4},
        {Layer::WallMesh, Prim::Quads, {0.3f, 0.3f, 0.3f}, 10, false, 4},
        {Layer::Arrow, Prim::Triangles, {0, 0.5f, 1}, 30, false, 3},
        {Layer::WireFrame, Prim::LineStrip, {0.2f, 0.6f, 0.8f}, 10, false, 4},
        {Layer::StoryNodes, Prim::Points, {1, 1, 0}, 20, false, 2},
        {Layer::OpeningOutlines, Prim::LineLoop, {0.3f, 0.3f, 0.6f}, -1, false, 4},
        {Layer::SuperElementFaces, Prim::Quads, {0.3f, 0.4f, 1}, -1, true, 4},
        {Layer::PickedUnitPlane, Prim::Quads, {0, 1, 0.3f}, -1, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LayerName(c.layer));
        const DrawList list = DrawLayer(doc, s, c.layer);
        ASSERT_FALSE(list.ops.empty());
        const DrawOp& op = list.ops[0];
        EXPECT_EQ(op.prim, c.prim);
        EXPECT_EQ(op.colour, c.colour);
        EXPECT_EQ(op.size, c.size);
        EXPECT_EQ(list.blended, c.blended);
        EXPECT_EQ(op.v.size(), c.vertices);
    }

    // The openings are drawn through their own corners; the opening outlines fill them blended and
    // with polygon offset, as the deformed shape does.
    EXPECT_EQ(DrawLayer(doc, s, Layer::Openings).ops[0].v,
              std::vector<Point3f>(opening.corner.begin(), opening.corner.end()));
    const DrawList outlines = DrawLayer(doc, s, Layer::OpeningOutlines);
    ASSERT_EQ(outlines.ops.size(), 2u);
    EXPECT_TRUE(outlines.ops[0].polygonOffset && outlines.ops[1].polygonOffset);
    EXPECT_EQ(outlines.ops[1].prim, Prim::Quads);
    EXPECT_TRUE(outlines.ops[1].blended);
    // The mirror cursor axis with the "y-Axis" choice: x = cursor x over the y grid.
    const DrawList cursorAxis = DrawLayer(doc, s, Layer::MirrorCursorAxis);
    ExpectPoint(cursorAxis.ops[0].v[0], 300, 0, 0);
    ExpectPoint(cursorAxis.ops[0].v[1], 300, 400, 0);
    // The pointer triangle runs second corner, tip, third corner.
    const DrawList arrow = DrawLayer(doc, s, Layer::Arrow);
    ExpectPoint(arrow.ops[0].v[0], 0, 20, 0);
    ExpectPoint(arrow.ops[0].v[1], 10, 10, 0);
    // The slab: a quad and its red closed outline.
    const DrawList slabs = DrawLayer(doc, s, Layer::Slabs);
    ASSERT_EQ(slabs.ops.size(), 2u);
    EXPECT_EQ(slabs.ops[1].prim, Prim::LineLoop);
    EXPECT_EQ(slabs.ops[1].colour, (Rgb{1, 0, 0}));
    // The wall mesh ends with the white outline (width 20) of each ground panel.
    const DrawList wallMesh = DrawLayer(doc, s, Layer::WallMesh);
    ASSERT_EQ(wallMesh.ops.size(), 2u + 2u);
    EXPECT_EQ(wallMesh.ops[1].prim, Prim::LineLoop);
    EXPECT_EQ(wallMesh.ops.back().colour, (Rgb{1, 1, 1}));
    EXPECT_EQ(wallMesh.ops.back().size, 20);
    // Storey nodes of one level, labelled one offset to the right of the node.
    s.m_storyNodeLevel = 300;
    const DrawList nodes = DrawLayer(doc, s, Layer::StoryNodes);
    ASSERT_EQ(nodes.ops.size(), 2u);
    ASSERT_EQ(nodes.ops[0].v.size(), 1u);
    EXPECT_EQ(nodes.ops[1].text, "2");
    ExpectPoint(nodes.ops[1].v[0], 604, 0, 300);
    // The chosen super element's face over the matching wall, named by the wall's id.
    const DrawList faces = DrawLayer(doc, s, Layer::SuperElementFaces);
    ASSERT_EQ(faces.ops.size(), 1u);
    EXPECT_EQ(faces.ops[0].name, doc.m_unitPlanesIdx[0].id);
    ExpectPoint(faces.ops[0].v[1], 600, 0, 0);
    ExpectPoint(faces.ops[0].v[3], 0, 0, 300);
    // Every slab in blue with a red outline, blended.
    DrawList all;
    DrawAllSlabs(doc, s, all);
    EXPECT_TRUE(all.blended);
    ASSERT_EQ(all.ops.size(), 2u);
    EXPECT_EQ(all.ops[0].colour, (Rgb{0.3f, 0.4f, 1}));
    EXPECT_EQ(all.ops[1].colour, (Rgb{1, 0, 0}));
}

TEST(EstDistinctHeights, FirstStoreyOfEachHeight)
{
    struct Case {
        std::vector<float> heights;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {{300, 300, 350}, {1, 3}},
        {{300, 350, 300}, {1, 2}},
        {{300, 350, 400, 350, 300}, {1, 2, 3}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<StoryRecord> stories;
        for (size_t k = 0; k < c.heights.size(); ++k) stories.push_back({static_cast<int>(k) + 1, c.heights[k]});
        std::vector<int> numbers;
        for (const StoryRecord& s : DistinctStoryHeights(stories)) numbers.push_back(s.number);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// One wall (0,0)-(600,0), 300 high, with one opening; corner results from a displacement field.
template <class Field>
OpeningRecord InterpolatedOpening(Field field, float height = 300, float length = 600)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {length, 0});
    fixture::Raise(doc, {height > 0 ? height : 1.0f}, false);
    if (height <= 0) { // raising refuses such a storey; a file may still hold a wall of no height
        for (PlanPoint& p : doc.m_planPoints) p.z = 0;
        for (auto* panels : {&doc.m_unitPlanes, &doc.m_unitPlanesIdx})
            for (UnitPlane& u : *panels) u.height = 0;
    }
    for (PlanPoint& p : doc.m_planPoints) {
        const Point3f d = field(p.x, p.z);
        p.result[Dof::UX] = d.x;
        p.result[Dof::UY] = d.y;
        p.result[Dof::UZ] = d.z;
        p.result[Dof::RZ] = 99; // rotations play no part
    }
    OpeningRecord o;
    o.corner = {Point3f{100, 0, 50}, Point3f{100, 0, 250}, Point3f{250, 0, 250}, Point3f{250, 0, 50}};
    doc.m_unitPlanesIdx[0].openings.push_back(o);
    doc.m_unitPlanes[0].openings.push_back(o);
    InterpolateOpeningDisplacements(doc);
    EXPECT_EQ(doc.m_unitPlanes[0].openings, doc.m_unitPlanesIdx[0].openings); // both lists kept equal
    return doc.m_unitPlanesIdx[0].openings[0];
}

TEST(EstOpeningInterpolation, ReproducesRigidAndLinearFields)
{
    // A rigid translation moves every opening vertex with the wall.
    OpeningRecord o = InterpolatedOpening([](float, float) { return Point3f{1, 2, 3}; });
    for (const Point3f& d : o.displacement) ExpectPoint(d, 1, 2, 3);

    // A storey drift growing linearly with height (a shear building's storey): u = z / 300.
    o = InterpolatedOpening([](float, float z) { return Point3f{z / 300, 0, 0}; });
    for (size_t k = 0; k < 4; ++k) ExpectPoint(o.displacement[k], o.corner[k].z / 300, 0, 0);

    // Bending of the base line: v linear along the wall; and the bilinear field x z, which the
    // bilinear interpolation reproduces exactly.
    o = InterpolatedOpening([](float x, float z) { return Point3f{0, x / 600, x * z / 180000}; });
    for (size_t k = 0; k < 4; ++k)
        ExpectPoint(o.displacement[k], 0, o.corner[k].x / 600, o.corner[k].x * o.corner[k].z / 180000);
}

TEST(EstOpeningInterpolation, ZeroHeightOrLengthGivesFiniteValues)
{
    // A wall of no height: the height ratios are 0, so the bottom corners' values are taken.
    OpeningRecord o = InterpolatedOpening([](float x, float z) { return Point3f{x / 600, z, 0}; }, 0.0f);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(std::isfinite(o.displacement[k].x));
        ExpectPoint(o.displacement[k], o.corner[k].x / 600, 0, 0);
    }
    // A wall of no length: the ratio along the wall is 0, so the start edge's values are taken.
    o = InterpolatedOpening([](float x, float z) { return Point3f{x + 5, z / 300, 0}; }, 300.0f, 0.0f);
    for (size_t k = 0; k < 4; ++k) ExpectPoint(o.displacement[k], 5, o.corner[k].z / 300, 0);
}

} // namespace

// The contour pass as plain data: band polygons that tile every face, coloured by the rank of the
// stress they carry, on a one-wall model with a linear stress field and on the solved wall building.
#include "tests/vesu/VesuFixture.h"
#include "vesu/ContourScene.h"
#include "vesu/VesuDoc.h"
#include "vint/GlPostTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using Point = std::array<double, 3>;

// Area of a planar polygon in 3-D (half the length of the summed cross products).
double Area(const std::vector<Point>& p)
{
    double s[3] = {0, 0, 0};
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        s[0] += a[1] * b[2] - a[2] * b[1];
        s[1] += a[2] * b[0] - a[0] * b[2];
        s[2] += a[0] * b[1] - a[1] * b[0];
    }
    return 0.5 * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

Point Centroid(const std::vector<Point>& p)
{
    Point c{0, 0, 0};
    for (const Point& q : p)
        for (int k = 0; k < 3; ++k) c[k] += q[k] / static_cast<double>(p.size());
    return c;
}

// One wall in the plane y = 0: 3 x 2 shells of 100 cm, x stress 0.01 x + 0.02 z - 1 at every node,
// y stress 5 everywhere.
double Field(const Point& p) { return 0.01 * p[0] + 0.02 * p[2] - 1.0; }

struct OneWall {
    CDBase db;
    CAttrCtrl attr{db};
    CDataCtrl data{db, attr};
    OneWall()
    {
        for (int j = 0; j <= 2; ++j)
            for (int i = 0; i <= 3; ++i) data.AddNode(j * 4 + i + 1, 100.0 * i, 0.0, 100.0 * j);
        int id = 0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
                const int n = j * 4 + i + 1;
                db.m_shells.AddData(++id, n, n + 1, n + 5, n + 4);
            }
        data.CheckInitData();
        for (CObjNode& n : db.m_nodes.m_items) n.SetStr(Field({n.m_x, n.m_y, n.m_z}), 5.0, 0.0);
        db.m_nodes.SetMaxStrVal(Field({300, 0, 200}), 5, 0);
        db.m_nodes.SetMinStrVal(Field({0, 0, 0}), 5, 0);
    }
};

} // namespace

TEST(ContourScene, BandsTileEveryFaceAndFollowTheStressRanks)
{
    OneWall w;
    const ContourScene scene = BuildContourScene(w.db, w.attr, 1, false);
    ASSERT_TRUE(scene.drawn);
    EXPECT_EQ(scene.outlines.size(), 6u);
    EXPECT_FALSE(scene.missingStress);
    const CGlContourEngine engine(scene.minValue, scene.maxValue);
    std::map<int, double> faceArea; // by face: 3 * row + column
    for (const ContourPolygon& p : scene.polygons) {
        ASSERT_GE(p.points.size(), 3u);
        ASSERT_LE(p.points.size(), 5u);
        const Point c = Centroid(p.points);
        faceArea[3 * static_cast<int>(c[2] / 100) + static_cast<int>(c[0] / 100)] += Area(p.points);
        // The field is linear, so the value at every vertex is the field there; the polygon lies in the
        // band of its rank, its first vertex is its highest, and its colour is that rank's.
        const double lo = p.rank > 0 ? engine.m_knots[p.rank - 1] : -INFINITY;
        const double hi = engine.m_knots[p.rank];
        for (const Point& q : p.points) {
            EXPECT_GE(Field(q), lo - 1e-9);
            EXPECT_LE(Field(q), hi + 1e-9);
            EXPECT_LE(Field(q), p.value + 1e-9);
            EXPECT_NEAR(q[1], 0.0, 1e-12);
        }
        EXPECT_NEAR(Field(p.points[0]), p.value, 1e-9);
        const CGlRGB want = engine.GetRankColor(p.rank);
        EXPECT_EQ(p.colour.r, want.r);
        EXPECT_EQ(p.colour.g, want.g);
        EXPECT_EQ(p.colour.b, want.b);
        EXPECT_NEAR(std::abs(p.normal[1]), 1.0, 1e-12);
    }
    ASSERT_EQ(faceArea.size(), 6u);
    for (const auto& [face, area] : faceArea) EXPECT_NEAR(area, 100.0 * 100.0, 1e-6) << "face " << face;

    // A constant field: one band per triangle, four triangles per face, all of the top colour.
    const ContourScene flat = BuildContourScene(w.db, w.attr, 2, false);
    ASSERT_TRUE(flat.drawn);
    EXPECT_EQ(flat.polygons.size(), 6u * 4u);
    // Without any stress there is no range and nothing to draw.
    OneWall empty;
    empty.db.m_nodes.ResetStrVal();
    EXPECT_FALSE(BuildContourScene(empty.db, empty.attr, 1, false).drawn);
}

TEST(ContourScene, SuperElementShellsOfTheWallBuilding)
{
    vesutest::SolvedWallBuilding building;
    ASSERT_TRUE(building.Open());
    const CVesuDoc& doc = building.doc;
    const results::Run& run = building.run;
    const ContourScene scene = BuildContourScene(*doc.GetDBase(), *doc.GetAttrCtrl(), 1, doc.m_bSupEleStrLoaded);
    ASSERT_TRUE(scene.drawn);
    EXPECT_FALSE(scene.missingStress);
    EXPECT_TRUE(scene.warnings.empty());
    // Two storeys of four walls (16, 16, 18 and 18 shells) and a slab of 36 shells.
    const size_t faces = 2 * (16 + 16 + 18 + 18) + 2 * 36;
    ASSERT_EQ(scene.outlines.size(), faces);
    double area = 0;
    for (const ContourPolygon& p : scene.polygons) area += Area(p.points);
    EXPECT_NEAR(area, 1e4 * static_cast<double>(faces), 1e-3);
    // Every face lies inside the building's box; slabs at the two floor heights.
    int slabFaces = 0;
    for (const auto& o : scene.outlines) {
        for (const Point& q : o) {
            EXPECT_GE(q[0], 0.0);
            EXPECT_LE(q[0], 600.0);
            EXPECT_GE(q[1], 0.0);
            EXPECT_LE(q[1], 600.0);
        }
        if (o[0][2] == o[1][2] && o[0][2] == o[2][2] && o[0][2] == o[3][2]) {
            EXPECT_TRUE(o[0][2] == 300.0 || o[0][2] == 600.0) << o[0][2];
            ++slabFaces;
        }
    }
    EXPECT_EQ(slabFaces, 2 * 36);
    // The y stress has no super-element pass.
    EXPECT_TRUE(BuildContourScene(*doc.GetDBase(), *doc.GetAttrCtrl(), 2, true).polygons.empty());

    // Without its stress table the same pass skips every placed face and says so once.
    CVesuDoc bare;
    ASSERT_TRUE(bare.OnOpenDocument((run.dir / "Kelo_Input").string()));
    bare.GetDBase()->m_nodes.SetMaxStrVal(1, 1, 1);
    bare.GetDBase()->m_nodes.SetMinStrVal(0, 0, 0);
    const ContourScene none = BuildContourScene(*bare.GetDBase(), *bare.GetAttrCtrl(), 1, false);
    EXPECT_TRUE(none.missingStress);
    EXPECT_TRUE(none.polygons.empty());
}

TEST(ContourScene, PlacementsWithOneNodeAreSkippedWithAWarning)
{
    CDBase db;
    CAttrCtrl attr(db);
    CDataCtrl data(db, attr);
    data.AddNode(1, 0, 0, 0);
    data.AddSubAssInfo(1, 1, {1});
    data.AddSubStr(1, {DT_Node(1, 0, 0, 0)}, {1}, {1}, {1}, {}, {}, {}, {1});
    CObjSupEle e;
    e.m_nId = 1;
    for (int i = 0; i < 4; ++i) e.AddNode(DT_Node(i + 1, 100.0 * (i % 2), 0, 100.0 * (i / 2)));
    e.AddShell(DT_Shell(1, 1, 2, 4, 3));
    data.AddSupEle(e);
    data.CheckInitData();
    db.m_nodes.SetMaxStrVal(1, 1, 1);
    db.m_nodes.SetMinStrVal(0, 0, 0);
    const ContourScene scene = BuildContourScene(db, attr, 1, false);
    EXPECT_TRUE(scene.outlines.empty());
    ASSERT_EQ(scene.warnings.size(), 1u);
    EXPECT_EQ(scene.warnings[0], "placement 1, super-element placement 1: fewer than two nodes; not drawn");
}

// A wall whose super element runs along +x, placed from substructure node (600, 0, 0) towards
// (0, 0, 0): its stresses are stored along the super element's own axis, and it is drawn mirrored
// back between the two placement nodes. A horizontal face is drawn over the first placement.
TEST(ContourScene, WallsPlacedAgainstTheirAxesAreMirroredIntoPlace)
{
    CDBase db;
    CAttrCtrl attr(db);
    CDataCtrl data(db, attr);
    data.AddNode(1, 0, 0, 0);
    data.AddNode(2, 1000, 0, 0);
    data.AddSubAssInfo(1, 1, {1});
    data.AddSubAssInfo(2, 1, {2});
    data.AddSubStr(1, {DT_Node(1, 0, 0, 0), DT_Node(2, 600, 0, 0), DT_Node(3, 600, 0, 300)}, {1, 2}, {2, 2},
                   {2, 1, 2, 3}, {}, {}, {}, {1, 2});
    CObjSupEle wall;
    wall.m_nId = 1;
    for (int i = 0; i < 4; ++i) wall.AddNode(DT_Node(i + 1, 600.0 * (i % 2), 0, 300.0 * (i / 2)));
    wall.AddShell(DT_Shell(1, 1, 2, 4, 3));
    data.AddSupEle(wall);
    CObjSupEle slab;
    slab.m_nId = 2;
    for (int i = 0; i < 4; ++i) slab.AddNode(DT_Node(i + 1, 100.0 * (i % 2), 100.0 * (i / 2), 0));
    slab.AddShell(DT_Shell(1, 1, 2, 4, 3));
    data.AddSupEle(slab);
    data.CheckInitData();
    const double one[3] = {1, 1, 1};
    for (double ax : {0.0, 1000.0}) {
        for (int i = 0; i < 4; ++i) db.m_seStr.Add(ax + 600 + 600.0 * (i % 2), 0, 300.0 * (i / 2), one);
        for (int i = 0; i < 4; ++i) db.m_seStr.Add(ax + 600 + 100.0 * (i % 2), 100.0 * (i / 2), 0, one);
    }
    db.m_nodes.SetMaxStrVal(2, 0, 0);
    db.m_nodes.SetMinStrVal(0, 0, 0);
    const ContourScene scene = BuildContourScene(db, attr, 1, true);
    EXPECT_FALSE(scene.missingStress);
    ASSERT_EQ(scene.outlines.size(), 4u);
    const double wallFrom[2] = {0, 1000};
    const double cornerX[4] = {0, 1, 1, 0}; // corners 1 2 4 3 of the faces, in units of the face width
    for (int t = 0; t < 2; ++t) {
        const auto& w = scene.outlines[static_cast<size_t>(2 * t)];
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(w[static_cast<size_t>(i)][0], wallFrom[t] + 600.0 - 600.0 * cornerX[i]);
        // The slab of both placements lies over the first one's plan position.
        const auto& s = scene.outlines[static_cast<size_t>(2 * t + 1)];
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(s[static_cast<size_t>(i)][0], 600.0 + 100.0 * cornerX[i]);
    }
}

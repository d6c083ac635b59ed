// Node selection: the quicksort and the rectangle query against brute force, the selection through a
// camera, the mouse modes, and "node-disp.txt" (its bytes, its failures, and the solver's
// displacements of the worked wall building).
#include "platform/Messages.h"
#include "tests/formats/StampedResults.h"
#include "tests/kelo/WorkDir.h"
#include "tests/kelo/engine/result_files.h"
#include "vesu/Selection.h"
#include "vesu/VesuDoc.h"
#include "vesu/VesuMouse.h"
#include "vint/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>

namespace {

std::vector<VintPoint> RandomPoints(int n, int range, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> d(0, range);
    std::vector<VintPoint> p(static_cast<std::size_t>(n));
    for (auto& q : p) q = {d(gen), d(gen)};
    return p;
}

// A node group on a 10 x 10 grid in the x-z plane (a wall seen from the front), 100 cm apart.
struct Grid {
    Grid()
    {
        CDataCtrl& data = *doc.GetDataCtrl();
        for (int k = 0; k < 10; ++k)
            for (int i = 0; i < 10; ++i) data.AddNode(k * 10 + i + 1, i * 100.0, 0.0, k * 100.0);
        data.CheckInitData();
        camera.m_pNodeGroup = &doc.GetDBase()->m_nodes;
        camera.SetClientRect(VintRect{0, 0, 400, 400});
        camera.SetWindowSize(400, 400);
        camera.ViewXZPlane();
        camera.ZoomAll();
    }
    VintPoint Project(int id)
    {
        const CObjNode* n = doc.GetDBase()->m_nodes.FindById(id);
        VintPoint p;
        camera.ReadyRCToDC();
        camera.RCToDC(DT_Point3D(n->m_x, n->m_y, n->m_z), p);
        camera.EndRCToDC();
        return p;
    }
    CVesuDoc doc;
    CCamera camera;
};

std::vector<int> Ids(const CNodeSelection& s)
{
    std::vector<int> ids;
    for (const CObjNode* n : s.Nodes()) ids.push_back(n->m_nId);
    return ids;
}

} // namespace

TEST(NodeSelection, QuicksortOrdersEveryKindOfInput)
{
    struct Case {
        const char* name;
        std::vector<VintPoint> points;
    };
    std::vector<VintPoint> sorted, reversed, equal(50, VintPoint{7, 7});
    for (int i = 0; i < 60; ++i) sorted.push_back({i, 60 - i});
    reversed.assign(sorted.rbegin(), sorted.rend());
    const Case cases[] = {
        {"empty", {}},
        {"one", {{5, 5}}},
        {"two reversed", {{9, 1}, {1, 9}}},
        {"sorted", sorted},
        {"reversed", reversed},
        {"all equal", equal},
        {"many duplicates", RandomPoints(500, 5, 1)},
        {"random", RandomPoints(2000, 100000, 2)},
    };
    for (const Case& c : cases)
        for (int axis = 0; axis < 2; ++axis) {
            std::vector<int> idx(c.points.size());
            for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
            SortIndicesByAxis(c.points, idx, axis);
            std::vector<int> perm = idx;
            std::sort(perm.begin(), perm.end());
            for (std::size_t i = 0; i < perm.size(); ++i) ASSERT_EQ(perm[i], static_cast<int>(i)) << c.name;
            auto key = [&](int i) {
                return axis == 0 ? c.points[static_cast<std::size_t>(i)].x : c.points[static_cast<std::size_t>(i)].y;
            };
            for (std::size_t i = 1; i < idx.size(); ++i)
                ASSERT_LE(key(idx[i - 1]), key(idx[i])) << c.name << " axis " << axis << " at " << i;
        }
}

TEST(NodeSelection, RectangleQueryFindsWhatBruteForceFinds)
{
    const std::vector<VintPoint> points = RandomPoints(3000, 300, 3);
    struct Rect {
        const char* name;
        int xmin, ymin, xmax, ymax;
    };
    const Rect rects[] = {
        {"narrow", 100, 0, 110, 300}, {"flat", 0, 100, 300, 104},      {"square", 50, 60, 150, 160},
        {"a pixel", 37, 42, 37, 42},  {"outside", 400, 400, 500, 500}, {"everything", -10, -10, 310, 310},
    };
    for (const Rect& r : rects) {
        std::vector<int> got;
        QueryPointsInRect(points, r.xmin, r.ymin, r.xmax, r.ymax, got);
        std::set<int> want;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (r.xmin <= points[i].x && points[i].x <= r.xmax && r.ymin <= points[i].y && points[i].y <= r.ymax)
                want.insert(static_cast<int>(i));
        EXPECT_EQ(std::set<int>(got.begin(), got.end()), want) << r.name;
        EXPECT_EQ(got.size(), want.size()) << r.name << ": an index twice";
        // In the order of the searched axis: x for a rectangle narrower than high.
        const bool byX = r.xmax - r.xmin < r.ymax - r.ymin;
        for (std::size_t i = 1; i < got.size(); ++i) {
            const VintPoint &a = points[static_cast<std::size_t>(got[i - 1])],
                            &b = points[static_cast<std::size_t>(got[i])];
            EXPECT_LE(byX ? a.x : a.y, byX ? b.x : b.y) << r.name;
        }
    }
    std::vector<int> none{1, 2};
    QueryPointsInRect({}, 0, 0, 10, 10, none);
    EXPECT_TRUE(none.empty());
}

TEST(NodeSelection, RectanglesThroughTheCamera)
{
    Grid g;
    CNodeSelection& sel = g.doc.m_nodeSelection;
    // The bottom row's boundary: a rectangle whose edge is the pixel row of nodes 1..10 and whose
    // sides are the pixel columns of nodes 3 and 5 takes nodes 3, 4, 5 and nothing above.
    const VintPoint p3 = g.Project(3), p5 = g.Project(5), p13 = g.Project(13);
    ASSERT_LT(p13.y, p3.y); // higher nodes lie higher on the screen
    EXPECT_EQ(sel.SelectNodesInRect(g.camera, g.doc.GetDBase()->m_nodes, p5.x, p3.y, p3.x, p3.y + 30), 3);
    EXPECT_EQ(Ids(sel), (std::vector<int>{3, 4, 5}));
    // The same area again adds nothing; a larger one adds only the new nodes, in query order.
    EXPECT_EQ(sel.SelectNodesInRect(g.camera, g.doc.GetDBase()->m_nodes, p3.x, p3.y, p5.x, p3.y), 0);
    EXPECT_EQ(sel.SelectNodesInRect(g.camera, g.doc.GetDBase()->m_nodes, p3.x, p13.y, p5.x, p3.y), 3);
    EXPECT_EQ(Ids(sel), (std::vector<int>{3, 4, 5, 13, 14, 15}));
    // A click selects exactly the node on the clicked pixel; empty space selects nothing.
    const VintPoint p77 = g.Project(77);
    EXPECT_EQ(sel.SelectNodesInRect(g.camera, g.doc.GetDBase()->m_nodes, p77.x, p77.y, p77.x, p77.y), 1);
    EXPECT_EQ(sel.SelectNodesInRect(g.camera, g.doc.GetDBase()->m_nodes, p77.x + 3, p77.y + 3, p77.x + 6, p77.y + 6),
              0);
    EXPECT_EQ(Ids(sel).back(), 77);
    EXPECT_EQ(sel.GetSize(), 7);
    sel.RemoveAll();
    EXPECT_EQ(sel.GetSize(), 0);
}

TEST(NodeSelection, MouseModes)
{
    // Rotation: 0.2 degrees per pixel, only with the left button alone.
    {
        Grid g;
        VesuMouseState s;
        s.m_nMouseMode = kModeRotate;
        const double z0 = g.camera.m_dZRot, x0 = g.camera.m_dXRot;
        OnLButtonDown(s, {100, 100});
        EXPECT_FALSE(OnMouseMove(s, g.camera, {110, 95}, false).redraw) << "Shift or Ctrl held";
        EXPECT_EQ(g.camera.m_dZRot, z0);
        EXPECT_TRUE(OnMouseMove(s, g.camera, {110, 95}, true).redraw);
        EXPECT_DOUBLE_EQ(g.camera.m_dZRot, z0 + 2.0);
        EXPECT_DOUBLE_EQ(g.camera.m_dXRot, x0 - 1.0);
    }
    // A zoom window gives the same camera whichever corner the drag starts from; a drag with a
    // modifier does not move the band, and the release closes the band.
    const VintPoint a{120, 140}, b{260, 230};
    const VintPoint corners[4][2] = {{a, b}, {b, a}, {{a.x, b.y}, {b.x, a.y}}, {{b.x, a.y}, {a.x, b.y}}};
    CCamera first;
    const double fitWidth = Grid().camera.m_dClipRect[2] - Grid().camera.m_dClipRect[0];
    for (int c = 0; c < 4; ++c) {
        Grid g;
        VesuMouseState s;
        s.m_nMouseMode = kModeZoomWindow;
        OnLButtonDown(s, corners[c][0]);
        EXPECT_TRUE(s.m_bBandShown);
        EXPECT_FALSE(OnMouseMove(s, g.camera, {0, 0}, false).band);
        EXPECT_TRUE(OnMouseMove(s, g.camera, corners[c][1], true).band);
        EXPECT_EQ(s.m_BandEnd, corners[c][1]);
        EXPECT_TRUE(OnLButtonUp(s, g.camera, g.doc.m_nodeSelection, &g.doc.GetDBase()->m_nodes, corners[c][1]).redraw);
        EXPECT_FALSE(s.m_bBandShown);
        if (c == 0) {
            first = g.camera;
            EXPECT_LT(g.camera.m_dClipRect[2] - g.camera.m_dClipRect[0], fitWidth / 2);
            continue;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(g.camera.m_dClipRect[k], first.m_dClipRect[k]) << "corner order " << c;
        EXPECT_DOUBLE_EQ(g.camera.m_dTransX, first.m_dTransX) << "corner order " << c;
        EXPECT_DOUBLE_EQ(g.camera.m_dTransY, first.m_dTransY) << "corner order " << c;
    }
    // Rectangle selection on release; a release without a press does nothing.
    Grid g;
    VesuMouseState s;
    s.m_nMouseMode = kModeRectSelect;
    EXPECT_FALSE(OnLButtonUp(s, g.camera, g.doc.m_nodeSelection, &g.doc.GetDBase()->m_nodes, {0, 0}).redraw);
    OnLButtonDown(s, {0, 0});
    OnMouseMove(s, g.camera, {399, 399}, true);
    OnLButtonUp(s, g.camera, g.doc.m_nodeSelection, &g.doc.GetDBase()->m_nodes, {399, 399});
    EXPECT_EQ(g.doc.m_nodeSelection.GetSize(), 100);
    EXPECT_EQ(BandColor(kModeZoomWindow), 0x00FF00u);
    EXPECT_EQ(BandColor(kModeRectSelect), 0xFFFF00u);
}

TEST(NodeDispFile, LineFormat)
{
    // " %d   %20.5f   %20.5f   %20.5f \n", worked by hand: a negative zero keeps its sign, a
    // large value widens its field, rounding is to five places.
    const std::string got =
        FormatNodeDisplacements({{7, 0.5, -0.0, -1.234565e-3}, {12345, 12345678901234.5, 1e-9, -2.0}});
    const std::string want = " 7                0.50000               -0.00000               -0.00123 \n"
                             " 12345   12345678901234.50000                0.00000               -2.00000 \n";
    EXPECT_EQ(got, want);
    // The same as the C library's printf of that format in the "C" locale, whatever the locale is.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(FormatNodeDisplacements({{1, 2.5, -3.25, 0.125}}),
                  " 1                2.50000               -3.25000                0.12500 \n");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    char buf[200];
    std::snprintf(buf, sizeof buf, " %d   %20.5lf   %20.5lf   %20.5lf \n", 3, 1e-6, -987.654321, 42.0);
    EXPECT_EQ(FormatNodeDisplacements({{3, 1e-6, -987.654321, 42.0}}), buf);
}

class NodeDispWrite : public kelotest::WorkDirTest {};

TEST_F(NodeDispWrite, FailuresAreReportedAndWriteNothing)
{
    Grid g;
    resulttest::WriteStampedInput("Kelo_Input");
    g.doc.m_nodeSelection.SetInputStamp(formats::StampOf(kelotest::ReadAll("Kelo_Input")));
    platform::ScriptedMessages msgs;
    // An empty selection writes an empty file, results or not.
    EXPECT_TRUE(g.doc.m_nodeSelection.WriteSelectedNodeDisplacements(*g.doc.GetDBase(), "", msgs));
    EXPECT_TRUE(std::filesystem::exists(kNodeDispFile));
    EXPECT_EQ(std::filesystem::file_size(kNodeDispFile), 0u);
    EXPECT_TRUE(msgs.All().empty());
    // No displacement results: said with the file and the reason, and the earlier file is left alone.
    g.doc.m_nodeSelection.Add(g.doc.GetDBase()->m_nodes.GetDataByIdx(0));
    g.doc.m_nodeSelection.Add(g.doc.GetDBase()->m_nodes.GetDataByIdx(4));
    const std::string head = "  하중조건 : 1\n  ----------\n";
    struct Refusal {
        const char* name;
        const char* dsp; // null: no ".dsp" at all
        const char* reason;
    } refusals[] = {
        {"missing", nullptr, "Kelo_Input.dsp: cannot be opened"},
        {"no load case (an eigenvalue run's empty file)", "", "Kelo_Input.dsp: no first load case"},
        {"no load case, only text", "nothing here\n", "Kelo_Input.dsp: no first load case"},
        {"unreadable row", "  하중조건 : 1\n  ----------\n   1  0 0 x 0 0 0\n", "Kelo_Input.dsp:3: UZ \"x\""},
        {"a case cut short", "  하중조건 : 1\n  ----------\n   1  0 0 0 0 0 0\n",
         "Kelo_Input.dsp:3: load case 1 ends without its closing '=' line, after 1 of 100 rows"},
    };
    for (const Refusal& r : refusals) {
        platform::ScriptedMessages m;
        kelotest::WriteFile(kNodeDispFile, "earlier\n");
        std::filesystem::remove("Kelo_Input.dsp");
        if (r.dsp) kelotest::WriteFile("Kelo_Input.dsp", r.dsp);
        EXPECT_FALSE(g.doc.m_nodeSelection.WriteSelectedNodeDisplacements(*g.doc.GetDBase(), "Kelo_Input", m))
            << r.name;
        ASSERT_EQ(m.All().size(), 1u) << r.name;
        EXPECT_TRUE(m.Contains(kNoDisplacementResults)) << r.name;
        EXPECT_NE(m.All()[0].text.find(r.reason), std::string::npos) << r.name << ": " << m.All()[0].text;
        EXPECT_EQ(kelotest::ReadAll(kNodeDispFile), "earlier\n") << r.name;
    }
    // A first load case that moves nothing is a result: its zeros are written.
    std::string zeros = head;
    for (int id = 1; id <= 100; ++id) zeros += "   " + std::to_string(id) + "  0.0 0.0 0.0 0.0 0.0 0.0\n";
    kelotest::WriteFile("Kelo_Input.dsp",
                        zeros + "  ====\n  하중조건 : 2\n  ----------\n   1  1.0 1.0 1.0 0 0 0\n  ====\n");
    EXPECT_TRUE(g.doc.m_nodeSelection.WriteSelectedNodeDisplacements(*g.doc.GetDBase(), "Kelo_Input", msgs));
    EXPECT_TRUE(msgs.All().empty());
    EXPECT_EQ(kelotest::ReadAll(kNodeDispFile), FormatNodeDisplacements({{1, 0, 0, 0}, {5, 0, 0, 0}}));
    // The same rows are no results of another input.
    kelotest::WriteFile(kNodeDispFile, "earlier\n");
    g.doc.m_nodeSelection.SetInputStamp(formats::StampOf("another input\n"));
    platform::ScriptedMessages other;
    EXPECT_FALSE(g.doc.m_nodeSelection.WriteSelectedNodeDisplacements(*g.doc.GetDBase(), "Kelo_Input", other));
    EXPECT_TRUE(other.Contains("Kelo_Input.dsp: these results were not computed from the input as it is now"));
    EXPECT_TRUE(other.Contains("run the analysis first"));
    EXPECT_EQ(kelotest::ReadAll(kNodeDispFile), "earlier\n");
    // A file that cannot be created.
    platform::ScriptedMessages msgs2;
    CNodeSelection empty;
    EXPECT_FALSE(empty.WriteSelectedNodeDisplacements(*g.doc.GetDBase(), "", msgs2, "no-such-dir/node-disp.txt"));
    EXPECT_TRUE(msgs2.Contains(kCannotCreateNodeDisp));
}

// The worked wall building through the solver with no load in its first load case: the solver's
// zeros (a structure that nothing loads stays at rest) are written for every node, and the loaded
// second case does not leak in.
TEST(NodeDispSolver, AnUnloadedFirstCaseWritesItsZeros)
{
    std::string input = kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input");
    for (const char* row : {" 13\t1\t10\t0\t0\t0\t0\t0\t\n", " 14\t1\t20\t0\t0\t0\t0\t0\t\n"}) {
        const std::size_t at = input.find(row);
        ASSERT_NE(at, std::string::npos) << row;
        input.erase(at, std::string(row).size());
    }
    input.insert(input.find("[ END OF NODE LOAD ]"), " 13\t1\t0\t0\t0\t0\t0\t0\t\n");
    results::Run run(input);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.cases.size(), 2u);
    CVesuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((run.dir / "Kelo_Input").string())) << doc.LastError();
    const int n = doc.GetDBase()->m_nodes.GetListSize();
    for (int i = 0; i < n; ++i) doc.m_nodeSelection.Add(doc.GetDBase()->m_nodes.GetDataByIdx(i));
    platform::ScriptedMessages msgs;
    const std::string out = (run.dir / kNodeDispFile).string();
    ASSERT_TRUE(doc.m_nodeSelection.WriteSelectedNodeDisplacements(*doc.GetDBase(), doc.m_basePath, msgs, out))
        << ::testing::PrintToString(msgs.Texts());
    const auto lines = kelotest::Lines(out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n));
    for (const std::string& line : lines) {
        int id = 0;
        double d[3];
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %lf %lf %lf", &id, &d[0], &d[1], &d[2]), 4) << line;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(d[k], 0.0) << line;
    }
    // The second case did move the building.
    EXPECT_GT(std::abs(run.cases[1].Node(14).v[1]), 1e-4);
}

// The worked wall building through the solver: every node selected with one rectangle over the
// fitted view, and the file holds the solver's first-case translations of each, unscaled, even after
// the drawing loaded its displacements at another scale.
TEST(NodeDispSolver, WallBuildingDisplacementsAreTheSolversRows)
{
    results::Run run(kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input"));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_FALSE(run.cases.empty());
    CVesuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((run.dir / "Kelo_Input").string())) << doc.LastError();
    ASSERT_TRUE(doc.LoadDisplacements(250.0)) << doc.LastError();
    CCamera camera;
    camera.m_pNodeGroup = &doc.GetDBase()->m_nodes;
    camera.SetClientRect(VintRect{0, 0, 600, 500});
    camera.SetWindowSize(600, 500);
    camera.ViewXYZVolumne();
    camera.ZoomAll();
    CNodeSelection& sel = doc.m_nodeSelection;
    sel.SelectNodesInRect(camera, doc.GetDBase()->m_nodes, 599, 499, 0, 0);
    const int n = doc.GetDBase()->m_nodes.GetListSize();
    ASSERT_EQ(sel.GetSize(), n);
    platform::ScriptedMessages msgs;
    const std::string out = (run.dir / kNodeDispFile).string();
    ASSERT_TRUE(sel.WriteSelectedNodeDisplacements(*doc.GetDBase(), doc.m_basePath, msgs, out));
    EXPECT_TRUE(msgs.All().empty());
    const auto lines = kelotest::Lines(out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n));
    std::set<int> seen;
    double largest = 0;
    for (const std::string& line : lines) {
        int id = 0;
        double d[3];
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %lf %lf %lf", &id, &d[0], &d[1], &d[2]), 4) << line;
        EXPECT_TRUE(seen.insert(id).second) << "node " << id << " twice";
        const results::Row& r = run.cases[0].Node(id);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(d[k], r.v[k], 6e-6) << "node " << id << " component " << k;
            largest = std::max(largest, std::abs(r.v[k]));
        }
    }
    EXPECT_GT(largest, 1e-4); // the building moved: the comparison means something
}

// Quarn's result loaders on small hand-made models and result texts laid out as the solver writes them.
#include "quarn/DataCtrl.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Declaration order matters here: attr takes db by reference and data takes both, so db has to be
// built first. The three wrappers pass fixed file names, which come back as the prefix of the
// expected messages, such as "m.str:5:".
struct Model {
    CDBase db;
    CAttrCtrl attr{db};
    CDataCtrl data{db, attr};
    QuarnLoad Str(const std::string& text)
    {
        std::istringstream in(text);
        // The expected shell count is the list's size at the time of the call, so the shells must
        // be added before Str runs. After TwoShells it is 2.
        return data.UpdateNodeStr(in, "m.str", static_cast<std::size_t>(db.m_shells.GetListSize()));
    }
    QuarnLoad Etr(const std::string& text)
    {
        std::istringstream in(text);
        return data.UpdateSupEleStr(in, "m.etr");
    }
    QuarnLoad Dsp(const std::string& text, double scale)
    {
        std::istringstream in(text);
        return data.UpdateNodeDisp(in, "m.dsp", scale);
    }
};

// Two shells side by side sharing nodes 2 and 5: 1 2 5 4 and 2 3 6 5.
void TwoShells(Model& m)
{
    // Integer arithmetic lays the nodes out in rows of three: node 5 has i = 4, so 4 % 3 = 1 and 4
    // / 3 = 1 put it at (100, 0, 100).
    for (int i = 0; i < 6; ++i) m.data.AddNode(i + 1, 100.0 * (i % 3), 0.0, 100.0 * (i / 3));
    m.db.m_shells.AddData(1, 1, 2, 5, 4);
    m.db.m_shells.AddData(2, 2, 3, 6, 5);
    m.data.CheckInitData();
}

const char* const kStrHead = "  하중조건 : 1                              단위 : CM,TON\n\n"
                             "  요소번호  절점   X-STRESS     Y-STRESS    XY-STRESS \n"
                             "  --------------------------------------------------------\n";

std::string Shell(int pos, const int nodes[4], const double v[4][3])
{
    char buf[200];
    std::string s;
    for (int c = 0; c < 4; ++c) {
        // Only the first corner row carries the shell number, so it has five values where the
        // other three have four.
        if (c == 0) std::snprintf(buf, sizeof buf, "   %3d     %3d", pos, nodes[0]);
        else std::snprintf(buf, sizeof buf, "           %3d", nodes[c]);
        s += buf;
        for (int r = 0; r < 3; ++r) {
            std::snprintf(buf, sizeof buf, " %12.4e", v[c][r]);
            s += buf;
        }
        s += "\n";
    }
    // 999.9 is far above the corner values used in these tests, so an inner row taken for a corner
    // would show up in the means or the maxima.
    for (const char* inner : {"#2 ", "#4 ", "#5 ", "#6 ", "#8 "})
        s += std::string("           ") + inner + "  9.9990e+02  9.9990e+02  9.9990e+02\n";
    return s + "\n";
}

} // namespace

TEST(ResultLoaders, NodeStressesAreTheMeanOfTheShellsThatShareTheNode)
{
    Model m;
    TwoShells(m);
    const int a[4] = {1, 2, 5, 4}, b[4] = {2, 3, 6, 5};
    const double va[4][3] = {{1, 10, 0}, {2, 20, 0}, {3, 30, 0}, {4, 40, 0}};
    const double vb[4][3] = {{6, -20, 1}, {5, 50, 0}, {-7, 60, 0}, {5, 70, 0}};
    // The inner-point rows (999) are no node values; the second case must not be read.
    const std::string text = std::string(kStrHead) + Shell(1, a, va) + Shell(2, b, vb) + kStrHead + Shell(1, a, vb);
    ASSERT_TRUE(m.Str(text).ok);
    const CVintNode& n = m.db.m_nodes;
    // Element i is node i + 1. Node 5 is the third corner of shell 1 and the fourth of shell 2,
    // which gives (3 + 5) / 2 = 4 in x and (30 + 70) / 2 = 50 in y.
    const double expectX[6] = {1, (2 + 6) / 2.0, 5, 4, (3 + 5) / 2.0, -7};
    const double expectY[6] = {10, 0, 50, 40, 50, 60};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(n.GetDataByIdx(i)->m_hasStress);
        EXPECT_DOUBLE_EQ(n.GetDataByIdx(i)->m_sigX, expectX[i]) << "node " << i + 1;
        EXPECT_DOUBLE_EQ(n.GetDataByIdx(i)->m_sigY, expectY[i]) << "node " << i + 1;
    }
    // Index 1 is node 2, with 0 from shell 1 and 1 from shell 2 in the third stress column.
    EXPECT_DOUBLE_EQ(n.GetDataByIdx(1)->m_sigZ, 0.5);
    // The extremes are the file's corner values.
    EXPECT_DOUBLE_EQ(n.m_maxStr[0], 6);
    EXPECT_DOUBLE_EQ(n.m_minStr[0], -7);
    // 70 is shell 2's value at node 5, where the mean is only 50, so extremes taken from the
    // averaged nodes would fail here.
    EXPECT_DOUBLE_EQ(n.m_maxStr[1], 70);
    EXPECT_DOUBLE_EQ(n.m_minStr[1], -20);
    EXPECT_DOUBLE_EQ(n.m_maxStr[2], 1);
    EXPECT_DOUBLE_EQ(n.m_minStr[2], 0);
}

TEST(ResultLoaders, MalformedResultFilesAreRefusedAndChangeNothing)
{
    Model m;
    TwoShells(m);
    const int a[4] = {1, 2, 5, 4}, b[4] = {2, 3, 6, 5};
    const double va[4][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const std::string one = Shell(1, a, va);
    // This good load gives every node a stress of 1, the state that the refused files below must
    // leave in place.
    ASSERT_TRUE(m.Str(std::string(kStrHead) + one + Shell(2, b, va)).ok);
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string head = kStrHead;
    std::string cutInRow = head + one + Shell(2, b, va);
    cutInRow.resize(cutInRow.size() - 10);
    const std::vector<Case> cases = {
        {head + "     1       1   1.0e+00   x   0.0\n", "m.str:5: y stress \"x\" is not a finite number"},
        {head + "     1       1   1.0e+00\n",
         "m.str:5: a shell's first stress row holds the shell number, a node id and three stresses, found 3 values"},
        {head + "     1       1   1.0e+00 nan 0\n", "m.str:5: y stress \"nan\" is not a finite number"},
        {head + "     1       1   1.0e+00 1e39 0\n",
         "m.str:5: y stress \"1e39\" is beyond the range of a result value"},
        {head + "     2       1   1 1 1\n", "m.str:5: shell 2 where shell 1 comes next"},
        {head + "           #2   1 2 3\n",
         "m.str:5: a shell's first stress row holds the shell number, a node id and three stresses, found 4 values"},
        {head + one.substr(0, one.find("#2")) + "  9 1 2 3\n",
         "m.str:9: an inner-point row (\"#2\" ...) where the shell has its corners"},
        {head + std::string(2000, '1') + "\n", "m.str:5: line longer than 1000 characters"},
        {head + one, "m.str:14: load case 1 has the stresses of 1 shells for the 2 shells of the input"},
        {head + one + Shell(2, b, va).substr(0, Shell(2, b, va).find("#2")),
         "m.str:19: load case 1 has the stresses of 1 shells and 4 rows of one more for the 2 shells of the input"},
        {cutInRow, "m.str:23: the file ends inside this row (it was cut short)"},
        {head + one + Shell(2, b, va) + Shell(3, a, va),
         "m.str:25: load case 1 has more shells than the 2 of the input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const QuarnLoad r = m.Str(c.text);
        EXPECT_FALSE(r.ok);
        // The whole text is compared, so a change to a message's wording or to the layout built by
        // Shell has to be carried into this table.
        EXPECT_EQ(r.error, c.message);
    }
    EXPECT_DOUBLE_EQ(m.db.m_nodes.GetDataByIdx(0)->m_sigX, 1.0);
    EXPECT_DOUBLE_EQ(m.db.m_nodes.GetDataByIdx(5)->m_sigX, 1.0);

    // The row has node 1 and only five zeros, six values where seven are needed.
    const QuarnLoad dsp = m.Dsp("  하중조건 : 1\n\n  절점\n  ----\n   1 0 0 0 0 0\n", 1.0);
    EXPECT_EQ(dsp.error, "m.dsp:5: a displacement row holds a node number and six values, found 6 values");
}

// A super element of two 100 x 100 shells in its own x-z plane, placed by a substructure at its node 2
// (substructure axes (0, 600, 0)); the substructure is placed on model node 2 at (10, 20, 300).
TEST(ResultLoaders, SuperElementCornersAreStoredAtTheirPlacedPoints)
{
    Model m;
    m.data.AddNode(1, 0, 0, 0);
    m.data.AddNode(2, 10, 20, 300);
    // Node 2 comes first in the list, and the first node is the one that sets the placement's
    // origin, here (10, 20, 300).
    m.data.AddSubAssInfo(7, 1, {2, 1});
    // The node list is flat and is divided by the counts {2, 2}: super element 5 gets nodes 1 and
    // 3, super element 1 gets nodes 2 and 3. The latter's origin is thus node 2, at (0, 600, 0).
    m.data.AddSubStr(1, {DT_Node(1, 0, 0, 0), DT_Node(2, 0, 600, 0), DT_Node(3, 600, 600, 0)}, {5, 1}, {2, 2},
                     {1, 3, 2, 3}, {}, {}, {}, {1, 2, 3});
    CObjSupEle e;
    e.m_nId = 1;
    for (int i = 0; i < 6; ++i) e.AddNode(DT_Node(i + 1, 100.0 * (i % 3), 0.0, 100.0 * (i / 3)));
    e.AddShell(DT_Shell(1, 1, 2, 5, 4));
    e.AddShell(DT_Shell(2, 2, 3, 6, 5));
    m.data.AddSupEle(e);
    m.data.CheckInitData();
    // The first super-element placement names super element 5, which does not exist: it has no block,
    // and the only block belongs to the second.
    ASSERT_EQ(m.data.Warnings().size(), 1u);
    // The corner rows follow the shells' node order, 1 2 5 4 and then 2 3 6 5. The text stops just
    // after a second heading for placement 7, and the load must still succeed.
    const std::string etr =
        std::string(63, '=') +
        "\nSUBSTRUCTURE ASS INFO\n7\n  SUPER ELEMENT ASS\n  2 \n"
        "     1    \n     1        1.0e+00  2.0e+00  3.0e+00\n     2   4.0e+00  0  0\n"
        "     5   0 0 0\n     4   -5.0e+00  0  0\n"
        "     2    \n     2        6.0e+00  0  0\n     3   0  0  0\n     6   0 0 0\n     5   8 0 0\n"
        "  END SUPER ELEMENT ASS\n\nEND OF SUBSTRUCTURE ASS INFO\n\n" +
        std::string(63, '=') + "\nSUBSTRUCTURE ASS INFO\n7\n";
    const QuarnLoad r = m.Etr(etr);
    ASSERT_TRUE(r.ok) << r.error;
    const CObjSEStr& t = m.db.m_seStr;
    double s[3];
    // Node 1 of the super element: (10, 20, 300) + (0, 600, 0) + (0, 0, 0).
    ASSERT_TRUE(t.GetStressByNode(10, 620, 300, s));
    EXPECT_DOUBLE_EQ(s[0], 1.0);
    EXPECT_DOUBLE_EQ(s[2], 3.0);
    // Node 2 is a corner of both shells: the mean of 4 and 6. Found within the same-point tolerance.
    ASSERT_TRUE(t.GetStressByNode(110, 620, 300.00005, s));
    EXPECT_DOUBLE_EQ(s[0], 5.0);
    // The point is 0.0002 off in z and must be missed, while the one 0.00005 off was found, so the
    // tolerance has to lie between the two.
    EXPECT_FALSE(t.GetStressByNode(110, 620, 300.0002, s));
    double mx[3], mn[3];
    ASSERT_TRUE(t.GetMxMnStr(mx, mn));
    // 8 is the second shell's own value at node 5. The first shell has 0 there, so the mean would
    // be 4: the extremes come from single corners.
    EXPECT_DOUBLE_EQ(mx[0], 8.0);
    EXPECT_DOUBLE_EQ(mn[0], -5.0);
    EXPECT_DOUBLE_EQ(mx[1], 2.0);
    // Two shells have eight corners, but nodes 2 and 5 are shared, which leaves six distinct
    // points.
    EXPECT_EQ(t.Size(), 6);

    // A broken block is refused and leaves the table as it was.
    const QuarnLoad bad = m.Etr("===\nSUBSTRUCTURE ASS INFO\n7\n  SUPER ELEMENT ASS\n  2 \n     1\n     1   1 2\n");
    EXPECT_EQ(bad.error, "m.etr:7: a corner row holds a node id and three stresses, found 3 values");
    // A block short of a shell, and a load case short of a placement, are refused alike.
    const std::string oneShell = etr.substr(0, etr.find("     2    \n")) + etr.substr(etr.find("  END SUPER"));
    EXPECT_EQ(m.Etr(oneShell).error,
              "m.etr:13: placement 7, super-element block 1 has 1 shells for the 2 of super element 1");
    EXPECT_EQ(m.Etr("===\nSUBSTRUCTURE ASS INFO\n7\n  SUPER ELEMENT ASS\n").error,
              "m.etr:4: the file ends inside a placement block");
    EXPECT_EQ(t.Size(), 6);
}

TEST(ResultLoaders, DisplacementsKeepTheRawValuesApartFromTheScale)
{
    Model m;
    TwoShells(m);
    std::string text = "  하중조건 : 1    단위 : CM\n\n  절점   X-이동\n  " + std::string(80, '-') + "\n";
    for (int i = 1; i <= 6; ++i) text += "   " + std::to_string(i) + "  0.5  0.000000000  -0.25  0 0 0\n";
    // The second load case gives node 1 the value 9 throughout, so reading past the first case
    // would change the node checked at the end.
    text += "  " + std::string(80, '=') + "\n  하중조건 : 2\n\n  절점\n  ----\n   1  9 9 9 9 9 9\n";
    ASSERT_TRUE(m.Dsp(text, 100.0).ok);
    const CObjNode* n = m.db.m_nodes.GetDataByIdx(4); // (100, 0, 100)
    EXPECT_DOUBLE_EQ(n->m_ux, 0.5);
    EXPECT_DOUBLE_EQ(n->m_uz, -0.25);
    // The drawn position is the coordinate plus the scaled displacement: 100 + 0.5 * 100 = 150 in
    // x and 100 - 0.25 * 100 = 75 in z, while m_ux and m_uz keep the file's values.
    EXPECT_DOUBLE_EQ(n->m_dispX, 150.0);
    EXPECT_DOUBLE_EQ(n->m_dispZ, 75.0);
    EXPECT_DOUBLE_EQ(m.db.m_nodes.GetDataByIdx(0)->m_ux, 0.5);
}

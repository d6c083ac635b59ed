// End to end: a shear wall modelled once as plain shells and once as a super element placed through a
// substructure gives the same displacements (".dsp" at the boundary nodes, ".ssd" at every node of the
// substructure) and the same corner stresses (".etr" against ".str"); placements stacked by copies
// behave like the stacked flat wall; the band, full and skyline paths agree; a slab super element of
// Q4 elements with an internal node condenses. ".ssd" and ".etr" are read line by line in their
// exact layout.
#include "../engine/result_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using results::Lines;

std::string Fmt(const char* fmt, int v)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Parses `prefix` followed by n numbers, each printed with `fmt`, and checks that the line is exactly
// that (the numbers printed back give the same text).
std::vector<double> Values(const std::string& line, const std::string& prefix, int n, const char* fmt, int width)
{
    std::vector<double> v;
    EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
    EXPECT_EQ(line.size(), prefix.size() + static_cast<size_t>(n * width)) << line;
    std::string rebuilt = prefix;
    for (int i = 0; i < n; ++i) {
        const size_t at = prefix.size() + static_cast<size_t>(i * width);
        const double x =
            at < line.size() ? std::strtod(line.substr(at, static_cast<size_t>(width)).c_str(), nullptr) : 0.0;
        v.push_back(x);
        char buf[64];
        std::snprintf(buf, sizeof buf, fmt, x);
        rebuilt += buf;
    }
    EXPECT_EQ(line, rebuilt);
    return v;
}

// ---------------------------------------------------------------- the models

const char* const kHead = "[ CONTROL DATA ]\n0 0 CM TON %d\n[ END OF CONTROL DATA ]\n"
                          "[ MATERIAL ]\n1 CONC 0.0 0.0 20000 0.2 0.0\n[ END OF MATERIAL ]\n";

std::string Head(int field5)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, kHead, field5);
    return buf;
}

// Loads on the three nodes of the top row (ids top + 0, 1, 2): case 1 lateral (X), case 2 vertical and
// out of plane.
std::string Loads(int top)
{
    std::string s = "[ NODE LOAD ]\n";
    for (int c = 0; c < 3; ++c) s += std::to_string(top + c) + " 1 10 0 0 0 0 0\n";
    s += std::to_string(top) + " 2 0 -30 0 0 0 0\n" + std::to_string(top + 2) + " 2 0 0 2 0 0 0\n";
    return s + "[ END OF NODE LOAD ]\n";
}

const char* const kFixedBase = "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n2 1 1 1 1 1 1\n3 1 1 1 1 1 1\n";

// Wall of `storeys` storeys, 200 high and 200 wide each, meshed 2 x 2 shells per storey (t = 10) in the
// X-Y plane. Node of row r (y = 100 r), column c: 3 r + c + 1.
std::string FlatWall(int storeys)
{
    std::string s = Head(0) + "[ NODE COORDINATES ]\n";
    for (int r = 0; r <= 2 * storeys; ++r)
        s += std::to_string(3 * r + 1) + " 0 " + std::to_string(100 * r) + " 0 2 100 0 0\n";
    s += "[ END OF NODE DATA ]\n[ SHELL DATA ]\n";
    for (int r = 0; r < 2 * storeys; ++r) {
        const int a = 3 * r + 1;
        s += std::to_string(2 * r + 1) + " " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
             std::to_string(a + 4) + " " + std::to_string(a + 3) + " 1 10 1 100 0 0\n";
    }
    s += "[ END OF SHELL DATA ]\n";
    return s + kFixedBase + "[ END OF RESTRAINT DATA ]\n" + Loads(3 * 2 * storeys + 1);
}

// The storey as a super element (nodes of the 3 x 3 grid, the centre node 5 internal) placed in a
// substructure whose nodes are the eight others; the substructure keeps the bottom and top rows as
// its boundary (its nodes 4 and 5, the mid-height edge nodes, are internal to it).
const char* const kStoreyDefinitions =
    "[ DEFINE SUPER ELEMENT ]\n"
    "[ NEW SUPER ELEMENT ]\n1\n"
    "[ NODE COORDINATES ]\n//ID X Y Z NCOPY DX DY DZ\n1 0 0 0 2 100 0 0\n4 0 100 0 2 100 0 0\n7 0 200 0 2 100 0 0\n"
    "[ END OF NODE DATA ]\n"
    "[ SHELL DATA ]\n1 1 2 5 4 1 10 1 100 0 0\n3 4 5 8 7 1 10 1 100 0 0\n[ END OF SHELL DATA ]\n"
    "[ CONDENSATION INFO ]\n1\n2\n3\n4\n6\n7\n8\n9\n[ END OF CONDENSATION INFO ]\n"
    "[ END OF DEFINE SUPER ELEMENT ]\n"
    "[ DEFINE SUBSTRUCTURE ]\n"
    "[ NEW SUBSTRUCTURE ]\n1\n"
    "[ NODE COORDINATES ]\n1 0 0 0 2 100 0 0\n4 0 100 0 1 200 0 0\n6 0 200 0 2 100 0 0\n[ END OF NODE DATA ]\n"
    "[ ASSIGN SUPER ELEMENT ]\n//ID JNUM N1 N2 ... SUPER NCOPY DX DY DZ\n1 8 1 2 3 4\n 5 6 7 8 1 0 0 0 0\n"
    "[ END OF ASSIGN SUPER ELEMENT ]\n"
    "[ CONDENSATION INFO ]\n1\n2\n3\n6\n7\n8\n[ END OF CONDENSATION INFO ]\n"
    "[ END OF DEFINE SUBSTRUCTURE ]\n";

// The same wall as placements of the storey substructure, copied upwards; `extraRestraint` lets a
// run put a DOF into the condensed set.
std::string SubWall(int storeys, int field5 = 0, const std::string& extraRestraint = "")
{
    std::string s =
        Head(field5) + "[ NODE COORDINATES ]\n1 0 0 0 2 100 0 0\n4 0 200 0 2 100 0 0\n[ END OF NODE DATA ]\n";
    s += kStoreyDefinitions;
    s += "[ ASSIGN SUBSTRUCTURE ]\n1 6 1 2 3 4 5 6 1 " + std::to_string(storeys - 1) + " 0 200 0\n[ END ]\n";
    return s + kFixedBase + extraRestraint + "[ END OF RESTRAINT DATA ]\n" + Loads(3 * storeys + 1);
}

// Flat-wall node of substructure node j (1..8) of placement (storey) p.
int FlatNodeOfSub(int p, int j)
{
    static const int row[8] = {0, 0, 0, 1, 1, 2, 2, 2}, col[8] = {0, 1, 2, 0, 2, 0, 1, 2};
    return 3 * (2 * p + row[j - 1]) + col[j - 1] + 1;
}

// ---------------------------------------------------------------- result files

// ".ssd": per case and placement, the displacements of the eight substructure nodes.
using SsdBlock = std::vector<std::array<double, 6>>;
std::vector<std::vector<SsdBlock>> ReadSsd(const std::filesystem::path& file, int cases, const std::vector<int>& ids)
{
    const std::vector<std::string> l = Lines(file);
    std::vector<std::vector<SsdBlock>> out(static_cast<size_t>(cases));
    size_t i = 0;
    for (int c = 0; c < cases; ++c)
        for (int id : ids) {
            if (i + 14 > l.size()) {
                ADD_FAILURE() << "short .ssd";
                return out;
            }
            EXPECT_EQ(l[i++], Fmt("  SUBSTRUCT ASS INFO ID : %d", id));
            EXPECT_EQ(l[i++], "  절점   X-이동       Y-이동       Z-이동       X-회전       Y-회전       Z-회전");
            EXPECT_EQ(l[i++], "  " + std::string(80, '-'));
            SsdBlock b;
            for (int r = 1; r <= 8; ++r) {
                const std::vector<double> v = Values(l[i++], Fmt(" %3d", r), 6, " %17.9f", 18);
                b.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
            }
            EXPECT_EQ(l[i++], "  END OF SUBSTR DISP PRINT ");
            EXPECT_EQ(l[i++], "");
            EXPECT_EQ(l[i++], "");
            out[static_cast<size_t>(c)].push_back(b);
        }
    EXPECT_EQ(i, l.size()) << "lines after the last block";
    return out;
}

// Corner stresses (x, y, xy) of the four corners of one shell.
using Corners = std::array<std::array<double, 3>, 4>;

// ".etr": per case and placement one substructure block holding one super-element block with four
// shells (ids 1 .. 4, corners printed with the super element's node ids).
std::vector<std::vector<std::vector<Corners>>> ReadEtr(const std::filesystem::path& file, int cases,
                                                       const std::vector<int>& ids)
{
    static const int kShellNodes[4][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}};
    const std::vector<std::string> l = Lines(file);
    std::vector<std::vector<std::vector<Corners>>> out(static_cast<size_t>(cases));
    size_t i = 0;
    for (int c = 0; c < cases; ++c)
        for (int id : ids) {
            if (i + 29 > l.size()) {
                ADD_FAILURE() << "short .etr";
                return out;
            }
            EXPECT_EQ(l[i++], std::string(63, '='));
            EXPECT_EQ(l[i++], "SUBSTRUCTURE ASS INFO");
            EXPECT_EQ(l[i++], std::to_string(id));
            EXPECT_EQ(l[i++], "  SUPER ELEMENT ASS");
            EXPECT_EQ(l[i++], "  1 "); // the placement number inside the substructure
            std::vector<Corners> shells;
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(l[i++], Fmt("   %3d    ", s + 1));
                Corners k{};
                for (int n = 0; n < 4; ++n) {
                    const std::string prefix = Fmt(n == 0 ? "   %3d     " : "   %3d", kShellNodes[s][n]);
                    const std::vector<double> v = Values(l[i++], prefix, 3, " %12.4e", 13);
                    k[static_cast<size_t>(n)] = {v[0], v[1], v[2]};
                }
                shells.push_back(k);
            }
            EXPECT_EQ(l[i++], "  END SUPER ELEMENT ASS");
            EXPECT_EQ(l[i++], "");
            EXPECT_EQ(l[i++], "END OF SUBSTRUCTURE ASS INFO");
            EXPECT_EQ(l[i++], "");
            out[static_cast<size_t>(c)].push_back(shells);
        }
    EXPECT_EQ(i, l.size()) << "lines after the last block";
    return out;
}

// ".str" corner rows (sampling points at N1..N4, the first four rows of each shell) per case.
std::vector<std::vector<Corners>> ReadStrCorners(const std::filesystem::path& file)
{
    const std::vector<std::string> l = Lines(file);
    std::vector<std::vector<Corners>> out;
    for (size_t i = 0; i < l.size(); ++i) {
        if (!results::Starts(l[i], "  하중조건 : ")) continue;
        std::vector<Corners> shells;
        size_t j = i + 4;
        while (j + 9 <= l.size() && !results::Starts(l[j], "  하중조건 : ")) {
            Corners k{};
            int q = 0, n = 0;
            if (std::sscanf(l[j].c_str(), "%d %d %lf %lf %lf", &q, &n, &k[0][0], &k[0][1], &k[0][2]) != 5) break;
            for (int r = 1; r < 4; ++r)
                std::sscanf(l[j + static_cast<size_t>(r)].c_str(), "%d %lf %lf %lf", &n, &k[static_cast<size_t>(r)][0],
                            &k[static_cast<size_t>(r)][1], &k[static_cast<size_t>(r)][2]);
            shells.push_back(k);
            j += 10;
        }
        out.push_back(shells);
        i = j - 1;
    }
    return out;
}

void ExpectClose(double a, double b, double scale, const std::string& what)
{
    EXPECT_NEAR(a, b, 1e-6 * scale + 1e-9) << what;
}

// Largest absolute displacement component of a case (the scale of the comparisons).
double Scale(const results::Case& c)
{
    double m = 0.0;
    for (const auto& r : c.disp)
        for (double v : r.v) m = std::max(m, std::abs(v));
    return m;
}

// Every placement node of a substructured run against the flat wall: ".dsp" at the top-level nodes,
// ".ssd" at every substructure node, ".etr" corner stresses against ".str".
void ExpectSameAsFlat(const results::Run& flat, const results::Run& sub, int storeys, const std::string& label)
{
    ASSERT_EQ(flat.status, 0) << flat.output;
    ASSERT_EQ(sub.status, 0) << label << ": " << sub.output;
    ASSERT_EQ(flat.cases.size(), 2u);
    ASSERT_EQ(sub.cases.size(), 2u);
    std::vector<int> ids;
    for (int p = 1; p <= storeys; ++p) ids.push_back(p);
    const auto ssd = ReadSsd(sub.dir / "Kelo_Input.ssd", 2, ids);
    const auto etr = ReadEtr(sub.dir / "Kelo_Input.etr", 2, ids);
    const auto str = ReadStrCorners(flat.dir / "Kelo_Input.str");
    ASSERT_EQ(str.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        const double scale = Scale(flat.cases[c]);
        ASSERT_GT(scale, 0.0);
        // Top-level node of row m (y = 200 m), column k is flat node 3 (2 m) + k + 1.
        ASSERT_EQ(sub.cases[c].disp.size(), static_cast<size_t>(3 * (storeys + 1)));
        for (int m = 0; m <= storeys; ++m)
            for (int k = 0; k < 3; ++k)
                for (int d = 0; d < 6; ++d)
                    ExpectClose(sub.cases[c].Node(3 * m + k + 1).v[d], flat.cases[c].Node(6 * m + k + 1).v[d], scale,
                                label + " .dsp case " + std::to_string(c + 1) + " row " + std::to_string(m));
        for (int p = 0; p < storeys; ++p)
            for (int j = 1; j <= 8; ++j)
                for (int d = 0; d < 6; ++d)
                    ExpectClose(ssd[c][static_cast<size_t>(p)][static_cast<size_t>(j - 1)][static_cast<size_t>(d)],
                                flat.cases[c].Node(FlatNodeOfSub(p, j)).v[d], scale,
                                label + " .ssd case " + std::to_string(c + 1) + " placement " + std::to_string(p + 1) +
                                    " node " + std::to_string(j));
        double sScale = 0.0;
        for (const Corners& k : str[c])
            for (const auto& row : k)
                for (double v : row) sScale = std::max(sScale, std::abs(v));
        for (int p = 0; p < storeys; ++p)
            for (int s = 0; s < 4; ++s)
                for (int n = 0; n < 4; ++n)
                    for (int q = 0; q < 3; ++q)
                        EXPECT_NEAR(
                            etr[c][static_cast<size_t>(p)][static_cast<size_t>(s)][static_cast<size_t>(n)]
                               [static_cast<size_t>(q)],
                            str[c][static_cast<size_t>(4 * p + s)][static_cast<size_t>(n)][static_cast<size_t>(q)],
                            2e-4 * sScale)
                            << label << " .etr case " << c + 1 << " placement " << p + 1 << " shell " << s + 1
                            << " corner " << n + 1;
    }
}

} // namespace

TEST(SubstructureEndToEnd, WallAsSuperElementMatchesTheFlatWall)
{
    const results::Run flat(FlatWall(1));
    const results::Run sub(SubWall(1));
    ExpectSameAsFlat(flat, sub, 1, "one storey");
    // The lateral load moves the top: the comparison is not between zeros.
    ASSERT_EQ(flat.status, 0);
    EXPECT_GT(flat.cases[0].Node(7).v[0], 0.0);
}

TEST(SubstructureEndToEnd, StackedPlacementsMatchTheStackedWall)
{
    // Two placements of one definition at heights 0 and 200 (the second a copy that appends the top
    // row of nodes).
    const results::Run flat(FlatWall(2));
    const results::Run sub(SubWall(2));
    ExpectSameAsFlat(flat, sub, 2, "two storeys");
}

TEST(SubstructureEndToEnd, BandFullAndSkylinePathsAgree)
{
    const results::Run flat(FlatWall(2));
    // Skyline: field 5 not 0. Full: one DOF of a placement node in the condensed set.
    const results::Run skyline(SubWall(2, 2));
    ExpectSameAsFlat(flat, skyline, 2, "skyline");
    const results::Run full(SubWall(2, 0, "5 -1 -1 0 -1 -1 0\n"));
    ExpectSameAsFlat(flat, full, 2, "full");
}

TEST(SubstructureEndToEnd, Q4SlabSuperElementWithInternalNodeCondenses)
{
    // A 200 x 200 slab in the X-Y plane (the plane of Q4 elements), 2 x 2 Q4 elements (t = 20), clamped
    // along y = 0 and loaded across its plane (Z) at the far edge. Q4 elements never connect RZ: the flat model
    // restrains it everywhere, the super element leaves its internal node's RZ out of the condensation.
    auto nodes = [] {
        return std::string("[ NODE COORDINATES ]\n1 0 0 0 2 100 0 0\n4 0 100 0 2 100 0 0\n7 0 200 0 2 100 0 0\n"
                           "[ END OF NODE DATA ]\n");
    };
    const std::string q4 =
        "[ Q4ELE DATA ]\n1 1 2 5 4 1 20 1 100 0 0\n3 4 5 8 7 1 20 1 100 0 0\n[ END OF Q4ELE DATA ]\n";
    std::string restraint = "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n2 1 1 1 1 1 1\n3 1 1 1 1 1 1\n";
    const std::string loads = "[ NODE LOAD ]\n7 1 0 0 -10 0 0 0\n9 1 0 5 -10 0 0 0\n8 2 3 0 0 0 0 0\n[ END ]\n";

    std::string flatRestraint = restraint;
    for (int n = 4; n <= 9; ++n) flatRestraint += std::to_string(n) + " -1 -1 -1 -1 -1 1\n";
    const results::Run flat(Head(0) + nodes() + q4 + flatRestraint + "[ END ]\n" + loads);

    // Top level: the eight edge nodes of the slab (node 5 of the grid is left out: ids 1..4, 5..8 map
    // to grid nodes 1..4, 6..9).
    std::string subRestraint = restraint;
    for (int n = 4; n <= 8; ++n) subRestraint += std::to_string(n) + " -1 -1 -1 -1 -1 1\n";
    const std::string sub =
        Head(0) +
        "[ NODE COORDINATES ]\n1 0 0 0 2 100 0 0\n4 0 100 0 1 200 0 0\n6 0 200 0 2 100 0 0\n[ END OF NODE DATA ]\n"
        "[ DEFINE SUBSTRUCTURE ]\n[ NEW SUBSTRUCTURE ]\n1\n"
        "[ NODE COORDINATES ]\n1 0 0 0 2 100 0 0\n4 0 100 0 1 200 0 0\n6 0 200 0 2 100 0 0\n[ END OF NODE DATA ]\n"
        "[ ASSIGN SUPER ELEMENT ]\n1 8 1 2 3 4 5 6 7 8 1 0 0 0 0\n[ END ]\n"
        "[ CONDENSATION ]\n1\n2\n3\n4\n5\n6\n7\n8\n[ END ]\n[ END OF DEFINE SUBSTRUCTURE ]\n"
        "[ DEFINE SUPER ELEMENT ]\n[ NEW SUPER ELEMENT ]\n1\n" +
        nodes() + q4 + "[ CONDENSATION ]\n1\n2\n3\n4\n6\n7\n8\n9\n[ END ]\n[ END OF DEFINE SUPER ELEMENT ]\n" +
        "[ ASSIGN SUBSTRUCTURE ]\n1 8 1 2 3 4 5 6 7 8 1 0 0 0 0\n[ END ]\n" + subRestraint + "[ END ]\n" +
        "[ NODE LOAD ]\n6 1 0 0 -10 0 0 0\n8 1 0 5 -10 0 0 0\n7 2 3 0 0 0 0 0\n[ END ]\n";
    const results::Run run(sub);
    ASSERT_EQ(flat.status, 0) << flat.output;
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(flat.cases.size(), 2u);
    ASSERT_EQ(run.cases.size(), 2u);
    const int grid[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    for (size_t c = 0; c < 2; ++c) {
        const double scale = Scale(flat.cases[c]);
        ASSERT_GT(scale, 0.0);
        for (int n = 1; n <= 8; ++n)
            for (int d = 0; d < 6; ++d)
                ExpectClose(run.cases[c].Node(n).v[d], flat.cases[c].Node(grid[n - 1]).v[d], scale,
                            "case " + std::to_string(c + 1) + " node " + std::to_string(n));
    }
    // The slab bends under the load across its plane at its free edge.
    EXPECT_LT(flat.cases[0].Node(8).v[2], 0.0);
}

namespace {

// Angular frequencies of ".eig" in ascending order.
std::vector<double> Frequencies(const std::filesystem::path& file)
{
    std::vector<double> w;
    for (const std::string& line : Lines(file)) {
        int mode = 0;
        double omega = 0.0, f = 0.0, t = 0.0;
        if (std::sscanf(line.c_str(), "%d %lf %lf %lf", &mode, &omega, &f, &t) == 4) w.push_back(omega);
    }
    return w;
}

// The run of `text` for natural modes with shell masses: lumped (analysis type 1) or consistent (2).
std::string Dynamic(std::string text, int type = 1)
{
    const auto swap = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    swap("0 0 CM TON", std::to_string(type) + " 0 CM TON");
    swap("1 CONC 0.0 0.0", "1 CONC 2.4e-6 0.0");
    return text;
}

} // namespace

TEST(SubstructureEndToEnd, ReducedMassGivesUpperBoundsOfTheFlatFrequencies)
{
    // Lumped shell masses at every node; the condensation reduces the internal ones onto the boundary
    // (a Ritz reduction), so each frequency of the condensed wall bounds the flat wall's from above,
    // and the fundamental one is close.
    const results::Run flat(Dynamic(FlatWall(1)));
    const results::Run sub(Dynamic(SubWall(1)));
    ASSERT_EQ(flat.status, 0) << flat.output;
    ASSERT_EQ(sub.status, 0) << sub.output;
    const std::vector<double> wf = Frequencies(flat.dir / "Kelo_Input.eig");
    const std::vector<double> ws = Frequencies(sub.dir / "Kelo_Input.eig");
    ASSERT_EQ(wf.size(), 36u);
    ASSERT_EQ(ws.size(), 18u);
    for (size_t k = 0; k < ws.size(); ++k) EXPECT_GE(ws[k], wf[k] * (1.0 - 1e-6)) << "mode " << k + 1;
    ASSERT_GT(wf[0], 0.0);
    EXPECT_LT(ws[0] / wf[0], 1.01);
}

TEST(SubstructureEndToEnd, ConsistentMassesOfInternalNodesReachTheCondensedWall)
{
    // Consistent shell masses (analysis type 2) reduced with the internal nodes' static modes: again a
    // Ritz reduction of the flat wall's own masses, so the frequencies bound the flat ones from above
    // and the fundamental one is close; and the internal nodes' share of the mass is not lost (the wall
    // weighs the same with lumped masses, whose fundamental frequency lies near).
    const results::Run flat(Dynamic(FlatWall(1), 2));
    const results::Run sub(Dynamic(SubWall(1), 2));
    const results::Run lumped(Dynamic(SubWall(1), 1));
    ASSERT_EQ(flat.status, 0) << flat.output;
    ASSERT_EQ(sub.status, 0) << sub.output;
    ASSERT_EQ(lumped.status, 0) << lumped.output;
    const std::vector<double> wf = Frequencies(flat.dir / "Kelo_Input.eig");
    const std::vector<double> ws = Frequencies(sub.dir / "Kelo_Input.eig");
    const std::vector<double> wl = Frequencies(lumped.dir / "Kelo_Input.eig");
    ASSERT_EQ(ws.size(), 18u);
    ASSERT_EQ(wl.size(), 18u);
    ASSERT_GE(wf.size(), ws.size());
    for (size_t k = 0; k < ws.size(); ++k) EXPECT_GE(ws[k], wf[k] * (1.0 - 1e-6)) << "mode " << k + 1;
    ASSERT_GT(wf[0], 0.0);
    EXPECT_LT(ws[0] / wf[0], 1.01);
    EXPECT_NEAR(ws[0] / wl[0], 1.0, 0.25); // 1.11
}

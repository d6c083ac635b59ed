// Why a wall copy turned round within its own plane gets a super-element definition of its own: the
// solver places a definition on the listed nodes as it stands, without turning it. A wall 600 x 300
// with an off-centre door (x 200..300, up to 200), meshed at 100, and its mirror image x' = 600 - x are
// run through the solver three ways: the mirror image as plain shells, as the source's definition
// placed on the mirrored boundary nodes (what reusing the definition would write), and as a definition
// of its own. The last must match the plain shells; the reused definition does not.
#include "tests/kelo/engine/result_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Node {
    int id;
    double x, z;
};

constexpr double kWidth = 600.0;

// The source wall in the X-Z plane: grid nodes x 0..600, z 0..300 by 100, numbered row by row from the
// bottom; shells without the two door cells. `mirror` gives every node x' = 600 - x (same ids, same
// shells, as a copied mesh keeps them).
struct Wall {
    std::vector<Node> nodes;
    std::vector<std::array<int, 4>> shells;
    explicit Wall(bool mirror)
    {
        for (int k = 0; k <= 3; ++k)
            for (int i = 0; i <= 6; ++i) {
                const double x = 100.0 * i;
                nodes.push_back({7 * k + i + 1, mirror ? kWidth - x : x, 100.0 * k});
            }
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 6; ++i) {
                if (i == 2 && k < 2) continue; // the door
                const int a = 7 * k + i + 1;
                shells.push_back({a, a + 1, a + 8, a + 7});
            }
    }
    int IdAt(double x, double z) const
    {
        for (const Node& n : nodes)
            if (n.x == x && n.z == z) return n.id;
        ADD_FAILURE() << "no node at " << x << ", " << z;
        return 0;
    }
};

// The source's boundary nodes in perimeter order: bottom from the start corner with the door's bottom
// corners, the end edge, the top backwards with the points above the door's sides.
const std::vector<std::pair<double, double>> kBoundary = {{0, 0},     {200, 0},   {300, 0},   {600, 0},
                                                          {600, 300}, {300, 300}, {200, 300}, {0, 300}};

const char* const kHead = "[ CONTROL DATA ]\n0 0 CM TON 0\n[ END OF CONTROL DATA ]\n"
                          "[ MATERIAL ]\n1 C240 0.0 0.0 250 0.167 0.0\n[ END OF MATERIAL ]\n";

std::string NodeLine(int id, double x, double z)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d %.1f 0 %.1f 0 0 0 0\n", id, x, z);
    return buf;
}

std::string Shells(const Wall& w, const char* section)
{
    std::string s = std::string("[ ") + section + " ]\n";
    for (size_t e = 0; e < w.shells.size(); ++e) {
        const auto& c = w.shells[e];
        s += std::to_string(e + 1) + " " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
             std::to_string(c[2]) + " " + std::to_string(c[3]) + " 1 20 0 0 0 0\n";
    }
    return s + "[ END OF " + section + " ]\n";
}

// Fixed base, lateral and vertical loads at the top corners: ids of the nodes at (0, 300), (600, 300).
std::string SupportsAndLoads(const std::vector<int>& base, int topLeft, int topRight)
{
    std::string s = "[ RESTRAINT DATA ]\n";
    for (int b : base) s += std::to_string(b) + " 1 1 1 1 1 1\n";
    s += "[ END OF RESTRAINT DATA ]\n[ NODE LOAD ]\n";
    s += std::to_string(topLeft) + " 1 10 0 -5 0 0 0\n" + std::to_string(topRight) + " 1 10 0 0 0 0 0\n";
    return s + "[ END OF NODE LOAD ]\n";
}

// The mirror image as plain shells; supports at the images of the base boundary nodes only (the other
// bottom nodes are inner nodes of the super element and stay free there too).
std::string PlainShells()
{
    const Wall m(true);
    std::string s = kHead + std::string("[ NODE COORDINATES ]\n");
    for (const Node& n : m.nodes) s += NodeLine(n.id, n.x, n.z);
    s += "[ END OF NODE DATA ]\n" + Shells(m, "SHELL DATA");
    std::vector<int> base;
    for (auto [x, z] : kBoundary)
        if (z == 0) base.push_back(m.IdAt(kWidth - x, z));
    return s + SupportsAndLoads(base, m.IdAt(0, 300), m.IdAt(600, 300));
}

// The mirror image placed as a super element defined by `definition`, whose boundary list is the
// source's boundary in order; the global nodes 1..8 are the mirror images of that list.
std::string Placed(const Wall& definition)
{
    std::string s = kHead + std::string("[ NODE COORDINATES ]\n");
    for (size_t k = 0; k < kBoundary.size(); ++k)
        s += NodeLine(static_cast<int>(k) + 1, kWidth - kBoundary[k].first, kBoundary[k].second);
    s += "[ END OF NODE DATA ]\n[ DEFINE SUPER ELEMENT ]\n[ NEW SUPER ELEMENT ]\n1\n[ NODE COORDINATES ]\n";
    for (const Node& n : definition.nodes) s += NodeLine(n.id, n.x, n.z);
    s += "[ END OF NODE DATA ]\n" + Shells(definition, "SHELL DATA") + "[ CONDENSATION INFO ]\n";
    const Wall source(false);
    for (auto [x, z] : kBoundary) {
        // The definition's k-th boundary node: the node of the definition mesh with the id of the source's.
        s += std::to_string(source.IdAt(x, z)) + "\n";
    }
    s += "[ END OF CONDENSATION INFO ]\n[ END OF DEFINE SUPER ELEMENT ]\n"
         "[ DEFINE SUBSTRUCTURE ]\n[ NEW SUBSTRUCTURE ]\n1\n[ NODE COORDINATES ]\n";
    for (size_t k = 0; k < kBoundary.size(); ++k)
        s += NodeLine(static_cast<int>(k) + 1, kWidth - kBoundary[k].first, kBoundary[k].second);
    s += "[ END OF NODE DATA ]\n[ ASSIGN SUPER ELEMENT ]\n1 8 1 2 3 4 5 6 7 8 1 0 0 0 0\n[ END ]\n"
         "[ CONDENSATION INFO ]\n1\n2\n3\n4\n5\n6\n7\n8\n[ END OF CONDENSATION INFO ]\n"
         "[ END OF DEFINE SUBSTRUCTURE ]\n[ ASSIGN SUBSTRUCTURE ]\n1 8 1 2 3 4 5 6 7 8 1 0 0 0 0\n[ END ]\n";
    // Global node k stands at the mirror image of the source's k-th boundary node: the top-start
    // corner (0, 300) of the source is global 8 at x 600, its top-end corner global 5 at x 0.
    return s + SupportsAndLoads({1, 2, 3, 4}, 5, 8);
}

// Displacements by position (x, z) of the boundary nodes.
std::map<std::pair<double, double>, std::array<double, 6>> AtBoundary(const results::Run& run, bool plain)
{
    std::map<std::pair<double, double>, std::array<double, 6>> out;
    const Wall m(true);
    for (size_t k = 0; k < kBoundary.size(); ++k) {
        const double x = kWidth - kBoundary[k].first, z = kBoundary[k].second;
        const int id = plain ? m.IdAt(x, z) : static_cast<int>(k) + 1;
        const results::Row& r = run.cases.at(0).Node(id);
        out[{x, z}] = {r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], r.v[5]};
    }
    return out;
}

// The largest difference over the boundary displacements, relative to the largest displacement.
double RelativeDifference(const results::Run& a, bool aPlain, const results::Run& b, bool bPlain)
{
    const auto da = AtBoundary(a, aPlain), db = AtBoundary(b, bPlain);
    double diff = 0, scale = 0;
    for (const auto& [pos, va] : da)
        for (int d = 0; d < 6; ++d) {
            diff = std::max(diff, std::fabs(va[static_cast<size_t>(d)] - db.at(pos)[static_cast<size_t>(d)]));
            scale = std::max(scale, std::fabs(va[static_cast<size_t>(d)]));
        }
    EXPECT_GT(scale, 0.0);
    return diff / scale;
}

} // namespace

TEST(MirroredWallCopy, ReusedDefinitionDiffersOwnDefinitionMatchesPlainShells)
{
    const results::Run plain(PlainShells());
    const results::Run reused(Placed(Wall(false)));
    const results::Run own(Placed(Wall(true)));
    for (const results::Run* r : {&plain, &reused, &own}) {
        ASSERT_EQ(r->status, 0) << r->output;
        ASSERT_EQ(r->cases.size(), 1u);
    }
    EXPECT_LT(RelativeDifference(own, false, plain, true), 1e-6);
    EXPECT_GT(RelativeDifference(reused, false, plain, true), 0.05);
}

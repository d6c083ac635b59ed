#pragma once
// The worked two-storey building (600 x 400 cm plan, storeys of 300 cm, slabs, default code
// parameters, periods by the calculator): its storey forces and the checks that its solver input,
// read by the test reader of the grammar, must pass whoever wrote it.
#include "tests/pradel/analysis/SolverGrammar.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace worked {

// Storey forces (tonf), bottom first.
inline const std::vector<float> kFx = {0.482481f, 0.964963f}, kFy = {1.29883f, 2.59766f};

// Two triangles of a planar quadrilateral shell of a definition.
inline double ShellArea(const grammar::Definition& se, const grammar::Shell& s)
{
    auto at = [&](int id) { return se.nodes.at(static_cast<size_t>(id - 1)); };
    auto tri = [](const grammar::Node& a, const grammar::Node& b, const grammar::Node& c) {
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    };
    return tri(at(s.node[0]), at(s.node[1]), at(s.node[2])) + tri(at(s.node[0]), at(s.node[2]), at(s.node[3]));
}

// The static run's file: sections in the writer's order, ids equal to positions, supports exactly at
// z = 0, one rigid floor per storey tying every other node of its level to a master over the plan's
// centre, the storey forces on the masters only, placements matching their definitions' condensation
// lists, and the shells of the wall substructure (definition 1) covering expectedWallArea.
inline void ExpectWorkedBuildingFile(const std::string& text, double expectedWallArea)
{
    grammar::File f;
    ASSERT_NO_THROW(f = grammar::Parse(text));

    EXPECT_EQ(f.sections,
              (std::vector<std::string>{"CONTROL DATA", "NODE COORDINATES", "MATERIAL", "SECTION", "MEMBER DATA",
                                        "RESTRAINT DATA", "CONSTRAINT DATA", "NODE LOAD", "MASS DATA", "TIME HISTORY",
                                        "TIME FUNCTION", "GROUND ACCEL", "ASSIGN SUBSTRUCTURE", "DEFINE SUBSTRUCTURE",
                                        "DEFINE SUPER ELEMENT"}));
    EXPECT_EQ(f.control, (std::vector<std::string>{"0", "0", "CM", "TON", "1"}));
    EXPECT_EQ(f.materials, 1);
    EXPECT_EQ(f.members, 0);

    // Node ids are positions; the two masters stand over the plan's centre.
    ASSERT_EQ(f.nodes.size(), 14u);
    for (size_t i = 0; i < f.nodes.size(); ++i) EXPECT_EQ(f.nodes[i].id, static_cast<int>(i) + 1);
    std::map<int, int> masterOfLevel; // z -> master id
    for (const grammar::Constraint& c : f.constraints) {
        const grammar::Node& m = f.nodes.at(static_cast<size_t>(c.master - 1));
        EXPECT_EQ(m.x, 300);
        EXPECT_EQ(m.y, 200);
        EXPECT_TRUE(masterOfLevel.emplace(static_cast<int>(m.z), c.master).second) << "two floors at z " << m.z;
        EXPECT_EQ(c.flag, (std::array<int, 6>{1, 1, 0, 0, 0, 1}));
        // Every other node of its level is a slave.
        std::vector<int> level;
        for (const grammar::Node& n : f.nodes)
            if (n.z == m.z && n.id != c.master) level.push_back(n.id);
        EXPECT_EQ(c.slaves, level);
    }
    EXPECT_EQ(masterOfLevel.size(), 2u);
    EXPECT_EQ(masterOfLevel.count(300), 1u);
    EXPECT_EQ(masterOfLevel.count(600), 1u);

    // Supports exactly at z = 0, all six restrained; no other node has a restraint row.
    std::map<int, std::array<int, 6>> restraint;
    for (const grammar::Restraint& rr : f.restraints) restraint[rr.id] = rr.code;
    for (const grammar::Node& n : f.nodes) {
        if (n.z == 0) EXPECT_EQ(restraint[n.id], (std::array<int, 6>{1, 1, 1, 1, 1, 1})) << "node " << n.id;
        else EXPECT_EQ(restraint.count(n.id), 0u) << "node " << n.id;
    }

    // Loads only on the masters, one storey force each.
    ASSERT_EQ(f.loads.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const grammar::Load& ld = f.loads[i];
        EXPECT_EQ(ld.loadCase, 1);
        EXPECT_EQ(ld.id, masterOfLevel.at(300 * static_cast<int>(i + 1)));
        EXPECT_NEAR(ld.f[0], kFx[i], 1e-5 * kFx[i]);
        EXPECT_NEAR(ld.f[1], kFy[i], 1e-5 * kFy[i]);
        for (size_t k = 2; k < 6; ++k) EXPECT_EQ(ld.f[k], 0);
    }

    // Every placement has as many nodes as its definition condenses; definitions numbered by position.
    ASSERT_EQ(f.placements.size(), 4u);
    for (size_t i = 0; i < f.substructures.size(); ++i) EXPECT_EQ(f.substructures[i].number, static_cast<int>(i) + 1);
    for (size_t i = 0; i < f.superElements.size(); ++i) EXPECT_EQ(f.superElements[i].number, static_cast<int>(i) + 1);
    double wallArea = 0, slabArea = 0;
    for (const grammar::Placement& p : f.placements) {
        const grammar::Definition& sub = f.substructures.at(static_cast<size_t>(p.definition - 1));
        EXPECT_EQ(p.nodes.size(), sub.condensation.size()) << "placement " << p.id;
        for (const grammar::Placement& sp : sub.superElements) {
            const grammar::Definition& se = f.superElements.at(static_cast<size_t>(sp.definition - 1));
            EXPECT_EQ(sp.nodes.size(), se.condensation.size()) << "super element " << sp.definition;
            double area = 0;
            for (const grammar::Shell& s : se.shells) area += ShellArea(se, s);
            (p.definition == 1 ? wallArea : slabArea) += area;
        }
    }
    EXPECT_NEAR(wallArea, expectedWallArea, 1e-6 * expectedWallArea);
    EXPECT_NEAR(slabArea, 2 * 600.0 * 400, 1e-6 * slabArea);
}

} // namespace worked

#pragma once
// What a placed substructure takes from its nodes after a static run: its condensed stiffness times
// the displacements of its boundary nodes, and the resultant of those forces at one level (base
// reactions, storey shears), checked against the loads by equilibrium.
#include "kelo/engine/Analysis.h"

#include <array>
#include <cmath>
#include <vector>

namespace kelotest {

// Forces of placement p (0-based) at its nodes, 6 per node (UX..RZ order), in the placement's order.
inline std::vector<std::array<double, 6>> PlacementForces(const CAnalysis& a, size_t p)
{
    const CSubAssInfo& pl = a.subAssInfos[p];
    const CSubStr& s = a.subStrs[static_cast<size_t>(pl.subStrId - 1)];
    CMatrix ub(6 * pl.nodeCount, 1);
    for (int k = 0; k < pl.nodeCount; ++k)
        for (int j = 1; j <= 6; ++j) ub.At(6 * k + j, 1) = a.nodeDisp.At(pl.nodeIds[static_cast<size_t>(k)], j);
    const CMatrix f = s.Kbb * ub;
    std::vector<std::array<double, 6>> out(static_cast<size_t>(pl.nodeCount));
    for (int k = 0; k < pl.nodeCount; ++k)
        for (int j = 0; j < 6; ++j) out[static_cast<size_t>(k)][static_cast<size_t>(j)] = f.At(6 * k + j + 1, 1);
    return out;
}

// Resultant (three forces, three moments about the origin) of the forces placement p takes from its
// nodes at level z.
inline std::array<double, 6> ResultantAtLevel(const CAnalysis& a, size_t p, double z)
{
    const CSubAssInfo& pl = a.subAssInfos[p];
    const auto f = PlacementForces(a, p);
    std::array<double, 6> r{};
    for (int k = 0; k < pl.nodeCount; ++k) {
        const CNode& n = a.nodes[static_cast<size_t>(pl.nodeIds[static_cast<size_t>(k)] - 1)];
        if (std::fabs(n.z - z) > 1e-6) continue;
        const auto& g = f[static_cast<size_t>(k)];
        r[0] += g[0];
        r[1] += g[1];
        r[2] += g[2];
        r[3] += n.y * g[2] - n.z * g[1] + g[3];
        r[4] += n.z * g[0] - n.x * g[2] + g[4];
        r[5] += n.x * g[1] - n.y * g[0] + g[5];
    }
    return r;
}

} // namespace kelotest

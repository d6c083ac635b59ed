#pragma once
// The check that catches numbering, ordering and mirror faults of the assembly at once: every
// placement puts what it places down unturned, so its k-th node minus the k-th boundary node of what
// it places is one and the same vector for all k. Super-element placements in the wall substructures
// are checked against the mesh whose definition the writer writes for that number; the wall and slab
// placements of the analysis model against their substructure's nodes.
#include "pradel/doc/PradelDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace assemblycheck {

// The mesh whose definition stands for super element s: the own mesh of that number, else the first
// copy that carries it.
inline const SuperElementMesh* Definition(const CPradelDoc& doc, int s)
{
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.id > 0 && m.superElementId == s) return &m;
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.superElementId == s) return &m;
    return nullptr;
}

struct Vec {
    double x, y, z;
};

inline void ExpectTranslation(const std::vector<Vec>& placed, const std::vector<Vec>& defined, const std::string& what)
{
    ASSERT_EQ(placed.size(), defined.size()) << what;
    for (size_t k = 0; k < placed.size(); ++k) {
        EXPECT_EQ(placed[k].x - defined[k].x, placed[0].x - defined[0].x) << what << ", node " << k + 1;
        EXPECT_EQ(placed[k].y - defined[k].y, placed[0].y - defined[0].y) << what << ", node " << k + 1;
        EXPECT_EQ(placed[k].z - defined[k].z, placed[0].z - defined[0].z) << what << ", node " << k + 1;
    }
}

template <class Node>
Vec At(const Node& n)
{
    return {n.x, n.y, n.z};
}

inline void ExpectPlacementsAreTranslations(const CPradelDoc& doc)
{
    for (const WallSubstructure& w : doc.m_wallSubstructures)
        for (size_t p = 0; p < w.placements.size(); ++p) {
            const SuperElementPlacement& pl = w.placements[p];
            const std::string what = "substructure " + std::to_string(w.id) + " placement " + std::to_string(p + 1);
            const SuperElementMesh* def = Definition(doc, pl.superElementId);
            ASSERT_NE(def, nullptr) << what;
            std::vector<Vec> placed, defined;
            for (const CondensationNode& n : pl.nodes) {
                ASSERT_GE(n.nodeId, 1) << what;
                ASSERT_LE(static_cast<size_t>(n.nodeId), w.nodes.size()) << what;
                placed.push_back(At(w.nodes[static_cast<size_t>(n.nodeId - 1)]));
            }
            for (const CondensationNode& n : def->condensation) defined.push_back(At(n));
            ExpectTranslation(placed, defined, what);
        }
    auto model = [&](const std::vector<SubstructurePlacement>& list, const char* kind) {
        for (size_t p = 0; p < list.size(); ++p) {
            const SubstructurePlacement& pl = list[p];
            const std::string what = std::string(kind) + " placement " + std::to_string(p + 1);
            std::vector<Vec> placed, defined;
            for (int id : pl.nodeIds) {
                ASSERT_GE(id, 1) << what;
                ASSERT_LE(static_cast<size_t>(id), doc.m_model.nodes.size()) << what;
                placed.push_back(At(doc.m_model.nodes[static_cast<size_t>(id - 1)]));
            }
            if (pl.subId == doc.m_slabSubstructure.id) {
                for (const CondensationNode& n : doc.m_slabSubstructure.nodes) defined.push_back(At(n));
            } else {
                ASSERT_GE(pl.subId, 1) << what;
                ASSERT_LE(static_cast<size_t>(pl.subId), doc.m_wallSubstructures.size()) << what;
                for (const CondensationNode& n : doc.m_wallSubstructures[static_cast<size_t>(pl.subId - 1)].nodes)
                    defined.push_back(At(n));
            }
            ExpectTranslation(placed, defined, what);
        }
    };
    model(doc.m_model.wallPlacements, "wall");
    model(doc.m_model.slabPlacements, "slab");
}

} // namespace assemblycheck

#pragma once
// The model document: one object per open model. It owns the building model as plain records held
// by value (public lists that the commands read and change directly), everything meshing and
// assembly derive from it, and a few analysis settings. It holds no editing state: grid, camera and
// switches belong to the structure view. Pure logic: no toolkit, no window.
#include "pradel/doc/ModelDocSeam.h"
#include "pradel/doc/Records.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CPradelDoc {
public:
    CPradelDoc();
    CPradelDoc(const CPradelDoc&) = delete;
    CPradelDoc& operator=(const CPradelDoc&) = delete;

    // ---- The model (declaration order is the model's own order) ----
    std::vector<StoryRecord> m_stories;  // bottom storey first
    std::vector<PlanPoint> m_planPoints; // plan points (z = 0) and raised points
    std::vector<PlanLine> m_planLines;
    std::vector<int> m_selLines;            // ids of the selected lines
    std::vector<int> m_selPoints;           // ids of the selected points
    std::vector<UnitPlane> m_unitPlanes;    // wall panels, corners as plan-point ids
    std::vector<UnitPlane> m_unitPlanesIdx; // the same panels, corners as positions in m_planPoints
    std::vector<LevelDivision> m_levelDivisions;
    std::vector<WallDivision> m_wallDivisions;
    std::vector<SuperElementMesh> m_seMeshes;
    std::vector<WallSubstructure> m_wallSubstructures;
    AnalysisModel m_model;
    std::vector<SuperElementRecord> m_superElements; // floor slabs, one per storey
    std::vector<float> m_slabGridX;
    std::vector<float> m_slabGridY;
    SlabMesh m_slabMesh;
    SlabSubstructure m_slabSubstructure;
    StoryForces m_storyForceX;
    StoryForces m_storyForceY;
    int m_nSolver = 1;       // 0 "Band", 1 "SkyLine"
    int m_nModes = 0;        // modes of the eigenvalue analysis
    int m_nAnalysisType = 0; // first field of the solver input's control line
    double m_period = 0.0;   // combined period of the last eigenvalue results read, seconds
    std::vector<MaterialRecord> m_materials;

    // Empties m_materials and fills the six default concrete grades, C150 to C300.
    void InitDefaultMaterials();

    // ---- Modified state ----
    // Every command that changes the model calls MarkModified, so that closing or leaving the
    // program asks to save. The hook (installed by the framework side) hears every change of the flag.
    void MarkModified() { SetModifiedFlag(true); }
    void SetModifiedFlag(bool modified);
    bool IsModified() const { return m_bModified; }
    void SetModifiedHook(std::function<void(bool)> hook) { m_modifiedHook = std::move(hook); }

    // ---- Views ----
    // The framework side attaches the document's view list; null detaches it.
    void SetViewList(const IModelViewList* views) { m_pViews = views; }
    // The first view of the document that is a V (or derived from it), null when none is.
    template <class V>
    V* FindViewOfClass() const
    {
        if (!m_pViews) return nullptr;
        for (CModelViewBase* view : m_pViews->Views())
            if (auto* found = dynamic_cast<V*>(view)) return found;
        return nullptr;
    }

    // ---- Model helpers shared by the commands ----
    // Position of the first plan point with this id, -1 when there is none.
    int FindPlanPointIndex(int id) const;
    // Position of the first plan point with exactly these coordinates, -1 when there is none.
    int FindPlanPointAt(float x, float y, float z) const;
    // The plan point at a corner of a panel of m_unitPlanesIdx; null when the corner names none.
    const PlanPoint* PanelCorner(const UnitPlane& indexedPanel, int k) const;
    // Level of the top of storey k (1-based): StoryLevels(m_stories)[k]; 0 for k <= 0, the top of
    // the building for k past the last storey.
    float StoryTopLevel(int k) const;

    // Rebuilds m_unitPlanesIdx from m_unitPlanes: the same panels with every corner id replaced by its
    // position in m_planPoints. A panel with a corner id that names no point keeps -1 there and is
    // marked unusable in both lists.
    void RebuildIndexedPlanes();
    // The panels of m_unitPlanes that are not usable, with the corner ids that name no point, as one
    // text ("패널 3 (모서리 점 12 없음), ..."; at most kListedPanels listed, then the number of the
    // rest); empty when every panel is usable. Loading says it once, and the analysis refuses the
    // model while it is not empty.
    std::string DescribeUnusablePanels() const;
    static constexpr size_t kListedPanels = 20;
    // Gives each line's two end copies the id of the first plan point at their coordinates (0 when
    // none), as the lines of a file carry coordinates only.
    void ReattachLineEnds();

private:
    bool m_bModified = false;
    std::function<void(bool)> m_modifiedHook;
    const IModelViewList* m_pViews = nullptr;
};

// The levels of the storeys' floors (cm): entry 0 is the ground (0), entry k the top of the k-th
// storey of the list, each the float sum of the one below and the storey's height. Every level of the
// model (raised plan points, mesh rows, placements, slabs, rigid floors) comes from this one
// computation, so that nodes of one floor are equal floats whatever the heights.
std::vector<float> StoryLevels(const std::vector<StoryRecord>& stories);
// Position (0-based) of the first storey numbered `number`; the list's size when none is.
size_t StoryPosition(const std::vector<StoryRecord>& stories, int number);

// The id for a new record of a list: the largest id in the list plus one (1 for an empty list), so
// ids stay unique after records have been removed.
template <class Record>
int NextId(const std::vector<Record>& list)
{
    int top = 0;
    for (const Record& r : list) top = std::max(top, r.id);
    return top + 1;
}

/*
 * Runs the analysis commands on a document and its view state. Both runs first call
 * PrepareAnalysis and start the solver only if that reports Ok. The eigenvalue run then also
 * clears the displayed results and refills the mode list.
 */
#include "pradel/analysis/AnalysisCommands.h"

#include "pradel/analysis/PostViews.h"
#include "pradel/analysis/Preparation.h"
#include "pradel/analysis/Programs.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include <cstdio>

namespace analysis {

void SetAnalysisType(CPradelDoc& doc, int type) { doc.m_nAnalysisType = type; }

bool RunEquivalentStatic(CPradelDoc& doc, EstViewState& state, solverinput::IStructureTree* tree,
                         const std::filesystem::path& folder, platform::IMessages& msgs)
{
    if (!PrepareAnalysis(doc, state, RunKind::EquivalentStatic, 0, tree, folder, msgs).Ok()) return false;
    return LaunchSolver(msgs);
}

void ClearResultsShown(CPradelDoc& doc, EstViewState& state)
{
    for (PlanPoint& p : doc.m_planPoints) p.result = {};
    for (SuperElementRecord& se : doc.m_superElements)
        for (PlanPoint& c : se.corner) c.result = {};
    // Both panel lists hold their own openings, so each must be cleared.
    for (auto* panels : {&doc.m_unitPlanes, &doc.m_unitPlanesIdx})
        for (UnitPlane& u : *panels)
            for (OpeningRecord& o : u.openings) o.displacement = {};
    for (MeshNode& n : doc.m_model.nodes) n.result = {};
    state.m_maxDisp = 0;
    state.m_nDispScale = 0;
}

bool RunEigen(CPradelDoc& doc, EstViewState& state, const EigenOptions& options, solverinput::IStructureTree* tree,
              IModeList* modes, const std::filesystem::path& folder, platform::IMessages& msgs)
{
    if (!PrepareAnalysis(doc, state, RunKind::Eigen, options.modeCount, tree, folder, msgs).Ok()) return false;
    const bool started = LaunchSolver(msgs);
    // Cleared only after a successful start; a failed launch leaves the earlier results on
    // display.
    if (started) ClearResultsShown(doc, state);
    // A missing mode list is reported only after the launch, so it does not change the returned
    // value.
    if (!modes) {
        msgs.Info(kNoModeTree);
        return started;
    }
    // Old entries go first, or a repeated run would append to them. This point is reached even if
    // the solver did not start.
    modes->RemoveAllModes();
    // The count comes from the document, not from options; an m_nModes of 3 gives Mode1, Mode2 and
    // Mode3.
    for (int i = 1; i <= doc.m_nModes; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "Mode%d", i);
        modes->AddMode(label);
    }
    return started;
}

} // namespace analysis

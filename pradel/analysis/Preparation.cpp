#include "pradel/analysis/Preparation.h"

#include "pradel/analysis/Seismic.h"
#include "pradel/analysis/SolverInput.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Assembly.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

namespace analysis {

PrepareResult PrepareAnalysis(CPradelDoc& doc, EstViewState& state, RunKind kind, int modes,
                              solverinput::IStructureTree* tree, const std::filesystem::path& folder,
                              platform::IMessages& sink)
{
    mesh::RepeatedMessages msgs(sink);
    PrepareResult r;
    if (state.m_meshSize == 0) {
        msgs.Info(kNotMeshed);
        return r;
    }
    // A building one wall short must not reach the solver as if it were the model.
    if (const std::string dropped = doc.DescribeUnusablePanels(); !dropped.empty()) {
        msgs.Info(std::string(kUnusablePanels) + "\n" + dropped);
        r.status = PrepareStatus::UnusablePanels;
        return r;
    }
    if (!mesh::CheckModelRanges(doc, msgs) || !mesh::MeshSizeWithinLimit(doc, state.m_meshSize, msgs)) {
        r.status = PrepareStatus::Refused;
        return r;
    }
    mesh::SnapToStoryLevels(doc);
    if (kind == RunKind::Eigen) {
        if (modes <= 0) {
            msgs.Info(kBadModeCount);
            r.status = PrepareStatus::NoModes;
            return r;
        }
        doc.m_nModes = modes;
        doc.m_nAnalysisType = 1;
        state.m_nAnalysisKind = 202;
    } else {
        doc.m_nAnalysisType = 0;
        state.m_nAnalysisKind = 201;
    }
    // From here the mesh is built anew: whatever input this window wrote before no longer describes
    // it, so until the new input is written no results are this window's (an empty stamp matches none).
    state.m_writtenInput = WrittenInputStamp{};
    // The second pass numbers the nodes only while the view is not in pre-processing mode (set above).
    if (!state.m_bMeshDivided) mesh::DivideLinesByStory(doc, state, msgs);
    state.m_bMeshDivided = 0;
    const mesh::MeshOutcome meshed = mesh::BuildSuperElementMeshes(doc, state, msgs);
    if (!meshed.Ok()) {
        if (meshed.status == mesh::MeshStatus::NotBuilt) msgs.Info(kMeshNotBuilt);
        r.status = PrepareStatus::MeshFailed;
        return r;
    }
    if (!mesh::ConfirmCDNS_INFO(doc, state, msgs)) {
        r.status = PrepareStatus::AssemblyFailed;
        return r;
    }
    if (kind == RunKind::EquivalentStatic && state.m_bSeismicDone && !seismic::DistributeStoryForces(doc, msgs)) {
        r.status = PrepareStatus::LoadsFailed;
        return r;
    }
    WrittenInputStamp written;
    if (!solverinput::WriteSolverInput(doc, state, tree, folder, msgs, &written)) {
        r.status = PrepareStatus::WriteFailed;
        return r;
    }
    state.m_writtenInput = written;
    r.status = PrepareStatus::Written;
    r.input = folder / solverinput::kInputFileName;
    return r;
}

} // namespace analysis

#pragma once
// The analysis commands of the structure view as plain functions over the document and the view's
// state: the equivalent static and eigenvalue runs (the preparation, then the solver started only
// when the whole input is in place) and the commands that only set the analysis type. The dialogs
// and the finding of the mode tree stay with the view. No Qt.
#include "platform/Messages.h"

#include <filesystem>

class CPradelDoc;
struct EstViewState;

namespace solverinput {
class IStructureTree;
}

namespace analysis {

class IModeList;

inline constexpr const char* kNoModeTree = "ModeTreeView를 제대로 생성할 수 없습니다.";

// The eigenvalue dialog's values; only the number of modes is used.
struct EigenOptions {
    int modeCount = 5;
    int iterations = 20;
    int subspace = 0;
    double tolerance = 1e-6;
};

// "정적해석", "응답스펙트럼해석", "시간이력해석": the analysis type only (0 static, 1 dynamic); nothing
// is written or started.
void SetAnalysisType(CPradelDoc& doc, int type);

// The equivalent static run: the preparation into folder, and the solver started only when the
// input was written. True when the solver was started.
bool RunEquivalentStatic(CPradelDoc& doc, EstViewState& state, solverinput::IStructureTree* tree,
                         const std::filesystem::path& folder, platform::IMessages& msgs = platform::Messages());

// The displacements and mode-shape values the structure view draws, gone: those of the plan points,
// the slab corners, the openings and the analysis nodes, the largest displacement read and the
// deformation scale. The picture is the building at rest.
void ClearResultsShown(CPradelDoc& doc, EstViewState& state);

// The eigenvalue run with the dialog's values (after OK): a mode count below 1 is refused before
// anything changes; otherwise the preparation, the solver started only when the input was written,
// and the mode list filled with "Mode1" .. "ModeN" (kNoModeTree when there is none). Once the solver
// has started, the results shown are cleared (ClearResultsShown): the run empties the displacement
// file, so a deformed shape of an earlier static run no longer stands for anything. True when the
// solver was started.
bool RunEigen(CPradelDoc& doc, EstViewState& state, const EigenOptions& options, solverinput::IStructureTree* tree,
              IModeList* modes, const std::filesystem::path& folder, platform::IMessages& msgs = platform::Messages());

} // namespace analysis

#pragma once
// The preparation that the analysis commands run before the solver starts, as one function: the
// model's range check (mesh::CheckModelRanges) and the node limit, the points within a rounding step
// of a storey level put on it, the first mesh pass when the mesh is not divided, the second pass with
// node numbering, the rigid beams and the substructure assembly, the storey forces when the seismic
// loads have been computed (static runs only), and the solver input written into a folder. The
// interactive commands and the headless "--write-input" entry both call it; starting the solver is
// the caller's business, and only after a result that is Ok. Plain code: no Qt, no GL, every message
// through the sink handed in.
#include "platform/Messages.h"

#include <filesystem>

class CPradelDoc;
struct EstViewState;

namespace solverinput {
class IStructureTree;
}

namespace analysis {

inline constexpr const char* kNotMeshed = "구조물이 메쉬로 끊어지지 않았습니다.";
inline constexpr const char* kBadModeCount = "고려할 모드 수 입력이 잘못 되었습니다.";
inline constexpr const char* kMeshNotBuilt = "메쉬를 생성할 수 없습니다.";
// Followed by the list of the panels (CPradelDoc::DescribeUnusablePanels).
inline constexpr const char* kUnusablePanels =
    "모서리 점 번호가 모델에 없는 벽 패널이 있어 해석 입력을 만들지 않았습니다. 층 올리기를 다시 하십시오.";

enum class RunKind {
    EquivalentStatic, // analysis type 0, view kind 201, storey forces applied when computed
    Eigen,            // analysis type 1, view kind 202, the given number of modes, no storey forces
};

enum class PrepareStatus {
    Written,        // the whole input file is in place
    NotMeshed,      // no mesh size: kNotMeshed; nothing changed
    NoModes,        // an eigenvalue run with 0 modes: kBadModeCount; nothing changed
    UnusablePanels, // a panel names a corner point that does not exist: kUnusablePanels; nothing changed
    Refused,        // the mesh size makes too many nodes, or a storey, panel, wall or slab is out of
                    // range or a panel degenerate (mesh::CheckModelRanges, reported); nothing changed
    MeshFailed,     // the second pass or its numbering failed (reported)
    AssemblyFailed, // the substructure assembly failed (reported)
    LoadsFailed,    // the storey forces no longer match the storeys (reported)
    WriteFailed,    // the writer refused or the file could not be written (reported)
};

struct PrepareResult {
    PrepareStatus status = PrepareStatus::NotMeshed;
    std::filesystem::path input; // the written file when Ok
    bool Ok() const { return status == PrepareStatus::Written; }
};

// Runs the preparation of one analysis run. doc.m_nModes is set to `modes` for an eigenvalue run.
// state.m_meshSize must be set (the mesh command's size); state.m_nBaseSupport decides whether the
// assembly asks about the base supports (0) or takes the earlier answer. `tree` receives the
// substructure and super-element entries (null: the writer's message about the missing tree). Once
// the input is written, state.m_writtenInput holds its stamp: the results this window reads must be
// of that input. A run that fails once the mesh is being built again leaves an empty stamp, which no
// results match.
PrepareResult PrepareAnalysis(CPradelDoc& doc, EstViewState& state, RunKind kind, int modes,
                              solverinput::IStructureTree* tree, const std::filesystem::path& folder,
                              platform::IMessages& msgs = platform::Messages());

} // namespace analysis

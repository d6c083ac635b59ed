#pragma once
// The structure view's command map: every command id the view answers, its menu text and handler
// name, and, for the commands that only change the view state, the handler itself as a function
// over (model, state). Commands whose handlers need dialogs, meshing or the analysis are listed
// with no function: their modules bind them to the view when they exist. An id with no bound
// handler is disabled by the command router.
#include <vector>

class CPradelDoc;
struct EstViewState;

namespace estcmd {
constexpr int GridLines = 32771;
constexpr int Rotate = 32772;
constexpr int Pan = 32773;
constexpr int Zoom = 32774;
constexpr int DrawLine = 32776;
constexpr int RaiseStories = 32777;
constexpr int SelectRect = 32778;
constexpr int UnselectAll = 32779;
constexpr int UnselectRect = 32780;
constexpr int MoveCopy = 32781;
constexpr int ShowLabelOffset = 32783;
constexpr int MirrorCopy = 32785;
constexpr int ViewXY = 32786;
constexpr int ViewXZ = 32787;
constexpr int ViewYZ = 32788;
constexpr int SuperElement = 32789;
constexpr int TogglePointNumbers = 32790;
constexpr int ToggleLineNumbers = 32791;
constexpr int ZoomReset = 32792;
constexpr int TogglePoints = 32795;
constexpr int ToggleGrid = 32796;
constexpr int ModelRectOnly = 32798;
constexpr int ReversePick = 32799;
constexpr int ToggleOutline = 32800;
constexpr int ToggleUnitPlanes = 32803;
constexpr int GenerateMesh = 32811;
constexpr int ToggleMesh = 32817;
constexpr int EquivalentStatic = 32818;
constexpr int PreMode = 32821;
constexpr int SeismicLoads = 32822;
constexpr int ToggleSlabs = 32823;
constexpr int ToggleSlabMesh = 32824;
constexpr int Displacements = 32825;
constexpr int NodalLoads = 32827;
constexpr int StaticAnalysis = 32828;
constexpr int EigenAnalysis = 32830;
constexpr int SpectrumAnalysis = 32831;
constexpr int TimeHistoryAnalysis = 32832;
constexpr int StressContour = 32833;
constexpr int AnalysisOptions = 32834;
constexpr int ModeShape = 32835;
constexpr int ToggleWallMesh = 32836;
constexpr int PostMode = 32838;
constexpr int Material = 32839;
constexpr int SelectStoryNodes = 32840;
constexpr int ToggleStoryNodes = 32841;
constexpr int ToggleWireFrame = 32842;
} // namespace estcmd

// Ids of the view's menu that have no handler anywhere and stay disabled.
inline constexpr int kEstUnhandledIds[] = {32775, 32782, 32784, 32819};

// Applies a command to the state; returns true when the picture must be redrawn.
using EstStateHandler = bool (*)(CPradelDoc& doc, EstViewState& state);

struct EstCommand {
    int id;
    const char* menuText;    // as the menu shows it (empty: no menu item)
    const char* handlerName; // the view's handler
    EstStateHandler apply;   // null: bound by the module that owns the command
};

// Every command of the view's map, in id order.
const std::vector<EstCommand>& EstCommandTable();
// The entry for an id, null when the view has no such command.
const EstCommand* FindEstCommand(int id);

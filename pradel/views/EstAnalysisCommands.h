#pragma once
// The structure view's analysis and result commands: the runs that prepare the input and start the
// solver, the option dialogs, the start of the stress post-processor, the readers of displacements
// and mode shapes, and the double-click hand-over of one super element. Each handler gathers what it
// needs from dialogs and the document's windows and leaves the rules to pradel/analysis. Files are
// read and written in the working directory, where the started programs run.
class CEstView;

// 32818: the equivalent static run.
void OnEquivalentStaticAnalysis(CEstView& view);
// 32830: the mesh check, the eigenvalue dialog, then the run and the mode tree's entries.
void OnEigenAnalysis(CEstView& view);
// 32834: the analysis options dialog.
void OnAnalysisOptions(CEstView& view);
// 32825: the first load case's displacements onto the model.
void ReadDisplacements(CEstView& view);
// One mode (1-based) of the eigenvalue file onto the model (the mode tree's entries call it); false
// when it could not be read (the reader has said why).
bool ReadModeShapes(CEstView& view, int mode);
// 32835: mode 1, then the panel's mode-shape scale.
void OnModeShape(CEstView& view);
// The double click at a device point: in post mode with a super element chosen in the tree, the
// picked wall's super element handed over to the super-element post-processor.
void OnLButtonDblClk(CEstView& view, int x, int y);

// Binds the handlers to their ids of the view's command map.
void BindAnalysisCommands(CEstView& view);

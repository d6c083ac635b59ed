#pragma once
// The structure view's commands that run a dialog or reach the model window: storey raising, the
// storey-node choice, the label-offset message and the material dialog. Each handler gathers values
// through its dialog and leaves the rules to the plain functions of EstStories.h.
class CEstView;

inline constexpr const char* kNoStructureTree = "TreeView를 제대로 생성할 수 없습니다.";

// 32777: the storey-height dialog, then the building is raised and the extruded view opened.
void OnRaiseStories(CEstView& view);
// 32840: the storey-node dialog; OK shows the floor nodes of the storey chosen.
void OnSelectStoryNodes(CEstView& view);
// 32783: a message with the label offset ("%f").
void OnShowLabelOffset(CEstView& view);
// 32839: the material dialog; OK adds the grade chosen to the structure tree's materials.
void OnMaterial(CEstView& view);

// Binds the four handlers to their ids of the view's command map.
void BindStoryCommands(CEstView& view);

/*
 * Connects the view's dialog commands to the document. BindStoryCommands registers one handler per
 * command id. The raising and storey-node handlers run their dialog modally, change the document
 * or view state once it is accepted, and request a repaint; the material handler passes its result
 * on through a callback.
 */
#include "pradel/views/EstStoryCommands.h"

#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "pradel/dialogs/MaterialDlg.h"
#include "pradel/dialogs/StoryHeightDlg.h"
#include "pradel/dialogs/StoryNodeDlg.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstStories.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ModelFrame.h"
#include "pradel/views/StructureTree.h"

#include <charconv>
#include <string>

void OnRaiseStories(CEstView& view)
{
    view.m_nToolMode = esttool::RaiseStories; // stays so even when the dialog is cancelled
    CPradelDoc* doc = view.GetModel();
    if (!doc) return;
    CStoryHeightDlg dlg(&view);
    dlg.m_bFirstTime = doc->m_stories.empty() ? 1 : 0;
    dlg.m_stories = doc->m_stories;
    if (platform::RunModal(dlg) != QDialog::Accepted) return;
    // On a refusal m_stories keeps the old list, which still matches the building in place.
    // GenerateStories does not store the list itself, so the assignment after it is needed for
    // later level lookups.
    if (!GenerateStories(*doc, dlg.m_stories, dlg.m_bCreateSlabs)) return;
    doc->m_stories = dlg.m_stories;
    view.Invalidate();
    // The extruded view opens (or takes the focus) after every raise.
    if (IModelFrame* frame = IModelFrame::Of(&view)) frame->ShowExtrudedViewWindow();
}

void OnSelectStoryNodes(CEstView& view)
{
    CPradelDoc* doc = view.GetModel();
    CStoryNodeDlg dlg(doc ? doc->m_stories : std::vector<StoryRecord>{}, &view);
    if (platform::RunModal(dlg) != QDialog::Accepted) return;
    view.m_bShowStoryNodes = 1;
    view.m_storyNodeLevel = doc ? StoryLevel(*doc, dlg.m_nSelected) : 0.0f;
    view.Invalidate();
}

void OnShowLabelOffset(CEstView& view)
{
    // "%f" in the C locale.
    char text[64];
    // to_chars writes no terminating zero, so the string is built from the range up to r.ptr; an
    // error gives an empty text.
    const auto r = std::to_chars(text, text + sizeof text, view.m_labelOffset, std::chars_format::fixed, 6);
    platform::Messages().Info(std::string(text, r.ec == std::errc() ? r.ptr : text));
}

void OnMaterial(CEstView& view)
{
    CPradelDoc* doc = view.GetModel();
    CPradelDoc defaults; // a view with no model shows the default grades
    CMaterialDlg dlg((doc ? *doc : defaults).m_materials, &view);
    // Looks the tree up when the grade is accepted, not when the dialog opens. A view with no
    // model takes the same message path as a document with no tree view.
    dlg.m_onAccept = [doc](const std::string& name) {
        IStructureTree* tree = doc ? doc->FindViewOfClass<IStructureTree>() : nullptr;
        if (!tree) platform::Messages().Info(kNoStructureTree);
        else tree->AddMaterialItem(name);
    };
    platform::RunModal(dlg);
}

void BindStoryCommands(CEstView& view)
{
    // The handlers hold the view by reference, so they must not outlive it; they are stored in
    // that view's own command map.
    view.BindCommand(estcmd::RaiseStories, [&view] { OnRaiseStories(view); });
    view.BindCommand(estcmd::SelectStoryNodes, [&view] { OnSelectStoryNodes(view); });
    view.BindCommand(estcmd::ShowLabelOffset, [&view] { OnShowLabelOffset(view); });
    view.BindCommand(estcmd::Material, [&view] { OnMaterial(view); });
}

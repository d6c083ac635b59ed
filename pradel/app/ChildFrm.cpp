/*
 * Lays out one model window and manages the two auxiliary windows opened from it. The element tree
 * is declared first and turned into real windows in one step, after which the structure view is
 * looked up by its id and given the model. Auxiliary windows are created on demand and remembered
 * only once they have opened; an open one is reused, and one held by another model window blocks a
 * second. Pane switching works on the document's list of views, narrowed to those inside this
 * frame.
 */
#include "pradel/app/ChildFrm.h"

#include "pradel/app/ModelDocument.h"
#include "pradel/views/ELEViewDlg.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ExtrViewDlg.h"

#include <QEvent>
#include <QMdiSubWindow>

#include <algorithm>

CChildFrame::CChildFrame()
{
    OnCommand(kCmdExtrudedView, [this] { ShowExtrudedViewWindow(); });
    OnCommand(platform::cmd::NextPane, [this] { ActivateNextPane(false); });
    OnCommand(platform::cmd::PrevPane, [this] { ActivateNextPane(true); });
}

CChildFrame::~CChildFrame() = default;

// The element calls only describe the layout; the windows exist after CreateElements, so the hot
// keys are set before it and GetWnd is used after it. The framework takes ownership of each
// element, and the raw pointers kept here serve as parents and for the hot keys.
bool CChildFrame::OnCreateClient(platform::CreateContext& ctx)
{
    auto& fw = m_Framework;
    TVisualElement* split = fw.AddElement(std::make_unique<TVisualElement>(Splitter, "Torvan", 1, 2, &ctx));
    TVisualElement* view =
        fw.AddChildElement(split, std::make_unique<TVisualElement>(StructureView, 0, 0, &ctx, "CEstView", 850, 0));
    TVisualElement* tabs =
        fw.AddChildElement(split, std::make_unique<TVisualElement>(TabWindow, 0, 1, &ctx, "TPradel", 0, 0));
    TVisualElement* tree =
        fw.AddChildElement(tabs, std::make_unique<TVisualElement>(TreeTab, "구조물 정보", &ctx, "CDummyTree"));
    TVisualElement* post = fw.AddChildElement(tabs, std::make_unique<TVisualElement>(PostTab, "후처리", 2, 1, &ctx));
    TVisualElement* form =
        fw.AddChildElement(post, std::make_unique<TVisualElement>(PostForm, 0, 0, &ctx, "CPostForm", 0, 250));
    TVisualElement* modes =
        fw.AddChildElement(post, std::make_unique<TVisualElement>(ModeTree, 1, 0, &ctx, "CModeTree", 0, 0));
    if (!split || !view || !tabs || !tree || !post || !form || !modes) return false;
    view->SetHotKey('1');
    tree->SetHotKey('2');
    form->SetHotKey('3');
    modes->SetHotKey('4');
    if (!fw.CreateElements(this)) return false;

    // The structure view draws the document's model.
    if (auto* doc = dynamic_cast<CModelDocument*>(ctx.document))
        if (auto* est = dynamic_cast<CEstView*>(fw.GetWnd(StructureView))) est->SetModel(&doc->Model());
    return true;
}

// Null when the structure view does not exist or is of another class.
CEstView* CChildFrame::MainView() { return dynamic_cast<CEstView*>(m_Framework.GetWnd(StructureView)); }

void CChildFrame::OnDestroy() { m_Framework.Destroy(); }

void CChildFrame::showEvent(QShowEvent* event)
{
    platform::ChildFrame::showEvent(event);
    // A model window is maximised when its window is shown. The frame also gets show events while
    // its sub-window changes state (restore, cascade, tile hide and show it again), which must keep
    // the state the user chose, so the rule acts once per sub-window, when it first appears.
    QMdiSubWindow* s = SubWindow();
    // A show event without a sub-window is not recorded, so a later one can still maximise the
    // frame.
    if (!s || m_shownSubWindow == s) return;
    // Recorded before showMaximized, which can itself raise show events; those then return at the
    // test above.
    m_shownSubWindow = s;
    if (!s->isMaximized()) s->showMaximized();
}

// The guarded pointer turns null when the window is destroyed; the open test also rules out one
// that still exists but is closed.
CExtrViewDlg* CChildFrame::ExtrudedView() const
{
    return m_pExtrView && m_pExtrView->IsOpen() ? m_pExtrView.data() : nullptr;
}

CELEViewDlg* CChildFrame::WallEditor() const
{
    return m_pWallEditor && m_pWallEditor->IsOpen() ? m_pWallEditor.data() : nullptr;
}

void CChildFrame::ShowExtrudedViewWindow()
{
    if (CExtrViewDlg* open = ExtrudedView()) {
        open->raise();
        open->activateWindow();
        open->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Tested after this frame's own window, which would otherwise count as open and never be
    // raised.
    if (CExtrViewDlg::IsAnyOpen()) return; // another model window's view
    auto* dlg = new CExtrViewDlg(this);
    // On failure the member is still unset, so deleting the window leaves nothing behind.
    if (!dlg->ShowExtrudedView()) {
        delete dlg;
        return;
    }
    m_pExtrView = dlg;
}

// Returns the editor already open in this frame, or a new one; null when another frame holds it or
// creation fails. Unlike the extruded view, an open editor is not raised here.
CELEViewDlg* CChildFrame::OpenWallEditor()
{
    if (CELEViewDlg* open = WallEditor()) return open;
    if (CELEViewDlg::IsAnyOpen()) return nullptr; // another model window's editor
    auto* dlg = new CELEViewDlg(this);
    if (!dlg->CreateEditorWindow()) {
        delete dlg;
        return nullptr;
    }
    m_pWallEditor = dlg;
    return dlg;
}

// An editor that was already open receives the new record too.
bool CChildFrame::OpenWallEditor(const WallEditRecord& record)
{
    CELEViewDlg* editor = OpenWallEditor();
    if (!editor) return false;
    editor->SetWallRecord(record);
    return true;
}

void CChildFrame::ActivateNextPane(bool backwards)
{
    // The frame's visible, enabled views in creation order; the next one after the active view.
    std::vector<QWidget*> panes;
    if (platform::Document* doc = GetDocument())
        for (platform::View* v : doc->Views()) {
            QWidget* w = v->Widget();
            // The document may have views in other frames; the ancestor test keeps the switch
            // inside this one.
            if (w && isAncestorOf(w) && w->isVisible() && w->isEnabled()) panes.push_back(w);
        }
    if (panes.empty()) return;
    auto it = std::find(panes.begin(), panes.end(), GetActiveView());
    int i = it == panes.end() ? -1 : static_cast<int>(it - panes.begin());
    const int n = static_cast<int>(panes.size());
    // Adding n - 1 steps back without a negative remainder: of three panes, backwards from 0 gives
    // (0 + 2) % 3 = 2. When the active view is not in the list, both directions start at pane 0.
    i = i < 0 ? 0 : (i + (backwards ? n - 1 : 1)) % n;
    SetActiveView(panes[i]);
    panes[i]->setFocus(Qt::OtherFocusReason);
}

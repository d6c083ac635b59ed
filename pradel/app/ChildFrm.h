#pragma once
// The model window: an MDI child frame laid out by the tabbed view framework as
//   1 splitter "Torvan" (1 x 2)
//     2 structure view CEstView, 850 px wide                       Alt+1
//     3 tab window TPradel (tabs at the bottom)
//       4 tab "구조물 정보": structure tree CDummyTree               Alt+2
//       5 tab "후처리": splitter (2 x 1)
//         6 post-processing panel CPostForm, 250 px high           Alt+3
//         7 mode tree CModeTree                                     Alt+4
// The structure view is created first, so it is the document's first view and the frame's active
// view. The frame is shown maximised whenever it is shown, and opens the model's two auxiliary
// windows (the extruded view, command 32802, and the wall-opening editor), one of each in the
// program; frame and auxiliary windows refer to each other through guarded pointers.
#include "framework/VisualFx.h"
#include "platform/qt/Frames.h"
#include "pradel/views/ModelFrame.h"

#include <QPointer>

class CExtrViewDlg;
class QMdiSubWindow;
class CELEViewDlg;

// Command id of "구조물 뷰 보조창(&X)...".
inline constexpr int kCmdExtrudedView = 32802;

class CChildFrame : public platform::ChildFrame, public IModelFrame {
    Q_OBJECT
public:
    // Element ids of the layout.
    enum Element { Splitter = 1, StructureView, TabWindow, TreeTab, PostTab, PostForm, ModeTree };

    CChildFrame();
    ~CChildFrame() override;

    bool OnCreateClient(platform::CreateContext& context) override;
    void OnDestroy() override;

    void ShowExtrudedViewWindow() override;
    CELEViewDlg* OpenWallEditor() override;
    bool OpenWallEditor(const WallEditRecord& record) override;
    bool HasWallEditor() const override { return WallEditor() != nullptr; }
    CEstView* MainView() override;

    CExtrViewDlg* ExtrudedView() const;
    CELEViewDlg* WallEditor() const;

    TVisualFramework m_Framework;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ActivateNextPane(bool backwards);

    QPointer<CELEViewDlg> m_pWallEditor;
    QPointer<CExtrViewDlg> m_pExtrView;
    QPointer<QMdiSubWindow> m_shownSubWindow; // the sub-window already maximised on its first show
};

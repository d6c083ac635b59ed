#pragma once
// What the windows of a model reach of the model window (child frame) that holds them, without
// depending on the program's frame class: the two auxiliary windows of the model. A view finds it
// with IModelFrame::Of(view widget).
class CELEViewDlg;
class CEstView;
class QWidget;
struct WallEditRecord;

class IModelFrame {
public:
    virtual ~IModelFrame() = default;

    // Opens the extruded building view, or gives it the focus when this model window's one is open;
    // does nothing while another model window's extruded view is open.
    virtual void ShowExtrudedViewWindow() = 0;
    // Opens the wall-opening editor unless this model window's editor is already open; does nothing
    // while another model window's editor is open. Returns this model window's editor after the
    // call (null when it has none), to which the picked wall is then handed.
    virtual CELEViewDlg* OpenWallEditor() = 0;
    // Opens the editor as OpenWallEditor() does and hands it a picked wall; false when this model
    // window has no editor afterwards (another model window's editor is open).
    virtual bool OpenWallEditor(const WallEditRecord& record) = 0;
    // True while this model window's wall-opening editor is open.
    virtual bool HasWallEditor() const = 0;
    // The model window's structure view (its model and editing state), null before it exists.
    virtual CEstView* MainView() = 0;

    // The model window holding the widget, or null.
    static IModelFrame* Of(QWidget* w);
};

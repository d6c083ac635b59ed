#pragma once
// What the windows of a model reach of the model window (child frame) that holds them, without
// depending on the program's frame class: the two auxiliary windows of the model. A view finds it
// with IModelFrame::Of(view widget).
class CELEViewDlg;
class QWidget;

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

    // The model window holding the widget, or null.
    static IModelFrame* Of(QWidget* w);
};

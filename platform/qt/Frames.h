#pragma once
// Frames: a FrameWnd is a window whose client area holds one widget (a view, a splitter or a tab
// window) and that keeps an explicit active view; a ChildFrame is a FrameWnd shown in an MDI
// sub-window of the MainWindow for one document.
//
// A program's child frame derives from ChildFrame and overrides OnCreateClient to build its panes
// (for example with the layout framework) and OnDestroy to tear them down; without an override the
// frame creates the context's view class as its single view.
#include "platform/qt/Commands.h"
#include "platform/qt/Document.h"
#include "platform/qt/ViewRegistry.h"

#include <QPointer>
#include <QWidget>

class QMdiSubWindow;
class QVBoxLayout;

namespace platform {

class Document;
class View;

class FrameWnd : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit FrameWnd(QWidget* parent = nullptr);
    ~FrameWnd() override;

    // Makes w the widget filling the client area (an earlier client is only detached from the layout).
    void SetClient(QWidget* w);
    QWidget* Client() const { return client_; }
    // Creates context.newViewClass as the client; null when it cannot be created.
    QWidget* CreateView(const CreateContext& context);

    // The active view: the widget that receives the view's commands. Any widget may be made active;
    // View::OnActivateView is called on the old and the new one when notify is true.
    void SetActiveView(QWidget* view, bool notify = true);
    QWidget* GetActiveView() const { return active_; }
    View* GetActiveViewObject() const;
    // The document of the active view, else the frame's own document.
    virtual Document* GetActiveDocument() const;

    virtual bool IsMdiChild() const { return false; }

    // Builds the client area; the default creates context.newViewClass as the single view.
    virtual bool OnCreateClient(CreateContext& context);
    // Called once before the frame's windows are destroyed (frame closed or document closed).
    virtual void OnDestroy() {}
    // Runs OnDestroy once.
    void NotifyDestroy();

    // The FrameWnd holding w (w itself included), or null.
    static FrameWnd* Of(QWidget* w);

signals:
    void ActiveViewChanged(QWidget* view);

private:
    void OnFocusChanged(QWidget* old, QWidget* now);

    QVBoxLayout* layout_;
    QPointer<QWidget> client_;
    QPointer<QWidget> active_;
    bool destroyed_ = false;
};

class ChildFrame : public FrameWnd {
    Q_OBJECT
public:
    explicit ChildFrame(QWidget* parent = nullptr);
    ~ChildFrame() override;

    bool IsMdiChild() const override { return true; }
    Document* GetDocument() const { return document_; }
    Document* GetActiveDocument() const override;
    // The MDI sub-window holding this frame (null before the frame is added to the main window).
    QMdiSubWindow* SubWindow() const;

protected:
    // Closing the last frame of a modified document asks to save it; Cancel keeps the frame open.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class DocTemplate;
    QPointer<Document> document_;
};

} // namespace platform

/*
 * Tracks which view is active in a frame and controls how a frame closes. Application-wide focus
 * changes reach OnFocusChanged, which finds the view around the focus widget and passes it to
 * SetActiveView; that call tells the old and the new view and may move the focus itself. client_
 * and active_ are QPointers, so a deleted widget reads as null.
 */
#include "platform/qt/Frames.h"

#include "platform/qt/DocTemplate.h"
#include "platform/qt/Document.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace platform {

FrameWnd::FrameWnd(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    connect(qApp, &QApplication::focusChanged, this, &FrameWnd::OnFocusChanged);
}

FrameWnd::~FrameWnd()
{
    // QWidget's destructor deletes the children after this one has run, and deleting the focus
    // widget announces a focus change: the frame must not hear it half destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void FrameWnd::SetClient(QWidget* w)
{
    if (client_ == w) return;
    if (client_) layout_->removeWidget(client_);
    client_ = w;
    if (w) {
        if (w->parentWidget() != this) w->setParent(this);
        layout_->addWidget(w);
        // setParent() hides a widget, so it has to be shown again.
        w->show();
    }
}

QWidget* FrameWnd::CreateView(const CreateContext& context)
{
    // Works on a copy, so the caller's context keeps its own frame value.
    CreateContext ctx = context;
    ctx.frame = this;
    QWidget* w = ViewRegistry::Create(ctx.newViewClass, this, &ctx);
    if (w) SetClient(w);
    return w;
}

void FrameWnd::SetActiveView(QWidget* view, bool notify)
{
    if (active_ == view) return;
    QWidget* old = active_;
    // Set before the callbacks and setFocus: the focus change comes back through OnFocusChanged,
    // and the equality test at the top ends that second call.
    active_ = view;
    if (notify && old)
        if (View* v = View::FromWidget(old)) v->OnActivateView(false);
    if (view) {
        if (notify)
            if (View* v = View::FromWidget(view)) v->OnActivateView(true);
        // A child of the view that already has the focus, such as an edit field, keeps it.
        if (!view->isAncestorOf(QApplication::focusWidget()) && view->focusPolicy() != Qt::NoFocus)
            view->setFocus(Qt::OtherFocusReason);
    }
    emit ActiveViewChanged(view);
}

View* FrameWnd::GetActiveViewObject() const { return active_ ? View::FromWidget(active_) : nullptr; }

Document* FrameWnd::GetActiveDocument() const
{
    View* v = GetActiveViewObject();
    return v ? v->GetDocument() : nullptr;
}

bool FrameWnd::OnCreateClient(CreateContext& context) { return CreateView(context) != nullptr; }

void FrameWnd::NotifyDestroy()
{
    if (destroyed_) return;
    // Set first, so a call made from within OnDestroy does not run it again. OnDestroy cannot wait
    // for ~FrameWnd, where overrides in derived classes are no longer reached.
    destroyed_ = true;
    OnDestroy();
}

FrameWnd* FrameWnd::Of(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* f = qobject_cast<FrameWnd*>(w)) return f;
    return nullptr;
}

void FrameWnd::OnFocusChanged(QWidget*, QWidget* now)
{
    // When the focus leaves the application (now is null) or goes to another window, the active
    // view stays as it was.
    if (!now || !isAncestorOf(now)) return;
    // The nearest view around the focus widget that belongs to this frame (not to a nested frame).
    for (QWidget* w = now; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<FrameWnd*>(w)) return;
        if (View::FromWidget(w)) {
            SetActiveView(w, true);
            return;
        }
    }
}

ChildFrame::ChildFrame(QWidget* parent) : FrameWnd(parent) {}

ChildFrame::~ChildFrame() = default;

Document* ChildFrame::GetActiveDocument() const
{
    Document* d = FrameWnd::GetActiveDocument();
    return d ? d : document_.data();
}

QMdiSubWindow* ChildFrame::SubWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void ChildFrame::closeEvent(QCloseEvent* event)
{
    // Asked before NotifyDestroy, so that Cancel leaves a frame whose panes have not been torn
    // down.
    if (document_ && document_->GetDocTemplate() && document_->Frames().size() == 1 &&
        !document_->GetDocTemplate()->SaveModified(document_)) {
        event->ignore();
        return;
    }
    NotifyDestroy();
    event->accept();
}

} // namespace platform

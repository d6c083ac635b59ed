/*
 * Keeps the links between a document and its views consistent as either comes or goes. A view's
 * document_ and its place in views_ change together, and whichever side is destroyed first clears
 * the other's reference. Title and modified changes go out as signals, while saving and closing
 * are handed to the template and do nothing until template_ is set.
 */
#include "platform/qt/Document.h"

#include "platform/qt/DocTemplate.h"
#include "platform/qt/Frames.h"

#include <QFileInfo>
#include <QWidget>

#include <algorithm>

namespace platform {

View::View(QWidget* self) : self_(self) {}

View::~View()
{
    if (document_) document_->RemoveView(this);
}

FrameWnd* View::GetParentFrame() const
{
    // Starts at the parent, unlike FrameWnd::Of, so a view that is itself a FrameWnd is not its
    // own answer.
    for (QWidget* w = self_ ? self_->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* f = qobject_cast<FrameWnd*>(w)) return f;
    return nullptr;
}

// View is not a QObject, so qobject_cast cannot reach it; dynamic_cast crosses from the QWidget
// base to the View base and gives null for a null or plain widget.
View* View::FromWidget(QWidget* w) { return dynamic_cast<View*>(w); }

Document::Document()
{
    OnCommand(cmd::FileSave, [this] {
        if (template_) template_->DoFileSave(this);
    });
    OnCommand(cmd::FileSaveAs, [this] {
        if (template_) template_->DoSave(this, {});
    });
    OnCommand(cmd::FileClose, [this] {
        if (template_) template_->CloseDocument(this);
    });
}

Document::~Document()
{
    for (View* v : views_) v->document_ = nullptr;
}

void Document::SetTitle(const std::string& title)
{
    title_ = title;
    emit TitleChanged();
}

void Document::SetPathName(const std::string& path)
{
    // Stored before SetTitle emits, so a TitleChanged listener already sees the new path.
    // "/a/b.ads" gives the title "b.ads".
    path_ = path;
    SetTitle(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
}

void Document::SetModifiedFlag(bool modified)
{
    if (modified_ == modified) return;
    modified_ = modified;
    emit ModifiedChanged(modified);
}

void Document::AddView(View* view)
{
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
    if (view->document_ && view->document_ != this) view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void Document::RemoveView(View* view)
{
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end()) return;
    views_.erase(it);
    view->document_ = nullptr;
}

void Document::UpdateAllViews(View* sender, long hint)
{
    const std::vector<View*> views = views_; // a view may open or close others
    // The second lookup skips views removed by an earlier OnUpdate; views added meanwhile are not
    // called in this round.
    for (View* v : views)
        if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end()) v->OnUpdate(sender, hint);
}

std::vector<ChildFrame*> Document::Frames() const
{
    std::vector<ChildFrame*> out;
    for (const auto& f : frames_)
        if (f) out.push_back(f.data());
    return out;
}

bool Document::OnNewDocument() { return true; }

bool Document::Load(std::istream&, std::string&) { return true; }

bool Document::Save(std::ostream&, std::string&) { return true; }

} // namespace platform

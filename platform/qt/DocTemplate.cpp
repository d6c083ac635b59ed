/*
 * Carries a document through opening, saving, extra windows and closing. OpenDocumentFile
 * registers the new document in documents_, builds a frame, fills in the contents and only then
 * lets the views update. A frame's destroyed signal leads to FrameGone, which deletes the document
 * along with its last frame, so code that deletes frames holds a QPointer to the document and
 * checks it afterwards. main_ may be null; steps on the main window are then skipped.
 */
#include "platform/qt/DocTemplate.h"

#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/Document.h"
#include "platform/qt/Frames.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace platform {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// canonicalFilePath() resolves links and ".." but is empty for a file that does not exist; the
// absolute path then stands in. Two spellings of one existing file thus compare equal.
std::string CanonicalOrAbsolute(const std::string& path)
{
    QFileInfo fi(Q(path));
    QString c = fi.canonicalFilePath();
    return (c.isEmpty() ? fi.absoluteFilePath() : c).toStdString();
}

// Numbers the frames only when there are several: "View1" with two frames gives "View1:1" and
// "View1:2", and the suffix goes again when one of them closes.
void UpdateFrameTitles(Document* doc)
{
    const auto frames = doc->Frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string t = doc->GetTitle();
        if (frames.size() > 1) t += ":" + std::to_string(i + 1);
        frames[i]->setWindowTitle(Q(t));
        if (QMdiSubWindow* s = frames[i]->SubWindow()) s->setWindowTitle(Q(t));
    }
}
// Opens path for reading into in; returns why it cannot be read as a file, empty when it can.
std::string UnopenableReason(const std::string& path, std::ifstream& in)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    // Checked before opening, since opening a FIFO for reading can block until a writer appears.
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    // Clears a stale value, so that what is read after a failed open belongs to that open; EACCES
    // stands in when errno is still 0.
    errno = 0;
    in.open(path, std::ios::binary);
    if (!in) return std::strerror(errno ? errno : EACCES);
    return {};
}
} // namespace

DocTemplate::DocTemplate(DocTemplateInfo info, DocumentFactory documentFactory, FrameFactory frameFactory)
    : info_(std::move(info)), documentFactory_(std::move(documentFactory)), frameFactory_(std::move(frameFactory))
{
}

// Defined here because the header only forward-declares Document, and destroying the unique_ptrs
// needs the full type.
DocTemplate::~DocTemplate() = default;

// A filterName without "(" gets its pattern from the extension: "Model" with ".ads" gives "Model
// (*.ads);;All Files (*)".
std::string DocTemplate::FileFilter() const
{
    std::string all = "All Files (*)";
    if (info_.filterName.empty()) return all;
    std::string f = info_.filterName;
    if (f.find('(') == std::string::npos) f += " (*" + info_.filterExt + ")";
    return f + ";;" + all;
}

// With filterExt ".ads", "out" becomes "out.ads", while a path that already has a suffix, such as
// "out.txt", stays as it is.
std::string DocTemplate::WithExtension(const std::string& path) const
{
    if (info_.filterExt.empty() || !QFileInfo(Q(path)).suffix().isEmpty()) return path;
    return path + info_.filterExt;
}

Document* DocTemplate::FindDocument(const std::string& path) const
{
    if (path.empty()) return nullptr;
    const std::string want = CanonicalOrAbsolute(path);
    for (const auto& d : documents_)
        if (!d->GetPathName().empty() && CanonicalOrAbsolute(d->GetPathName()) == want) return d.get();
    return nullptr;
}

std::vector<Document*> DocTemplate::Documents() const
{
    std::vector<Document*> out;
    for (const auto& d : documents_) out.push_back(d.get());
    return out;
}

// Returns null when the factory gives no frame or OnCreateClient fails. In the second case
// deleting the frame runs FrameGone, so a document whose only frame this was is already gone when
// null comes back.
ChildFrame* DocTemplate::CreateNewFrame(Document* doc)
{
    ChildFrame* f = frameFactory_ ? frameFactory_() : new ChildFrame;
    if (!f) return nullptr;
    f->document_ = doc;
    doc->frames_.push_back(f);
    if (main_) main_->AddChildFrame(f);
    QPointer<Document> guard(doc);
    // Connected before OnCreateClient, so a frame that fails there is still removed from frames_.
    // With doc as the context object, the connection ends when the document dies.
    QObject::connect(f, &QObject::destroyed, doc, [this, guard, f] { FrameGone(guard, f); });
    CreateContext ctx;
    ctx.document = doc;
    ctx.frame = f;
    ctx.newViewClass = info_.viewClass;
    if (!f->OnCreateClient(ctx)) {
        f->NotifyDestroy();
        if (QMdiSubWindow* s = f->SubWindow()) delete s;
        else delete f;
        return nullptr;
    }
    return f;
}

void DocTemplate::InitialUpdateFrame(ChildFrame* frame, Document* doc)
{
    // Only views inside this frame are updated, so a second window does not initialise the first
    // one's views again. The loop runs over a copy because OnInitialUpdate may add or remove
    // views.
    for (View* v : std::vector<View*>(doc->Views()))
        if (frame->isAncestorOf(v->Widget())) v->OnInitialUpdate();
    if (!frame->GetActiveView())
        for (View* v : doc->Views())
            if (frame->isAncestorOf(v->Widget())) {
                frame->SetActiveView(v->Widget());
                break;
            }
    UpdateFrameTitles(doc);
    if (QMdiSubWindow* s = frame->SubWindow()) {
        s->show();
        if (main_) main_->MdiArea()->setActiveSubWindow(s);
    } else {
        frame->show();
    }
    if (main_) main_->RefreshCommands();
}

Document* DocTemplate::OpenDocumentFile(const std::string& path)
{
    if (Document* open = FindDocument(path)) {
        auto frames = open->Frames();
        if (!frames.empty() && main_ && frames.front()->SubWindow())
            main_->MdiArea()->setActiveSubWindow(frames.front()->SubWindow());
        return open;
    }
    // A path that cannot be opened as a file (missing, a directory, no permission) is an open failure,
    // reported before any window exists.
    std::ifstream in;
    if (!path.empty()) {
        const std::string why = UnopenableReason(path, in);
        if (!why.empty()) {
            Messages().Show("Failed to open document.\n" + path + "\n" + why, Buttons::Ok);
            return nullptr;
        }
    }
    std::unique_ptr<Document> made = documentFactory_ ? documentFactory_() : nullptr;
    if (!made) return nullptr;
    Document* doc = made.get();
    doc->template_ = this;
    // Registered before the frame exists, because DeleteDocument finds a document only through
    // this list.
    documents_.push_back(std::move(made));
    QObject::connect(doc, &Document::TitleChanged, doc, [doc, this] {
        UpdateFrameTitles(doc);
        if (main_) main_->RefreshCommands();
    });
    QPointer<Document> guard(doc);

    ChildFrame* frame = CreateNewFrame(doc);
    auto abandon = [&](ChildFrame* f) {
        if (f) {
            f->NotifyDestroy();
            if (QMdiSubWindow* s = f->SubWindow()) delete s;
            else delete f;
        }
        // Deleting the only frame has already deleted the document through FrameGone and cleared
        // guard; this call serves the case where no frame was made.
        if (guard) DeleteDocument(guard);
    };
    if (!frame) {
        Messages().Show("Failed to create empty document.", Buttons::Ok);
        abandon(nullptr);
        return nullptr;
    }

    if (path.empty()) {
        // The counter rises before OnNewDocument is asked, so an abandoned New uses up its number:
        // after a refused "View2" the next is "View3".
        doc->SetTitle(info_.docName + std::to_string(++untitledCount_));
        if (!doc->OnNewDocument()) {
            abandon(frame);
            return nullptr;
        }
        doc->SetModifiedFlag(false);
    } else {
        std::string detail;
        bool ok = false;
        try {
            ok = doc->LoadFile(path, in, detail);
        } catch (const std::exception& e) {
            ok = false;
            detail = e.what();
        }
        if (!ok) {
            // The window goes first, so that no half-made model window is active behind the message.
            abandon(frame);
            Messages().Show("Unexpected file format.\n" + path + (detail.empty() ? "" : "\n" + detail), Buttons::Ok);
            return nullptr;
        }
        doc->SetPathName(CanonicalOrAbsolute(path));
        doc->SetModifiedFlag(false);
        if (main_) main_->RecentFiles().Add(doc->GetPathName());
    }
    InitialUpdateFrame(frame, doc);
    return doc;
}

ChildFrame* DocTemplate::OpenNewWindow(Document* doc)
{
    if (!doc) return nullptr;
    ChildFrame* f = CreateNewFrame(doc);
    if (f) InitialUpdateFrame(f, doc);
    return f;
}

bool DocTemplate::DoSave(Document* doc, const std::string& path)
{
    std::string target = path;
    if (target.empty()) {
        std::string suggested = doc->GetPathName().empty() ? WithExtension(doc->GetTitle()) : doc->GetPathName();
        auto chosen = FileDialogs().SaveFileName(main_, FileFilter(), suggested);
        if (!chosen) return false;
        target = WithExtension(*chosen);
    }
    // Serialised into memory first: a false return, a std::exception or a bad stream ends the save
    // before ReplaceFile is reached.
    std::ostringstream out(std::ios::binary);
    std::string detail;
    bool ok = false;
    try {
        ok = doc->Save(out, detail) && out.good();
    } catch (const std::exception& e) {
        ok = false;
        detail = e.what();
    }
    if (ok) {
        // A temporary of this save's own beside the target, renamed over it: a failed save leaves the
        // old file as it was, and the message gives the system's reason.
        ok = ReplaceFile(target, out.view(), detail);
    }
    if (!ok) {
        Messages().Show("Failed to save document.\n" + target + (detail.empty() ? "" : ": " + detail), Buttons::Ok);
        return false;
    }
    doc->SetPathName(CanonicalOrAbsolute(target));
    doc->SetModifiedFlag(false);
    if (main_) main_->RecentFiles().Add(doc->GetPathName());
    return true;
}

bool DocTemplate::DoFileSave(Document* doc) { return DoSave(doc, doc->GetPathName()); }

bool DocTemplate::SaveModified(Document* doc)
{
    if (!doc || !doc->IsModified()) return true;
    switch (Messages().Show("Save changes to " + doc->GetTitle() + "?", Buttons::YesNoCancel)) {
    case Answer::Cancel: return false;
    // The modified flag stays set, so another SaveModified would ask again; CloseAllDocuments
    // therefore closes with askToSave false.
    case Answer::No: return true;
    default: return DoFileSave(doc);
    }
}

bool DocTemplate::CloseDocument(Document* doc, bool askToSave)
{
    if (!doc) return true;
    if (askToSave && !SaveModified(doc)) return false;
    QPointer<Document> guard(doc);
    // Frames() returns a separate vector, which the loop needs: each deletion changes frames_, and
    // the last one deletes the document itself.
    for (ChildFrame* f : doc->Frames()) {
        f->NotifyDestroy();
        if (QMdiSubWindow* s = f->SubWindow()) delete s;
        else delete f;
    }
    if (guard) DeleteDocument(guard);
    return true;
}

bool DocTemplate::CloseAllDocuments()
{
    // The questions all come before the first close, so Cancel at the third document leaves every
    // window open, though documents answered Yes are already saved.
    for (Document* d : Documents())
        if (!SaveModified(d)) return false;
    for (Document* d : Documents()) CloseDocument(d, false);
    return true;
}

void DocTemplate::FrameGone(Document* doc, ChildFrame* frame)
{
    if (!doc) return;
    auto& fr = doc->frames_;
    // Qt clears QPointers before it emits destroyed, so the dying frame is found here as a null
    // entry.
    fr.erase(std::remove_if(fr.begin(), fr.end(), [frame](const QPointer<ChildFrame>& p) { return !p || p == frame; }),
             fr.end());
    if (fr.empty()) DeleteDocument(doc);
    else UpdateFrameTitles(doc);
}

void DocTemplate::DeleteDocument(Document* doc)
{
    auto it = std::find_if(documents_.begin(), documents_.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == documents_.end()) return;
    // Taken out of the list before it is destroyed, so nothing run by the destructor can find a
    // half-destroyed document in documents_.
    std::unique_ptr<Document> gone = std::move(*it);
    documents_.erase(it);
    gone.reset();
    if (main_) main_->RefreshCommands();
}

} // namespace platform

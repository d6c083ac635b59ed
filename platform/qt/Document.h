#pragma once
// Documents and views.
//
// A Document holds one open model: its views in creation order (the first one is "the first view"),
// its title, path and modified flag, and the child frames that show it. Derived documents override
// OnNewDocument, Load and Save; the DocTemplate (DocTemplate.h) drives New, Open, Save, Save As and
// Close. Documents are owned by their template.
//
// A View is a mixin for a QWidget class that shows a document:
//     class CEstView : public QOpenGLWidget, public platform::View {
//     public:
//         explicit CEstView(QWidget* parent) : QOpenGLWidget(parent), View(this) {}
//     };
// Views are attached to their document when created through the ViewRegistry with a context, and
// detach themselves when destroyed.
#include "platform/qt/Commands.h"

#include <QObject>
#include <QPointer>

#include <iosfwd>
#include <string>
#include <vector>

class QWidget;

namespace platform {

class ChildFrame;
class DocTemplate;
class Document;
class FrameWnd;

class View : public CommandTarget {
public:
    explicit View(QWidget* self);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    QWidget* Widget() const { return self_; }
    Document* GetDocument() const { return document_; }
    // The frame the view lives in (the nearest FrameWnd ancestor), or null.
    FrameWnd* GetParentFrame() const;

    // Called once after the frame and all its views exist and the document is loaded or new.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
    // Called by Document::UpdateAllViews for every view but the sender.
    virtual void OnUpdate(View* sender, long hint)
    {
        (void)sender;
        (void)hint;
    }
    // Called when the view becomes (true) or stops being (false) its frame's active view.
    virtual void OnActivateView(bool active) { (void)active; }

    // The View part of a widget, or null.
    static View* FromWidget(QWidget* w);

private:
    friend class Document;
    QWidget* self_;
    Document* document_ = nullptr;
};

class Document : public QObject, public CommandTarget {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title);
    // Full path of the file, empty for an untitled document.
    const std::string& GetPathName() const { return path_; }
    // Sets the path and the title (the file name).
    void SetPathName(const std::string& path);

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true);

    // Views in creation order.
    const std::vector<View*>& Views() const { return views_; }
    View* FirstView() const { return views_.empty() ? nullptr : views_.front(); }
    // The first view of class T, or null.
    template <class T>
    T* FindView() const
    {
        for (View* v : views_)
            if (auto* t = dynamic_cast<T*>(v)) return t;
        return nullptr;
    }
    void AddView(View* view);
    void RemoveView(View* view);
    // Calls OnUpdate on every view except the sender.
    void UpdateAllViews(View* sender, long hint = 0);

    // Child frames showing this document, in creation order (closed frames are dropped).
    std::vector<ChildFrame*> Frames() const;
    DocTemplate* GetDocTemplate() const { return template_; }

    // Overridables.
    // A new, untitled document: clear the contents. Returning false abandons the New command.
    virtual bool OnNewDocument();
    // Reads the document from a binary stream. Return false (or throw platform::FatalError or any
    // std::exception) for a file that does not load; detail may name what is wrong.
    virtual bool Load(std::istream& in, std::string& detail);
    // Opening a file: the path as the user or program named it and the stream opened on it. The
    // default reads the stream with Load; a document that reads by path overrides this.
    virtual bool LoadFile(const std::string& path, std::istream& in, std::string& detail)
    {
        (void)path;
        return Load(in, detail);
    }
    // Writes the document to a binary stream; false (or a throw) for a failure.
    virtual bool Save(std::ostream& out, std::string& detail);

signals:
    void ModifiedChanged(bool modified);
    void TitleChanged();

private:
    friend class DocTemplate;
    std::string title_;
    std::string path_;
    bool modified_ = false;
    std::vector<View*> views_;
    std::vector<QPointer<ChildFrame>> frames_;
    DocTemplate* template_ = nullptr;
};

} // namespace platform

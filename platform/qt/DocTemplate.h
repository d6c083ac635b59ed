#pragma once
// A document template ties a document class to a child-frame class and a view class, and carries
// out the file commands for its documents: New (untitled "<docName>1", "<docName>2", ...), Open (a
// file already open only activates its window; a file that does not load shows "Unexpected file
// format." and opens no window), Save and Save As (written to a temporary file beside the target and
// renamed over it, so a failed save keeps the old file; failures are reported), and Close (asks to
// save a modified document). Every message goes through platform::Messages(); file names are asked
// through platform::FileDialogs(). The template owns its documents.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ChildFrame;
class Document;
class MainWindow;

struct DocTemplateInfo {
    std::string docName;    // base of untitled names, e.g. "View"
    std::string filterName; // file dialog filter text, e.g. "해석 파일(*.ads)"; empty: all files
    std::string filterExt;  // default extension with its dot, e.g. ".ads"; empty: none
    std::string viewClass;  // class name created by a frame without its own OnCreateClient
};

class DocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<ChildFrame*()>;

    // frameFactory may be empty: a plain ChildFrame is used.
    DocTemplate(DocTemplateInfo info, DocumentFactory documentFactory, FrameFactory frameFactory = {});
    ~DocTemplate();
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    const DocTemplateInfo& Info() const { return info_; }
    MainWindow* GetMainWindow() const { return main_; }

    // Opens the file (an empty path makes a new untitled document). Returns the document, or null
    // when it could not be opened (after a message) or New was abandoned.
    Document* OpenDocumentFile(const std::string& path);
    Document* NewDocument() { return OpenDocumentFile({}); }
    // An open document with that path (compared as canonical paths), or null.
    Document* FindDocument(const std::string& path) const;

    // A further window on the document (Window New): a frame whose views are updated and shown.
    ChildFrame* OpenNewWindow(Document* doc);

    // Saves to path; an empty path asks for a name (Save As). False when cancelled or failed.
    bool DoSave(Document* doc, const std::string& path);
    // Save when the document has a path, else Save As.
    bool DoFileSave(Document* doc);
    // For a modified document asks "Save changes to <title>?" (Yes, No, Cancel); false for Cancel or
    // a failed save.
    bool SaveModified(Document* doc);
    // Closes every frame of the document and deletes it; asks to save first when askToSave.
    bool CloseDocument(Document* doc, bool askToSave = true);
    // Asks to save and closes every document; false (and nothing further closed) on Cancel.
    bool CloseAllDocuments();

    std::vector<Document*> Documents() const;
    // The Qt filter string of the file dialogs.
    std::string FileFilter() const;

private:
    friend class MainWindow;
    ChildFrame* CreateNewFrame(Document* doc);
    void InitialUpdateFrame(ChildFrame* frame, Document* doc);
    void FrameGone(Document* doc, ChildFrame* frame);
    void DeleteDocument(Document* doc);
    std::string WithExtension(const std::string& path) const;

    DocTemplateInfo info_;
    DocumentFactory documentFactory_;
    FrameFactory frameFactory_;
    MainWindow* main_ = nullptr;
    int untitledCount_ = 0;
    std::vector<std::unique_ptr<Document>> documents_;
};

} // namespace platform

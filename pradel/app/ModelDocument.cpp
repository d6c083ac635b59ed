/*
 * Ties one CPradelDoc to the framework's document by forwarding modified-flag changes in both
 * directions. Load and Save hand the model and the view block to ReadAds and WriteAds, with
 * m_viewBlock standing in when no CEstView is open.
 */
#include "pradel/app/ModelDocument.h"

#include "platform/Messages.h"
#include "platform/qt/MainWindow.h"
#include "pradel/doc/AdsFile.h"
#include "pradel/views/EstView.h"

CModelDocument::CModelDocument()
{
    m_model.SetViewList(this);
    m_model.SetModifiedHook([this](bool modified) { SetModifiedFlag(modified); });
    // The comparison keeps the two flags from setting each other in turn: once they are equal,
    // nothing more is sent to the model.
    connect(this, &Document::ModifiedChanged, this, [this](bool modified) {
        if (m_model.IsModified() != modified) m_model.SetModifiedFlag(modified);
    });
}

CModelDocument::~CModelDocument()
{
    // m_model outlives this body, so the hook capturing this and the list pointer go first.
    m_model.SetModifiedHook({});
    m_model.SetViewList(nullptr);
}

std::vector<CModelViewBase*> CModelDocument::Views() const
{
    std::vector<CModelViewBase*> out;
    for (platform::View* v : Document::Views())
        if (auto* m = dynamic_cast<CModelViewBase*>(v)) out.push_back(m);
    return out;
}

bool CModelDocument::Load(std::istream& in, std::string& detail)
{
    ViewBlock block;
    // The caller names the file in its message; the detail is the reason alone.
    const AdsResult r = ReadAds(in, m_model, block, "");
    if (!r.ok) {
        detail = r.detail;
        return false;
    }
    // Reached only after a successful read, so a failed one leaves the stored block as it was.
    m_viewBlock = block;
    if (CEstView* view = FindView<CEstView>()) {
        view->FromViewBlock(block);
        view->Invalidate();
    }
    // Comes after the filling, so that a freshly read file doesn't count as modified.
    m_model.SetModifiedFlag(false);
    if (!r.warning.empty()) platform::Messages().Info(r.warning);
    return true;
}

bool CModelDocument::Save(std::ostream& out, std::string& detail)
{
    if (const CEstView* view = FindView<CEstView>()) m_viewBlock = view->ToViewBlock();
    const AdsResult r = WriteAds(out, m_model, m_viewBlock, GetPathName().empty() ? GetTitle() : GetPathName());
    if (!r.ok) detail = r.detail;
    return r.ok;
}

CPradelDoc* CModelDocument::ActiveModel()
{
    platform::MainWindow* main = platform::MainWindow::Instance();
    if (!main) return nullptr;
    auto* doc = dynamic_cast<CModelDocument*>(main->ActiveDocument());
    return doc ? &doc->Model() : nullptr;
}

#include "pradel/app/ModelDocument.h"

#include "pradel/doc/AdsFile.h"
#include "platform/qt/MainWindow.h"

namespace {
CModelDocument::ViewBlockAccess& Access()
{
    static CModelDocument::ViewBlockAccess access;
    return access;
}
} // namespace

CModelDocument::CModelDocument()
{
    m_model.SetViewList(this);
    m_model.SetModifiedHook([this](bool modified) { SetModifiedFlag(modified); });
    connect(this, &Document::ModifiedChanged, this, [this](bool modified) {
        if (m_model.IsModified() != modified) m_model.SetModifiedFlag(modified);
    });
}

CModelDocument::~CModelDocument()
{
    m_model.SetModifiedHook({});
    m_model.SetViewList(nullptr);
}

void CModelDocument::SetViewBlockAccess(ViewBlockAccess access) { Access() = std::move(access); }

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
    const AdsResult r = ReadAds(in, m_model, block, GetPathName().empty() ? "model" : GetPathName());
    if (!r.ok) {
        detail = r.detail;
        return false;
    }
    m_viewBlock = block;
    if (Access().set)
        for (platform::View* v : Document::Views())
            if (Access().set(v, block)) break;
    m_model.SetModifiedFlag(false);
    return true;
}

bool CModelDocument::Save(std::ostream& out, std::string& detail)
{
    if (Access().get)
        for (platform::View* v : Document::Views())
            if (Access().get(v, m_viewBlock)) break;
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

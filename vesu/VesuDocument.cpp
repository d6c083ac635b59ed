#include "vesu/VesuDocument.h"

#include "vesu/VesuView.h"

#include <filesystem>

CVesuDocument::CVesuDocument()
{
    m_doc.m_updateViews = [this] {
        if (CVesuView* v = GetVesuView()) v->RebuildDisplayLists();
    };
    OnCommand(vesucmd::ModelMove, [this] {
        if (CVesuView* v = GetVesuView()) v->SetMouseMode(kModePan);
    });
    // Vesu only shows the solver's files and has nothing of its own to write: Save and Save As
    // stay disabled, and run nothing even when called directly.
    for (int id : {platform::cmd::FileSave, platform::cmd::FileSaveAs}) {
        OnCommand(id, [] {});
        OnUpdate(id, [](platform::CmdUI& ui) { ui.enabled = false; });
    }
}

CVesuDocument::~CVesuDocument() { m_doc.m_updateViews = nullptr; }

CVesuView* CVesuDocument::GetVesuView() const { return FindView<CVesuView>(); }

bool CVesuDocument::LoadFile(const std::string& path, std::istream&, std::string& detail)
{
    // The result files are named from the full path of the input.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    if (!m_doc.OnOpenDocument(full.lexically_normal().string())) {
        detail = m_doc.LastError();
        return false;
    }
    return true;
}

bool CVesuDocument::Load(std::istream&, std::string& detail)
{
    detail = "no path";
    return false;
}

bool CVesuDocument::Save(std::ostream&, std::string& detail)
{
    // Never a file passed off as saved: writing here would replace the opened input.
    detail = "Vesu has nothing to save";
    return false;
}

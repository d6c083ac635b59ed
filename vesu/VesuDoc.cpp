/*
 * Keeps one post-processing model and decides what may enter it. Opening reads the input's bytes
 * once, parses them into a fresh model and stamps them. Stress and displacement loading then go
 * through LoadFile, which checks a result file against that stamp before a loader callback may
 * touch the model. A successful load moves the current display flags to the previous ones, sets
 * new flags and calls the view hook. A result load therefore needs a successful open first, since
 * the base path and the stamp come from it.
 */
#include "vesu/VesuDoc.h"

#include "formats/ResultFiles.h"
#include "vesu/KeloInputReader.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>

CVesuDoc::CVesuDoc() { CreateDataModel(); }

CVesuDoc::~CVesuDoc() { DestroyDataModel(); }

// Replacing the model invalidates raw pointers taken earlier from GetDBase, GetAttrCtrl or
// GetDataCtrl, and pointers to its nodes, so holders must fetch them again.
void CVesuDoc::CreateDataModel()
{
    m_nDisplayFlags = DisplayFlags::kModel;
    m_nPrevDisplayFlags = DisplayFlags::kModel;
    m_bSupEleStrLoaded = false;
    m_nodeSelection.RemoveAll(); // it points into the model about to go
    DestroyDataModel();
    // The construction order is fixed: the query object takes a reference to the model, and the
    // builder takes references to both.
    m_pDBase = std::make_unique<CDBase>();
    m_pAttrCtrl = std::make_unique<CAttrCtrl>(*m_pDBase);
    m_pDataCtrl = std::make_unique<CDataCtrl>(*m_pDBase, *m_pAttrCtrl);
}

void CVesuDoc::DestroyDataModel()
{
    m_pAttrCtrl.reset();
    m_pDataCtrl.reset();
    m_pDBase.reset();
}

std::string CVesuDoc::BasePath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, not to an extension. "/run.1/frame" has
    // its dot at 4 and its slash at 6, so the whole path is returned, while "/run/frame.inp" is
    // cut to "/run/frame".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

bool CVesuDoc::OnOpenDocument(const std::string& path)
{
    // The flags describe the model being read; a model opened earlier leaves nothing behind.
    CreateDataModel();
    m_inputNodes.clear();
    m_bHasSubAss = false;
    m_nStressShells = 0;
    m_inputStamp.reset();
    m_nodeSelection.SetInputStamp(std::nullopt);
    // A failed read may leave a half-filled model, so everything is reset again. The missing stamp
    // then makes LoadFile refuse results, although m_path and m_basePath are assigned only on
    // success.
    if (!ReadModelFile(path)) {
        CreateDataModel();
        m_inputNodes.clear();
        m_bHasSubAss = false;
        m_nStressShells = 0;
        m_inputStamp.reset();
        return false;
    }
    m_nodeSelection.SetInputStamp(m_inputStamp);
    m_path = path;
    m_basePath = BasePath(path);
    return true;
}

bool CVesuDoc::ReadModelFile(const std::string& path)
{
    formats::RegularFileStream file;
    std::string why;
    if (!file.Open(path, why)) {
        m_lastError = path + ": " + why;
        return false;
    }
    // The bytes are read once, so that the stamp is of exactly what the model is made from.
    const std::string bytes{std::istreambuf_iterator<char>(file.Stream()), std::istreambuf_iterator<char>()};
    if (file.Stream().bad()) {
        m_lastError = path + ": cannot be read";
        return false;
    }
    std::istringstream in(bytes);
    const KeloInputRead read = ReadKeloInput(in, path, *m_pDBase, *m_pDataCtrl);
    if (!read.ok) {
        m_lastError = read.error;
        return false;
    }
    m_inputNodes = read.inputNodes;
    if (read.hasSubAssignments) m_bHasSubAss = true;
    m_nStressShells = read.stressShells;
    m_inputStamp = formats::StampOf(bytes);
    m_lastError.clear();
    return true;
}

const std::vector<std::string>& CVesuDoc::Warnings() const { return m_pDataCtrl->Warnings(); }

// The callback receives the stream only after the file has opened and its stamp has matched, so
// stale results never reach the model. On failure m_lastError is overwritten, which is why a
// caller loading several files must save the text in between.
bool CVesuDoc::LoadFile(const std::string& path, const std::function<QuarnLoad(std::istream&)>& load)
{
    formats::RegularFileStream file;
    std::string why;
    bool missing = false;
    if (!file.Open(path, why, &missing)) {
        m_lastError = path + ": " + (missing ? std::string("cannot be opened") : why);
        return false;
    }
    // An empty string means that the results belong to the open input. Without an input stamp
    // there is nothing to compare with, so the load is refused.
    const std::string stale =
        m_inputStamp ? formats::CheckResultsStamp(m_basePath + formats::kStampExtension, *m_inputStamp, path)
                     : path + ": no model input is open";
    if (!stale.empty()) {
        m_lastError = stale;
        return false;
    }
    const QuarnLoad r = load(file.Stream());
    if (!r.ok) {
        m_lastError = r.error;
        return false;
    }
    return true;
}

std::string CVesuDoc::NoStresses(const std::string& path) const
{
    // The solver empties every result file when it starts; a frequency table beside empty stresses
    // means that the last run was an eigenvalue run.
    std::error_code ec;
    // The error code overload does not throw. A missing table sets ec, and the size is then not
    // looked at.
    const auto eig = std::filesystem::file_size(m_basePath + ".eig", ec);
    return path + ": no stresses of a first load case (" +
           (!ec && eig > 0 ? "the last analysis was an eigenvalue analysis, which computes no stresses"
                           : "the analysis solved no load case") +
           ")";
}

// The component is not passed to the loaders; it only picks the display flag at the end. Changing
// from x to y thus reuses the super-element stresses but reads the shell file again. A true result
// can still come with error text: if ".etr" fails and ".str" loads, the contour is shown and
// LastError holds one line.
bool CVesuDoc::LoadStresses(int component)
{
    m_lastError.clear();
    if (m_basePath.empty()) return false;
    const bool hasShells = m_pDBase->m_shells.GetListSize() > 0;
    if (!m_bHasSubAss && !hasShells) {
        m_lastError = m_path + ": no shells and no substructure placements, the elements whose stresses are drawn";
        return false;
    }
    std::vector<std::string> problems;
    bool loaded = false;
    if (m_bHasSubAss) {
        if (!m_bSupEleStrLoaded) {
            const std::string path = m_basePath + ".etr";
            if (!LoadFile(path, [&](std::istream& in) { return m_pDataCtrl->UpdateSupEleStr(in, path); }))
                problems.push_back(m_lastError);
            else if (m_pDBase->m_seStr.Size() == 0) problems.push_back(NoStresses(path));
            else m_bSupEleStrLoaded = true;
        }
        loaded = m_bSupEleStrLoaded;
    }
    // A model may hold shells of its own beside its placements; their stresses are in ".str".
    if (!m_bHasSubAss || hasShells) {
        const std::string path = m_basePath + ".str";
        const auto& nodes = m_pDBase->m_nodes.m_items;
        if (!LoadFile(path, [&](std::istream& in) { return m_pDataCtrl->UpdateNodeStr(in, path, m_nStressShells); }))
            problems.push_back(m_lastError);
        else if (std::none_of(nodes.begin(), nodes.end(), [](const CObjNode& n) { return n.m_hasStress; }))
            problems.push_back(NoStresses(path));
        else loaded = true;
    }
    m_lastError.clear();
    for (const std::string& p : problems) m_lastError += (m_lastError.empty() ? "" : "\n") + p;
    if (!loaded) return false;
    m_nPrevDisplayFlags = m_nDisplayFlags;
    // The contour bit replaces the model bit instead of joining it: component 3 gives 16, which
    // selects list 10 and leaves out lists 1 to 4. Any other component gives 0, which selects no
    // list.
    m_nDisplayFlags = component == 1   ? DisplayFlags::kSigX
                      : component == 2 ? DisplayFlags::kSigY
                      : component == 3 ? DisplayFlags::kSigZ
                                       : 0;
    UpdateViews();
    return true;
}

bool CVesuDoc::LoadDisplacements(double scale)
{
    if (m_basePath.empty()) return false;
    const std::string path = m_basePath + ".dsp";
    // The scale goes into the read itself, so a new scale means reading the file again. The flags
    // become 1 | 2 = 3, which selects lists 1 to 7.
    if (!LoadFile(path, [&](std::istream& in) { return m_pDataCtrl->UpdateNodeDisp(in, path, scale); })) return false;
    m_nPrevDisplayFlags = m_nDisplayFlags;
    m_nDisplayFlags = DisplayFlags::kModel | DisplayFlags::kDisplacement;
    UpdateViews();
    return true;
}

void CVesuDoc::UpdateViews()
{
    if (m_updateViews) m_updateViews();
}

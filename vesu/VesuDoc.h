#pragma once
// Vesu's document as plain code: it owns the post-processing model (quarn/) for its lifetime, reads
// the solver input into it, remembers the base path the result files are named from, loads stresses
// and displacements, and keeps the display flags that select the view's display lists. The Qt
// document of the program owns one and forwards to it. No Qt, no GL.
#include "formats/ResultStamp.h"
#include "quarn/DBase.h"
#include "quarn/DataCtrl.h"
#include "vesu/Selection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The bits of the display flags and the display lists each selects.
namespace DisplayFlags {
constexpr int kModel = 1;        // lists 1 to 4: the model display
constexpr int kDisplacement = 2; // lists 5 to 7: displaced wireframes
constexpr int kSigX = 4;         // list 8: x-stress contour
constexpr int kSigY = 8;         // list 9: y-stress contour
constexpr int kSigZ = 16;        // list 10: shear-stress contour
} // namespace DisplayFlags

// Said when stresses cannot be shown, followed by the file and the reason (LastError).
inline constexpr const char* kNoStressResults = "응력 결과를 표시할 수 없습니다.";

class CVesuDoc {
public:
    CVesuDoc();
    ~CVesuDoc();
    CVesuDoc(const CVesuDoc&) = delete;
    CVesuDoc& operator=(const CVesuDoc&) = delete;

    // A fresh, empty model: display flags 1, previous flags 1, super-element stresses not loaded.
    void CreateDataModel();
    // Frees the query object, the builder and the model, in that order.
    void DestroyDataModel();

    // Reads the solver input at `path` into a fresh model and sets the base path. False (with
    // LastError) when the file cannot be opened or read; the document then keeps an empty model.
    bool OnOpenDocument(const std::string& path);
    // The reader proper; false (with LastError) when the file cannot be opened, is not a regular file
    // (a pipe is refused, never waited on) or is malformed. Keeps the stamp of the bytes it read.
    bool ReadModelFile(const std::string& path);

    // Loads the stresses of component 1 (x), 2 (y) or 3 (shear) and selects its contour list. The
    // super-element stresses (base path + ".etr") are read once per model, when it has substructure
    // placements; the shell stresses (base path + ".str") on every call, when it has model shells.
    // A file that is missing, not a regular file, not computed from the input this model was read
    // from (the solver's stamp, formats/ResultStamp.h), damaged or holding no stresses (an eigenvalue
    // run writes none), and a model with neither shells nor placements, leave LastError naming the
    // file and the reason (one line per file; empty when all loaded). False, with nothing changed,
    // when nothing was loaded.
    bool LoadStresses(int component);
    // Loads the first load case of base path + ".dsp" with the drawing scale and selects the model and
    // the displaced wireframes. False, with nothing changed, when the file cannot be read or is not of
    // the input.
    bool LoadDisplacements(double scale);
    // Calls the view hook (the view's RebuildDisplayLists), when one is set.
    void UpdateViews();

    // Base path: `path` without the extension of its file name (the dot included); a file name
    // without a dot leaves the whole path.
    static std::string BasePath(const std::string& path);

    CDBase* GetDBase() const { return m_pDBase.get(); }
    CAttrCtrl* GetAttrCtrl() const { return m_pAttrCtrl.get(); }
    CDataCtrl* GetDataCtrl() const { return m_pDataCtrl.get(); }
    const std::string& LastError() const { return m_lastError; }
    // Problems found while reading and loading (ids that did not resolve, result rows the model lacks).
    const std::vector<std::string>& Warnings() const;

    std::unique_ptr<CDBase> m_pDBase;                // the model; owned
    std::unique_ptr<CAttrCtrl> m_pAttrCtrl;          // queries over the model; owned
    std::unique_ptr<CDataCtrl> m_pDataCtrl;          // builder and loader over model and queries; owned
    std::string m_path;                              // the opened path; empty before a model is read
    std::string m_basePath;                          // the opened path without the extension of its file name
    std::vector<DT_Node> m_inputNodes;               // every model node in id order (id = position + 1)
    int m_nDisplayFlags = DisplayFlags::kModel;      // DisplayFlags bits
    int m_nPrevDisplayFlags = DisplayFlags::kModel;  // the flags before the last change
    bool m_bSupEleStrLoaded = false;                 // ".etr" has been loaded into this model
    bool m_bHasSubAss = false;                       // an ASSIGN SUBSTRUCTURE record has been read
    std::size_t m_nStressShells = 0;                 // shells with ".str" rows (KeloInputRead::stressShells)
    std::optional<formats::InputStamp> m_inputStamp; // of the input bytes the model was read from
    CNodeSelection m_nodeSelection;                  // nodes of m_pDBase picked in the view; emptied with the model
    std::function<void()> m_updateViews;             // the view's rebuild; empty without a view
    std::string m_lastError;                         // why the last open or load failed

private:
    // "path: no stresses ...", with the reason the files of the same run give.
    std::string NoStresses(const std::string& path) const;
    bool LoadFile(const std::string& path, const std::function<QuarnLoad(std::istream&)>& load);
};

#pragma once
// The solver input "Kelo_Input" written from the meshed and assembled model: a control line, the
// analysis nodes with their restraints, constraints and loads, one fixed material and section, the
// fixed time-history lines, the placements of the wall and slab substructures and the definitions of
// the substructures and super elements. The text is built by a pure function (numbers always in the
// "C" locale); a second function puts it on disk through a temporary file of its own, so that a
// failed write never leaves a file under the name that looks complete and two writers into one folder
// never mix their bytes. No Qt.
#include "platform/Messages.h"

#include <filesystem>
#include <string>

class CPradelDoc;
struct EstViewState;
struct WrittenInputStamp;

namespace solverinput {

inline constexpr const char* kInputFileName = "Kelo_Input";

inline constexpr const char* kNoTreeView = "TreeView를 제대로 생성할 수 없습니다.";
inline constexpr const char* kNoWallSubstructure = "벽면 부분구조 정보가 없습니다. 메쉬를 다시 생성하십시오.";
inline constexpr const char* kNoOwnMesh = "슈퍼요소 메쉬가 없습니다. 메쉬를 다시 생성하십시오.";
inline constexpr const char* kCannotWriteInput = "해석 입력파일을 저장할 수 없습니다.";

// The entries of the structure tree that the writer rebuilds (substructures and super elements; the
// material entries are removed and not added back).
class IStructureTree {
public:
    virtual ~IStructureTree() = default;
    // Removes every generated entry: materials, substructures, super elements.
    virtual void RemoveGeneratedEntries() = 0;
    // Appends an entry at the end of its group and expands the group.
    virtual void AddSubstructureEntry(const std::string& label) = 0;
    virtual void AddSuperElementEntry(const std::string& label) = 0;
};

// A tree that takes every call and keeps nothing (headless runs).
class NullStructureTree final : public IStructureTree {
public:
    void RemoveGeneratedEntries() override {}
    void AddSubstructureEntry(const std::string&) override {}
    void AddSuperElementEntry(const std::string&) override {}
};

struct EncodeResult {
    bool ok = false;  // false: a message was shown, nothing to write
    std::string text; // the whole file, lines ended by "\n"
};

// The file text. Needs at least one wall substructure (its origin shifts every analysis node) and one
// wall mesh of its own; without them a message and ok false, and the tree is left alone. Without a
// tree (null) the message kNoTreeView is shown and the text is built all the same.
EncodeResult EncodeSolverInput(const CPradelDoc& doc, const EstViewState& state, IStructureTree* tree,
                               platform::IMessages& msgs = platform::Messages());

// Writes text to file whole (platform::ReplaceFile: a temporary of this write's own beside it, then a
// rename); on any failure that temporary is removed, an existing file keeps its old content, and
// error (when given) is "file: the system's reason", naming the file asked for.
bool SaveTextFile(const std::filesystem::path& file, const std::string& text, std::string* error = nullptr);

// EncodeSolverInput, then SaveTextFile into folder/kInputFileName. A failed write shows
// kCannotWriteInput with the reason. True only when the whole file is in place; the caller must start
// no solver otherwise. `written` (when given) receives the stamp of the bytes written, and is left
// alone when nothing was written.
bool WriteSolverInput(const CPradelDoc& doc, const EstViewState& state, IStructureTree* tree,
                      const std::filesystem::path& folder, platform::IMessages& msgs = platform::Messages(),
                      WrittenInputStamp* written = nullptr);

} // namespace solverinput

#pragma once
// The validating reading layer under every section reader of the solver input.
//
// CInputReader reads the input file line by line and is the only code that touches the stream while
// the input is read. Every value is taken through a typed, checked read; every failure goes through
// CInputReader::Fail, which raises platform::FatalError with a message of the form
//     Kelo_Input:57: MEMBER DATA: node 912 does not exist (412 nodes read so far)
// (file name as given, line number of the offending line, current section, what is wrong).
//
// The line-and-record rules (line lengths, line ends, comments, section ends, free-format records,
// typed reads) are the shared ones of formats/RecordReader.h, which the post-processor's reader of the
// same file uses too; this layer adds what the solver checks against its model (ids, forward
// references, the node search while reading).
//
// Typical line section reader:
//     CInputReader& in = *reader;
//     while (auto f = in.NextDataLine()) {
//         const int id = f->Int("ID");
//         const double x = f->Double("X");
//         ...                             // values after the last one read are ignored
//     }
// Typical free-format section reader (records running over several lines):
//     while (auto r = in.NextRecord()) {
//         const int jnum = r->Count("JNUM", kMaxRecordCount);
//         for (int k = 0; k < jnum; ++k) ids.push_back(in.CheckId(IdKind::Node, r->Int("slave node")));
//         ...
//         r->DiscardRestOfLine();         // only where the section says so
//     }
#include "formats/RecordReader.h"
#include "platform/PointSearch.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CInputReader;
class CNode;

using formats::kMaxControlLineLength;
using formats::kMaxInputBytes;
using formats::kMaxLineLength;
using formats::kMaxRecordCount;
using formats::kMaxRecordLineLength;
// Largest load case number.
constexpr int kMaxLoadCase = 10000;
// Longest unit name (CONTROL DATA) and longest material, section, time-function or file name.
constexpr std::size_t kMaxUnitNameLength = 11;
constexpr std::size_t kMaxNameLength = 51;

// What an id refers to; each kind is resolved as a 1-based position in one array of the model read.
enum class IdKind {
    Node,         // CAnalysis::nodes
    Material,     // CAnalysis::materials
    Section,      // CAnalysis::sections
    Member,       // CAnalysis::members
    TimeFunction, // CAnalysis::tfuncs
    Substructure, // CAnalysis::subStrs (definitions)
    SuperElement, // CAnalysis::supEles (definitions)
};

// The shared cursor over one data line or free-format record (formats::FieldCursor), under the name
// the solver's section readers use.
class CFieldCursor : public formats::FieldCursor {
public:
    explicit CFieldCursor(const formats::FieldCursor& cursor) : formats::FieldCursor(cursor) {}
};

// Node search by coordinates over a growing node array: "first node (in array order) within the
// suite's same-point tolerance (platform/PointSearch.h) on every axis", without scanning the whole
// array. Follows appends to the array lazily and starts over when the array was replaced or shrank.
class CNodeIndex {
public:
    // Id of the first matching node, 0 when none.
    int Find(const std::vector<CNode>& nodes, double x, double y, double z);

private:
    void Sync(const std::vector<CNode>& nodes);

    platform::PointIndex index_;
};

class CInputReader : public formats::RecordReader {
public:
    // Reads `file` (not owned; must stay open while the reader is used, and nothing else may read it
    // meanwhile). `fileName` is the name used in messages, as given to the analysis. `recordCount`
    // gives how many records of a kind the model holds so far (the length of its array), which CheckId
    // and CheckDeferredIds consult; it is asked each time, as the arrays grow while the input is read.
    CInputReader(std::FILE* file, std::string fileName, std::function<std::size_t(IdKind)> recordCount);

    // The shared rules' cursors under the solver's name (see formats::RecordReader).
    CFieldCursor CurrentLine() { return CFieldCursor(RecordReader::CurrentLine()); }
    std::optional<CFieldCursor> NextDataLine(std::size_t maxLength = kMaxLineLength)
    {
        return Solver(RecordReader::NextDataLine(maxLength));
    }
    std::optional<CFieldCursor> NextRecord() { return Solver(RecordReader::NextRecord()); }

    // ---- id checks ----
    // Fails unless 1 <= id <= the number of records of `kind` read so far:
    //     "node 912 does not exist (412 nodes read so far)". Returns id.
    int CheckId(IdKind kind, int id) const;
    // Forward reference: remembered with the current line and section, checked by CheckDeferredIds.
    void CheckIdLater(IdKind kind, int id);
    // Any check that can only be made once reading is complete: `check` returns "" when all is well,
    // otherwise the problem, which is reported with the current line and section. A later call with
    // the same non-empty key replaces the earlier check (for sections where the last line wins).
    void CheckLater(std::function<std::string()> check, std::string key = {});
    // Runs the forward-reference checks and the CheckLater checks against the final model, in the
    // order they were registered; the first one that fails is reported with the line and section where
    // it was registered. Called by CAnalysis::ReadInput at the end.
    void CheckDeferredIds();

    // Node search by coordinates while the input is read (used by CAnalysis::FindNodeByCoord).
    CNodeIndex& NodeIndex() { return nodeIndex_; }

    static const char* Noun(IdKind kind);
    int CountOf(IdKind kind) const;

private:
    static std::optional<CFieldCursor> Solver(const std::optional<formats::FieldCursor>& c)
    {
        if (!c) return std::nullopt;
        return CFieldCursor(*c);
    }

    struct Deferred {
        IdKind kind;
        int id;
        int line;
        std::string section;
        std::function<std::string()> check; // set: a CheckLater check instead of an id
        std::string key;
    };

    std::function<std::size_t(IdKind)> recordCount_;
    std::vector<Deferred> deferred_;
    CNodeIndex nodeIndex_;
};

// ---- definition blocks ("DEFINE SUBSTRUCTURE" / "DEFINE SUPER ELEMENT") ----

// Keywords of one block kind.
struct DefinitionBlockGrammar {
    const char* section;                  // "DEFINE SUBSTRUCTURE"
    const char* closing;                  // "END OF DEFINE SUBSTRUCTURE"
    const char* entryHead;                // "NEW SUBSTRUCTURE"
    std::vector<const char*> subKeywords; // sub-section keywords in test order (after the entry head)
};
const DefinitionBlockGrammar& SubstructureBlockGrammar();
const DefinitionBlockGrammar& SuperElementBlockGrammar();

// Receives the content of a definition block from ReadDefinitionBlock.
class IDefinitionBuilder {
public:
    virtual ~IDefinitionBuilder() = default;
    // Entry head and id line read: a new definition with this id is open. The previous one, if any,
    // has been finished.
    virtual void Open(int id) = 0;
    // Reads one sub-section of the open definition: the reader stands right after the keyword line
    // (reader.Line() is that line); must consume up to and including the sub-section's END line.
    virtual void ReadSubsection(CInputReader& reader, const std::string& keyword) = 0;
    // The open definition is complete (next entry head or the block's closing line).
    virtual void Finish() = 0;
};

// Builder that takes every definition apart from its content: sub-sections are consumed and dropped.
class CSkippingDefinitionBuilder final : public IDefinitionBuilder {
public:
    void Open(int) override {}
    void ReadSubsection(CInputReader& reader, const std::string&) override { reader.SkipSection(); }
    void Finish() override {}
};

// Reads one block after its opening line up to and including its closing line. Lines of the block are
// never seen by the top-level loop; END lines of sub-sections are consumed by their readers and so do
// not end the block. A sub-section before the first entry head, a missing or malformed id line and
// end of file before the closing line are errors.
void ReadDefinitionBlock(CInputReader& reader, const DefinitionBlockGrammar& grammar, IDefinitionBuilder& builder);

#pragma once
// The validating reading layer under every section reader of the solver input.
//
// CInputReader reads the input file line by line and is the only code that touches the stream while
// the input is read. Every value is taken through a typed, checked read; every failure goes through
// CInputReader::Fail, which raises platform::FatalError with a message of the form
//     Kelo_Input:57: MEMBER DATA: node 912 does not exist (412 nodes read so far)
// (file name as given, line number of the offending line, current section, what is wrong).
//
// Line rules:
//   - a line holds at most 299 characters (line end not counted); a longer line is an error;
//   - "\r\n" and "\n" line ends read alike; a last line without a line end is a line;
//   - a comment line starts with "//" in its first two columns;
//   - inside a section, the first non-comment line that contains "END" (upper case) closes it.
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
#include "platform/PointSearch.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CAnalysis;
class CInputReader;
class CNode;

// Longest line (without its line end) and longest data line of "CONTROL DATA".
constexpr std::size_t kMaxLineLength = 299;
constexpr std::size_t kMaxControlLineLength = 119;
// Free-format records (constraints, placements, rigid beams, shells with openings) may run over many
// lines or hold a whole list on one: their lines are bounded only against a runaway file.
constexpr std::size_t kMaxRecordLineLength = std::size_t{16} << 20;
// Largest load case number.
constexpr int kMaxLoadCase = 10000;
// Largest input file read (bytes).
constexpr long long kMaxInputBytes = 1LL << 30;
// Longest unit name (CONTROL DATA) and longest material, section, time-function or file name.
constexpr std::size_t kMaxUnitNameLength = 11;
constexpr std::size_t kMaxNameLength = 51;
// Upper bound of every count read from the input (copy counts, node counts of a record, and the
// number of records one section may create); keeps a damaged file from exhausting memory.
constexpr int kMaxRecordCount = 1000000;

// What an id refers to; each kind is resolved as a 1-based position in one array of the analysis.
enum class IdKind {
    Node,          // CAnalysis::nodes
    Material,      // CAnalysis::materials
    Section,       // CAnalysis::sections
    Member,        // CAnalysis::members
    TimeFunction,  // CAnalysis::tfuncs
    Substructure,  // CAnalysis::subStrs (definitions)
    SuperElement,  // CAnalysis::supEles (definitions)
};

// Cursor over the values of one data line (line mode) or of one free-format record (record mode, where
// values run on over the following lines: line ends count as blanks). Values are separated by blanks
// or tabs. Each typed read takes the next value, checks it and fails with a message naming `what`
// (the field name, e.g. "ID", "DX", "material name") when it is missing or malformed.
// Obtained from CInputReader::NextDataLine / NextRecord; valid until the reader reads the next line
// of a line section or the next record.
class CFieldCursor {
public:
    // Decimal integer, optional sign ("15"; "15.0" and "1e3" are errors).
    int Int(std::string_view what);
    // Real number in the "C" locale: integer, decimal or exponent form; must be finite.
    double Double(std::string_view what);
    // One blank-free word of at most maxLength characters (longer is an error, never truncated).
    std::string Word(std::string_view what, std::size_t maxLength);
    // Integer in 0 .. maxCount (copy counts, JNUM ...).
    int Count(std::string_view what, int maxCount = kMaxRecordCount);
    // Integer that must be one of `allowed`; the message lists the allowed values.
    int Code(std::string_view what, std::initializer_list<int> allowed);

    // Optional trailing values: true and the value when the line holds another value, false at the
    // end of the line (line mode only; in record mode a missing value is always an error).
    bool TryInt(std::string_view what, int& value);
    bool TryDouble(std::string_view what, double& value);

    // True when no value is left on the current line.
    bool AtLineEnd() const;
    // Fails when a value is left on the line ("unexpected value ..."). Line sections ignore values
    // after the last field by default; call this where extra values must be refused.
    void ExpectLineEnd();
    // Record mode: drops whatever is left on the line holding the last value read, so that the next
    // record starts on the following line.
    void DiscardRestOfLine();

private:
    friend class CInputReader;
    CFieldCursor(CInputReader& reader, bool recordMode) : reader_(&reader), recordMode_(recordMode) {}
    // Next blank-free token; in record mode reads further lines when the current one is exhausted.
    // Fails with "missing <what>" when there is none.
    std::string_view NextToken(std::string_view what);

    CInputReader* reader_;
    bool recordMode_;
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

class CInputReader {
public:
    // Reads `file` (not owned; must stay open while the reader is used). `fileName` is the name used in
    // messages, as given to the analysis. `model` is the analysis whose arrays CheckId consults.
    CInputReader(std::FILE* file, std::string fileName, const CAnalysis& model);

    // ---- position and context ----
    const std::string& FileName() const { return fileName_; }
    // 1-based number of the line read last (0 before the first line).
    int LineNumber() const { return lineNumber_; }
    // The line read last, without its line end.
    const std::string& Line() const { return line_; }
    // Section named in messages ("" at top level). Returns the previous name so nested readers
    // (definition blocks) can restore it.
    std::string SetSection(std::string name);
    const std::string& Section() const { return section_; }

    // Raises platform::FatalError with "<file>:<line>: <section>: <what>" (the section part is left
    // out at top level). Uses the line read last.
    [[noreturn]] void Fail(std::string_view what) const;
    [[noreturn]] void FailAtLine(int lineNumber, std::string_view what) const;

    // ---- raw lines ----
    // Reads the next physical line into Line(); false at end of file. A line over maxLength
    // characters is an error, and so are a file that is not UTF-8 text (a UTF-16 or UTF-32 start, a
    // NUL byte) and a file over kMaxInputBytes. A UTF-8 byte-order mark at the start is skipped.
    bool ReadLine(std::size_t maxLength = kMaxLineLength);
    // Line-mode cursor over Line() from its first character (for lines read with ReadLine, such as
    // the id line of a definition).
    CFieldCursor CurrentLine();
    static bool IsComment(std::string_view line) { return line.size() >= 2 && line[0] == '/' && line[1] == '/'; }
    static bool IsBlank(std::string_view line);
    static bool HasEnd(std::string_view line) { return line.find("END") != std::string_view::npos; }

    // ---- line sections ----
    // Next data line of the current section: skips comment and blank lines; at a line containing
    // "END" (the section's END line, consumed) or at end of file returns nothing.
    std::optional<CFieldCursor> NextDataLine(std::size_t maxLength = kMaxLineLength);
    // Consumes the lines of the current section up to and including its END line, reading nothing.
    void SkipSection();

    // ---- free-format record sections ----
    // Start of the next record: skips comment and blank lines (tested only where a record starts); at
    // a line containing "END" or at end of file returns nothing. When the previous record ended inside
    // a line (no DiscardRestOfLine), the rest of that line is where the next record starts.
    std::optional<CFieldCursor> NextRecord();

    // ---- id checks ----
    // Fails unless 1 <= id <= the number of records of `kind` read so far:
    //     "node 912 does not exist (412 nodes read so far)". Returns id.
    int CheckId(IdKind kind, int id) const;
    // The same against any count (e.g. the nodes of a definition): "<noun> <id> does not exist
    // (<count> <noun>s read so far)".
    int CheckIdInRange(int id, int count, std::string_view noun) const;
    // An id that must equal the position its record takes (nodes, materials, sections, members):
    // fails with "<noun> id <id> out of sequence (expected <position>)".
    void CheckSequence(int id, int position, std::string_view noun) const;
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
    friend class CFieldCursor;
    long long bytesRead_ = 0;
    [[noreturn]] void FailAt(int lineNumber, const std::string& section, std::string_view what) const;

    struct Deferred {
        IdKind kind;
        int id;
        int line;
        std::string section;
        std::function<std::string()> check; // set: a CheckLater check instead of an id
        std::string key;
    };

    std::FILE* file_;
    std::string fileName_;
    const CAnalysis& model_;
    std::string section_;
    std::string line_;
    int lineNumber_ = 0;
    std::size_t pos_ = 0;       // cursor position inside line_
    bool lineLoaded_ = false;   // line_ holds a line whose rest (from pos_) is still unread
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

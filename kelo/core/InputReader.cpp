// The validating reading layer of the solver input.
#include "kelo/core/InputReader.h"

#include "kelo/core/Records.h"
#include "platform/Error.h"

#include <memory>

// ---------------------------------------------------------------- CInputReader

CInputReader::CInputReader(std::FILE* file, std::string fileName, std::function<std::size_t(IdKind)> recordCount)
    : RecordReader(std::make_unique<formats::FileSource>(file), std::move(fileName)),
      recordCount_(std::move(recordCount))
{
}

// The nouns go straight into messages, and CheckDeferredIds appends an "s" for the plural, so a
// new noun has to form its plural that way. A kind without a case falls through to "record".
const char* CInputReader::Noun(IdKind kind)
{
    switch (kind) {
    case IdKind::Node: return "node";
    case IdKind::Material: return "material";
    case IdKind::Section: return "section";
    case IdKind::Member: return "member";
    case IdKind::TimeFunction: return "time function";
    case IdKind::Substructure: return "substructure";
    case IdKind::SuperElement: return "super element";
    }
    return "record";
}

int CInputReader::CountOf(IdKind kind) const { return static_cast<int>(recordCount_(kind)); }

// Compares with the count at the moment of the call, so a reference to a record that is read
// further down fails here and has to go through CheckIdLater.
int CInputReader::CheckId(IdKind kind, int id) const { return CheckIdInRange(id, CountOf(kind), Noun(kind)); }

void CInputReader::CheckIdLater(IdKind kind, int id)
{
    // The line and section are captured now because the reader has moved on when the check runs.
    // The empty check marks the entry as a plain id.
    deferred_.push_back({kind, id, LineNumber(), Section(), {}, {}});
}

void CInputReader::CheckLater(std::function<std::string()> check, std::string key)
{
    // Id entries and unkeyed checks all carry an empty key, so without this guard an unkeyed call
    // would erase them. A replaced check also loses its place in the order, since the new one goes
    // to the back.
    if (!key.empty()) std::erase_if(deferred_, [&](const Deferred& d) { return d.key == key; });
    // Node and 0 are only fillers, ignored as long as the check is callable; an empty function
    // would be judged as node 0 and fail.
    deferred_.push_back({IdKind::Node, 0, LineNumber(), Section(), std::move(check), std::move(key)});
}

void CInputReader::CheckDeferredIds()
{
    for (const Deferred& d : deferred_) {
        if (d.check) {
            const std::string problem = d.check();
            if (!problem.empty()) FailAt(d.line, d.section, problem);
            continue;
        }
        const int count = CountOf(d.kind);
        // Ids are 1-based: with 5 materials, 5 passes, while 0 and 6 are reported.
        if (d.id < 1 || d.id > count)
            FailAt(d.line, d.section,
                   std::string(Noun(d.kind)) + " " + std::to_string(d.id) + " does not exist (" +
                       std::to_string(count) + " " + Noun(d.kind) + "s in the file)");
    }
    deferred_.clear();
}

// ---------------------------------------------------------------- CNodeIndex

void CNodeIndex::Sync(const std::vector<CNode>& nodes)
{
    // Nodes are only appended while the input is read; a shorter array means a new one: start over.
    // (A reallocated array holds the same records, so the positions indexed before stay valid.)
    if (nodes.size() < index_.Size()) index_.Clear();
    // The index size doubles as the count of nodes already taken in: with 100 indexed and 103 in
    // the array, positions 100 to 102 are added. Index positions thus equal array positions, which
    // Find relies on.
    for (std::size_t p = index_.Size(); p < nodes.size(); ++p) index_.Add(nodes[p].x, nodes[p].y, nodes[p].z);
}

int CNodeIndex::Find(const std::vector<CNode>& nodes, double x, double y, double z)
{
    Sync(nodes);
    const int p = index_.Find(x, y, z);
    // The position is 0-based and negative when nothing matches; the node's own id is returned,
    // not its position.
    return p < 0 ? 0 : nodes[static_cast<std::size_t>(p)].id;
}

// ---------------------------------------------------------------- definition blocks

const DefinitionBlockGrammar& SubstructureBlockGrammar()
{
    static const DefinitionBlockGrammar g{"DEFINE SUBSTRUCTURE",
                                          "END OF DEFINE SUBSTRUCTURE",
                                          "NEW SUBSTRUCTURE",
                                          {"NODE COORDINATES", "MEMBER DATA", "SPRING MEMBER", "MASS DATA",
                                           "SHELL DATA", "CONDENSATION", "ASSIGN SUPER ELEMENT", "VIRTUAL RIGID BEAM"}};
    return g;
}

const DefinitionBlockGrammar& SuperElementBlockGrammar()
{
    static const DefinitionBlockGrammar g{"DEFINE SUPER ELEMENT",
                                          "END OF DEFINE SUPER ELEMENT",
                                          "NEW SUPER ELEMENT",
                                          {"NODE COORDINATES", "MEMBER DATA", "SPRING MEMBER", "MASS DATA",
                                           "SHELL DATA", "Q4ELE DATA", "CONDENSATION", "VIRTUAL RIGID BEAM"}};
    return g;
}

// For two entries the builder sees Open, its sub-sections, Finish, then the same again; a block
// without entries makes no builder call.
void ReadDefinitionBlock(CInputReader& reader, const DefinitionBlockGrammar& grammar, IDefinitionBuilder& builder)
{
    const std::string outer = reader.SetSection(grammar.section);
    // Kept so that a missing closing line is reported where the block starts, not at the end of
    // the file.
    const int openingLine = reader.LineNumber();
    bool open = false;
    for (;;) {
        if (!reader.ReadLine())
            reader.FailAtLine(openingLine, std::string("end of file before \"") + grammar.closing + "\"");
        const std::string& line = reader.Line();
        // The closing words are tested first on every line the block reader reads itself.
        if (line.find(grammar.closing) != std::string::npos) break;
        // Tested after the closing words, so a comment line containing them still ends the block.
        if (CInputReader::IsComment(line)) continue;
        if (line.find(grammar.entryHead) != std::string::npos) {
            if (open) builder.Finish();
            open = false;
            if (!reader.ReadLine())
                reader.Fail(std::string("end of file where the id line after \"") + grammar.entryHead + "\" belongs");
            // The line directly after the entry head is taken as the id line; comments are not
            // skipped here.
            CFieldCursor id = reader.CurrentLine();
            builder.Open(id.Int("definition id"));
            open = true;
            continue;
        }
        // The first keyword found anywhere in the line wins, and a line matching none is passed
        // over silently.
        for (const char* keyword : grammar.subKeywords) {
            if (line.find(keyword) == std::string::npos) continue;
            if (!open) reader.Fail(std::string("\"") + keyword + "\" before the first \"" + grammar.entryHead + "\"");
            const std::string saved = reader.SetSection(std::string(grammar.section) + " / " + keyword);
            builder.ReadSubsection(reader, keyword);
            reader.SetSection(saved);
            break;
        }
    }
    if (open) builder.Finish();
    reader.SetSection(outer);
}

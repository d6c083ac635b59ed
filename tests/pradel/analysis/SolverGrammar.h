/*
 * Turns solver input text into plain structs that tests can inspect. Parse walks the text through
 * one Lines cursor, matches a keyword header, then lets Section() or Definitions() consume the
 * body, so each step must leave the cursor just past what it read. Tokens then splits rows into
 * words and converts them in file order. Errors surface as exceptions, so a caller gets a complete
 * File or none. References between records, such as node ids, are stored as read and not checked
 * here.
 */
#pragma once
// A reader of the solver input grammar for tests, written from the grammar alone and independent of
// the modeller's writer: sections are found by keyword anywhere in a line, a section's data ends at
// the first line holding "END", "//" lines are comments, placements and constraints are free format.
// Throws std::runtime_error naming the line on anything it cannot read.
#include "tests/kelo/WorkDir.h"

#include <array>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace grammar {

struct Node {
    int id = 0;
    double x = 0, y = 0, z = 0;
};
struct Restraint {
    int id = 0;
    // Six integers in the order of the row; their values are not range-checked.
    std::array<int, 6> code{};
};
struct Constraint {
    std::vector<int> slaves;
    std::array<int, 6> flag{};
    int master = 0;
};
struct Load {
    int id = 0, loadCase = 0;
    std::array<double, 6> f{};
};
// Serves two levels: substructures placed in the building, and super elements placed in a
// substructure. The definition field refers to a Definition by its number, so which list it
// belongs to depends on where the placement was read.
struct Placement {
    int id = 0;
    std::vector<int> nodes;
    int definition = 0;
};
struct Shell {
    int id = 0;
    std::array<int, 4> node{};
    int material = 0;
    double thickness = 0;
};
// Used for both substructures and super elements. Definitions() accepts the same sub-sections for
// either, so lists whose sub-section is absent stay empty.
struct Definition {
    int number = 0;
    std::vector<Node> nodes;
    std::vector<Placement> superElements; // substructures: the placed super elements
    std::vector<Shell> shells;            // super elements
    std::vector<int> condensation;
    // One entry per row, holding just the node ids that end the row; the five leading fields are
    // dropped.
    std::vector<std::vector<int>> rigidBeams;
};
struct File {
    std::vector<std::string> sections; // keywords in file order
    std::vector<std::string> control;  // the five words of the control line
    std::vector<Node> nodes;
    std::vector<Restraint> restraints;
    std::vector<Constraint> constraints;
    std::vector<Load> loads;
    std::vector<Placement> placements;
    std::vector<Definition> substructures;
    std::vector<Definition> superElements;
    // Row counts only, the rows themselves are not interpreted. sections_ counts the rows under
    // SECTION, unlike sections, which lists the keywords.
    int materials = 0, sections_ = 0, members = 0;
};

namespace detail {

// No keyword here may be contained in another. Parse tests every one against a header and refuses
// a second match, so an overlapping pair would make the longer one's header unreadable.
inline const char* const kKeywords[] = {"CONTROL DATA",
                                        "NODE COORDINATES",
                                        "MATERIAL",
                                        "SECTION",
                                        "MEMBER DATA",
                                        "RESTRAINT DATA",
                                        "CONSTRAINT DATA",
                                        "NODE LOAD",
                                        "MASS DATA",
                                        "TIME HISTORY",
                                        "TIME FUNCTION",
                                        "GROUND ACCEL",
                                        "ASSIGN SUBSTRUCTURE",
                                        "DEFINE SUBSTRUCTURE",
                                        "DEFINE SUPER ELEMENT"};

// A forward-only cursor over the text. The stored lines do not change after construction, so
// references returned by Next() stay valid while the object lives.
class Lines {
public:
    explicit Lines(const std::string& text)
    {
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            // Checked after the carriage return is removed, so 300 characters plus CR LF still
            // pass. The line is not stored yet, hence the + 1 for its number.
            if (l.size() > 300) throw std::runtime_error("line " + std::to_string(lines_.size() + 1) + ": too long");
            lines_.push_back(l);
        }
    }
    bool More() const { return at_ < lines_.size(); }
    // Callers test More() first; past the end, at() throws std::out_of_range.
    const std::string& Next() { return lines_.at(at_++); }
    // Next() has already advanced at_, so the zero-based index of the next line equals the
    // one-based number of the line last read.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error("line " + std::to_string(at_) + ": " + what);
    }
    // The data lines of a section: up to (and consuming) the first line holding "END"; comments dropped.
    std::vector<std::string> Section()
    {
        std::vector<std::string> data;
        while (true) {
            if (!More()) Fail("section without END");
            const std::string& l = Next();
            // Tested before "END", so a comment that mentions END does not close the section. The
            // slashes must be in the first column.
            if (l.rfind("//", 0) == 0) continue;
            if (l.find("END") != std::string::npos) return data;
            // Blank lines are kept: they count as rows, and a row reader that needs a number from
            // one fails with "record cut short".
            data.push_back(l);
        }
    }

private:
    std::vector<std::string> lines_;
    size_t at_ = 0;
};

using kelotest::Words;

// Every blank-separated word of the lines, for the free-format records.
class Tokens {
public:
    explicit Tokens(const std::vector<std::string>& lines)
    {
        for (const std::string& l : lines)
            for (std::string& w : Words(l)) words_.push_back(std::move(w));
    }
    bool More() const { return at_ < words_.size(); }
    int Int()
    {
        if (!More()) throw std::runtime_error("record cut short");
        size_t used = 0;
        const std::string& w = words_[at_++];
        const int v = std::stoi(w, &used);
        // std::stoi stops at the first character it cannot use. For "3.5" it returns 3 with used =
        // 1 against a size of 3, so the word is refused instead of truncated.
        if (used != w.size()) throw std::runtime_error("not an integer: " + w);
        return v;
    }
    double Real()
    {
        if (!More()) throw std::runtime_error("record cut short");
        return std::stod(words_[at_++]);
    }

private:
    std::vector<std::string> words_;
    size_t at_ = 0;
};

// Each row is id, x, y, z and a copy count that must be 0, since copies are not expanded here.
// Words after the count are not read.
inline std::vector<Node> NodeRows(const std::vector<std::string>& data)
{
    std::vector<Node> nodes;
    for (const std::string& l : data) {
        Tokens t({l});
        Node n;
        n.id = t.Int();
        n.x = t.Real();
        n.y = t.Real();
        n.z = t.Real();
        if (t.Int() != 0) throw std::runtime_error("NCOPY not 0");
        nodes.push_back(n);
    }
    return nodes;
}

// For example, "3 4 11 12 13 14 2 0" gives id 3, four nodes 11 to 14, definition 2 and a copy
// count of 0.
inline std::vector<Placement> PlacementRecords(const std::vector<std::string>& data)
{
    std::vector<Placement> out;
    for (const std::string& l : data) { // one record per line; the copy fields end it
        Tokens t({l});
        Placement p;
        p.id = t.Int();
        const int n = t.Int();
        // Bounds the count before the loop; a negative one would otherwise pass as an empty list
        // and shift the fields after it.
        if (n < 0 || n > 100000) throw std::runtime_error("bad JNUM");
        for (int k = 0; k < n; ++k) p.nodes.push_back(t.Int());
        p.definition = t.Int();
        if (t.Int() != 0) throw std::runtime_error("NCOPY not 0");
        out.push_back(p);
    }
    return out;
}

// Reads the body of a DEFINE block up to endKeyword. Sub-sections have their own END lines, which
// Section() consumes, so this loop meets only headers, blanks, comments and the closing line.
inline std::vector<Definition> Definitions(Lines& lines, const char* newKeyword, const char* endKeyword)
{
    std::vector<Definition> defs;
    while (true) {
        if (!lines.More()) lines.Fail(std::string("no ") + endKeyword);
        const std::string& l = lines.Next();
        if (l.rfind("//", 0) == 0) continue;
        if (l.find(endKeyword) != std::string::npos) return defs;
        if (l.find(newKeyword) != std::string::npos) {
            Definition d;
            if (!lines.More()) lines.Fail("no definition number");
            // The number must be on the very next line; comments and blanks are not skipped here.
            d.number = Tokens({lines.Next()}).Int();
            defs.push_back(d);
        } else if (l.find("NODE COORDINATES") != std::string::npos) {
            // Sub-sections fill the latest definition, and back() on an empty vector is undefined,
            // so one that comes before the first newKeyword is refused.
            if (defs.empty()) lines.Fail("sub-section outside a definition");
            // Assigned, so a repeated sub-section replaces the earlier nodes; shells, condensation
            // nodes and rigid beams are appended instead.
            defs.back().nodes = NodeRows(lines.Section());
        } else if (l.find("ASSIGN SUPER ELEMENT") != std::string::npos) {
            if (defs.empty()) lines.Fail("sub-section outside a definition");
            defs.back().superElements = PlacementRecords(lines.Section());
        } else if (l.find("SHELL DATA") != std::string::npos) {
            if (defs.empty()) lines.Fail("sub-section outside a definition");
            for (const std::string& row : lines.Section()) {
                Tokens t({row});
                Shell s;
                s.id = t.Int();
                for (int& n : s.node) n = t.Int();
                s.material = t.Int();
                s.thickness = t.Real();
                defs.back().shells.push_back(s);
            }
        } else if (l.find("CONDENSATION") != std::string::npos) {
            if (defs.empty()) lines.Fail("sub-section outside a definition");
            for (const std::string& row : lines.Section()) defs.back().condensation.push_back(Tokens({row}).Int());
        } else if (l.find("VIRTUAL RIGID BEAM") != std::string::npos) {
            if (defs.empty()) lines.Fail("sub-section outside a definition");
            for (const std::string& row : lines.Section()) {
                Tokens t({row});
                // The comma operator runs left to right, skipping four integers and a real so that
                // the next word is the node count.
                t.Int(), t.Int(), t.Int(), t.Int(), t.Real();
                const int n = t.Int();
                std::vector<int> beam;
                for (int k = 0; k < n; ++k) beam.push_back(t.Int());
                defs.back().rigidBeams.push_back(beam);
            }
        } else if (!Words(l).empty()) {
            lines.Fail("unexpected line in a definition: " + l);
        }
    }
}

} // namespace detail

// Each pass of the loop handles one header and its whole body, so the next line read is again
// outside any section.
inline File Parse(const std::string& text)
{
    using namespace detail;
    File f;
    Lines lines(text);
    while (lines.More()) {
        const std::string l = lines.Next();
        if (l.rfind("//", 0) == 0) continue;
        std::string key;
        for (const char* k : kKeywords)
            if (l.find(k) != std::string::npos) {
                // Loops through all keywords instead of stopping at the first match, so an
                // ambiguous header is refused rather than settled by table order.
                if (!key.empty()) lines.Fail("two keywords on a header");
                key = k;
            }
        if (key.empty()) {
            // Blank lines between sections are allowed; other text there is an error, which also
            // catches a misspelt keyword.
            if (!Words(l).empty()) lines.Fail("text outside a section: " + l);
            continue;
        }
        f.sections.push_back(key);
        if (key == "DEFINE SUBSTRUCTURE") {
            // Definitions() takes the cursor itself because Section() would stop at the END of the
            // first sub-section inside the block.
            f.substructures = Definitions(lines, "NEW SUBSTRUCTURE", "END OF DEFINE SUBSTRUCTURE");
            continue;
        }
        if (key == "DEFINE SUPER ELEMENT") {
            f.superElements = Definitions(lines, "NEW SUPER ELEMENT", "END OF DEFINE SUPER ELEMENT");
            continue;
        }
        // Read for every remaining keyword, even those without a branch below, such as MASS DATA:
        // their rows are dropped but must be consumed to reach the next header.
        const std::vector<std::string> data = lines.Section();
        if (key == "CONTROL DATA") {
            if (data.size() != 1) lines.Fail("control section needs one line");
            f.control = Words(data[0]);
        } else if (key == "NODE COORDINATES") {
            f.nodes = NodeRows(data);
        } else if (key == "MATERIAL") {
            f.materials = static_cast<int>(data.size());
        } else if (key == "SECTION") {
            f.sections_ = static_cast<int>(data.size());
        } else if (key == "MEMBER DATA") {
            f.members = static_cast<int>(data.size());
        } else if (key == "RESTRAINT DATA") {
            for (const std::string& row : data) {
                Tokens t({row});
                Restraint r;
                r.id = t.Int();
                for (int& c : r.code) c = t.Int();
                f.restraints.push_back(r);
            }
        } else if (key == "CONSTRAINT DATA") {
            // Words of all rows are pooled, so a constraint may span lines. "2 5 6 1 1 0 0 0 1 7"
            // gives slaves 5 and 6, flags 1 1 0 0 0 1 and master 7.
            Tokens t(data);
            // More() is asked only between records; running out of words inside one throws from
            // Int().
            while (t.More()) {
                Constraint c;
                const int n = t.Int();
                if (n < 0 || n > 100000) lines.Fail("bad JNUM");
                for (int k = 0; k < n; ++k) c.slaves.push_back(t.Int());
                for (int& flag : c.flag) flag = t.Int();
                c.master = t.Int();
                f.constraints.push_back(c);
            }
        } else if (key == "NODE LOAD") {
            for (const std::string& row : data) {
                Tokens t({row});
                Load ld;
                ld.id = t.Int();
                ld.loadCase = t.Int();
                for (double& v : ld.f) v = t.Real();
                f.loads.push_back(ld);
            }
        } else if (key == "ASSIGN SUBSTRUCTURE") {
            f.placements = PlacementRecords(data);
        }
    }
    return f;
}

} // namespace grammar

// The validating reading layer of the solver input.
#include "kelo/engine/InputReader.h"

#include "kelo/engine/Analysis.h"
#include "platform/Error.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// The separators between values, shared by the cursor and the blank-line tests. The line feed is
// absent because ReadLine never stores it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A value quoted in a message: at most 40 characters, control characters shown as '?'.
std::string Quote(std::string_view token)
{
    std::string s = "\"";
    const std::size_t n = token.size() > 40 ? 40 : token.size();
    for (std::size_t i = 0; i < n; ++i) {
        // As a plain char, a byte of 0x80 or more may be negative and would count as a control
        // character; the cast keeps UTF-8 text readable in messages.
        const unsigned char c = static_cast<unsigned char>(token[i]);
        s += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (token.size() > n) s += "...";
    return s + "\"";
}

// Makes a string that can be joined with + while a message is built.
std::string Str(std::string_view v) { return std::string(v); }

} // namespace

// ---------------------------------------------------------------- CFieldCursor

std::string_view CFieldCursor::NextToken(std::string_view what)
{
    CInputReader& r = *reader_;
    for (;;) {
        const std::string& line = r.line_;
        while (r.pos_ < line.size() && IsSpace(line[r.pos_])) ++r.pos_;
        if (r.pos_ < line.size()) break;
        // The line is used up.
        if (!recordMode_) r.Fail("missing " + Str(what));
        const int lineBefore = r.lineNumber_;
        // A continuation line is not tested for comments or "END": its words are taken as values
        // of the record. A blank one is passed over by the loop.
        if (!r.ReadLine(kMaxRecordLineLength)) r.FailAtLine(lineBefore, "missing " + Str(what) + " (end of file inside a record)");
        // ReadLine has cleared the flag. It is set again so that NextRecord looks at what this
        // record leaves on the line.
        r.lineLoaded_ = true;
    }
    const std::size_t start = r.pos_;
    while (r.pos_ < r.line_.size() && !IsSpace(r.line_[r.pos_])) ++r.pos_;
    // The view points into line_, so it must be used or copied before the next ReadLine.
    return std::string_view(r.line_).substr(start, r.pos_ - start);
}

int CFieldCursor::Int(std::string_view what)
{
    const std::string_view tok = NextToken(what);
    std::string_view digits = tok;
    // from_chars takes no leading plus sign, so it is removed from the parsed text, while messages
    // still quote the full token.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range)
        reader_->Fail(Str(what) + " " + Quote(tok) + " is out of the integer range");
    // Parsing stops at the first character that does not belong to an integer, so "15.0" and "1e3"
    // fail the end test. The last condition refuses "+-5", which would otherwise pass as -5 once
    // the plus is gone.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        (digits.data() != tok.data() && digits[0] == '-'))
        reader_->Fail(Str(what) + " " + Quote(tok) + " is not an integer");
    return value;
}

double CFieldCursor::Double(std::string_view what)
{
    const std::string_view tok = NextToken(what);
    std::string_view num = tok;
    if (!num.empty() && num[0] == '+') num.remove_prefix(1);
    double value = 0.0;
    // from_chars does not depend on the locale; only the general fixed/exponent forms are accepted.
    const auto [end, ec] =
        std::from_chars(num.data(), num.data() + num.size(), value, std::chars_format::general);
    // A range error is kept apart here so that "1e999" is reported as out of range, while "1e999x"
    // is not a number at all.
    const bool bad = (ec != std::errc() && ec != std::errc::result_out_of_range) ||
                     end != num.data() + num.size() || num.empty() ||
                     (num.data() != tok.data() && num[0] == '-');
    if (bad) reader_->Fail(Str(what) + " " + Quote(tok) + " is not a number");
    if (ec == std::errc::result_out_of_range) reader_->Fail(Str(what) + " " + Quote(tok) + " is out of range");
    // from_chars reads "inf" and "nan" without an error, so they are refused separately.
    if (!std::isfinite(value)) reader_->Fail(Str(what) + " " + Quote(tok) + " is not a finite number");
    return value;
}

std::string CFieldCursor::Word(std::string_view what, std::size_t maxLength)
{
    const std::string_view tok = NextToken(what);
    // The length is counted in bytes, so a UTF-8 letter outside ASCII takes up more than one.
    if (tok.size() > maxLength)
        reader_->Fail(Str(what) + " " + Quote(tok) + " is longer than " + std::to_string(maxLength) +
                      " characters");
    return Str(tok);
}

// Refusing negative numbers as well as large ones lets callers use the result directly as a loop
// bound or an array size.
int CFieldCursor::Count(std::string_view what, int maxCount)
{
    const int n = Int(what);
    if (n < 0 || n > maxCount)
        reader_->Fail(Str(what) + " " + std::to_string(n) + " is outside 0 .. " + std::to_string(maxCount));
    return n;
}

int CFieldCursor::Code(std::string_view what, std::initializer_list<int> allowed)
{
    const int v = Int(what);
    // Collects the allowed values passed so far; the text is complete exactly when none of them
    // matched and the message needs it.
    std::string list;
    for (int a : allowed) {
        if (a == v) return v;
        if (!list.empty()) list += ", ";
        list += std::to_string(a);
    }
    reader_->Fail(Str(what) + " " + std::to_string(v) + " is not one of " + list);
}

// Returns false only at the end of a line in line mode, and then leaves value untouched, so a
// default set by the caller survives. A value that is present but malformed still fails through
// Int.
bool CFieldCursor::TryInt(std::string_view what, int& value)
{
    if (!recordMode_ && AtLineEnd()) return false;
    value = Int(what);
    return true;
}

bool CFieldCursor::TryDouble(std::string_view what, double& value)
{
    // In record mode the test is skipped, and Double goes on to the following lines for its value.
    if (!recordMode_ && AtLineEnd()) return false;
    value = Double(what);
    return true;
}

// Only looks ahead: pos_ stays where it is, so the test may be made between any two reads.
bool CFieldCursor::AtLineEnd() const
{
    const std::string& line = reader_->line_;
    for (std::size_t i = reader_->pos_; i < line.size(); ++i)
        if (!IsSpace(line[i])) return false;
    return true;
}

void CFieldCursor::ExpectLineEnd()
{
    if (AtLineEnd()) return;
    // AtLineEnd has just found a non-blank character from pos_ on, so the scan for the start of
    // the value cannot run past the line.
    const std::string& line = reader_->line_;
    std::size_t p = reader_->pos_;
    while (IsSpace(line[p])) ++p;
    std::size_t e = p;
    while (e < line.size() && !IsSpace(line[e])) ++e;
    reader_->Fail("unexpected value " + Quote(std::string_view(line).substr(p, e - p)) + " after the last field");
}

void CFieldCursor::DiscardRestOfLine()
{
    // With nothing left and the flag cleared, NextRecord goes straight to a new line.
    reader_->pos_ = reader_->line_.size();
    reader_->lineLoaded_ = false;
}

// ---------------------------------------------------------------- CInputReader

CInputReader::CInputReader(std::FILE* file, std::string fileName, const CAnalysis& model)
    : file_(file), fileName_(std::move(fileName)), model_(model)
{
}

// The swap leaves the previous name in the parameter, which is then returned. A nested reader must
// keep it and set it again when it is done.
std::string CInputReader::SetSection(std::string name)
{
    std::swap(section_, name);
    return name;
}

// Fail, FailAtLine and the deferred checks all end here, so the message form is set in one place.
// The line and section are parameters because a deferred check reports where it was registered,
// not where reading stands now.
void CInputReader::FailAt(int lineNumber, const std::string& section, std::string_view what) const
{
    std::string msg = fileName_ + ":" + std::to_string(lineNumber) + ": ";
    if (!section.empty()) msg += section + ": ";
    msg += what;
    platform::Fail(msg);
}

void CInputReader::Fail(std::string_view what) const { FailAt(lineNumber_, section_, what); }
void CInputReader::FailAtLine(int lineNumber, std::string_view what) const { FailAt(lineNumber, section_, what); }

bool CInputReader::IsBlank(std::string_view line)
{
    for (char c : line)
        if (!IsSpace(c)) return false;
    return true;
}

// Replaces line_ and resets the cursor position, so tokens taken from the previous line are no
// longer valid. The mark, the CR and the length are dealt with only after the whole line is in.
bool CInputReader::ReadLine(std::size_t maxLength)
{
    line_.clear();
    pos_ = 0;
    lineLoaded_ = false;
    if (!file_) return false;
    // The reader is the file's only user: characters are taken without the stream's lock.
    int c = getc_unlocked(file_);
    // End of file before any character means there is no further line, and lineNumber_ stays at
    // the last real one. Text that ends without a line feed is still returned as a line, and the
    // following call returns false.
    if (c == EOF) return false;
    // Counted before the characters are checked, so that a failure inside the line names the right
    // number.
    ++lineNumber_;
    while (c != EOF && c != '\n') {
        if (c == '\0') {
            // The first line of a UTF-16 or UTF-32 file starts with its byte-order mark or a zero byte.
            const bool wide = lineNumber_ == 1 && (line_.size() <= 1 || line_.compare(0, 2, "\xFF\xFE") == 0 ||
                                                   line_.compare(0, 2, "\xFE\xFF") == 0);
            Fail(wide ? "the file is UTF-16 or UTF-32 text; the solver reads UTF-8 text only"
                      : "NUL byte in the line: the file is not a text file");
        }
        if (++bytesRead_ > kMaxInputBytes)
            Fail("the file is larger than " + std::to_string(kMaxInputBytes) + " bytes");
        // One character more than the longest line is allowed for a CR before the line end.
        if (line_.size() > maxLength) Fail("line longer than " + std::to_string(maxLength) + " characters");
        line_.push_back(static_cast<char>(c));
        c = getc_unlocked(file_);
    }
    if (lineNumber_ == 1) {
        // Catches a wide first line in which no zero byte turned up before the line feed byte.
        if (line_.compare(0, 2, "\xFF\xFE") == 0 || line_.compare(0, 2, "\xFE\xFF") == 0)
            Fail("the file is UTF-16 or UTF-32 text; the solver reads UTF-8 text only");
        // The mark is removed before the final length test, so it does not count towards the
        // limit.
        if (line_.compare(0, 3, "\xEF\xBB\xBF") == 0) line_.erase(0, 3);
    }
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    // The loop lets one extra character through. With a limit of 299, a line of 299 characters and
    // a CR has lost the CR by now and passes, while 300 ordinary characters fail here.
    if (line_.size() > maxLength) Fail("line longer than " + std::to_string(maxLength) + " characters");
    return true;
}

std::optional<CFieldCursor> CInputReader::NextDataLine(std::size_t maxLength)
{
    while (ReadLine(maxLength)) {
        // Comments are passed over before the END test, so a comment that mentions "END" does not
        // close the section.
        if (IsComment(line_) || IsBlank(line_)) continue;
        if (HasEnd(line_)) return std::nullopt;
        lineLoaded_ = true;
        return CFieldCursor(*this, false);
    }
    return std::nullopt;
}

// Goes back to the first character, so a line already inspected through Line() can be read as
// values without another ReadLine.
CFieldCursor CInputReader::CurrentLine()
{
    pos_ = 0;
    lineLoaded_ = true;
    return CFieldCursor(*this, false);
}

// End of file also stops the skipping without an error; ReadDefinitionBlock notices it at its own
// next ReadLine.
void CInputReader::SkipSection()
{
    while (ReadLine()) {
        if (IsComment(line_)) continue;
        if (HasEnd(line_)) return;
    }
}

// A record can start in two places: behind the last value of the previous record on the same line,
// or on a new line. The first is tried before anything is read, since ReadLine would discard that
// text.
std::optional<CFieldCursor> CInputReader::NextRecord()
{
    // The rest of the line holding the previous record's last value, when anything is left there.
    if (lineLoaded_ && !IsBlank(std::string_view(line_).substr(pos_))) {
        std::size_t p = pos_;
        while (IsSpace(line_[p])) ++p;
        const std::string_view rest = std::string_view(line_).substr(p);
        if (HasEnd(rest)) {
            // Marks the closing line as used, so that a later call does not find the same "END"
            // again.
            lineLoaded_ = false;
            return std::nullopt;
        }
        // pos_ still stands before the blanks, which NextToken skips. A comment in this place
        // falls through to the loop, where ReadLine drops it.
        if (!IsComment(rest)) return CFieldCursor(*this, true);
    }
    while (ReadLine(kMaxRecordLineLength)) {
        if (IsComment(line_) || IsBlank(line_)) continue;
        if (HasEnd(line_)) return std::nullopt;
        lineLoaded_ = true;
        return CFieldCursor(*this, true);
    }
    return std::nullopt;
}

// The messages form the plural by adding "s", so a new noun must allow that.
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

// Takes the array sizes at the moment of the call. The same function thus serves CheckId, which
// sees the records read so far, and CheckDeferredIds, which sees the complete model.
int CInputReader::CountOf(IdKind kind) const
{
    std::size_t n = 0;
    switch (kind) {
    case IdKind::Node: n = model_.nodes.size(); break;
    case IdKind::Material: n = model_.materials.size(); break;
    case IdKind::Section: n = model_.sections.size(); break;
    case IdKind::Member: n = model_.members.size(); break;
    case IdKind::TimeFunction: n = model_.tfuncs.size(); break;
    case IdKind::Substructure: n = model_.subStrs.size(); break;
    case IdKind::SuperElement: n = model_.supEles.size(); break;
    }
    return static_cast<int>(n);
}

int CInputReader::CheckIdInRange(int id, int count, std::string_view noun) const
{
    if (id < 1 || id > count)
        Fail(Str(noun) + " " + std::to_string(id) + " does not exist (" + std::to_string(count) + " " + Str(noun) +
             "s read so far)");
    return id;
}

int CInputReader::CheckId(IdKind kind, int id) const { return CheckIdInRange(id, CountOf(kind), Noun(kind)); }

// Ids double as array positions elsewhere in this reader, so a gap or a repeated id must stop the
// input here.
void CInputReader::CheckSequence(int id, int position, std::string_view noun) const
{
    if (id != position)
        Fail(Str(noun) + " id " + std::to_string(id) + " out of sequence (expected " + std::to_string(position) +
             ")");
}

void CInputReader::CheckIdLater(IdKind kind, int id)
{
    // The empty function marks this entry as an id check. Its key is empty too, so CheckLater
    // never removes it.
    deferred_.push_back({kind, id, lineNumber_, section_, {}, {}});
}

void CInputReader::CheckLater(std::function<std::string()> check, std::string key)
{
    // The replacement goes to the end of the list and takes the current line and section, so its
    // place in the order changes too. Checks without a key pile up side by side.
    if (!key.empty())
        std::erase_if(deferred_, [&](const Deferred& d) { return d.key == key; });
    // The kind and the id are mere fillers: CheckDeferredIds does not look at them when a function
    // is set.
    deferred_.push_back({IdKind::Node, 0, lineNumber_, section_, std::move(check), std::move(key)});
}

// Whatever a stored function refers to must still exist when this runs. The first failure raises
// an error, so the list is emptied only after every check has passed.
void CInputReader::CheckDeferredIds()
{
    for (const Deferred& d : deferred_) {
        if (d.check) {
            const std::string problem = d.check();
            if (!problem.empty()) FailAt(d.line, d.section, problem);
            continue;
        }
        const int count = CountOf(d.kind);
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
    // The index size is the number of nodes already taken in, so only the new ones are added, and
    // a position in the index equals a position in the array.
    for (std::size_t p = index_.Size(); p < nodes.size(); ++p) index_.Add(nodes[p].x, nodes[p].y, nodes[p].z);
}

// Brings the index up to date before searching, so nodes appended since the last call are found. A
// negative position means no match and becomes 0, which is not a valid id.
int CNodeIndex::Find(const std::vector<CNode>& nodes, double x, double y, double z)
{
    Sync(nodes);
    const int p = index_.Find(x, y, z);
    return p < 0 ? 0 : nodes[static_cast<std::size_t>(p)].id;
}

// ---------------------------------------------------------------- definition blocks

const DefinitionBlockGrammar& SubstructureBlockGrammar()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The first keyword found in a line wins, which makes the order of the list matter.
    static const DefinitionBlockGrammar g{
        "DEFINE SUBSTRUCTURE", "END OF DEFINE SUBSTRUCTURE", "NEW SUBSTRUCTURE",
        {"NODE COORDINATES", "MEMBER DATA", "SPRING MEMBER", "MASS DATA", "SHELL DATA", "CONDENSATION",
         "ASSIGN SUPER ELEMENT", "VIRTUAL RIGID BEAM"}};
    return g;
}

const DefinitionBlockGrammar& SuperElementBlockGrammar()
{
    // Unlike the substructure list, this one takes "Q4ELE DATA" and has no "ASSIGN SUPER ELEMENT".
    static const DefinitionBlockGrammar g{
        "DEFINE SUPER ELEMENT", "END OF DEFINE SUPER ELEMENT", "NEW SUPER ELEMENT",
        {"NODE COORDINATES", "MEMBER DATA", "SPRING MEMBER", "MASS DATA", "SHELL DATA", "Q4ELE DATA",
         "CONDENSATION", "VIRTUAL RIGID BEAM"}};
    return g;
}

// Drives the builder in a fixed order: Open, any number of ReadSubsection calls, then Finish, for
// each definition in turn. Lines that match neither the closing words, the entry head nor a
// keyword are passed over.
void ReadDefinitionBlock(CInputReader& reader, const DefinitionBlockGrammar& grammar, IDefinitionBuilder& builder)
{
    const std::string outer = reader.SetSection(grammar.section);
    // Kept so that a block without its closing line is reported where it began, not at the end of
    // the file.
    const int openingLine = reader.LineNumber();
    bool open = false;
    for (;;) {
        if (!reader.ReadLine())
            reader.FailAtLine(openingLine, std::string("end of file before \"") + grammar.closing + "\"");
        // Refers to the reader's own buffer, so its text changes as soon as anything reads another
        // line.
        const std::string& line = reader.Line();
        // The closing words are tested first on every line the block reader reads itself.
        if (line.find(grammar.closing) != std::string::npos) break;
        if (CInputReader::IsComment(line)) continue;
        if (line.find(grammar.entryHead) != std::string::npos) {
            // The next entry head is what ends the previous definition, so that one is finished
            // before the new id is read.
            if (open) builder.Finish();
            open = false;
            if (!reader.ReadLine())
                reader.Fail(std::string("end of file where the id line after \"") + grammar.entryHead +
                            "\" belongs");
            // The id must stand on the very next line: comments and blank lines are not skipped
            // here.
            CFieldCursor id = reader.CurrentLine();
            builder.Open(id.Int("definition id"));
            open = true;
            continue;
        }
        for (const char* keyword : grammar.subKeywords) {
            if (line.find(keyword) == std::string::npos) continue;
            if (!open) reader.Fail(std::string("\"") + keyword + "\" before the first \"" + grammar.entryHead + "\"");
            // Adds the keyword to the section name, so errors inside the sub-section name both the
            // block and the part.
            const std::string saved = reader.SetSection(std::string(grammar.section) + " / " + keyword);
            builder.ReadSubsection(reader, keyword);
            reader.SetSection(saved);
            // By now line holds the last line the builder consumed, so testing further keywords
            // against it would be wrong.
            break;
        }
    }
    // The last definition has no entry head after it, so the closing line finishes it. A block
    // without entries reaches this point with nothing open.
    if (open) builder.Finish();
    reader.SetSection(outer);
}

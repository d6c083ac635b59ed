// The line-and-record rules of the solver input.
#include "formats/RecordReader.h"

#include "platform/Error.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <system_error>

namespace formats {

namespace {

// The line feed is absent because ReadLine never leaves one in a line; a carriage return inside a
// line separates values.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A value quoted in a message: at most 40 characters, control characters shown as '?'.
std::string Quote(std::string_view token)
{
    std::string s = "\"";
    const std::size_t n = token.size() > 40 ? 40 : token.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text in a value stays legible.
        s += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (token.size() > n) s += "...";
    return s + "\"";
}

std::string Str(std::string_view v) { return std::string(v); }

constexpr const char* kWideText = "the file is UTF-16 or UTF-32 text; the solver reads UTF-8 text only";

} // namespace

// ---------------------------------------------------------------- sources

std::size_t FileSource::Read(char* buffer, std::size_t size) { return file_ ? std::fread(buffer, 1, size, file_) : 0; }

std::size_t StreamSource::Read(char* buffer, std::size_t size)
{
    // A short read sets the stream's fail state, but gcount still tells how many bytes arrived;
    // the read after that gives 0, which Get takes as the end.
    in_.read(buffer, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in_.gcount());
}

// ---------------------------------------------------------------- FieldCursor

std::string_view FieldCursor::NextToken(std::string_view what)
{
    // The cursor keeps no position of its own: line and position live in the reader, so cursors on
    // one reader advance together.
    RecordReader& r = *reader_;
    for (;;) {
        const std::string& line = r.line_;
        while (r.pos_ < line.size() && IsSpace(line[r.pos_])) ++r.pos_;
        if (r.pos_ < line.size()) break;
        // The line is used up.
        if (!recordMode_) r.Fail("missing " + Str(what));
        const int lineBefore = r.lineNumber_;
        // A record may run over several lines. Blank ones send the loop round again, but comment
        // and end marks are not looked for here, so such a line would be read as values.
        if (!r.ReadLine(kMaxRecordLineLength))
            r.FailAtLine(lineBefore, "missing " + Str(what) + " (end of file inside a record)");
        // ReadLine cleared this flag; setting it again lets NextRecord carry on from what is left
        // of this line.
        r.lineLoaded_ = true;
    }
    const std::size_t start = r.pos_;
    while (r.pos_ < r.line_.size() && !IsSpace(r.line_[r.pos_])) ++r.pos_;
    // The view points into line_ and is valid only until the next line is read, so the callers
    // convert or copy it first.
    return std::string_view(r.line_).substr(start, r.pos_ - start);
}

int FieldCursor::Int(std::string_view what)
{
    const std::string_view tok = NextToken(what);
    std::string_view digits = tok;
    // from_chars does not accept a leading plus, so it is taken off here. The test below then
    // refuses "+-5", which would otherwise pass as -5.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range)
        reader_->Fail(Str(what) + " " + Quote(tok) + " is out of the integer range");
    // The whole token must be used up: "12.5" stops at the point and is refused, and so is a lone
    // "+".
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        (digits.data() != tok.data() && digits[0] == '-'))
        reader_->Fail(Str(what) + " " + Quote(tok) + " is not an integer");
    return value;
}

double FieldCursor::Double(std::string_view what)
{
    const std::string_view tok = NextToken(what);
    std::string_view num = tok;
    if (!num.empty() && num[0] == '+') num.remove_prefix(1);
    double value = 0.0;
    // Only the general fixed and exponent forms are accepted ("inf", "nan" and hex floats are not).
    const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), value, std::chars_format::general);
    // A range error is held back until the syntax is known to be good, so "1e999" is reported as
    // out of range but "1e999x" as not a number.
    const bool bad = (ec != std::errc() && ec != std::errc::result_out_of_range) || end != num.data() + num.size() ||
                     num.empty() || (num.data() != tok.data() && num[0] == '-');
    if (bad) reader_->Fail(Str(what) + " " + Quote(tok) + " is not a number");
    if (ec == std::errc::result_out_of_range) reader_->Fail(Str(what) + " " + Quote(tok) + " is out of range");
    // from_chars takes "inf" and "nan" even in the general format; this test is what refuses them.
    if (!std::isfinite(value)) reader_->Fail(Str(what) + " " + Quote(tok) + " is not a finite number");
    return value;
}

std::string FieldCursor::Word(std::string_view what, std::size_t maxLength)
{
    const std::string_view tok = NextToken(what);
    if (tok.size() > maxLength)
        reader_->Fail(Str(what) + " " + Quote(tok) + " is longer than " + std::to_string(maxLength) + " characters");
    return Str(tok);
}

int FieldCursor::Count(std::string_view what, int maxCount)
{
    const int n = Int(what);
    // Negative counts are refused too, so a caller can size storage or loop with the result.
    if (n < 0 || n > maxCount)
        reader_->Fail(Str(what) + " " + std::to_string(n) + " is outside 0 .. " + std::to_string(maxCount));
    return n;
}

int FieldCursor::Code(std::string_view what, std::initializer_list<int> allowed)
{
    const int v = Int(what);
    std::string list;
    // The list for the message is built while searching: 5 against 0, 1, 2 ends as "5 is not one
    // of 0, 1, 2".
    for (int a : allowed) {
        if (a == v) return v;
        if (!list.empty()) list += ", ";
        list += std::to_string(a);
    }
    reader_->Fail(Str(what) + " " + std::to_string(v) + " is not one of " + list);
}

bool FieldCursor::TryInt(std::string_view what, int& value)
{
    // Only a cursor bound to one line can find the value absent; value is then untouched, so a
    // default set by the caller stands. In record mode the value is required and may come from a
    // following line. A malformed value fails in both modes.
    if (!recordMode_ && AtLineEnd()) return false;
    value = Int(what);
    return true;
}

bool FieldCursor::TryDouble(std::string_view what, double& value)
{
    if (!recordMode_ && AtLineEnd()) return false;
    value = Double(what);
    return true;
}

bool FieldCursor::AtLineEnd() const
{
    const std::string& line = reader_->line_;
    // Looks ahead without moving pos_, so asking does not consume anything.
    for (std::size_t i = reader_->pos_; i < line.size(); ++i)
        if (!IsSpace(line[i])) return false;
    return true;
}

void FieldCursor::ExpectLineEnd()
{
    if (AtLineEnd()) return;
    const std::string& line = reader_->line_;
    std::size_t p = reader_->pos_;
    while (IsSpace(line[p])) ++p;
    std::size_t e = p;
    while (e < line.size() && !IsSpace(line[e])) ++e;
    reader_->Fail("unexpected value " + Quote(std::string_view(line).substr(p, e - p)) + " after the last field");
}

void FieldCursor::DiscardRestOfLine()
{
    reader_->pos_ = reader_->line_.size();
    // With the flag down, NextRecord ignores this line and begins on a fresh one.
    reader_->lineLoaded_ = false;
}

// ---------------------------------------------------------------- RecordReader

RecordReader::RecordReader(std::unique_ptr<ByteSource> source, std::string fileName)
    : source_(std::move(source)), fileName_(std::move(fileName))
{
}

std::string RecordReader::SetSection(std::string name)
{
    // After the swap name holds the previous section, which the caller can keep and set back
    // later.
    std::swap(section_, name);
    return name;
}

void RecordReader::FailAt(int lineNumber, const std::string& section, std::string_view what) const
{
    // Gives "file:12: section: problem", or "file:12: problem" when no section is set.
    std::string msg = fileName_ + ":" + std::to_string(lineNumber) + ": ";
    if (!section.empty()) msg += section + ": ";
    msg += what;
    platform::Fail(msg);
}

void RecordReader::Fail(std::string_view what) const { FailAt(lineNumber_, section_, what); }
void RecordReader::FailAtLine(int lineNumber, std::string_view what) const { FailAt(lineNumber, section_, what); }

bool RecordReader::IsBlank(std::string_view line)
{
    for (char c : line)
        if (!IsSpace(c)) return false;
    return true;
}

int RecordReader::Get()
{
    if (bufferPos_ == bufferEnd_) {
        // The end is remembered, so a source that has returned 0 is not read again.
        if (sourceEnded_) return EOF;
        if (buffer_.empty()) buffer_.resize(kBufferSize);
        bufferPos_ = 0;
        bufferEnd_ = source_->Read(buffer_.data(), buffer_.size());
        if (bufferEnd_ == 0) {
            sourceEnded_ = true;
            return EOF;
        }
    }
    // Through unsigned char, byte 0xFF becomes 255 and cannot be mistaken for the negative EOF.
    return static_cast<unsigned char>(buffer_[bufferPos_++]);
}

bool RecordReader::ReadLine(std::size_t maxLength)
{
    line_.clear();
    pos_ = 0;
    lineLoaded_ = false;
    int c = Get();
    // Only a line with at least one byte or a line feed counts, so a final line feed adds no empty
    // line, while a last line without one is still returned.
    if (c == EOF) return false;
    ++lineNumber_;
    while (c != EOF && c != '\n') {
        // Wide text without a byte-order mark shows within two bytes: "A" is 00 41 or 41 00, so
        // the zero comes when line_ holds none or one.
        if (c == '\0') {
            // The first line of a UTF-16 or UTF-32 file starts with its byte-order mark or a zero byte.
            const bool wide = lineNumber_ == 1 && (line_.size() <= 1 || line_.compare(0, 2, "\xFF\xFE") == 0 ||
                                                   line_.compare(0, 2, "\xFE\xFF") == 0);
            Fail(wide ? kWideText : "NUL byte in the line: the file is not a text file");
        }
        if (++bytesRead_ > kMaxInputBytes) Fail("the file is larger than " + std::to_string(kMaxInputBytes) + " bytes");
        // One character more than the longest line is allowed for a CR before the line end.
        if (line_.size() > maxLength) Fail("line longer than " + std::to_string(maxLength) + " characters");
        line_.push_back(static_cast<char>(c));
        c = Get();
    }
    if (lineNumber_ == 1) {
        // Catches a byte-order mark on a first line that held no zero byte.
        if (line_.compare(0, 2, "\xFF\xFE") == 0 || line_.compare(0, 2, "\xFE\xFF") == 0) Fail(kWideText);
        // The UTF-8 mark is dropped, or it would stick to the first value or hide a comment mark.
        if (line_.compare(0, 3, "\xEF\xBB\xBF") == 0) line_.erase(0, 3);
    }
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    // Settles the one character of slack: with a limit of 80, 80 characters and a CR pass, 81
    // without a CR fail here.
    if (line_.size() > maxLength) Fail("line longer than " + std::to_string(maxLength) + " characters");
    return true;
}

std::optional<FieldCursor> RecordReader::NextDataLine(std::size_t maxLength)
{
    while (ReadLine(maxLength)) {
        if (IsComment(line_) || IsBlank(line_)) continue;
        if (HasEnd(line_)) return std::nullopt;
        lineLoaded_ = true;
        // false keeps the cursor on this line: a missing value fails instead of being looked for
        // on the next one.
        return FieldCursor(*this, false);
    }
    return std::nullopt;
}

FieldCursor RecordReader::CurrentLine()
{
    // Goes back to the start, so a line already partly read can be read again with other fields.
    pos_ = 0;
    lineLoaded_ = true;
    return FieldCursor(*this, false);
}

void RecordReader::SkipSection(std::size_t maxLength)
{
    // The end of the file closes the section as quietly as its end mark does.
    while (ReadLine(maxLength)) {
        if (IsComment(line_)) continue;
        if (HasEnd(line_)) return;
    }
}

std::optional<FieldCursor> RecordReader::NextRecord()
{
    // The rest of the line holding the previous record's last value, when anything is left there.
    if (lineLoaded_ && !IsBlank(std::string_view(line_).substr(pos_))) {
        std::size_t p = pos_;
        while (IsSpace(line_[p])) ++p;
        const std::string_view rest = std::string_view(line_).substr(p);
        if (HasEnd(rest)) {
            // An end mark after the last value of a record closes the section; dropping the line
            // keeps the next call from meeting the same mark again.
            lineLoaded_ = false;
            return std::nullopt;
        }
        // More values on the line start the next record there, so several records can share a
        // line. A comment falls through, and reading goes on with the next line.
        if (!IsComment(rest)) return FieldCursor(*this, true);
    }
    while (ReadLine(kMaxRecordLineLength)) {
        if (IsComment(line_) || IsBlank(line_)) continue;
        if (HasEnd(line_)) return std::nullopt;
        lineLoaded_ = true;
        return FieldCursor(*this, true);
    }
    return std::nullopt;
}

int RecordReader::CheckIdInRange(int id, int count, std::string_view noun) const
{
    // Ids count from 1, so with a count of 0 every id is refused. The id is returned for use
    // inside an expression.
    if (id < 1 || id > count)
        Fail(Str(noun) + " " + std::to_string(id) + " does not exist (" + std::to_string(count) + " " + Str(noun) +
             "s read so far)");
    return id;
}

void RecordReader::CheckSequence(int id, int position, std::string_view noun) const
{
    // Gaps, repeats and swapped records all fail here, so an accepted id equals the position the
    // caller expects.
    if (id != position)
        Fail(Str(noun) + " id " + std::to_string(id) + " out of sequence (expected " + std::to_string(position) + ")");
}

} // namespace formats

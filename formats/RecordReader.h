#pragma once
// The line-and-record rules of the solver input "Kelo_Input", shared by every program that reads it
// (the solver and the post-processor), so that both accept the same files:
//   - lines are counted and bounded: at most kMaxLineLength characters (line end not counted), the
//     data lines of free-format records kMaxRecordLineLength; a longer line is an error, never cut;
//   - "\r\n" and "\n" line ends read alike; a last line without a line end is a line; a UTF-8
//     byte-order mark at the start is skipped; a UTF-16 or UTF-32 file, a NUL byte and a file over
//     kMaxInputBytes are errors;
//   - a comment line starts with "//" in its first two columns;
//   - inside a section, the first non-comment line that contains "END" (upper case) closes it; in a
//     free-format section only the line where a record starts is tested;
//   - values are separated by blanks or tabs and taken through typed, checked reads (std::from_chars,
//     so the user's locale plays no part);
//   - every failure raises platform::FatalError with "file:line: section: problem".
// What a section means, which ids exist and what a program keeps are left to each program's reader.
// Plain C++, no Qt.
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

// Longest line (without its line end) and longest data line of "CONTROL DATA".
constexpr std::size_t kMaxLineLength = 299;
constexpr std::size_t kMaxControlLineLength = 119;
// Free-format records (constraints, placements, rigid beams, shells with openings) may run over many
// lines or hold a whole list on one: their lines are bounded only against a runaway file.
constexpr std::size_t kMaxRecordLineLength = std::size_t{16} << 20;
// Largest input file read (bytes).
constexpr long long kMaxInputBytes = 1LL << 30;
// Upper bound of every count read from the input (copy counts, node counts of a record, and the
// number of records one kind may reach); keeps a damaged file from exhausting memory.
constexpr int kMaxRecordCount = 1000000;

// Where a reader's bytes come from. The reader takes them ahead in blocks: it must be the only user
// of the underlying stream while it reads.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 at the end of the data.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// A C stream (not owned; null reads as empty).
class FileSource final : public ByteSource {
public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    std::FILE* file_;
};

// A C++ stream (not owned).
class StreamSource final : public ByteSource {
public:
    explicit StreamSource(std::istream& in) : in_(in) {}
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    std::istream& in_;
};

class RecordReader;

// Cursor over the values of one data line (line mode) or of one free-format record (record mode, where
// values run on over the following lines: line ends count as blanks). Each typed read takes the next
// value, checks it and fails with a message naming `what` (the field name, e.g. "ID", "DX") when it is
// missing or malformed. Obtained from RecordReader::NextDataLine / NextRecord / CurrentLine; valid
// until the reader reads the next line of a line section or the next record.
class FieldCursor {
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

protected:
    friend class RecordReader;
    FieldCursor(RecordReader& reader, bool recordMode) : reader_(&reader), recordMode_(recordMode) {}

private:
    // Next blank-free token; in record mode reads further lines when the current one is exhausted.
    // Fails with "missing <what>" when there is none.
    std::string_view NextToken(std::string_view what);

    RecordReader* reader_;
    bool recordMode_;
};

class RecordReader {
public:
    // Reads from `source`. `fileName` is the name used in messages.
    RecordReader(std::unique_ptr<ByteSource> source, std::string fileName);
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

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

    // Raise platform::FatalError with "<file>:<line>: <section>: <what>" (the section part is left out
    // at top level). Fail uses the line read last and the current section.
    [[noreturn]] void Fail(std::string_view what) const;
    [[noreturn]] void FailAtLine(int lineNumber, std::string_view what) const;
    [[noreturn]] void FailAt(int lineNumber, const std::string& section, std::string_view what) const;

    // ---- raw lines ----
    // Reads the next physical line into Line(); false at end of file. Applies the line rules above.
    bool ReadLine(std::size_t maxLength = kMaxLineLength);
    // Line-mode cursor over Line() from its first character (for lines read with ReadLine, such as
    // the id line of a definition).
    FieldCursor CurrentLine();
    static bool IsComment(std::string_view line) { return line.size() >= 2 && line[0] == '/' && line[1] == '/'; }
    static bool IsBlank(std::string_view line);
    static bool HasEnd(std::string_view line) { return line.find("END") != std::string_view::npos; }

    // ---- line sections ----
    // Next data line of the current section: skips comment and blank lines; at a line containing
    // "END" (the section's END line, consumed) or at end of file returns nothing.
    std::optional<FieldCursor> NextDataLine(std::size_t maxLength = kMaxLineLength);
    // Consumes the lines of the current section up to and including its END line, reading nothing.
    // A reader that passes over a free-format section gives kMaxRecordLineLength, so that it takes
    // every line the section's own reader would.
    void SkipSection(std::size_t maxLength = kMaxLineLength);

    // ---- free-format record sections ----
    // Start of the next record: skips comment and blank lines (tested only where a record starts); at
    // a line containing "END" or at end of file returns nothing. When the previous record ended inside
    // a line (no DiscardRestOfLine), the rest of that line is where the next record starts.
    std::optional<FieldCursor> NextRecord();

    // ---- ids ----
    // Fails unless 1 <= id <= count: "<noun> <id> does not exist (<count> <noun>s read so far)".
    // Returns id.
    int CheckIdInRange(int id, int count, std::string_view noun) const;
    // An id that must equal the position its record takes: fails with "<noun> id <id> out of sequence
    // (expected <position>)".
    void CheckSequence(int id, int position, std::string_view noun) const;

private:
    friend class FieldCursor;
    // Next byte of the source, EOF at its end.
    int Get();

    std::unique_ptr<ByteSource> source_;
    std::string fileName_;
    std::string section_;
    std::string line_;
    int lineNumber_ = 0;
    long long bytesRead_ = 0;
    std::size_t pos_ = 0;     // cursor position inside line_
    bool lineLoaded_ = false; // line_ holds a line whose rest (from pos_) is still unread
    static constexpr std::size_t kBufferSize = 1 << 16;
    std::string buffer_; // bytes taken from the source ahead of the line being read
    std::size_t bufferPos_ = 0, bufferEnd_ = 0;
    bool sourceEnded_ = false;
};

} // namespace formats

#pragma once
// Readers of the solver's result files shared by the programs that read them (the modeller and the
// post-processor's data model): a result file opened as a stream, the lines of a result file, the
// strict reading of one row, the first load case of ".dsp" and the placement blocks of ".etr". Each
// caller decides what a damaged file means to it and keeps its own messages around the problem named
// here. Plain C++, no Qt.
#include <array>
#include <cstddef>
#include <cstdio>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The mark of a load case's first line in ".dsp", ".frc" and ".str" ("하중조건 : 1 ...").
inline constexpr const char* kLoadCaseMark = "하중조건";

// A file opened for reading as a stream, when it is a regular file (platform::OpenRegularFile: a pipe,
// socket or device is refused without blocking).
class RegularFileStream {
public:
    RegularFileStream();
    ~RegularFileStream();
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;
    // false with the reason ("does not exist", "is not a regular file ...") in why; `missing` tells
    // whether the file does not exist at all.
    bool Open(const std::string& path, std::string& why, bool* missing = nullptr);
    std::istream& Stream() { return stream_; }

private:
    class Buffer : public std::streambuf {
    public:
        std::FILE* file = nullptr;

    protected:
        int_type underflow() override;

    private:
        char data_[1 << 16];
    };
    Buffer buffer_;
    std::istream stream_;
};

// Lines of a result file: counted, bounded in length, "\r\n" read as "\n".
class ResultLines {
public:
    ResultLines(std::istream& in, std::string name, std::size_t maxLine)
        : in_(in), name_(std::move(name)), maxLine_(maxLine)
    {
    }
    // The next line; false at the end of the file or when a line is longer than maxLine (Error() is
    // then set and reading stops there).
    bool Next();
    const std::string& Line() const { return line_; }
    // 1-based number of the current line.
    int Number() const { return number_; }
    // "file:line: problem" at the current line.
    std::string Where(const std::string& problem) const;
    // Set when a line was too long.
    const std::string& Error() const { return error_; }
    void Fail(const std::string& problem) { error_ = Where(problem); }
    // Gives the current line again at the next call of Next().
    void Unread() { held_ = true; }
    // The current line is the last of a file that ends without a line end: the file was cut there.
    bool Cut() const { return cut_; }

private:
    std::istream& in_;
    std::string name_;
    std::size_t maxLine_;
    std::string line_;
    int number_ = 0;
    std::string error_;
    bool held_ = false;
    bool cut_ = false;
};

// The largest magnitude of a result value: the programs keep and draw results as float.
inline constexpr double kLargestResultValue = 3.4028234663852886e38;

// One row of a result file read strictly: its blank-separated words, each read whole; a number is
// finite and within kLargestResultValue. The first failure is kept as "file:line: problem" (the line
// of `lines`). A row that is the unfinished last line of a cut file fails at once.
class Row {
public:
    Row(const ResultLines& lines, std::string_view text);
    std::size_t Size() const { return words_.size(); }
    std::string_view Word(std::size_t k) const { return words_[k]; }
    // Exactly n words; otherwise fails with "<what>, found <m> values".
    bool Expect(std::size_t n, const std::string& what);
    // Word k as a whole decimal integer / a number; otherwise fails naming `name` and the word.
    bool Int(std::size_t k, const std::string& name, int& value);
    bool Number(std::size_t k, const std::string& name, double& value);
    // Words first, first + 1, ... as numbers named names[0], names[1], ...
    template <std::size_t N>
    bool Numbers(std::size_t first, const char* const (&names)[N], double (&values)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            if (!Number(first + i, names[i], values[i])) return false;
        return true;
    }
    // Records `problem` at the row's line (when no failure is recorded yet); false.
    bool Fail(const std::string& problem);
    bool Ok() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }

private:
    const ResultLines& lines_;
    std::vector<std::string_view> words_;
    std::string problem_;
};

// The next line of the file's first load case: the lines before its case line (holding
// kLoadCaseMark) and that line are passed over; false at the next case line, at the end of the file
// or on a line too long. `started` starts false and is kept by the caller between calls.
bool NextLineOfFirstCase(ResultLines& lines, bool& started);

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line);
// A whole word as a decimal integer / a finite number in the "C" locale (a leading '+' allowed for the
// number); false otherwise.
bool ParseInt(std::string_view word, int& value);
bool ParseNumber(std::string_view word, double& value);

// ---- ".dsp" ----

struct DisplacementRow {
    int node = 0;                  // the row's node number (the analysis node's position, 1-based)
    std::array<double, 6> value{}; // UX UY UZ RX RY RZ, in file order
};

struct DisplacementCase {
    std::vector<DisplacementRow> rows; // in file order; empty when the file has no load case
};

// The first load case of ".dsp" as the solver writes it: its case line (holding kLoadCaseMark), lines
// up to and including the dash line, then one row " node ux uy uz rx ry rz" per node of the input, in
// node order (row r for node r), then the "=" line; blank lines among the rows are passed over. A file
// without a case line gives no rows. Nothing, with "file:line: problem" in problem, when a line is too
// long, a row does not read (Row), a row is out of order, the case has more or fewer rows than
// `nodes`, or the file ends before the case's "=" line.
std::optional<DisplacementCase> ReadDisplacementCase(ResultLines& lines, std::size_t nodes, std::string& problem);

// ---- ".etr" ----

struct StressCorner {
    int node = 0;                   // the super element's node id
    std::array<double, 3> stress{}; // x, y and shear stress
};
struct StressShell {
    int id = 0;
    std::vector<StressCorner> corners; // four, corners N1 .. N4
};
// One super-element block of a placement block.
struct SuperElementStresses {
    int number = 0; // the super-element placement's number in its substructure
    std::vector<StressShell> shells;
};

// The head of the next placement block of ".etr": blank lines, the '=' line, "SUBSTRUCTURE ASS INFO"
// and the placement id line. The id; nothing at the end of the file before the '=' line (problem left
// empty), or when the head is malformed or cut short ("file:line: problem" in problem).
std::optional<int> ReadPlacementHead(ResultLines& lines, std::string& problem);

// The rest of a placement block after its id line, up to and including "END OF SUBSTRUCTURE ASS INFO":
// its super-element blocks ("SUPER ELEMENT ASS", the number line, per shell an id line and four corner
// rows "node sx sy sxy", "END SUPER ELEMENT ASS"); blank lines are passed over. Nothing when the block
// is malformed or the file ends inside it ("file:line: problem" in problem).
std::optional<std::vector<SuperElementStresses>> ReadPlacementBody(ResultLines& lines, std::string& problem);

} // namespace formats

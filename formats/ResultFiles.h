#pragma once
// Readers of the solver's result files shared by the programs that read them (the modeller and the
// post-processor's data model): the lines of a result file, the first load case of ".dsp" and the
// placement blocks of ".etr". Each caller decides what a damaged file means to it and keeps its own
// messages around the problem named here. Plain C++, no Qt.
#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The mark of a load case's first line in ".dsp", ".frc" and ".str" ("하중조건 : 1 ...").
inline constexpr const char* kLoadCaseMark = "하중조건";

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

private:
    std::istream& in_;
    std::string name_;
    std::size_t maxLine_;
    std::string line_;
    int number_ = 0;
    std::string error_;
    bool held_ = false;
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
    std::vector<DisplacementRow> rows; // in file order
    // "file:line: problem" of the first line among the rows that is not a row, where reading stopped;
    // empty when the rows ended at the case's "=" line, the next case or the end of the file.
    std::string badRow;
};

// The first load case of ".dsp" as the solver writes it: its case line (holding kLoadCaseMark), lines
// up to and including the dash line, then rows " node ux uy uz rx ry rz" up to the "=" line, the next
// case or the end of the file; blank lines among the rows are passed over. At most maxRows rows are
// read. Nothing on a line too long (lines.Error() says so).
std::optional<DisplacementCase> ReadDisplacementCase(ResultLines& lines, std::size_t maxRows);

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

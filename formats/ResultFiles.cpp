// Readers of the solver's result files shared by the modeller and the post-processor.
#include "formats/ResultFiles.h"

#include "platform/Files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace formats {

namespace {

// '\n' is left out because ResultLines::Next has already taken it off. The set is fixed here
// rather than asked of the locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// An empty text gives false, so a blank line never passes for a dash line or an '=' line. Callers
// trim first: " ---- " counts as a dash line, "-- --" does not.
bool AllOf(std::string_view s, char c)
{
    if (s.empty()) return false;
    for (char x : s)
        if (x != c) return false;
    return true;
}

// The result is a view into the caller's text. For a view of lines.Line() that means it holds only
// until the next Next().
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// At most 40 bytes of the word are shown, so one long run of characters cannot swell the message.
std::string Shown(std::string_view w) { return "\"" + std::string(w.substr(0, 40)) + "\""; }

} // namespace

// stream_ keeps a pointer to buffer_, so buffer_ has to stay declared before stream_ in the class.
RegularFileStream::RegularFileStream() : stream_(&buffer_) {}

RegularFileStream::~RegularFileStream()
{
    // fclose must not be given null, which is what file holds before an Open and after a failed
    // one.
    if (buffer_.file) std::fclose(buffer_.file);
}

bool RegularFileStream::Open(const std::string& path, std::string& why, bool* missing)
{
    if (buffer_.file) std::fclose(buffer_.file);
    buffer_.file = platform::OpenRegularFile(path, why, missing);
    // After a failed open the stream is bad, so a read from it fails at once instead of looking
    // like an empty file.
    stream_.clear(buffer_.file ? std::ios::goodbit : std::ios::badbit);
    return buffer_.file != nullptr;
}

// Called by the stream when the bytes set by setg are used up; refills data_ with up to 65536
// bytes. The first byte is returned but not consumed. to_int_type keeps a byte 0xFF distinct from
// eof().
RegularFileStream::Buffer::int_type RegularFileStream::Buffer::underflow()
{
    if (!file) return traits_type::eof();
    const std::size_t n = std::fread(data_, 1, sizeof data_, file);
    if (n == 0) return traits_type::eof();
    setg(data_, data_, data_ + n);
    return traits_type::to_int_type(data_[0]);
}

bool ResultLines::Next()
{
    // A held line comes back with its number and cut state unchanged, because nothing below runs.
    if (held_) {
        held_ = false;
        return true;
    }
    if (!error_.empty()) return false;
    line_.clear();
    char c;
    // `any` tells an empty line ("\n" alone, still a line) from the end of the file, where no byte
    // was read.
    bool any = false, ended = false;
    while (in_.get(c)) {
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        // Tested before the character is stored, so line_ never grows past maxLine_, however long
        // the line in the file is. With a bound of 10, a '\n' after 10 characters still ends a
        // good line and an 11th character fails.
        if (line_.size() >= maxLine_) {
            // Counted before Fail because the normal count comes after the loop; otherwise the
            // message would name the line before.
            ++number_;
            Fail("line longer than " + std::to_string(maxLine_) + " characters");
            return false;
        }
        line_.push_back(c);
    }
    if (!any) return false;
    cut_ = !ended;
    ++number_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
}

std::string ResultLines::Where(const std::string& problem) const
{
    return name_ + ":" + std::to_string(number_) + ": " + problem;
}

// After a false return `started` tells the cases apart: still false means no case line was met,
// true means the first case was entered and then ended. The second case's line has been consumed
// by then.
bool NextLineOfFirstCase(ResultLines& lines, bool& started)
{
    while (lines.Next()) {
        if (lines.Line().find(kLoadCaseMark) != std::string::npos) {
            if (started) return false; // the second load case
            started = true;
            continue;
        }
        if (started) return true;
    }
    return false;
}

// The words are views into `line` and must not outlive it. "  3 0.5 " gives "3" and "0.5"; a blank
// line gives an empty vector.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && IsBlank(line[p])) ++p;
        const std::size_t s = p;
        while (p < line.size() && !IsBlank(line[p])) ++p;
        if (p > s) out.push_back(line.substr(s, p - s));
    }
    return out;
}

// from_chars stops at the first character it cannot use, so the pointer must have reached the end:
// "12a" and "1.0" fail. A leading '+' and a number too large for int fail as well. Use value only
// after true, since "12a" still stores 12.
bool ParseInt(std::string_view word, int& value)
{
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

// from_chars takes no leading '+', so it is removed first. The check for '-' after it keeps "+-5"
// from reading as -5. from_chars does accept "inf" and "nan", which isfinite then refuses.
bool ParseNumber(std::string_view word, double& value)
{
    const bool plus = !word.empty() && word.front() == '+';
    if (plus) word.remove_prefix(1);
    if (word.empty() || (plus && word.front() == '-')) return false;
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

Row::Row(const ResultLines& lines, std::string_view text) : lines_(lines), words_(Words(text))
{
    // The last number of a cut row can look whole: "12.345" cut to "12.3" still parses. Hence the
    // row is refused before a word is read.
    if (lines.Cut()) Fail("the file ends inside this row (it was cut short)");
}

// Later failures do not replace the first. Expect, Int and Number also return false once one is
// recorded, so calls can be chained and Ok() tested at the end.
bool Row::Fail(const std::string& problem)
{
    if (problem_.empty()) problem_ = lines_.Where(problem);
    return false;
}

bool Row::Expect(std::size_t n, const std::string& what)
{
    if (!Ok()) return false;
    if (words_.size() == n) return true;
    return Fail(what + ", found " + std::to_string(words_.size()) + " values");
}

bool Row::Int(std::size_t k, const std::string& name, int& value)
{
    if (!Ok()) return false;
    if (k >= words_.size()) return Fail(name + " is missing");
    if (ParseInt(words_[k], value)) return true;
    return Fail(name + " " + Shown(words_[k]) + " is not an integer");
}

bool Row::Number(std::size_t k, const std::string& name, double& value)
{
    if (!Ok()) return false;
    if (k >= words_.size()) return Fail(name + " is missing");
    if (!ParseNumber(words_[k], value)) return Fail(name + " " + Shown(words_[k]) + " is not a finite number");
    // A double such as 1e39 is finite but has no finite float, so it is refused here and not
    // turned into infinity by a later conversion.
    if (std::fabs(value) > kLargestResultValue)
        return Fail(name + " " + Shown(words_[k]) + " is beyond the range of a result value");
    return true;
}

std::optional<DisplacementCase> ReadDisplacementCase(ResultLines& lines, std::size_t nodes, std::string& problem)
{
    static const char* const names[6] = {"UX", "UY", "UZ", "RX", "RY", "RZ"};
    problem.clear();
    DisplacementCase result;
    bool started = false, inRows = false, ended = false;
    while (NextLineOfFirstCase(lines, started)) {
        const std::string_view t = Trim(lines.Line());
        if (!inRows) {
            // The dash line itself is passed over too: rows begin with the line after it.
            inRows = AllOf(t, '-');
            continue;
        }
        // Tested before a Row is built, so a closing '=' line without a line end is accepted
        // although Cut() is true.
        if (AllOf(t, '=')) {
            ended = true; // the end of the first case
            break;
        }
        if (t.empty()) continue;
        Row row(lines, t);
        DisplacementRow r;
        const int position = static_cast<int>(result.rows.size()) + 1;
        // Only good rows are stored, so a full vector means this one is extra. Failing first makes
        // this the message reported, as the checks below then do nothing. With 3 nodes, row 4
        // stops here.
        if (result.rows.size() == nodes)
            row.Fail("load case 1 has more rows than the " + std::to_string(nodes) + " nodes of the input");
        if (row.Expect(7, "a displacement row holds a node number and six values") &&
            row.Int(0, "node number", r.node) && r.node != position)
            row.Fail("row " + std::to_string(position) + " is for node " + std::to_string(r.node) +
                     " (the rows go in node order)");
        double v[6] = {};
        if (row.Ok() && row.Numbers(1, names, v)) std::copy(v, v + 6, r.value.begin());
        if (!row.Ok()) {
            problem = row.Problem();
            return std::nullopt;
        }
        result.rows.push_back(r);
    }
    // The loop also ends on a line too long. Without this test first, such a line ahead of the
    // case line would pass for a file without a load case.
    if (!lines.Error().empty()) {
        problem = lines.Error();
        return std::nullopt;
    }
    if (!started) return result;
    // Reached when the file ends, or a second case line comes, before the '=' line.
    if (!ended) {
        problem = lines.Where("load case 1 ends without its closing '=' line, after " +
                              std::to_string(result.rows.size()) + " of " + std::to_string(nodes) + " rows");
        return std::nullopt;
    }
    // Only too few rows can get here, as extra ones failed in the loop: with 3 nodes, an '=' line
    // after row 2.
    if (result.rows.size() != nodes) {
        problem = lines.Where("load case 1 has " + std::to_string(result.rows.size()) + " rows for the " +
                              std::to_string(nodes) + " nodes of the input");
        return std::nullopt;
    }
    return result;
}

namespace {

constexpr const char* kEndsInside = "the file ends inside a placement block";

// The next line, or nothing with the reason (a line too long, or the end of the file inside a block).
bool NextInBlock(ResultLines& lines, std::string& problem)
{
    if (lines.Next()) return true;
    problem = lines.Error().empty() ? lines.Where(kEndsInside) : lines.Error();
    return false;
}

// A line holding one integer.
bool Int(ResultLines& lines, std::string_view text, const char* what, int& value, std::string& problem)
{
    // A blank line is not passed over here: it has 0 words and fails in Expect.
    Row row(lines, text);
    if (row.Expect(1, std::string("a line holding the ") + what) && row.Int(0, what, value)) return true;
    problem = row.Problem();
    return false;
}

} // namespace

// On success the id line is the current line and ReadPlacementBody has to be called next, because
// a further head would meet the block's content where it expects '='. Blank lines are accepted
// only before the '=' line.
std::optional<int> ReadPlacementHead(ResultLines& lines, std::string& problem)
{
    problem.clear();
    for (;;) {
        if (!lines.Next()) {
            // At a plain end of file Error() is empty, so problem stays empty; that is how the
            // caller knows there are no more blocks.
            problem = lines.Error();
            return std::nullopt;
        }
        const std::string_view t = Trim(lines.Line());
        if (t.empty()) continue;
        if (!AllOf(t, '=')) {
            problem = lines.Where("expected the '=' line of a placement block");
            return std::nullopt;
        }
        break;
    }
    if (!NextInBlock(lines, problem)) return std::nullopt;
    if (Trim(lines.Line()) != "SUBSTRUCTURE ASS INFO") {
        problem = lines.Where("expected \"SUBSTRUCTURE ASS INFO\"");
        return std::nullopt;
    }
    if (!NextInBlock(lines, problem)) return std::nullopt;
    int id = 0;
    if (!Int(lines, Trim(lines.Line()), "placement id", id, problem)) return std::nullopt;
    return id;
}

// Works as a small state machine: InBlock awaits a super element or the block's end, Number its
// number line, InSuperElement its shells and corner rows until "END SUPER ELEMENT ASS" leads back
// to InBlock. Reading stops at the block's last line, so the next head can follow.
std::optional<std::vector<SuperElementStresses>> ReadPlacementBody(ResultLines& lines, std::string& problem)
{
    static const char* const names[3] = {"x stress", "y stress", "shear stress"};
    problem.clear();
    std::vector<SuperElementStresses> blocks;
    enum class At { InBlock, Number, InSuperElement } at = At::InBlock;
    auto fail = [&](const std::string& what) {
        problem = lines.Where(what);
        return std::nullopt;
    };
    // The open shell (the last one of the current block) must have all four corners before another begins.
    auto shellComplete = [&]() {
        // Needs a block in `blocks`, which holds in InSuperElement because that state is entered
        // only after a push_back. No shell yet counts as complete.
        const std::vector<StressShell>& shells = blocks.back().shells;
        return shells.empty() || shells.back().corners.size() == 4;
    };
    while (NextInBlock(lines, problem)) {
        const std::string_view t = Trim(lines.Line());
        switch (at) {
        case At::InBlock:
            if (t.empty()) break;
            if (t == "END OF SUBSTRUCTURE ASS INFO") return blocks;
            if (t != "SUPER ELEMENT ASS") return fail("expected \"SUPER ELEMENT ASS\" or the block's end");
            at = At::Number;
            break;
        case At::Number: {
            SuperElementStresses b;
            if (!Int(lines, t, "super-element placement number", b.number, problem)) return std::nullopt;
            blocks.push_back(std::move(b));
            at = At::InSuperElement;
            break;
        }
        case At::InSuperElement: {
            if (t.empty()) break;
            std::vector<StressShell>& shells = blocks.back().shells;
            // "END SUPER ELEMENT ASS" has four words, as a corner row has, so it must be
            // recognised before the row is read. This line and a shell id line (one word) both end
            // the open shell: an id after only 3 corners fails with "a shell with 3 corner rows".
            if (t == "END SUPER ELEMENT ASS" || Words(t).size() == 1) {
                if (!shellComplete())
                    return fail("a shell with " + std::to_string(shells.back().corners.size()) + " corner rows");
                if (t == "END SUPER ELEMENT ASS") {
                    at = At::InBlock;
                    break;
                }
                StressShell shell;
                if (!Int(lines, t, "shell id", shell.id, problem)) return std::nullopt;
                shells.push_back(std::move(shell));
                break;
            }
            Row row(lines, t);
            // Complete here means that no shell is open for this row: either none has begun or the
            // last already has four corners, so a fifth corner fails too. Past this check
            // shells.back() exists.
            if (row.Expect(4, "a corner row holds a node id and three stresses") && shellComplete())
                row.Fail("a corner row without its shell line");
            StressCorner c;
            double v[3] = {};
            if (!row.Int(0, "node id", c.node) || !row.Numbers(1, names, v)) {
                problem = row.Problem();
                return std::nullopt;
            }
            std::copy(v, v + 3, c.stress.begin());
            shells.back().corners.push_back(c);
            break;
        }
        }
    }
    // NextInBlock has already put the reason in problem.
    return std::nullopt;
}

} // namespace formats

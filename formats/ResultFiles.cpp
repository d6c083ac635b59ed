// Readers of the solver's result files shared by the modeller and the post-processor.
#include "formats/ResultFiles.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace formats {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool AllOf(std::string_view s, char c)
{
    if (s.empty()) return false;
    for (char x : s)
        if (x != c) return false;
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Shown(std::string_view w) { return "\"" + std::string(w.substr(0, 40)) + "\""; }

} // namespace

bool ResultLines::Next()
{
    if (held_) {
        held_ = false;
        return true;
    }
    if (!error_.empty()) return false;
    line_.clear();
    char c;
    bool any = false;
    while (in_.get(c)) {
        any = true;
        if (c == '\n') break;
        if (line_.size() >= maxLine_) {
            ++number_;
            Fail("line longer than " + std::to_string(maxLine_) + " characters");
            return false;
        }
        line_.push_back(c);
    }
    if (!any) return false;
    ++number_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
}

std::string ResultLines::Where(const std::string& problem) const
{
    return name_ + ":" + std::to_string(number_) + ": " + problem;
}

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

bool ParseInt(std::string_view word, int& value)
{
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

bool ParseNumber(std::string_view word, double& value)
{
    const bool plus = !word.empty() && word.front() == '+';
    if (plus) word.remove_prefix(1);
    if (word.empty() || (plus && word.front() == '-')) return false;
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

std::optional<DisplacementCase> ReadDisplacementCase(ResultLines& lines, std::size_t maxRows)
{
    static const char* const names[6] = {"UX", "UY", "UZ", "RX", "RY", "RZ"};
    DisplacementCase result;
    bool started = false, inRows = false;
    while (result.rows.size() < maxRows && NextLineOfFirstCase(lines, started)) {
        const std::string_view t = Trim(lines.Line());
        if (AllOf(t, '-')) {
            inRows = true;
            continue;
        }
        if (AllOf(t, '=')) break; // the end of the first case
        if (!inRows || t.empty()) continue;
        const std::vector<std::string_view> w = Words(t);
        DisplacementRow row;
        std::string problem;
        if (w.size() != 7) {
            problem = "a displacement row holds a node number and six values";
        } else if (!ParseInt(w[0], row.node)) {
            problem = "node number " + Shown(w[0]) + " is not an integer";
        } else {
            for (std::size_t k = 0; k < 6 && problem.empty(); ++k)
                if (!ParseNumber(w[k + 1], row.value[k]))
                    problem = std::string(names[k]) + " " + Shown(w[k + 1]) + " is not a finite number";
        }
        if (!problem.empty()) {
            result.badRow = lines.Where(problem);
            break;
        }
        result.rows.push_back(row);
    }
    if (!lines.Error().empty()) return std::nullopt;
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

bool Int(ResultLines& lines, std::string_view word, const char* what, int& value, std::string& problem)
{
    if (ParseInt(word, value)) return true;
    problem = lines.Where(std::string(what) + " " + Shown(word) + " is not an integer");
    return false;
}

} // namespace

std::optional<int> ReadPlacementHead(ResultLines& lines, std::string& problem)
{
    problem.clear();
    for (;;) {
        if (!lines.Next()) {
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
            const std::vector<std::string_view> w = Words(t);
            if (w.size() != 4) return fail("a corner row holds a node id and three stresses");
            if (shellComplete()) return fail("a corner row without its shell line");
            StressCorner c;
            if (!Int(lines, w[0], "node id", c.node, problem)) return std::nullopt;
            for (std::size_t k = 0; k < 3; ++k)
                if (!ParseNumber(w[k + 1], c.stress[k]))
                    return fail(std::string(names[k]) + " " + Shown(w[k + 1]) + " is not a finite number");
            shells.back().corners.push_back(c);
            break;
        }
        }
    }
    return std::nullopt;
}

} // namespace formats

// Quarn's loaders of the solver's result files: ".str" (shell stresses), ".etr" (super-element corner
// stresses) and ".dsp" (displacements). Each reads the file's first load case into locals, checks
// every row, and changes the model only when the whole case was read.
#include "quarn/DataCtrl.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <map>
#include <string_view>
#include <unordered_set>

namespace {

// Result lines are far shorter; a longer line means the file is something else.
constexpr std::size_t kMaxResultLine = 1000;
constexpr const char* kCaseMark = "하중조건";

struct ParseError {
    std::string what;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && IsSpace(line[p])) ++p;
        const std::size_t s = p;
        while (p < line.size() && !IsSpace(line[p])) ++p;
        if (p > s) out.push_back(line.substr(s, p - s));
    }
    return out;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool AllOf(std::string_view s, char c)
{
    if (s.empty()) return false;
    for (char x : s)
        if (x != c) return false;
    return true;
}

// Lines of a result file, counted and bounded, "\r\n" read as "\n".
class ResultLines {
public:
    ResultLines(std::istream& in, const std::string& name) : in_(in), name_(name) {}
    bool Next()
    {
        line_.clear();
        char c;
        bool any = false;
        while (in_.get(c)) {
            any = true;
            if (c == '\n') break;
            if (line_.size() >= kMaxResultLine) Fail("line longer than " + std::to_string(kMaxResultLine) + " characters");
            line_.push_back(c);
        }
        if (!any) return false;
        ++number_;
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        return true;
    }
    const std::string& Line() const { return line_; }
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw ParseError{name_ + ":" + std::to_string(number_ + (line_.size() >= kMaxResultLine ? 1 : 0)) + ": " + what};
    }
    int Int(std::string_view tok, const char* what) const
    {
        int v = 0;
        const auto [end, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
        if (ec != std::errc() || end != tok.data() + tok.size()) Fail(std::string(what) + " \"" + Short(tok) + "\" is not an integer");
        return v;
    }
    double Double(std::string_view tok, const char* what) const
    {
        std::string_view t = tok;
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        double v = 0.0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
        if (ec != std::errc() || end != t.data() + t.size() || t.empty() || !std::isfinite(v))
            Fail(std::string(what) + " \"" + Short(tok) + "\" is not a finite number");
        return v;
    }
    void Values(const std::vector<std::string_view>& tok, std::size_t first, double out[3]) const
    {
        static const char* const names[3] = {"x stress", "y stress", "shear stress"};
        for (int i = 0; i < 3; ++i) out[i] = Double(tok[first + static_cast<std::size_t>(i)], names[i]);
    }

private:
    static std::string Short(std::string_view t) { return std::string(t.substr(0, 40)); }
    std::istream& in_;
    const std::string& name_;
    std::string line_;
    int number_ = 0;
};

struct Extremes {
    bool any = false;
    double mx[3] = {0, 0, 0}, mn[3] = {0, 0, 0};
    void Add(const double v[3])
    {
        for (int i = 0; i < 3; ++i) {
            mx[i] = any ? std::max(mx[i], v[i]) : v[i];
            mn[i] = any ? std::min(mn[i], v[i]) : v[i];
        }
        any = true;
    }
};

} // namespace

QuarnLoad CDataCtrl::UpdateNodeStr(std::istream& in, const std::string& name)
{
    struct Sum {
        double s[3] = {0, 0, 0};
        int count = 0;
    };
    std::map<int, Sum> sums; // node id -> sum of the corner values that name it
    Extremes ext;
    std::unordered_set<int> unknown;
    try {
        ResultLines lines(in, name);
        bool inCase = false;
        while (lines.Next()) {
            const std::string& line = lines.Line();
            if (line.find(kCaseMark) != std::string::npos) {
                if (inCase) break; // the second load case
                inCase = true;
                continue;
            }
            if (!inCase) continue;
            const std::string_view t = Trim(line);
            if (t.empty() || AllOf(t, '-') || line.find("요소번호") != std::string::npos) continue;
            const auto tok = Tokens(line);
            double v[3];
            if (tok[0].front() == '#') { // an inner point of the shell: not a node
                if (tok.size() != 4) lines.Fail("an inner-point row needs its three stresses");
                lines.Values(tok, 1, v);
                continue;
            }
            int node = 0;
            if (tok.size() == 5) {
                lines.Int(tok[0], "shell number");
                node = lines.Int(tok[1], "node id");
                lines.Values(tok, 2, v);
            } else if (tok.size() == 4) {
                node = lines.Int(tok[0], "node id");
                lines.Values(tok, 1, v);
            } else {
                lines.Fail("a stress row holds a node id and three stresses");
            }
            ext.Add(v);
            if (!m_model->m_nodes.FindById(node)) {
                if (unknown.insert(node).second && unknown.size() <= 20)
                    Warn(name + ": stresses for node " + std::to_string(node) +
                         ", which the model does not have");
                continue;
            }
            Sum& s = sums[node];
            for (int i = 0; i < 3; ++i) s.s[i] += v[i];
            ++s.count;
        }
    } catch (const ParseError& e) {
        return {false, e.what};
    }
    CVintNode& nodes = m_model->m_nodes;
    for (CObjNode& n : nodes.m_items) {
        n.m_sigX = n.m_sigY = n.m_sigZ = 0.0;
        n.m_hasStress = false;
    }
    for (const auto& [id, s] : sums)
        if (CObjNode* n = nodes.FindById(id)) n->SetStr(s.s[0] / s.count, s.s[1] / s.count, s.s[2] / s.count);
    if (ext.any) {
        nodes.SetMaxStrVal(ext.mx[0], ext.mx[1], ext.mx[2]);
        nodes.SetMinStrVal(ext.mn[0], ext.mn[1], ext.mn[2]);
    } else {
        nodes.ResetStrVal();
    }
    return {};
}

QuarnLoad CDataCtrl::UpdateSupEleStr(std::istream& in, const std::string& name)
{
    struct Corner {
        double x, y, z, v[3];
    };
    std::vector<Corner> corners;
    CVintSubAssInfo& placements = m_model->m_subAssInfo;
    try {
        ResultLines lines(in, name);
        enum class At { Outside, BlockHead, BlockId, InBlock, SupHead, InSup };
        At at = At::Outside;
        int blocks = 0;                        // placement blocks begun
        std::unordered_set<int> seen;          // placement ids of this load case
        const CObjSubAssInfo* place = nullptr; // placement of the current block; null: skip it
        int supIndex = 0;                      // super-element blocks met in the current placement block
        const CObjSupAssInfo* sup = nullptr;   // super-element placement of the current block; null: skip
        bool shellOpen = false;
        int shellCorners = 0;
        bool done = false;
        while (!done && lines.Next()) {
            const std::string_view t = Trim(lines.Line());
            switch (at) {
            case At::Outside:
                if (t.empty()) break;
                if (!AllOf(t, '=')) lines.Fail("expected the '=' line of a placement block");
                if (blocks == placements.GetListSize()) {
                    done = true; // the next load case
                    break;
                }
                at = At::BlockHead;
                break;
            case At::BlockHead:
                if (t != "SUBSTRUCTURE ASS INFO") lines.Fail("expected \"SUBSTRUCTURE ASS INFO\"");
                at = At::BlockId;
                break;
            case At::BlockId: {
                const int id = lines.Int(t, "placement id");
                if (!seen.insert(id).second) {
                    done = true; // a placement met again: the next load case
                    break;
                }
                const CObjSubAssInfo* p = placements.GetDataByIdx(blocks);
                ++blocks;
                place = nullptr;
                if (!p) {
                    Warn(name + ": a block for placement " + std::to_string(id) + ", which the model does not have");
                } else if (p->m_nId != id) {
                    Warn(name + ": block " + std::to_string(blocks) + " is for placement " + std::to_string(id) +
                         " where the model has placement " + std::to_string(p->m_nId) + "; skipped");
                } else if (p->IsValid()) {
                    place = p;
                }
                supIndex = 0;
                at = At::InBlock;
                break;
            }
            case At::InBlock:
                if (t.empty()) break;
                if (t == "END OF SUBSTRUCTURE ASS INFO") {
                    at = At::Outside;
                    break;
                }
                if (t != "SUPER ELEMENT ASS") lines.Fail("expected \"SUPER ELEMENT ASS\" or the block's end");
                at = At::SupHead;
                break;
            case At::SupHead: {
                lines.Int(t, "super-element placement number");
                // The solver writes a block for each super-element placement whose super element exists,
                // in order; the k-th block belongs to the k-th such placement.
                sup = nullptr;
                if (place) {
                    int k = 0;
                    for (const CObjSupAssInfo& a : place->GetSubStr()->GetSupAssList()) {
                        if (!a.GetSupEle()) continue;
                        if (k++ == supIndex) {
                            if (a.IsValid() && a.GetFirstNode()) sup = &a;
                            break;
                        }
                    }
                }
                ++supIndex;
                shellOpen = false;
                at = At::InSup;
                break;
            }
            case At::InSup: {
                if (t.empty()) break;
                if (t == "END SUPER ELEMENT ASS") {
                    if (shellOpen && shellCorners != 4) lines.Fail("a shell with " + std::to_string(shellCorners) + " corner rows");
                    at = At::InBlock;
                    break;
                }
                const auto tok = Tokens(t);
                if (tok.size() == 1) {
                    if (shellOpen && shellCorners != 4) lines.Fail("a shell with " + std::to_string(shellCorners) + " corner rows");
                    lines.Int(tok[0], "shell id");
                    shellOpen = true;
                    shellCorners = 0;
                    break;
                }
                if (tok.size() != 4) lines.Fail("a corner row holds a node id and three stresses");
                if (!shellOpen || shellCorners == 4) lines.Fail("a corner row without its shell line");
                ++shellCorners;
                const int node = lines.Int(tok[0], "node id");
                double v[3];
                lines.Values(tok, 1, v);
                if (!sup) break;
                const DT_Node* c = sup->GetSupEle()->FindNode(node);
                if (!c) {
                    Warn(name + ": super element " + std::to_string(sup->GetSupEleId()) + " has no node " +
                         std::to_string(node));
                    break;
                }
                const CObjNode* a = place->GetFirstNode();
                const DT_Node* r = sup->GetFirstNode();
                corners.push_back({a->m_x + r->x + c->x, a->m_y + r->y + c->y, a->m_z + r->z + c->z, {v[0], v[1], v[2]}});
                break;
            }
            }
        }
        if (at != At::Outside && !done) lines.Fail("the file ends inside a placement block");
    } catch (const ParseError& e) {
        return {false, e.what};
    }
    CObjSEStr& table = m_model->m_seStr;
    table.Clear();
    for (const Corner& c : corners) table.Add(c.x, c.y, c.z, c.v);
    return {};
}

QuarnLoad CDataCtrl::UpdateNodeDisp(std::istream& in, const std::string& name, double scale)
{
    struct Row {
        int position;
        double d[3];
    };
    std::vector<Row> rows;
    const int count = m_model->m_nodes.GetListSize();
    try {
        ResultLines lines(in, name);
        bool inCase = false, inRows = false;
        while (lines.Next()) {
            const std::string& line = lines.Line();
            if (line.find(kCaseMark) != std::string::npos) {
                if (inCase) break;
                inCase = true;
                continue;
            }
            if (!inCase) continue;
            const std::string_view t = Trim(line);
            if (AllOf(t, '-')) {
                inRows = true;
                continue;
            }
            if (AllOf(t, '=')) break; // end of the first case
            if (!inRows || t.empty()) continue;
            const auto tok = Tokens(t);
            if (tok.size() != 7) lines.Fail("a displacement row holds a node number and six values");
            const int r = lines.Int(tok[0], "node number");
            double d[6];
            static const char* const names[6] = {"UX", "UY", "UZ", "RX", "RY", "RZ"};
            for (int i = 0; i < 6; ++i) d[i] = lines.Double(tok[static_cast<std::size_t>(i) + 1], names[i]);
            if (r < 1 || r > count) {
                if (rows.size() < 20) Warn(name + ": a displacement row for node " + std::to_string(r) + ", which the model does not have");
                continue;
            }
            rows.push_back({r - 1, {d[0], d[1], d[2]}});
        }
    } catch (const ParseError& e) {
        return {false, e.what};
    }
    for (const Row& r : rows)
        m_model->m_nodes.m_items[static_cast<std::size_t>(r.position)].SetDisp(r.d[0], r.d[1], r.d[2], scale);
    return {};
}

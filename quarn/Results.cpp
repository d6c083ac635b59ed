// Quarn's loaders of the solver's result files: ".str" (shell stresses), ".etr" (super-element corner
// stresses) and ".dsp" (displacements). Each reads the file's first load case into locals, checks
// every row, and changes the model only when the whole case was read.
#include "quarn/DataCtrl.h"

#include "formats/ResultFiles.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace {

// Result lines are far shorter; a longer line means the file is something else.
constexpr std::size_t kMaxResultLine = 1000;

struct ParseError {
    std::string what;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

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

// Lines of a result file (the shared bounded lines), every problem raised as a ParseError.
class ResultLines {
public:
    ResultLines(std::istream& in, const std::string& name) : lines_(in, name, kMaxResultLine) {}
    // The next line of the first load case (formats::NextLineOfFirstCase).
    bool NextOfFirstCase(bool& started)
    {
        if (formats::NextLineOfFirstCase(lines_, started)) return true;
        if (!lines_.Error().empty()) throw ParseError{lines_.Error()};
        return false;
    }
    const std::string& Line() const { return lines_.Line(); }
    [[noreturn]] void Fail(const std::string& what) const { throw ParseError{lines_.Where(what)}; }
    int Int(std::string_view tok, const char* what) const
    {
        int v = 0;
        if (!formats::ParseInt(tok, v)) Fail(std::string(what) + " \"" + Short(tok) + "\" is not an integer");
        return v;
    }
    double Double(std::string_view tok, const char* what) const
    {
        double v = 0.0;
        if (!formats::ParseNumber(tok, v)) Fail(std::string(what) + " \"" + Short(tok) + "\" is not a finite number");
        return v;
    }
    void Values(const std::vector<std::string_view>& tok, std::size_t first, double out[3]) const
    {
        static const char* const names[3] = {"x stress", "y stress", "shear stress"};
        for (int i = 0; i < 3; ++i) out[i] = Double(tok[first + static_cast<std::size_t>(i)], names[i]);
    }

private:
    static std::string Short(std::string_view t) { return std::string(t.substr(0, 40)); }
    formats::ResultLines lines_;
};

using formats::Words;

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
        bool started = false;
        while (lines.NextOfFirstCase(started)) {
            const std::string& line = lines.Line();
            const std::string_view t = Trim(line);
            if (t.empty() || AllOf(t, '-') || line.find("요소번호") != std::string::npos) continue;
            const auto tok = Words(line);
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
                    Warn(name + ": stresses for node " + std::to_string(node) + ", which the model does not have");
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
    formats::ResultLines lines(in, name, kMaxResultLine);
    int blocks = 0;               // placement blocks begun
    std::unordered_set<int> seen; // placement ids of this load case
    std::string problem;
    // The first load case: a block per placement, in order; the next case starts after the last one
    // (or, in a file of another model, where a placement comes again).
    while (blocks < placements.GetListSize()) {
        const std::optional<int> id = formats::ReadPlacementHead(lines, problem);
        if (!id) {
            if (!problem.empty()) return {false, problem};
            break;
        }
        if (!seen.insert(*id).second) break;
        const CObjSubAssInfo* p = placements.GetDataByIdx(blocks);
        ++blocks;
        const CObjSubAssInfo* place = nullptr; // null: the block is skipped
        if (p->m_nId != *id) {
            Warn(name + ": block " + std::to_string(blocks) + " is for placement " + std::to_string(*id) +
                 " where the model has placement " + std::to_string(p->m_nId) + "; skipped");
        } else if (p->IsValid()) {
            place = p;
        }
        const auto body = formats::ReadPlacementBody(lines, problem);
        if (!body) return {false, problem};
        if (!place) continue;
        for (std::size_t b = 0; b < body->size(); ++b) {
            // The solver writes a block for each super-element placement whose super element exists,
            // in order; the b-th block belongs to the b-th such placement.
            const CObjSupAssInfo* sup = nullptr;
            std::size_t k = 0;
            for (const CObjSupAssInfo& a : place->GetSubStr()->GetSupAssList()) {
                if (!a.GetSupEle()) continue;
                if (k++ == b) {
                    if (a.IsValid() && a.GetFirstNode()) sup = &a;
                    break;
                }
            }
            if (!sup) continue;
            for (const formats::StressShell& shell : (*body)[b].shells)
                for (const formats::StressCorner& corner : shell.corners) {
                    const DT_Node* c = sup->GetSupEle()->FindNode(corner.node);
                    if (!c) {
                        Warn(name + ": super element " + std::to_string(sup->GetSupEleId()) + " has no node " +
                             std::to_string(corner.node));
                        continue;
                    }
                    const CObjNode* a = place->GetFirstNode();
                    const DT_Node* r = sup->GetFirstNode();
                    corners.push_back({a->m_x + r->x + c->x,
                                       a->m_y + r->y + c->y,
                                       a->m_z + r->z + c->z,
                                       {corner.stress[0], corner.stress[1], corner.stress[2]}});
                }
        }
    }
    CObjSEStr& table = m_model->m_seStr;
    table.Clear();
    for (const Corner& c : corners) table.Add(c.x, c.y, c.z, c.v);
    return {};
}

QuarnLoad CDataCtrl::UpdateNodeDisp(std::istream& in, const std::string& name, double scale)
{
    formats::ResultLines lines(in, name, kMaxResultLine);
    const std::optional<formats::DisplacementCase> dsp =
        formats::ReadDisplacementCase(lines, std::numeric_limits<std::size_t>::max());
    if (!dsp) return {false, lines.Error()};
    if (!dsp->badRow.empty()) return {false, dsp->badRow};
    const int count = m_model->m_nodes.GetListSize();
    int unknown = 0;
    for (const formats::DisplacementRow& r : dsp->rows)
        if ((r.node < 1 || r.node > count) && unknown++ < 20)
            Warn(name + ": a displacement row for node " + std::to_string(r.node) + ", which the model does not have");
    for (const formats::DisplacementRow& r : dsp->rows)
        if (r.node >= 1 && r.node <= count)
            m_model->m_nodes.m_items[static_cast<std::size_t>(r.node - 1)].SetDisp(r.value[0], r.value[1], r.value[2],
                                                                                   scale);
    return {};
}

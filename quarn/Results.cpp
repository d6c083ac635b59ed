// Quarn's loaders of the solver's result files: ".str" (shell stresses), ".etr" (super-element corner
// stresses) and ".dsp" (displacements). Each reads the file's first load case into locals, checks
// every row, and changes the model only when the whole case was read.
#include "quarn/DataCtrl.h"

#include "formats/ResultFiles.h"

#include <cmath>
#include <istream>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace {

// Result lines are far shorter; a longer line means the file is something else.
constexpr std::size_t kMaxResultLine = 1000;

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

QuarnLoad CDataCtrl::UpdateNodeStr(std::istream& in, const std::string& name, std::size_t shells)
{
    static const char* const names[3] = {"x stress", "y stress", "shear stress"};
    struct Sum {
        double s[3] = {0, 0, 0};
        int count = 0;
    };
    std::map<int, Sum> sums; // node id -> sum of the corner values that name it
    Extremes ext;
    std::unordered_set<int> unknown;
    formats::ResultLines lines(in, name, kMaxResultLine);
    bool started = false, inRows = false;
    std::size_t done = 0; // shells whose nine rows have been read
    int row = 0;          // rows read of the next shell
    while (formats::NextLineOfFirstCase(lines, started)) {
        const std::string_view t = Trim(lines.Line());
        if (!inRows) { // the case's header, up to its dash line
            inRows = AllOf(t, '-');
            continue;
        }
        if (t.empty()) continue;
        // Per shell: its number and first corner, three more corners, then the five inner points.
        formats::Row r(lines, t);
        int node = 0;
        double v[3] = {};
        if (done == shells) {
            r.Fail("load case 1 has more shells than the " + std::to_string(shells) + " of the input");
        } else if (row == 0) {
            int number = 0;
            if (r.Expect(5, "a shell's first stress row holds the shell number, a node id and three stresses") &&
                r.Int(0, "shell number", number) && number != static_cast<int>(done) + 1)
                r.Fail("shell " + std::to_string(number) + " where shell " + std::to_string(done + 1) + " comes next");
            r.Int(1, "node id", node) && r.Numbers(2, names, v);
        } else if (row < 4) {
            r.Expect(4, "a stress row holds a node id and three stresses") && r.Int(0, "node id", node) &&
                r.Numbers(1, names, v);
        } else if (r.Expect(4, "an inner-point row holds its point and three stresses")) {
            if (r.Word(0).front() != '#') r.Fail("an inner-point row (\"#2\" ...) where the shell has its corners");
            r.Numbers(1, names, v);
        }
        if (!r.Ok()) return {false, r.Problem()};
        if (++row == 9) {
            row = 0;
            ++done;
        }
        if (row == 0 || row > 4) continue; // an inner point of the shell: not a node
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
    if (!lines.Error().empty()) return {false, lines.Error()};
    if (started && (done != shells || row != 0))
        return {false, lines.Where("load case 1 has the stresses of " + std::to_string(done) + " shells" +
                                   (row != 0 ? " and " + std::to_string(row) + " rows of one more" : std::string()) +
                                   " for the " + std::to_string(shells) + " shells of the input")};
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
    // Filled as the rows are read, and put in place of the model's table once the whole case was read.
    CObjSEStr table;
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
        // The solver writes a block for each super-element placement whose super element exists, with
        // a shell entry for each shell of that super element.
        std::vector<const CObjSupEle*> written;
        for (const CObjSupAssInfo& a : place->GetSubStr()->GetSupAssList())
            if (a.GetSupEle()) written.push_back(a.GetSupEle());
        if (body->size() != written.size())
            return {false, lines.Where("placement " + std::to_string(*id) + " has " + std::to_string(body->size()) +
                                       " super-element blocks for the " + std::to_string(written.size()) +
                                       " super-element placements of its substructure")};
        for (std::size_t b = 0; b < body->size(); ++b)
            if ((*body)[b].shells.size() != written[b]->m_shells.size())
                return {false, lines.Where("placement " + std::to_string(*id) + ", super-element block " +
                                           std::to_string(b + 1) + " has " + std::to_string((*body)[b].shells.size()) +
                                           " shells for the " + std::to_string(written[b]->m_shells.size()) +
                                           " of super element " + std::to_string(written[b]->m_nId))};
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
                    table.Add(a->m_x + r->x + c->x, a->m_y + r->y + c->y, a->m_z + r->z + c->z, corner.stress.data());
                }
        }
    }
    if (blocks > 0 && blocks < placements.GetListSize())
        return {false, lines.Where("load case 1 has the blocks of " + std::to_string(blocks) + " of the " +
                                   std::to_string(placements.GetListSize()) + " substructure placements of the input")};
    m_model->m_seStr = std::move(table);
    return {};
}

QuarnLoad CDataCtrl::UpdateNodeDisp(std::istream& in, const std::string& name, double scale)
{
    formats::ResultLines lines(in, name, kMaxResultLine);
    std::vector<CObjNode>& nodes = m_model->m_nodes.m_items;
    std::string problem;
    // Row r is node r: the reader takes the rows in node order, one per node.
    const std::optional<formats::DisplacementCase> dsp = formats::ReadDisplacementCase(lines, nodes.size(), problem);
    if (!dsp) return {false, problem};
    for (const formats::DisplacementRow& r : dsp->rows)
        nodes[static_cast<std::size_t>(r.node - 1)].SetDisp(r.value[0], r.value[1], r.value[2], scale);
    return {};
}

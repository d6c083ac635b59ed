#include "pradel/analysis/Results.h"

#include "pradel/analysis/SolverInput.h"
#include "pradel/analysis/TextFormat.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>
#include <unordered_map>

namespace results {

namespace {

using formats::Words;
bool Parse(std::string_view w, int& v) { return formats::ParseInt(w, v); }
bool Parse(std::string_view w, double& v) { return formats::ParseNumber(w, v); }

bool Contains(const std::string& line, const char* what) { return line.find(what) != std::string::npos; }

// Opens a result file; nothing when it is missing.
std::optional<std::ifstream> Open(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return in;
}

std::string WithDetail(const char* text, const std::string& detail) { return std::string(text) + "\n" + detail; }

// Position of the first analysis node of each id.
std::unordered_map<int, size_t> NodePositions(const CPradelDoc& doc)
{
    std::unordered_map<int, size_t> at;
    for (size_t i = 0; i < doc.m_model.nodes.size(); ++i) at.emplace(doc.m_model.nodes[i].id, i);
    return at;
}

} // namespace

void TransferToModel(CPradelDoc& doc, float x, float y, float z, const SixValues<float>& values)
{
    bool slabDone = false;
    for (SuperElementRecord& se : doc.m_superElements) {
        for (PlanPoint& c : se.corner)
            if (c.x == x && c.y == y && c.z == z) {
                c.result = values;
                slabDone = true;
                break;
            }
        if (slabDone) break;
    }
    const int p = doc.FindPlanPointAt(x, y, z);
    if (p >= 0) doc.m_planPoints[static_cast<size_t>(p)].result = values;
}

namespace {
SixValues<float> Narrow(const SixValues<double>& v)
{
    SixValues<float> f;
    for (Dof d : kAllDofs) f[d] = static_cast<float>(v[d]);
    return f;
}
} // namespace

// ---- Displacements ----

std::optional<std::vector<DisplacementRow>> ParseDisplacements(ResultLines& lines, size_t maxRows, std::string& error)
{
    const std::optional<formats::DisplacementCase> dsp = formats::ReadDisplacementCase(lines, maxRows);
    if (!dsp) {
        error = lines.Error();
        return std::nullopt;
    }
    // A line among the rows that is not a row ends them; the rows before it are the case.
    std::vector<DisplacementRow> rows;
    rows.reserve(dsp->rows.size());
    for (const formats::DisplacementRow& r : dsp->rows)
        rows.push_back({r.node, SixValues<double>::FromFileOrder(r.value)});
    return rows;
}

bool ReadDisplacements(CPradelDoc& doc, EstViewState& state, const std::filesystem::path& folder,
                       platform::IMessages& msgs)
{
    std::optional<std::ifstream> in = Open(folder / kDisplacementFile);
    if (!in) {
        msgs.Info(kNoDisplacementFile);
        return false;
    }
    ResultLines lines(*in, kDisplacementFile);
    std::string error;
    const std::optional<std::vector<DisplacementRow>> rows = ParseDisplacements(lines, doc.m_model.nodes.size(), error);
    if (!rows) {
        msgs.Info(WithDetail(kBadResultFile, error));
        return false;
    }
    if (rows->empty()) {
        msgs.Info(WithDetail(kNoDisplacementFile, std::string(kDisplacementFile) + ": no displacement rows"));
        return false;
    }
    const std::unordered_map<int, size_t> at = NodePositions(doc);
    for (const DisplacementRow& r : *rows) {
        for (Dof d : {Dof::UX, Dof::UY, Dof::UZ})
            state.m_maxDisp = std::max(state.m_maxDisp, static_cast<float>(std::fabs(r.value[d])));
        const auto found = at.find(r.node);
        if (found == at.end()) continue;
        const MeshNode& n = doc.m_model.nodes[found->second];
        TransferToModel(doc, n.x, n.y, n.z, Narrow(r.value));
    }
    return true;
}

// ---- Periods and mode shapes ----

std::vector<double> ReadPeriods(ResultLines& lines)
{
    std::vector<double> periods;
    while (periods.size() < kMaxModes && lines.Next()) {
        const std::vector<std::string_view> w = Words(lines.Line());
        int mode = 0;
        double angular = 0, cyclic = 0, period = 0;
        if (w.size() != 4 || !Parse(w[0], mode) || !Parse(w[1], angular) || !Parse(w[2], cyclic) ||
            !Parse(w[3], period)) {
            lines.Unread();
            break;
        }
        periods.push_back(period);
    }
    return periods;
}

std::vector<double> ReadModeShapeColumn(ResultLines& lines, int mode, size_t maxRows)
{
    static constexpr std::string_view kDofLabel = "자유도";
    std::vector<double> column;
    if (mode < 1) return column;
    while (column.size() < maxRows && lines.Next()) {
        if (Contains(lines.Line(), "END")) break;
        const std::vector<std::string_view> w = Words(lines.Line());
        int equation = 0;
        double v = 0;
        if (w.size() <= static_cast<size_t>(mode) || w[0].size() <= kDofLabel.size() ||
            w[0].substr(w[0].size() - kDofLabel.size()) != kDofLabel ||
            !Parse(w[0].substr(0, w[0].size() - kDofLabel.size()), equation) || !Parse(w[static_cast<size_t>(mode)], v))
            break;
        column.push_back(v);
    }
    return column;
}

std::optional<EigenResults> ParseEigenFile(ResultLines& lines, int mode, size_t maxRows, std::string& error)
{
    EigenResults r;
    while (lines.Next()) {
        const std::string& line = lines.Line();
        if (Contains(line, "--")) continue;
        if (Contains(line, "angular")) {
            lines.Next();
            r.periods = ReadPeriods(lines);
        } else if (Contains(line, "Mode Shape Matrix")) {
            r.hasMatrix = true;
            lines.Next();
            lines.Next();
            r.column = ReadModeShapeColumn(lines, mode, maxRows);
            break;
        }
    }
    if (!lines.Error().empty()) {
        error = lines.Error();
        return std::nullopt;
    }
    return r;
}

std::vector<std::pair<size_t, Dof>> ModeShapeDofs(const CPradelDoc& doc)
{
    const std::unordered_map<int, size_t> at = NodePositions(doc);
    std::vector<SixValues<int>> tied(doc.m_model.nodes.size());
    for (const NodeConstraint& c : doc.m_model.constraints)
        for (int slave : c.slaves) {
            const auto found = at.find(slave);
            if (found == at.end()) continue;
            for (Dof d : kAllDofs)
                if (c.flag[d] == 1) tied[found->second][d] = 1;
        }
    std::vector<std::pair<size_t, Dof>> dofs;
    for (size_t i = 0; i < doc.m_model.nodes.size(); ++i)
        for (Dof d : kAllDofs)
            if (doc.m_model.nodes[i].code[d] == -1 && tied[i][d] == 0) dofs.emplace_back(i, d);
    return dofs;
}

bool ReadModeShapes(CPradelDoc& doc, int mode, const std::filesystem::path& folder, platform::IMessages& msgs)
{
    std::optional<std::ifstream> in = Open(folder / kEigenFile);
    if (!in) {
        msgs.Info(kNoEigenFile);
        return false;
    }
    const std::vector<std::pair<size_t, Dof>> dofs = ModeShapeDofs(doc);
    ResultLines lines(*in, kEigenFile);
    std::string error;
    const std::optional<EigenResults> r = ParseEigenFile(lines, mode, dofs.size(), error);
    if (!r) {
        msgs.Info(WithDetail(kBadResultFile, error));
        return false;
    }
    if (r->periods) {
        double sum = 0;
        for (double t : *r->periods) sum += t * t;
        doc.m_period = std::sqrt(sum);
    }
    if (!r->hasMatrix || r->column.empty()) {
        msgs.Info(kNoModeShape);
        return false;
    }
    if (r->column.size() < dofs.size()) {
        msgs.Info(WithDetail(kNoModeShape, std::string(kEigenFile) + ": mode " + std::to_string(mode) + " has " +
                                               std::to_string(r->column.size()) + " rows for " +
                                               std::to_string(dofs.size()) + " free degrees of freedom"));
        return false;
    }
    for (size_t k = 0; k < dofs.size(); ++k) doc.m_model.nodes[dofs[k].first].result[dofs[k].second] = r->column[k];
    CopyNodeResultsToModel(doc);
    return true;
}

void CopyNodeResultsToModel(CPradelDoc& doc)
{
    for (size_t i = 0; i < doc.m_model.nodes.size(); ++i) {
        const MeshNode n = doc.m_model.nodes[i];
        TransferToModel(doc, n.x, n.y, n.z, Narrow(n.result));
    }
}

// ---- Hand-over of one super element ----

namespace {

const SuperElementMesh* ChooseMesh(const CPradelDoc& doc, int selected)
{
    int last = 0;
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.id > 0) last = m.superElementId;
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.superElementId == selected && (selected > last || m.id > 0)) return &m;
    return nullptr;
}

bool SaveOrReport(const std::filesystem::path& file, const std::string& text, platform::IMessages& msgs)
{
    std::string error;
    if (solverinput::SaveTextFile(file, text, &error)) return true;
    msgs.Info(WithDetail(kCannotWriteHandOver, error));
    return false;
}

} // namespace

std::optional<std::string> EncodeSuperElementInput(const CPradelDoc& doc, int selected)
{
    const SuperElementMesh* mesh = ChooseMesh(doc, selected);
    if (!mesh) return std::nullopt;
    const std::vector<CondensationNode>& c = mesh->condensation;
    const int n = static_cast<int>(c.size());
    solverinput::Text t;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            t << "[ DEFINE SUBSTRUCTURE ]\n\n"
              << "[ NEW SUBSTRUCTURE ]\n"
              << "1\n";
        t << "[ NODE COORDINATES ]\n"
          << "//ID\tX\tY\tZ\tNCOPY\tDX\tDY\tDZ\n";
        for (int k = 0; k < n; ++k)
            solverinput::NodeRow(t, k + 1, c[static_cast<size_t>(k)].x, c[static_cast<size_t>(k)].y,
                                 c[static_cast<size_t>(k)].z, c[0].x, c[0].y, c[0].z);
        t << "[ END OF NODE DATA]\n\n";
        t << (pass == 0 ? "[ ASSIGN SUBSTRUCTURE ]\n" : "[ ASSIGN SUPER ELEMENT ]\n");
        t << "//ID\tJNUM\tN1\tN2\tN3\tN4...\tSUB_ID\tNCOPY\tDX\tDY\tDZ\n";
        t << " 1\t\t" << n << "\t";
        for (int k = 1; k <= n; ++k) t << k << " ";
        t << "\t1\t0\t0.0\t0.0\t0.0\n";
        t << (pass == 0 ? "[ END OF ASSIGN SUBSTRUCTURE ]\n\n" : "[ END OF ASSIGN SUPER ELEMENT ]\n\n");
    }
    t << "[ CONDENSATION INFO ]\n";
    for (int k = 1; k <= n; ++k) t << k << "\n";
    t << "[ END OF CONDENSATION INFO ]\n\n"
      << "[ END OF DEFINE SUBSTRUCTURE ]\n\n";
    t << "[ DEFINE SUPER ELEMENT ]\n\n"
      << "[ NEW SUPER ELEMENT ]\n"
      << "1\n"
      << "[ NODE COORDINATES ]\n"
      << "//ID\tX\tY\tZ\t\tNCOPY\tDX\tDY\tDZ\n";
    const Point3f& o = mesh->corner0;
    for (const NodeRecord& r : mesh->nodes) solverinput::NodeRow(t, r.id, r.x, r.y, r.z, o.x, o.y, o.z);
    t << "[ END OF NODE DATA]\n\n";
    t << "[ SHELL DATA ]\n"
      << "//ID  N1  N2  N3  N4  MAT  THK  NCOPY   DX   DY   DZ\n";
    for (const ShellRecord& s : mesh->shells)
        t << s.id << "  " << s.node[0] << "  " << s.node[1] << "  " << s.node[2] << "  " << s.node[3]
          << "  1  15  0   0   0   0\n";
    t << "[ END OF SHELL DATA ]\n\n";
    t << "[ CONDENSATION INFO ]\n";
    for (const CondensationNode& k : c) t << k.nodeId << "\n";
    t << "[ END OF CONDENSATION INFO ]\n\n"
      << "[ END OF DEFINE SUPER ELEMENT ]\n";
    return t.Take();
}

bool WriteSuperElementInput(const CPradelDoc& doc, const EstViewState& state, const std::filesystem::path& folder,
                            platform::IMessages& msgs)
{
    const std::optional<std::string> text = EncodeSuperElementInput(doc, state.m_nSelectedItem);
    if (!text) {
        msgs.Info(
            WithDetail(kCannotWriteHandOver, "no mesh of super element " + std::to_string(state.m_nSelectedItem)));
        return false;
    }
    return SaveOrReport(folder / kSuperElementInputFile, *text, msgs);
}

std::optional<StressBlockKey> LocateStressBlock(const CPradelDoc& doc, const EstViewState& state)
{
    const UnitPlane* panel = nullptr;
    for (const UnitPlane& u : doc.m_unitPlanesIdx)
        if (u.id == state.m_nPickedName) {
            panel = &u;
            break;
        }
    if (!panel || !panel->usable) return std::nullopt;
    const PlanPoint* b = doc.PanelCorner(*panel, 0);
    const PlanPoint* top = doc.PanelCorner(*panel, 2);
    if (!b || !top) return std::nullopt;
    int story = 0;
    const std::vector<float> levels = StoryLevels(doc.m_stories);
    for (size_t k = 1; k < levels.size(); ++k)
        if (levels[k] == top->z) {
            story = static_cast<int>(k);
            break;
        }
    if (story == 0 || static_cast<size_t>(story) > doc.m_model.wallPlacements.size()) return std::nullopt;
    const int subId = doc.m_model.wallPlacements[static_cast<size_t>(story - 1)].subId;
    for (const WallSubstructure& s : doc.m_wallSubstructures) {
        if (s.id != subId) continue;
        for (size_t j = 0; j < s.placements.size(); ++j) {
            const SuperElementPlacement& p = s.placements[j];
            if (p.superElementId != state.m_nSelectedItem) continue;
            bool atB = false, atT = false;
            for (const CondensationNode& n : p.nodes) {
                atB = atB || (n.x == b->x && n.y == b->y);
                atT = atT || (n.x == top->x && n.y == top->y);
            }
            if (atB && atT) return StressBlockKey{story, static_cast<int>(j) + 1};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> WriteSuperElementResults(ResultLines& lines, int placement, int superElementAt,
                                                    std::string& error)
{
    const auto body = formats::ReadPlacementBody(lines, error);
    if (!body) return std::nullopt;
    for (const formats::SuperElementStresses& block : *body) {
        if (block.number != superElementAt) continue;
        solverinput::Text t;
        t << "===============================================================\n"
          << "SUBSTRUCTURE ASS INFO\n"
          << "1\n"
          << "   SUPER ELEMENT ASS\n"
          << "  1\n";
        for (const formats::StressShell& shell : block.shells) {
            t << "   ";
            t.Int(shell.id, 3);
            t << "    \n";
            for (const formats::StressCorner& c : shell.corners) {
                t << "   ";
                t.Int(c.node, 3);
                t << "     ";
                for (double v : c.stress) {
                    t << " ";
                    t.Scientific(v, 12, 4);
                }
                t << "\n";
            }
        }
        t << "  END SUPER ELEMENT ASS\n"
          << "\n"
          << "END OF SUBSTRUCTURE ASS INFO\n";
        return t.Take();
    }
    error = lines.Where("placement " + std::to_string(placement) + " has no super-element placement " +
                        std::to_string(superElementAt));
    return std::nullopt;
}

bool ReadStressResults(const CPradelDoc& doc, const EstViewState& state, const std::filesystem::path& folder,
                       platform::IMessages& msgs)
{
    const std::filesystem::path out = folder / kSuperElementResultsFile;
    auto refuse = [&](const std::string& text) {
        std::error_code ec;
        std::filesystem::remove(out, ec); // no results of an earlier hand-over stay beside the new input
        msgs.Info(text);
        return false;
    };
    const std::optional<StressBlockKey> key = LocateStressBlock(doc, state);
    std::optional<std::ifstream> in = Open(folder / kStressFile);
    if (!in) return refuse(kNoStressFile);
    if (!key)
        return refuse(WithDetail(kNoStressBlock, "wall " + std::to_string(state.m_nPickedName) + ", super element " +
                                                     std::to_string(state.m_nSelectedItem)));
    ResultLines lines(*in, kStressFile);
    std::string problem;
    while (const std::optional<int> id = formats::ReadPlacementHead(lines, problem)) {
        if (*id != key->placement) {
            if (!formats::ReadPlacementBody(lines, problem)) return refuse(WithDetail(kBadResultFile, problem));
            continue;
        }
        std::string error;
        const std::optional<std::string> text =
            WriteSuperElementResults(lines, key->placement, key->superElementAt, error);
        if (!text) return refuse(WithDetail(kNoStressBlock, error));
        if (SaveOrReport(out, *text, msgs)) return true;
        std::error_code ec;
        std::filesystem::remove(out, ec);
        return false;
    }
    if (!problem.empty()) return refuse(WithDetail(kBadResultFile, problem));
    return refuse(
        WithDetail(kNoStressBlock, std::string(kStressFile) + ": no placement " + std::to_string(key->placement)));
}

} // namespace results

/*
 * Turns the solver's text results into values on the model, and cuts the mesh and stresses of one
 * super element out into two files for a separate post-processor. Every read from a result file
 * starts with the stamp check in OpenResult and is parsed into locals, so a refused file leaves
 * the node results as they were. Displacements and mode shapes then reach plan points and slab
 * corners by exact coordinates. A mode-shape value is tied to its degree of freedom by row order
 * alone, which ModeShapeDofs has to reproduce. Stresses go from the picked wall to a
 * StressBlockKey and from there to one block of the stress file.
 */
#include "pradel/analysis/Results.h"

#include "formats/ResultStamp.h"
#include "pradel/analysis/SolverInput.h"
#include "pradel/analysis/TextFormat.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace results {

namespace {

using formats::Words;
bool Parse(std::string_view w, int& v) { return formats::ParseInt(w, v); }

bool Contains(const std::string& line, const char* what) { return line.find(what) != std::string::npos; }

std::string WithDetail(const char* text, const std::string& detail) { return std::string(text) + "\n" + detail; }

// Opens folder/name when it is a regular file and the solver's stamp says it was computed from the
// "Kelo_Input" now in the folder and, once the window has written an input, from that one. Empty when
// it is open; otherwise the message to show: `missingText` when the file does not exist.
std::string OpenResult(formats::RegularFileStream& file, const std::filesystem::path& folder, const char* name,
                       const char* missingText, const EstViewState& state)
{
    std::string why;
    bool missing = false;
    // The flag separates a file that is absent, which gets the caller's own text, from one that is
    // there but cannot be opened as a regular file, which gets the reason as detail.
    if (!file.Open((folder / name).string(), why, &missing))
        return missing ? std::string(missingText) : WithDetail(kBadResultFile, std::string(name) + " " + why);
    const std::string input = (folder / solverinput::kInputFileName).string();
    // This compares the stamp with the input file on disk, so it catches an input that was
    // rewritten after the solver ran.
    if (const std::string stale = formats::CheckResultsOfInput(input, name); !stale.empty())
        return WithDetail(kResultsNotOfInput, stale);
    // Unset means that no input stamp was recorded in this view state, so the check against the
    // folder decides alone. The empty stamp that PrepareAnalysis stores is a set value and goes on
    // to the comparison below.
    if (!state.m_writtenInput) return {};
    const formats::InputStamp own{state.m_writtenInput->bytes, state.m_writtenInput->hash};
    // The check above passes when another window has replaced the input in the same folder and
    // solved it. Comparing with this window's own size and hash keeps that model's results out. An
    // empty string means that the stamps agree.
    if (formats::CheckResultsStamp(formats::StampPathOf(input), own, name).empty()) return {};
    return WithDetail(kResultsNotOfInput, std::string(name) +
                                              ": the results belong to another model's input than the one this "
                                              "window wrote; run the analysis first");
}

// Position of the first analysis node of each id.
std::unordered_map<int, size_t> NodePositions(const CPradelDoc& doc)
{
    std::unordered_map<int, size_t> at;
    // emplace keeps the entry already there, so when an id occurs twice the earlier position wins.
    for (size_t i = 0; i < doc.m_model.nodes.size(); ++i) at.emplace(doc.m_model.nodes[i].id, i);
    return at;
}

} // namespace

// The coordinates are the only key, so callers must pass a node's stored floats unchanged; a
// recomputed value that differs in the last bit finds nothing. Finding no match is not an error,
// since a node may have neither a slab corner nor a plan point at its position.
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
        // The break above leaves only the corner loop; the flag ends the walk over the slab
        // records too.
        if (slabDone) break;
    }
    // The plan point is looked up whether or not a slab corner matched, because one position can
    // have both. A negative index means there is none.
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

std::optional<std::vector<DisplacementRow>> ParseDisplacements(ResultLines& lines, size_t nodes, std::string& error)
{
    // The node count goes into the reader so that a table with too many or too few rows is refused
    // there, before any row is converted.
    const std::optional<formats::DisplacementCase> dsp = formats::ReadDisplacementCase(lines, nodes, error);
    if (!dsp) return std::nullopt;
    std::vector<DisplacementRow> rows;
    rows.reserve(dsp->rows.size());
    // The file lists ux uy uz rx ry rz, while SixValues keeps its own order. A plain copy by index
    // could put a value on the wrong degree of freedom.
    for (const formats::DisplacementRow& r : dsp->rows)
        rows.push_back({r.node, SixValues<double>::FromFileOrder(r.value)});
    return rows;
}

bool ReadDisplacements(CPradelDoc& doc, EstViewState& state, const std::filesystem::path& folder,
                       platform::IMessages& msgs)
{
    formats::RegularFileStream in;
    if (const std::string problem = OpenResult(in, folder, kDisplacementFile, kNoDisplacementFile, state);
        !problem.empty()) {
        msgs.Info(problem);
        return false;
    }
    ResultLines lines(in.Stream(), kDisplacementFile);
    std::string error;
    const std::optional<std::vector<DisplacementRow>> rows = ParseDisplacements(lines, doc.m_model.nodes.size(), error);
    if (!rows) {
        msgs.Info(WithDetail(kBadResultFile, error));
        return false;
    }
    // A file without a load case parses well and gives an empty list, so it has to be told apart
    // here from a refused file, which gave no list at all.
    if (rows->empty()) {
        msgs.Info(WithDetail(kNoDisplacementFile, std::string(kDisplacementFile) + ": no load case"));
        return false;
    }
    const std::unordered_map<int, size_t> at = NodePositions(doc);
    for (const DisplacementRow& r : *rows) {
        // Only translations count, as rotations are in another unit. The maximum takes absolute
        // values and only grows: from 0.5, a row with ux = -0.8 raises it to 0.8, and a row of
        // smaller values leaves it. Rows whose node is not in the mesh count as well, because the
        // lookup comes after.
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

std::optional<std::vector<double>> ReadPeriods(ResultLines& lines, std::string& error)
{
    // These names serve only the messages about a word that does not read as a number.
    static const char* const names[3] = {"angular frequency", "cyclic frequency", "period"};
    std::vector<double> periods;
    while (lines.Next()) {
        if (Words(lines.Line()).empty()) break; // the table's end
        formats::Row row(lines, lines.Line());
        int mode = 0;
        double v[3] = {};
        // A problem noted by this line or the next ones does not return by itself. The refusal
        // happens at the Numbers call below, which therefore has to stay the last check of the
        // row.
        if (periods.size() == kMaxModes) row.Fail("more than " + std::to_string(kMaxModes) + " modes");
        if (row.Expect(4, "a period row holds the mode, two frequencies and the period") && row.Int(0, "mode", mode) &&
            mode != static_cast<int>(periods.size()) + 1)
            row.Fail("mode " + std::to_string(mode) + " where mode " + std::to_string(periods.size() + 1) +
                     " comes next");
        if (!row.Numbers(1, names, v)) {
            error = row.Problem();
            return std::nullopt;
        }
        // The row "3 12.566 2.0 0.5" is accepted only when two periods are already stored, and
        // adds 0.5, the third number after the mode.
        periods.push_back(v[2]);
    }
    // Running out of lines also ends the table without a complaint here; ParseEigenFile looks at
    // the line reader's error afterwards.
    return periods;
}

// Only one column is kept, but each cell of the rows read is checked, so damage in another mode's
// column refuses the file too.
std::optional<std::vector<double>> ReadModeShapeColumn(ResultLines& lines, int mode, size_t maxRows, std::string& error)
{
    static constexpr std::string_view kDofLabel = "자유도";
    std::vector<double> column;
    size_t columns = 0, rows = 0;
    bool header = true;
    auto refuse = [&](const std::string& problem) {
        error = lines.Where(problem);
        return std::nullopt;
    };
    while (lines.Next()) {
        if (Contains(lines.Line(), "END")) {
            // A mode outside 1 to the column count gives an empty column and not an error: asking
            // for mode 7 of 5 is no fault of the file, and the caller shows its own message for
            // it.
            if (mode < 1 || static_cast<size_t>(mode) > columns) column.clear();
            return column;
        }
        formats::Row row(lines, lines.Line());
        if (header) { // the column numbers 1, 2, ...
            header = false;
            // The header fixes the width for the whole matrix: with 3 column numbers, each later
            // row must have 4 words, the label and 3 values.
            columns = row.Size();
            for (size_t k = 0; k < columns; ++k) {
                int number = 0;
                if (row.Int(k, "column number", number) && number != static_cast<int>(k) + 1)
                    row.Fail("column number " + std::to_string(number) + " where " + std::to_string(k + 1) +
                             " comes next");
            }
            if (!row.Ok()) {
                error = row.Problem();
                return std::nullopt;
            }
            continue;
        }
        ++rows;
        const std::string_view label = row.Size() > 0 ? row.Word(0) : std::string_view();
        int equation = 0;
        // The label must be the row's own number followed by the suffix: the twelfth row has to
        // start with "12자유도". The length test comes first because the substr calls after it
        // subtract the suffix length, which would wrap around for a shorter label.
        if (row.Expect(columns + 1, "a mode-shape row holds its label and " + std::to_string(columns) + " values") &&
            (label.size() <= kDofLabel.size() || label.substr(label.size() - kDofLabel.size()) != kDofLabel ||
             !Parse(label.substr(0, label.size() - kDofLabel.size()), equation) || equation != static_cast<int>(rows)))
            row.Fail("a mode-shape row is labelled \"" + std::string(label.substr(0, 40)) + "\" where \"" +
                     std::to_string(rows) + "자유도\" comes next");
        // The loop stops at the first problem, so a row that failed the label or width check adds
        // no value.
        for (size_t k = 1; k <= columns && row.Ok(); ++k) {
            double v = 0;
            if (row.Number(k, "mode " + std::to_string(k), v) && static_cast<int>(k) == mode) column.push_back(v);
        }
        if (!row.Ok()) {
            error = row.Problem();
            return std::nullopt;
        }
        // With maxRows 300, reading stops after row 301, and a column of 301 values shows the
        // caller that it is too long. This also limits how much a huge file can make the reader
        // store.
        if (rows > maxRows) return column; // too long: the caller says so
    }
    // Next gives false both at the end of the file and on a reading problem. The reader's own
    // error is more exact, so it goes before the message about the missing END.
    if (!lines.Error().empty()) {
        error = lines.Error();
        return std::nullopt;
    }
    return refuse("the mode-shape matrix ends without its END line");
}

std::optional<EigenResults> ParseEigenFile(ResultLines& lines, int mode, size_t maxRows, std::string& error)
{
    EigenResults r;
    while (lines.Next()) {
        const std::string& line = lines.Line();
        // This test comes before the keyword tests, so a ruled line is passed over even when it
        // also holds one of the keywords.
        if (Contains(line, "--")) continue;
        if (Contains(line, "angular")) {
            // Drops the line under the heading. ReadPeriods fetches its first row itself, so
            // exactly one line may be taken here.
            lines.Next();
            r.periods = ReadPeriods(lines, error);
            if (!r.periods) return std::nullopt;
        } else if (Contains(line, "Mode Shape Matrix")) {
            r.hasMatrix = true;
            lines.Next();
            std::optional<std::vector<double>> column = ReadModeShapeColumn(lines, mode, maxRows, error);
            if (!column) return std::nullopt;
            r.column = std::move(*column);
            // Nothing after the matrix is read, so periods are found only when their table stands
            // before it.
            break;
        }
    }
    // Covers a reading problem met by this loop and one that cut the period table short.
    if (!lines.Error().empty()) {
        error = lines.Error();
        return std::nullopt;
    }
    return r;
}

// The result is the key to the matrix: entry k names the node and degree of freedom that row k + 1
// belongs to. It depends on the current mesh, restraints and constraints, so it must be built from
// the model that the solver was given.
std::vector<std::pair<size_t, Dof>> ModeShapeDofs(const CPradelDoc& doc)
{
    const std::unordered_map<int, size_t> at = NodePositions(doc);
    // One set of marks per node, zero at the start. A slave listed by several constraints collects
    // the flags of all of them.
    std::vector<SixValues<int>> tied(doc.m_model.nodes.size());
    for (const NodeConstraint& c : doc.m_model.constraints)
        for (int slave : c.slaves) {
            const auto found = at.find(slave);
            // A slave number that is not an analysis node has no place in the list and is passed
            // over.
            if (found == at.end()) continue;
            for (Dof d : kAllDofs)
                if (c.flag[d] == 1) tied[found->second][d] = 1;
        }
    std::vector<std::pair<size_t, Dof>> dofs;
    // Nodes outside, degrees of freedom inside: this nesting is the row order. Another order would
    // keep the count right and still give values to the wrong places. A node with UX and UY at
    // code -1 and UY tied adds one entry, its UX.
    for (size_t i = 0; i < doc.m_model.nodes.size(); ++i)
        for (Dof d : kAllDofs)
            if (doc.m_model.nodes[i].code[d] == -1 && tied[i][d] == 0) dofs.emplace_back(i, d);
    return dofs;
}

bool ReadModeShapes(CPradelDoc& doc, const EstViewState& state, int mode, const std::filesystem::path& folder,
                    platform::IMessages& msgs)
{
    formats::RegularFileStream in;
    if (const std::string problem = OpenResult(in, folder, kEigenFile, kNoEigenFile, state); !problem.empty()) {
        msgs.Info(problem);
        return false;
    }
    // Built before parsing because its size is the row limit for the column.
    const std::vector<std::pair<size_t, Dof>> dofs = ModeShapeDofs(doc);
    ResultLines lines(in.Stream(), kEigenFile);
    std::string error;
    const std::optional<EigenResults> r = ParseEigenFile(lines, mode, dofs.size(), error);
    if (!r) {
        msgs.Info(WithDetail(kBadResultFile, error));
        return false;
    }
    // The periods are taken before the shape is checked, so they stay even when the matrix turns
    // out to be missing. Periods of 0.3 and 0.4 give 0.5.
    if (r->periods) {
        double sum = 0;
        for (double t : *r->periods) sum += t * t;
        doc.m_period = std::sqrt(sum);
    }
    if (!r->hasMatrix || r->column.empty()) {
        msgs.Info(kNoModeShape);
        return false;
    }
    // Rows and degrees of freedom are matched by position only, so a single row more or less would
    // shift values. The counts must be equal before any node is written.
    if (r->column.size() != dofs.size()) {
        msgs.Info(WithDetail(kNoModeShape, std::string(kEigenFile) + ": mode " + std::to_string(mode) + " has " +
                                               std::to_string(r->column.size()) + " rows for " +
                                               std::to_string(dofs.size()) + " free degrees of freedom"));
        return false;
    }
    for (size_t k = 0; k < dofs.size(); ++k) doc.m_model.nodes[dofs[k].first].result[dofs[k].second] = r->column[k];
    CopyNodeResultsToModel(doc);
    return true;
}

// Runs after the node results are set. When several nodes share one position, the last in array
// order leaves its values there.
void CopyNodeResultsToModel(CPradelDoc& doc)
{
    for (size_t i = 0; i < doc.m_model.nodes.size(); ++i) {
        const MeshNode n = doc.m_model.nodes[i];
        TransferToModel(doc, n.x, n.y, n.z, Narrow(n.result));
    }
}

// ---- Hand-over of one super element ----

namespace {

// Gives a pointer into doc.m_seMeshes, valid while that list is unchanged, or null when nothing
// matches.
const SuperElementMesh* ChooseMesh(const CPradelDoc& doc, int selected)
{
    int last = 0;
    // Keeps the number from the last entry with a positive id, in array order, not the largest
    // number.
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.id > 0) last = m.superElementId;
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.superElementId == selected && (selected > last || m.id > 0)) return &m;
    return nullptr;
}

// On failure the message has already been shown, so callers only pass the result on or tidy up.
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
    // The same condensation nodes are written twice, renumbered 1 to n. The first pass assigns
    // substructure 1 in the outer model; the second lies inside the definition of that
    // substructure and assigns super element 1 to the same nodes.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            t << "[ DEFINE SUBSTRUCTURE ]\n\n"
              << "[ NEW SUBSTRUCTURE ]\n"
              << "1\n";
        t << "[ NODE COORDINATES ]\n"
          << "//ID\tX\tY\tZ\tNCOPY\tDX\tDY\tDZ\n";
        // c[0] is read only inside the loop, so an empty condensation list does not index past its
        // end.
        for (int k = 0; k < n; ++k)
            solverinput::NodeRow(t, k + 1, c[static_cast<size_t>(k)].x, c[static_cast<size_t>(k)].y,
                                 c[static_cast<size_t>(k)].z, c[0].x, c[0].y, c[0].z);
        t << "[ END OF NODE DATA]\n\n";
        t << (pass == 0 ? "[ ASSIGN SUBSTRUCTURE ]\n" : "[ ASSIGN SUPER ELEMENT ]\n");
        t << "//ID\tJNUM\tN1\tN2\tN3\tN4...\tSUB_ID\tNCOPY\tDX\tDY\tDZ\n";
        // The count is followed by the numbers in order: four nodes give 4, then 1 2 3 4, then the
        // SUB_ID 1 and a row without copies or offsets.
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
    // From here on the mesh keeps its own node ids, and the reference point is the mesh's corner,
    // not the first condensation node.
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
    // Same list and same order as the nodes numbered 1 to n above, so line k here is the mesh node
    // behind local node k. The two sequences must stay in step.
    for (const CondensationNode& k : c) t << k.nodeId << "\n";
    t << "[ END OF CONDENSATION INFO ]\n\n"
      << "[ END OF DEFINE SUPER ELEMENT ]\n";
    return t.Take();
}

bool WriteSuperElementInput(const CPradelDoc& doc, const EstViewState& state, const std::filesystem::path& folder,
                            platform::IMessages& msgs)
{
    // The text is complete before the file is touched, so a missing mesh leaves an existing input
    // file as it is.
    const std::optional<std::string> text = EncodeSuperElementInput(doc, state.m_nSelectedItem);
    if (!text) {
        msgs.Info(
            WithDetail(kCannotWriteHandOver, "no mesh of super element " + std::to_string(state.m_nSelectedItem)));
        return false;
    }
    return SaveOrReport(folder / kSuperElementInputFile, *text, msgs);
}

// Goes from the picked panel to its storey by the height of its top, from the storey to the wall
// placement and its substructure, and there to the super-element placement that covers both ends
// of the panel.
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
    // The search starts at 1 because entry 0 is not the top of a storey, which leaves 0 free to
    // mean "not found". With levels 0, 3, 6, a panel top at 6 gives storey 2. The comparison is
    // exact, so the top must lie on the level itself.
    for (size_t k = 1; k < levels.size(); ++k)
        if (levels[k] == top->z) {
            story = static_cast<int>(k);
            break;
        }
    // The second test guards the index below: storey 2 reads wallPlacements[1], so there must be
    // at least two placements.
    if (story == 0 || static_cast<size_t>(story) > doc.m_model.wallPlacements.size()) return std::nullopt;
    const int subId = doc.m_model.wallPlacements[static_cast<size_t>(story - 1)].subId;
    for (const WallSubstructure& s : doc.m_wallSubstructures) {
        if (s.id != subId) continue;
        for (size_t j = 0; j < s.placements.size(); ++j) {
            const SuperElementPlacement& p = s.placements[j];
            if (p.superElementId != state.m_nSelectedItem) continue;
            // Only x and y are compared, not the height. Both ends must be found, because a
            // neighbouring placement that meets the panel at one end would match just one of them.
            bool atB = false, atT = false;
            for (const CondensationNode& n : p.nodes) {
                atB = atB || (n.x == b->x && n.y == b->y);
                atT = atT || (n.x == top->x && n.y == top->y);
            }
            if (atB && atT) return StressBlockKey{story, static_cast<int>(j) + 1};
        }
        // The substructure with this id has been searched in full; later entries of the list are
        // not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> WriteSuperElementResults(ResultLines& lines, int placement, int superElementAt,
                                                    size_t shells, std::string& error)
{
    // The whole placement is read before the wanted block is looked for, so damage behind that
    // block refuses it as well.
    const auto body = formats::ReadPlacementBody(lines, error);
    if (!body) return std::nullopt;
    for (const formats::SuperElementStresses& block : *body) {
        if (block.number != superElementAt) continue;
        // A differing shell count means that the stresses do not fit the mesh written to the input
        // file, so they must not be paired.
        if (block.shells.size() != shells) {
            error =
                lines.Where("placement " + std::to_string(placement) + ", super-element placement " +
                            std::to_string(superElementAt) + " has stresses of " + std::to_string(block.shells.size()) +
                            " shells for the " + std::to_string(shells) + " shells of its super element");
            return std::nullopt;
        }
        solverinput::Text t;
        // Both numbers are 1 whatever the placement was in the stress file, because the input from
        // EncodeSuperElementInput holds a single substructure with a single super element, each
        // numbered 1.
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
        // With an error code, remove does not throw, and a file that is not there is no error. The
        // outcome is ignored because the message shown is about the original problem.
        std::error_code ec;
        std::filesystem::remove(out, ec); // no results of an earlier hand-over stay beside the new input
        msgs.Info(text);
        return false;
    };
    // Looked up first but judged only after the file is open, so a missing or outdated stress file
    // is reported before a wall that cannot be located.
    const std::optional<StressBlockKey> key = LocateStressBlock(doc, state);
    formats::RegularFileStream in;
    if (const std::string problem = OpenResult(in, folder, kStressFile, kNoStressFile, state); !problem.empty())
        return refuse(problem);
    const SuperElementMesh* mesh = ChooseMesh(doc, state.m_nSelectedItem);
    if (!key || !mesh)
        return refuse(WithDetail(kNoStressBlock, "wall " + std::to_string(state.m_nPickedName) + ", super element " +
                                                     std::to_string(state.m_nSelectedItem)));
    ResultLines lines(in.Stream(), kStressFile);
    std::string problem;
    // An empty result means either the end of the file or a problem; the text in problem tells
    // them apart after the loop.
    while (const std::optional<int> id = formats::ReadPlacementHead(lines, problem)) {
        if (*id != key->placement) {
            // The body has to be read even when it is not wanted, since the next placement head
            // comes after it. Damage in an earlier placement therefore refuses the file.
            if (!formats::ReadPlacementBody(lines, problem)) return refuse(WithDetail(kBadResultFile, problem));
            continue;
        }
        std::string error;
        const std::optional<std::string> text =
            WriteSuperElementResults(lines, key->placement, key->superElementAt, mesh->shells.size(), error);
        if (!text) return refuse(WithDetail(kNoStressBlock, error));
        if (SaveOrReport(out, *text, msgs)) return true;
        // SaveOrReport has already shown its message, so the old file is removed here directly;
        // going through refuse would show a second one.
        std::error_code ec;
        std::filesystem::remove(out, ec);
        return false;
    }
    if (!problem.empty()) return refuse(WithDetail(kBadResultFile, problem));
    return refuse(
        WithDetail(kNoStressBlock, std::string(kStressFile) + ": no placement " + std::to_string(key->placement)));
}

} // namespace results

// Section readers of the 4-node element sections: shells, base shear walls, Q4 elements and shells with
// openings, each with its shifted copies.
#include "formats/Copies.h"
#include "kelo/core/InputReader.h"
#include "kelo/engine/Analysis.h"

#include <cmath>
#include <functional>

namespace {

// ID N1 N2 N3 N4 MAT THK NCOPY DX DY DZ, shared by every 4-node element section.
struct QuadRecord {
    int id = 0;
    // 1-based node IDs in order around the element: nodes 0-1 and 1-2 are adjacent sides, which
    // the opening check relies on for the two side lengths.
    std::array<int, 4> nodes{};
    int material = 0;
    double thickness = 0.0;
    // Elements made in addition to the record's own, so 0 still yields one element.
    int ncopy = 0;
    double dx = 0.0, dy = 0.0, dz = 0.0;
};

// `existing`: elements of the record's kind read before.
QuadRecord ReadQuadRecord(CInputReader& in, CFieldCursor& f, const CAnalysis& model, size_t existing)
{
    static const char* const names[4] = {"N1", "N2", "N3", "N4"};
    QuadRecord r;
    // The cursor hands out fields in sequence, so the order of these reads is the record's layout
    // and must not be rearranged.
    r.id = f.Int("ID");
    for (int c = 0; c < 4; ++c) r.nodes[static_cast<size_t>(c)] = in.CheckId(IdKind::Node, f.Int(names[c]));
    r.material = in.CheckId(IdKind::Material, f.Int("MAT"));
    r.thickness = f.Double("THK");
    r.ncopy = f.Count("NCOPY");
    r.dx = f.Double("DX");
    r.dy = f.Double("DY");
    r.dz = f.Double("DZ");
    // Written as a negated comparison so that NaN fails too; `thickness <= 0.0` would let it
    // through. The Poisson test below is negated for the same reason.
    if (!(r.thickness > 0.0)) in.Fail("thickness " + std::to_string(r.thickness) + " is not positive");
    const double nu = model.materials[static_cast<size_t>(r.material - 1)].poisson;
    if (!(nu < 1.0))
        in.Fail("material " + std::to_string(r.material) + ": Poisson's ratio " + std::to_string(nu) +
                " is not below 1, as a shell needs");
    formats::CheckElementCopies(in, r.id, r.ncopy, existing);
    return r;
}

// Appends the element of the record and its shifted copies. make(id, corner ids) appends one element;
// noun names the element kind in messages. Every element's corners are checked before it is made.
void AppendWithCopies(CAnalysis& model, CInputReader& in, const QuadRecord& r, const char* noun,
                      const std::function<void(int, const std::array<int, 4>&)>& make)
{
    // The corners are looked up in model.nodes when an element is about to be made, so the nodes
    // of a copy must already be in the model by then.
    auto checked = [&](int id, const std::array<int, 4>& ids) {
        const auto c = quadshell::CopyCorners(model.nodes, ids[0], ids[1], ids[2], ids[3], noun);
        const std::string problem = quadshell::RectangleProblem(c);
        if (!problem.empty()) in.Fail(std::string(noun) + " " + std::to_string(id) + ": " + problem);
        make(id, ids);
    };
    checked(r.id, r.nodes);
    // Copy k takes the ID r.id + k: a record with ID 10 and NCOPY 2 gives elements 10, 11 and 12.
    // Each shift starts from the record's own corners with the factor k, not from the preceding
    // copy.
    for (int k = 1; k <= r.ncopy; ++k) {
        std::array<int, 4> ids{};
        for (size_t c = 0; c < 4; ++c) {
            const CNode src = model.nodes[static_cast<size_t>(r.nodes[c] - 1)];
            double x = src.x, y = src.y, z = src.z;
            formats::ShiftPoint(in, k, r.dx, r.dy, r.dz, x, y, z);
            // The result is used like an ID read from the file: 1-based, and valid as a corner in
            // `checked`.
            ids[c] = model.FindOrAppendNode(x, y, z);
        }
        checked(r.id + k, ids);
    }
}

} // namespace

namespace {
// Plain shells (baseFlag 0) and base shear walls (baseFlag 1) go into the same model.shells, so
// the count of existing elements given to ReadQuadRecord covers both kinds, whichever section was
// read first.
void ReadShells(CAnalysis& model, CInputReader& in, int baseFlag)
{
    while (auto f = in.NextDataLine()) {
        const QuadRecord r = ReadQuadRecord(in, *f, model, model.shells.size());
        // Asked for the whole record before the first element is appended. Adding 1.0 rather than
        // 1 makes the sum a double, so the largest int NCOPY cannot overflow.
        model.CheckElementMemory<CShell>(r.ncopy + 1.0);
        const CMaterial& mat = model.materials[static_cast<size_t>(r.material - 1)];
        AppendWithCopies(model, in, r, CShell::kLabel, [&](int id, const std::array<int, 4>& n) {
            model.shells.emplace_back();
            model.shells.back().Init(model.analysisType, id, n[0], n[1], n[2], n[3], model.nodes, mat, r.thickness,
                                     baseFlag);
        });
    }
}

// Both opening sections append to model.cutOffShells, so the entry total is first rebuilt from the
// shells already there and then carried from record to record.
void ReadCutOffShells(CAnalysis& model, CInputReader& in, int baseFlag)
{
    long long entries = 0; // opening entries held so far
    for (const CCutOffShell& c : model.cutOffShells) entries += static_cast<long long>(c.xOffsets.size());
    while (auto f = in.NextRecord()) {
        const QuadRecord r = ReadQuadRecord(in, *f, model, model.cutOffShells.size());
        const int nOpen = f->Count("NOPEN", formats::kMaxOpenings);
        // Done before the openings are read. Every copy is given the full opening list: 3 openings
        // with NCOPY 4 make five shells with 3 openings each.
        formats::AddOpeningEntries(in, entries, r.ncopy, nOpen);
        std::vector<double> xOff, xLen, yOff, yLen;
        // The file interleaves the values opening by opening, so NOPEN 2 takes eight fields. Index
        // i in the four vectors describes one opening, and they must stay equally long.
        for (int i = 0; i < nOpen; ++i) {
            xOff.push_back(f->Double("XOFF"));
            xLen.push_back(f->Double("XLEN"));
            yOff.push_back(f->Double("YOFF"));
            yLen.push_back(f->Double("YLEN"));
        }
        f->DiscardRestOfLine();
        model.CheckElementMemory<CCutOffShell>(r.ncopy + 1.0);
        const CMaterial& mat = model.materials[static_cast<size_t>(r.material - 1)];
        const char* noun = CCutOffShell::kLabel;
        AppendWithCopies(model, in, r, noun, [&](int id, const std::array<int, 4>& n) {
            // AppendWithCopies has already accepted these corners as a rectangle, so two adjacent
            // sides give its full size: corners (0,0,0), (4,0,0), (4,3,0), (0,3,0) pass 4 and 3.
            // The test is repeated for each copy, whose corners are nodes of its own.
            const auto c = quadshell::CopyCorners(model.nodes, n[0], n[1], n[2], n[3], noun);
            const std::string problem = quadshell::OpeningProblem(
                quadshell::Distance(c[0], c[1]), quadshell::Distance(c[1], c[2]), xOff, xLen, yOff, yLen);
            if (!problem.empty()) in.Fail(std::string(noun) + " " + std::to_string(id) + ": " + problem);
            model.cutOffShells.emplace_back();
            model.cutOffShells.back().Init(model.analysisType, id, n[0], n[1], n[2], n[3], model.nodes, mat,
                                           r.thickness, xOff, xLen, yOff, yLen, nOpen, baseFlag);
        });
    }
}
} // namespace

void CAnalysis::ReadShellData() { ReadShells(*this, *reader, 0); }
void CAnalysis::ReadBaseShearWall() { ReadShells(*this, *reader, 1); }
void CAnalysis::ReadCutOffShellData() { ReadCutOffShells(*this, *reader, 0); }
void CAnalysis::ReadBaseCutoffShearWall() { ReadCutOffShells(*this, *reader, 1); }

// Q4 elements have a list and a count of their own and no base flag, but share the record checks,
// including the Poisson's ratio limit.
void CAnalysis::ReadQ4EleData()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const QuadRecord r = ReadQuadRecord(in, *f, *this, q4Elements.size());
        CheckElementMemory<CQ4Element>(r.ncopy + 1.0);
        const CMaterial& mat = materials[static_cast<size_t>(r.material - 1)];
        AppendWithCopies(*this, in, r, CQ4Element::kLabel, [&](int id, const std::array<int, 4>& n) {
            q4Elements.emplace_back();
            q4Elements.back().Init(analysisType, id, n[0], n[1], n[2], n[3], nodes, mat, r.thickness);
        });
    }
}

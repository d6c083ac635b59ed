// Content of the definition blocks "DEFINE SUBSTRUCTURE" and "DEFINE SUPER ELEMENT": the block readers
// of the analysis and the sub-section readers of one open definition, all through the validating
// reading layer (every error names the file, the line and the block / sub-section).
#include "formats/Copies.h"
#include "kelo/core/InputReader.h"
#include "kelo/elements/SubStructure.h"
#include "kelo/elements/VirtualRigidBeam.h"
#include "kelo/engine/Analysis.h"
#include "kelo/engine/MemberReaders.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// Fills substructure and super element definitions from their input sub-sections, then checks and
// numbers them. A builder opens each definition, ties it to the analysis's type, materials and
// sections, passes each keyword to one dispatcher, and finishes it. Node and material ids are
// 1-based positions in their lists, so a record can refer only to what is already there. Copies of
// elements and placements may append nodes, so the table of codes is brought to the length of the
// node list again before it is used. Errors go through in.Fail, which the code relies on not to
// return.
void CheckRoom(CInputReader& in, size_t have, size_t adding, const char* noun)
{
    if (have + adding > static_cast<size_t>(kMaxRecordCount))
        in.Fail("more than " + std::to_string(kMaxRecordCount) + " " + noun + " in one definition");
}

// The callers pass the original node and the copy number k, so a copy is placed from the original
// and not from the copy before it.
void Shifted(CInputReader& in, const CNode& base, int k, double dx, double dy, double dz, double& x, double& y,
             double& z)
{
    x = base.x;
    y = base.y;
    z = base.z;
    formats::ShiftPoint(in, k, dx, dy, dz, x, y, z);
}

using formats::CheckCopyIds;

// ID X Y Z NCOPY DX DY DZ: the node and its copies ID + k, appended without any search. The code table
// is made anew at the end of the sub-section.
void ReadNodes(CInputReader& in, CDefinition& d)
{
    if (d.condensationRead) in.Fail("NODE COORDINATES after CONDENSATION: the boundary codes would be lost");
    while (auto f = in.NextDataLine()) {
        const int id = f->Int("ID");
        // Copies take up ids too: node 1 with NCOPY 3 fills ids 1 to 4, and the next line must
        // then carry 5. This keeps id - 1 equal to the index in d.nodes, which the other readers
        // use without a search.
        in.CheckSequence(id, static_cast<int>(d.nodes.size()) + 1, "node");
        const double x = f->Double("X"), y = f->Double("Y"), z = f->Double("Z");
        const int ncopy = f->Count("NCOPY");
        const double dx = f->Double("DX"), dy = f->Double("DY"), dz = f->Double("DZ");
        // The whole line is checked before its first node is stored. The count is widened before 1
        // is added, so the largest int cannot overflow.
        CheckRoom(in, d.nodes.size(), static_cast<size_t>(ncopy) + 1, "nodes");
        const CNode base(id, x, y, z);
        d.nodes.push_back(base);
        for (int k = 1; k <= ncopy; ++k) {
            double cx, cy, cz;
            Shifted(in, base, k, dx, dy, dz, cx, cy, cz);
            d.nodes.emplace_back(id + k, cx, cy, cz);
        }
    }
    // assign replaces all rows, including boundary codes, which is why the sub-section is refused
    // after CONDENSATION. The resize used elsewhere keeps the rows already there.
    d.dofTable.assign(d.nodes.size(), CDefinition::CodeRow{});
}

void ReadMasses(CInputReader& in, CDefinition& d)
{
    static const char* const names[6] = {"MX", "MY", "MZ", "MRX", "MRY", "MRZ"};
    while (auto f = in.NextDataLine()) {
        // The nodes must have been read by now, since the range is the present length of the list.
        // Each line adds its own record, so a node listed twice has two.
        const int node = in.CheckIdInRange(f->Int("ID"), static_cast<int>(d.nodes.size()), "node");
        double v[6];
        for (int k = 0; k < 6; ++k) v[k] = f->Double(names[k]);
        CheckRoom(in, d.masses.size(), 1, "masses");
        d.masses.emplace_back();
        d.masses.back().Set(node, v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

// ID N1 N2 N3 N4 MAT THK NCOPY DX DY DZ, shells or Q4 elements, with shifted copies whose corners are
// found among the definition's nodes or appended to them. make(id, corners) appends one element.
template <class Make>
void ReadQuads(CInputReader& in, CDefinition& d, const char* noun, size_t existing, Make make)
{
    // existing is the caller's element count on entry and is carried on here, because the template
    // appends only through make and does not see the list itself.
    static const char* const names[4] = {"N1", "N2", "N3", "N4"};
    while (auto f = in.NextDataLine()) {
        const int id = f->Int("ID");
        std::array<int, 4> corners{};
        for (int c = 0; c < 4; ++c)
            corners[static_cast<size_t>(c)] =
                in.CheckIdInRange(f->Int(names[c]), static_cast<int>(d.nodes.size()), "node");
        const int mat = in.CheckIdInRange(f->Int("MAT"), static_cast<int>(d.materials->size()), "material");
        const double thk = f->Double("THK");
        const int ncopy = f->Count("NCOPY");
        const double dx = f->Double("DX"), dy = f->Double("DY"), dz = f->Double("DZ");
        // Written as a negated comparison so that a NaN is refused as well; a plain test for thk
        // <= 0 would let it through. The test on Poisson's ratio below has the same form.
        if (!(thk > 0.0)) in.Fail("thickness " + std::to_string(thk) + " is not positive");
        const CMaterial& material = (*d.materials)[static_cast<size_t>(mat - 1)];
        if (!(material.poisson < 1.0))
            in.Fail("material " + std::to_string(mat) + ": Poisson's ratio " + std::to_string(material.poisson) +
                    " is not below 1, as a shell needs");
        CheckCopyIds(in, id, ncopy);
        CheckRoom(in, existing, static_cast<size_t>(ncopy) + 1, noun);
        // The original counts along with its copies: from 10 elements, a line with NCOPY 4 leads
        // to 15.
        existing += static_cast<size_t>(ncopy) + 1;
        // The original and each copy pass the same test of shape before make stores them, so an
        // element whose corners form no acceptable rectangle is reported under its own id.
        auto append = [&](int eid, const std::array<int, 4>& n) {
            const auto c = quadshell::CopyCorners(d.nodes, n[0], n[1], n[2], n[3], noun);
            const std::string problem = quadshell::RectangleProblem(c);
            if (!problem.empty()) in.Fail(std::string(noun) + " " + std::to_string(eid) + ": " + problem);
            make(eid, n, material, thk);
        };
        append(id, corners);
        // corners keeps the original's node ids. They are indices, so they stay good when d.nodes
        // grows and moves its storage during the loop.
        for (int k = 1; k <= ncopy; ++k) {
            std::array<int, 4> n{};
            for (size_t c = 0; c < 4; ++c) {
                const CNode src = d.nodes[static_cast<size_t>(corners[c] - 1)];
                double x, y, z;
                Shifted(in, src, k, dx, dy, dz, x, y, z);
                // Room is asked for first because the next call appends a node when it finds none
                // at the point.
                CheckRoom(in, d.nodes.size(), 1, "nodes");
                n[c] = d.FindOrAppendNode(x, y, z);
            }
            append(id + k, n);
        }
    }
}

// One node id per line; the k-th line's node carries the boundary numbers 6k-5 .. 6k.
void ReadCondensation(CInputReader& in, CDefinition& d)
{
    if (d.condensationRead)
        in.Fail("a second CONDENSATION sub-section in " + std::string(d.Kind()) + " " + std::to_string(d.id));
    // Copies may have appended nodes since the table was made; without this their rows would lie
    // past its end.
    d.dofTable.resize(d.nodes.size(), CDefinition::CodeRow{});
    int k = 0;
    while (auto f = in.NextDataLine()) {
        const int n = in.CheckIdInRange(f->Int("node id"), static_cast<int>(d.nodes.size()), "node");
        CDefinition::CodeRow& row = d.dofTable[static_cast<size_t>(n - 1)];
        // Codes given here are negative, so a negative first entry means that an earlier line has
        // already numbered this node.
        if (row[0] < 0) in.Fail("node " + std::to_string(n) + " is listed twice");
        ++k;
        // The minus sign marks a boundary equation and the size gives its number: the first node
        // listed gets -1 to -6, the second -7 to -12. The order of the lines thus sets the order
        // of the boundary equations.
        for (int j = 0; j < 6; ++j) row[static_cast<size_t>(j)] = -(6 * (k - 1) + j + 1);
    }
    // Two nodes give 12 boundary equations. An empty sub-section gives none but still counts as
    // read, so a second one is refused.
    d.nb = 6 * k;
    d.condensationRead = true;
}

// ID JNUM N1 .. NJNUM SUPER-ELEMENT-ID NCOPY DX DY DZ (free format), with shifted copies whose nodes are
// found among the substructure's nodes or appended to them. The placed super element may be defined
// later in the file: its existence and boundary size are checked when the whole input is read.
void ReadAssignSuperElement(CInputReader& in, CSubStr& s, const std::vector<CSupEle>* supEleTable)
{
    // Starts from the placements already stored, so a further sub-section of the same definition
    // goes on with the count and does not begin again at zero.
    long long entries = 0;
    for (const CSupAssInfo& p : s.supAssInfos) entries += p.nodeCount;
    while (auto r = in.NextRecord()) {
        const int id = r->Int("ID");
        const int jnum = r->Count("JNUM");
        CSupAssInfo base(id, jnum);
        // jnum sets how many ids are read, and the super element's number is taken straight after
        // them, so a wrong JNUM shifts every later field of the record.
        for (int k = 0; k < jnum; ++k)
            base.nodeIds[static_cast<size_t>(k)] =
                in.CheckIdInRange(r->Int("node id"), static_cast<int>(s.nodes.size()), "node");
        base.supEleId = r->Int("super element id");
        const int ncopy = r->Count("NCOPY");
        const double dx = r->Double("DX"), dy = r->Double("DY"), dz = r->Double("DZ");
        r->DiscardRestOfLine();
        CheckCopyIds(in, id, ncopy);
        formats::AddPlacementEntries(in, entries, ncopy, jnum);
        if (supEleTable) {
            const int supId = base.supEleId;
            // The check runs after this function has returned, so the numbers are captured by
            // value. The table is captured as a pointer to the vector itself, which stays good
            // while the vector grows. Copies share jnum and supId, so one check serves the whole
            // line.
            in.CheckLater([supEleTable, id, jnum, supId] {
                return kelo::PlacementProblem("placement", id, jnum, supId, *supEleTable);
            });
        }
        // Stored before its copies, so the list follows the ids; the loop goes on reading the
        // local base, which growth of the list does not touch.
        s.supAssInfos.push_back(base);
        for (int k = 1; k <= ncopy; ++k) {
            CSupAssInfo copy(id + k, jnum);
            copy.supEleId = base.supEleId;
            // Node j of the copy is the shifted node j of the original, so the order of the nodes
            // in the placement is kept.
            for (int j = 0; j < jnum; ++j) {
                const CNode src = s.nodes[static_cast<size_t>(base.nodeIds[static_cast<size_t>(j)] - 1)];
                double x, y, z;
                Shifted(in, src, k, dx, dy, dz, x, y, z);
                CheckRoom(in, s.nodes.size(), 1, "nodes");
                copy.nodeIds[static_cast<size_t>(j)] = s.FindOrAppendNode(x, y, z);
            }
            s.supAssInfos.push_back(std::move(copy));
        }
    }
}

// Definitions of one block kind: appended with their ids (which must run 1, 2, 3 ... in file order),
// filled by the sub-section readers, checked and numbered when finished.
template <class Definition>
class CDefinitionBuilder final : public IDefinitionBuilder {
public:
    // Only references are held, so the analysis, the reader and the list must outlive the builder.
    CDefinitionBuilder(CAnalysis& model, CInputReader& in, std::vector<Definition>& definitions)
        : model_(model), in_(in), definitions_(definitions)
    {
    }
    void Open(int id) override
    {
        // The id must be one more than the number of definitions held, so definition id sits at
        // index id - 1. A temporary definition supplies the name of the kind for the message.
        in_.CheckSequence(id, static_cast<int>(definitions_.size()) + 1, Definition().Kind());
        if (definitions_.size() >= static_cast<size_t>(kMaxRecordCount))
            in_.Fail("more than " + std::to_string(kMaxRecordCount) + " definitions");
        Definition& d = definitions_.emplace_back(id);
        // These must be set before any sub-section is read, because the readers look up materials
        // and sections through them. They point to the analysis's own lists, so records added
        // there later are seen too.
        d.analysisType = model_.analysisType;
        d.materials = &model_.materials;
        d.sections = &model_.sections;
    }
    void ReadSubsection(CInputReader& reader, const std::string& keyword) override
    {
        // The open definition is taken afresh as the last of the list, since a reference kept from
        // Open would dangle once the list grew. For super elements the table passed is this same
        // list, but only substructures use it.
        kelo::ReadDefinitionSubsection(reader, definitions_.back(), keyword, &model_.supEles);
    }
    void Finish() override { kelo::FinishDefinition(in_, definitions_.back()); }

private:
    CAnalysis& model_;
    CInputReader& in_;
    std::vector<Definition>& definitions_;
};

} // namespace

namespace kelo {

// Sends one sub-section to its reader by exact keyword. A keyword that is unknown, or that does
// not apply to this kind of definition, has its section skipped without an error, so reading goes
// on at the next one.
void ReadDefinitionSubsection(CInputReader& in, CDefinition& d, const std::string& keyword,
                              std::vector<CSupEle>* supEleTable)
{
    if (keyword == "NODE COORDINATES") {
        ReadNodes(in, d);
    } else if (keyword == "MEMBER DATA") {
        while (auto f = in.NextDataLine())
            ReadMemberLine(in, *f, d.analysisType, d.nodes, *d.materials, *d.sections, d.members);
    } else if (keyword == "SPRING MEMBER") {
        while (auto f = in.NextDataLine()) ReadSpringMemberLine(in, *f, d.nodes, d.springMembers);
    } else if (keyword == "MASS DATA") {
        ReadMasses(in, d);
    } else if (keyword == "SHELL DATA") {
        // The element is built in place at the end of the list and then initialised, after
        // ReadQuads has checked its corners, material and thickness.
        ReadQuads(in, d, CShell::kLabel, d.shells.size(),
                  [&d](int id, const std::array<int, 4>& n, const CMaterial& m, double thk) {
                      d.shells.emplace_back();
                      d.shells.back().Init(d.analysisType, id, n[0], n[1], n[2], n[3], d.nodes, m, thk, 0);
                  });
    } else if (keyword == "Q4ELE DATA") {
        // Only a super element has a list of Q4 elements; for a substructure the cast gives null.
        auto* e = dynamic_cast<CSupEle*>(&d);
        if (!e) {
            in.SkipSection();
            return;
        }
        ReadQuads(in, d, CQ4Element::kLabel, e->q4Elements.size(),
                  [e](int id, const std::array<int, 4>& n, const CMaterial& m, double thk) {
                      e->q4Elements.emplace_back();
                      e->q4Elements.back().Init(e->analysisType, id, n[0], n[1], n[2], n[3], e->nodes, m, thk);
                  });
    } else if (keyword == "CONDENSATION") {
        ReadCondensation(in, d);
    } else if (keyword == "ASSIGN SUPER ELEMENT") {
        // The reverse case: placements belong to substructures, and a super element skips them.
        auto* s = dynamic_cast<CSubStr*>(&d);
        if (!s) {
            in.SkipSection();
            return;
        }
        ReadAssignSuperElement(in, *s, supEleTable);
    } else if (keyword == "VIRTUAL RIGID BEAM") {
        // Taken before reading, because the reader has moved on by the time the chords exist.
        const int line = in.LineNumber();
        ReadVirtualRigidBeams(in, d.analysisType, d.nodes, *d.materials, *d.sections, d.rigidBeams, d.segmentMembers,
                              d.chordMembers);
        d.rigidBeamLines.resize(d.chordMembers.size(), line);
    } else {
        in.SkipSection();
    }
}

// Runs when the definition is complete, because CONDENSATION may come after the rigid beams and
// their ends cannot be judged earlier.
void FinishDefinition(CInputReader& in, CDefinition& d)
{
    // Gives nodes appended by copies an empty row, so the lookups below stay inside the table.
    // Rows already numbered are kept.
    d.dofTable.resize(d.nodes.size(), CDefinition::CodeRow{});
    for (size_t b = 0; b < d.chordMembers.size(); ++b) {
        const CMember& chord = d.chordMembers[b];
        for (int n : {chord.n1, chord.n2}) {
            // A negative code marks a boundary node. With no CONDENSATION at all no code is
            // negative, so the first chord fails.
            if (d.dofTable[static_cast<size_t>(n - 1)][0] < 0) continue;
            in.FailAtLine(b < d.rigidBeamLines.size() ? d.rigidBeamLines[b] : in.LineNumber(),
                          std::string(d.Kind()) + " " + std::to_string(d.id) + ": virtual rigid beam " +
                              std::to_string(b + 1) + " ends at node " + std::to_string(n) +
                              ", which is not a boundary node (CONDENSATION)");
        }
    }
    // Comes last, when no more nodes or boundary codes can be added by the sub-sections.
    d.NumberDof();
}

} // namespace kelo

// ---------------------------------------------------------------- block readers of the analysis

void CAnalysis::ReadDefineSubstructure()
{
    // The builder lives only for this call, while the definitions it opens stay in subStrs.
    CDefinitionBuilder<CSubStr> builder(*this, *reader, subStrs);
    ReadDefinitionBlock(*reader, SubstructureBlockGrammar(), builder);
}

void CAnalysis::ReadDefineSuperElement()
{
    // supEles is both the list filled here and the table in which placements of substructures are
    // looked up later.
    CDefinitionBuilder<CSupEle> builder(*this, *reader, supEles);
    ReadDefinitionBlock(*reader, SuperElementBlockGrammar(), builder);
}

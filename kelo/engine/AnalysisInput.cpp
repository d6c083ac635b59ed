// Input reading: the top-level loop with its keyword dispatch and the sections that are not elements.
// Every value goes through the validating layer of InputReader.h; any input error raises
// platform::FatalError naming the file, the line, the section and the problem.
#include "formats/Copies.h"
#include "kelo/core/InputReader.h"
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/PointSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace {

// The dynamic analyses hold at most this many time functions.

using SectionReader = void (CAnalysis::*)();
// Pairs a header text with the member function that reads its section. The text serves twice:
// ReadInput searches for it in the header line and passes it to SetSection as the section's name.
struct Keyword {
    const char* text;
    SectionReader reader;
};

// Keywords in the order in which every header line is tested; each one found calls its reader.
const Keyword kKeywords[] = {
    {"CONTROL DATA", &CAnalysis::ReadControlData},
    {"NODE COORDINATES", &CAnalysis::ReadNodeCoordinates},
    {"MATERIAL", &CAnalysis::ReadMaterial},
    {"SECTION", &CAnalysis::ReadSection},
    {"MEMBER DATA", &CAnalysis::ReadMemberData},
    {"RESTRAINT DATA", &CAnalysis::ReadRestraintData},
    {"SPRING DATA", &CAnalysis::ReadSpringData},
    {"SPRING MEMBER", &CAnalysis::ReadSpringMember},
    {"MASS DATA", &CAnalysis::ReadMassData},
    {"NODE LOAD", &CAnalysis::ReadNodeLoad},
    {"MEMBER LOAD", &CAnalysis::ReadMemberLoad},
    {"TIME HISTORY", &CAnalysis::ReadTimeHistory},
    {"TIME FUNCTION", &CAnalysis::ReadTimeFunction},
    {"DYNAMIC NODE", &CAnalysis::ReadDynamicNode},
    {"GROUND ACCEL", &CAnalysis::ReadGroundAccel},
    {"SPECTRUM", &CAnalysis::ReadSpectrum},
    {"SHELL DATA", &CAnalysis::ReadShellData},
    {"Q4ELE DATA", &CAnalysis::ReadQ4EleData},
    {"CUT OFF SHELL-DATA", &CAnalysis::ReadCutOffShellData},
    {"BASE SHEAR WALL", &CAnalysis::ReadBaseShearWall},
    {"BASE CUTOFF SHEAR WALL", &CAnalysis::ReadBaseCutoffShearWall},
    {"MEMBER END RELEASE", &CAnalysis::ReadMemberEndRelease},
    {"CONSTRAINT DATA", &CAnalysis::ReadConstraintData},
    {"ASSIGN SUBSTRUCTURE", &CAnalysis::ReadAssignSubstructure},
    {"DEFINE SUBSTRUCTURE", &CAnalysis::ReadDefineSubstructure},
    {"DEFINE SUPER ELEMENT", &CAnalysis::ReadDefineSuperElement},
};

// Row for a node without restraint data, in the order UX, UY, UZ, RX, RY, RZ. In the input codes,
// -1 is a free retained DOF, 0 a condensed one and 1 a restrained one; NumberEquations later
// overwrites the codes with equation numbers.
constexpr DofRow kFreeRow = {-1, -1, -1, -1, -1, -1};

// Shifted point k of a copy; fails when the shift carries it out of the range of doubles.
void ShiftedPoint(const CInputReader& in, const CNode& base, int k, double dx, double dy, double dz, double& x,
                  double& y, double& z)
{
    // The outputs start as the base point because ShiftPoint works on them in place. Each copy is
    // derived from the base and its number k, not from the copy before it.
    x = base.x;
    y = base.y;
    z = base.z;
    formats::ShiftPoint(in, k, dx, dy, dz, x, y, z);
}

} // namespace

// ---------------------------------------------------------------- top-level loop

std::size_t CAnalysis::RecordCount(IdKind kind) const
{
    // These are live sizes, so an id checked in the middle of the input is measured against the
    // records appended so far. Ids run from 1 to the count, which makes the count the highest
    // valid id.
    switch (kind) {
    case IdKind::Node: return nodes.size();
    case IdKind::Material: return materials.size();
    case IdKind::Section: return sections.size();
    case IdKind::Member: return members.size();
    case IdKind::TimeFunction: return tfuncs.size();
    case IdKind::Substructure: return subStrs.size();
    case IdKind::SuperElement: return supEles.size();
    }
    return 0;
}

// Reads the whole file in one pass: a header line selects a section reader, which consumes its own
// data lines through the shared reader member and then hands back to this loop. Checks that need
// the complete model wait until the loop has ended.
void CAnalysis::ReadInput()
{
    // The callback captures this and asks for the count at the time of each check. Holding the
    // reader as a member lets the section readers reach it and switches FindNodeByCoord to the
    // spatial index.
    reader =
        std::make_unique<CInputReader>(inputFile.get(), inputPath, [this](IdKind kind) { return RecordCount(kind); });
    CInputReader& in = *reader;
    int firstTextLine = 0; // first line that is neither blank nor a comment
    bool sectionSeen = false;
    while (in.ReadLine()) {
        // Comments are dropped before the keyword test, so a keyword inside a comment does not
        // open a section.
        if (CInputReader::IsComment(in.Line())) continue;
        if (firstTextLine == 0 && !CInputReader::IsBlank(in.Line())) firstTextLine = in.LineNumber();
        const std::string header = in.Line(); // readers move on; every keyword is tested on the header
        // The loop does not stop at a match. A header such as "DYNAMIC NODE LOAD" contains both
        // "NODE LOAD" and "DYNAMIC NODE", so both readers run, in table order, the second
        // continuing where the first left the file.
        for (const Keyword& k : kKeywords) {
            if (header.find(k.text) == std::string::npos) continue;
            sectionSeen = true;
            in.SetSection(k.text);
            (this->*k.reader)();
            // Clears the name so that an error raised between sections is not attributed to the
            // one just finished.
            in.SetSection({});
        }
    }

    // Text without a single keyword is refused at its first text line. A file of blank lines and
    // comments leaves firstTextLine at 0 and passes this test.
    if (!sectionSeen && firstTextLine != 0)
        in.FailAtLine(firstTextLine,
                      "no section header (such as \"CONTROL DATA\") in the file: it is not a solver input");

    // Every node has a code row: free unless RESTRAINT DATA named it.
    dofTable.resize(nodes.size(), kFreeRow);

    // Ids that may refer forward (loads, springs, masses, time functions, placements).
    in.CheckDeferredIds();
    // Must follow the loop: placement copies can append nodes long after NODE COORDINATES has been
    // read.
    UpdateCounts();
    // From here on FindNodeByCoord scans the nodes, and a full node table is reported without an
    // input position.
    reader.reset();
}

// ---------------------------------------------------------------- CONTROL DATA, nodes, materials, sections

void CAnalysis::ReadControlData()
{
    CInputReader& in = *reader;
    // Every data line of the section sets the same members, so the last one wins.
    while (auto f = in.NextDataLine(kMaxControlLineLength)) {
        // Code 0 is the static run; numbering and the storage profile treat any other value as
        // dynamic.
        const int type = f->Code("analysis type", {0, 1, 2});
        const int selector = f->Int("time-history selector");
        // Negative selectors are accepted. The symmetric bound also means that changing the sign
        // cannot overflow.
        if (selector < -kMaxRecordCount || selector > kMaxRecordCount)
            in.Fail("time-history selector " + std::to_string(selector) + " is out of range");
        std::string length = f->Word("first unit name", kMaxUnitNameLength);
        std::string force = f->Word("second unit name", kMaxUnitNameLength);
        const int modes = f->Int("number of modes");
        // Zero modes is valid, and a dynamic run with condensed DOFs even requires it:
        // NumberEquations refuses any other value there.
        if (modes < 0) in.Fail("number of modes " + std::to_string(modes) + " is negative");
        if (modes > kMaxRecordCount)
            in.Fail("number of modes " + std::to_string(modes) + " is above " + std::to_string(kMaxRecordCount));
        // The members are assigned after all fields of the line have been read and checked, so
        // they always come from one complete line.
        analysisType = type;
        thistFlag = selector;
        lengthUnit = std::move(length);
        forceUnit = std::move(force);
        nMode = modes;
        controlLine = in.LineNumber();
        // What the selector names is checked by the time-history stage, which reports a bad selector
        // and skips the history while the static results are kept.
    }
}

// Builds the node list so that node id i is stored at nodes[i - 1], the rule on which every later
// lookup by id relies. Coordinates are not compared here, so two nodes may share a point.
void CAnalysis::ReadNodeCoordinates()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const int id = f->Int("ID");
        // The expected id counts generated copies too: after a line with ID 5 and NCOPY 3, nodes 5
        // to 8 exist and the next line must carry ID 9.
        in.CheckSequence(id, static_cast<int>(nodes.size()) + 1, "node");
        const double x = f->Double("X"), y = f->Double("Y"), z = f->Double("Z");
        const int ncopy = f->Count("NCOPY");
        const double dx = f->Double("DX"), dy = f->Double("DY"), dz = f->Double("DZ");
        // Tested before anything is appended and in size_t, so a huge NCOPY neither overflows the
        // sum nor starts filling memory.
        if (nodes.size() + 1 + static_cast<size_t>(ncopy) > static_cast<size_t>(kMaxRecordCount))
            in.Fail("more than " + std::to_string(kMaxRecordCount) + " nodes");
        // A local copy, because appending to nodes may reallocate the vector and would invalidate
        // a reference to the stored base while its copies are made.
        const CNode base(id, x, y, z);
        nodes.push_back(base);
        for (int k = 1; k <= ncopy; ++k) {
            double cx, cy, cz;
            ShiftedPoint(in, base, k, dx, dy, dz, cx, cy, cz);
            nodes.emplace_back(id + k, cx, cy, cz);
        }
    }
}

void CAnalysis::ReadMaterial()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const int id = f->Int("ID");
        // Consecutive ids keep material i at position i - 1, also across several MATERIAL
        // sections, since the list is never cleared here.
        in.CheckSequence(id, static_cast<int>(materials.size()) + 1, "material");
        const std::string name = f->Word("material name", kMaxNameLength);
        const double mass = f->Double("MASS"), weight = f->Double("WEIGHT"), e = f->Double("E");
        const double poisson = f->Double("POISSON"), thermal = f->Double("THERMAL");
        // The isotropic shear modulus is E / (2 (1 + nu)): at -1 it divides by zero and below -1
        // it turns negative.
        if (poisson <= -1.0) in.Fail("Poisson's ratio " + std::to_string(poisson) + " is not above -1");
        materials.emplace_back();
        materials.back().Set(id, name, mass, weight, e, poisson, thermal);
    }
}

void CAnalysis::ReadSection()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const int id = f->Int("ID");
        // Same rule as for nodes and materials: the id must be the next position, counted over all
        // SECTION blocks read so far.
        in.CheckSequence(id, static_cast<int>(sections.size()) + 1, "section");
        const std::string name = f->Word("section name", kMaxNameLength);
        const int type = f->Int("TYPE");
        const double area = f->Double("AREA"), asy = f->Double("ASY"), asz = f->Double("ASZ");
        const double ix = f->Double("IX"), iy = f->Double("IY"), iz = f->Double("IZ");
        sections.emplace_back();
        sections.back().Set(id, name, type, area, asy, asz, ix, iy, iz);
    }
}

// ---------------------------------------------------------------- restraints, springs, masses, loads

void CAnalysis::ReadRestraintData()
{
    CInputReader& in = *reader;
    // Only the last RESTRAINT DATA section counts; nodes appended later get free rows at the end.
    dofTable.assign(nodes.size(), kFreeRow);
    while (auto f = in.NextDataLine()) {
        // Checked at once rather than deferred because the id indexes dofTable a few lines below.
        // The node must therefore be defined before this section.
        const int id = in.CheckId(IdKind::Node, f->Int("ID"));
        static const char* const names[6] = {"UX", "UY", "UZ", "RX", "RY", "RZ"};
        DofRow row{};
        // For example, the codes 1 1 1 0 0 -1 restrain the three translations, condense RX and RY
        // and leave RZ free and retained.
        for (int d = 0; d < 6; ++d) row[static_cast<size_t>(d)] = f->Code(names[d], {1, 0, -1});
        // A repeated node replaces its whole row; codes from two lines are not merged.
        dofTable[static_cast<size_t>(id - 1)] = row;
    }
}

namespace {
// Shared by springs and masses: a node id followed by six values, one per DOF. Record needs a Set
// taking these seven arguments. Lines naming the same node stay separate records.
template <class Record>
void ReadNodeSixValues(CInputReader& in, std::vector<Record>& records, const char* const (&names)[6])
{
    while (auto f = in.NextDataLine()) {
        const int node = f->Int("node ID");
        // Deferred, so the section may stand before the nodes it names; CheckDeferredIds settles
        // it at the end of ReadInput.
        in.CheckIdLater(IdKind::Node, node);
        double v[6];
        for (int d = 0; d < 6; ++d) v[d] = f->Double(names[d]);
        // The limit covers all sections of this kind together, since records still holds those of
        // earlier ones.
        if (records.size() >= static_cast<size_t>(kMaxRecordCount))
            in.Fail("more than " + std::to_string(kMaxRecordCount) + " records");
        records.emplace_back();
        records.back().Set(node, v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

// Reads and bounds the case number for both load readers. Raising nLoadCase is left to the
// callers, which do it once the record is stored.
int ReadLoadCase(CInputReader& in, CFieldCursor& f)
{
    const int ldcase = f.Int("LDCASE");
    // Every case up to the largest is solved and written: the number bounds the run, not only the file.
    if (ldcase < 1 || ldcase > kMaxLoadCase)
        in.Fail("load case " + std::to_string(ldcase) + " is outside 1 .. " + std::to_string(kMaxLoadCase));
    return ldcase;
}
} // namespace

void CAnalysis::ReadSpringData()
{
    static const char* const names[6] = {"SX", "SY", "SZ", "SRX", "SRY", "SRZ"};
    ReadNodeSixValues(*reader, springs, names);
}

// Masses are read in static runs too; the storage profile takes them into account in dynamic runs
// only.
void CAnalysis::ReadMassData()
{
    static const char* const names[6] = {"MX", "MY", "MZ", "MRX", "MRY", "MRZ"};
    ReadNodeSixValues(*reader, masses, names);
}

void CAnalysis::ReadNodeLoad()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const int node = f->Int("ID");
        in.CheckIdLater(IdKind::Node, node);
        const int ldcase = ReadLoadCase(in, *f);
        const double fx = f->Double("FX"), fy = f->Double("FY"), fz = f->Double("FZ");
        const double mx = f->Double("MX"), my = f->Double("MY"), mz = f->Double("MZ");
        if (nodeLoads.size() >= static_cast<size_t>(kMaxRecordCount))
            in.Fail("more than " + std::to_string(kMaxRecordCount) + " records");
        nodeLoads.emplace_back();
        nodeLoads.back().Set(node, ldcase, fx, fy, fz, mx, my, mz);
        // This is the largest case number, not the number of different cases: loads in cases 1 and
        // 4 give 4. UpdateCounts does not recompute it, so each load reader has to keep it
        // current.
        nLoadCase = std::max(nLoadCase, ldcase);
    }
}

void CAnalysis::ReadMemberLoad()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const int member = f->Int("member ID");
        // Deferred, because MEMBER DATA may follow the loads in the file.
        in.CheckIdLater(IdKind::Member, member);
        const int ldcase = ReadLoadCase(in, *f);
        std::array<double, 12> aml{};
        // The labels count from 1, so aml[0] is AML1 and aml[11] is AML12.
        for (int i = 0; i < 12; ++i) aml[static_cast<size_t>(i)] = f->Double("AML" + std::to_string(i + 1));
        if (memberLoads.size() >= static_cast<size_t>(kMaxRecordCount))
            in.Fail("more than " + std::to_string(kMaxRecordCount) + " records");
        memberLoads.emplace_back();
        memberLoads.back().Set(member, ldcase, aml);
        nLoadCase = std::max(nLoadCase, ldcase);
    }
}

// ---------------------------------------------------------------- dynamic sections

void CAnalysis::ReadTimeHistory()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const int nstep = f->Count("NSTEP");
        const double dt = f->Double("DT");
        const int nmode = f->Count("NMODE");
        const double damp = f->Double("DAMP");
        // Ranges are checked by the time-history stage: a static run does not refuse unused data.
        if (thists.empty()) thists.emplace_back();
        // There is a single time-history record and a later line overwrites it. Set takes its
        // arguments in another order than the file, where DT comes before NMODE.
        thists.front().Set(nstep, nmode, damp, dt);
        thists.front().line = in.LineNumber();
    }
}

void CAnalysis::ReadTimeFunction()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        // The call still has to stay: it moves the cursor past the field and refuses text that is
        // not an integer.
        f->Int("ID"); // read and not kept: a time function is known by its position
        const std::string name = f->Word("time-function name", kMaxNameLength);
        // Just the name is stored; the data file is not opened while the input is read.
        const std::string file = f->Word("data file name", kMaxNameLength);
        const double dt = f->Double("DT");
        if (tfuncs.size() >= static_cast<size_t>(kMaxRecordCount))
            in.Fail("more than " + std::to_string(kMaxRecordCount) + " time functions");
        tfuncs.emplace_back();
        tfuncs.back().Set(name, file, dt);
    }
}

void CAnalysis::ReadDynamicNode()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const int n1 = f->Int("N1"), n2 = f->Int("N2"), inc = f->Int("INC");
        // Both ends are deferred, so they may name nodes defined further down or created by
        // placement copies.
        in.CheckIdLater(IdKind::Node, n1);
        in.CheckIdLater(IdKind::Node, n2);
        static const char* const names[6] = {"IFX", "IFY", "IFZ", "IMX", "IMY", "IMZ"};
        int flag[6];
        for (int d = 0; d < 6; ++d) flag[d] = f->Int(names[d]); // ranges: checked by the time-history stage
        const double at = f->Double("AT"), sf = f->Double("SF");
        const int tf = f->Int("TF_ID"); // checked by the dynamic stage that uses the record
        if (dynNodeLoads.size() >= static_cast<size_t>(kMaxRecordCount))
            in.Fail("more than " + std::to_string(kMaxRecordCount) + " records");
        dynNodeLoads.emplace_back();
        dynNodeLoads.back().Set(n1, n2, inc, flag[0], flag[1], flag[2], flag[3], flag[4], flag[5], at, sf, tf);
        // The line number travels with the record because its remaining checks run in a later
        // stage, when the reader no longer exists.
        dynNodeLoads.back().line = in.LineNumber();
    }
}

void CAnalysis::ReadGroundAccel()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const int dir = f->Int("direction DIR"); // checked by the time-history stage
        const double ang = f->Double("ANG"), at = f->Double("AT"), sf = f->Double("SF");
        const int tf = f->Int("TF_ID"); // checked by the dynamic stage that uses the record
        if (grndAccLoads.size() >= static_cast<size_t>(kMaxRecordCount))
            in.Fail("more than " + std::to_string(kMaxRecordCount) + " records");
        // Ground accelerations accumulate, unlike the time-history record, which a later line
        // replaces.
        grndAccLoads.emplace_back();
        grndAccLoads.back().Set(dir, ang, at, sf, tf);
        grndAccLoads.back().line = in.LineNumber();
    }
}

void CAnalysis::ReadSpectrum()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) {
        const int dtyp = f->Int("DTYP"); // codes checked by the spectrum stage
        const int styp = f->Int("STYP");
        const double damp = f->Double("DAMP");
        int id[3];
        double sf[3];
        static const char* const idNames[3] = {"SPX_ID", "SPY_ID", "SPZ_ID"};
        static const char* const sfNames[3] = {"SFX", "SFY", "SFZ"};
        // Ids and factors alternate in the file: SPX_ID, SFX, SPY_ID, SFY, SPZ_ID, SFZ. Reading
        // all ids first would mix up the fields.
        for (int d = 0; d < 3; ++d) {
            id[d] = f->Int(idNames[d]);
            sf[d] = f->Double(sfNames[d]);
        }
        // One spectrum record is kept; a further data line overwrites it, including its line
        // number.
        if (specs.empty()) specs.emplace_back();
        specs.front().Set(dtyp, styp, damp, id[0], sf[0], id[1], sf[1], id[2], sf[2]);
        specs.front().line = in.LineNumber();
    }
}

// ---------------------------------------------------------------- constraints and placements

void CAnalysis::ReadConstraintData()
{
    CInputReader& in = *reader;
    // Lines where each node became a slave or a master, for the consistency checks.
    std::map<int, int> slaveLine, masterLine;
    // Constraints from earlier sections take part in the checks. Their lines are not stored, so
    // they enter as 0, for which where() adds nothing to the message.
    for (const CConstraint& c : constraints) {
        slaveLine.emplace(c.slave, 0);
        masterLine.emplace(c.master, 0);
    }
    auto where = [](int line) { return line > 0 ? " (line " + std::to_string(line) + ")" : std::string(); };
    while (auto r = in.NextRecord()) {
        const int jnum = r->Count("JNUM");
        std::vector<int> slaves;
        for (int k = 0; k < jnum; ++k) {
            const int s = in.CheckId(IdKind::Node, r->Int("slave node"));
            if (auto it = slaveLine.find(s); it != slaveLine.end())
                in.Fail("node " + std::to_string(s) + " is already the slave of a constraint" + where(it->second));
            if (auto it = masterLine.find(s); it != masterLine.end())
                in.Fail("node " + std::to_string(s) + " is already the master of a constraint" + where(it->second));
            // Entered inside the loop, so a node listed twice in the same record is caught as
            // well.
            slaveLine.emplace(s, in.LineNumber());
            slaves.push_back(s);
        }
        static const char* const names[6] = {"UX flag", "UY flag", "UZ flag", "RX flag", "RY flag", "RZ flag"};
        std::array<int, 6> flags{};
        // Flag 1 makes the slave's DOF follow the master's equation; flag 0 leaves the slave its
        // own.
        for (int d = 0; d < 6; ++d) flags[static_cast<size_t>(d)] = r->Code(names[d], {0, 1});
        const int master = in.CheckId(IdKind::Node, r->Int("MASTER-NODE"));
        // Tested before the general slave check: this record's slaves are already in slaveLine, so
        // the next test would also fire, but with a less exact message.
        if (std::find(slaves.begin(), slaves.end(), master) != slaves.end())
            in.Fail("node " + std::to_string(master) + " is its own master");
        // Rules out chains, because AppendElementDofs follows one link from slave to master and no
        // further. With 3 tied to 5, a later record can neither tie 5 to 7 nor use 3 as a master.
        if (auto it = slaveLine.find(master); it != slaveLine.end())
            in.Fail("master node " + std::to_string(master) + " is the slave of a constraint" + where(it->second));
        // A node may be the master of several records; emplace keeps the line of the first.
        masterLine.emplace(master, in.LineNumber());
        for (int s : slaves) constraints.emplace_back(s, master, flags);
    }
}

void CAnalysis::ReadAssignSubstructure()
{
    CInputReader& in = *reader;
    // Node entries of all placements, bounded like every other count of the file.
    long long entries = 0;
    // Placements of earlier sections count towards the same limit.
    for (const CSubAssInfo& p : subAssInfos) entries += p.nodeCount;
    while (auto r = in.NextRecord()) {
        const int id = r->Int("ID");
        const int jnum = r->Count("JNUM");
        CSubAssInfo base(id, jnum);
        for (int k = 0; k < jnum; ++k)
            base.nodeIds[static_cast<size_t>(k)] = in.CheckId(IdKind::Node, r->Int("node id"));
        const int subId = r->Int("SUB_ID");
        in.CheckIdLater(IdKind::Substructure, subId);
        // The test runs in CheckDeferredIds, after the substructure may have been defined further
        // down. The locals are captured by value because they are gone by then, while subStrs is
        // reached through this and seen complete.
        in.CheckLater(
            [this, id, jnum, subId] { return kelo::PlacementProblem("placement", id, jnum, subId, subStrs); });
        base.subStrId = subId;
        const int ncopy = r->Count("NCOPY");
        const double dx = r->Double("DX"), dy = r->Double("DY"), dz = r->Double("DZ");
        r->DiscardRestOfLine();
        // Both limits are checked before the first push_back, so an oversized copy count stops the
        // run before any copy is built. A placement of 4 nodes with NCOPY 2 stands for 3
        // placements and 12 node entries.
        formats::CheckCopyIds(in, id, ncopy);
        formats::AddPlacementEntries(in, entries, ncopy, jnum);
        subAssInfos.push_back(base);
        for (int k = 1; k <= ncopy; ++k) {
            CSubAssInfo copy(id + k, jnum);
            copy.subStrId = subId;
            for (int j = 0; j < jnum; ++j) {
                // Taken by value because nodes may grow within this loop. The position id - 1
                // stays right, since nodes are only appended.
                const CNode src = nodes[static_cast<size_t>(base.nodeIds[static_cast<size_t>(j)] - 1)];
                double x, y, z;
                ShiftedPoint(in, src, k, dx, dy, dz, x, y, z);
                // A node already at the shifted point is reused, which joins neighbouring copies.
                // With base nodes at x = 0 and 5 and DX = 5, copy 1 finds the node at 5 and
                // appends one at 10. Appended nodes take the next ids, so later NODE COORDINATES
                // lines must continue after them.
                copy.nodeIds[static_cast<size_t>(j)] = FindOrAppendNode(x, y, z);
            }
            subAssInfos.push_back(std::move(copy));
        }
    }
}

// The definition blocks ("DEFINE SUBSTRUCTURE", "DEFINE SUPER ELEMENT") are read by
// kelo/engine/DefinitionReaders.cpp.

// ---------------------------------------------------------------- nodes and counts

int CAnalysis::FindNodeByCoord(double x, double y, double z) const
{
    // While the input is read the reader's spatial index answers; it gives the same node as the scan.
    if (reader) return reader->NodeIndex().Find(nodes, x, y, z);
    // The first match wins, so of several nodes at one point the one with the lowest id is
    // returned.
    for (const CNode& n : nodes) {
        if (platform::SamePoint(n.x, n.y, n.z, x, y, z)) return n.id;
    }
    // Ids start at 1, which leaves 0 free to mean that no node lies there.
    return 0;
}

// Returns the id of the node at a point, creating it if needed. It does not touch dofTable: a new
// node gets its free row at the end of ReadInput or in NumberEquations.
int CAnalysis::FindOrAppendNode(double x, double y, double z)
{
    if (int id = FindNodeByCoord(x, y, z)) return id;
    if (nodes.size() >= static_cast<size_t>(kMaxRecordCount)) {
        // While input is being read, the failure goes through the reader so that it names the
        // place in the file; otherwise the plain failure below is raised.
        if (reader) reader->Fail("more than " + std::to_string(kMaxRecordCount) + " nodes");
        platform::Fail("more than " + std::to_string(kMaxRecordCount) + " nodes");
    }
    // Size plus one keeps the rule that node id i is stored at position i - 1.
    const int id = static_cast<int>(nodes.size()) + 1;
    nodes.emplace_back(id, x, y, z);
    return id;
}

// Copies the list sizes into the counters, so it has to run again after any list changes.
// nLoadCase is left alone, being a maximum kept by the load readers.
void CAnalysis::UpdateCounts()
{
    nNode = static_cast<int>(nodes.size());
    nMember = static_cast<int>(members.size());
    nMaterial = static_cast<int>(materials.size());
    nSection = static_cast<int>(sections.size());
    nMass = static_cast<int>(masses.size());
    nSpring = static_cast<int>(springs.size());
    nSpringMember = static_cast<int>(springMembers.size());
    nNodeLoad = static_cast<int>(nodeLoads.size());
    nMemberLoad = static_cast<int>(memberLoads.size());
    nTfunc = static_cast<int>(tfuncs.size());
    // No equations exist yet; NumberEquations counts the condensed ones in na and the retained
    // ones in nf.
    na = 0;
    nf = 0;
}

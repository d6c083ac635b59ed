/*
 * Builds the solver's input as one text from the document's finished analysis model and saves it
 * to a folder. EncodeSolverInput checks what the section writers rely on, then calls them in file
 * order, each appending to the same Text. While substructures and super elements are written,
 * matching entries go into the structure tree, if there is one. WriteSolverInput adds the saving
 * and hands back a stamp of the text written. The document is only read, so its meshes,
 * substructures and placements must be complete before the call.
 */
#include "pradel/analysis/SolverInput.h"

#include "formats/ResultStamp.h"
#include "platform/Files.h"
#include "pradel/analysis/TextFormat.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <type_traits>

namespace solverinput {

namespace {

// Fixed texts of the file.
constexpr const char* kMaterialSection =
    "[ MATERIAL PROPERTY ]\n"
    "//ID\tNAME\tMASS\tWEIGHT\tE\tPOISSON\tTHERMAL\n"
    "1  C210    0.000000002448980        0.0000024000      215.8400000000        0.1670000000        0.00001\n"
    "[ END OF MATERIAL PROPERTY ]\n\n"
    "[ SECTION PROPERTY ]\n"
    "//ID\tNAME\tTYPE\tAREA\tASY\tASZ\tIX\tIY\tIZ\n"
    "1  sec  0  25000.0000 20833.0 20833.0 87890625.0000 52083333.3330 52083333.3330\n"
    "[ END OF SECTION PROPERTY ]\n\n"
    "[ MEMBER DATA ]\n"
    "//ID\tN1\tNA\tNB\tN2\tMAT\tSEC\tLOCAL_ANG\n"
    "[ END OF MEMBER DATA ]\n\n";
// Written whatever the analysis type is. The time function row refers to Elcent.dat by name only;
// nothing here writes that file.
constexpr const char* kTimeHistorySections = "[ MASS DATA ]\n"
                                             "[ END OF MASS DATA ]\n\n"
                                             "[ TIME HISTORY DATA ]\n"
                                             "//NSTEP\tDT\tNMODE\tDAMP\n"
                                             " 700\t0.02\t1\t0.05\n"
                                             "[ END OF TIME HISTORY DATA ]\n\n"
                                             "[ TIME FUNCTION DATA ]\n"
                                             "//ID\tNAME\tFNAME\tDT\n"
                                             " 1\tElcent\tElcent.dat 0.02\n"
                                             "[ END OF TIME FUNCTION DATA ]\n\n"
                                             "[ GROUND ACCELERATION DATA ]\n"
                                             "// DIR\tANG\tAT\tSF\tTF_ID\n"
                                             " 1\t0\t0\t980.6\t1\n"
                                             "[ END OF GROUND ACCELERATION DATA ]\n\n";
// Closes each substructure, since rigid beam rows are written for super elements only.
constexpr const char* kEmptyRigidBeams = "[ VIRTUAL RIGID BEAM ]\n"
                                         "// MAT SEC LOCAL_ANG NUM N1 N2 N3 N4..... \n"
                                         "[ END OF VIRTUAL RIGID BEAM ]\n\n";
// The columns IRLS to LOCAL_ANG of a rigid beam row; the node count and node numbers follow. The
// two prefixes differ only in how the angle is written, 0 or 0. with a point.
constexpr const char* kOwnRigidBeamPrefix = "1   1   1   1   0   ";
constexpr const char* kCopyRigidBeamPrefix = "1   1   1   1   0.   ";

// The last value changes its source with the view state: m_nModes for analysis kind 202, m_nSolver
// for the others.
void Control(Text& t, const CPradelDoc& doc, const EstViewState& state)
{
    t << "[ CONTROL DATA ] \n"
      << doc.m_nAnalysisType << "        "
      << "0          CM         TON\t" << (state.m_nAnalysisKind == 202 ? doc.m_nModes : doc.m_nSolver) << "\n"
      << "[ END OF CONTROL DATA ]\n\n";
}

void AnalysisNodes(Text& t, const CPradelDoc& doc)
{
    // Coordinates are written relative to the first wall substructure's origin. front() needs a
    // non-empty list, which EncodeSolverInput checks beforehand.
    const CondensationNode& o = doc.m_wallSubstructures.front().origin;
    t << "[ NODE COORDINATES ]\n//ID\tX\tY\tZ\tNCOPY\tDX\tDY\tDZ\n";
    for (const MeshNode& n : doc.m_model.nodes) NodeRow(t, n.id, n.x, n.y, n.z, o.x, o.y, o.z);
    t << "[ END OF NODE DATA]\n\n";
}

void NodeConditions(Text& t, const CPradelDoc& doc)
{
    t << "[ RESTRAINT DATA ]\n//ID\tUX\tUY\tUZ\tRX\tRY\tRZ\n";
    for (const MeshNode& n : doc.m_model.nodes) {
        // A node with -1 in all six codes sums to -6 and gets no row; with one 0 among them the
        // sum is -5 and the row is written.
        int sum = 0;
        for (Dof d : kAllDofs) sum += n.code[d];
        if (sum == -6) continue;
        t << " " << n.id << "\t";
        // The sum above may run in any order, but the columns must follow the heading, hence
        // InFileOrder.
        for (int c : n.code.InFileOrder()) t << c << "\t";
        t << "\n";
    }
    t << "[ END OF RESTRAINT DATA ]\n\n";

    t << "[ CONSTRAINT DATA ]\n//JNUM N1 N2....\tDIGIT-CODE\tMASTER-NODE\n";
    for (const NodeConstraint& c : doc.m_model.constraints) {
        // The count goes first because the slave list varies in length and the flags follow it on
        // the same row.
        t << " " << static_cast<int>(c.slaves.size()) << "\t";
        for (int s : c.slaves) t << s << " ";
        t << "\t";
        for (int f : c.flag.InFileOrder()) t << f << " ";
        t << "\t" << c.master << "\n";
    }
    t << "[ END OF CONSTRAINT DATA ]\n\n";

    t << "[ NODE LOAD ]\n//ID\tLDCASE\tFX\tFY\tFZ\tMX\tMY\tMZ\n";
    for (const MeshNode& n : doc.m_model.nodes) {
        // Absolute values, so that opposite loads do not cancel: 5 in one direction and -5 in
        // another sum to 10, not 0, and the node keeps its row.
        float sum = 0;
        for (Dof d : kAllDofs) sum += std::fabs(n.load[d]);
        if (sum == 0) continue;
        // All node loads go into load case 1.
        t << " " << n.id << "\t" << 1 << "\t";
        for (float f : n.load.InFileOrder()) {
            t.General(f);
            t << "\t";
        }
        t << "\n";
    }
    t << "[ END OF NODE LOAD ]\n\n";
}

void PlacementRow(Text& t, int number, const SubstructurePlacement& p)
{
    // The node count leads the variable list. The fixed tail after subId fills NCOPY, DX, DY and
    // DZ: no copies, no offset.
    t << " " << number << "\t" << static_cast<int>(p.nodeIds.size()) << "\t";
    for (int id : p.nodeIds) t << id << " ";
    t << "  " << p.subId << "\t\t0\t0.0\t0.0\t0.0\n";
}

void Placements(Text& t, const CPradelDoc& doc)
{
    t << "[ ASSIGN SUBSTRUCTURE ]\n//ID\tJNUM\tN1\tN2\tN3\tN4...\tSUB_ID\tNCOPY\tDX\tDY\tDZ\n";
    const auto& walls = doc.m_model.wallPlacements;
    // Rows are numbered by array position, so a wall without a substructure leaves a gap. With
    // three walls of which the second has subId 0, the rows are 1 and 3, and the first slab gets
    // 4.
    for (size_t i = 0; i < walls.size(); ++i)
        if (walls[i].subId != 0) PlacementRow(t, static_cast<int>(i) + 1, walls[i]);
    const auto& slabs = doc.m_model.slabPlacements;
    for (size_t k = 0; k < slabs.size(); ++k) PlacementRow(t, static_cast<int>(walls.size() + k) + 1, slabs[k]);
    t << "[ END OF ASSIGN SUBSTRUCTURE ]\n\n";
}

// The number counts rows within one substructure; superElementId refers to a definition that
// SuperElements writes later in the text.
void SuperElementPlacementRow(Text& t, int number, int superElementId, const std::vector<CondensationNode>& nodes)
{
    t << " " << number << "\t" << static_cast<int>(nodes.size()) << "\t";
    for (const CondensationNode& n : nodes) t << n.nodeId << " ";
    t << "\t" << superElementId << "\t\t0\t0.0\t0.0\t0.0\n";
}

std::string Label(const char* format, int a, int b = 0)
{
    // The format may use up to two ints; one with a single %d ignores b. snprintf cuts a longer
    // text to the buffer instead of overrunning it.
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

void Substructures(Text& t, const CPradelDoc& doc, IStructureTree* tree)
{
    t << "[ DEFINE SUBSTRUCTURE ]\n\n";
    for (const WallSubstructure& s : doc.m_wallSubstructures) {
        t << "[ NEW SUBSTRUCTURE ]\n" << s.id << "\n";
        if (tree) tree->AddSubstructureEntry(Label("부분구조%d (%d층 벽면)", s.id, s.story.number));
        t << "[ NODE COORDINATES ]\n";
        // The same node list gives the coordinates here and the condensation rows below, so every
        // node of the substructure is listed in both. Coordinates are relative to this
        // substructure's own origin, not to the one AnalysisNodes uses.
        for (const CondensationNode& n : s.nodes)
            NodeRow(t, n.nodeId, n.x, n.y, n.z, s.origin.x, s.origin.y, s.origin.z);
        t << "[ END OF NODE DATA]\n\n[ ASSIGN SUPER ELEMENT ]\n";
        for (size_t j = 0; j < s.placements.size(); ++j)
            SuperElementPlacementRow(t, static_cast<int>(j) + 1, s.placements[j].superElementId, s.placements[j].nodes);
        t << "[ END OF ASSIGN SUPER ELEMENT ]\n\n[ CONDENSATION INFO ]\n";
        for (const CondensationNode& n : s.nodes) t << " " << n.nodeId << "\n";
        t << "[ END OF CONDENSATION INFO ]\n\n" << kEmptyRigidBeams;
    }
    const SlabSubstructure& slab = doc.m_slabSubstructure;
    // An id of 0 means that there is no slab substructure. Otherwise it is written like a wall's,
    // but with exactly one super element, hence the fixed row number 1.
    if (slab.id != 0) {
        t << "[ NEW SUBSTRUCTURE ]\n" << slab.id << "\n";
        if (tree) tree->AddSubstructureEntry(Label("부분구조%d (바닥판)", slab.id));
        t << "[ NODE COORDINATES ]\n";
        for (const CondensationNode& n : slab.nodes)
            NodeRow(t, n.nodeId, n.x, n.y, n.z, slab.origin.x, slab.origin.y, slab.origin.z);
        t << "[ END OF NODE DATA]\n\n[ ASSIGN SUPER ELEMENT ]\n";
        SuperElementPlacementRow(t, 1, slab.superElementId, slab.placementNodes);
        t << "[ END OF ASSIGN SUPER ELEMENT ]\n\n[ CONDENSATION INFO ]\n";
        for (const CondensationNode& n : slab.nodes) t << " " << n.nodeId << "\n";
        t << "[ END OF CONDENSATION INFO ]\n\n" << kEmptyRigidBeams;
    }
    t << "[ END OF DEFINE SUBSTRUCTURE ]\n\n";
}

// One super-element definition: nodes relative to (ox, oy, oz), shells, condensation, rigid beams.
template <class Condensation>
void SuperElementBlock(Text& t, int number, const std::vector<NodeRecord>& nodes, float ox, float oy, float oz,
                       const std::vector<ShellRecord>& shells, const std::vector<Condensation>& condensation,
                       const std::vector<std::vector<int>>& rigidBeams, const char* beamPrefix)
{
    t << "[ NEW SUPER ELEMENT ]\n" << number << "\n";
    t << "[ NODE COORDINATES ]\n//ID\tX\tY\tZ\t\tNCOPY\tDX\tDY\tDZ\n";
    for (const NodeRecord& n : nodes) NodeRow(t, n.id, n.x, n.y, n.z, ox, oy, oz);
    t << "[ END OF NODE DATA]\n\n";
    t << "[ SHELL DATA ]\n//ID  N1  N2  N3  N4  MAT  THK  NCOPY   DX   DY   DZ\n";
    for (const ShellRecord& s : shells) {
        t << s.id;
        for (int n : s.node) t << "  " << n;
        // By the heading, material 1, thickness 15 and no copies, for walls and slabs alike.
        // kWeightPerArea in Seismic.h assumes the same 15 cm, so the two have to change together.
        t << "  1  15  0   0   0   0\n";
    }
    t << "[ END OF SHELL DATA ]\n\n[ CONDENSATION INFO ]\n";
    for (const Condensation& c : condensation) {
        // Walls and slabs may pass different condensation types, one naming its number id and the
        // other nodeId. The choice has to be made at compile time, as a plain if would need both
        // members in both types.
        if constexpr (std::is_same_v<Condensation, NodeRecord>) t << c.id << "\n";
        else t << c.nodeId << "\n";
    }
    t << "[ END OF CONDENSATION INFO ]\n\n";
    t << "[ VIRTUAL RIGID BEAM ]\n//IRLS  JRLS  MAT  SEC  LOCAL_ANG  NUM\tN1  N2  N3  N4..... \n";
    for (const std::vector<int>& beam : rigidBeams) {
        t << beamPrefix << static_cast<int>(beam.size()) << "\t";
        for (int n : beam) t << n << "  ";
        t << " \n";
    }
    t << "[ END OF VIRTUAL RIGID BEAM ]\n\n";
}

void WallSuperElement(Text& t, const SuperElementMesh& m, const char* prefix, IStructureTree* tree)
{
    // Entered in the tree at the moment the definition is written, so the tree shows the
    // definitions in the order of the file.
    if (tree) tree->AddSuperElementEntry(Label("슈퍼요소%d (벽면)", m.superElementId));
    SuperElementBlock(t, m.superElementId, m.nodes, m.corner0.x, m.corner0.y, m.corner0.z, m.shells, m.condensation,
                      m.rigidBeams, prefix);
}

void SuperElements(Text& t, const CPradelDoc& doc, IStructureTree* tree)
{
    // Own meshes first, in array order, then the copies that carry a number of their own (above the
    // last own number); a copy that reuses its source's number needs no definition. Each number is
    // defined once: the solver numbers definitions by their order in the file.
    std::vector<int> own, copies;
    // A positive id marks a mesh of its own; the other entries are copies.
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.id > 0) own.push_back(m.superElementId);
    // The number of the last own mesh in array order, not a maximum that is searched for. back()
    // needs at least one own mesh, which HasOwnMesh ensures.
    const int last = own.back();
    // With own numbers 1, 2 and 3, a copy numbered 2 is skipped because its definition exists
    // already, while one numbered 4 gets a definition.
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.superElementId > last) copies.push_back(m.superElementId);
    // The insert stands last in the conditions below, so a number is entered only once a matching
    // mesh is found, and a second mesh with that number writes nothing.
    std::set<int> written;
    t << "[ DEFINE SUPER ELEMENT ]\n\n";
    for (int a : own)
        for (const SuperElementMesh& m : doc.m_seMeshes)
            if (m.id > 0 && m.superElementId == a && written.insert(a).second)
                WallSuperElement(t, m, kOwnRigidBeamPrefix, tree);
    for (int b : copies)
        for (const SuperElementMesh& m : doc.m_seMeshes)
            if (m.superElementId == b && written.insert(b).second) WallSuperElement(t, m, kCopyRigidBeamPrefix, tree);
    const SlabMesh& slab = doc.m_slabMesh;
    if (slab.superElementId != 0) {
        if (tree) tree->AddSuperElementEntry(Label("슈퍼요소%d (바닥판)", slab.superElementId));
        // Slab coordinates are relative to the first slab node. The default record stands in when
        // the mesh is empty, where front() would be undefined.
        const NodeRecord first = slab.nodes.empty() ? NodeRecord{} : slab.nodes.front();
        SuperElementBlock(t, slab.superElementId, slab.nodes, first.x, first.y, first.z, slab.shells, slab.condensation,
                          slab.rigidBeams, kCopyRigidBeamPrefix);
    }
    t << "[ END OF DEFINE SUPER ELEMENT ]\n";
}

// Uses the same test as the list of own numbers in SuperElements; if one changes, the other must
// too, or that list could be empty when its last entry is read.
bool HasOwnMesh(const CPradelDoc& doc)
{
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.id > 0) return true;
    return false;
}

} // namespace

EncodeResult EncodeSolverInput(const CPradelDoc& doc, const EstViewState& state, IStructureTree* tree,
                               platform::IMessages& msgs)
{
    // Both refusals come before the tree is touched, so a refused call leaves its entries as they
    // were.
    if (doc.m_wallSubstructures.empty()) {
        msgs.Info(kNoWallSubstructure);
        return {};
    }
    if (!HasOwnMesh(doc)) {
        msgs.Info(kNoOwnMesh);
        return {};
    }
    // Having no tree is reported but does not stop the encoding. With a tree, the earlier
    // generated entries go first, or each run would add to them.
    if (!tree) msgs.Info(kNoTreeView);
    else tree->RemoveGeneratedEntries();

    Text t;
    // The order of these calls is the order of the sections in the file.
    Control(t, doc, state);
    AnalysisNodes(t, doc);
    t << kMaterialSection;
    NodeConditions(t, doc);
    t << kTimeHistorySections;
    Placements(t, doc);
    Substructures(t, doc, tree);
    SuperElements(t, doc, tree);
    return {true, t.Take()};
}

bool SaveTextFile(const std::filesystem::path& file, const std::string& text, std::string* error)
{
    // The reason is handed on only if the caller asked for it, with the file's path in front.
    std::string why;
    if (platform::ReplaceFile(file.string(), text, why)) return true;
    if (error) *error = file.string() + ": " + why;
    return false;
}

bool WriteSolverInput(const CPradelDoc& doc, const EstViewState& state, IStructureTree* tree,
                      const std::filesystem::path& folder, platform::IMessages& msgs, WrittenInputStamp* written)
{
    // The tree is rebuilt during this step, so it already shows the new entries even if saving
    // fails afterwards.
    const EncodeResult r = EncodeSolverInput(doc, state, tree, msgs);
    if (!r.ok) return false;
    std::string error;
    if (!SaveTextFile(folder / kInputFileName, r.text, &error)) {
        msgs.Info(std::string(kCannotWriteInput) + "\n" + error);
        return false;
    }
    if (written) {
        // Computed from the text in memory and only after a successful save; on failure the
        // caller's stamp keeps its old value.
        const formats::InputStamp stamp = formats::StampOf(r.text);
        *written = {stamp.bytes, stamp.hash};
    }
    return true;
}

} // namespace solverinput

// Vesu's reading of the solver input into the post-processing model.
#include "vesu/KeloInputReader.h"

#include "formats/Copies.h"
#include "formats/RecordReader.h"
#include "platform/Error.h"
#include "platform/PointSearch.h"
#include "quarn/DataCtrl.h"

#include <climits>
#include <cmath>
#include <functional>
#include <istream>
#include <memory>
#include <string_view>

namespace {

using formats::FieldCursor;
using formats::RecordReader;

// Bound of every count taken from the file and of the records one kind may reach (the solver's bound).
constexpr long long kMaxCount = formats::kMaxRecordCount;

bool Has(std::string_view l, const char* word) { return l.find(word) != std::string_view::npos; }

// A node list with its same-point index, as a definition or the model keeps it.
struct NodeList {
    std::vector<DT_Node> nodes;
    platform::PointIndex index;
    void Add(int id, double x, double y, double z)
    {
        nodes.emplace_back(id, x, y, z);
        index.Add(x, y, z);
    }
    // Id of the first node at the point (the same-point rule), 0 when none.
    int FindNodeByCoordinates(double x, double y, double z) const
    {
        const int p = index.Find(x, y, z);
        return p < 0 ? 0 : nodes[static_cast<std::size_t>(p)].id;
    }
    // Id of the first node at the point, or of a new node appended there (numbered after all nodes).
    int FindOrAppend(double x, double y, double z, bool& appended)
    {
        const int found = FindNodeByCoordinates(x, y, z);
        appended = found == 0;
        if (found) return found;
        const int id = static_cast<int>(nodes.size()) + 1;
        Add(id, x, y, z);
        return id;
    }
};

class Reader {
public:
    Reader(std::istream& in, const std::string& name, CDBase& model, CDataCtrl& builder)
        : in_(std::make_unique<formats::StreamSource>(in), name), model_(model), builder_(builder)
    {
    }

    void ReadAll(KeloInputRead& result);

private:
    // ---- values ----
    int NodeId(FieldCursor& f, const char* what, const NodeList& list)
    {
        return in_.CheckIdInRange(f.Int(what), static_cast<int>(list.nodes.size()), "node");
    }
    void Shift(const DT_Node& base, int k, double dx, double dy, double dz, double& x, double& y, double& z) const;
    void Room(long long have, long long adding, const char* noun) const;

    // ---- sections ----
    void ReadNodeCoordinates(NodeList& list, bool model);
    void ReadMemberData();
    void ReadShellData(bool addShells, long long& count);
    void ReadCutOffShells();
    void ReadSubstructureAssignment();
    struct BlockGrammar {
        const char* closing;               // "END OF DEFINE SUBSTRUCTURE"
        const char* entryHead;             // "NEW SUBSTRUCTURE"
        const char* noun;                  // "substructure"
        std::vector<const char*> keywords; // sub-section keywords in test order
    };
    void ReadBlock(const BlockGrammar& g, long long& defined, const std::function<void(int)>& open,
                   const std::function<void(std::string_view)>& subsection, const std::function<void()>& finish);
    void ReadSubstructureDefinition();
    void ReadCondensationNodes(const NodeList& list, std::vector<int>& condensation);
    void ReadSuperElementShells(NodeList& list, CObjSupEle& e);
    void ReadSuperElementDefinition();
    void ReadSuperElementAssignment(NodeList& list, std::vector<int>& ids, std::vector<int>& counts,
                                    std::vector<int>& nodeIds);
    void ReadRigidBeams(const NodeList& list, std::vector<int>& sections, std::vector<int>& counts,
                        std::vector<int>& nodeIds);
    struct QuadFields {
        int id = 0;
        int n[4] = {0, 0, 0, 0};
        int ncopy = 0;
        double dx = 0, dy = 0, dz = 0;
    };
    // `existing`: elements of the record's kind in the model, null inside a definition (whose records
    // are bounded by AddWithCopies).
    QuadFields ReadQuadFields(FieldCursor& f, const NodeList& list, const long long* existing);
    void AddWithCopies(NodeList& list, const QuadFields& q, long long& count,
                       const std::function<void(int, const int*)>& add);
    int ShiftedNode(NodeList& list, const DT_Node& base, int k, double dx, double dy, double dz);
    int FindOrAppendModelNode(double x, double y, double z);

    RecordReader in_;
    CDBase& model_;
    CDataCtrl& builder_;
    NodeList nodes_; // every model node
    // Elements of each kind the solver bounds on its own (shells and base walls, Q4 elements, shells
    // with openings), copies included; placement node entries and opening entries, as the solver
    // counts them; definitions read.
    long long shells_ = 0, q4s_ = 0, cutOffs_ = 0, placementEntries_ = 0, openingEntries_ = 0;
    long long substructures_ = 0, superElements_ = 0;
    bool hasSubAss_ = false;
};

void Reader::Shift(const DT_Node& base, int k, double dx, double dy, double dz, double& x, double& y, double& z) const
{
    x = base.x;
    y = base.y;
    z = base.z;
    formats::ShiftPoint(in_, k, dx, dy, dz, x, y, z);
}

void Reader::Room(long long have, long long adding, const char* noun) const
{
    if (have + adding > kMaxCount) in_.Fail("more than " + std::to_string(kMaxCount) + " " + noun);
}

int Reader::FindOrAppendModelNode(double x, double y, double z)
{
    Room(static_cast<long long>(nodes_.nodes.size()), 1, "nodes");
    bool appended = false;
    const int id = nodes_.FindOrAppend(x, y, z, appended);
    if (appended) builder_.AddNode(id, x, y, z);
    return id;
}

// ID X Y Z NCOPY DX DY DZ: the node and its copies ID + k, appended without any search.
void Reader::ReadNodeCoordinates(NodeList& list, bool model)
{
    while (auto f = in_.NextDataLine()) {
        const int id = f->Int("ID");
        in_.CheckSequence(id, static_cast<int>(list.nodes.size()) + 1, "node");
        const double x = f->Double("X"), y = f->Double("Y"), z = f->Double("Z");
        const int ncopy = f->Count("NCOPY");
        const double dx = f->Double("DX"), dy = f->Double("DY"), dz = f->Double("DZ");
        Room(static_cast<long long>(list.nodes.size()), 1LL + ncopy, "nodes");
        const DT_Node base(id, x, y, z);
        list.Add(id, x, y, z);
        if (model) builder_.AddNode(id, x, y, z);
        for (int k = 1; k <= ncopy; ++k) {
            double cx, cy, cz;
            Shift(base, k, dx, dy, dz, cx, cy, cz);
            list.Add(id + k, cx, cy, cz);
            if (model) builder_.AddNode(id + k, cx, cy, cz);
        }
    }
}

// ID N1 NA NB N2 MAT SEC LOCAL_ANG: a member between the joint nodes N1 and N2.
void Reader::ReadMemberData()
{
    while (auto f = in_.NextDataLine()) {
        const int id = f->Int("ID");
        const int n1 = NodeId(*f, "N1", nodes_);
        NodeId(*f, "NA", nodes_);
        NodeId(*f, "NB", nodes_);
        const int n2 = NodeId(*f, "N2", nodes_);
        f->Int("MAT");
        const int sec = f->Int("SEC");
        f->Double("LOCAL_ANG");
        Room(static_cast<long long>(model_.m_beams.m_items.size()), 1, "members");
        builder_.AddBeam(id, n1, n2, sec);
    }
}

// Node k shifts of `base` away: found in `list` or appended to it (and, for the model's list, to the
// model).
int Reader::ShiftedNode(NodeList& list, const DT_Node& base, int k, double dx, double dy, double dz)
{
    double x, y, z;
    Shift(base, k, dx, dy, dz, x, y, z);
    if (&list == &nodes_) return FindOrAppendModelNode(x, y, z);
    Room(static_cast<long long>(list.nodes.size()), 1, "nodes");
    bool appended = false;
    return list.FindOrAppend(x, y, z, appended);
}

// ID N1 N2 N3 N4 MAT THK NCOPY DX DY DZ, the corners checked against `list`.
Reader::QuadFields Reader::ReadQuadFields(FieldCursor& f, const NodeList& list, const long long* existing)
{
    static const char* const names[4] = {"N1", "N2", "N3", "N4"};
    QuadFields q;
    q.id = f.Int("ID");
    for (int c = 0; c < 4; ++c) q.n[c] = NodeId(f, names[c], list);
    f.Int("MAT");
    f.Double("THK");
    q.ncopy = f.Count("NCOPY");
    q.dx = f.Double("DX");
    q.dy = f.Double("DY");
    q.dz = f.Double("DZ");
    if (existing) formats::CheckElementCopies(in_, q.id, q.ncopy, static_cast<std::size_t>(*existing));
    else formats::CheckCopyIds(in_, q.id, q.ncopy);
    return q;
}

// The element and its shifted copies ID + k, whose corners are found among the nodes of `list` or
// appended to it. add(id, corners) takes each element; `count` counts them against the bound.
void Reader::AddWithCopies(NodeList& list, const QuadFields& q, long long& count,
                           const std::function<void(int, const int*)>& add)
{
    Room(count, 1LL + q.ncopy, "shells");
    count += 1LL + q.ncopy;
    add(q.id, q.n);
    for (int k = 1; k <= q.ncopy; ++k) {
        int c[4];
        for (int j = 0; j < 4; ++j)
            c[j] = ShiftedNode(list, list.nodes[static_cast<std::size_t>(q.n[j] - 1)], k, q.dx, q.dy, q.dz);
        add(q.id + k, c);
    }
}

// Line sections of 4-node elements. addShells: the elements go into the shell group (SHELL DATA,
// Q4ELE DATA); otherwise only their copies' nodes are made (BASE SHEAR WALL).
void Reader::ReadShellData(bool addShells, long long& count)
{
    while (auto f = in_.NextDataLine()) {
        const QuadFields q = ReadQuadFields(*f, nodes_, &count);
        AddWithCopies(nodes_, q, count, [&](int id, const int* n) {
            if (addShells) model_.m_shells.AddData(id, n[0], n[1], n[2], n[3]);
        });
    }
}

// Free-format records ID N1 N2 N3 N4 MAT THK NCOPY DX DY DZ NOPEN, then four values per opening. Vesu
// draws no shells with openings; their copies' nodes are made so that later node ids agree.
void Reader::ReadCutOffShells()
{
    while (auto f = in_.NextRecord()) {
        const QuadFields q = ReadQuadFields(*f, nodes_, &cutOffs_);
        const int nopen = f->Count("NOPEN", formats::kMaxOpenings);
        formats::AddOpeningEntries(in_, openingEntries_, q.ncopy, nopen);
        for (int i = 0; i < nopen; ++i)
            for (const char* what : {"XOFF", "XLEN", "YOFF", "YLEN"}) f->Double(what);
        f->DiscardRestOfLine();
        AddWithCopies(nodes_, q, cutOffs_, [](int, const int*) {});
    }
}

// Free-format records ID JNUM N1 .. NJNUM SUB_ID NCOPY DX DY DZ (rest of the line passed over), with
// copies ID + k on the shifted nodes.
void Reader::ReadSubstructureAssignment()
{
    while (auto f = in_.NextRecord()) {
        const int id = f->Int("ID");
        const int jnum = f->Count("JNUM");
        std::vector<int> ids;
        for (int k = 0; k < jnum; ++k) ids.push_back(NodeId(*f, "node id", nodes_));
        const int subId = f->Int("SUB_ID");
        const int ncopy = f->Count("NCOPY");
        const double dx = f->Double("DX"), dy = f->Double("DY"), dz = f->Double("DZ");
        f->DiscardRestOfLine();
        formats::CheckCopyIds(in_, id, ncopy);
        formats::AddPlacementEntries(in_, placementEntries_, ncopy, jnum);
        builder_.AddSubAssInfo(id, subId, ids);
        hasSubAss_ = true;
        for (int k = 1; k <= ncopy; ++k) {
            std::vector<int> copy;
            for (int n : ids)
                copy.push_back(ShiftedNode(nodes_, nodes_.nodes[static_cast<std::size_t>(n - 1)], k, dx, dy, dz));
            builder_.AddSubAssInfo(id + k, subId, copy);
        }
    }
}

// Free-format records A JNUM N1 .. NJNUM SE_ID NCOPY DX DY DZ inside a substructure, with copies on the
// shifted nodes, found among the substructure's nodes or appended to them.
void Reader::ReadSuperElementAssignment(NodeList& list, std::vector<int>& seIds, std::vector<int>& counts,
                                        std::vector<int>& nodeIds)
{
    long long entries = static_cast<long long>(nodeIds.size()); // the substructure's placement node entries
    while (auto f = in_.NextRecord()) {
        const int a = f->Int("ID");
        const int jnum = f->Count("JNUM");
        std::vector<int> ids;
        for (int k = 0; k < jnum; ++k) ids.push_back(NodeId(*f, "node id", list));
        const int se = f->Int("super element id");
        const int ncopy = f->Count("NCOPY");
        const double dx = f->Double("DX"), dy = f->Double("DY"), dz = f->Double("DZ");
        f->DiscardRestOfLine();
        formats::CheckCopyIds(in_, a, ncopy);
        formats::AddPlacementEntries(in_, entries, ncopy, jnum);
        seIds.push_back(se);
        counts.push_back(jnum);
        nodeIds.insert(nodeIds.end(), ids.begin(), ids.end());
        for (int k = 1; k <= ncopy; ++k) {
            seIds.push_back(se);
            counts.push_back(jnum);
            for (int n : ids)
                nodeIds.push_back(ShiftedNode(list, list.nodes[static_cast<std::size_t>(n - 1)], k, dx, dy, dz));
        }
    }
}

// Free-format records IRLS JRLS MAT SEC LOCAL_ANG NUM, then NUM node ids (rest of the line passed over).
void Reader::ReadRigidBeams(const NodeList& list, std::vector<int>& sections, std::vector<int>& counts,
                            std::vector<int>& nodeIds)
{
    while (auto f = in_.NextRecord()) {
        f->Int("IRLS");
        f->Int("JRLS");
        f->Int("MAT");
        const int sec = f->Int("SEC");
        f->Double("LOCAL_ANG");
        const int num = f->Count("NUM");
        Room(static_cast<long long>(nodeIds.size()), num, "rigid-beam node entries");
        sections.push_back(sec);
        counts.push_back(num);
        for (int k = 0; k < num; ++k) nodeIds.push_back(NodeId(*f, "node id", list));
        f->DiscardRestOfLine();
    }
}

// One definition block after its opening line, up to its closing line or the end of the file. The
// closing words are tested first on every line; a line holding the entry head opens a definition
// whose id (1, 2, 3 ... in file order) stands alone on the next line; the first sub-keyword found on
// a line runs its sub-section. open(id) starts a definition, finish() hands the open one over.
void Reader::ReadBlock(const BlockGrammar& g, long long& defined, const std::function<void(int)>& open,
                       const std::function<void(std::string_view)>& subsection, const std::function<void()>& finish)
{
    const std::string block = in_.Section();
    bool isOpen = false;
    while (in_.ReadLine()) {
        const std::string& line = in_.Line();
        if (Has(line, g.closing)) break;
        if (RecordReader::IsComment(line)) continue;
        if (Has(line, g.entryHead)) {
            if (isOpen) finish();
            if (!in_.ReadLine())
                in_.Fail(std::string("end of file where the id line after \"") + g.entryHead + "\" belongs");
            const int id = in_.CurrentLine().Int(std::string(g.noun) + " id");
            Room(defined, 1, "definitions");
            in_.CheckSequence(id, static_cast<int>(++defined), g.noun);
            open(id);
            isOpen = true;
            continue;
        }
        for (const char* keyword : g.keywords) {
            if (!Has(line, keyword)) continue;
            if (!isOpen) in_.Fail(std::string("\"") + keyword + "\" before the first \"" + g.entryHead + "\"");
            in_.SetSection(block + " / " + keyword);
            subsection(keyword);
            in_.SetSection(block);
            break;
        }
    }
    if (isOpen) finish();
}

// One boundary node id per line.
void Reader::ReadCondensationNodes(const NodeList& list, std::vector<int>& condensation)
{
    while (auto f = in_.NextDataLine()) {
        Room(static_cast<long long>(condensation.size()), 1, "condensation nodes");
        condensation.push_back(NodeId(*f, "node id", list));
    }
}

// Shell lines of a super element, copies made among its nodes.
void Reader::ReadSuperElementShells(NodeList& list, CObjSupEle& e)
{
    long long count = static_cast<long long>(e.m_shells.size());
    while (auto f = in_.NextDataLine())
        AddWithCopies(list, ReadQuadFields(*f, list, nullptr), count,
                      [&e](int id, const int* n) { e.AddShell(DT_Shell(id, n[0], n[1], n[2], n[3])); });
}

void Reader::ReadSubstructureDefinition()
{
    static const BlockGrammar g{"END OF DEFINE SUBSTRUCTURE",
                                "NEW SUBSTRUCTURE",
                                "substructure",
                                {"NODE COORDINATES", "MEMBER DATA", "SPRING MEMBER", "MASS DATA", "SHELL DATA",
                                 "CONDENSATION", "ASSIGN SUPER ELEMENT", "VIRTUAL RIGID BEAM"}};
    int id = 0;
    NodeList nodes;
    std::vector<int> seIds, seCounts, seNodes, rigidSecs, rigidCounts, rigidNodes, condensation;
    ReadBlock(
        g, substructures_, [&](int newId) { id = newId; },
        [&](std::string_view k) {
            if (k == "NODE COORDINATES") {
                ReadNodeCoordinates(nodes, false);
            } else if (k == "CONDENSATION") {
                ReadCondensationNodes(nodes, condensation);
            } else if (k == "ASSIGN SUPER ELEMENT") {
                ReadSuperElementAssignment(nodes, seIds, seCounts, seNodes);
            } else if (k == "VIRTUAL RIGID BEAM") {
                ReadRigidBeams(nodes, rigidSecs, rigidCounts, rigidNodes);
            } else {
                in_.SkipSection();
            }
        },
        [&] {
            builder_.AddSubStr(id, nodes.nodes, seIds, seCounts, seNodes, rigidSecs, rigidCounts, rigidNodes,
                               condensation);
            nodes = NodeList{};
            for (auto* l : {&seIds, &seCounts, &seNodes, &rigidSecs, &rigidCounts, &rigidNodes, &condensation})
                l->clear();
        });
}

void Reader::ReadSuperElementDefinition()
{
    static const BlockGrammar g{"END OF DEFINE SUPER ELEMENT",
                                "NEW SUPER ELEMENT",
                                "super element",
                                {"NODE COORDINATES", "MEMBER DATA", "SPRING MEMBER", "MASS DATA", "SHELL DATA",
                                 "Q4ELE DATA", "CONDENSATION", "VIRTUAL RIGID BEAM"}};
    CObjSupEle e;
    NodeList nodes;
    ReadBlock(
        g, superElements_, [&](int id) { e.m_nId = id; },
        [&](std::string_view k) {
            if (k == "NODE COORDINATES") {
                ReadNodeCoordinates(nodes, false);
            } else if (k == "SHELL DATA" || k == "Q4ELE DATA") {
                ReadSuperElementShells(nodes, e);
            } else if (k == "VIRTUAL RIGID BEAM") {
                in_.SkipSection(formats::kMaxRecordLineLength); // free-format records
            } else {
                in_.SkipSection();
            }
        },
        [&] {
            for (const DT_Node& n : nodes.nodes) e.AddNode(n);
            builder_.AddSupEle(e);
            e.Init();
            nodes = NodeList{};
        });
}

// The solver's keyword table, in its order; every keyword found on a header line runs its reader.
// Skip passes over a line section, SkipRecords over a free-format one (whose lines may be as long as
// the solver takes them).
enum class Action {
    Skip,
    SkipRecords,
    Nodes,
    Members,
    Shells,
    Q4s,
    NodesOnlyQuads,
    CutOffShells,
    Assign,
    DefineSub,
    DefineSuper
};
struct Keyword {
    const char* text;
    Action action;
};
const Keyword kKeywords[] = {
    {"CONTROL DATA", Action::Skip},
    {"NODE COORDINATES", Action::Nodes},
    {"MATERIAL", Action::Skip},
    {"SECTION", Action::Skip},
    {"MEMBER DATA", Action::Members},
    {"RESTRAINT DATA", Action::Skip},
    {"SPRING DATA", Action::Skip},
    {"SPRING MEMBER", Action::Skip},
    {"MASS DATA", Action::Skip},
    {"NODE LOAD", Action::Skip},
    {"MEMBER LOAD", Action::Skip},
    {"TIME HISTORY", Action::Skip},
    {"TIME FUNCTION", Action::Skip},
    {"DYNAMIC NODE", Action::Skip},
    {"GROUND ACCEL", Action::Skip},
    {"SPECTRUM", Action::Skip},
    {"SHELL DATA", Action::Shells},
    {"Q4ELE DATA", Action::Q4s},
    {"CUT OFF SHELL-DATA", Action::CutOffShells},
    {"BASE SHEAR WALL", Action::NodesOnlyQuads},
    {"BASE CUTOFF SHEAR WALL", Action::CutOffShells},
    {"MEMBER END RELEASE", Action::Skip},
    {"CONSTRAINT DATA", Action::SkipRecords},
    {"ASSIGN SUBSTRUCTURE", Action::Assign},
    {"DEFINE SUBSTRUCTURE", Action::DefineSub},
    {"DEFINE SUPER ELEMENT", Action::DefineSuper},
};

void Reader::ReadAll(KeloInputRead& result)
{
    while (in_.ReadLine()) {
        if (RecordReader::IsComment(in_.Line())) continue;
        const std::string header = in_.Line(); // readers move on; every keyword is tested on the header
        for (const Keyword& k : kKeywords) {
            if (!Has(header, k.text)) continue;
            in_.SetSection(k.text);
            switch (k.action) {
            case Action::Skip: in_.SkipSection(); break;
            case Action::SkipRecords: in_.SkipSection(formats::kMaxRecordLineLength); break;
            case Action::Nodes: ReadNodeCoordinates(nodes_, true); break;
            case Action::Members: ReadMemberData(); break;
            case Action::Shells: ReadShellData(true, shells_); break;
            case Action::Q4s: ReadShellData(true, q4s_); break;
            case Action::NodesOnlyQuads: ReadShellData(false, shells_); break;
            case Action::CutOffShells: ReadCutOffShells(); break;
            case Action::Assign: ReadSubstructureAssignment(); break;
            case Action::DefineSub: ReadSubstructureDefinition(); break;
            case Action::DefineSuper: ReadSuperElementDefinition(); break;
            }
            in_.SetSection({});
        }
    }
    builder_.CheckInitData();
    result.inputNodes = nodes_.nodes;
    result.hasSubAssignments = hasSubAss_;
    result.stressShells = static_cast<std::size_t>(shells_);
}

} // namespace

KeloInputRead ReadKeloInput(std::istream& in, const std::string& name, CDBase& model, CDataCtrl& builder)
{
    KeloInputRead result;
    Reader reader(in, name, model, builder);
    try {
        reader.ReadAll(result);
    } catch (const platform::FatalError& e) {
        result.ok = false;
        result.error = e.what();
    }
    return result;
}

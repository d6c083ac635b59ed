// Vesu's reading of the solver input into the post-processing model.
#include "vesu/KeloInputReader.h"

#include "platform/PointSearch.h"
#include "quarn/DataCtrl.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <istream>
#include <string_view>

namespace {

// Longest line without its line end, as the solver reads it.
constexpr std::size_t kMaxLineLength = 299;
// Bound of every count taken from the file and of the records one kind may reach (the solver's bound).
constexpr long long kMaxCount = 1000000;

struct ReadError {
    std::string what;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsComment(std::string_view l) { return l.size() >= 2 && l[0] == '/' && l[1] == '/'; }
bool IsBlank(std::string_view l)
{
    for (char c : l)
        if (!IsSpace(c)) return false;
    return true;
}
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
        : in_(in), name_(name), model_(model), builder_(builder)
    {
    }

    void ReadAll(KeloInputRead& result);

private:
    // ---- lines and values ----
    bool ReadLine();
    [[noreturn]] void Fail(const std::string& what) const;
    std::string_view Token(const std::string& what);
    int Int(const std::string& what);
    double Double(const std::string& what);
    int Count(const std::string& what);
    int NodeId(const std::string& what, const NodeList& list);
    void DiscardRestOfLine()
    {
        pos_ = line_.size();
        loaded_ = false;
    }
    bool NextDataLine();
    bool NextRecord();
    // Next line that is neither a comment nor blank; false at a line holding "END" or at end of file.
    bool NextContentLine();
    void SkipSection();
    void Shift(const DT_Node& base, int k, double dx, double dy, double dz, double& x, double& y, double& z) const;
    void CheckCopyIds(int id, int ncopy) const;
    void Room(long long have, long long adding, const char* noun) const;

    // ---- sections ----
    void ReadNodeCoordinates(NodeList& list, bool model);
    void ReadMemberData();
    void ReadShellData(bool addShells);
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
    QuadFields ReadQuadFields(const NodeList& list);
    void AddWithCopies(NodeList& list, const QuadFields& q, long long& count,
                       const std::function<void(int, const int*)>& add);
    int ShiftedNode(NodeList& list, const DT_Node& base, int k, double dx, double dy, double dz);
    int FindOrAppendModelNode(double x, double y, double z);

    std::istream& in_;
    const std::string& name_;
    CDBase& model_;
    CDataCtrl& builder_;
    std::string line_;
    int lineNumber_ = 0;
    std::size_t pos_ = 0;
    bool loaded_ = false; // line_ from pos_ on is still unread (free-format records)
    bool record_ = false; // values may run on over the next lines
    std::string section_;
    NodeList nodes_;     // every model node
    long long shells_ = 0, placements_ = 0, entries_ = 0, substructures_ = 0, superElements_ = 0;
    bool hasSubAss_ = false;
};

bool Reader::ReadLine()
{
    line_.clear();
    pos_ = 0;
    loaded_ = false;
    char c;
    bool any = false;
    bool tooLong = false;
    while (in_.get(c)) {
        any = true;
        if (c == '\n') break;
        if (line_.size() <= kMaxLineLength) line_.push_back(c);
        else tooLong = true;
    }
    if (!any) return false;
    ++lineNumber_;
    if (!line_.empty() && line_.back() == '\r' && !tooLong) line_.pop_back();
    if (tooLong || line_.size() > kMaxLineLength)
        Fail("line longer than " + std::to_string(kMaxLineLength) + " characters");
    return true;
}

void Reader::Fail(const std::string& what) const
{
    std::string msg = name_ + ":" + std::to_string(lineNumber_) + ": ";
    if (!section_.empty()) msg += section_ + ": ";
    throw ReadError{msg + what};
}

std::string_view Reader::Token(const std::string& what)
{
    for (;;) {
        while (pos_ < line_.size() && IsSpace(line_[pos_])) ++pos_;
        if (pos_ < line_.size()) break;
        if (!record_) Fail("missing " + what);
        if (!ReadLine()) Fail("missing " + what + " (end of file inside a record)");
        loaded_ = true;
    }
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !IsSpace(line_[pos_])) ++pos_;
    return std::string_view(line_).substr(start, pos_ - start);
}

int Reader::Int(const std::string& what)
{
    std::string_view t = Token(what);
    const std::string shown(t.substr(0, 40));
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc::result_out_of_range) Fail(what + " \"" + shown + "\" is out of the integer range");
    if (ec != std::errc() || end != t.data() + t.size() || t.empty() || (shown.front() == '+' && t.front() == '-'))
        Fail(what + " \"" + shown + "\" is not an integer");
    return v;
}

double Reader::Double(const std::string& what)
{
    std::string_view t = Token(what);
    const std::string shown(t.substr(0, 40));
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty() || (shown.front() == '+' && t.front() == '-'))
        Fail(what + " \"" + shown + "\" is not a number");
    if (!std::isfinite(v)) Fail(what + " \"" + shown + "\" is not a finite number");
    return v;
}

int Reader::Count(const std::string& what)
{
    const int n = Int(what);
    if (n < 0 || n > kMaxCount) Fail(what + " " + std::to_string(n) + " is outside 0 .. " + std::to_string(kMaxCount));
    return n;
}

int Reader::NodeId(const std::string& what, const NodeList& list)
{
    const int id = Int(what);
    const int count = static_cast<int>(list.nodes.size());
    if (id < 1 || id > count)
        Fail("node " + std::to_string(id) + " does not exist (" + std::to_string(count) + " nodes read so far)");
    return id;
}

bool Reader::NextDataLine()
{
    record_ = false;
    return NextContentLine();
}

bool Reader::NextContentLine()
{
    while (ReadLine()) {
        if (IsComment(line_) || IsBlank(line_)) continue;
        if (Has(line_, "END")) return false;
        loaded_ = true;
        return true;
    }
    return false;
}

bool Reader::NextRecord()
{
    record_ = true;
    // The rest of the line holding the previous record's last value, when anything is left there.
    if (loaded_ && !IsBlank(std::string_view(line_).substr(pos_))) {
        std::size_t p = pos_;
        while (IsSpace(line_[p])) ++p;
        const std::string_view rest = std::string_view(line_).substr(p);
        if (Has(rest, "END")) {
            loaded_ = false;
            return false;
        }
        if (!IsComment(rest)) return true;
    }
    return NextContentLine();
}

void Reader::SkipSection()
{
    while (ReadLine()) {
        if (IsComment(line_)) continue;
        if (Has(line_, "END")) return;
    }
}

void Reader::Shift(const DT_Node& base, int k, double dx, double dy, double dz, double& x, double& y, double& z) const
{
    x = base.x + k * dx;
    y = base.y + k * dy;
    z = base.z + k * dz;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        Fail("copy " + std::to_string(k) + " lies outside the range of coordinates");
}

void Reader::CheckCopyIds(int id, int ncopy) const
{
    if (static_cast<long long>(id) + ncopy > INT_MAX) Fail("copy ids beyond " + std::to_string(INT_MAX));
}

void Reader::Room(long long have, long long adding, const char* noun) const
{
    if (have + adding > kMaxCount) Fail("more than " + std::to_string(kMaxCount) + " " + noun);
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
    while (NextDataLine()) {
        const int id = Int("ID");
        const int expected = static_cast<int>(list.nodes.size()) + 1;
        if (id != expected)
            Fail("node id " + std::to_string(id) + " out of sequence (expected " + std::to_string(expected) + ")");
        const double x = Double("X"), y = Double("Y"), z = Double("Z");
        const int ncopy = Count("NCOPY");
        const double dx = Double("DX"), dy = Double("DY"), dz = Double("DZ");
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
    while (NextDataLine()) {
        const int id = Int("ID");
        const int n1 = NodeId("N1", nodes_);
        NodeId("NA", nodes_);
        NodeId("NB", nodes_);
        const int n2 = NodeId("N2", nodes_);
        Int("MAT");
        const int sec = Int("SEC");
        Double("LOCAL_ANG");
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
Reader::QuadFields Reader::ReadQuadFields(const NodeList& list)
{
    static const char* const names[4] = {"N1", "N2", "N3", "N4"};
    QuadFields q;
    q.id = Int("ID");
    for (int c = 0; c < 4; ++c) q.n[c] = NodeId(names[c], list);
    Int("MAT");
    Double("THK");
    q.ncopy = Count("NCOPY");
    q.dx = Double("DX");
    q.dy = Double("DY");
    q.dz = Double("DZ");
    CheckCopyIds(q.id, q.ncopy);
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
void Reader::ReadShellData(bool addShells)
{
    while (NextDataLine()) {
        const QuadFields q = ReadQuadFields(nodes_);
        AddWithCopies(nodes_, q, shells_, [&](int id, const int* n) {
            if (addShells) model_.m_shells.AddData(id, n[0], n[1], n[2], n[3]);
        });
    }
}

// Free-format records ID N1 N2 N3 N4 MAT THK NCOPY DX DY DZ NOPEN, then four values per opening. Vesu
// draws no shells with openings; their copies' nodes are made so that later node ids agree.
void Reader::ReadCutOffShells()
{
    while (NextRecord()) {
        const QuadFields q = ReadQuadFields(nodes_);
        const int nopen = Count("NOPEN");
        Room(entries_, nopen, "openings");
        entries_ += nopen;
        for (int i = 0; i < nopen; ++i)
            for (const char* what : {"XOFF", "XLEN", "YOFF", "YLEN"}) Double(what);
        DiscardRestOfLine();
        AddWithCopies(nodes_, q, shells_, [](int, const int*) {});
    }
}

// Free-format records ID JNUM N1 .. NJNUM SUB_ID NCOPY DX DY DZ (rest of the line passed over), with
// copies ID + k on the shifted nodes.
void Reader::ReadSubstructureAssignment()
{
    while (NextRecord()) {
        const int id = Int("ID");
        const int jnum = Count("JNUM");
        Room(entries_, jnum, "placement node entries");
        std::vector<int> ids;
        for (int k = 0; k < jnum; ++k) ids.push_back(NodeId("node id", nodes_));
        const int subId = Int("SUB_ID");
        const int ncopy = Count("NCOPY");
        const double dx = Double("DX"), dy = Double("DY"), dz = Double("DZ");
        DiscardRestOfLine();
        CheckCopyIds(id, ncopy);
        Room(entries_, (1LL + ncopy) * std::max(jnum, 1), "placement node entries");
        entries_ += (1LL + ncopy) * std::max(jnum, 1);
        Room(placements_, 1LL + ncopy, "placements");
        placements_ += 1LL + ncopy;
        builder_.AddSubAssInfo(id, subId, ids);
        hasSubAss_ = true;
        for (int k = 1; k <= ncopy; ++k) {
            std::vector<int> copy;
            for (int n : ids) copy.push_back(ShiftedNode(nodes_, nodes_.nodes[static_cast<std::size_t>(n - 1)], k, dx, dy, dz));
            builder_.AddSubAssInfo(id + k, subId, copy);
        }
    }
}

// Free-format records A JNUM N1 .. NJNUM SE_ID NCOPY DX DY DZ inside a substructure, with copies on the
// shifted nodes, found among the substructure's nodes or appended to them.
void Reader::ReadSuperElementAssignment(NodeList& list, std::vector<int>& seIds, std::vector<int>& counts,
                                        std::vector<int>& nodeIds)
{
    while (NextRecord()) {
        const int a = Int("ID");
        const int jnum = Count("JNUM");
        Room(static_cast<long long>(nodeIds.size()), jnum, "super-element placement node entries");
        std::vector<int> ids;
        for (int k = 0; k < jnum; ++k) ids.push_back(NodeId("node id", list));
        const int se = Int("super element id");
        const int ncopy = Count("NCOPY");
        const double dx = Double("DX"), dy = Double("DY"), dz = Double("DZ");
        DiscardRestOfLine();
        CheckCopyIds(a, ncopy);
        Room(static_cast<long long>(nodeIds.size()), (1LL + ncopy) * std::max(jnum, 1),
             "super-element placement node entries");
        seIds.push_back(se);
        counts.push_back(jnum);
        nodeIds.insert(nodeIds.end(), ids.begin(), ids.end());
        for (int k = 1; k <= ncopy; ++k) {
            seIds.push_back(se);
            counts.push_back(jnum);
            for (int n : ids) nodeIds.push_back(ShiftedNode(list, list.nodes[static_cast<std::size_t>(n - 1)], k, dx, dy, dz));
        }
    }
}

// Free-format records IRLS JRLS MAT SEC LOCAL_ANG NUM, then NUM node ids (rest of the line passed over).
void Reader::ReadRigidBeams(const NodeList& list, std::vector<int>& sections, std::vector<int>& counts,
                            std::vector<int>& nodeIds)
{
    while (NextRecord()) {
        Int("IRLS");
        Int("JRLS");
        Int("MAT");
        const int sec = Int("SEC");
        Double("LOCAL_ANG");
        const int num = Count("NUM");
        Room(static_cast<long long>(nodeIds.size()), num, "rigid-beam node entries");
        sections.push_back(sec);
        counts.push_back(num);
        for (int k = 0; k < num; ++k) nodeIds.push_back(NodeId("node id", list));
        DiscardRestOfLine();
    }
}

// One definition block after its opening line, up to its closing line or the end of the file. The
// closing words are tested first on every line; a line holding the entry head opens a definition
// whose id (1, 2, 3 ... in file order) stands alone on the next line; the first sub-keyword found on
// a line runs its sub-section. open(id) starts a definition, finish() hands the open one over.
void Reader::ReadBlock(const BlockGrammar& g, long long& defined, const std::function<void(int)>& open,
                       const std::function<void(std::string_view)>& subsection, const std::function<void()>& finish)
{
    const std::string block = section_;
    bool isOpen = false;
    while (ReadLine()) {
        if (Has(line_, g.closing)) break;
        if (IsComment(line_)) continue;
        if (Has(line_, g.entryHead)) {
            if (isOpen) finish();
            if (!ReadLine()) Fail(std::string("end of file where the id line after \"") + g.entryHead + "\" belongs");
            record_ = false;
            const int id = Int(std::string(g.noun) + " id");
            Room(defined, 1, "definitions");
            if (id != ++defined)
                Fail(std::string(g.noun) + " id " + std::to_string(id) + " out of sequence (expected " +
                     std::to_string(defined) + ")");
            open(id);
            isOpen = true;
            continue;
        }
        for (const char* keyword : g.keywords) {
            if (!Has(line_, keyword)) continue;
            if (!isOpen) Fail(std::string("\"") + keyword + "\" before the first \"" + g.entryHead + "\"");
            section_ = block + " / " + keyword;
            subsection(keyword);
            section_ = block;
            break;
        }
    }
    if (isOpen) finish();
}

// One boundary node id per line.
void Reader::ReadCondensationNodes(const NodeList& list, std::vector<int>& condensation)
{
    while (NextDataLine()) {
        Room(static_cast<long long>(condensation.size()), 1, "condensation nodes");
        condensation.push_back(NodeId("node id", list));
    }
}

// Shell lines of a super element, copies made among its nodes.
void Reader::ReadSuperElementShells(NodeList& list, CObjSupEle& e)
{
    long long count = static_cast<long long>(e.m_shells.size());
    while (NextDataLine())
        AddWithCopies(list, ReadQuadFields(list), count,
                      [&e](int id, const int* n) { e.AddShell(DT_Shell(id, n[0], n[1], n[2], n[3])); });
}

void Reader::ReadSubstructureDefinition()
{
    static const BlockGrammar g{"END OF DEFINE SUBSTRUCTURE", "NEW SUBSTRUCTURE", "substructure",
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
                SkipSection();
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
    static const BlockGrammar g{"END OF DEFINE SUPER ELEMENT", "NEW SUPER ELEMENT", "super element",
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
            } else {
                SkipSection();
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
enum class Action { Skip, Nodes, Members, Shells, NodesOnlyQuads, CutOffShells, Assign, DefineSub, DefineSuper };
struct Keyword {
    const char* text;
    Action action;
};
const Keyword kKeywords[] = {
    {"CONTROL DATA", Action::Skip},         {"NODE COORDINATES", Action::Nodes},
    {"MATERIAL", Action::Skip},             {"SECTION", Action::Skip},
    {"MEMBER DATA", Action::Members},       {"RESTRAINT DATA", Action::Skip},
    {"SPRING DATA", Action::Skip},          {"SPRING MEMBER", Action::Skip},
    {"MASS DATA", Action::Skip},            {"NODE LOAD", Action::Skip},
    {"MEMBER LOAD", Action::Skip},          {"TIME HISTORY", Action::Skip},
    {"TIME FUNCTION", Action::Skip},        {"DYNAMIC NODE", Action::Skip},
    {"GROUND ACCEL", Action::Skip},         {"SPECTRUM", Action::Skip},
    {"SHELL DATA", Action::Shells},         {"Q4ELE DATA", Action::Shells},
    {"CUT OFF SHELL-DATA", Action::CutOffShells}, {"BASE SHEAR WALL", Action::NodesOnlyQuads},
    {"BASE CUTOFF SHEAR WALL", Action::CutOffShells}, {"MEMBER END RELEASE", Action::Skip},
    {"CONSTRAINT DATA", Action::Skip},      {"ASSIGN SUBSTRUCTURE", Action::Assign},
    {"DEFINE SUBSTRUCTURE", Action::DefineSub}, {"DEFINE SUPER ELEMENT", Action::DefineSuper},
};

void Reader::ReadAll(KeloInputRead& result)
{
    while (ReadLine()) {
        if (IsComment(line_)) continue;
        const std::string header = line_; // readers move on; every keyword is tested on the header
        for (const Keyword& k : kKeywords) {
            if (!Has(header, k.text)) continue;
            section_ = k.text;
            switch (k.action) {
            case Action::Skip: SkipSection(); break;
            case Action::Nodes: ReadNodeCoordinates(nodes_, true); break;
            case Action::Members: ReadMemberData(); break;
            case Action::Shells: ReadShellData(true); break;
            case Action::NodesOnlyQuads: ReadShellData(false); break;
            case Action::CutOffShells: ReadCutOffShells(); break;
            case Action::Assign: ReadSubstructureAssignment(); break;
            case Action::DefineSub: ReadSubstructureDefinition(); break;
            case Action::DefineSuper: ReadSuperElementDefinition(); break;
            }
            section_.clear();
        }
    }
    builder_.CheckInitData();
    result.inputNodes = nodes_.nodes;
    result.hasSubAssignments = hasSubAss_;
}

} // namespace

KeloInputRead ReadKeloInput(std::istream& in, const std::string& name, CDBase& model, CDataCtrl& builder)
{
    KeloInputRead result;
    Reader reader(in, name, model, builder);
    try {
        reader.ReadAll(result);
    } catch (const ReadError& e) {
        result.ok = false;
        result.error = e.what;
    }
    return result;
}

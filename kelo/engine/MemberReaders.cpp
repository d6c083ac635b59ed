// Section readers of the element sections: frame members, end releases, spring members.
#include "kelo/engine/MemberReaders.h"

#include "kelo/core/InputReader.h"
#include "kelo/engine/Analysis.h"

#include <string>

namespace {

// Runs before the append, so a list may grow to exactly kMaxRecordCount records and the line that
// would add one more is reported.
template <class T>
void CheckRoom(CInputReader& in, const std::vector<T>& records, const char* noun)
{
    if (records.size() >= static_cast<size_t>(kMaxRecordCount))
        in.Fail("more than " + std::to_string(kMaxRecordCount) + " " + noun);
}

} // namespace

namespace kelo {

void ReadMemberLine(CInputReader& in, CFieldCursor& f, int dynamicType, const std::vector<CNode>& nodes,
                    const std::vector<CMaterial>& materials, const std::vector<CSection>& sections,
                    std::vector<CMember>& members)
{
    const int id = f.Int("ID");
    // With four members stored the line must carry ID 5. This keeps ID - 1 equal to the member's
    // index, which ReadEndReleaseLine relies on.
    in.CheckSequence(id, static_cast<int>(members.size()) + 1, "member");
    const int nodeCount = static_cast<int>(nodes.size());
    // The line gives the nodes as N1 NA NB N2, while NodeProblem and Init take n1, n2, na, nb. The
    // reads must stay in line order.
    const int n1 = in.CheckIdInRange(f.Int("N1"), nodeCount, "node");
    const int na = in.CheckIdInRange(f.Int("NA"), nodeCount, "node");
    const int nb = in.CheckIdInRange(f.Int("NB"), nodeCount, "node");
    const int n2 = in.CheckIdInRange(f.Int("N2"), nodeCount, "node");
    const int mat = in.CheckIdInRange(f.Int("MAT"), static_cast<int>(materials.size()), "material");
    const int sec = in.CheckIdInRange(f.Int("SEC"), static_cast<int>(sections.size()), "section");
    const double localAng = f.Double("LOCAL_ANG");
    // An empty string means the nodes are acceptable. The test comes before the append, so a bad
    // line is reported while the list is still unchanged.
    const std::string problem = CMember::NodeProblem(id, n1, n2, na, nb, nodes);
    if (!problem.empty()) in.Fail(problem);
    CheckRoom(in, members, "members");
    members.emplace_back();
    // IDs count from 1 and vectors from 0: MAT 3 selects materials[2].
    members.back().Init(dynamicType, id, n1, n2, na, nb, localAng, materials[static_cast<size_t>(mat - 1)],
                        sections[static_cast<size_t>(sec - 1)], nodes);
}

// The members must be read first, since the ID is checked against the current list. A second line
// for the same member replaces all six flags.
void ReadEndReleaseLine(CInputReader& in, CFieldCursor& f, std::vector<CMember>& members)
{
    const int id = in.CheckIdInRange(f.Int("member ID"), static_cast<int>(members.size()), "member");
    std::array<int, 6> flags{};
    for (int i = 0; i < 6; ++i) flags[static_cast<size_t>(i)] = f.Int("release flag " + std::to_string(i + 1));
    members[static_cast<size_t>(id - 1)].release = flags;
}

void ReadSpringMemberLine(CInputReader& in, CFieldCursor& f, const std::vector<CNode>& nodes,
                          std::vector<CSpringMem>& springMembers)
{
    const int nodeCount = static_cast<int>(nodes.size());
    const int n1 = in.CheckIdInRange(f.Int("N1"), nodeCount, "node");
    const int n2 = in.CheckIdInRange(f.Int("N2"), nodeCount, "node");
    static const char* const names[6] = {"SX", "SY", "SZ", "SRX", "SRY", "SRZ"};
    double c[6];
    for (int i = 0; i < 6; ++i) c[i] = f.Double(names[i]);
    // The spring member is not appended yet, so its number is the size plus one: with two stored,
    // a problem is reported for number 3.
    const std::string problem = CSpringMem::NodeProblem(static_cast<int>(springMembers.size()) + 1, n1, n2, nodes);
    if (!problem.empty()) in.Fail(problem);
    CheckRoom(in, springMembers, "spring members");
    springMembers.emplace_back();
    springMembers.back().Init(n1, n2, c[0], c[1], c[2], c[3], c[4], c[5], nodes);
}

} // namespace kelo

// Nodes, materials and sections must be loaded before this section, because each line's references
// are checked against the current table sizes.
void CAnalysis::ReadMemberData()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) kelo::ReadMemberLine(in, *f, analysisType, nodes, materials, sections, members);
}

void CAnalysis::ReadMemberEndRelease()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) kelo::ReadEndReleaseLine(in, *f, members);
}

void CAnalysis::ReadSpringMember()
{
    CInputReader& in = *reader;
    while (auto f = in.NextDataLine()) kelo::ReadSpringMemberLine(in, *f, nodes, springMembers);
}

/*
 * Turns chains of node ids into beam members. ReadVirtualRigidBeams checks each beam line through
 * the reader, fills a CVirtualRigidBeam and has it expanded before reading the next. Expand runs
 * its own checks through Problem, so a beam filled by other code is held to the same rules. The
 * two share a numbering taken from the arrays they extend: a line's number is the chord count plus
 * one, and segment ids follow the segment count, so both arrays must grow only through whole
 * lines.
 */
#include "kelo/elements/VirtualRigidBeam.h"

#include "kelo/core/InputReader.h"
#include "platform/Error.h"

#include <utility>

// A negative count gives an empty list, since converted to a vector size it would become enormous.
// num keeps the value as given, so Problem can still report it.
CVirtualRigidBeam::CVirtualRigidBeam(int num_, int mat_, int sec_, double localAng_)
    : num(num_), nodeIds(num_ > 0 ? num_ : 0, 0), sec(sec_), mat(mat_), localAng(localAng_)
{
}

std::string CVirtualRigidBeam::Problem(int line, const std::vector<CNode>& nodes,
                                       const std::vector<CMaterial>& materials,
                                       const std::vector<CSection>& sections) const
{
    const std::string name = "virtual rigid beam " + std::to_string(line);
    if (num < 2) return name + ": NUM = " + std::to_string(num) + ", a beam line needs at least 2 nodes";
    // Both members are public and can drift apart; Expand indexes nodeIds up to num - 1 and relies
    // on this match.
    if (static_cast<int>(nodeIds.size()) != num)
        return name + ": " + std::to_string(nodeIds.size()) + " node ids for NUM = " + std::to_string(num);
    if (mat < 1 || mat > static_cast<int>(materials.size()))
        return name + ": material " + std::to_string(mat) + " does not exist (" + std::to_string(materials.size()) +
               " materials)";
    if (sec < 1 || sec > static_cast<int>(sections.size()))
        return name + ": section " + std::to_string(sec) + " does not exist (" + std::to_string(sections.size()) +
               " sections)";
    // Ids count from 1, so an entry still holding the constructor's 0 is caught here too.
    for (int id : nodeIds)
        if (id < 1 || id > static_cast<int>(nodes.size()))
            return name + ": node " + std::to_string(id) + " does not exist (" + std::to_string(nodes.size()) +
                   " nodes)";
    return {};
}

void CVirtualRigidBeam::Expand(int irls, int jrls, int dynamicType, const std::vector<CNode>& nodes,
                               const std::vector<CMaterial>& materials, const std::vector<CSection>& sections,
                               std::vector<CMember>& segmentMembers, std::vector<CMember>& chordMembers) const
{
    const int line = static_cast<int>(chordMembers.size()) + 1;
    const std::string problem = Problem(line, nodes, materials, sections);
    if (!problem.empty()) platform::Fail(problem);
    // Ids are 1-based and the arrays 0-based; the subtraction stays in range only because Problem
    // has passed.
    const CMaterial& material = materials[mat - 1];
    const CSection& section = sections[sec - 1];

    auto init = [&](CMember& member, int id, int a, int b) {
        const std::string bad = CMember::NodeProblem(id, a, b, a, b, nodes);
        if (!bad.empty()) platform::Fail("virtual rigid beam " + std::to_string(line) + ": " + bad);
        member.Init(dynamicType, id, a, b, a, b, localAng, material, section, nodes);
    };

    std::vector<CMember> segments(num - 1);
    for (int s = 0; s < num - 1; ++s) {
        CMember& member = segments[s];
        // segmentMembers does not grow during the loop, so s supplies the offset: with 5 members
        // already there and num = 4, the ids are 6, 7 and 8.
        init(member, static_cast<int>(segmentMembers.size()) + s + 1, nodeIds[s], nodeIds[s + 1]);
        if (irls == 0 && s == 0) member.release[0] = member.release[3] = 1;
        // Not an else branch: with num = 2 the single segment is both first and last and can be
        // released at both ends.
        if (jrls == 0 && s == num - 2) member.release[1] = member.release[4] = 1;
    }
    CMember chord;
    init(chord, line, nodeIds.front(), nodeIds.back());
    if (irls == 0 && jrls == 1) {
        chord.release[0] = chord.release[3] = 1;
    } else if (irls == 1 && jrls == 0) {
        chord.release[1] = chord.release[4] = 1;
    } else if (irls == 0 && jrls == 0) {
        chord.release[0] = chord.release[1] = chord.release[3] = chord.release[4] = 1;
    }
    // Append only once the whole line is sound, so a rejected line leaves the arrays untouched.
    segmentMembers.insert(segmentMembers.end(), segments.begin(), segments.end());
    // This push also advances the number the next beam line gets.
    chordMembers.push_back(chord);
}

namespace kelo {

void ReadVirtualRigidBeams(CInputReader& in, int dynamicType, const std::vector<CNode>& nodes,
                           const std::vector<CMaterial>& materials, const std::vector<CSection>& sections,
                           std::vector<CVirtualRigidBeam>& rigidBeams, std::vector<CMember>& segmentMembers,
                           std::vector<CMember>& chordMembers)
{
    const int nodeCount = static_cast<int>(nodes.size());
    while (auto r = in.NextRecord()) {
        const int irls = r->Int("IRLS");
        const int jrls = r->Int("JRLS");
        const int mat = in.CheckIdInRange(r->Int("MAT"), static_cast<int>(materials.size()), "material");
        const int sec = in.CheckIdInRange(r->Int("SEC"), static_cast<int>(sections.size()), "section");
        const double localAng = r->Double("LOCAL_ANG");
        const int num = r->Count("NUM");
        const int line = static_cast<int>(chordMembers.size()) + 1;
        // Must precede the node list and the segment loops, which count on at least one pair of
        // nodes.
        if (num < 2)
            in.Fail("virtual rigid beam " + std::to_string(line) + ": NUM = " + std::to_string(num) +
                    ", a beam line needs at least 2 nodes");
        // Tested before the node list is allocated, so an oversized NUM is refused first. The sum
        // is formed in size_t, where it cannot overflow an int.
        if (segmentMembers.size() + static_cast<size_t>(num) > static_cast<size_t>(kMaxRecordCount))
            in.Fail("more than " + std::to_string(kMaxRecordCount) + " virtual rigid beam members");
        CVirtualRigidBeam beam(num, mat, sec, localAng);
        for (int i = 0; i < num; ++i)
            beam.nodeIds[static_cast<size_t>(i)] =
                in.CheckIdInRange(r->Int("node id " + std::to_string(i + 1)), nodeCount, "node");
        r->DiscardRestOfLine();
        // Same test and same ids as in Expand, made beforehand so that a bad segment is reported
        // through the reader.
        for (int i = 0; i + 1 < num; ++i) {
            const int a = beam.nodeIds[static_cast<size_t>(i)], b = beam.nodeIds[static_cast<size_t>(i) + 1];
            const std::string bad =
                CMember::NodeProblem(static_cast<int>(segmentMembers.size()) + i + 1, a, b, a, b, nodes);
            if (!bad.empty()) in.Fail("virtual rigid beam " + std::to_string(line) + ": segment " + bad);
        }
        // Sound segments say nothing about the end pair: the chain 3, 7, 3 has segments 3-7 and
        // 7-3, but its chord runs from 3 to 3.
        const std::string chordBad = CMember::NodeProblem(line, beam.nodeIds.front(), beam.nodeIds.back(),
                                                          beam.nodeIds.front(), beam.nodeIds.back(), nodes);
        if (!chordBad.empty()) in.Fail("virtual rigid beam " + std::to_string(line) + ": chord " + chordBad);
        beam.Expand(irls, jrls, dynamicType, nodes, materials, sections, segmentMembers, chordMembers);
        // The move comes after Expand, which still reads the beam's node ids.
        rigidBeams.push_back(std::move(beam));
    }
    // The loop ends both at END and at the end of the input; the last line read tells which.
    if (!CInputReader::HasEnd(in.Line())) in.Fail("end of file before the END line of VIRTUAL RIGID BEAM");
}

} // namespace kelo

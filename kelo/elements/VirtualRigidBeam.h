#pragma once
// Virtual rigid beam: a beam line through a chain of nodes of a substructure or super-element
// definition, expanded into segment members between consecutive nodes (assembled into the
// definition) and one chord member from the first to the last node (whose stiffness is taken out of
// the condensed boundary stiffness again).
#include "kelo/core/Matrix.h"
#include "kelo/core/Records.h"
#include "kelo/elements/Member.h"

#include <string>
#include <vector>

class CInputReader;

class CVirtualRigidBeam : public CModelItem {
public:
    CVirtualRigidBeam() = default;
    // Sizes the node id list to `num` entries (all 0), to be filled in input order.
    CVirtualRigidBeam(int num_, int mat_, int sec_, double localAng_);

    // Problem with the line (fewer than two nodes, a node, material or section id outside its
    // array), as a sentence naming beam line `line`; empty when the line can be expanded.
    std::string Problem(int line, const std::vector<CNode>& nodes, const std::vector<CMaterial>& materials,
                        const std::vector<CSection>& sections) const;

    // Appends NUM - 1 segment members (ids continuing from segmentMembers.size() + 1) and one chord
    // member (id chordMembers.size() + 1, which is the line's number when every line of the
    // definition is expanded in order). Releases: the first segment's I end has both bending
    // rotations released when irls is 0, the last segment's J end when jrls is 0; the chord is pinned
    // at its I end for (0, 1), its J end for (1, 0), both ends for (0, 0), nowhere otherwise.
    // Raises platform::FatalError with Problem's message, or the member's, when the line cannot be
    // expanded (for instance two consecutive nodes at one point).
    void Expand(int irls, int jrls, int dynamicType, const std::vector<CNode>& nodes,
                const std::vector<CMaterial>& materials, const std::vector<CSection>& sections,
                std::vector<CMember>& segmentMembers, std::vector<CMember>& chordMembers) const;

    int num = 0;
    std::vector<int> nodeIds;
    int sec = 0;
    int mat = 0;
    double localAng = 0.0; // degrees
};

namespace kelo {

// Reads one "VIRTUAL RIGID BEAM" sub-section of a definition, the reader standing right after the
// keyword line, up to and including its END line. Each beam line "IRLS JRLS MAT SEC LOCAL_ANG NUM"
// followed by NUM node ids (which may run on over the following lines; the rest of the line holding
// the last id is dropped) is appended to `rigidBeams` and expanded at once into `segmentMembers` and
// `chordMembers` (CVirtualRigidBeam::Expand), so that only this sub-section's lines are expanded
// and member ids continue across sub-sections. Node ids are checked against `nodes` (the
// definition's), MAT and SEC against the run's tables. Errors (NUM below 2, an unknown id, two
// consecutive nodes at one point, end of file before the END line) go through the reader.
void ReadVirtualRigidBeams(CInputReader& in, int dynamicType, const std::vector<CNode>& nodes,
                           const std::vector<CMaterial>& materials, const std::vector<CSection>& sections,
                           std::vector<CVirtualRigidBeam>& rigidBeams, std::vector<CMember>& segmentMembers,
                           std::vector<CMember>& chordMembers);

} // namespace kelo

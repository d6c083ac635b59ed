#pragma once
// Line readers of the frame-member formats, shared by the top-level sections and the definition
// blocks (which read the same lines against their own node and member arrays).
#include "kelo/elements/Member.h"
#include "kelo/elements/SpringMem.h"

#include <vector>

class CInputReader;
class CFieldCursor;

namespace kelo {

// ID N1 NA NB N2 MAT SEC LOCAL_ANG: appends one member. The id must equal the member's position; node
// ids are checked against `nodes`, MAT and SEC against the run's tables; NA and NB must be two points.
void ReadMemberLine(CInputReader& in, CFieldCursor& f, int dynamicType, const std::vector<CNode>& nodes,
                    const std::vector<CMaterial>& materials, const std::vector<CSection>& sections,
                    std::vector<CMember>& members);

// Member ID and six release flags, written into release flags 1 .. 6 of that member (which must
// exist). Flag value 1 releases; any other value leaves the DOF connected.
void ReadEndReleaseLine(CInputReader& in, CFieldCursor& f, std::vector<CMember>& members);

// N1 N2 SX SY SZ SRX SRY SRZ: appends one spring member (no id; numbered by its order). The nodes
// must exist in `nodes` and be two points.
void ReadSpringMemberLine(CInputReader& in, CFieldCursor& f, const std::vector<CNode>& nodes,
                          std::vector<CSpringMem>& springMembers);

} // namespace kelo

// Input reading: line rules, keyword dispatch and the non-element sections.
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"

#include <cmath>

void CAnalysis::ReadInput() { UpdateCounts(); }
void CAnalysis::ReadControlData() { platform::Fail("CONTROL DATA: this section is not read by this build"); }
void CAnalysis::ReadNodeCoordinates() { platform::Fail("NODE COORDINATES: this section is not read by this build"); }
void CAnalysis::ReadMaterial() { platform::Fail("MATERIAL: this section is not read by this build"); }
void CAnalysis::ReadSection() { platform::Fail("SECTION: this section is not read by this build"); }
void CAnalysis::ReadRestraintData() { platform::Fail("RESTRAINT DATA: this section is not read by this build"); }
void CAnalysis::ReadSpringData() { platform::Fail("SPRING DATA: this section is not read by this build"); }
void CAnalysis::ReadMassData() { platform::Fail("MASS DATA: this section is not read by this build"); }
void CAnalysis::ReadNodeLoad() { platform::Fail("NODE LOAD: this section is not read by this build"); }
void CAnalysis::ReadMemberLoad() { platform::Fail("MEMBER LOAD: this section is not read by this build"); }
void CAnalysis::ReadTimeHistory() { platform::Fail("TIME HISTORY: this section is not read by this build"); }
void CAnalysis::ReadTimeFunction() { platform::Fail("TIME FUNCTION: this section is not read by this build"); }
void CAnalysis::ReadDynamicNode() { platform::Fail("DYNAMIC NODE: this section is not read by this build"); }
void CAnalysis::ReadGroundAccel() { platform::Fail("GROUND ACCEL: this section is not read by this build"); }
void CAnalysis::ReadSpectrum() { platform::Fail("SPECTRUM: this section is not read by this build"); }
void CAnalysis::ReadConstraintData() { platform::Fail("CONSTRAINT DATA: this section is not read by this build"); }
void CAnalysis::ReadAssignSubstructure() { platform::Fail("ASSIGN SUBSTRUCTURE: this section is not read by this build"); }
void CAnalysis::ReadDefineSubstructure() { platform::Fail("DEFINE SUBSTRUCTURE: this section is not read by this build"); }
void CAnalysis::ReadDefineSuperElement() { platform::Fail("DEFINE SUPER ELEMENT: this section is not read by this build"); }
int CAnalysis::FindNodeByCoord(double x, double y, double z) const
{
    for (const CNode& n : nodes) {
        if (std::abs(n.x - x) < 0.0001 && std::abs(n.y - y) < 0.0001 && std::abs(n.z - z) < 0.0001) return n.id;
    }
    return 0;
}

int CAnalysis::FindOrAppendNode(double x, double y, double z)
{
    if (int id = FindNodeByCoord(x, y, z)) return id;
    const int id = static_cast<int>(nodes.size()) + 1;
    nodes.emplace_back(id, x, y, z);
    return id;
}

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
    na = 0;
    nf = 0;
}

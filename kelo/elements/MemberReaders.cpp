// Section readers of the element sections: frame members, end releases, spring members.
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"

void CAnalysis::ReadMemberData() { platform::Fail("MEMBER DATA: this section is not read by this build"); }
void CAnalysis::ReadMemberEndRelease() { platform::Fail("MEMBER END RELEASE: this section is not read by this build"); }
void CAnalysis::ReadSpringMember() { platform::Fail("SPRING MEMBER: this section is not read by this build"); }

// Section readers of the 4-node element sections.
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"

// The readers here consume no input: each fails at once with its section's keyword in the message,
// so a model containing such a section stops instead of running on without those elements.
void CAnalysis::ReadShellData() { platform::Fail("SHELL DATA: this section is not read by this build"); }
void CAnalysis::ReadQ4EleData() { platform::Fail("Q4ELE DATA: this section is not read by this build"); }
void CAnalysis::ReadCutOffShellData() { platform::Fail("CUT OFF SHELL-DATA: this section is not read by this build"); }
void CAnalysis::ReadBaseShearWall() { platform::Fail("BASE SHEAR WALL: this section is not read by this build"); }
void CAnalysis::ReadBaseCutoffShearWall() { platform::Fail("BASE CUTOFF SHEAR WALL: this section is not read by this build"); }

// Shell rows of the static result files.
#include "kelo/engine/Analysis.h"

void CAnalysis::WriteShellForceRows(int) {}
void CAnalysis::WriteShellStressRows(int) {}

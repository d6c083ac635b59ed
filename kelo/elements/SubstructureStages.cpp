// Substructure and super-element stages of the run.
#include "kelo/engine/Analysis.h"

void CAnalysis::CondenseSuperElements() {}
void CAnalysis::CondenseSubstructures() {}
void CAnalysis::Sub_DispResult(int) {}

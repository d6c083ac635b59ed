// Equation numbering and storage profiles.
#include "kelo/engine/Analysis.h"

void CAnalysis::NumberEquations() {}
void CAnalysis::ComputeBandWidth() { nb = 0; }
void CAnalysis::BuildSkyline() {}

// Static load vectors and the static result files.
#include "kelo/engine/Analysis.h"

void CAnalysis::CalStaticLoadVector(int) {}
void CAnalysis::WriteStaticResults(int) {}

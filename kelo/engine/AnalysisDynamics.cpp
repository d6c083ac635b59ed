// Modal time history and response spectrum.
#include "kelo/engine/Analysis.h"

void CAnalysis::BandTimeHistory() {}
void CAnalysis::SkylineTimeHistory() {}
void CAnalysis::ResponseSpectrum() {}

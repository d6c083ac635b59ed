// Natural modes and mass participation.
#include "kelo/engine/Analysis.h"

void CAnalysis::BandEigen() {}
void CAnalysis::SkylineEigen() {}
void CAnalysis::BandMassParticipation() {}
void CAnalysis::SkylineMassParticipation() {}

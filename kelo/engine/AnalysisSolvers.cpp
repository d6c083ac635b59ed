// Band, full and skyline factorisation and solution.
#include "kelo/engine/Analysis.h"

int CAnalysis::BanFac() { return 1; }
int CAnalysis::Factor() { return 1; }
void CAnalysis::BandSolve() {}
void CAnalysis::FullSolve() {}
int CAnalysis::SKY_FAC(int, CMatrix&, const CMatrix&, int) { return 1; }
void CAnalysis::SkySolve(int, CMatrix&, CMatrix&, CMatrix&, const CMatrix&) {}

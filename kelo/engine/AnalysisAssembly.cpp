// Element matrices, global assembly and static condensation.
#include "kelo/engine/Analysis.h"

void CAnalysis::CalMemberPropMatrix() {}
void CAnalysis::CalGlobalStiffMassMatrix() {}
void CAnalysis::StaticCondense() {}
void CAnalysis::DynamicMatCondense() {}
void CAnalysis::LoadMatCondense() {}

#pragma once
// The private state of the analysis object that the tests of single stages set or inspect.
#include "kelo/engine/Analysis.h"

struct CAnalysisTestAccess {
    // element matrices and assembly
    static kelo::AssemblyOverlap* Overlap(const CAnalysis& a) { return a.overlap; }
    static kelo::Progress* FormedElements(const CAnalysis& a) { return a.formedElements; }
    static kelo::parallel::Beside<CAnalysis::ElementOrder>*& ElementOrder(CAnalysis& a) { return a.elementOrder; }
    static bool StiffnessUnset(const CAnalysis& a) { return a.stiffnessUnset; }
    // factorisation
    static profile::SkylineFactor& SkylineFactor(CAnalysis& a) { return a.skylineFactor; }
    static profile::ForwardCases& CarriedCases(CAnalysis& a) { return a.carriedCases; }
    static int FailedEquation(const CAnalysis& a) { return a.failedEquation; }
    static const CMatrix& KeptStiffness(const CAnalysis& a) { return a.keptStiffness; }
    // dynamics
    static bool SubspaceMassCoupled(const CAnalysis& a) { return a.subspaceMassCoupled; }
    static bool& SubspacePlainStart(CAnalysis& a) { return a.subspacePlainStart; }
};

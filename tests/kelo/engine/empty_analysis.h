#pragma once
// The empty-analysis fixture under its older name (used by the solver tests).
#include "analysis_fixture.h"

using EmptyAnalysisTest = EmptyAnalysis;

#pragma once
// An analysis object on an empty input in a fresh working directory (where "thist.txt" and the data
// files of the time functions live), for tests that fill the model, the modes and the dynamic records
// by hand and run the dynamic stages alone.
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include "tests/kelo/WorkDir.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class DynamicsStage : public kelotest::WorkDirTest {
protected:
    void SetUp() override
    {
        kelotest::WorkDirTest::SetUp();
        kelotest::WriteFile("model.txt", "");
        a = std::make_unique<CAnalysis>("model.txt", messages);
        a->analysisType = 1;
    }
    void TearDown() override
    {
        a.reset();
        kelotest::WorkDirTest::TearDown();
    }

    // One node per retained equation, loaded in the given column (0 UX .. 5 RZ); node j carries
    // equation j, every other code restrained.
    void OneEquationPerNode(int nf, int column = 0)
    {
        a->dofTable.assign(static_cast<size_t>(nf), DofRow{});
        for (int j = 0; j < nf; ++j) a->dofTable[static_cast<size_t>(j)][static_cast<size_t>(column)] = -(j + 1);
        a->nNode = nf;
        a->nf = nf;
    }

    void AddTimeFunction(const std::string& file, double dt)
    {
        a->tfuncs.emplace_back();
        a->tfuncs.back().Set("f" + std::to_string(a->tfuncs.size()), file, dt);
        a->nTfunc = static_cast<int>(a->tfuncs.size());
    }

    static CMatrix Column(const std::vector<double>& v)
    {
        CMatrix m(static_cast<int>(v.size()), 1);
        for (size_t i = 0; i < v.size(); ++i) m.At(static_cast<int>(i + 1), 1) = v[i];
        return m;
    }

    platform::ScriptedMessages messages;
    std::unique_ptr<CAnalysis> a;
};

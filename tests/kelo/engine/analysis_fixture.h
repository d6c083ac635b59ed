#pragma once
// An analysis object on an empty input in a private temporary folder, for tests that fill the model,
// the equation codes and the counts by hand and then run single stages.
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

class EmptyAnalysis : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> serial{0};
        dir = std::filesystem::temp_directory_path() /
              ("kelo-stage-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir);
        // The working directory too: one analysis per working directory at a time.
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        const std::string input = (dir / "model.txt").string();
        std::ofstream(input) << "";
        a = std::make_unique<CAnalysis>(input, messages);
    }
    void TearDown() override
    {
        a.reset();
        std::error_code ec;
        std::filesystem::current_path(old, ec);
        std::filesystem::remove_all(dir, ec);
    }

    // Nodes at the given points with the given codes (already numbered); sets the counts.
    void Model(const std::vector<std::array<double, 3>>& points, const std::vector<DofRow>& codes, int na, int nf)
    {
        a->nodes.clear();
        for (size_t i = 0; i < points.size(); ++i)
            a->nodes.emplace_back(static_cast<int>(i + 1), points[i][0], points[i][1], points[i][2]);
        a->dofTable = codes;
        a->nNode = static_cast<int>(points.size());
        a->na = na;
        a->nf = nf;
    }

    platform::ScriptedMessages messages;
    std::filesystem::path dir, old;
    std::unique_ptr<CAnalysis> a;
};
